// Points this process, and the programs it starts, at the stand-in WebView2
// runtime (stand_in_webview2/README.md): Microsoft's loader in them finds it
// through WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, and it plays the scenario
// given here and writes its log beside it. Link stand_in_webview2_session.
#pragma once

#include <string>
#include <vector>

// Makes Wine report Windows 10 to the programs of this prefix (HKCU\Software
// \Wine, Version=win10), or removes that value again: the launcher loads
// WebView2's loader only on Windows 10 and later. False when the key could
// not be opened or the value not written.
bool SetWineReportsWindows10(bool win10);

class StandInWebView2Session {
 public:
  // Writes scenario (UTF-8) to workDir/webview2-scenario.txt, removes an old
  // workDir/webview2.log and sets the three variables; workDir (UTF-8, a
  // Windows path) must exist. The destructor puts the variables back.
  StandInWebView2Session(const std::string& workDir, const std::string& scenario);
  ~StandInWebView2Session();
  StandInWebView2Session(const StandInWebView2Session&) = delete;
  StandInWebView2Session& operator=(const StandInWebView2Session&) = delete;

  // False when the scenario could not be written.
  bool Ready() const { return m_ready; }
  const std::string& LogPath() const { return m_log; }
  // The log's lines so far (UTF-8, without line ends).
  std::vector<std::string> LogLines() const;
  // Index of the first line at or after `from` that equals line, or that
  // starts with it when it ends in '*' (without the '*'); -1 when none.
  int FindLine(const std::string& line, int from = 0) const;

  // text as a scenario's "string" (quotes and backslashes escaped), e.g. a
  // Windows path for loads-when.
  static std::string ScenarioString(const std::string& text);

  // The runtime folder (holding EBWebView\x64\EmbeddedBrowserWebView.dll)
  // and the SDK's x64 loader, as Windows paths.
  static std::wstring RuntimeFolder();
  static std::wstring LoaderPath();

 private:
  struct Saved {
    const wchar_t* name;
    bool set = false;
    std::wstring value;
  };
  bool m_ready = false;
  std::string m_log;
  Saved m_saved[3] = {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", false, {}},
                      {L"STAND_IN_WEBVIEW2_SCENARIO", false, {}},
                      {L"STAND_IN_WEBVIEW2_LOG", false, {}}};
};
