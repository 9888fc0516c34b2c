// The layout problems that the preview pictures show, put into words for
// `check`. Each problem is stated once even when both states of the game
// window have it; the message then names both.

#include <algorithm>

#include "preview_scene.h"
#include "skin/skin_rules.h"

namespace {

// Overlaps are looked for among this many controls of a window at most: a
// real skin has a handful, and a file counting tens of thousands of sections
// must not take hours to check.
constexpr size_t kMaxPairedControls = 200;

bool Intersect(const Rect& a, const Rect& b, Rect& overlap) {
  overlap = Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  return overlap.left < overlap.right && overlap.top < overlap.bottom;
}

bool Inside(const Rect& r, Size window) {
  return r.left >= 0 && r.top >= 0 && r.right <= window.width && r.bottom <= window.height;
}

std::string Where(const Rect& r, Size window) {
  Rect overlap;
  const bool partly = Intersect(r, Rect{0, 0, window.width, window.height}, overlap);
  return partly ? "reaches outside" : "lies entirely outside";
}

// "reaches outside" or "lies entirely outside", with what that means.
std::string Consequence(const std::string& where) {
  return where == "reaches outside" ? ": the part outside is cut off"
                                    : ": it can be neither seen nor clicked";
}

std::string SizeText(Size s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

std::string Overlap(const Rect& r) {
  return std::to_string(r.Width()) + " x " + std::to_string(r.Height()) + " pixels";
}

void LoginProblems(const LauncherConfig& config, const PictureSize& pictureSize,
                   std::vector<LayoutFinding>& out) {
  const LoginScene scene = ComputeLoginScene(config, pictureSize);
  if (!scene.used || scene.window.width <= 0 || scene.window.height <= 0) return;
  // The controls are children of the layer over the client area, which
  // cuts them off at its edges, not at the picture's.
  const std::string window = "the login window's control area (" + SizeText(scene.controlArea) + ", " +
                             std::to_string(kLoginControlsInset) + " pixels inside main1.png's " +
                             SizeText(scene.window) + ")";

  struct Control {
    std::string name;  // "[link2] button"
    size_t link;
    Rect rect;
  };
  std::vector<Control> controls;
  for (const LoginButtonView& b : scene.buttons)
    controls.push_back({"[link" + std::to_string(b.link) + "] button", b.link, b.rect});
  for (const LoginAreaView& a : scene.areas)
    controls.push_back({"[link" + std::to_string(a.link) + "] page area", a.link, a.rect});

  for (const Control& c : controls) {
    if (Inside(c.rect, scene.controlArea)) continue;
    const std::string where = Where(c.rect, scene.controlArea);
    out.push_back({"link" + std::to_string(c.link), "x",
                   c.name + " " + DescribeRect(c.rect) + " " + where + " " + window + Consequence(where)});
  }
  const size_t paired = std::min(controls.size(), kMaxPairedControls);
  for (size_t i = 0; i < paired; ++i)
    for (size_t j = i + 1; j < paired; ++j) {
      Rect overlap;
      if (!Intersect(controls[i].rect, controls[j].rect, overlap)) continue;
      out.push_back({"link" + std::to_string(controls[j].link), "x",
                     controls[i].name + " and " + controls[j].name + " overlap by " + Overlap(overlap) +
                         " at " + DescribeRect(overlap) + ": one covers the other there"});
    }
}

// One game-window problem, and the states in which it shows.
struct GameProblem {
  std::string section;
  std::string key;
  std::string what;    // "[gamebutton2] and [gamebutton3] overlap by ..."
  std::string where;   // "in" or "" (what ends in "outside")
  std::string advice;  // ": one covers the other there"
  std::vector<std::string> states;
};

std::string ButtonName(const GameButtonView& b) { return "[gamebutton" + std::to_string(b.entry + 1) + "]"; }

std::string SectionOf(const GameButtonView& b) { return "gamebutton" + std::to_string(b.entry + 1); }

void GameProblems(const LauncherConfig& config, const PictureSize& pictureSize,
                  std::vector<LayoutFinding>& out) {
  const GlobalSettings& settings = config.GetSettings();
  const Size window{settings.minGameWidth, settings.minGameHeight};
  if (window.width <= 0 || window.height <= 0) return;

  std::vector<GameProblem> problems;  // in the order first seen
  const auto add = [&](const std::string& state, GameProblem problem) {
    for (GameProblem& p : problems)
      if (p.what == problem.what) {
        p.states.push_back(state);
        return;
      }
    problem.states.push_back(state);
    problems.push_back(problem);
  };

  for (WindowMode mode : {WindowMode::Normal, WindowMode::Maximized}) {
    const std::string state = mode == WindowMode::Normal ? "normal" : "maximized";
    const GameScene scene = ComputeGameScene(config, window, mode, pictureSize);
    std::vector<const GameButtonView*> visible;
    for (const GameButtonView& b : scene.buttons)
      if (b.visible) visible.push_back(&b);

    for (const GameButtonView* b : visible) {
      if (Inside(b->rect, window)) continue;
      const int64_t width = int64_t{b->rect.right} - b->rect.left;
      const std::string where = Where(b->rect, window);
      std::string advice = Consequence(where);
      if (b->rect.right > window.width)
        advice += "; x counts from the window's right edge, and this " + std::to_string(width) +
                  "-pixel-wide button needs x <= -" + std::to_string(width);
      add(state, {SectionOf(*b), "x", ButtonName(*b) + " " + where, "", advice, {}});
    }
    const size_t paired = std::min(visible.size(), kMaxPairedControls);
    for (size_t i = 0; i < paired; ++i)
      for (size_t j = i + 1; j < paired; ++j) {
        Rect overlap;
        if (!Intersect(visible[i]->rect, visible[j]->rect, overlap)) continue;
        add(state,
            {SectionOf(*visible[j]),
             "x",
             ButtonName(*visible[i]) + " and " + ButtonName(*visible[j]) + " overlap by " + Overlap(overlap),
             "in",
             ": one covers the other there",
             {}});
      }
    for (const GameButtonView* b : visible) {
      Rect overlap;
      if (!Intersect(scene.titleBox, b->rect, overlap)) continue;
      add(state, {"global",
                  "titlex",
                  "the title (about " + std::to_string(scene.titleBox.Width()) + " pixels wide from titlex " +
                      std::to_string(settings.titlex) + ") runs into " + ButtonName(*b),
                  "in",
                  ": shorten the title, or move it or the button",
                  {}});
    }
  }
  for (const GameProblem& p : problems) {
    const std::string states = p.states.size() > 1 ? "normal and the maximized" : p.states[0];
    out.push_back({p.section, p.key,
                   p.what + (p.where.empty() ? "" : " " + p.where) + " the " + states + " game window of " +
                       SizeText(window) + " (minGameWidth x minGameHeight)" + p.advice});
  }
}

}  // namespace

std::vector<LayoutFinding> FindLayoutProblems(const LauncherConfig& config, const PictureSize& pictureSize) {
  std::vector<LayoutFinding> findings;
  LoginProblems(config, pictureSize, findings);
  GameProblems(config, pictureSize, findings);
  return findings;
}
