// One private desktop for the whole run: the tests start the launcher on it
// one after the other.
#include <gtest/gtest.h>

#include <cstdio>

#include "x_session.h"

namespace {

class DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_session.Start(kScreenWidth, kScreenHeight)) << "no Xvfb with xcompmgr";
  }
  void TearDown() override { m_session.Stop(); }
  XSession m_session;
};

DesktopEnvironment* g_desktop = nullptr;

}  // namespace

XSession& Desktop() { return g_desktop->m_session; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_desktop = new DesktopEnvironment();
  ::testing::AddGlobalTestEnvironment(g_desktop);  // gtest owns it
  return RUN_ALL_TESTS();
}
