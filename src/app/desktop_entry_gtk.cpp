#include "app/desktop_entry_gtk.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/desktop_entry_rules.h"
#include "config/launcher_config.h"
#include "config/launcher_icon_gtk.h"
#include "platform/executable.h"
#include "platform/text_gtk.h"
#include "platform/unique_gtk.h"

// The Windows icon file (src/res/launcher.ico), carried inside the launcher
// (icon_blob_gtk.S).
extern "C" const uint8_t launcher_icon_start[];
extern "C" const uint8_t launcher_icon_end[];

namespace {

// As many entries as the Windows client examines among a desktop's links.
constexpr int kMaxEntriesExamined = 1001;
// An entry is a few hundred bytes; a larger file is not read.
constexpr goffset kMaxEntryBytes = 64 * 1024;

bool NoLeadBytes(unsigned char) { return false; }

std::string Owned(char* text) {
  const unique_gchars owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

bool EndsWith(const char* text, const char* suffix) {
  const size_t length = strlen(text);
  const size_t suffixLength = strlen(suffix);
  return length >= suffixLength && strcmp(text + length - suffixLength, suffix) == 0;
}

// True when the entry at path starts exePath.
bool EntryStarts(const std::string& path, const std::string& exePath) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxEntryBytes) return false;
  GKeyFile* file = g_key_file_new();
  bool starts = false;
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    std::string program;
    starts = DesktopExecProgram(Owned(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                                            G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr)),
                                program) &&
             program == exePath;
  }
  g_key_file_free(file);
  return starts;
}

bool FolderHasEntryFor(const std::string& folder, const std::string& exePath) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return false;
  bool found = false;
  int examined = 0;
  while (const char* name = g_dir_read_name(dir)) {
    if (!EndsWith(name, ".desktop")) continue;
    if (EntryStarts(folder + "/" + name, exePath)) {
      found = true;
      break;
    }
    if (++examined >= kMaxEntriesExamined) break;
  }
  g_dir_close(dir);
  return found;
}

std::string EntryIcon(const std::string& path) {
  GKeyFile* file = g_key_file_new();
  std::string icon;
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr))
    icon = Owned(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
  g_key_file_free(file);
  return icon;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  // Never through a link: the file itself is what goes, not its target.
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entry at path when it starts exePath, and with it iconPath when that
// is the entry's icon (an earlier build wrote both).
void RemoveIfItStarts(const std::string& path, const std::string& exePath, const std::string& iconPath) {
  if (!IsRegularFile(path) || !EntryStarts(path, exePath)) return;
  const bool ownIcon = EntryIcon(path) == iconPath;
  unlink(path.c_str());
  if (ownIcon && IsRegularFile(iconPath)) unlink(iconPath.c_str());
}

void WriteEntry(const std::string& path, const std::string& text, bool markTrusted) {
  // Written whole under a temporary name and renamed: a reader (the menu)
  // never sees half an entry.
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr)) return;
  chmod(path.c_str(), 0755);
  if (!markTrusted) return;
  // Needs GIO's metadata store (gvfs); without it there is nothing to mark.
  const unique_gobject<GFile> file(g_file_new_for_path(path.c_str()));
  g_file_set_attribute_string(file.get(), "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE, nullptr,
                              nullptr);
}

// The operator's icon, else the largest picture of the client's own, as a
// PNG file at path; left alone when it already holds those bytes.
bool WriteIcon(const std::string& path, const LauncherConfig& config) {
  std::vector<uint8_t> png;
  if (!ReadLauncherIconPng(config, png)) {
    size_t offset = 0;
    size_t length = 0;
    if (!LargestPngInIco(launcher_icon_start, static_cast<size_t>(launcher_icon_end - launcher_icon_start),
                         offset, length)) {
      return false;
    }
    png.assign(launcher_icon_start + offset, launcher_icon_start + offset + length);
  }
  gchar* old = nullptr;
  gsize oldLength = 0;
  if (g_file_get_contents(path.c_str(), &old, &oldLength, nullptr)) {
    const unique_gchars owned(old);
    if (oldLength == png.size() && memcmp(old, png.data(), png.size()) == 0) return true;
  }
  const unique_gchars folder(g_path_get_dirname(path.c_str()));
  return g_mkdir_with_parents(folder.get(), 0755) == 0 &&
         g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(png.data()),
                             static_cast<gssize>(png.size()), nullptr);
}

}  // namespace

void CreateDesktopEntriesIfMissing(const LauncherConfig& config) {
  const GlobalSettings& settings = config.GetSettings();
  const std::string exePath = ExecutablePath();
  if (exePath.empty() || EndsWith(exePath.c_str(), " (deleted)")) return;
  // initname is GBK like every setting; the file name and the shown name are
  // UTF-8. The executable's own name is UTF-8 already and has no lead bytes.
  const std::string name = ProgramName(GbkToUtf8(settings.initname), ExecutableFileName(), &NoLeadBytes);
  std::string fileName;
  std::string oldFileName;
  if (!BuildDesktopEntryFileName(name, fileName) || !BuildOldDesktopEntryFileName(name, oldFileName)) return;

  const std::string applications = std::string(g_get_user_data_dir()) + "/applications";
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  const std::string current = Owned(g_get_current_dir());
  struct Place {
    std::string folder;
    bool desktop;
  };
  const Place places[] = {{applications, false}, {desktop ? desktop : "", true}};

  DesktopEntryFields fields;
  fields.name = name;
  fields.exePath = exePath;
  fields.workDir = Owned(g_path_get_dirname(exePath.c_str()));
  // Under our prefix too: icon lookups by bare name (Icon=chromium) search
  // this folder as well.
  const std::string icons = std::string(g_get_user_data_dir()) + "/icons/";
  fields.iconPath = icons + kDesktopEntryPrefix + name + ".png";
  bool iconWritten = false;
  for (const Place& place : places) {
    if (place.folder.empty() || (place.desktop && place.folder == current)) continue;
    if (!place.desktop && g_mkdir_with_parents(place.folder.c_str(), 0755) != 0) continue;
    if (!g_file_test(place.folder.c_str(), G_FILE_TEST_IS_DIR)) continue;
    // An entry under the unprefixed name that starts this launcher is one an
    // earlier build wrote: it may hide another program's entry, so it goes,
    // and the prefixed one below takes its place.
    RemoveIfItStarts(place.folder + "/" + oldFileName, exePath, icons + name + ".png");
    // The icon goes with the first entry written, or is brought up to date
    // for an entry that is there; an entry without it still starts the game
    // (the desktop shows a generic icon).
    if (!iconWritten) iconWritten = WriteIcon(fields.iconPath, config);
    if (FolderHasEntryFor(place.folder, exePath)) continue;
    WriteEntry(place.folder + "/" + fileName, DesktopEntryText(fields), place.desktop);
  }
}
