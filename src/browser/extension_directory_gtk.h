// Where WebKit finds the game page's bridge (web_extension_gtk.cpp) at run
// time.
//
// The extension is a shared module that WebKit's web processes load from a
// directory. It is built with the launcher and its bytes are embedded in the
// launcher executable (extension_blob_gtk.S); at start-up they are written
// into a fresh private directory, and the directory is removed when the
// launcher ends. So the operator still ships one file - the branded
// executable with its skin appended - and the module can never be out of
// step with the executable that speaks to it (a module installed beside it
// could be, after an update that swaps only the executable).
//
// The directory is made with mkdtemp (mode 0700) under $XDG_RUNTIME_DIR,
// which belongs to the user alone, or under the system's temporary folder
// when that is not set: no other user can replace the module between our
// write and WebKit's load. Web processes start for new pages while the
// launcher runs (a cross-site navigation may start one), so the module stays
// until exit rather than being removed after the first load.
#pragma once

#include <string>

class ExtensionDirectory {
 public:
  ExtensionDirectory() = default;
  ~ExtensionDirectory();
  ExtensionDirectory(const ExtensionDirectory&) = delete;
  ExtensionDirectory& operator=(const ExtensionDirectory&) = delete;

  // Writes the embedded module; false (and nothing left behind) when the
  // directory or the file cannot be made.
  bool Create();
  const std::string& Path() const { return m_dir; }
  // Removes the module and the directory (also done by the destructor).
  void Remove();

 private:
  std::string m_dir;
  std::string m_file;
};
