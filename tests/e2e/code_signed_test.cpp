// A release that the operator code-signed after packing (osslsigncode, see
// make-code-signed-build): the certificate table now follows the skin
// archive at the end of the file, and the launcher must still find its
// archive there and start as usual.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "e2e_support.h"
#include "pe_file.h"
#include "process_driver.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;

bool HasWindowTitled(DWORD pid, const char* title) {
  for (HWND hwnd : VisibleTopLevelWindowsOf(pid))
    if (WindowTextUtf8(hwnd) == title) return true;
  return false;
}

TEST(CodeSignedBuild, StartsWithItsSkin) {
  const std::vector<uint8_t> image = ReadWholeFile(CODE_SIGNED_EXE);
  PeFileInfo pe;
  std::string why;
  ASSERT_TRUE(ReadPeFileInfo(image.data(), image.size(), pe, why)) << why;
  // Really signed, with the table behind the archive at the file's end.
  ASSERT_NE(pe.certificateSize, 0u);
  EXPECT_GT(pe.certificateOffset, pe.imageEnd);
  EXPECT_EQ(uint64_t{pe.certificateOffset} + pe.certificateSize, image.size());

  const std::string dir = ScratchDir("code_signed");
  const std::string exe = dir + "\\game.exe";
  ASSERT_TRUE(WriteWholeFile(exe, image));
  DrivenProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, dir));
  bool shown = false;
  for (DWORD start = GetTickCount(); !shown && GetTickCount() - start < kTimeoutMs;) {
    shown = HasWindowTitled(launcher.Pid(), "code signed build");
    if (!shown) {
      ASSERT_FALSE(launcher.HasExited(50)) << "the launcher ended instead of showing its login window";
    }
  }
  EXPECT_TRUE(shown) << "no login window titled \"code signed build\"";
}

}  // namespace
