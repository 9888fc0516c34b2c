// Findings about what the launcher builds from cg.txt: the counts and the
// sections they name, picture numbers, and the login hand-off.

#include <algorithm>
#include <cstdlib>

#include "browser/engine_choice.h"
#include "config/config_layout.h"
#include "skin_check_internal.h"

namespace {

// Compares two views of cg.txt: ctx.config holds the values the launcher ends up with, defaults
// and clamping included, while ctx.scan knows what was written and on which line. CheckConfigModel
// drives the checks and expects both to be filled already. The update and engine settings are
// judged in every case, the rest only when the configuration parsed. The helpers share nothing but
// the context and this table of numbered section kinds, and they return nothing: each result is a
// finding added to the report through ConfigFinding.
struct CountedKind {
  const char* prefix;  // as the launcher forms section names
  const char* countKey;
  const char* defaultsMean;  // what a section made of default values amounts to
};

// The prefixes keep the spelling used in messages. The scan's section names are lower case, so a
// prefix has to pass through AsciiLower before it is compared or looked up.
const CountedKind kCountedKinds[] = {
    {"link", kLinkCountKey, "a link of type 0, for which nothing is built"},
    {"menu", kMenuCountKey, "a menu entry of type 0 with an empty title"},
    {"gamePic", kPicCountKey, "an empty picture at (0, 0)"},
    {"gamebutton", kGameButtonCountKey, "a button with picture 0, which is left out"},
};

// A count key that is not set reads as 0. The clamp makes callers work with the number of sections
// that are read, which can be lower than the number written.
int32_t CountOf(const SkinCheckContext& ctx, const CountedKind& kind) {
  return ClampSectionCount(ctx.config.GetInt(kGlobalSection, kind.countKey, 0));
}

// Called only when parsing failed. The three wordings separate a missing [global] header, a
// missing key, and a key whose value counts no link.
void CheckLinkCount(SkinCheckContext& ctx) {
  const int line = ctx.LineOf(kGlobalSection, kLinkCountKey);
  std::string message;
  if (ctx.scan.SectionLine(kGlobalSection) == 0) {
    message = "there is no [global] section, so no linkCount";
  } else if (!ctx.scan.Find(kGlobalSection, kLinkCountKey)) {
    message = "[global] has no linkCount";
  } else {
    message = "linkCount is " + std::to_string(ctx.config.GetLinkCount());
  }
  ctx.ConfigFinding(Severity::Error, line,
                    message +
                        ": at least one [linkN] section must be counted, or the launcher "
                        "ends at start-up without any message");
}

// Both ends are inclusive. A run from 3 to 3 reads "[link3] is missing", one from 3 to 5 "[link3]
// to [link5] are missing".
void ReportMissingRange(SkinCheckContext& ctx, const CountedKind& kind, int32_t count, long first,
                        long last) {
  std::string which = SectionName(kind.prefix, first);
  which += first == last ? " is" : " to " + SectionName(kind.prefix, last) + " are";
  ctx.ConfigFinding(Severity::Warning, ctx.LineOf(kGlobalSection, kind.countKey),
                    std::string(kind.countKey) + " is " + std::to_string(count) + " but " + which +
                        " missing: the launcher fills each with default values (" + kind.defaultsMean + ")");
}

void CheckCountedSections(SkinCheckContext& ctx) {
  for (const CountedKind& kind : kCountedKinds) {
    const int32_t count = CountOf(ctx, kind);
    const int32_t written = ctx.config.GetInt(kGlobalSection, kind.countKey, 0);
    // True only when the clamp lowered the written number, so the sections past the limit are
    // lost.
    if (written > count) {
      ctx.ConfigFinding(Severity::Warning, ctx.LineOf(kGlobalSection, kind.countKey),
                        std::string(kind.countKey) + " is " + std::to_string(written) + ": only the first " +
                            std::to_string(count) + " sections are read");
    }
    // First number of the current run of missing sections, or 0 outside a run; section numbers
    // start at 1, so 0 is free for this.
    long runStart = 0;
    // Goes one step past the count so that a run reaching the last section is still closed. With a
    // count of 5 and sections 2, 3 and 5 missing, n = 4 reports 2 to 3 and n = 6 reports 5. With a
    // count of 0 the single pass finds nothing.
    for (long n = 1; n <= count + 1; ++n) {
      const bool absent =
          n <= count && ctx.scan.SectionLine(AsciiLower(kind.prefix) + std::to_string(n)) == 0;
      if (absent && runStart == 0) runStart = n;
      if (!absent && runStart != 0) {
        ReportMissingRange(ctx, kind, count, runStart, n - 1);
        runStart = 0;
      }
    }
  }
}

// Sections the launcher never looks at: numbered past their count, or of a
// name it does not know.
void CheckUnreadSections(SkinCheckContext& ctx) {
  for (const auto& s : ctx.scan.sectionLines) {
    const std::string& name = s.first;
    const std::string kind = SectionKind(name);
    if (kind == kGlobalSection) continue;
    // Also catches numbers no lookup forms, such as [link0] or [link012]. The line check skips the
    // keys of such a section without a word and relies on this one finding.
    if (kind.empty()) {
      ctx.ConfigFinding(Severity::Note, s.second, "[" + name + "] is not a section the launcher reads");
      continue;
    }
    for (const CountedKind& counted : kCountedKinds) {
      if (AsciiLower(counted.prefix) != kind) continue;
      // The digits start right after the kind: "gamepic12" has a kind of 7 letters and gives 12. A
      // number too large for long comes back as LONG_MAX instead of wrapping round to a small one.
      const long n = std::strtol(name.c_str() + kind.size(), nullptr, 10);
      const int32_t count = CountOf(ctx, counted);
      if (n > count) {
        ctx.ConfigFinding(Severity::Warning, s.second,
                          "[" + name + "] is not read: " + counted.countKey + " is " + std::to_string(count));
      }
    }
  }
}

std::string PictureRange(size_t pictures) {
  // Handled apart because the general wording would give the range "1 to 0".
  if (pictures == 0) return "there are no pictures (picCount is 0)";
  return "valid numbers are 1 to " + std::to_string(pictures) + " (picCount)";
}

void CheckPictureNumbers(SkinCheckContext& ctx) {
  const size_t pictures = ctx.config.GetGamePics().size();
  const auto& edges = ctx.config.GetEdgeImages();
  for (size_t k = 0; k < edges.size(); ++k) {
    const int32_t n = edges[k];
    // Picture numbers count from 1. Testing n >= 1 first keeps a negative number from turning into
    // a huge size_t in the cast.
    if (n >= 1 && static_cast<size_t>(n) <= pictures) continue;
    const char* key = kEdgeImageKeys[k];
    // An edge key that is left out still has a default number, which fails too when there are too
    // few pictures. The message then says where the number came from, as the operator never wrote
    // it.
    const bool written = ctx.scan.Find(kGlobalSection, key) != nullptr;
    const std::string what =
        written ? std::string(key) + " = " + std::to_string(n)
                : std::string(key) + " is not set (so it is " + std::to_string(kEdgeImageDefault) + ")";
    ctx.ConfigFinding(Severity::Error, ctx.LineOf(kGlobalSection, key),
                      what + " and names no picture: " + PictureRange(pictures) +
                          "; this frame piece of the game window would be cut from nowhere");
  }
  const auto& buttons = ctx.config.GetGameButtons();
  for (size_t j = 0; j < buttons.size(); ++j) {
    const int32_t n = buttons[j].image;
    if (n >= 1 && static_cast<size_t>(n) <= pictures) continue;
    // The list counts from 0 and the sections from 1, so buttons[0] is [gamebutton1].
    const std::string section = "gamebutton" + std::to_string(j + 1);
    if (ctx.scan.SectionLine(section) == 0) continue;  // reported as a missing section
    ctx.ConfigFinding(Severity::Error, ctx.LineOf(section, "image"),
                      "[" + section + "] image = " + std::to_string(n) + " names no picture: " +
                          PictureRange(pictures) + "; the game window silently leaves the button out");
  }
}

void CheckLoginHandOff(SkinCheckContext& ctx) {
  const GlobalSettings& s = ctx.config.GetSettings();
  if (!s.firstUrl.empty() && !SkipsLoginWindow(s)) {
    ctx.ConfigFinding(Severity::Warning, ctx.LineOf(kGlobalSection, "firstUrl"),
                      "firstUrl " + ShowValue(s.firstUrl) +
                          " is too short to count (more than 2 bytes are needed): the login "
                          "window is shown");
  }
  // A firstUrl that is too short does not skip the login window, so such a configuration goes on
  // to the checks below as well.
  if (!ctx.UsesLoginWindow()) return;
  if (ctx.config.GetGameHeader().empty()) {
    ctx.ConfigFinding(Severity::Error, ctx.LineOf(kGlobalSection, kGameHeaderKey),
                      "gameheader is empty: with a login window (no firstUrl) it matches every "
                      "address, so the login window closes at once on \"about:blank\"");
  }
  // Asks the login window's own plan for a page area instead of reading the type values of the
  // [linkN] sections again.
  const std::vector<LoginControlPlan> controls = PlanLoginWindow(ctx.config).controls;
  const bool pageArea = std::any_of(controls.begin(), controls.end(), [](const LoginControlPlan& c) {
    return c.kind == LoginControlKind::HtmlArea;
  });
  if (!pageArea) {
    ctx.ConfigFinding(Severity::Warning, ctx.LineOf(kGlobalSection, kLinkCountKey),
                      "no link has type 4: the login window shows no login page, so the player "
                      "can never reach the game");
  }
}

// Every button opens its url when pressed, whatever its type, and url
// defaults to "_blank": without a url line, a press asks Windows to open
// "_blank".
void CheckButtonUrls(SkinCheckContext& ctx) {
  if (!ctx.UsesLoginWindow()) return;
  for (const LoginControlPlan& button : PlanLoginWindow(ctx.config).controls) {
    if (button.kind != LoginControlKind::Button) continue;
    const int32_t type = button.type;
    const std::string section = "link" + std::to_string(button.link);
    // A section that is missing altogether is already reported with the counts. Otherwise only the
    // presence of a url line matters, not its value.
    if (ctx.scan.SectionLine(section) == 0 || ctx.scan.Find(section, "url")) continue;
    ctx.ConfigFinding(Severity::Warning, ctx.scan.SectionLine(section),
                      "[" + section + "] (a type " + std::to_string(type) +
                          " button) has no url line: url then defaults to \"_blank\", and every "
                          "button opens its url when pressed, so this one asks Windows to open "
                          "\"_blank\" each time; " +
                          (type == kLinkOpenUrl ? "write url= and the page it should open"
                                                : "write url= with nothing after it"));
  }
}

// engine= as the Windows launcher reads it (browser/engine_choice.h); the
// Linux launcher shows its pages in WebKitGTK whatever it says.
void CheckEngineSetting(SkinCheckContext& ctx) {
  const std::string& value = ctx.config.GetSettings().engine;
  const int line = ctx.LineOf(kGlobalSection, "engine");
  EngineSetting setting = EngineSetting::Auto;
  // Only an unknown value and webview2 lead to a finding; auto and system pass silently.
  if (!ParseEngineSetting(value, setting)) {
    ctx.ConfigFinding(Severity::Error, line,
                      "engine = " + ShowValue(value) +
                          " is not auto, webview2 or system: the Windows launcher goes by auto "
                          "(WebView2 where its runtime is installed, the system's web browser "
                          "control elsewhere)");
  } else if (setting == EngineSetting::WebView2) {
    ctx.ConfigFinding(Severity::Note, line,
                      "engine = webview2: players without Microsoft's WebView2 runtime (every "
                      "Windows 7 and 8.1 machine among them) get a message naming it instead of "
                      "the game; auto shows them the system's web browser control");
  }
}

}  // namespace

void CheckConfigModel(SkinCheckContext& ctx) {
  // ctx.parsed describes the text without the mark, launcherStarts the text with it. Both are
  // needed: if linkCount is unusable even without the mark, CheckLinkCount below reports it, and
  // blaming the mark too would mislead.
  if (ctx.mark.hidesHeader && !ctx.mark.launcherStarts && ctx.parsed) {
    // Stated on the mark's line, right after it: the cause comes first.
    ctx.ConfigFinding(Severity::Error, 1,
                      "linkCount is lost with the [" + ctx.mark.hiddenSection +
                          "] header: the launcher counts no [linkN] section and ends at start-up "
                          "without any message");
  }
  CheckUpdateSettings(ctx);
  CheckEngineSetting(ctx);
  // Without a parsed configuration the checks further down would judge counts, pictures and
  // controls that were never built, so the linkCount finding stands in for them.
  if (!ctx.parsed) {
    CheckLinkCount(ctx);
    return;
  }
  CheckUnreadSections(ctx);
  CheckCountedSections(ctx);
  CheckPictureNumbers(ctx);
  CheckLoginHandOff(ctx);
  CheckButtonUrls(ctx);
  CheckScriptBridge(ctx);
}
