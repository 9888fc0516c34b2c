/*
 * Builds tar, gzip and ar data in memory and computes MD5 sums, with no file access. BuildTar
 * writes a header block for each entry, then its data padded to whole blocks; Gzip compresses a
 * finished buffer in one call; BuildAr strings named members together. Times come in from the
 * caller and owners are fixed, so the same input gives the same archive. The functions share no
 * state, and the bool ones report failure without a message.
 */
#include "deb_archive.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kBlock = 512;

// An octal number right-aligned in a field of `width` bytes: width - 1
// digits and a NUL, as ustar writes them.
void PutOctal(uint8_t* field, size_t width, uint64_t value) {
  std::memset(field, '0', width - 1);
  field[width - 1] = '\0';
  // Digits are filled from the right over the zeros already there: 0644 in a field of 8 sets
  // indexes 6, 5 and 4 and gives "0000644" and the NUL.
  for (size_t i = width - 1; i-- > 0 && value != 0; value >>= 3)
    field[i] = static_cast<uint8_t>('0' + (value & 7));
}

// Writes no NUL and checks no width, so the caller must pass text that fits. The header starts
// zeroed, which pads shorter text; a name of exactly 100 bytes fills its field without a
// terminator, as ustar allows.
void PutText(uint8_t* field, const std::string& text) { std::memcpy(field, text.data(), text.size()); }

// Splits a path into ustar's prefix and name fields.
bool SplitTarPath(const std::string& path, std::string& prefix, std::string& name) {
  if (path.size() <= 100) {
    prefix.clear();
    name = path;
    return true;
  }
  // Takes the first '/' that leaves both parts within their limits; the slash itself is stored in
  // neither. With a path of 120 bytes and slashes at 10 and 30, the first leaves a name of 109
  // bytes, too long, and the second leaves 89, which fits.
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (slash <= 155 && path.size() - slash - 1 <= 100 && slash + 1 < path.size()) {
      prefix = path.substr(0, slash);
      name = path.substr(slash + 1);
      return true;
    }
  }
  return false;
}

bool AppendTarHeader(const TarEntry& e, int64_t mtime, std::vector<uint8_t>& out) {
  std::string prefix, name;
  if (!SplitTarPath(e.path, prefix, name)) return false;
  uint8_t h[kBlock] = {};
  // The trailing '/' alone decides the entry type; TarEntry has no other mark for a folder.
  const bool folder = !e.path.empty() && e.path.back() == '/';
  PutText(h, name);
  PutOctal(h + 100, 8, e.mode);
  PutOctal(h + 108, 8, 0);  // uid
  PutOctal(h + 116, 8, 0);  // gid
  PutOctal(h + 124, 12, folder ? 0 : e.data.size());
  // The field is unsigned, so a time before 1970 is written as 0 rather than wrapping to a huge
  // number.
  PutOctal(h + 136, 12, static_cast<uint64_t>(mtime < 0 ? 0 : mtime));
  h[156] = folder ? '5' : '0';
  // The length is given because the text holds a NUL, and the literal is split because "\000"
  // would be read as one octal escape.
  PutText(h + 257, std::string("ustar\0"
                               "00",
                               8));
  PutText(h + 265, "root");
  PutText(h + 297, "root");
  PutOctal(h + 329, 8, 0);
  PutOctal(h + 337, 8, 0);
  PutText(h + 345, prefix);
  // The checksum is summed with its own field read as blanks.
  std::memset(h + 148, ' ', 8);
  uint32_t sum = 0;
  for (uint8_t b : h) sum += b;
  // Six digits are enough: 512 bytes of 255 sum to 130560, which is 377000 in octal. The field
  // then ends with the NUL and a blank. This must come after every other field is set, since the
  // sum covers them.
  PutOctal(h + 148, 7, sum);
  h[155] = ' ';
  out.insert(out.end(), h, h + kBlock);
  return true;
}

void PutArField(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  out.insert(out.end(), field.begin(), field.end());
}

// RFC 1321.
struct Md5 {
  uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;

  static uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

