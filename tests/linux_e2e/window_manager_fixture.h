// The tests that need a desktop with a window manager (states, minimising,
// resizing, the tray): openbox runs for each of them and goes after it, and
// the game window opens straight on a quiet page (firstUrl).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "skin_pictures.h"
#include "x_session.h"

// The sample skin's game window as the tests know it.
constexpr int kMinimumWidth = 1000;  // minGameWidth
constexpr int kMinimumHeight = 630;  // minGameHeight
const Pixel kPageColour{0x10, 0x20, 0x30};

class WithWindowManager : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Desktop().StartWindowManager()) << "openbox did not take the screen"; }
  void TearDown() override { Desktop().StopWindowManager(); }

  // Serves `page` as /game.html and opens the game window on it; false when
  // the window did not show.
  bool OpenGameWindow(const std::string& page, const std::vector<std::string>& extraGlobal = {});
  // The game window of the launcher now (the largest of its windows); false
  // when it shows none.
  bool GameWindow(WindowInfo* window) const;
  // Waits until the game window has exactly this place and size.
  bool WaitForGeometry(int x, int y, int width, int height, WindowInfo* window = nullptr) const;
  bool HasState(const std::string& state) const;
  unsigned long ActiveWindow() const;

  PageServer m_server{"127.0.0.1"};
  ScratchDir m_folder;
  LauncherProcess m_launcher;
  WindowInfo m_window;
  Picture m_style;  // the sample skin's style.png
};
