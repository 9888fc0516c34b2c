// `launcher-pack new`: the skin it writes checks without findings and
// previews at every size it accepts, its cg.txt is GBK with every kind of
// section commented, and it never writes into a folder that holds anything.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands.h"
#include "console_text.h"
#include "file_io.h"
#include "pack_test_support.h"
#include "preview_canvas.h"
#include "preview_command.h"
#include "preview_text.h"

namespace {

// A picture that does not decode gives a default Size rather than a failure here, and the
// decoder's reason is dropped.
Size PictureSize(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  Canvas canvas;
  std::string why;
  if (!DecodePng(bytes, canvas, why)) return Size{};
  return Size{canvas.Width(), canvas.Height()};
}

// One run of `new`: the arguments added after the folder, and the login picture size they must
// lead to. The name becomes part of the test's name, where googletest takes no spaces or
// punctuation.
struct SizeCase {
  const char* name;
  std::vector<std::string> sizeArgs;
  Size login;
};

// googletest finds this by argument lookup and prints the name instead of the object's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// Covers no option at all, both spellings (`--size X` and `--size=X`), the smallest size accepted,
// and odd numbers that do not halve evenly.
const SizeCase kSizes[] = {
    {"Default", {}, Size{640, 400}},
    {"Smallest", {"--size", "240x160"}, Size{240, 160}},
    {"Large", {"--size=1280x800"}, Size{1280, 800}},
    {"Odd", {"--size", "333x241"}, Size{333, 241}},
};

class NewSkinSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(NewSkinSize, ChecksCleanAndPreviews) {
  const SizeCase& c = GetParam();
  ScratchDir dir;
  // The space shows that the path is carried whole through new, check and preview, and is printed
  // unchanged in the hint.
  const std::string skin = dir / "my skin";
  std::vector<std::string> args = {"new", skin};
  args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
  CommandOutput made;
  ASSERT_EQ(RunCli(args, made), kExitOk) << made.err;
  EXPECT_NE(made.out.find("next: edit " + skin + "/cg.txt and the pictures, then launcher-pack check "),
            std::string::npos)
      << made.out;

  const Size login = PictureSize(skin + "/main1.png");
  EXPECT_EQ(login.width, c.login.width);
  EXPECT_EQ(login.height, c.login.height);

  CommandOutput checked;
  EXPECT_EQ(RunCheckCommand(skin, checked), kExitOk);
  EXPECT_NE(checked.out.find(skin + ": 0 errors, 0 warnings - ok\n"), std::string::npos) << checked.out;
  // The summary line counts errors and warnings, so a note would not show there and is looked for
  // separately.
  EXPECT_EQ(checked.out.find("note:"), std::string::npos) << checked.out;

