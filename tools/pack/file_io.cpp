/*
 * Reads, replaces and lists files for the rest of the tool, reporting failure through a return
 * value and, where there is one, a reason string. Replacing a file goes through WriteNewFile for a
 * temporary neighbour and then a rename. Listing keeps links apart from regular files, and
 * ReadLinkTarget can then say where such a link leads.
 */
#include "file_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const std::string& utf8) { return fs::u8path(utf8); }

std::string Describe(const std::error_code& ec) { return ec.message(); }

constexpr const char kTempSuffix[] = ".pack-tmp";
// The fixed name first, then random ones: a planted name costs one attempt.
constexpr int kTempNameAttempts = 16;

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  std::error_code ec;
  const fs::path p = ToPath(path);
  // Asked first because on Linux a stream may open a directory and fail only when read.
  if (fs::is_directory(p, ec)) {
    why = "is a directory";
    return false;
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    why = fs::exists(p, ec) ? "cannot be opened for reading" : "no such file";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the position is unknown; this must be caught before the cast to size_t
  // makes it huge.
  if (size < 0) {
    why = "cannot determine its size";
    return false;
  }
  in.seekg(0, std::ios::beg);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    why = "read error";
    out.clear();
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         const std::string* permissionsFrom, std::string& why) {
  NewFileOptions options;
  options.permissionsFrom = permissionsFrom;
  std::random_device random;
  std::string temp;
  // Starting as NameTaken lets the loop run. It then repeats only for a taken name; success or any
  // other failure ends it.
  NewFileResult result = NewFileResult::NameTaken;
  for (int attempt = 0; attempt < kTempNameAttempts && result == NewFileResult::NameTaken; ++attempt) {
    temp = path + kTempSuffix;
    if (attempt > 0) temp += "-" + std::to_string(random());
    result = WriteNewFile(temp, data.data(), data.size(), options, why);
  }
  // WriteNewFile sets no reason for a taken name, so one is made here.
  if (result == NewFileResult::NameTaken) {
    why = "cannot create a temporary file beside " + path + ": " + path + kTempSuffix +
          " and every other name tried exist";
    return false;
  }
  // No cleanup is needed, since WriteNewFile removes its own partial file.
  if (result == NewFileResult::Failed) return false;
  // std::filesystem::rename replaces an existing target on both platforms
  // (MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows); a link at the
  // target is replaced, not followed.
  std::error_code ec;
  fs::rename(ToPath(temp), ToPath(path), ec);
  if (ec) {
    why = "cannot rename " + temp + " to " + path + ": " + Describe(ec);
    std::error_code ignored;
    // The complete temporary file would otherwise stay behind. The reason is already built, so a
    // failure to remove it does not hide the rename error.
    fs::remove(ToPath(temp), ignored);
    return false;
  }
  return true;
}

bool PathIsDirectory(const std::string& path) {
  std::error_code ec;
  // Follows links, and an error such as a missing path simply counts as false.
  return fs::is_directory(ToPath(path), ec);
}

bool PathIsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(ToPath(path), ec);
}

bool ListFilesRecursive(const std::string& dir, std::vector<std::string>& files, std::string& why,
                        std::vector<std::string>* links) {
  files.clear();
  if (links) links->clear();
  std::error_code ec;
  const fs::path root = ToPath(dir);
  // Without skip_permission_denied, a subfolder that cannot be opened fails the whole walk instead
  // of being left out unnoticed.
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) {
    why = Describe(ec);
    return false;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string relative = it->path().lexically_relative(root).generic_u8string();
    // Asked of the system, not of the directory entry: libstdc++ on Windows
    // reports neither symbolic links nor junctions as links, and would walk
    // into a junction.
    if (IsLink(it->path().u8string())) {
      // Has to be called before the iterator advances, as that is when it would descend.
      it.disable_recursion_pending();
      if (links) links->push_back(relative);
      continue;
    }
    // An entry whose type cannot be read is skipped like a folder. Its error stays out of ec,
    // which decides whether the walk itself failed.
    std::error_code statusError;
    if (!it->is_regular_file(statusError)) continue;
    files.push_back(relative);
  }
  // A failed increment can also leave the iterator at the end, so the error is tested after the
  // loop too. Partial lists are dropped, so a caller never takes them for complete.
  if (ec) {
    why = Describe(ec);
    files.clear();
    if (links) links->clear();
    return false;
  }
  // Directory order is unspecified; sorting makes the result the same from run to run.
  std::sort(files.begin(), files.end());
  if (links) std::sort(links->begin(), links->end());
  return true;
}

LinkTarget ReadLinkTarget(const std::string& dir, const std::string& relative) {
  LinkTarget target;
  std::error_code ec;
  const fs::path link = ToPath(JoinPath(dir, relative));
  const fs::path written = fs::read_symlink(link, ec);
  if (!ec) target.written = written.u8string();
  // canonical follows the whole chain of links and fails if it dangles or loops, which leaves
  // exists false.
  const fs::path resolved = fs::canonical(link, ec);
  if (ec) return target;
  // The folder may itself be reached through a link, so both sides must be resolved before they
  // are compared.
  const fs::path root = fs::canonical(ToPath(dir), ec);
  if (ec) return target;
  target.exists = true;
  // Component by component, so that "/skin-other" is not inside "/skin".
  const auto mismatch = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  // Inside means that all of root matched and something remains: with root /skin, /skin/a.bmp
  // qualifies, while a link back to /skin itself does not.
  target.insideDir = mismatch.first == root.end() && mismatch.second != resolved.end();
  return target;
}

std::string JoinPath(const std::string& dir, const std::string& relative) {
  // Adding a separator to an empty folder name would turn a relative path into one from the root.
  if (dir.empty()) return relative;
  const char last = dir.back();
  if (last == '/' || last == '\\') return dir + relative;
  return dir + "/" + relative;
}
