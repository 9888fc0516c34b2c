#include "file_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const std::string& utf8) { return fs::u8path(utf8); }

std::string Describe(const std::error_code& ec) { return ec.message(); }

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  std::error_code ec;
  const fs::path p = ToPath(path);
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
  const fs::path target = ToPath(path);
  fs::path temp = target;
  temp += ".pack-tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = "cannot create " + temp.u8string();
      return false;
    }
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      why = "write error on " + temp.u8string() + " (disk full?)";
      return false;
    }
  }
  if (permissionsFrom) {
    const fs::file_status st = fs::status(ToPath(*permissionsFrom), ec);
    if (!ec) fs::permissions(temp, st.permissions(), fs::perm_options::replace, ec);
    // A file system without permission bits (FAT on a USB stick) refuses
    // this; the packed file is still usable, so that is not a failure.
  }
  // std::filesystem::rename replaces an existing target on both platforms
  // (MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows).
  fs::rename(temp, target, ec);
  if (ec) {
    why = "cannot rename " + temp.u8string() + " to " + target.u8string() + ": " + Describe(ec);
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

bool PathIsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(ToPath(path), ec);
}

bool PathIsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(ToPath(path), ec);
}

bool ListFilesRecursive(const std::string& dir, std::vector<std::string>& files, std::string& why) {
  files.clear();
  std::error_code ec;
  const fs::path root = ToPath(dir);
  fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec);
  if (ec) {
    why = Describe(ec);
    return false;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code statusError;
    if (!it->is_regular_file(statusError)) continue;
    files.push_back(it->path().lexically_relative(root).generic_u8string());
  }
  if (ec) {
    why = Describe(ec);
    files.clear();
    return false;
  }
  std::sort(files.begin(), files.end());
  return true;
}

std::string JoinPath(const std::string& dir, const std::string& relative) {
  if (dir.empty()) return relative;
  const char last = dir.back();
  if (last == '/' || last == '\\') return dir + relative;
  return dir + "/" + relative;
}
