#pragma once
// Builders for launcher-pack's tests: a scratch folder per test, minimal PE
// images, small valid PNG files and a skin folder that checks clean.

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temp directory, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

 private:
  std::string m_path;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

struct PeLayout {
  bool pe32Plus = false;
  int sections = 2;
  uint32_t sectionRawSize = 0x200;
  uint32_t certificateOffset = 0;  // security directory, 0: none
  uint32_t certificateSize = 0;
};
// A PE image whose last section ends exactly at the end of the returned
// bytes; appended data goes after it. Sections hold a recognisable pattern.
std::vector<uint8_t> BuildPeImage(const PeLayout& field);
// The file offset right after the last section of a BuildPeImage result.
uint64_t PeImageEnd(const PeLayout& field);

// An RGBA PNG of width x height, filled with one colour per row.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height);

// The lines of a cg.txt that checks without findings, together with the
// pictures it needs. Tests change single lines in place, so the line
// numbers in this table stay those the findings refer to.
std::vector<std::string> GoodConfigLines();
std::string JoinLines(const std::vector<std::string>& lines);
// Writes cg.txt (from lines) and every picture the good configuration needs.
void WriteGoodSkin(const std::string& dir);

// Runs a program with arguments (no shell quoting beyond plain words and
// quoted paths); returns its exit code and its stdout in out.
int RunProgram(const std::string& commandLine, std::string& out);
