/*
 * Turns the configuration's link entries into an ordered list of controls in one pass, touching no
 * window or picture. Two counters drive it: one numbers every entry and names the pictures, the
 * other counts html areas and gives their ids.
 */
#include "login/login_plan.h"

#include <utility>

namespace {

// Not snprintf: that would link mingw's whole printf into launcher.exe.
std::string LinkPicture(int link, const char* suffix) { return std::to_string(link) + suffix; }

}  // namespace

std::string SkinEntryName(const std::string& picture) { return kSkinArchiveFolder + picture; }

// Counts bytes: "ab" still shows the window, "abc" skips it.
bool SkipsLoginWindow(const GlobalSettings& settings) { return settings.firstUrl.size() > 2; }

LoginPlan PlanLoginWindow(const LauncherConfig& config) {
  LoginPlan plan;
  plan.shown = !SkipsLoginWindow(config.GetSettings());
  plan.placeholderColor = config.GetSettings().loginCenterColor;
  int link = 0;
  int areas = 0;
  for (const LinkEntry& entry : config.GetLinks()) {
    // Counted before the type is looked at, so a skipped second entry still leaves the third with
    // "3_n.png".
    ++link;
    LoginControlPlan control;
    control.link = link;
    control.type = entry.type;
    control.x = entry.x;
    control.y = entry.y;
    control.url = entry.url;
    if (entry.type >= kLinkOpenUrl && entry.type <= kLinkClose) {
      control.kind = LoginControlKind::Button;
      control.controlId = kLinkButtonIdBase + entry.type;
      control.normalPicture = LinkPicture(link, "_n.png");
      control.pressedPicture = LinkPicture(link, "_d.png");
    } else if (entry.type == kLinkHtmlArea) {
      control.kind = LoginControlKind::HtmlArea;
      // The first area gets 150, the next 151; buttons in between do not advance it.
      control.controlId = kFirstHtmlAreaId + areas++;
      control.width = entry.width;
      control.height = entry.height;
    } else {
      continue;
    }
    plan.controls.push_back(std::move(control));
  }
  return plan;
}
