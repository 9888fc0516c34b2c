// The packed Linux launcher as a player starts it: its own scratch folder
// (a ScratchDir: current directory, home, XDG folders, so that nothing of one test's web
// data or runtime files reaches another), its standard error kept in a file,
// its exit waited for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pack_test_support.h"

// The sample skin (examples/skin) copied into `folder`, with every address of
// the sample server (127.0.0.1:8765) pointing at `origin` instead and the
// [global] keys in `extraGlobal` ("key=value" lines) added.
bool CopySampleSkin(const std::string& folder, const std::string& origin,
                    const std::vector<std::string>& extraGlobal = {});

// launcher-pack pack of the built launcher with a skin folder.
bool PackLauncher(const std::string& skin, const std::string& out);

// The players' locale, which the launcher runs in unless a test asks for
// another, and the plain one a few cases run in too.
constexpr char kPlayersLocale[] = "zh_CN.UTF-8";
constexpr char kPlainLocale[] = "C.UTF-8";
// A locale as a test's name takes it: "zh_CN_UTF_8".
std::string LocaleTestName(const std::string& locale);

class LauncherProcess {
 public:
  ~LauncherProcess();
  // The locale the launcher runs in (LANG), from the next Start on.
  void SetLocale(const std::string& locale) { m_locale = locale; }
  // Starts exe in folder (its current directory and home).
  bool Start(const std::string& exe, const ScratchDir& folder);
  // For the next Start: the process (and what it starts) runs in a mount
  // namespace of its own where caBundle stands in for the system's bundle of
  // trusted certificates, so that a test's private CA is trusted by that run
  // alone. The start fails when the namespace cannot be made.
  void TrustOnly(const std::string& caBundle) { m_caBundle = caBundle; }
  pid_t Pid() const { return m_pid; }
  // True with its exit code once it has ended within the limit.
  bool WaitForExit(int* code);
  bool Running();
  std::string StandardError() const;

 private:
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_code = -1;
  std::string m_errorFile;
  std::string m_locale = kPlayersLocale;
  std::string m_caBundle;
};

// The processes running exactly the executable file at `path` (their
// /proc/PID/exe).
std::vector<pid_t> ProcessesOf(const std::string& path);

// The text of bytes without its trailing line ends.
std::string Trimmed(const std::vector<uint8_t>& bytes);

struct WindowInfo;

// The usual start of a test: the sample skin pointed at origin (with
// extraGlobal), packed into folder/game, started in folder; waits for its
// window titled as the sample skin is. True when that window showed.
bool StartSampleLauncher(const std::string& origin, const ScratchDir& folder, LauncherProcess& launcher,
                         WindowInfo* window, const std::vector<std::string>& extraGlobal = {});

// The system's bundle of trusted certificates (Debian's), which GnuTLS and so
// the launcher's libsoup read.
constexpr char kSystemCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";
// Registers a recorder as the desktop's web browser and mail program (the
// handler of http, https and mailto links) for runs in folder: it appends
// every address it is asked to open to folder/opened.txt.
void InstallRecordingBrowser(const ScratchDir& folder);
// The addresses the recorder was asked to open, in order.
std::vector<std::string> Opened(const ScratchDir& folder);
bool WaitForOpened(const ScratchDir& folder, size_t count);
