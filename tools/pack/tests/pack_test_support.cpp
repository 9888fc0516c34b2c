/*
 * Makes the inputs the tests work on and runs programs for them. Executables and PNG files are
 * assembled in memory and returned as byte vectors, which the write helpers put on disk, creating
 * parent folders as needed. WriteGoodSkin() pairs the configuration lines with pictures of
 * matching sizes, so the two must be changed together. BuildPeImage() takes its length from
 * PeImageEnd(), which lets a test tell the executable from what was appended to it.
 */
#include "pack_test_support.h"

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

// Stores the low 16 bits in little-endian order and drops the rest. The vector is not grown, so at
// + 1 must already lie inside it.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
void Append32BigEndian(std::vector<uint8_t>& b, uint32_t v) {
  // PNG numbers are big-endian, unlike the PE fields above. The shift is signed because the loop
  // ends only when it drops below zero.
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

constexpr uint32_t kNtOffset = 0x80;
// Doubles as SizeOfHeaders and as the smallest image, so the header writes stay in range even with
// no sections. The section table must end before it: the PE32+ table starts at 392, which leaves
// room for 15 headers of 40 bytes.
constexpr uint32_t kFirstRaw = 0x400;

// The length field counts the data alone, while the CRC covers type and data; body joins those two
// so that one crc32() call does.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Append32BigEndian(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Append32BigEndian(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

ScratchDir::ScratchDir() {
  // The counter separates folders within one process, the random number those of test programs
  // running at the same time.
  static std::atomic<int> counter{0};
  std::random_device random;
  const fs::path base = fs::temp_directory_path() /
                        ("pack_tests-" + std::to_string(random()) + "-" + std::to_string(counter++));
  fs::create_directories(base);
  m_path = base.generic_string();
}

ScratchDir::~ScratchDir() {
  // The error_code overload is used because an exception leaving a destructor would end the
  // program; a folder that cannot be removed is left behind.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // Stream buffer iterators keep whitespace and line ends as they are. A file that cannot be
  // opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

uint64_t PeImageEnd(const PeLayout& field) {
  // By default 0x400 + 2 * 0x200 = 2048. The cast comes first so that the product is computed in
  // 64 bits.
  return kFirstRaw + static_cast<uint64_t>(field.sections) * field.sectionRawSize;
}

std::vector<uint8_t> BuildPeImage(const PeLayout& field) {
  std::vector<uint8_t> image(PeImageEnd(field), 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, kNtOffset);
  Put32(image, kNtOffset, 0x00004550);  // "PE\0\0"
  const uint32_t fileHeader = kNtOffset + 4;
  Put16(image, fileHeader, field.pe32Plus ? 0x8664 : 0x14C);
  Put16(image, fileHeader + 2, static_cast<uint32_t>(field.sections));
  // PE32+ has 16 bytes more here and 16 more before the directories (112 against 96). Either way
  // 128 bytes remain, which hold the 16 directories of 8 bytes.
  const uint32_t optionalSize = field.pe32Plus ? 240 : 224;
  Put16(image, fileHeader + 16, optionalSize);
  Put16(image, fileHeader + 18, 0x0102);  // executable, 32-bit machine
  const uint32_t optional = fileHeader + 20;
  Put16(image, optional, field.pe32Plus ? 0x20B : 0x10B);
  // Alignments and sizes as a linker writes them; the icon's new section is
  // placed by them.
  Put32(image, optional + 32, 0x1000);                                              // SectionAlignment
  Put32(image, optional + 36, 0x200);                                               // FileAlignment
  Put32(image, optional + 56, 0x1000 * static_cast<uint32_t>(field.sections + 1));  // SizeOfImage
  Put32(image, optional + 60, kFirstRaw);                                           // SizeOfHeaders
  const uint32_t directories = optional + (field.pe32Plus ? 112 : 96);
  Put32(image, directories - 4, 16);  // NumberOfRvaAndSizes
  // Entry 4 is the security directory. Unlike the other directories it holds a file offset, not a
  // virtual address, so a test can pass PeImageEnd() directly.
  Put32(image, directories + 8 * 4, field.certificateOffset);
  Put32(image, directories + 8 * 4 + 4, field.certificateSize);
  const uint32_t table = optional + optionalSize;
  for (int i = 0; i < field.sections; ++i) {
    const uint32_t header = table + 40 * static_cast<uint32_t>(i);
    image[header] = '.';
    image[header + 1] = static_cast<uint8_t>('a' + i);
    Put32(image, header + 8, field.sectionRawSize);                    // VirtualSize
    Put32(image, header + 12, 0x1000 * static_cast<uint32_t>(i + 1));  // VirtualAddress
    Put32(image, header + 16, field.sectionRawSize);                   // SizeOfRawData
    // Sections lie back to back in the file: with the defaults the second starts at 0x600 and ends
    // at 0x800, the end of the image.
    Put32(image, header + 20, kFirstRaw + static_cast<uint32_t>(i) * field.sectionRawSize);
  }
  // 7 is odd, so the pattern repeats only after 256 bytes and a copy shifted by less than that is
  // noticed.
  for (size_t at = kFirstRaw; at < image.size(); ++at) image[at] = static_cast<uint8_t>(at * 7);
  return image;
}

std::vector<uint8_t> MakePng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Append32BigEndian(header, width);
  Append32BigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  AppendChunk(png, "IHDR", header);
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < height; ++y) {
    // Each row starts with its own filter byte, so a 5 x 3 picture has 3 * (1 + 5 * 4) = 63 bytes
    // before compression.
    raw.push_back(0);  // filter: none
    for (uint32_t x = 0; x < width; ++x)
      raw.insert(raw.end(), {static_cast<uint8_t>(y * 40), 0x80, static_cast<uint8_t>(x * 30), 0xFF});
  }
  // compress() takes packedSize as the room available and sets it to the length used, hence the
  // resize afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

// Counts and sections belong together: another [link3] also needs linkCount=3. Line n is element n
// - 1.
std::vector<std::string> GoodConfigLines() {
  return {
      "[global]",                       // 1
      "title=Test Game",                // 2
      "gameheader=game:",               // 3
      "linkCount=2",                    // 4
      "picCount=2",                     // 5
      "gameButtonCount=1",              // 6
      "menuCount=0",                    // 7
      "port=8080",                      // 8
      "titleColor=16777215",            // 9
      "edgeImage1=1",                   // 10
      "edgeImage2=1",                   // 11
      "edgeImage3=1",                   // 12
      "edgeImage4=1",                   // 13
      "edgeImage5=1",                   // 14
      "edgeImage6=1",                   // 15
      "edgeImage7=1",                   // 16
      "edgeImage8=1",                   // 17
      "firstUrl=",                      // 18
      "; the login window's controls",  // 19
      "[link1]",                        // 20
      "type=1",                         // 21
      "url=http://example.com/",        // 22
      "x=10",                           // 23
      "y=110",                          // 24
      "[link2]",                        // 25
      "type=4",                         // 26
      "url=http://example.com/login",   // 27
      "width=100",                      // 28
      "height=100",                     // 29
      "[gamePic1]",                     // 30
      "x=0",                            // 31
      "y=0",                            // 32
      "width=4",                        // 33
      "height=4",                       // 34
      "[gamePic2]",                     // 35
      "x=4",                            // 36
      "y=0",                            // 37
      "width=4",                        // 38
      "height=4",                       // 39
      "[gamebutton1]",                  // 40
      "image=2",                        // 41
      "type=3",                         // 42
      "tips=Close",                     // 43
      "x=-8",                           // 44
  };
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

void WriteGoodSkin(const std::string& dir) {
  WriteText(dir + "/cg.txt", JoinLines(GoodConfigLines()));
  // Big enough to hold link1's button below link2's 100 x 100 page area.
  WriteBytes(dir + "/main1.png", MakePng(160, 120));
  WriteBytes(dir + "/logo.png", MakePng(6, 6));
  // gamePic2 is a button strip: three 4-pixel frames stacked downwards.
  WriteBytes(dir + "/style.png", MakePng(8, 12));
  // link1's button pictures. At y=110 and 3 pixels high they end at 113, inside the 114-pixel
  // control area that main1.png leaves.
  WriteBytes(dir + "/1_n.png", MakePng(5, 3));
  WriteBytes(dir + "/1_d.png", MakePng(5, 3));
}

int RunProgram(const std::string& commandLine, std::string& out) {
  out.clear();
#ifdef _WIN32
  FILE* pipe = _popen(commandLine.c_str(), "r");
#else
  FILE* pipe = popen(commandLine.c_str(), "r");
#endif
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
#ifdef _WIN32
  return _pclose(pipe);
#else
  // pclose() returns a wait status here, not the exit code. A program ended by a signal gives -1,
  // the same as a pipe that could not be opened.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}
