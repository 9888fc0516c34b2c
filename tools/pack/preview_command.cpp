// `preview DIR -o OUT_DIR [--size WxH]`: the skin's windows as pictures,
// drawn without Windows, and the layout problems they show.

#include <algorithm>
#include <filesystem>

#include "commands.h"
#include "config/launcher_icon.h"
#include "file_io.h"
#include "icon_images.h"
#include "login/login_plan.h"
#include "preview_command.h"
#include "preview_render.h"
#include "preview_scene.h"
#include "preview_text.h"
#include "skin_check.h"

namespace {

// Stands in for the desktop when no --size is given. RunPreviewCli stores it before reading the
// arguments, so a later --size simply overwrites it.
constexpr Size kDefaultWorkArea{1280, 720};

// Returns the exit code as well as adding the message, so that a caller can leave with a single
// return statement.
int Refuse(const std::string& message, CommandOutput& output) {
  output.err += "launcher-pack preview: " + message + "\n";
  return kExitCannotRun;
}

}  // namespace

// Splits at the first x, then checks both halves. The range is tested only after `size` has been
// assigned, so "0x600" changes `size` and still returns false; use the value only when the result
// is true.
bool ParsePictureSize(const std::string& text, Size& size) {
  const size_t x = text.find_first_of("xX");
  // Both halves must be non-empty: "x720" and "1280x" stop here. The digit test below relies on
  // this, since it would accept an empty string and std::stoi would then throw.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  const auto digits = [](const std::string& s) {
    // Five digits at most keep the value within 99999, so std::stoi cannot overflow. Signs, spaces
    // and a second x fail too: "10x20x30" leaves "20x30" as the height.
    return s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(w) || !digits(h)) return false;
  size = Size{std::stoi(w), std::stoi(h)};
  return size.width > 0 && size.height > 0 && size.width <= kMaxPictureSide && size.height <= kMaxPictureSide;
}

namespace {

// Every picture the two windows may draw, decoded; the rest stay absent.
SkinPictures LoadPictures(const std::string& dir, const LauncherConfig& config) {
  std::vector<std::string> names = {"main1.png", "style.png", "logo.png"};
  for (const LoginControlPlan& control : PlanLoginWindow(config).controls) {
    if (control.kind != LoginControlKind::Button) continue;
    names.push_back(control.normalPicture);
    names.push_back(control.pressedPicture);
  }
  SkinPictures pictures;
  for (const std::string& name : names) {
    std::vector<uint8_t> bytes;
    std::string why;
    Canvas canvas;
    if (ReadFileBytes(JoinPath(dir, name), bytes, why) && DecodePng(bytes, canvas, why))
      pictures.emplace(name, std::move(canvas));
  }
  return pictures;
}

bool WritePicture(const std::string& path, const Canvas& canvas, CommandOutput& output) {
  std::vector<uint8_t> png;
  std::string why;
  // Encoding comes first, so a canvas that cannot be encoded never reaches the file. In that case
  // `why` is still empty and the message ends after the path.
  if (!EncodePng(canvas, png) || !WriteFileAtomically(path, png, nullptr, why)) {
    output.err += "launcher-pack preview: cannot write " + path + (why.empty() ? "" : ": " + why) + "\n";
    return false;
  }
  output.out += path + "  " + std::to_string(canvas.Width()) + " x " + std::to_string(canvas.Height()) + "\n";
  return true;
}

// Clamps at both ends, since the config may also hold zero or negative sizes: 5000 x 0 becomes
// 4096 x 1.
Size Capped(int width, int height) {
  return Size{std::clamp(width, 1, kMaxPictureSide), std::clamp(height, 1, kMaxPictureSide)};
}

// Without a font the title and captions are stand-ins; what to install
// (or where the Windows fonts were looked for) makes it right.
std::string NoFontNote(const std::vector<std::string>& tried) {
  std::string note = "note: no Chinese font found";
  if (!tried.empty()) {
    note += " (tried";
    for (const std::string& file : tried) note += " " + file;
    note += ")";
  }
  note += ": the title and button captions are drawn in the built-in font, Chinese characters as boxes";
  const std::string advice = MissingFontAdvice();
  return note + (advice.empty() ? "" : "; " + advice) + "\n";
}

// The icon at every size pack writes into a Windows executable, side by side
// on a checkerboard (where it is transparent shows), largest first: what
// Explorer, the taskbar and the tray will show. Nothing when the skin has no
// icon.png; a warning when it makes no icon.
bool WriteIconPreview(const std::string& skinDir, const std::string& outDir, CommandOutput& output) {
  const std::string path = JoinPath(skinDir, kLauncherIconFile);
  if (!PathIsRegularFile(path)) {
    output.out += std::string("note: no ") + kLauncherIconFile + ": the launchers show their own icon\n";
    return true;
  }
  std::vector<uint8_t> png;
  std::vector<IconPicture> check;
  std::string why;
  Canvas source;
  if (!ReadFileBytes(path, png, why) || !MakeIconPictures(png, check, why) || !DecodePng(png, source, why)) {
    output.out += "warning: " + path + ": " + why + ": no icon is made from it\n";
    return true;
  }
  constexpr int kGap = 16;
  int width = kGap;
  for (const int side : kIconSides) width += side + kGap;
  Canvas sheet(width, kIconSides[0] + 2 * kGap);
  sheet.Checkerboard(8, Rgba{255, 255, 255, 255}, Rgba{204, 204, 204, 255});
  int x = kGap;
  for (const int side : kIconSides) {
    sheet.Compose(ScaleIcon(source, side), x, kGap + kIconSides[0] - side);
    x += side + kGap;
  }
  return WritePicture(JoinPath(outDir, "icon.png"), sheet, output);
}

}  // namespace

