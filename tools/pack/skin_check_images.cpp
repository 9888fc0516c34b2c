// Findings about the pictures: every picture the launcher will ask for must
// be in the folder under its exact name (archive names are case-sensitive),
// within the launcher's size limit, and must decode; the sprite rectangles of cg.txt must lie inside
// style.png. The optional icon.png must make an icon: square, and large
// enough for the largest size Windows draws.

#include <algorithm>

#include "config/config_layout.h"
#include "config/launcher_icon.h"
#include "file_io.h"
#include "png_probe.h"
#include "skin_check_internal.h"

namespace {

// One picture the launcher asks for. The purpose is worded as a noun phrase because CheckImages
// puts it after "missing: " and "cannot decode ".
struct NeededImage {
  std::string name;   // relative to the skin folder
  Severity severity;  // of a missing or broken file
  std::string purpose;
  int line;  // cg.txt line that asks for it, 0 for none
};

constexpr const char kLoadFailure[] = "\"读取图片失败\" (could not read the picture)";

// Lists the three fixed pictures first, then a normal and a pressed image for each button of the
// login plan. A name may occur twice; CheckImages reports only its first entry, so the order
// decides which purpose and severity are shown.
std::vector<NeededImage> NeededImages(const SkinCheckContext& ctx) {
  std::vector<NeededImage> needed;
  needed.push_back({"main1.png", Severity::Error,
                    std::string("the login window's background, read at start-up: without it the "
                                "launcher stops with ") +
                        kLoadFailure,
                    0});
  needed.push_back({"logo.png", Severity::Error,
                    std::string("the game window's logo: without it the game window shows ") + kLoadFailure +
                        " and stays half built",
                    0});
  // Read by every game window, whether or not cg.txt cuts anything from it.
  needed.push_back({"style.png", Severity::Error,
                    std::string("the game window's frame and button sprites: without it the game "
                                "window shows ") +
                        kLoadFailure + " and stays half built",
                    ctx.parsed ? ctx.LineOf(kGlobalSection, kPicCountKey) : 0});
  // The login plan is built from the parsed configuration, so without one only the fixed pictures
  // can be checked.
  if (!ctx.parsed) return needed;

  const LoginPlan plan = PlanLoginWindow(ctx.config);
  // When the login window is not shown, its button pictures are not needed on screen, so a missing
  // or broken one is only a note.
  const Severity linkSeverity = plan.shown ? Severity::Error : Severity::Note;
  for (const LoginControlPlan& button : plan.controls) {
    if (button.kind != LoginControlKind::Button) continue;
    const std::string n = std::to_string(button.link);
    const int line = ctx.LineOf("link" + n, "type");
    std::string purpose = "the button of [link" + n + "] (type " + std::to_string(button.type) + ")";
    if (!plan.shown) purpose += "; not shown while firstUrl is set";
    needed.push_back({button.normalPicture, linkSeverity, purpose + ", normal image", line});
    needed.push_back({button.pressedPicture, linkSeverity, purpose + ", pressed image", line});
  }
  return needed;
}

// Finds a file whose name differs from the wanted one in letter case alone, such as Logo.png for
// logo.png. Returns the first such file, or an empty string when there is none.
std::string CaseMismatch(const std::vector<std::string>& files, const std::string& name) {
  const std::string lower = AsciiLower(name);
  for (const std::string& f : files)
    if (f != name && AsciiLower(f) == lower) return f;
  return std::string();
}

// The length test asks for something before the extension: "a.PNG" counts, a file named just
// ".png" does not.
bool IsPngName(const std::string& name) {
  return name.size() > 4 && AsciiLower(name.substr(name.size() - 4)) == ".png";
}

// Wide integers, so that sums such as x + w and the height of stacked frames do not overflow on
// large numbers in cg.txt.
struct Rect {
  long long x, y, w, h;
};

// Checks the area that frames images stacked downwards take up in style.png. The picture number
// counts from 1 and must already be within GetGamePics(), since it is used as an index here
// without a test; CheckSprites sees to that. The line is that of the user, for when the picture's
// own section has none.
void CheckSpriteInside(SkinCheckContext& ctx, const PngProbe& style, size_t picture, long long frames,
                       const std::string& user, int line) {
  const GamePicEntry& p = ctx.config.GetGamePics()[picture - 1];
  // The interval lies between frames only, not after the last. With height 20, interval 2 and 3
  // frames, the total is 20 + 2 * (20 + 2) = 64; with one frame it is the height alone.
  const Rect r{p.x, p.y, p.width, p.height + (frames - 1) * (static_cast<long long>(p.height) + p.interval)};
  const std::string section = "[gamePic" + std::to_string(picture) + "]";
  const int sectionLine = ctx.scan.SectionLine("gamepic" + std::to_string(picture));
  // This must come before the bounds test, which an empty or negative size could pass: x 10 with
  // width -5 gives a right edge of 5, inside any picture wider than that.
  if (p.width <= 0 || p.height <= 0) {
    ctx.ConfigFinding(Severity::Warning, sectionLine ? sectionLine : line,
                      section + " (used by " + user + ") has no area: " + std::to_string(p.width) + " x " +
                          std::to_string(p.height));
    return;
  }
  // Touching the border is allowed. In a style.png 100 wide, x 90 with width 10 ends at 100 and
  // fits; x 91 does not.
  if (r.x < 0 || r.y < 0 || r.x + r.w > style.width || r.y + r.h > style.height) {
    std::string what = frames > 1 ? "its " + std::to_string(frames) + " frames (" : "its rectangle (";
    ctx.ConfigFinding(Severity::Warning, sectionLine ? sectionLine : line,
                      section + " (used by " + user + "): " + what + std::to_string(r.x) + ", " +
                          std::to_string(r.y) + ", " + std::to_string(r.w) + " x " + std::to_string(r.h) +
                          ") reach outside style.png (" + std::to_string(style.width) + " x " +
                          std::to_string(style.height) + ")");
  }
}

// Needs a parsed configuration and a style.png that decoded, since its width and height are the
// bounds for every rectangle.
void CheckSprites(SkinCheckContext& ctx, const PngProbe& style) {
  const size_t pictures = ctx.config.GetGamePics().size();
  const auto& edges = ctx.config.GetEdgeImages();
  for (size_t k = 0; k < edges.size(); ++k) {
    // Picture numbers count from 1. The test for less than 1 matters: 0 would pass the upper bound
    // and then index before the first entry. Numbers out of range are skipped without a finding
    // here.
    if (edges[k] < 1 || static_cast<size_t>(edges[k]) > pictures) continue;
    CheckSpriteInside(ctx, style, static_cast<size_t>(edges[k]), 1, kEdgeImageKeys[k],
                      ctx.LineOf(kGlobalSection, kEdgeImageKeys[k]));
  }
  const auto& buttons = ctx.config.GetGameButtons();
  for (size_t j = 0; j < buttons.size(); ++j) {
    const int32_t n = buttons[j].image;
    if (n < 1 || static_cast<size_t>(n) > pictures) continue;
    // Sections are numbered from 1 while the vector starts at 0, so buttons[0] is gamebutton1.
    const std::string section = "gamebutton" + std::to_string(j + 1);
    // Normal, pressed and pointer-over images are stacked downwards.
    CheckSpriteInside(ctx, style, static_cast<size_t>(n), 3, "[" + section + "]",
                      ctx.LineOf(section, "image"));
  }
}

constexpr const char kIconPurpose[] =
    "the launchers' icon (the executable's, the windows', the tray's and the shortcut's)";

// The icon is optional, so its absence is no finding unless a file with other letter case suggests
// it was meant to be there. An icon that is present but unusable is an error, and at most one
// finding is added.
void CheckIcon(SkinCheckContext& ctx) {
  const std::string path = ctx.PathOf(kLauncherIconFile);
  if (std::find(ctx.files.begin(), ctx.files.end(), kLauncherIconFile) == ctx.files.end()) {
    const std::string other = CaseMismatch(ctx.files, kLauncherIconFile);
    if (!other.empty())
      ctx.report.Add(Severity::Warning, ctx.PathOf(other), 0,
                     std::string("is not used: ") + kIconPurpose + " must be named " + kLauncherIconFile +
                         " (names are case-sensitive); without it the launchers show their own icon");
    return;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  PngProbe probe;
  const std::string cannot = std::string(": pack cannot make ") + kIconPurpose + " from it";
  // The order of this chain matters: ProbePng runs inside the second condition and fills probe for
  // the branches after it. The size limit is tested before decodes so that a picture over the
  // limit is not called damaged.
  if (!ReadFileBytes(path, bytes, why)) {
    ctx.report.Add(Severity::Error, path, 0, "cannot be read: " + why);
  } else if (!ProbePng(bytes, probe) && probe.overLimit) {
    ctx.report.Add(Severity::Error, path, 0, "too large: " + probe.failure + cannot);
  } else if (!probe.decodes) {
    ctx.report.Add(
        Severity::Error, path, 0,
        (probe.signatureOk ? "a damaged PNG (" + probe.failure + ")" : std::string("not a PNG file")) +
            cannot);
  } else if (probe.width != probe.height) {
    // Squareness is settled before the minimum size, so the next branch needs to compare the width
    // alone.
    ctx.report.Add(Severity::Error, path, 0,
                   "is " + std::to_string(probe.width) + " x " + std::to_string(probe.height) +
                       ": the icon must be square (Windows and the desktops draw icons square)");
  } else if (static_cast<uint32_t>(probe.width) < kLauncherIconMinSide) {
    const std::string min = std::to_string(kLauncherIconMinSide);
    ctx.report.Add(Severity::Error, path, 0,
                   "is " + std::to_string(probe.width) + " x " + std::to_string(probe.height) +
                       ": the icon must be at least " + min + " x " + min + " (Windows draws it at " + min +
                       " x " + min + " in Explorer's large views)");
  }
}

}  // namespace

// Checks each needed picture once and keeps its probe, then uses the probes to compare button
// image sizes and sprite rectangles. The icon and the remaining .png files come last, because the
// last loop skips the names already in checked.
void CheckImages(SkinCheckContext& ctx) {
  std::vector<std::string> checked;
  PngProbe style;
  std::vector<std::pair<std::string, PngProbe>> probes;
  for (const NeededImage& image : NeededImages(ctx)) {
    // Two links may share one picture. If it is missing, only the first link that asks for it is
    // named, with that entry's severity.
    if (std::find(checked.begin(), checked.end(), image.name) != checked.end()) continue;
    checked.push_back(image.name);
    const std::string path = ctx.PathOf(image.name);
    // Presence is judged by the listed names, not by opening the file: on a file system that
    // ignores case, opening logo.png would succeed even if the file is called Logo.png.
    const bool present = std::find(ctx.files.begin(), ctx.files.end(), image.name) != ctx.files.end();
    if (!present) {
      std::string message = "missing: " + image.purpose;
      const std::string other = CaseMismatch(ctx.files, image.name);
      if (!other.empty()) message += " (there is " + other + ": names are case-sensitive)";
      ctx.report.Add(image.severity, path, 0, message);
      continue;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    PngProbe probe;
    if (!ReadFileBytes(path, bytes, why)) {
      ctx.report.Add(image.severity, path, 0, "cannot be read: " + why);
    } else if (!ProbePng(bytes, probe) && probe.overLimit) {
      ctx.report.Add(image.severity, path, 0,
                     "too large: " + probe.failure + "; the launcher refuses it unread, as if it were " +
                         "missing: " + image.purpose);
    } else if (!probe.decodes) {
      ctx.report.Add(
          image.severity, path, 0,
          (probe.signatureOk ? "a damaged PNG (" + probe.failure + ")" : std::string("not a PNG file")) +
              ": the launcher cannot decode " + image.purpose);
    }
    // Broken pictures are kept too; the decoded lookup below passes over those whose probe did not
    // decode.
    probes.emplace_back(image.name, probe);
    if (image.name == "style.png") style = probe;
  }

  // A pressed image of another size is drawn in the normal image's frame.
  const auto decoded = [&probes](const std::string& name) -> const PngProbe* {
    // The pointer returned leads into probes, which must not grow while it is in use. Null means
    // the picture is missing or does not decode, which the loop above has already reported.
    for (const auto& probe : probes)
      if (probe.first == name && probe.second.decodes) return &probe.second;
    return nullptr;
  };
  const LoginPlan plan = ctx.parsed ? PlanLoginWindow(ctx.config) : LoginPlan();
  for (const LoginControlPlan& button : plan.controls) {
    const PngProbe* normal = decoded(button.normalPicture);
    const PngProbe* pressed = decoded(button.pressedPicture);
    if (button.kind != LoginControlKind::Button || !normal || !pressed) continue;
    // Either dimension is enough: a pressed image of 118 x 40 beside a normal one of 120 x 40 is
    // warned about.
    if (pressed->width != normal->width || pressed->height != normal->height)
      ctx.report.Add(Severity::Warning, ctx.PathOf(button.pressedPicture), 0,
                     "is " + std::to_string(pressed->width) + " x " + std::to_string(pressed->height) +
                         ", but " + button.normalPicture + " is " + std::to_string(normal->width) + " x " +
                         std::to_string(normal->height) + ": the button takes the size of " +
                         button.normalPicture);
  }

  // Without a decoded style.png there are no bounds to compare with, and its own finding has
  // already been added above.
  if (ctx.parsed && style.decodes) CheckSprites(ctx, style);
  CheckIcon(ctx);
  // CheckIcon has dealt with this name, so the loop below must not report it a second time.
  checked.push_back(kLauncherIconFile);

  // Pictures nobody asks for are packed too; a wrong format there is still
  // worth knowing about.
  for (const std::string& name : ctx.files) {
    // Only the PNG signature is tested for these files, not whether they decode, and one that
    // cannot be read is passed over here.
    if (!IsPngName(name) || std::find(checked.begin(), checked.end(), name) != checked.end()) continue;
    std::vector<uint8_t> bytes;
    std::string why;
    if (ReadFileBytes(ctx.PathOf(name), bytes, why) && !HasPngSignature(bytes))
      ctx.report.Add(Severity::Warning, ctx.PathOf(name), 0, "has a .png name but is not a PNG file");
  }
}
