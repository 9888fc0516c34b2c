// The files of `launcher-pack new`. The configuration is written as text
// with comments, the pictures are drawn on canvases and encoded with the
// preview's PNG writer. Everything is placed from the login picture's size,
// so that any size the command accepts gives a skin without findings.

#include "new_skin.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "file_io.h"
#include "preview_canvas.h"
#include "preview_command.h"
#include "skin/skin_rules.h"

namespace {

// GBK, written as bytes so the source stays UTF-8.
const char kTitle[] = "\xce\xd2\xb5\xc4\xd3\xce\xcf\xb7";  // 我的游戏
const char kCloseQuestion[] =
    "\xc8\xb7\xb6\xa8\xd2\xaa\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7\xc2\xf0\xa3\xbf";  // 确定要退出游戏吗？
const char kQuit[] = "\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7";                         // 退出游戏
const char kClearCache[] = "\xc7\xe5\xc0\xed\xbb\xba\xb4\xe6";                   // 清理缓存
// 清理缓存后需要重新登录，确定吗？
const char kClearQuestion[] =
    "\xc7\xe5\xc0\xed\xbb\xba\xb4\xe6\xba\xf3\xd0\xe8\xd2\xaa\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc\xa3\xac\xc8\xb7"
    "\xb6\xa8\xc2\xf0"
    "\xa3\xbf";
const char kBossKey[] = "\xc0\xcf\xb0\xe5\xbc\xfc";                // 老板键
const char kSettings[] = "\xc9\xe8\xd6\xc3";                       // 设置
const char kRestart[] = "\xd6\xd8\xd0\xc2\xc6\xf4\xb6\xaf";        // 重新启动
const char kVersionInfo[] = "\xb5\xb1\xc7\xb0\xb0\xe6\xb1\xbe V";  // 当前版本 V

// The title-bar buttons' sprites: strips of three frames (normal, pressed,
// hover), 28 x 22, two pixels apart, side by side right of the frame pieces.
constexpr int kSpriteWidth = 28;
constexpr int kSpriteHeight = 22;
constexpr int kSpriteGap = 2;
// The rightmost frame piece ends at x = 40, so the strips start two pixels clear of it.
constexpr int kFirstSpriteX = 42;

struct TitleButton {
  int type;  // 5 close, 6 maximise, 10 restore, 7 minimise
  // Negative, because it counts back from the right edge; the places are one sprite width (28)
  // apart.
  int x;     // from the right edge
  Rgba face;
};
// The position in this table fixes three things at once: the strip's place in style.png, its
// gamePic number and the gamebutton number. Types 6 and 10 share x = -56 and so take the same
// place in the title bar.
const TitleButton kTitleButtons[] = {
    {5, -28, Rgba{200, 64, 56, 255}},
    {6, -56, Rgba{72, 96, 136, 255}},
    {10, -56, Rgba{72, 96, 136, 255}},
    {7, -84, Rgba{72, 96, 136, 255}},
};

// The eight frame pieces of style.png: (x, y, width, height).
const Rect kFramePieces[] = {
    {0, 0, 6, 27},     // 1 top-left corner, the title bar's height
    {8, 0, 26, 27},    // 2 top edge, stretched
    {28, 0, 34, 27},   // 3 top-right corner
    {0, 29, 3, 47},    // 4 left edge
    {5, 29, 8, 47},    // 5 right edge
    {10, 29, 14, 34},  // 6 bottom-left corner
    {16, 29, 34, 32},  // 7 bottom edge
    {36, 29, 40, 34},  // 8 bottom-right corner
};

// Frame f (0 normal, 1 pressed, 2 hover) of title button i's strip.
Rect SpriteStrip(size_t i, int f) {
  // The frames of a strip lie below one another and the strips side by side. Button 1, frame 1
  // starts at x = 42 + 30 = 72 and y = 24.
  return RectFromOriginSize(kFirstSpriteX + static_cast<int>(i) * (kSpriteWidth + kSpriteGap),
                            f * (kSpriteHeight + kSpriteGap), kSpriteWidth, kSpriteHeight);
}

struct LoginControls {
  Rect area, website, minimise, close;  // in the controls layer's coordinates
};

// The one source of the login window's layout: ConfigText writes these rectangles and MakeNewSkin
// sizes the button pictures from them, so the two cannot drift apart. The layer is smaller than
// the picture by the inset on both sides. With an inset of 3, a 640 x 400 picture gives 634 x 394,
// close at x = 602 and a page area of 594 x 304.
LoginControls PlaceLoginControls(Size login) {
  const int width = login.width - 2 * kLoginControlsInset;
  const int height = login.height - 2 * kLoginControlsInset;
  LoginControls c;
  c.close = RectFromOriginSize(width - 32, 8, 24, 20);
  c.minimise = RectFromOriginSize(width - 60, 8, 24, 20);
  // The area ends at height - 50 and the website button starts at height - 34, which leaves 16
  // pixels between them at any size. At the minimum of 240 x 160, with an inset of 3, the area is
  // still 194 x 64.
  c.area = RectFromOriginSize(20, 40, width - 40, height - 90);
  c.website = RectFromOriginSize(20, height - 34, 80, 24);
  return c;
}

// Lines end in CR LF, as the operators' Windows editors write them.
void Put(std::string& text, const std::string& line) { text += line + "\r\n"; }

// Takes a vector of pairs rather than a map so that the keys are written in the order given.
void PutKeys(std::string& text, const std::vector<std::pair<std::string, std::string>>& keys) {
  for (const auto& key : keys) Put(text, key.first + "=" + key.second);
}

// Rect holds edges while the file wants sizes: the piece {8, 0, 26, 27} is written as x=8, y=0,
// width=18, height=27.
void PutRect(std::string& text, const Rect& r, bool withSize) {
  PutKeys(text, {{"x", std::to_string(r.left)}, {"y", std::to_string(r.top)}});
  if (withSize) PutKeys(text, {{"width", std::to_string(r.Width())}, {"height", std::to_string(r.Height())}});
}

void PutLink(std::string& text, int n, int type, const std::string& url, const Rect& r) {
  Put(text, "[link" + std::to_string(n) + "]");
  PutKeys(text, {{"type", std::to_string(type)}, {"url", url}});
  // Only the page area (type 4) gets a width and height here; for the other links, MakeNewSkin
  // draws pictures of the size the layout gives them.
  PutRect(text, r, type == 4);
}

// Commented examples of what a new skin leaves out: the boss key, the
// settings menu with restart and cache clearing. Uncommented as they stand
// (with the counts they name), the skin still checks clean.
void PutExtras(std::string& t) {
  Put(t, "");
  Put(t, "; The boss key, the settings menu and cache clearing: uncomment the lines");
  Put(t, "; below, set gameButtonCount=6 and menuCount=3 (and clearFlashMsg above).");
  Put(t, "; Type 8 hides the game window to the tray (tooltip notityTitle; the tray");
  Put(t, "; icon's menu says notifyCloseTitle); shortCut=12 gives it F12 as well.");
  Put(t, "; Type 11 opens the settings menu under itself. In [menuN], type 1 restarts");
  Put(t, "; (asks closeMsg), 2 clears the web cache (asks clearFlashMsg), 3 switches");
  Put(t, "; full screen, 4 shows title followed by version.");
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"[gamebutton5]", ""},
      {"type", "8"},
      {"image", "12"},
      {"x", "-112"},
      {"y", "2"},
      {"tips", kBossKey},
      {"shortCut", "12"},
      {"url", ""},
      {"[gamebutton6]", ""},
      {"type", "11"},
      {"image", "10"},
      {"x", "-140"},
      {"y", "2"},
      {"tips", kSettings},
      {"url", ""},
      {"[menu1]", ""},
      {"title", kRestart},
      {"type", "1"},
      {"[menu2]", ""},
      {"title", kClearCache},
      {"type", "2"},
      {"[menu3]", ""},
      {"title", kVersionInfo},
      {"type", "4"},
  };
  for (const auto& line : lines)
    Put(t, "; " + (line.first[0] == '[' ? line.first : line.first + "=" + line.second));
}

