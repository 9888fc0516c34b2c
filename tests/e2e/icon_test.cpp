// The operator's icon in a packed launcher.exe as Windows shows it: the
// shell's icons of the file (ExtractIconEx: Explorer and the taskbar), the
// icon resource as the client loads it for its windows and its tray icon
// (LoadImage of IDR_MAINFRAME), and the desktop shortcut the client writes,
// which names no icon of its own and so shows its target's. Pixels are
// compared with the pictures the operator's icon.png was made of.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "icon_images.h"
#include "packing.h"
#include "process_driver.h"
#include "screen_input.h"

namespace {

const Rgba kRed{210, 30, 20, 255};
const Rgba kBlue{20, 40, 230, 255};

// The left half red, the right half blue.
std::string IconPng() {
  Canvas icon(256, 256);
  icon.Fill(Rect{0, 0, 128, 256}, kRed);
  icon.Fill(Rect{128, 0, 256, 256}, kBlue);
  std::vector<uint8_t> png;
  EncodePng(icon, png);
  return std::string(png.begin(), png.end());
}

// An icon's colour pixels, top-down, as 0xAARRGGBB; its side in side.
std::vector<uint32_t> IconPixels(HICON icon, int* side) {
  ICONINFO info{};
  std::vector<uint32_t> pixels;
  if (!icon || !GetIconInfo(icon, &info)) return pixels;
  BITMAP bitmap{};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = bitmap.bmWidth;
    bmi.bmiHeader.biHeight = -bitmap.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    pixels.resize(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC dc = GetDC(nullptr);
    if (!GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &bmi, DIB_RGB_COLORS))
      pixels.clear();
    ReleaseDC(nullptr, dc);
    *side = bitmap.bmWidth;
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return pixels;
}

bool Near(uint32_t pixel, Rgba c) {
  const auto close = [](uint32_t a, uint8_t b) { return std::abs(static_cast<int>(a & 0xFF) - b) <= 3; };
  return close(pixel >> 16, c.r) && close(pixel >> 8, c.g) && close(pixel, c.b);
}

// The left and right halves of the icon, a quarter in from either side.
void ExpectOperatorsIcon(HICON icon, int expectedSide) {
  int side = 0;
  const std::vector<uint32_t> pixels = IconPixels(icon, &side);
  ASSERT_FALSE(pixels.empty()) << "no pixels of the icon";
  EXPECT_EQ(side, expectedSide);
  const size_t row = static_cast<size_t>(side) * (side / 2);
  EXPECT_TRUE(Near(pixels[row + side / 4], kRed)) << std::hex << pixels[row + side / 4];
  EXPECT_TRUE(Near(pixels[row + 3 * side / 4], kBlue)) << std::hex << pixels[row + 3 * side / 4];
}

std::string BrandedLauncher(const std::string& dir, const std::string& config) {
  ArchiveFiles files{{"config/cg.txt", config},
                     {"config/main1.png", SampleSkinFile("main1.png")},
                     {"config/style.png", SampleSkinFile("style.png")},
                     {"config/logo.png", SampleSkinFile("logo.png")},
                     {"config/icon.png", IconPng()}};
  std::vector<IconPicture> pictures;
  std::string why;
  const std::string png = files["config/icon.png"];
  EXPECT_TRUE(MakeIconPictures(std::vector<uint8_t>(png.begin(), png.end()), pictures, why)) << why;
  PackedImage packed;
  EXPECT_TRUE(ComposePackedImage(LauncherImage(), MakeArchive(files), packed, why, &pictures)) << why;
  const std::string exe = dir + "\\branded.exe";
  EXPECT_TRUE(WriteWholeFile(exe, packed.bytes));
  return exe;
}

TEST(OperatorIcon, IsTheFilesIconAtTheShellsSizes) {
  const std::string exe = BrandedLauncher(ScratchDir("IconOfTheFile"), MinimalConfig());
  HICON large = nullptr, small = nullptr;
  ASSERT_GT(ExtractIconExW(Widen(exe).c_str(), 0, &large, &small, 1), 0u);
  ExpectOperatorsIcon(large, GetSystemMetrics(SM_CXICON));
  ExpectOperatorsIcon(small, GetSystemMetrics(SM_CXSMICON));
  DestroyIcon(large);
  DestroyIcon(small);

  // What the client's own lookup of its icon resource finds (IDR_MAINFRAME).
  const HMODULE module = LoadLibraryExW(Widen(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  for (const int side : {16, 32, 48, 256}) {
    SCOPED_TRACE(side);
    const HICON icon =
        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, side, side, 0));
    ExpectOperatorsIcon(icon, side);
    DestroyIcon(icon);
  }
  FreeLibrary(module);

  // The launcher as built shows its own icon there.
  HICON ours = nullptr;
  ASSERT_GT(ExtractIconExW(Widen(LAUNCHER_EXE).c_str(), 0, &ours, nullptr, 1), 0u);
  int side = 0;
  const std::vector<uint32_t> pixels = IconPixels(ours, &side);
  ASSERT_FALSE(pixels.empty());
  const size_t row = static_cast<size_t>(side) * (side / 2);
  EXPECT_FALSE(Near(pixels[row + side / 4], kRed) && Near(pixels[row + 3 * side / 4], kBlue));
  DestroyIcon(ours);
}

// The desktop shortcut the branded launcher writes at start-up: it names no
// icon of its own, so the shell shows its target's.
TEST(OperatorIcon, IsTheDesktopShortcutsIcon) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  wchar_t desktop[MAX_PATH] = L"";
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, TRUE));
  const std::string dir = ScratchDir("IconOfTheShortcut");
  const std::string link = Narrow(desktop) + "\\icon-e2e.lnk";
  DeleteFileW(Widen(link).c_str());
  const std::string exe = BrandedLauncher(dir, MinimalConfig("initname=icon-e2e\r\n"));
  {
    DrivenProcess process;
    ASSERT_TRUE(process.Start(exe, dir));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(link); }, 20000)) << "no shortcut";
  }
  IShellLinkW* shellLink = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shellLink))));
  IPersistFile* file = nullptr;
  wchar_t iconPath[MAX_PATH] = L"?";
  wchar_t target[MAX_PATH] = L"";
  int index = -1;
  // The link may still be being written when it first appears.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
               SUCCEEDED(file->Load(Widen(link).c_str(), STGM_READ)) && (file->Release(), true) &&
               SUCCEEDED(shellLink->GetIconLocation(iconPath, MAX_PATH, &index)) &&
               SUCCEEDED(shellLink->GetPath(target, MAX_PATH, nullptr, 0));
      },
      10000));
  shellLink->Release();
  EXPECT_EQ(std::wstring(iconPath), L"") << "the shortcut names an icon of its own";
  EXPECT_EQ(Narrow(target), exe);
  // Windows then shows the target's icon, the one ExtractIconEx gives above.
  // Wine's shell does not: it shows its generic icon for every link that
  // names none, so the shell's icon of the link is not compared here.
  DeleteFileW(Widen(link).c_str());
  CoUninitialize();
}

}  // namespace
