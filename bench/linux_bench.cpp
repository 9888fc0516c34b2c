// The Linux launcher's measurements (scripts/bench-linux), on a private Xvfb
// with xcompmgr and the sample login page served on loopback:
//   - start-up: from fork to the first top-level window mapped on the screen
//     (MapNotify on the root window), the packed launcher against
//     bare_window_gtk;
//   - page load: from fork to the login page's load event (the page requests
//     /loaded), the packed launcher against minimal_webkit_gtk;
//   - memory: the proportional set size of the program and every process it
//     started (WebKit's web and network processes), once the page has loaded.
// Rounds interleave the programs; the figures are medians.
//   linux_bench RUNS BARE_WINDOW MINIMAL_WEBKIT PAGES_DIR
// (the launcher and launcher-pack are those of the same build).
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

XSession g_session;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

pid_t Start(const std::vector<std::string>& args, const std::string& home) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  if (chdir(home.c_str()) != 0) _exit(127);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) found.push_back(pid);
  }
  if (proc) closedir(proc);
  return found;
}

std::vector<pid_t> Tree(pid_t root) {
  std::vector<pid_t> all{root};
  for (size_t i = 0; i < all.size(); ++i)
    for (pid_t child : ChildrenOf(all[i])) all.push_back(child);
  return all;
}

double PssMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long kb = 0;
  while (in >> key) {
    if (key == "Pss:") {
      in >> kb;
      return kb / 1024.0;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

void Stop(pid_t pid) {
  const std::vector<pid_t> tree = Tree(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  // WebKit's processes end with their parent; wait for them so that the
  // next round starts on a quiet machine.
  WaitUntil([&] {
    for (size_t i = 1; i < tree.size(); ++i)
      if (kill(tree[i], 0) == 0) return false;
    return true;
  });
}

// Milliseconds from the start to the first top-level window larger than
// 1 x 1 being mapped; -1 when none comes.
double TimeToFirstWindow(Display* display, const std::vector<std::string>& args, const std::string& home,
                         pid_t* started) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);  // drop what came before
  const Clock::time_point begin = Clock::now();
  *started = Start(args, home);
  const Clock::time_point end = begin + kWaitLimit;
  while (Clock::now() < end) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 1 &&
          attributes.height > 1)
        return Ms(Clock::now() - begin);
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, 5);
  }
  return -1;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The desktop the helpers shared with the end-to-end tests use.
XSession& Desktop() { return g_session; }

int main(int argc, char** argv) {
  if (argc != 5 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: linux_bench RUNS BARE_WINDOW MINIMAL_WEBKIT PAGES_DIR\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  // The programs start in a folder of their own: absolute paths.
  const std::string bare = std::filesystem::absolute(argv[2]), minimal = std::filesystem::absolute(argv[3]),
                    pages = argv[4];
  if (!Desktop().Start(kScreenWidth, kScreenHeight)) return 1;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;

  // The sample login page, telling the server when its load event fires.
  PageServer server("127.0.0.1");
  std::string login = ReadText(pages + "/login.html");
  login.insert(
      login.rfind("</body>"),
      "<script>window.addEventListener('load', function () { new Image().src = '/loaded'; });</script>");
  server.Serve("/login.html", login);
  server.Serve("/style.css", ReadText(pages + "/style.css"));
  const std::string url = server.Origin() + "/login.html";

  ScratchDir folder;
  std::filesystem::create_directories(folder / "run");
  std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
  if (!CopySampleSkin(folder / "skin", server.Origin()) || !PackLauncher(folder / "skin", folder / "game"))
    return 1;
  const std::string game = folder / "game";

  std::vector<double> startLauncher, startBare, loadLauncher, loadMinimal, memLauncher, memMinimal;
  size_t loads = 0;
  for (int round = 0; round < runs; ++round) {
    pid_t pid = 0;
    startBare.push_back(TimeToFirstWindow(display, {bare}, folder.Path(), &pid));
    Stop(pid);
    startLauncher.push_back(TimeToFirstWindow(display, {game}, folder.Path(), &pid));
    Stop(pid);

    for (const bool ours : {false, true}) {
      const Clock::time_point begin = Clock::now();
      pid = Start(ours ? std::vector<std::string>{game} : std::vector<std::string>{minimal, url},
                  folder.Path());
      const bool loaded = server.WaitForRequest("/loaded", nullptr, ++loads);
      const double ms = loaded ? Ms(Clock::now() - begin) : -1;
      double mib = 0;
      for (pid_t p : Tree(pid)) mib += PssMiB(p);
      (ours ? loadLauncher : loadMinimal).push_back(ms);
      (ours ? memLauncher : memMinimal).push_back(mib);
      Stop(pid);
    }
  }
  XCloseDisplay(display);

  // Ratios with two decimals: one would show 1.26 and 1.34 alike as 1.3.
  const auto row = [](const char* what, double value, const char* unit) {
    std::printf(*unit ? "%-58s %.1f %s\n" : "%-58s %.2f%s\n", what, value, unit);
  };
  row("start-up to the first window, packed launcher", Median(startLauncher), "ms");
  row("start-up to the first window, bare_window_gtk", Median(startBare), "ms");
  row("start-up ratio launcher / bare (goal <= 1.3)", Median(startLauncher) / Median(startBare), "");
  row("login page loaded, packed launcher", Median(loadLauncher), "ms");
  row("login page loaded, minimal_webkit_gtk", Median(loadMinimal), "ms");
  row("page load ratio launcher / minimal (goal <= 1.1)", Median(loadLauncher) / Median(loadMinimal), "");
  row("memory (PSS) of all processes, packed launcher", Median(memLauncher), "MiB");
  row("memory (PSS) of all processes, minimal_webkit_gtk", Median(memMinimal), "MiB");
  row("memory ratio launcher / minimal (goal <= 1.1)", Median(memLauncher) / Median(memMinimal), "");
  std::printf("(medians of %d rounds)\n", runs);
  return 0;
}
