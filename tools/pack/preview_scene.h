#pragma once
// What the launcher's two windows put where, for `preview` to draw and for
// `check` to judge: the login window from the link sections and the button
// pictures, the game window through the game window's own layout code
// (game/game_geometry.h: frame pieces, paint plan, button and browser
// places), so that the preview cannot drift from what players see.
//
// Only sizes of pictures are needed here; a missing or undecodable picture
// has no size, and the scene then shows what the launcher does without it.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "game/game_geometry.h"

// Size of a picture of the skin folder by its name there ("main1.png");
// false when it is missing or does not decode.
using PictureSize = std::function<bool(const std::string& name, Size& size)>;

// ---- login window

// Rectangles of the login window's controls are in the controls layer's
// coordinates, the (x, y) of cg.txt. The layer lies over the window's client
// area, kLoginControlsInset pixels inside the picture's corner
// (skin/skin_rules.h); ControlOnPicture moves a rectangle there.

struct LoginButtonView {
  size_t link = 0;  // 1-based number of its [linkN] section
  int32_t type = 0;
  Rect rect;                 // at (x, y), the size of N_n.png
  bool pressedImage = true;  // false: N_d.png is missing and the button shows no picture
};

struct LoginAreaView {
  size_t link = 0;
  Rect rect;
  std::string url;
};

struct LoginScene {
  bool used = false;  // false: firstUrl opens the game window at once
  Size window;        // the size of main1.png; 0 x 0 when it does not decode
  Size controlArea;   // the controls layer: the picture less the inset on each side
  std::vector<LoginButtonView> buttons;
  std::vector<LoginAreaView> areas;
  // The window stops building its controls at the first button whose picture
  // cannot be read: that link's number and picture, 0 and "" when all built.
  size_t stoppedAtLink = 0;
  std::string stoppedAtPicture;
  int32_t placeholderColor = 0;  // loginCenterColor, behind the page areas
};

LoginScene ComputeLoginScene(const LauncherConfig& config, const PictureSize& pictureSize);

// A rectangle of the controls layer in the picture's coordinates.
Rect ControlOnPicture(const Rect& control);

// Where the preview draws each control of the login window, in the picture's
// coordinates, in the order the window creates them: the buttons in link
// order, then the page areas. What the real window must match.
struct LoginControlPlace {
  size_t link = 0;
  int32_t type = 0;  // 1 to 3: a button; 4: a page area
  Rect rect;
};
std::vector<LoginControlPlace> LoginControlPlaces(const LoginScene& scene);

// ---- game window

struct GameButtonView {
  size_t entry = 0;  // index into GetGameButtons()
  int32_t type = 0;
  Rect rect;
  ButtonSprites sprites;
  bool visible = true;  // the window hides one of maximize (6) and restore (10)
  std::string title;
  int32_t color = 0;
};

struct GameScene {
  Size window;
  WindowMode mode = WindowMode::Maximized;
  std::array<FramePiece, kFramePieceCount> pieces{};
  PaintPlan paint;
  std::vector<GameButtonView> buttons;  // every button the window creates, in order
  Rect browser;
  Rect logo;  // empty without logo.png
  std::string title;
  int32_t titleColor = 0;
  Rect titleBox;  // where the title text is drawn, as estimated by TitleTextBox
};

// The normal or maximized game window of the given size.
GameScene ComputeGameScene(const LauncherConfig& config, Size window, WindowMode mode,
                           const PictureSize& pictureSize);

// The game window draws its title in the bold default GUI font (TextOutA,
// the text's top-left corner at titlex, titley) and button captions in the
// menu font (DrawTextA, centred). On the target systems both are SimSun
// 9 pt: an em of 12 pixels with the baseline 10 pixels below the top, 6
// pixels per single-byte and 12 per double-byte character, one more each
// when bold (Windows widens a font without a bold face by a pixel).
constexpr int kFontEmPixels = 12;
constexpr int kFontAscent = 10;
constexpr int kFontHalfAdvance = 6;
constexpr int kFontFullAdvance = 12;

// One character of GBK text in that font: its bytes (one, or a lead byte
// and the next) and its cell, left from the start of the text.
struct TextCell {
  size_t at = 0;
  size_t length = 0;
  int left = 0;
  int width = 0;
};
std::vector<TextCell> LayOutGbkText(const std::string& text, bool bold);
int GbkTextWidth(const std::string& text, bool bold);
// Where the title's text goes: bold, from (x, y).
Rect TitleTextBox(int x, int y, const std::string& text);

// ---- what the preview makes visible

struct LayoutFinding {
  std::string section;  // lower case ("link2", "gamebutton3", "global")
  std::string key;      // the key whose line to point at
  std::string message;
};

// Buttons and page areas outside their window, overlapping buttons, and a
// title that runs into the title-bar buttons. The game window is judged at
// its narrowest likely size, minGameWidth x minGameHeight, in both states.
std::vector<LayoutFinding> FindLayoutProblems(const LauncherConfig& config, const PictureSize& pictureSize);

// "(10, 20, 30 x 40)": origin and size.
std::string DescribeRect(const Rect& rect);
