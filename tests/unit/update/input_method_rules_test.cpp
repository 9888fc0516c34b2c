// The Linux client's choice of input method: GTK's own choice stays wherever
// a player or a desktop named a module or an XIM server.
#include <gtest/gtest.h>

#include <string>

#include "app/input_method_rules.h"

namespace {

TEST(InputMethodOverride, ReplacesOnlyTheFallBackToAServerlessXim) {
  struct Case {
    std::string environment, setting, xmodifiers;
    std::string expected;
  };
  const std::string simple = "gtk-im-context-simple";
  const Case cases[] = {
      {"", "", "", simple},
      {"", "", "@im=none", simple},
      {"", "", "@im=", simple},
      {"", "", "@foo=bar", simple},
      {"ibus", "", "", ""},
      {"fcitx", "", "@im=fcitx", ""},
      {"xim", "", "", ""},
      {"", "ibus", "", ""},
      {"", "fcitx", "", ""},
      {"", "", "@im=fcitx", ""},
      {"", "", "@im=ibus", ""},
      {"", "", "@im=nonesuch", ""},
      {"", "", "@im=fcitx@foo=bar", ""},
      {"", "", "@foo=bar@im=ibus", ""},
      {"", "", "@im=none@foo=bar", simple},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("GTK_IM_MODULE=" + c.environment + " gtk-im-module=" + c.setting +
                 " XMODIFIERS=" + c.xmodifiers);
    EXPECT_EQ(InputMethodOverride(c.environment, c.setting, c.xmodifiers), c.expected);
  }
}

}  // namespace
