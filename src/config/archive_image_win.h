// Pictures of the skin: PNG entries of the self-archive decoded into either
// a DIB section that we own (DibImage: the bitmaps the windows draw with
// BitBlt) or a GDI+ image (the login background, composed with GDI+ onto a
// layered window). Each call decodes anew; nothing is cached.
#pragma once

#include <windows.h>
// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <cstddef>

#include "platform/unique_win.h"

class LauncherConfig;

// A decoded picture as a DIB section, top-down rows, in the format the
// picture has:
//   - with an alpha channel: 32 bits per pixel (B, G, R, A bytes), alpha
//     flagged, straight alpha (colour bytes as decoded, not multiplied);
//   - without: its own GDI-compatible format (1, 4 or 8 bits with the
//     palette, 16, 24 or 32 bits);
//   - anything else: 32 bits without alpha.
class DibImage {
 public:
  DibImage() = default;
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;

  // Replaces the current picture with an uninitialised one of this format.
  // bitsPerPixel 1, 4 or 8 takes colorCount palette entries from palette;
  // 16 is 5-6-5 when rgb565 is set, else 5-5-5. False leaves it empty.
  bool Create(int width, int height, int bitsPerPixel, bool hasAlpha, bool rgb565 = false,
              const RGBQUAD* palette = nullptr, int colorCount = 0);
  void Destroy();
  void Swap(DibImage& other) noexcept;

  bool IsNull() const { return !m_bitmap; }
  HBITMAP GetBitmap() const { return m_bitmap.get(); }
  // Hands the bitmap to the caller, who deletes it; the image is empty after.
  [[nodiscard]] HBITMAP Detach();

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBPP() const { return m_bitsPerPixel; }
  bool HasAlpha() const { return m_hasAlpha; }
  // The first byte of row y (each row a multiple of 4 bytes long).
  BYTE* GetRow(int y) const { return m_bits + static_cast<ptrdiff_t>(y) * m_pitch; }

 private:
  unique_hbitmap m_bitmap;
  BYTE* m_bits = nullptr;  // the section's pixels; lives with m_bitmap
  int m_width = 0;
  int m_height = 0;
  int m_bitsPerPixel = 0;
  int m_pitch = 0;
  bool m_hasAlpha = false;
};

// Decodes PNG (or any format GDI+ reads) bytes into image. False, without
// any message, when the bytes do not decode. GDI+ must have been started
// (ScopedGdiplus; the application starts it once for the whole process).
bool LoadImageFromMemory(DibImage& image, const void* data, size_t length);

// The entry `name` of the self-archive as a DibImage. A missing entry, and a
// PNG whose header claims a size over the limit (config/picture_limit.h),
// are reported (config.ReportFailure, u8"读取图片失败"); bytes that do not
// decode only make it return false.
bool LoadArchiveImage(const LauncherConfig& config, const char* name, DibImage& image);

// The entry `name` as a new GDI+ image owned by the caller, read from a
// stream that the image keeps for as long as it lives. A missing entry or
// one over the size limit is reported as above and gives false; bytes that do not decode still give
// true, with an image whose GetLastStatus() is an error. `*image` is only
// written on success. Relies on GDI+ having been started by the caller.
bool LoadArchiveGdiImage(const LauncherConfig& config, const char* name, Gdiplus::Image** image);

// A new bitmap of width x height holding the rectangle of source whose
// top-left corner is (x, y), in source's pixel format (a 32-bit source with
// alpha gives 32 bits with the same alpha bytes). The caller owns the
// result; source is not changed. Null on failure.
HBITMAP CutBitmap(HBITMAP source, int x, int y, int width, int height);