std::string ConfigText(Size login) {
  const LoginControls c = PlaceLoginControls(login);
  std::string t;
  Put(t, "; A new skin made by launcher-pack new. GBK without byte-order mark; numbers are");
  Put(t, "; decimal; colours are 0x00BBGGRR written in decimal. Check it with");
  Put(t, "; launcher-pack check, look at it with launcher-pack preview.");
  Put(t, "");
  Put(t, "; [global]: window texts, the login hand-off, the game window's title and frame.");
  Put(t, "; The login page hands the game over by going to gameheader + the game URL.");
  Put(t, "[global]");
  PutKeys(t, {{"title", kTitle},
              {"initname", kTitle},
              {"closeMsg", kCloseQuestion},
              {"notityTitle", kTitle},
              {"notifyCloseTitle", kQuit},
              {"clearFlashTitle", kClearCache},
              {"gameheader", "launcher-game:"},
              {"firstUrl", ""},
              {"loginCenterColor", "3418152"},
              {"titleColor", "16777215"},
              {"titlex", "37"},
              {"titley", "7"},
              {"logx", "9"},
              {"logy", "4"},
              {"linkCount", "4"},
              {"menuCount", "0"},
              {"picCount", std::to_string(std::size(kFramePieces) + std::size(kTitleButtons))},
              {"gameButtonCount", std::to_string(std::size(kTitleButtons))}});
  for (int k = 1; k <= 8; ++k) PutKeys(t, {{"edgeImage" + std::to_string(k), std::to_string(k)}});
  Put(t, "; The question the settings menu's cache clearing asks (menu type 2, below).");
  Put(t, std::string("; clearFlashMsg=") + kClearQuestion);
  Put(t, "; Updates: uncomment with your server, and the updateKey line that");
  Put(t, "; launcher-pack keygen prints.");
  for (const char* line : {"server=updates.example.com", "port=80", "versionUrl=/update/version.txt",
                           "exeUrl=/update/MyGame.exe", "version=1.0", "updateKey=P256:..."})
    Put(t, std::string("; ") + line);
  Put(t, "");
  Put(t, "; [linkN]: the login window's controls. x and y count from the window's client");
  Put(t, "; area, 3 pixels inside main1.png's corner. type 4 shows the login page,");
  Put(t, "; 1 opens url in the player's browser, 2 minimises, 3 asks closeMsg and closes;");
  Put(t, "; buttons use N_n.png and N_d.png and keep an empty url= unless they open one.");
  PutLink(t, 1, 4, "http://www.example.com/login.html", c.area);
  PutLink(t, 2, 1, "http://www.example.com/", c.website);
  PutLink(t, 3, 2, "", c.minimise);
  PutLink(t, 4, 3, "", c.close);
  Put(t, "");
  Put(t, "; [gamePicN]: rectangles of style.png. 1 to 8 are the game window's frame");
  Put(t, "; pieces (edgeImage1..8); 9 to 12 the title-bar buttons' strips of three");
  Put(t, "; frames (normal, pressed, hover), interval pixels apart.");
  int n = 0;
  for (const Rect& piece : kFramePieces) {
    Put(t, "[gamePic" + std::to_string(++n) + "]");
    PutRect(t, piece, true);
    PutKeys(t, {{"interval", "0"}, {"count", "1"}});
  }
  for (size_t i = 0; i < std::size(kTitleButtons); ++i) {
    Put(t, "[gamePic" + std::to_string(++n) + "]");
    PutRect(t, SpriteStrip(i, 0), true);
    PutKeys(t, {{"interval", std::to_string(kSpriteGap)}, {"count", "3"}});
  }
  Put(t, "");
  Put(t, "; [gamebuttonN]: the game window's title-bar buttons; x counts from the right");
  Put(t, "; edge. type 5 closes, 6 maximises, 10 restores, 7 minimises; image names a");
  Put(t, "; [gamePicN] strip.");
  for (size_t i = 0; i < std::size(kTitleButtons); ++i) {
    Put(t, "[gamebutton" + std::to_string(i + 1) + "]");
    PutKeys(t, {{"type", std::to_string(kTitleButtons[i].type)},
                {"image", std::to_string(std::size(kFramePieces) + 1 + i)},
                {"x", std::to_string(kTitleButtons[i].x)},
                {"y", "2"},
                {"url", ""}});
  }
  PutExtras(t);
  return t;
}

