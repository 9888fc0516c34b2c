// Decoding skin pictures with GDI+.
//
// The bytes reach GDI+ as a COM stream over a movable global block (the
// platform decoder reads streams, not buffers); the stream owns the block
// (delete-on-release). For a DibImage the picture is decoded once into a
// GDI+ bitmap and its pixels are copied, row by row, into a DIB section of
// the format DibImage documents; the stream is released before returning.
// A GDI+ image for the login background instead keeps the stream: GDI+ may
// read from it for as long as the image lives, and holds its own reference.
#include "config/archive_image_win.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "config/launcher_config.h"
#include "config/picture_limit.h"
#include "platform/com_ptr_win.h"
#include "platform/gdi_win.h"

namespace {

constexpr char kImageReadFailed[] = u8"读取图片失败";

// A stream over a copy of the bytes; empty when it cannot be made (the
// block is then freed here).
ComPtr<IStream> StreamOverCopy(const void* data, size_t length) {
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(length, 1));
  if (!block) return {};
  void* target = ::GlobalLock(block);
  if (!target) {
    ::GlobalFree(block);
    return {};
  }
  if (length) std::memcpy(target, data, length);
  ::GlobalUnlock(block);

  ComPtr<IStream> stream;
  if (FAILED(::CreateStreamOnHGlobal(block, TRUE, stream.addressof())) || !stream) {
    ::GlobalFree(block);
    return {};
  }
  // The block may be larger than asked for; the stream ends with the bytes.
  ULARGE_INTEGER size;
  size.QuadPart = length;
  stream->SetSize(size);
  return stream;
}

// The entry's bytes, unless it is missing or a PNG whose header claims a
// size over the limit: both are reported alike, before anything is decoded.
bool ReadArchivePicture(const LauncherConfig& config, const char* name, std::vector<uint8_t>& bytes) {
  if (config.ReadArchiveEntry(name, bytes) && !PngOverPictureLimit(bytes.data(), bytes.size())) return true;
  config.ReportFailure(kImageReadFailed);
  return false;
}

struct TargetFormat {
  Gdiplus::PixelFormat gdiplus;
  int bitsPerPixel;
  bool hasAlpha;
};

TargetFormat ChooseFormat(Gdiplus::PixelFormat source) {
  if (source & (PixelFormatAlpha | PixelFormatPAlpha)) {
    // Locking as (non-premultiplied) ARGB also undoes any premultiplication.
    return {PixelFormat32bppARGB, 32, true};
  }
  if (source & PixelFormatGDI) {
    return {source, static_cast<int>(Gdiplus::GetPixelFormatSize(source)), false};
  }
  return {PixelFormat32bppRGB, 32, false};
}

bool CopyPalette(Gdiplus::Bitmap& bitmap, std::vector<RGBQUAD>& out) {
  const INT size = bitmap.GetPaletteSize();
  if (size < static_cast<INT>(sizeof(Gdiplus::ColorPalette))) return false;
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.data());
  if (bitmap.GetPalette(palette, size) != Gdiplus::Ok) return false;
  const UINT count = std::min<UINT>(palette->Count, 256);
  out.resize(count);
  for (UINT i = 0; i < count; ++i) {
    const Gdiplus::ARGB c = palette->Entries[i];
    out[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
  }
  return true;
}

}  // namespace

bool DibImage::Create(int width, int height, int bitsPerPixel, bool hasAlpha, bool rgb565,
                      const RGBQUAD* palette, int colorCount) {
  Destroy();
  if (width <= 0 || height <= 0) return false;
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  const int maxColors = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
  colorCount = palette ? std::clamp(colorCount, 0, maxColors) : 0;

  // Header, then either the palette or the three 5-6-5 masks.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = -height;  // top-down: row 0 is the picture's top row
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bitsPerPixel);
  header->biCompression = BI_RGB;
  auto* colors = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  if (colorCount > 0) {
    header->biClrUsed = static_cast<DWORD>(colorCount);
    std::copy(palette, palette + colorCount, colors);
  }
  if (bitsPerPixel == 16 && rgb565) {
    header->biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(colors, masks, sizeof masks);
  }

  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return false;
  }
  m_bitmap.reset(bitmap);
  m_bits = static_cast<BYTE*>(bits);
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  m_pitch = ((width * bitsPerPixel + 31) / 32) * 4;
  m_hasAlpha = hasAlpha;
  return true;
}