  // Mixes 64 bytes at p into a, b, c and d. Blocks must be fed in message order, because each one
  // starts from the state the last one left.
  void Block(const uint8_t* p) {
    static const uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    // Words are put together low byte first, whatever the byte order of the host. The cast keeps
    // the top byte from being shifted into the sign bit of an int.
    for (int i = 0; i < 16; ++i)
      m[i] =
          p[i * 4] | (p[i * 4 + 1] << 8) | (p[i * 4 + 2] << 16) | (static_cast<uint32_t>(p[i * 4 + 3]) << 24);
    uint32_t x = a, y = b, z = c, w = d;
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (y & z) | (~y & w);
        g = i;
      } else if (i < 32) {
        f = (w & y) | (~w & z);
        // Each round reads the 16 words in its own order: here i = 16 takes word 81 % 16 = 1 and i
        // = 17 takes word 6.
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = y ^ z ^ w;
        g = (3 * i + 5) % 16;
      } else {
        f = z ^ (y | ~w);
        g = (7 * i) % 16;
      }
      const uint32_t next = y + Rotate(x + f + k[i] + m[g], r[i]);
      x = w;
      w = z;
      z = y;
      y = next;
    }
    a += x;
    b += y;
    c += z;
    d += w;
  }
};

}  // namespace

bool BuildTar(const std::vector<TarEntry>& entries, int64_t mtime, std::vector<uint8_t>& out) {
  out.clear();
  for (const TarEntry& e : entries) {
    if (!AppendTarHeader(e, mtime, out)) return false;
    out.insert(out.end(), e.data.begin(), e.data.end());
    // The outer % makes the padding 0 for data that already ends on a block. For 700 bytes it is
    // 512 - 188 = 324, giving 1024.
    out.resize(out.size() + (kBlock - e.data.size() % kBlock) % kBlock, 0);
  }
  // Two zero blocks mark the end of a tar archive.
  out.resize(out.size() + 2 * kBlock, 0);
  return true;
}

bool Gzip(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  z_stream z{};
  // 15 + 16: a gzip wrapper; its header carries no name and time 0.
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // zlib writes the building system's code into the header; Unix (3) on
  // both, so the Windows tool writes the same bytes as the Linux one.
  gz_header header{};
  header.os = 3;
  // zlib keeps a pointer to the header and reads it during deflate, so it must live until then.
  if (deflateSetHeader(&z, &header) != Z_OK) {
    deflateEnd(&z);
    return false;
  }
  // The bound is asked for after the header is set, and leaves room for the single Z_FINISH call
  // to complete.
  out.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

std::vector<uint8_t> BuildAr(const std::vector<ArMember>& members, int64_t mtime) {
  const std::string magic = "!<arch>\n";
  std::vector<uint8_t> out(magic.begin(), magic.end());
  for (const ArMember& m : members) {
    PutArField(out, m.name, 16);
    PutArField(out, std::to_string(mtime < 0 ? 0 : mtime), 12);
    PutArField(out, "0", 6);
    PutArField(out, "0", 6);
    PutArField(out, "100644", 8);
    PutArField(out, std::to_string(m.data.size()), 10);
    // These two bytes end the header: 16 + 12 + 6 + 6 + 8 + 10 = 58, plus 2 makes 60.
    out.push_back('`');
    out.push_back('\n');
    out.insert(out.end(), m.data.begin(), m.data.end());
    // The size field above holds the true length, without this padding byte.
    if (m.data.size() % 2 != 0) out.push_back('\n');
  }
  return out;
}

std::string Md5Hex(const std::vector<uint8_t>& data) {
  Md5 md5;
  // The bytes after the last whole block; for 130 bytes of data the loop takes two blocks and the
  // tail holds 2.
  std::vector<uint8_t> tail(data.end() - static_cast<std::ptrdiff_t>(data.size() % 64), data.end());
  for (size_t at = 0; at + 64 <= data.size(); at += 64) md5.Block(data.data() + at);
  // Padding stops at 56 so that the 8 length bytes complete a block. A tail of 60 bytes is 61 with
  // this one, grows to 120, and ends as two blocks of 64.
  tail.push_back(0x80);
  while (tail.size() % 64 != 56) tail.push_back(0);
  const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  for (int i = 0; i < 8; ++i) tail.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  for (size_t at = 0; at < tail.size(); at += 64) md5.Block(tail.data() + at);
  std::string hex;
  for (uint32_t word : {md5.a, md5.b, md5.c, md5.d})
    for (int i = 0; i < 4; ++i) {
      char byte[3];
      std::snprintf(byte, sizeof(byte), "%02x", static_cast<unsigned>((word >> (8 * i)) & 0xFF));
      hex += byte;
    }
  return hex;
}