Rgba Shade(Rgba c, int delta) {
  // The sum is made as an int and clamped before it is narrowed: 200 + 70 gives 255 rather than
  // wrapping round to 14. Alpha is left as it is.
  const auto move = [delta](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + delta, 0, 255)); };
  return Rgba{move(c.r), move(c.g), move(c.b), c.a};
}

Canvas LoginPicture(Size login) {
  const Rgba panel{40, 44, 52, 255};
  Canvas canvas(login.width, login.height, panel);
  // The lighter band is 34 high, enough to lie behind minimise and close: they end at 28 in the
  // controls layer, which is 31 in the picture with an inset of 3.
  canvas.Fill(Rect{0, 0, login.width, 34}, Rgba{56, 62, 74, 255});
  canvas.Outline(Rect{0, 0, login.width, login.height}, 1, Rgba{96, 104, 120, 255});
  return canvas;
}

// Only the size of r matters; the picture is drawn from its own corner, while the position goes
// into the configuration.
Canvas Button(const Rect& r, Rgba face) {
  Canvas canvas(r.Width(), r.Height(), face);
  canvas.Outline(Rect{0, 0, r.Width(), r.Height()}, 1, Shade(face, 60));
  return canvas;
}

Canvas StyleSheet() {
  // 42 + 4 * 30 = 162 wide and 3 * 22 + 2 * 2 = 70 high. The frame pieces reach down to 47, so the
  // strips decide the height; a taller piece would need a larger sheet.
  const int width = kFirstSpriteX + static_cast<int>(std::size(kTitleButtons)) * (kSpriteWidth + kSpriteGap);
  Canvas sheet(width, 3 * kSpriteHeight + 2 * kSpriteGap, Rgba{0, 0, 0, 255});
  const Rgba frame{48, 54, 66, 255};
  // Pieces that start at the top edge belong to the title bar and are drawn a little lighter than
  // the sides and bottom.
  for (const Rect& piece : kFramePieces) sheet.Fill(piece, piece.top == 0 ? Shade(frame, 16) : frame);
  for (size_t i = 0; i < std::size(kTitleButtons); ++i)
    for (int f = 0; f < 3; ++f) {
      const Rect sprite = SpriteStrip(i, f);
      // Pressed darker, hover lighter.
      sheet.Fill(sprite, Shade(kTitleButtons[i].face, f == 1 ? -40 : f == 2 ? 30 : 0));
      sheet.Outline(sprite, 1, Shade(kTitleButtons[i].face, 70));
    }
  return sheet;
}

