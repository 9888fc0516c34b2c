// The Linux renderer bench (scripts/bench-renderer): game scenes of our own
// (bench/renderer_pages: a heavy 2D canvas, a WebGL 1 sprite batch, a
// WebGL 2 instanced 3D scene, and the 2D canvas again while the page holds
// the pointer lock) in the packed launcher (its game window, opened on the
// scene through firstUrl) and in minimal_webkit_gtk with WebKit's DMA-BUF
// renderer as shipped and with WEBKIT_DISABLE_DMABUF_RENDERER=1, at the
// launcher's page size, on a private Xvfb with xcompmgr; and the launcher
// once more with the player's LAUNCHER_CANVAS_ACCELERATION=1 (WebKit's own
// default), to show what its choice changes.
//
// Two frame rates per run: the page's own (requestAnimationFrame callbacks
// over five seconds, after two of warm-up, reported to the page server) and
// the screen's: every frame the page paints a small square in one of three
// colours at its top-left corner, and the bench samples that pixel of the
// screen every two milliseconds and counts the changes. A page can run at
// full speed while nothing it paints reaches the screen; the second figure
// shows that. Rounds interleave the programs; the figures are medians.
//   renderer_bench RUNS MINIMAL_WEBKIT PAGES_DIR
// (the launcher and launcher-pack are those of the same build).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <thread>
#include <vector>

#include "launcher_process.h"
#include "page_server.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

XSession g_session;

struct Scene {
  const char* name;
  const char* page;   // under PAGES_DIR, served at /PAGE
  const char* query;  // the page's parameters
  bool lock;          // the bench clicks the page to lock the pointer
};
const Scene kScenes[] = {
    {"2D canvas, 3 000 bodies", "canvas.html", "", false},
    {"WebGL, 20 000 sprites", "webgl.html", "", false},
    {"WebGL 2, 20 000 instanced cubes", "webgl2.html", "", false},
    {"2D canvas, pointer locked", "canvas.html", "lock=1", true},
};

// The launcher as it chooses, the launcher with the player's override
// LAUNCHER_CANVAS_ACCELERATION=1 (WebKit's default), and the minimal program
// with the renderer on and off.
enum Program { kClient, kClientAccelerated, kMinimal, kMinimalNoDmabuf, kPrograms };
const char* const kProgramNames[kPrograms] = {"client", "client, canvas acc.", "minimal",
                                              "minimal, renderer off"};

struct Run {
  double pageFps = -1;    // the page's requestAnimationFrame rate
  double screenFps = -1;  // changes of its square on the screen per second
  int width = 0, height = 0;
};

double Median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets name to value, or unsets it for "".
void SetOrUnset(const char* name, const char* value) {
  if (*value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// A program in folder (its current directory, home and XDG folders), with
// WEBKIT_DISABLE_DMABUF_RENDERER and LAUNCHER_CANVAS_ACCELERATION as given
// ("": unset); nothing else of the bench's environment decides the renderer.
pid_t Start(const std::vector<std::string>& args, const std::string& home, const char* dmabufOff,
            const char* canvas) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  if (chdir(home.c_str()) != 0) _exit(127);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  SetOrUnset("WEBKIT_DISABLE_DMABUF_RENDERER", dmabufOff);
  SetOrUnset("LAUNCHER_CANVAS_ACCELERATION", canvas);
  unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");  // the launcher's to choose
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) found.push_back(pid);
  }
  return found;
}

// SIGTERM, then waits until every process it had started (WebKit's web and
// network processes, which end with it) has gone too, so that the next run
// starts on a quiet machine. The tree is taken first: once the program has
// ended, its children belong to init.
void Stop(pid_t pid) {
  std::vector<pid_t> tree{pid};
  for (size_t i = 0; i < tree.size(); ++i)
    for (pid_t child : ChildrenOf(tree[i])) tree.push_back(child);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  WaitUntil([&] {
    for (size_t i = 1; i < tree.size(); ++i)
      if (kill(tree[i], 0) == 0) return false;
    return true;
  });
}

unsigned long PixelAt(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return pixel;
}

bool IsCounterColour(unsigned long pixel) {
  return pixel == 0xff00ff || pixel == 0x00ffff || pixel == 0xffff00;
}

// The middle of the page's 16 x 16 counter square on the screen: the first
// pixel, row by row, of one of its colours whose whole square has it.
bool FindCounter(Display* display, int* x, int* y) {
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
  if (!image) return false;
  bool found = false;
  for (int row = 0; row + 15 < kScreenHeight && !found; ++row)
    for (int column = 0; column + 15 < kScreenWidth && !found; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row) & 0xffffff;
      if (!IsCounterColour(pixel) || (XGetPixel(image, column + 15, row + 15) & 0xffffff) != pixel) continue;
      *x = column + 8;
      *y = row + 8;
      found = true;
    }
  XDestroyImage(image);
  return found;
}

// Counts the changes of the counter square until the page's result arrives;
// changes per second.
double ScreenFps(Display* display, PageServer& server, size_t results, int x, int y) {
  const Clock::time_point begin = Clock::now(), limit = begin + kWaitLimit;
  unsigned long last = PixelAt(display, x, y);
  long changes = 0;
  while (server.CountRequests("/result") < results && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const unsigned long pixel = PixelAt(display, x, y);
    if (pixel != last && IsCounterColour(pixel)) ++changes;
    last = pixel;
  }
  return changes / std::chrono::duration<double>(Clock::now() - begin).count();
}

double Field(const std::string& target, const std::string& key) {
  const size_t at = target.find(key + "=");
  return at == std::string::npos ? -1 : std::atof(target.c_str() + at + key.size() + 1);
}

