// Shared pieces of the skin and login window tests: a configuration whose
// self-archive is made in memory, pictures and pixels, and a plain host
// window for controls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "platform/window_win.h"

// A LauncherConfig over this test program's own executable with a ZIP of
// `files` appended (name -> bytes), as the launcher sees its self-archive.
// When files hold "config/cg.txt" it is loaded and parsed. Failures the
// configuration reports are collected in reports().
class ArchiveConfig {
 public:
  explicit ArchiveConfig(const std::map<std::string, std::string>& files);
  ~ArchiveConfig();
  ArchiveConfig(const ArchiveConfig&) = delete;
  ArchiveConfig& operator=(const ArchiveConfig&) = delete;

  bool ok() const { return m_ok; }
  LauncherConfig& config() { return m_config; }
  const std::vector<std::string>& reports() const;

 private:
  std::vector<uint8_t> m_image;  // the executable and the archive; read in place
  LauncherConfig m_config;
  bool m_ok = false;
};

// A 32-bit DIB section filled with one colour (alpha 255).
HBITMAP SolidBitmap(int width, int height, COLORREF color);

// The pixel (x, y) of a DIB section as 0xAARRGGBB (alpha 0xFF for formats
// without alpha); 24 and 32 bits per pixel, either row order.
uint32_t DibPixel(HBITMAP bitmap, int x, int y);
// Bits per pixel of a bitmap, 0 when it is not a bitmap.
int BitmapBpp(HBITMAP bitmap);

// A 32-bit memory surface to draw on and read back.
class Surface {
 public:
  Surface(int width, int height, COLORREF fill);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return m_dc; }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(m_dc, x, y); }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

// A visible top-level popup of the framework's class, always on top, that
// records the commands its controls send.
class HostWindow : public Window {
 public:
  bool Create(int x, int y, int width, int height);
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
