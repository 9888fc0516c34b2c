#include "app/input_method_rules.h"

namespace {

constexpr char kSimpleModule[] = "gtk-im-context-simple";

// Whether XMODIFIERS names an input method server: "@im=NAME" (Xlib reads
// the name up to the next '@'), NAME neither empty nor "none".
bool NamesInputMethodServer(const std::string& xmodifiers) {
  const std::string key = "@im=";
  const size_t at = xmodifiers.find(key);
  if (at == std::string::npos) return false;
  const size_t start = at + key.size();
  const std::string name = xmodifiers.substr(start, xmodifiers.find('@', start) - start);
  return !name.empty() && name != "none";
}

}  // namespace

std::string InputMethodOverride(const std::string& environment, const std::string& setting,
                                const std::string& xmodifiers) {
  if (!environment.empty() || !setting.empty() || NamesInputMethodServer(xmodifiers)) return "";
  return kSimpleModule;
}
