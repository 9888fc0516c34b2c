/*
 * Works out where everything in the login and game windows goes, without drawing anything. Picture
 * sizes come in through a callback, so the renderer and the layout check can share the same
 * geometry. The login scene is built link by link in the controls' own coordinates, and a separate
 * step moves them onto the picture. The game scene computes the frame first, then the buttons that
 * have sprites, then the layout of those buttons, and last their visibility, the logo and the
 * title box. Text is measured in fixed cell widths, so the results do not depend on an installed
 * font.
 */
#include "preview_scene.h"

#include <algorithm>

#include "game/game_commands.h"
#include "skin/skin_rules.h"

namespace {

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The first button of a type, as the window's FindButtonByType finds it.
GameButtonView* FirstOfType(std::vector<GameButtonView>& buttons, int32_t type) {
  // The pointer leads into the vector, so it is good only until the vector grows; call this once
  // all buttons have been added.
  for (GameButtonView& b : buttons)
    if (b.type == type) return &b;
  return nullptr;
}

}  // namespace

// Gives left, top and then the size, not the right and bottom edges. The subtraction is done in 64
// bits because extreme coordinates could overflow an int.
std::string DescribeRect(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(int64_t{r.right} - r.left) + " x " + std::to_string(int64_t{r.bottom} - r.top) + ")";
}

LoginScene ComputeLoginScene(const LauncherConfig& config, const PictureSize& pictureSize) {
  LoginScene scene;
  scene.used = config.GetSettings().firstUrl.size() <= 2;
  scene.placeholderColor = config.GetSettings().loginCenterColor;
  if (!pictureSize("main1.png", scene.window)) scene.window = Size{};
  // The inset is taken off both sides, and the result stops at 0, so a missing or tiny main1.png
  // gives an empty area instead of a negative one.
  scene.controlArea = Size{std::max(scene.window.width - 2 * kLoginControlsInset, 0),
                           std::max(scene.window.height - 2 * kLoginControlsInset, 0)};

  const std::vector<LinkEntry>& links = config.GetLinks();
  for (size_t i = 0; i < links.size(); ++i) {
    const LinkEntry& link = links[i];
    const size_t n = i + 1;
    // Types 1 to 3 are buttons and type 4 is a page area. Other types add nothing but still use up
    // a number, so the third link always looks for 3_n.png.
    if (link.type >= 1 && link.type <= 3) {
      const std::string normal = std::to_string(n) + "_n.png";
      const std::string pressed = std::to_string(n) + "_d.png";
      Size size;
      if (!pictureSize(normal, size)) {
        // Without the normal picture there is no size, so this link gets no button, and the links
        // after it are left out as well.
        scene.stoppedAtLink = n;
        scene.stoppedAtPicture = normal;
        break;
      }
      LoginButtonView button;
      button.link = n;
      button.type = link.type;
      button.rect = RectFromOriginSize(link.x, link.y, size.width, size.height);
      Size pressedSize;
      // Only the existence of the pressed picture matters; the rectangle keeps the normal
      // picture's size.
      button.pressedImage = pictureSize(pressed, pressedSize);
      scene.buttons.push_back(button);
      // Tested after the button has been added: unlike with a missing normal picture, this button
      // stays in the scene, and only the later links are dropped.
      if (!button.pressedImage) {
        scene.stoppedAtLink = n;
        scene.stoppedAtPicture = pressed;
        break;
      }
    } else if (link.type == 4) {
      scene.areas.push_back(
          LoginAreaView{n, RectFromOriginSize(link.x, link.y, link.width, link.height), link.url});
    }
  }
  return scene;
}

Rect ControlOnPicture(const Rect& control) {
  return RectFromOriginSize(int64_t{control.left} + kLoginControlsInset,
                            int64_t{control.top} + kLoginControlsInset, int64_t{control.right} - control.left,
                            int64_t{control.bottom} - control.top);
}

