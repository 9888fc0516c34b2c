/*
 * Builds a runnable launcher for one test, runs it as a child process and lets the test watch it
 * from outside. StartSampleLauncher chains the steps: a copy of the skin is pointed at the test's
 * server, packed into an executable, started, and its window awaited. The scratch folder ties the
 * rest together, since the child gets its home, XDG folders and stderr there. Link recording
 * relies on this: the browser entry is written into the same data and config folders that Start
 * names in the environment.
 */
#include "launcher_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "x_session.h"

namespace fs = std::filesystem;

bool CopySampleSkin(const std::string& folder, const std::string& origin,
                    const std::vector<std::string>& extraGlobal) {
  std::error_code error;
  fs::create_directories(folder, error);
  for (const auto& entry : fs::directory_iterator(SAMPLE_SKIN_DIR, error)) {
    // Left out here because a rewritten version is put in its place below.
    if (entry.path().filename() == "cg.txt") continue;
    fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(), error);
    if (error) return false;
  }
  // cg.txt is GBK: only ASCII is searched and replaced, so its bytes stay.
  const std::vector<uint8_t> bytes = ReadBytes(std::string(SAMPLE_SKIN_DIR) + "/cg.txt");
  std::string text(bytes.begin(), bytes.end());
  const std::string sample = "http://127.0.0.1:8765";
  // The search resumes behind the inserted origin. Should the test server sit on port 8765 itself,
  // origin equals the sample and a search from the same place would never end.
  for (size_t at = text.find(sample); at != std::string::npos; at = text.find(sample, at + origin.size()))
    text.replace(at, sample.size(), origin);
  // A key the file has already is replaced where it stands (the reader
  // keeps the last of two); a new one goes right after [global].
  const size_t global = text.find("[global]");
  if (global == std::string::npos) return false;
  for (const std::string& line : extraGlobal) {
    const std::string key = "\n" + line.substr(0, line.find('=') + 1);
    const size_t at = text.find(key);
    if (at != std::string::npos)
      text.replace(at + 1, text.find('\r', at + 1) - at - 1, line);
    else
      text.insert(text.find('\n', global) + 1, line + "\r\n");
  }
  WriteText(folder + "/cg.txt", text);
  return FileExists(folder + "/cg.txt");
}

bool PackLauncher(const std::string& skin, const std::string& out) {
  // The paths stand in single quotes for the shell, so none of them may contain one.
  const std::string command = std::string("'") + LAUNCHER_PACK_EXE + "' pack --exe '" + LAUNCHER_EXE +
                              "' --skin '" + skin + "' -o '" + out + "' >/dev/null 2>&1";
  return RunCommand(command) == 0;
}

std::string LocaleTestName(const std::string& locale) {
  std::string name = locale;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

LauncherProcess::~LauncherProcess() {
  // Once the exit has been collected the pid may belong to another process, so it must not be
  // signalled. Otherwise waiting after the kill leaves no zombie.
  if (m_pid > 0 && !m_exited) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

bool LauncherProcess::Start(const std::string& exe, const ScratchDir& folder) {
  m_errorFile = folder / "stderr.txt";
  const std::string home = folder.Path();
  m_pid = fork();
  if (m_pid < 0) return false;
  if (m_pid == 0) {
    if (chdir(home.c_str()) != 0) _exit(127);
    // The mounts are made private before the bind; with shared propagation the replaced bundle
    // would show up outside this namespace too.
    if (!m_caBundle.empty() &&
        (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount(m_caBundle.c_str(), kSystemCaBundle, nullptr, MS_BIND, nullptr) != 0))
      _exit(126);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    // The player's own folders, private to this run.
    mkdir("run", 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    // The locale as a player's session sets it, with the input method GTK
    // chooses for it: nothing of the test runner's own choice.
    setenv("LANG", m_locale.c_str(), 1);
    // LC_ALL and LC_CTYPE take precedence over LANG and would hide the locale under test.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("GTK_IM_MODULE");
    unsetenv("XMODIFIERS");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit keeps the child from running the test runner's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  // True says only that the fork worked. Later failures in the child appear as its exit code: 126
  // for the mounts, 127 for chdir or exec.
  return true;
}

bool LauncherProcess::Running() {
  if (m_exited) return false;
  int status = 0;
  const pid_t done = waitpid(m_pid, &status, WNOHANG);
  if (done != m_pid) return true;
  // The status can be collected only once, so it is remembered; a further waitpid would fail and
  // look like a running process.
  m_exited = true;
  // A death by signal is reported as shells do: SIGKILL (9) gives 137.
  m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

bool LauncherProcess::WaitForExit(int* code) {
  if (!WaitUntil([this] { return !Running(); })) return false;
  if (code) *code = m_code;
  return true;
}

std::string LauncherProcess::StandardError() const {
  const std::vector<uint8_t> bytes = ReadBytes(m_errorFile);
  return std::string(bytes.begin(), bytes.end());
}

bool StartSampleLauncher(const std::string& origin, const ScratchDir& folder, LauncherProcess& launcher,
                         WindowInfo* window, const std::vector<std::string>& extraGlobal) {
  return CopySampleSkin(folder / "skin", origin, extraGlobal) &&
         PackLauncher(folder / "skin", folder / "game") && launcher.Start(folder / "game", folder) &&
         Desktop().WaitForWindow(launcher.Pid(), u8"星陨传说", window);
}

void InstallRecordingBrowser(const ScratchDir& folder) {
  const std::string script = folder / "browser.sh";
  WriteText(script, "#!/bin/sh\necho \"$1\" >> '" + (folder / "opened.txt") + "'\n");
  chmod(script.c_str(), 0755);
  std::filesystem::create_directories(folder / "data/applications");
  std::filesystem::create_directories(folder / "config");
  WriteText(folder / "data/applications/e2e-browser.desktop",
            "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" + script +
                " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n"
                "NoDisplay=true\n");
  WriteText(folder / "config/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\n"
            "x-scheme-handler/https=e2e-browser.desktop\nx-scheme-handler/mailto=e2e-browser.desktop\n");
}

std::vector<std::string> Opened(const ScratchDir& folder) {
  const std::vector<uint8_t> bytes = ReadBytes(folder / "opened.txt");
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : bytes) {
    if (c != '\n') {
      line += static_cast<char>(c);
    } else {
      // An address counts only once its newline is there, so one still being written is not
      // returned: "a\nb" yields just "a".
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

bool WaitForOpened(const ScratchDir& folder, size_t count) {
  return WaitUntil([&] { return Opened(folder).size() >= count; });
}

std::vector<pid_t> ProcessesOf(const std::string& path) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    // Entries that are not processes, such as "self", convert to 0 and are skipped.
    if (pid <= 0) continue;
    char target[4096];
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
    // readlink adds no terminator, hence the explicit length. The link holds the resolved absolute
    // path, so `path` must be given in that form.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) found.push_back(pid);
  }
  if (proc) closedir(proc);
  return found;
}

std::string Trimmed(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
