// The login window as data: whether it is shown at all, which control each
// [linkN] section builds, with its id, place, pictures and url, and the
// colour behind the page areas until the first page has loaded. Both
// clients' login windows build what this says (through LoginController,
// login_controller.h), and launcher-pack's check, list and preview
// read the same plan, so the tool cannot describe another window than the
// one players get.
//
// Only the configuration goes in; picture sizes are not known here. A button
// takes the size of its normal picture, which the view (or the tool) reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/launcher_config.h"

// The meaning of a [linkN] section's type. Every button opens its url on
// every press (when not empty), whatever its type; 2 and 3 also minimise
// or close. Any other type builds nothing, but the section still takes its
// number, so the pictures of the next links keep theirs.
constexpr int32_t kLinkOpenUrl = 1;
constexpr int32_t kLinkMinimize = 2;
constexpr int32_t kLinkClose = 3;
constexpr int32_t kLinkHtmlArea = 4;

// A button's control id is this + its type (so two buttons of a type share
// an id); an html area's is kFirstHtmlAreaId + the number of areas before it.
constexpr int kLinkButtonIdBase = 200;
constexpr int kFirstHtmlAreaId = 150;

// The skin's pictures lie in this folder of the self-archive.
constexpr char kSkinArchiveFolder[] = "config/";
// "config/" + a picture's name in the skin folder.
std::string SkinEntryName(const std::string& picture);

// A firstUrl longer than two bytes opens the game window on it at once: no
// login window, no update check. Two bytes or fewer count as no firstUrl.
bool SkipsLoginWindow(const GlobalSettings& settings);

enum class LoginControlKind {
  Button,    // a skin button (types 1 to 3)
  HtmlArea,  // a browser control showing the login page (type 4)
};

struct LoginControlPlan {
  LoginControlKind kind = LoginControlKind::Button;
  int link = 0;      // 1-based number of its [linkN] section
  int32_t type = 0;  // the section's type
  int controlId = 0;
  // In the controls layer's coordinates, as cg.txt gives them. An html
  // area's size is the section's; a button's is its normal picture's, so
  // width and height stay 0 for buttons.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Buttons only: "<n>_n.png" and "<n>_d.png", names in the skin folder.
  std::string normalPicture;
  std::string pressedPicture;
  std::string url;
};

struct LoginPlan {
  bool shown = false;  // false: SkipsLoginWindow
  // Painted where the last html area lies until the first page has loaded.
  int32_t placeholderColor = 0;
  // In link order: the order the window builds them in (buttons while the
  // window is made, the html areas right after it). The window stops at
  // the first button it cannot build: without its normal picture there is
  // no button; without its pressed picture the button stays, bare. The
  // html areas before that link are still built, none after it.
  std::vector<LoginControlPlan> controls;
};

// The plan is made whether or not the window is shown (`check` still
// judges the pictures of a skipped window, as notes).
LoginPlan PlanLoginWindow(const LauncherConfig& config);
