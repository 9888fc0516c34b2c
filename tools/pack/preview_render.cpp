#include "preview_render.h"

#include <algorithm>

#include "preview_font.h"
#include "preview_scene.h"
#include "preview_text.h"
#include "skin/skin_rules.h"

namespace {

const Rgba kCheckLight{204, 204, 204, 255};
const Rgba kCheckDark{170, 170, 170, 255};
const Rgba kMarkArea{255, 196, 0, 255};     // page and browser areas
const Rgba kMarkProblem{255, 40, 40, 255};  // outside, overlapping, missing
const Rgba kMarkWindow{200, 0, 200, 255};   // the window's edge on a grown picture
const Rgba kLabelText{255, 255, 255, 255};
const Rgba kLabelPlate{0, 0, 0, 190};
const Rgba kButtonFace{240, 240, 240, 255};  // COLOR_BTNFACE, also the dialog's background
const Rgba kBrowserFill{36, 40, 48, 255};
constexpr int kMaxMargin = 64;  // how far a login picture grows for controls outside

PictureSize SizesOf(const SkinPictures& pictures) {
  return [&pictures](const std::string& name, Size& size) {
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    size = Size{it->second.Width(), it->second.Height()};
    return true;
  };
}

const Canvas* Find(const SkinPictures& pictures, const std::string& name) {
  auto it = pictures.find(name);
  return it == pictures.end() ? nullptr : &it->second;
}

Rect Offset(const Rect& r, int dx, int dy) {
  return RectFromOriginSize(int64_t{r.left} + dx, int64_t{r.top} + dy, int64_t{r.right} - r.left,
                            int64_t{r.bottom} - r.top);
}

bool Overlaps(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool InsideOf(const Rect& r, Size window) {
  return r.left >= 0 && r.top >= 0 && r.right <= window.width && r.bottom <= window.height;
}

// A label inside the top-left corner of `area`, cut to the area's width.
void LabelInside(Canvas& canvas, const Rect& area, int line, std::string text, Rgba color) {
  const int room = (int64_t{area.right} - area.left - 6) / kGlyphAdvance;
  if (room <= 0) return;
  if (static_cast<int>(text.size()) > room) text = text.substr(0, std::max(room - 2, 0)) + "..";
  DrawPlatedLabel(canvas, area.left + 2, area.top + 2 + line * (kGlyphHeight + 5), text, color, kLabelPlate);
}

// A button's caption as the skinned button draws it: DrawTextA in the menu
// font, centred in the button less 2 pixels on the left and right, single
// line, cut to that rectangle.
void DrawCaption(Canvas& canvas, const Rect& button, const std::string& title, Rgba color,
                 const TextFace* face) {
  const Rect area{button.left + 2, button.top, button.right - 2, button.bottom};
  const int x = area.left + (area.Width() - GbkTextWidth(title, false)) / 2;
  const int y = area.top + (area.Height() - kFontEmPixels) / 2;
  DrawGbkText(canvas, area, x, y, title, color, false, face);
}

}  // namespace

Canvas RenderLoginPreview(const LauncherConfig& config, const SkinPictures& pictures) {
  const LoginScene scene = ComputeLoginScene(config, SizesOf(pictures));
  // Everything below is drawn in the picture's coordinates: the controls
  // where the launcher puts them, kLoginControlsInset inside its corner.
  const Rect window{0, 0, scene.window.width, scene.window.height};
  Rect bounds = window;
  const auto include = [&bounds, &window](const Rect& r) {
    bounds.left = std::min(bounds.left, std::max(r.left, -kMaxMargin));
    bounds.top = std::min(bounds.top, std::max(r.top, -kMaxMargin));
    bounds.right = std::max(bounds.right, std::min(r.right, window.right + kMaxMargin));
    bounds.bottom = std::max(bounds.bottom, std::min(r.bottom, window.bottom + kMaxMargin));
  };
  const std::vector<LoginControlPlace> places = LoginControlPlaces(scene);
  for (const LoginControlPlace& p : places) include(p.rect);
  // Without a skin picture there is still room for saying so.
  if (scene.window.width <= 0 || scene.window.height <= 0) include(Rect{0, 0, 200, 40});

  const int dx = -bounds.left, dy = -bounds.top;
  Canvas canvas(bounds.Width(), bounds.Height());
  canvas.Checkerboard(8, kCheckLight, kCheckDark);
  if (const Canvas* skin = Find(pictures, "main1.png"))
    canvas.Compose(*skin, dx, dy);
  else
    LabelInside(canvas, Offset(window, dx, dy), 0, "main1.png missing or damaged", kMarkProblem);
  if (bounds != window && scene.window.width > 0)
    canvas.Outline(Offset(window, dx, dy), 1, kMarkWindow, true);

  const Rect controlArea = ControlOnPicture(Rect{0, 0, scene.controlArea.width, scene.controlArea.height});
  const auto problem = [&](const Rect& r) {
    int overlaps = 0;
    for (const LoginControlPlace& other : places) overlaps += Overlaps(r, other.rect) ? 1 : 0;
    return overlaps > 1 || !InsideOf(Offset(r, -controlArea.left, -controlArea.top), scene.controlArea);
  };

  // LoginControlPlaces lists the buttons first, then the areas.
  const size_t firstArea = scene.buttons.size();
  for (size_t j = 0; j < scene.areas.size(); ++j) {
    const LoginAreaView& a = scene.areas[j];
    const Rect& onPicture = places[firstArea + j].rect;
    const Rect r = Offset(onPicture, dx, dy);
    canvas.Fill(r, FromColorRef(scene.placeholderColor));
    canvas.Outline(r, 1, problem(onPicture) ? kMarkProblem : kMarkArea);
    LabelInside(canvas, r, 0,
                "[link" + std::to_string(a.link) + "] login page " + std::to_string(a.rect.Width()) + " x " +
                    std::to_string(a.rect.Height()),
                kLabelText);
    LabelInside(canvas, r, 1, a.url, kMarkArea);
  }
  for (size_t i = 0; i < scene.buttons.size(); ++i) {
    const LoginButtonView& b = scene.buttons[i];
    const Rect r = Offset(places[i].rect, dx, dy);
    const Canvas* normal = Find(pictures, std::to_string(b.link) + "_n.png");
    if (b.pressedImage && normal) {
      canvas.Copy(*normal, r.left, r.top);
    } else {
      canvas.Fill(r, kButtonFace);
      canvas.Outline(r, 1, kMarkProblem);
    }
    if (problem(places[i].rect)) canvas.Outline(r, 1, kMarkProblem, true);
  }
  // Each button's number goes below it (above when there is no room), so
  // that it hides no part of the button: "[linkN]" where the button is wide
  // enough for it, else N alone, which neighbouring small buttons leave room
  // for. Kept within the picture.
  for (size_t i = 0; i < scene.buttons.size(); ++i) {
    const Rect r = Offset(places[i].rect, dx, dy);
    const std::string number = std::to_string(scene.buttons[i].link);
    const std::string full = "[link" + number + "]";
    const std::string label = LabelTextWidth(full) + 4 <= r.Width() ? full : number;
    const int plateWidth = LabelTextWidth(label) + 4, plateHeight = kGlyphHeight + 4;
    const int x = std::max(0, std::min(r.left, canvas.Width() - plateWidth));
    const int y = r.bottom + 1 + plateHeight <= canvas.Height() ? r.bottom + 1 : r.top - 1 - plateHeight;
    DrawPlatedLabel(canvas, x, y, label, kLabelText, kLabelPlate);
  }
  if (scene.stoppedAtLink != 0) {
    const LinkEntry& link = config.GetLinks()[scene.stoppedAtLink - 1];
    const Rect at = ControlOnPicture(RectFromOriginSize(link.x, link.y, 0, 0));
    DrawPlatedLabel(canvas, at.left + dx, at.top + dy,
                    "[link" + std::to_string(scene.stoppedAtLink) + "]: " + scene.stoppedAtPicture +
                        " missing, nothing after it is built",
                    kMarkProblem, kLabelPlate);
  }
  return canvas;
}

Canvas RenderGamePreview(const LauncherConfig& config, const SkinPictures& pictures, Size window,
                         bool maximized, const TextFace* face) {
  const GameScene scene = ComputeGameScene(
      config, window, maximized ? WindowMode::Maximized : WindowMode::Normal, SizesOf(pictures));
  Canvas canvas(window.width, window.height, kButtonFace);
  const Canvas* style = Find(pictures, "style.png");
  if (!style) {
    LabelInside(canvas, Rect{0, 0, window.width, window.height}, 0,
                "style.png missing or damaged: the game window stops building", kMarkProblem);
    return canvas;
  }

  for (const PaintStep& step : scene.paint.steps)
    canvas.Stretch(*style, scene.pieces[step.piece - 1].source, step.dest);
  // The window paints its title with the frame (TextOutA: the text's
  // top-left corner at titlex, titley, not cut); the browser, the buttons
  // and the logo are child windows over it.
  DrawGbkText(canvas, Rect{0, 0, canvas.Width(), canvas.Height()}, scene.titleBox.left, scene.titleBox.top,
              scene.title, FromColorRef(scene.titleColor), true, face);

  canvas.Fill(scene.browser, kBrowserFill);
  canvas.Outline(scene.browser, 1, kMarkArea, true);
  const std::string label = "browser (game page) " + std::to_string(scene.browser.Width()) + " x " +
                            std::to_string(scene.browser.Height());
  DrawPlatedLabel(canvas, scene.browser.left + (scene.browser.Width() - LabelTextWidth(label)) / 2 - 2,
                  scene.browser.top + (scene.browser.Height() - kGlyphHeight) / 2 - 2, label, kLabelText,
                  kLabelPlate);

  std::vector<Rect> shown;
  for (const GameButtonView& b : scene.buttons)
    if (b.visible) shown.push_back(b.rect);
  for (const GameButtonView& b : scene.buttons) {
    if (!b.visible) continue;
    canvas.Stretch(*style, b.sprites.normal, b.rect);
    if (!b.title.empty()) DrawCaption(canvas, b.rect, b.title, FromColorRef(b.color), face);
    int overlaps = 0;
    for (const Rect& other : shown) overlaps += Overlaps(b.rect, other) ? 1 : 0;
    if (overlaps > 1 || !InsideOf(b.rect, window) || Overlaps(b.rect, scene.titleBox))
      canvas.Outline(b.rect, 1, kMarkProblem, true);
  }
  if (const Canvas* logo = Find(pictures, "logo.png")) {
    canvas.Copy(*logo, scene.logo.left, scene.logo.top);
  } else {
    DrawPlatedLabel(canvas, config.GetSettings().logx, config.GetSettings().logy, "logo.png missing",
                    kMarkProblem, kLabelPlate);
  }
  return canvas;
}