// One run of a started program on a scene.
Run Measure(Display* display, PageServer& server, const Scene& scene) {
  Run run;
  const size_t ready = server.CountRequests("/ready"), start = server.CountRequests("/start"),
               results = server.CountRequests("/result");
  if (!server.WaitForRequest("/ready", nullptr, ready + 1)) return run;
  int x = 0, y = 0;
  if (scene.lock) {
    if (!WaitUntil([&] { return FindCounter(display, &x, &y); })) return run;
    const size_t locks = server.CountRequests("/locked");
    Desktop().Click(x + 200, y + 200);
    if (!server.WaitForRequest("/locked", nullptr, locks + 1)) return run;
  }
  if (!server.WaitForRequest("/start", nullptr, start + 1)) return run;
  const bool seen = WaitUntil([&] { return FindCounter(display, &x, &y); }, std::chrono::seconds(2));
  if (seen) run.screenFps = ScreenFps(display, server, results + 1, x, y);
  std::string target;
  if (!server.WaitForRequest("/result", &target, results + 1)) return run;
  if (!seen) run.screenFps = 0;  // nothing of the page reached the screen
  run.pageFps = Field(target, "fps");
  run.width = static_cast<int>(Field(target, "w"));
  run.height = static_cast<int>(Field(target, "h"));
  return run;
}

constexpr size_t kSceneCount = std::size(kScenes);
using Results = std::vector<Run>[kSceneCount][kPrograms];

// Each scene's page with the harness put in, at /PAGE.
bool ServeScenes(PageServer& server, const std::string& pages) {
  const std::string harness = "<script>" + ReadText(pages + "/harness.js") + "</script>";
  for (const Scene& scene : kScenes) {
    std::string page = ReadText(pages + "/" + scene.page);
    const size_t marker = page.find("<!--harness-->");
    if (marker == std::string::npos) return false;
    page.replace(marker, 14, harness);
    server.Serve(std::string("/") + scene.page, page);
  }
  return true;
}

// Median frame rates, page and screen, of each scene in each program, and
// the launcher's against the better of the two minimal ones.
void PrintTable(const Results& results, int runs) {
  std::printf("%-34s %-14s %-20s %-14s %-22s %s\n", "frames per second: page (screen)", kProgramNames[0],
              kProgramNames[1], kProgramNames[2], kProgramNames[3], "client / better minimal: page (screen)");
  for (size_t s = 0; s < kSceneCount; ++s) {
    double page[kPrograms], screen[kPrograms];
    char cells[kPrograms][64];
    for (int p = 0; p < kPrograms; ++p) {
      std::vector<double> pages, screens;
      for (const Run& run : results[s][p]) {
        pages.push_back(run.pageFps);
        screens.push_back(run.screenFps);
      }
      page[p] = Median(pages);
      screen[p] = Median(screens);
      std::snprintf(cells[p], sizeof cells[p], "%.1f (%.1f)", page[p], screen[p]);
    }
    const double betterPage = std::max(page[kMinimal], page[kMinimalNoDmabuf]);
    const double betterScreen = std::max(screen[kMinimal], screen[kMinimalNoDmabuf]);
    std::printf("%-34s %-14s %-20s %-14s %-22s %.2f (%.2f)\n", kScenes[s].name, cells[0], cells[1], cells[2],
                cells[3], betterPage > 0 ? page[kClient] / betterPage : 0,
                betterScreen > 0 ? screen[kClient] / betterScreen : 0);
  }
  const Run size = results[0][kClient].empty() ? Run{} : results[0][kClient].front();
  std::printf("(medians of %d rounds; page %d x %d; -1: no figure)\n", runs, size.width, size.height);
}

}  // namespace

// The desktop the helpers shared with the end-to-end tests use.
XSession& Desktop() { return g_session; }

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: renderer_bench RUNS MINIMAL_WEBKIT PAGES_DIR\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::string minimal = std::filesystem::absolute(argv[2]), pages = argv[3];
  if (!Desktop().Start(kScreenWidth, kScreenHeight)) return 1;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  PageServer server("127.0.0.1");
  if (!ServeScenes(server, pages)) return 1;

  // One packed launcher per scene, each opening its game window on it.
  ScratchDir folder;
  std::filesystem::create_directories(folder / "run");
  std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
  std::string urls[kSceneCount], clients[kSceneCount];
  for (size_t s = 0; s < kSceneCount; ++s) {
    urls[s] = server.Origin() + "/" + kScenes[s].page + "?" + kScenes[s].query;
    const std::string skin = folder / ("skin" + std::to_string(s));
    clients[s] = folder / ("game" + std::to_string(s));
    if (!CopySampleSkin(skin, server.Origin(), {"firstUrl=" + urls[s]}) || !PackLauncher(skin, clients[s]))
      return 1;
  }

  Results results;
  for (int round = 0; round < runs; ++round)
    for (size_t s = 0; s < kSceneCount; ++s)
      for (int p = 0; p < kPrograms; ++p) {
        // The minimal program gets the page size the launcher's game window
        // gave the page (the launcher runs first in every round).
        const Run* client = results[s][kClient].empty() ? nullptr : &results[s][kClient].back();
        const std::string width = std::to_string(client && client->width > 0 ? client->width : 1280);
        const std::string height = std::to_string(client && client->height > 0 ? client->height : 773);
        std::vector<std::string> args{clients[s]};
        if (p == kMinimal || p == kMinimalNoDmabuf) args = {minimal, urls[s], width, height};
        const pid_t pid =
            Start(args, folder.Path(), p == kMinimalNoDmabuf ? "1" : "", p == kClientAccelerated ? "1" : "");
        results[s][p].push_back(Measure(display, server, kScenes[s]));
        Stop(pid);
      }
  XCloseDisplay(display);
  PrintTable(results, runs);
  return 0;
}
