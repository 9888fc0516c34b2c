#include "config/launcher_config.h"

#include <cstring>
#include <type_traits>

#include "config/config_layout.h"
#include "config/overlay.h"
#include "update/update_rules.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Sets each field that has a row in the layout, falling back to the row's default, so a missing
// section still gives a complete record.
template <class Record>
Record ReadRecord(const LauncherConfig& config, const char* section, const RecordLayout<Record>& layout) {
  Record record;
  // GamePicEntry has no text at all; leaving the text loop out for it spares
  // GCC's -Warray-bounds from reasoning about strings the record lacks.
  if constexpr (!std::is_same_v<Record, GamePicEntry>) {
    for (size_t i = 0; i < layout.textCount; ++i) {
      const TextMember<Record>& field = layout.texts[i];
      record.*field.member =
          CutTextField(config.GetString(section, field.key, field.defaultValue), field.width);
    }
  }
  for (size_t i = 0; i < layout.intCount; ++i) {
    const IntMember<Record>& field = layout.ints[i];
    record.*field.member = config.GetInt(section, field.key, field.defaultValue);
  }
  return record;
}

// Sections [prefix1] .. [prefixN], in number order.
template <class Record>
void ReadNumberedSections(const LauncherConfig& config, int32_t count, const RecordLayout<Record>& layout,
                          std::vector<Record>& out) {
  out.clear();
  const int32_t n = ClampSectionCount(count);
  out.reserve(static_cast<size_t>(n));
  // Section i lands at out[i - 1]. A count of 3 with prefix link reads link1, link2 and link3; a
  // gap in the file gives a record of defaults, so positions do not shift.
  for (int32_t i = 1; i <= n; ++i) {
    // Not snprintf: in launcher.exe that would link mingw's whole printf.
    const std::string section = layout.section + std::to_string(i);
    out.push_back(ReadRecord(config, section.c_str(), layout));
  }
}

}  // namespace

std::string ProgramName(const std::string& initname, const std::string& exePath, LeadBytePredicate isLead) {
  return initname.empty() ? ExecutableStem(exePath, isLead) : initname;
}

// Maps -5 to 0, 7 to 7 and 100000 to 99999, so the cast to size_t in ReadNumberedSections never
// sees a negative number.
int32_t ClampSectionCount(int32_t count) {
  if (count <= 0) {
    return 0;
  }
  return count > kMaxSectionCount ? kMaxSectionCount : count;
}

LauncherConfig::LauncherConfig() : m_ini(false /*utf8*/, false /*multikey*/, false /*multiline*/) {}

void LauncherConfig::SetFailureReporter(FailureReporter reporter) { m_failureReporter = reporter; }

void LauncherConfig::ReportFailure(const char* utf8Text) const {
  if (m_failureReporter != nullptr) {
    m_failureReporter(utf8Text);
  }
}

bool LauncherConfig::OpenMappedSelfImage(const uint8_t* image, size_t size) {
  switch (OpenArchiveImage(image, size)) {
    case ArchiveOpenResult::Ok:
      return true;
    case ArchiveOpenResult::NothingAppended:
      ReportFailure(u8"没有附加配置文件,请打包配置文件");
      return false;
    case ArchiveOpenResult::NotZip:
      ReportFailure(u8"OpenZip失败");
      return false;
  }
  return false;
}

LauncherConfig::ArchiveOpenResult LauncherConfig::OpenArchiveImage(const uint8_t* image, size_t size) {
  const uint64_t start = FindOverlayStart(image, size);
  if (start >= size) {
    return ArchiveOpenResult::NothingAppended;
  }
  const size_t offset = static_cast<size_t>(start);
  return m_archive.Open(image + offset, size - offset) ? ArchiveOpenResult::Ok : ArchiveOpenResult::NotZip;
}

bool LauncherConfig::ReadArchiveEntry(const char* name, std::vector<uint8_t>& out) const {
  return m_archive.ReadEntry(name, out) == EntryReadResult::Ok;
}