  CommandOutput previewed;
  ASSERT_EQ(
      RunPreviewCommand(PreviewOptions{skin, dir / "preview", Size{1280, 720}, SystemFontFiles()}, previewed),
      kExitOk)
      << previewed.err;
  EXPECT_EQ(previewed.out.find("warning:"), std::string::npos) << previewed.out;
  // The size handed to the preview is 1280x720 in each case, yet login.png must have the skin's
  // own login size.
  const Size shown = PictureSize(dir / "preview/login.png");
  EXPECT_EQ(shown.width, c.login.width);
  EXPECT_EQ(shown.height, c.login.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewSkinSize, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(NewSkin, ConfigurationIsGbkWithEverySectionKindCommented) {
  ScratchDir dir;
  CommandOutput made;
  ASSERT_EQ(RunCli({"new", dir / "skin"}, made), kExitOk) << made.err;
  const std::vector<uint8_t> bytes = ReadBytes(dir / "skin/cg.txt");
  const std::string text(bytes.begin(), bytes.end());
  ASSERT_GE(text.size(), 3u);
  // These three bytes are the UTF-8 byte order mark, which has no place in a GBK file.
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  std::string utf8;
  ASSERT_TRUE(GbkToUtf8(text, utf8));
  EXPECT_NE(utf8.find(u8"title=我的游戏\r\n"), std::string::npos);
  // The headers are ASCII, which GBK encodes as the same bytes, so the raw text can be searched
  // without converting it.
  for (const char* header :
       {"\r\n[global]\r\n", "\r\n[link1]\r\n", "\r\n[gamePic1]\r\n", "\r\n[gamebutton1]\r\n"}) {
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos) << header;
    // at is the line break before the header, so the search from at - 1 finds the break before the
    // preceding line. In "\r\n; note\r\n[global]\r\n" at is 8, lineStart is 0, and text[2] is the
    // ';'.
    const size_t lineStart = text.rfind("\r\n", at - 1);
    ASSERT_NE(lineStart, std::string::npos) << header;
    EXPECT_EQ(text[lineStart + 2], ';') << "no comment right before " << header;
  }
}

// The commented examples (boss key, settings menu, cache clearing), taken
// in as the comment says, give a skin that still checks clean and has
// them.
TEST(NewSkin, CommentedExtrasCheckCleanOnceUncommented) {
  ScratchDir dir;
  CommandOutput made;
  ASSERT_EQ(RunCli({"new", dir / "skin"}, made), kExitOk) << made.err;
  const std::vector<uint8_t> bytes = ReadBytes(dir / "skin/cg.txt");
  std::string text(bytes.begin(), bytes.end());
  // From this line to the end of the file everything is taken to be commented out; what comes
  // before it is kept as written.
  const size_t from = text.find("; [gamebutton5]\r\n");
  ASSERT_NE(from, std::string::npos);
  for (const char* example : {"; type=8\r\n", "; shortCut=12\r\n", "; type=11\r\n", "; [menu3]\r\n"})
    EXPECT_NE(text.find(example, from), std::string::npos) << example;
  std::string edited = text.substr(0, from);
  // Relies on each line from here on starting with "; " and ending in "\r\n", the last one
  // included. "; type=8\r\n" is 10 characters, of which the 8 after the first two are kept.
  for (size_t at = from; at < text.size();) {
    const size_t end = text.find("\r\n", at) + 2;
    edited += text.substr(at + 2, end - at - 2);  // without "; "
    at = end;
  }
  // Changes the first match. The ASSERT leaves just the lambda, so a missing text fails the test
  // but the steps after it still run.
  const auto replace = [&edited](const std::string& from, const std::string& to) {
    const size_t at = edited.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    edited.replace(at, from.size(), to);
  };
  // The counts must grow with the sections: two more buttons join the four, and three menus come
  // where there were none. The clearFlashMsg line still has its "; " after the loop, so it is
  // uncommented by itself.
  replace("gameButtonCount=4\r\n", "gameButtonCount=6\r\n");
  replace("menuCount=0\r\n", "menuCount=3\r\n");
  replace("; clearFlashMsg=", "clearFlashMsg=");
  WriteText(dir / "skin/cg.txt", edited);
  CommandOutput checked;
  EXPECT_EQ(RunCheckCommand(dir / "skin", checked), kExitOk) << checked.out;
  EXPECT_NE(checked.out.find(": 0 errors, 0 warnings - ok\n"), std::string::npos) << checked.out;
}

// prepare sets up what stands at the target beforehand; null leaves the path missing. why is a
// part of the expected error text.
struct RefusalCase {
  const char* name;
  void (*prepare)(const std::string& target);
  std::vector<std::string> extraArgs;
  const char* why;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// A hidden file is enough to make a folder count as not empty. 239x160 is one pixel narrower than
// the smallest size that NewSkinSize expects to work.
const RefusalCase kRefusals[] = {
    {"FolderWithAHiddenFile", [](const std::string& t) { WriteText(t + "/.keep", ""); }, {}, "is not empty"},
    {"FolderWithASkin", [](const std::string& t) { WriteGoodSkin(t); }, {}, "is not empty"},
    {"AFile", [](const std::string& t) { WriteText(t, "notes"); }, {}, "exists and is not a folder"},
    {"TooSmall",
     nullptr,
     {"--size", "239x160"},
     "--size takes WIDTHxHEIGHT of the login picture, from 240x160"},
    {"NotASize", nullptr, {"--size", "big"}, "not big"},
};

class NewSkinRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Records what is at the target, runs `new`, and compares afterwards, so a refusal that had
// already created or changed something is caught.
TEST_P(NewSkinRefusal, WritesNothing) {
  const RefusalCase& c = GetParam();
  ScratchDir dir;
  const std::string target = dir / "target";
  if (c.prepare) c.prepare(target);
  const bool existed = std::filesystem::exists(target);
  // Two snapshots, for the two things a refusal could overwrite: the target when it is itself a
  // file, and the cg.txt inside it when it is a folder with a skin.
  const std::vector<uint8_t> before =
      existed && PathIsRegularFile(target) ? ReadBytes(target) : std::vector<uint8_t>();
  const bool hadConfig = FileExists(target + "/cg.txt");
  const std::vector<uint8_t> config = hadConfig ? ReadBytes(target + "/cg.txt") : std::vector<uint8_t>();

  std::vector<std::string> args = {"new", target};
  args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
  CommandOutput output;
  EXPECT_EQ(RunCli(args, output), kExitCannotRun);
  EXPECT_NE(output.err.find(c.why), std::string::npos) << output.err;
  // For the refused sizes nothing was there before, so this also catches a folder created ahead of
  // the size check.
  EXPECT_EQ(std::filesystem::exists(target), existed);
  if (PathIsRegularFile(target)) {
    EXPECT_EQ(ReadBytes(target), before);
  }
  EXPECT_EQ(FileExists(target + "/cg.txt"), hadConfig);
  if (hadConfig) {
    EXPECT_EQ(ReadBytes(target + "/cg.txt"), config);
  } else {
    // Looked for just where no cg.txt stood before, since a skin prepared by the case may bring a
    // main1.png of its own.
    EXPECT_FALSE(FileExists(target + "/main1.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, NewSkinRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