// The file joins the list only once its picture is encoded, so the list never holds an entry with
// half-made bytes.
bool Add(std::vector<SkinFile>& files, const std::string& name, const Canvas& canvas) {
  SkinFile file{name, {}};
  if (!EncodePng(canvas, file.bytes)) return false;
  files.push_back(std::move(file));
  return true;
}

}  // namespace

// Expects a size within the header's limits and does not test it; RunNewCli checks the minimum
// before the call. The chain of Add calls stops at the first picture that fails, and files then
// holds only the ones before it, so use the list only after a true result.
bool MakeNewSkin(Size login, std::vector<SkinFile>& files) {
  files.clear();
  const std::string text = ConfigText(login);
  files.push_back({"cg.txt", std::vector<uint8_t>(text.begin(), text.end())});
  const LoginControls c = PlaceLoginControls(login);
  const Rgba face{64, 120, 200, 255};
  return Add(files, "main1.png", LoginPicture(login)) && Add(files, "2_n.png", Button(c.website, face)) &&
         Add(files, "2_d.png", Button(c.website, Shade(face, -40))) &&
         Add(files, "3_n.png", Button(c.minimise, face)) &&
         Add(files, "3_d.png", Button(c.minimise, Shade(face, -40))) &&
         Add(files, "4_n.png", Button(c.close, Rgba{200, 64, 56, 255})) &&
         Add(files, "4_d.png", Button(c.close, Rgba{160, 40, 36, 255})) &&
         Add(files, "style.png", StyleSheet()) &&
         Add(files, "logo.png", Button(Rect{0, 0, 18, 18}, Rgba{232, 176, 64, 255}));
}

