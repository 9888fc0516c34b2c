/*
 * Builds the fixtures in memory and starts the libraries they depend on. Failure reports go
 * through a plain callback into one file-wide list, which an ArchiveConfig clears when it is made
 * and when it is destroyed, so two alive at once would share it. Bitmaps are filled directly in
 * DIB memory, drawn on through a memory DC and read back as pixels. A static initialiser registers
 * the environment that brings up the common controls and GDI+ before the first test.
 */
#include "skin_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>

#include <gdiplus.h>

#include <optional>

#include "platform/scoped_startup_win.h"
#include "zip_writer.h"

namespace {

std::vector<std::string> g_reports;

void RecordReport(const char* utf8Text) { g_reports.push_back(utf8Text); }

// Reads the running program's file in 64 KB blocks. An empty result means that it could not be
// opened or read, which ArchiveConfig treats as failure.
std::vector<uint8_t> OwnExecutable() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::vector<uint8_t> bytes;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(f);
  return bytes;
}

// GDI+ and the common controls for every test, as the application starts
// them before any window.
class SkinTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    InitCommonControls();
    m_gdiplus.emplace();
  }
  void TearDown() override { m_gdiplus.reset(); }

 private:
  // Optional so that GDI+ starts in SetUp, not during static initialisation, and ends in TearDown.
  std::optional<ScopedGdiplus> m_gdiplus;
};

// Runs during static initialisation; googletest takes ownership of the environment object.
const bool g_environmentRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new SkinTestEnvironment);
  return true;
}();

}  // namespace

// Each failing step returns early and leaves m_ok false, so tests must check ok() before using the
// configuration.
ArchiveConfig::ArchiveConfig(const std::map<std::string, std::string>& files) {
  g_reports.clear();
  m_config.SetFailureReporter(&RecordReport);
  ZipWriter zip;
  for (const auto& [name, data] : files) {
    if (!zip.AddEntry(name, std::vector<uint8_t>(data.begin(), data.end()))) return;
  }
  if (!zip.Finish()) return;
  m_image = OwnExecutable();
  if (m_image.empty()) return;
  m_image.insert(m_image.end(), zip.Bytes().begin(), zip.Bytes().end());
  // The configuration reads m_image in place, so the vector must not change after this call. It is
  // declared before m_config and therefore outlives it.
  if (m_config.OpenArchiveImage(m_image.data(), m_image.size()) != LauncherConfig::ArchiveOpenResult::Ok)
    return;
  auto cg = files.find("config/cg.txt");
  // The text comes straight from the map, not back out of the archive. Having no such entry is not
  // a failure.
  if (cg != files.end()) {
    if (!m_config.LoadConfigData(cg->second.data(), cg->second.size()) || !m_config.ParseConfig()) return;
  }
  m_ok = true;
}

ArchiveConfig::~ArchiveConfig() { g_reports.clear(); }

const std::vector<std::string>& ArchiveConfig::reports() const { return g_reports; }

HBITMAP SolidBitmap(int width, int height, COLORREF color) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  // COLORREF keeps red in the low byte, the DIB keeps blue there: RGB(200, 30, 40) is 0x00281EC8
  // and becomes 0xFFC81E28.
  const uint32_t pixel = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  auto* p = static_cast<uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) p[i] = pixel;
  return bitmap;
}

uint32_t DibPixel(HBITMAP bitmap, int x, int y) {
  // Through GetDIBits into a top-down 32-bit row: Wine reports top-down
  // sections with a positive height, so the section's own memory cannot
  // tell its row order. A 32-bit to 32-bit copy keeps the fourth byte.
  BITMAP info{};
  // A bad handle or a point outside gives 0, the same value as a fully transparent black pixel.
  if (!GetObjectW(bitmap, sizeof info, &info) || x < 0 || y < 0 || x >= info.bmWidth || y >= info.bmHeight)
    return 0;
  BITMAPINFO want{};
  want.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  want.bmiHeader.biWidth = info.bmWidth;
  want.bmiHeader.biHeight = -info.bmHeight;
  want.bmiHeader.biPlanes = 1;
  want.bmiHeader.biBitCount = 32;
  want.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
  HDC dc = GetDC(nullptr);
  const int got =
      GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &want, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (got != info.bmHeight) return 0;
  const uint32_t pixel =
      pixels[static_cast<size_t>(y) * static_cast<size_t>(info.bmWidth) + static_cast<size_t>(x)];
  return info.bmBitsPixel == 32 ? pixel : (pixel | 0xFF000000u);
}

int BitmapBpp(HBITMAP bitmap) {
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return 0;
  return info.bmBitsPixel;
}

// The initialisers run in member order, and SelectObject needs both the DC and the bitmap.
Surface::Surface(int width, int height, COLORREF fill)
    : m_dc(CreateCompatibleDC(nullptr)),
      m_bitmap(SolidBitmap(width, height, fill)),
      m_old(SelectObject(m_dc, m_bitmap)) {}

Surface::~Surface() {
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(m_dc, m_old);
  DeleteObject(m_bitmap);
  DeleteDC(m_dc);
}

bool HostWindow::Create(int x, int y, int width, int height) {
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, L"skin test host", WS_POPUP | WS_VISIBLE, x, y,
                  width, height, nullptr, nullptr);
}

LRESULT HostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded whole, with the control id in the low word and the notification code in the high
  // word, then still passed on to the base class.
  if (message == WM_COMMAND) commands.push_back(wParam);
  return Window::WindowProc(message, wParam, lParam);
}
