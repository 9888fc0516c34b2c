#include "icon_images.h"

#include <cmath>

#include "config/launcher_icon.h"
#include "config/picture_limit.h"

namespace {

// One target pixel's share of each source pixel along one axis.
struct Tap {
  int source;
  double weight;
};

// For each of `to` target positions, the source positions of `from` it covers
// and by how much; each row of weights sums to 1.
std::vector<std::vector<Tap>> AreaTaps(int from, int to) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int t = 0; t < to; ++t) {
    const double begin = t * scale, end = (t + 1) * scale;
    for (int s = static_cast<int>(std::floor(begin)); s < from && s < end; ++s) {
      const double covered = std::fmin(end, s + 1.0) - std::fmax(begin, static_cast<double>(s));
      if (covered > 0) taps[t].push_back(Tap{s, covered / scale});
    }
  }
  return taps;
}

uint8_t Byte(double value) {
  return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0), 255.0)));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

Canvas ScaleIcon(const Canvas& source, int side) {
  const int from = source.Width();
  const std::vector<std::vector<Tap>> taps = AreaTaps(from, side);
  // Colour weighted by alpha (premultiplied), so that the colour of a fully
  // transparent pixel - often black - does not darken the edges.
  std::vector<double> rows(static_cast<size_t>(from) * side * 4, 0.0);
  for (int y = 0; y < from; ++y)
    for (int x = 0; x < side; ++x) {
      double* out = &rows[(static_cast<size_t>(y) * side + x) * 4];
      for (const Tap& tap : taps[x]) {
        const Rgba p = source.At(tap.source, y);
        const double alpha = p.a * tap.weight;
        out[0] += p.r * alpha;
        out[1] += p.g * alpha;
        out[2] += p.b * alpha;
        out[3] += alpha;
      }
    }
  Canvas scaled(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (const Tap& tap : taps[y]) {
        const double* in = &rows[(static_cast<size_t>(tap.source) * side + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += in[c] * tap.weight;
      }
      const Rgba pixel =
          sum[3] > 0 ? Rgba{Byte(sum[0] / sum[3]), Byte(sum[1] / sum[3]), Byte(sum[2] / sum[3]), Byte(sum[3])}
                     : Rgba{0, 0, 0, 0};
      scaled.Fill(Rect{x, y, x + 1, y + 1}, pixel);
    }
  return scaled;
}

std::vector<uint8_t> IconDib(const Canvas& picture) {
  const int w = picture.Width(), h = picture.Height();
  const uint32_t maskStride = static_cast<uint32_t>((w + 31) / 32) * 4;
  const uint32_t colourBytes = static_cast<uint32_t>(w) * h * 4, maskBytes = maskStride * h;
  std::vector<uint8_t> out;
  out.reserve(40 + colourBytes + maskBytes);
  Put32(out, 40);                             // biSize
  Put32(out, static_cast<uint32_t>(w));       // biWidth
  Put32(out, static_cast<uint32_t>(h) * 2);   // biHeight: the colours and the mask
  Put16(out, 1);                              // biPlanes
  Put16(out, 32);                             // biBitCount
  Put32(out, 0);                              // biCompression: BI_RGB
  Put32(out, colourBytes + maskBytes);        // biSizeImage
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, colours used and important
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const Rgba p = picture.At(x, y);
      out.insert(out.end(), {p.b, p.g, p.r, p.a});
    }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < w; ++x)
      if (picture.At(x, y).a < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

bool MakeIconPictures(const std::vector<uint8_t>& png, std::vector<IconPicture>& pictures, std::string& why) {
  pictures.clear();
  uint32_t width = 0, height = 0;
  if (!ReadPngHeaderSize(png.data(), png.size(), width, height)) {
    why = "not a PNG file";
    return false;
  }
  if (!PictureSizeAllowed(width, height)) {
    why = "too large: " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  Canvas source;
  if (!DecodePng(png, source, why)) return false;
  if (source.Width() != source.Height() || static_cast<uint32_t>(source.Width()) < kLauncherIconMinSide) {
    why = "is " + std::to_string(source.Width()) + " x " + std::to_string(source.Height()) +
          ", not a square of at least " + std::to_string(kLauncherIconMinSide) + " pixels";
    return false;
  }
  for (const int side : kIconSides) {
    IconPicture picture;
    picture.side = side;
    const Canvas scaled = ScaleIcon(source, side);
    picture.png = side >= 256;
    if (picture.png) {
      if (!EncodePng(scaled, picture.bytes)) {
        why = "the " + std::to_string(side) + " x " + std::to_string(side) + " picture cannot be encoded";
        return false;
      }
    } else {
      picture.bytes = IconDib(scaled);
    }
    pictures.push_back(std::move(picture));
  }
  return true;
}