void DibImage::Destroy() {
  m_bitmap.reset();
  m_bits = nullptr;
  m_width = m_height = m_bitsPerPixel = m_pitch = 0;
  m_hasAlpha = false;
}

void DibImage::Swap(DibImage& other) noexcept {
  m_bitmap.swap(other.m_bitmap);
  std::swap(m_bits, other.m_bits);
  std::swap(m_width, other.m_width);
  std::swap(m_height, other.m_height);
  std::swap(m_bitsPerPixel, other.m_bitsPerPixel);
  std::swap(m_pitch, other.m_pitch);
  std::swap(m_hasAlpha, other.m_hasAlpha);
}

HBITMAP DibImage::Detach() {
  HBITMAP bitmap = m_bitmap.release();
  Destroy();
  return bitmap;
}

bool LoadImageFromMemory(DibImage& image, const void* data, size_t length) {
  ComPtr<IStream> stream = StreamOverCopy(data, length);
  if (!stream) return false;

  Gdiplus::Bitmap bitmap(stream.get(), FALSE);
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
  const int width = static_cast<int>(bitmap.GetWidth());
  const int height = static_cast<int>(bitmap.GetHeight());
  const TargetFormat format = ChooseFormat(bitmap.GetPixelFormat());

  std::vector<RGBQUAD> palette;
  if (format.bitsPerPixel <= 8 && !CopyPalette(bitmap, palette)) return false;
  DibImage decoded;
  if (!decoded.Create(width, height, format.bitsPerPixel, format.hasAlpha,
                      format.gdiplus == PixelFormat16bppRGB565, palette.data(),
                      static_cast<int>(palette.size()))) {
    return false;
  }

  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData locked{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, format.gdiplus, &locked) != Gdiplus::Ok) {
    return false;
  }
  const size_t rowBytes = (static_cast<size_t>(width) * format.bitsPerPixel + 7) / 8;
  for (int y = 0; y < height; ++y) {
    const BYTE* from = static_cast<const BYTE*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
    std::memcpy(decoded.GetRow(y), from, rowBytes);
  }
  bitmap.UnlockBits(&locked);

  // Everything succeeded: only now does the caller's image change.
  image.Swap(decoded);
  return true;
}

bool LoadArchiveImage(const LauncherConfig& config, const char* name, DibImage& image) {
  std::vector<uint8_t> bytes;
  if (!ReadArchivePicture(config, name, bytes)) return false;
  return LoadImageFromMemory(image, bytes.data(), bytes.size());
}

bool LoadArchiveGdiImage(const LauncherConfig& config, const char* name, Gdiplus::Image** image) {
  ComPtr<IStream> stream;
  {
    std::vector<uint8_t> bytes;
    if (!ReadArchivePicture(config, name, bytes)) return false;
    stream = StreamOverCopy(bytes.data(), bytes.size());
  }
  if (!stream) return false;
  Gdiplus::Image* decoded = Gdiplus::Image::FromStream(stream.get(), FALSE);
  if (!decoded) return false;
  *image = decoded;
  return true;
}

HBITMAP CutBitmap(HBITMAP source, int x, int y, int width, int height) {
  unique_hdc sourceDc(::CreateCompatibleDC(nullptr));
  if (!sourceDc) return nullptr;
  ScopedSelectObject selectSource(sourceDc.get(), source);
  unique_hdc targetDc(::CreateCompatibleDC(sourceDc.get()));
  if (!targetDc) return nullptr;
  // Compatible with a DC holding a DIB section: a DIB section of the same
  // format, so 32-bit pictures keep their alpha bytes.
  unique_hbitmap cut(::CreateCompatibleBitmap(sourceDc.get(), width, height));
  if (!cut) return nullptr;
  {
    ScopedSelectObject selectTarget(targetDc.get(), cut.get());
    if (!::BitBlt(targetDc.get(), 0, 0, width, height, sourceDc.get(), x, y, SRCCOPY)) return nullptr;
  }
  return cut.release();
}