namespace {

// Returns the exit code as well, so that a caller can report and leave in one statement.
int RefuseNew(const std::string& message, CommandOutput& output) {
  output.err += "launcher-pack new: " + message + "\n";
  return kExitCannotRun;
}

// True when dir does not exist yet or holds nothing at all (hidden entries
// count: the new files must not mix with anything).
bool IsAbsentOrEmpty(const std::string& dir, std::string& why) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::u8path(dir);
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing and is not taken for a free name.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
  if (!PathIsDirectory(dir)) {
    why = dir + " exists and is not a folder";
    return false;
  }
  std::filesystem::directory_iterator it(path, ec);
  if (ec) {
    why = dir + ": cannot read the folder: " + ec.message();
    return false;
  }
  // A default-made iterator is the end mark, so a difference means at least one entry; "." and
  // ".." are not reported by the iterator.
  if (it != std::filesystem::directory_iterator()) {
    why = dir + " is not empty; name a new or empty folder, nothing is written into one in use";
    return false;
  }
  return true;
}

}  // namespace

// Settles the arguments, the state of the folder and all the file contents before anything is
// written, so a refusal up to that point leaves the disk untouched. A write that fails later ends
// the run, and the files already written stay in the folder.
int RunNewCli(const std::vector<std::string>& args, CommandOutput& output) {
  std::string dir;
  Size size = kNewSkinDefaultSize;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      output.out += UsageText();
      return kExitOk;
    }
    // Accepts "--size 800x600" and "--size=800x600". The first form also consumes the next
    // argument; the second takes what follows the 7 characters of "--size=".
    if (a == "--size" || a.rfind("--size=", 0) == 0) {
      std::string value;
      if (a == "--size") {
        if (i + 1 >= args.size()) return RefuseNew("--size needs a value\n\n" + UsageText(), output);
        value = args[++i];
      } else {
        value = a.substr(7);
      }
      if (!ParsePictureSize(value, size) || size.width < kNewSkinMinimumSize.width ||
          size.height < kNewSkinMinimumSize.height)
        return RefuseNew("--size takes WIDTHxHEIGHT of the login picture, from " +
                             std::to_string(kNewSkinMinimumSize.width) + "x" +
                             std::to_string(kNewSkinMinimumSize.height) + " to " +
                             std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide) +
                             ", not " + value,
                         output);
    } else if (dir.empty() && a.rfind("-", 0) != 0) {
      // Only the first plain word becomes the folder. A second one, or an unknown option, ends in
      // the refusal below.
      dir = a;
    } else {
      return RefuseNew("unexpected argument " + a + "\n\n" + UsageText(), output);
    }
  }
  if (dir.empty()) return RefuseNew("new needs the folder to make\n\n" + UsageText(), output);

  std::string why;
  if (!IsAbsentOrEmpty(dir, why)) return RefuseNew(why, output);
  std::vector<SkinFile> files;
  if (!MakeNewSkin(size, files)) return RefuseNew("cannot encode the pictures", output);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(dir), ec);
  // The folder itself is tested instead of ec or the return value, since create_directories also
  // returns false when the folder was already there, which is allowed here.
  if (!PathIsDirectory(dir)) return RefuseNew(dir + ": cannot make the folder", output);
  for (const SkinFile& file : files) {
    // why is still empty when the first file is written, so an empty one after a failed write is
    // reported as a name that was taken in the meantime.
    const std::string path = JoinPath(dir, file.name);
    // Created new, never through something that appeared in the meantime.
    if (WriteNewFile(path, file.bytes.data(), file.bytes.size(), NewFileOptions{}, why) !=
        NewFileResult::Written)
      return RefuseNew(path + ": " + (why.empty() ? "appeared while the skin was written" : why), output);
    output.out += path + "\n";
  }
  output.out += "made a " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                " login window skin in " + dir + "\nnext: edit " + JoinPath(dir, "cg.txt") +
                " and the pictures, then launcher-pack check " + dir + " and launcher-pack preview " + dir +
                " -o OUT_DIR\n";
  return kExitOk;
}