// All buttons come before all areas, each in scene order. The renderer depends on it: it finds
// area j at index buttons.size() + j.
std::vector<LoginControlPlace> LoginControlPlaces(const LoginScene& scene) {
  std::vector<LoginControlPlace> places;
  for (const LoginButtonView& b : scene.buttons) places.push_back({b.link, b.type, ControlOnPicture(b.rect)});
  for (const LoginAreaView& a : scene.areas) places.push_back({a.link, 4, ControlOnPicture(a.rect)});
  return places;
}

// Cells follow one another without gaps. In bold each is one pixel wider, so a single-byte
// character followed by a double-byte one takes kFontHalfAdvance + kFontFullAdvance + 2 pixels.
std::vector<TextCell> LayOutGbkText(const std::string& text, bool bold) {
  std::vector<TextCell> cells;
  const int extra = bold ? 1 : 0;
  int left = 0;
  for (size_t i = 0; i < text.size();) {
    TextCell cell;
    cell.at = i;
    // A lead byte at the very end becomes a one-byte cell, so no cell reaches past the text. The
    // second byte's value is not checked.
    cell.length = IsGbkLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    cell.left = left;
    cell.width = (cell.length == 2 ? kFontFullAdvance : kFontHalfAdvance) + extra;
    left += cell.width;
    i += cell.length;
    cells.push_back(cell);
  }
  return cells;
}

int GbkTextWidth(const std::string& text, bool bold) {
  const std::vector<TextCell> cells = LayOutGbkText(text, bold);
  return cells.empty() ? 0 : cells.back().left + cells.back().width;
}

// Measured in bold, as the title is drawn. Empty text gives an empty box, which overlaps no
// button.
Rect TitleTextBox(int x, int y, const std::string& text) {
  return RectFromOriginSize(x, y, GbkTextWidth(text, true), text.empty() ? 0 : kFontEmPixels);
}

GameScene ComputeGameScene(const LauncherConfig& config, Size window, WindowMode mode,
                           const PictureSize& pictureSize) {
  GameScene scene;
  scene.window = window;
  scene.mode = mode;
  const std::vector<GamePicEntry>& pics = config.GetGamePics();
  const std::vector<GameButtonEntry>& entries = config.GetGameButtons();
  scene.pieces = ComputeFramePieces(config.GetEdgeImages(), pics);
  const FrameSizes frame = SizesOf(scene.pieces);
  scene.paint = ComputePaintPlan(window, mode, frame);

  // The window creates a button for every entry whose picture exists.
  std::vector<size_t> created;
  for (size_t j = 0; j < entries.size(); ++j) {
    GameButtonView button;
    // Skipped entries make positions in scene.buttons differ from config positions: if entry 1 of
    // 0, 1, 2 has no sprites, entry 2 is at index 1. `entry` and `created` keep the config
    // position.
    if (!ComputeButtonSprites(entries[j], pics, button.sprites)) continue;
    button.entry = j;
    button.type = entries[j].type;
    button.title = entries[j].title;
    button.color = entries[j].color;
    scene.buttons.push_back(button);
    created.push_back(j);
  }
  const bool maximized = mode == WindowMode::Maximized;
  const ChildLayout layout = ComputeLayout(window, maximized, frame, entries, pics, created);
  // layout.buttons is read in the order of `created`, which was filled in step with scene.buttons.
  for (size_t i = 0; i < scene.buttons.size(); ++i) scene.buttons[i].rect = layout.buttons[i];
  scene.browser = layout.browser;
  // Maximized shows the restore button and hides maximize; normal the reverse.
  GameButtonView* shown = FirstOfType(scene.buttons, maximized ? kButtonRestore : kButtonMaximize);
  // Either pointer may be null when the skin lacks that type. Only the first button of each type
  // is switched; others keep the visibility they were created with.
  GameButtonView* hidden = FirstOfType(scene.buttons, maximized ? kButtonMaximize : kButtonRestore);
  if (shown) shown->visible = true;
  if (hidden) hidden->visible = false;

  const GlobalSettings& settings = config.GetSettings();
  Size logo;
  if (pictureSize("logo.png", logo)) scene.logo = LogoRect(settings, logo);
  scene.title = settings.title;
  scene.titleColor = settings.titleColor;
  scene.titleBox = TitleTextBox(settings.titlex, settings.titley, settings.title);
  return scene;
}