int RunPreviewCommand(const PreviewOptions& options, CommandOutput& output) {
  if (!PathIsDirectory(options.skinDir)) return Refuse(options.skinDir + ": no such folder", output);
  const std::string configPath = JoinPath(options.skinDir, kSkinConfigFile);
  std::vector<uint8_t> text;
  std::string why;
  if (!ReadFileBytes(configPath, text, why)) return Refuse(configPath + ": " + why, output);
  LauncherConfig config;
  if (!config.LoadConfigData(reinterpret_cast<const char*>(text.data()), text.size()) ||
      !config.ParseConfig()) {
    output.err += "launcher-pack preview: " + configPath +
                  ": the launcher would not start with it; run launcher-pack check " + options.skinDir + "\n";
    return kExitProblems;
  }

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(options.outDir), ec);
  if (!PathIsDirectory(options.outDir)) return Refuse(options.outDir + ": cannot make the folder", output);

  const SkinPictures pictures = LoadPictures(options.skinDir, config);
  TextFace face;
  std::string fontFile;
  const bool haveFont = LoadFirstFont(options.fontFiles, face, fontFile);
  const GlobalSettings& settings = config.GetSettings();
  const Size normal = Capped(settings.minGameWidth, settings.minGameHeight);
  bool written =
      WritePicture(JoinPath(options.outDir, "login.png"), RenderLoginPreview(config, pictures), output);
  written = WritePicture(JoinPath(options.outDir, "game-normal.png"),
                         RenderGamePreview(config, pictures, normal, false, &face), output) &&
            written;
  written = WritePicture(JoinPath(options.outDir, "game-maximized.png"),
                         RenderGamePreview(config, pictures, options.workArea, true, &face), output) &&
            written;
  written = WriteIconPreview(options.skinDir, options.outDir, output) && written;
  if (!written) return kExitCannotRun;

  if (normal.width != settings.minGameWidth || normal.height != settings.minGameHeight)
    output.out += "note: game-normal.png is " + std::to_string(normal.width) + " x " +
                  std::to_string(normal.height) + ", not minGameWidth x minGameHeight (" +
                  std::to_string(settings.minGameWidth) + " x " + std::to_string(settings.minGameHeight) +
                  "), which cannot be drawn\n";
  if (!haveFont) output.out += NoFontNote(options.fontFiles);
  if (SkipsLoginWindow(settings))
    output.out += "note: firstUrl is set, so players never see the login window\n";
  const PictureSize sizes = [&pictures](const std::string& name, Size& size) {
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    size = Size{it->second.Width(), it->second.Height()};
    return true;
  };
  for (const LayoutFinding& finding : FindLayoutProblems(config, sizes))
    output.out += "warning: " + finding.message + "\n";
  return kExitOk;
}

// Reads the arguments from left to right and returns at the first error or help request, so --help
// works without a skin folder. When an option is repeated, the last value wins.
int RunPreviewCli(const std::vector<std::string>& args, CommandOutput& output) {
  PreviewOptions options;
  options.workArea = kDefaultWorkArea;
  options.fontFiles = SystemFontFiles();
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      output.out += UsageText();
      return kExitOk;
    }
    std::string value;
    const bool takesValue = a == "-o" || a == "--output" || a == "--size";
    if (takesValue) {
      if (i + 1 >= args.size()) return Refuse(a + " needs a value\n\n" + UsageText(), output);
      // Advancing `i` consumes the value, so it is not read again as the skin folder. It may begin
      // with a dash.
      value = args[++i];
    } else if (a.rfind("--size=", 0) == 0 || a.rfind("--output=", 0) == 0) {
      // Cuts at the first equals sign only, so "--output=a=b" names the folder "a=b".
      value = a.substr(a.find('=') + 1);
    }
    if (a == "-o" || a == "--output" || a.rfind("--output=", 0) == 0) {
      options.outDir = value;
    } else if (a == "--size" || a.rfind("--size=", 0) == 0) {
      if (!ParsePictureSize(value, options.workArea))
        return Refuse(
            "--size takes WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxPictureSide) + ", not " + value,
            output);
    } else if (options.skinDir.empty() && a.rfind("-", 0) != 0) {
      // Only the first argument without a leading dash becomes the skin folder; a second one, or
      // an unknown option, falls through to the refusal.
      options.skinDir = a;
    } else {
      return Refuse("unexpected argument " + a + "\n\n" + UsageText(), output);
    }
  }
  // An empty value, as from "--output=", counts as not given.
  if (options.skinDir.empty() || options.outDir.empty())
    return Refuse("preview needs a skin folder and -o OUT_DIR\n\n" + UsageText(), output);
  return RunPreviewCommand(options, output);
}