const ZipArchive& LauncherConfig::Archive() const { return m_archive; }

bool LauncherConfig::LoadConfigFile(const char* entryName) {
  std::vector<uint8_t> buffer;
  if (!ReadArchiveEntry(entryName, buffer)) {
    ReportFailure(u8"读取ini文件失败");
    return false;
  }
  return LoadConfigData(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// After a failed read m_ini may still hold the previous text; && keeps ParseConfig from filling
// the records from it.
bool LauncherConfig::LoadAndParseConfig() { return LoadConfigFile(kConfigEntryName) && ParseConfig(); }

// Calls OpenArchiveImage directly, so a bad archive is not reported; a failure to read or load the
// entry still is, if a reporter is set.
bool LauncherConfig::LoadBuildImage(const uint8_t* image, size_t size) {
  return OpenArchiveImage(image, size) == ArchiveOpenResult::Ok && LoadAndParseConfig();
}

bool LauncherConfig::LoadConfigData(const char* data, size_t length) {
  // SimpleIni merges a load into what it already holds; without the reset, keys of an earlier text
  // would survive.
  m_ini.Reset();
  SI_Error rc = SI_OK;
  if (length >= 3 && std::memcmp(data, kUtf8Bom, 3) == 0) {
    // SimpleIni would swallow a leading byte-order mark and switch itself to
    // UTF-8. The file is in the system code page and a mark is just three
    // bytes of its first line: behind a newline the reader keeps them, so a
    // "[section]" header right after them is not a header (the line has no
    // '=' and is skipped) while a comment line after them stays harmless.
    std::string shifted;
    shifted.reserve(length + 1);
    shifted.push_back('\n');
    shifted.append(data, length);
    rc = m_ini.LoadData(shifted.data(), shifted.size());
  } else {
    rc = m_ini.LoadData(data, length);
  }
  if (rc < 0) {
    ReportFailure(u8"装载ini文件失败");
    return false;
  }
  return true;
}

bool LauncherConfig::ParseConfig() {
  m_links.clear();
  m_menus.clear();
  m_gamePics.clear();
  m_gameButtons.clear();

  m_gameHeader = CutTextField(GetString(kGlobalSection, kGameHeaderKey, ""), kGameHeaderWidth);
  m_linkCount = GetInt(kGlobalSection, kLinkCountKey, 0);
  const int32_t menuCount = GetInt(kGlobalSection, kMenuCountKey, 0);
  m_settings = ReadRecord(*this, kGlobalSection, kGlobalLayout);
  // An https server without a port line is asked on https's port.
  if (GetString(kGlobalSection, "port", nullptr) == nullptr)
    m_settings.port = DefaultServerPort(m_settings.server);
  for (size_t i = 0; i < m_edgeImages.size(); ++i) {
    m_edgeImages[i] = GetInt(kGlobalSection, kEdgeImageKeys[i], kEdgeImageDefault);
  }

  if (m_linkCount < 1) {
    return false;
  }

  ReadNumberedSections(*this, m_linkCount, kLinkLayout, m_links);
  ReadNumberedSections(*this, menuCount, kMenuLayout, m_menus);
  ReadNumberedSections(*this, GetInt(kGlobalSection, kPicCountKey, 0), kGamePicLayout, m_gamePics);
  ReadNumberedSections(*this, GetInt(kGlobalSection, kGameButtonCountKey, 0), kGameButtonLayout,
                       m_gameButtons);
  return true;
}

const char* LauncherConfig::GetString(const char* section, const char* key, const char* def) const {
  return m_ini.GetValue(section, key, def);
}

int32_t LauncherConfig::GetInt(const char* section, const char* key, int32_t def) const {
  // Null as the default tells an absent key from a present one: an absent port gives def, while an
  // empty one goes to ParseDecimal.
  const char* value = m_ini.GetValue(section, key, nullptr);
  return value != nullptr ? ParseDecimal(value) : def;
}
