// Findings that need the text of cg.txt line by line: things the launcher's
// loader accepts without complaint but that do not mean what the operator
// wrote (a hidden header, hexadecimal numbers, values cut to their field).

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "config/config_layout.h"
#include "config/text_field.h"
#include "console_text.h"
#include "skin_check_internal.h"

namespace {

// Index over the launcher's two field tables, so a key in cg.txt can be matched to the field it
// fills. The maps hold the addresses of table entries, so the tables must outlive this object.
struct KeyKinds {
  // (section kind, lower-case key) -> field; section kind is "global" or the
  // lower-case prefix of numbered sections.
  std::map<std::pair<std::string, std::string>, const TextFieldInfo*> texts;
  std::map<std::pair<std::string, std::string>, const IntegerKeyInfo*> ints;

  KeyKinds() {
    // Both parts are lowered because lookups use the scan's lower-case section and key.
    for (const TextFieldInfo& t : TextFieldTable()) texts[{AsciiLower(t.section), AsciiLower(t.key)}] = &t;
    for (const IntegerKeyInfo& i : IntegerKeyTable()) ints[{AsciiLower(i.section), AsciiLower(i.key)}] = &i;
  }
  bool KnowsSection(const std::string& kind) const {
    for (const auto& t : texts)
      if (t.first.first == kind) return true;
    for (const auto& i : ints)
      if (i.first.first == kind) return true;
    return false;
  }
};

const KeyKinds& Kinds() {
  // Built on first use and then shared, so the tables are walked once.
  static const KeyKinds kinds;
  return kinds;
}

}  // namespace

// Splits off the trailing digits and accepts the rest if a table knows it. "link12" stops at index
// 4 and gives "link"; "link0" and "link012" have a '0' at index 4 and give "". A bare "link", a
// bare number and "global1" give "" too.
std::string SectionKind(const std::string& section) {
  if (section == "global") return section;
  size_t digits = section.size();
  while (digits > 0 && section[digits - 1] >= '0' && section[digits - 1] <= '9') --digits;
  if (digits == 0 || digits == section.size() || section[digits] == '0') return std::string();
  const std::string kind = section.substr(0, digits);
  return kind != "global" && Kinds().KnowsSection(kind) ? kind : std::string();
}

namespace {

// The first line holding a byte beyond ASCII: where UTF-8 text shows first.
int FirstNonAsciiLine(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i)
    for (char c : lines[i])
      if (static_cast<unsigned char>(c) >= 0x80) return static_cast<int>(i) + 1;
  return 0;
}

// Converts line by line just to find the one that fails; the converted text is thrown away. 0
// means every line converts.
int FirstLineNotGbk(const std::vector<std::string>& lines) {
  std::string ignored;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!GbkToUtf8(lines[i], ignored)) return static_cast<int>(i) + 1;
  return 0;
}

void CheckMarkAndEncoding(SkinCheckContext& ctx) {
  const CgScan& scan = ctx.scan;
  if (ctx.mark.hidesHeader) {
    ctx.ConfigFinding(Severity::Error, 1,
                      "the file starts with a UTF-8 byte-order mark right before the [" +
                          ctx.mark.hiddenSection +
                          "] header: the launcher does not recognise the mark, so it loses that "
                          "header and the keys under it; save the file as GBK without a BOM");
  } else if (ctx.mark.present) {
    ctx.ConfigFinding(Severity::Warning, 1,
                      "the file starts with a UTF-8 byte-order mark, which the launcher does not "
                      "skip (harmless on this first line, but save the file as GBK without a BOM)");
  }
  if (scan.nulLine > 0) {
    ctx.ConfigFinding(Severity::Error, scan.nulLine,
                      "NUL byte: the launcher stops reading the file here and ignores the rest");
  }
  std::vector<uint8_t> body(ctx.configBytes);
  if (scan.hasBom) body.erase(body.begin(), body.begin() + 3);
  std::vector<std::string> lines(scan.lines);
  if (scan.hasBom && !lines.empty()) lines[0].erase(0, 3);
  std::string ignored;
  if (ctx.encoding.converted) {
    ctx.ConfigFinding(Severity::Note, FirstNonAsciiLine(lines),
                      std::string("the text is UTF-8: pack converts it to GBK, the code page both "
                                  "launchers read it in (every character has a GBK form)") +
                          (ctx.encoding.droppedMark ? ", and drops the byte-order mark" : ""));
  } else if (ctx.encoding.utf8) {
    const GbkConversion& failure = ctx.encoding.failure;
    ctx.ConfigFinding(Severity::Error, failure.badLine,
                      "the text is UTF-8, but \"" + TerminalSafe(failure.badCharacter) + "\" (" +
                          CodePointName(failure.badCodePoint) +
                          ") has no GBK form, the code page both launchers read cg.txt in: pack "
                          "cannot convert the file and refuses it, even with --force; write the "
                          "line without it");
  } else if (!GbkToUtf8(std::string(body.begin(), body.end()), ignored)) {
    ctx.ConfigFinding(Severity::Warning, FirstLineNotGbk(lines), "the text is not valid GBK");
  }
}

// Reports what the scan set aside: headers split over two lines, lines that have no effect, and
// keys set twice.
void CheckIgnoredLines(SkinCheckContext& ctx) {
  for (const CgSplitHeader& s : ctx.scan.splitHeaders) {
    if (!s.closed) continue;  // reported below as a header without ']'
    ctx.ConfigFinding(Severity::Warning, s.line,
                      "'[' ends the line: the launcher reads the header's name on line " +
                          std::to_string(s.nameLine) + ", as [" + DisplayGbk(s.section) +
                          "]; write the header on one line");
  }
  for (const CgIgnoredLine& l : ctx.scan.ignoredLines) {
    if (l.unterminatedHeader) {
      std::string swallowed;
      // If the unclosed header was also split, the line taken as its name is lost with it and is
      // named in the same finding.
      for (const CgSplitHeader& s : ctx.scan.splitHeaders)
        if (s.line == l.line)
          swallowed = " (it takes line " + std::to_string(s.nameLine) +
                      " as the rest of its name, so that line is lost too)";
      ctx.ConfigFinding(Severity::Error, l.line,
                        "section header without ']'" + swallowed +
                            ": the launcher drops it, and the keys up to the next header belong to no "
                            "section it reads");
    } else {
      ctx.ConfigFinding(Severity::Warning, l.line,
                        "line without '=': the launcher ignores it: " + ShowValue(l.text));
    }
  }
  // Each pair holds the earlier line and the one that replaces it; the finding points at the later
  // one.
  for (const auto& d : ctx.scan.duplicates) {
    ctx.ConfigFinding(Severity::Warning, d.second->line,
                      Quoted(d.second->key) + " is set again (first on line " +
                          std::to_string(d.first->line) + "): the launcher uses this later value");
  }
}

// titleColor, loginCenterColor and a title-bar button's color.
bool IsColourKey(const std::string& lowerKey) {
  // The length test comes first because size() - 5 would wrap around for a shorter key.
  return lowerKey.size() >= 5 && lowerKey.compare(lowerKey.size() - 5, 5, "color") == 0;
}

// A colour written in hexadecimal has two likely meanings: the number as
// written, which the launcher takes as 0x00BBGGRR, or a web colour #RRGGBB
// with its red and blue the other way round. Both are offered, in decimal.
// Fewer or more than six digits are no web colour; then only the number
// is meant.
std::string ColourAdvice(const std::string& digits, long long value) {
  if (digits.size() != 6) return "; write " + std::to_string(value);
  // Swaps the lowest and the third byte and keeps the middle one. FF8000 is 16744448 as written;
  // read as a web colour it becomes 0x0080FF, which is 33023.
  const long long web = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
  return "; if 0x" + digits + " is the colour number (0x00BBGGRR), write " + std::to_string(value) +
         "; if it is the web colour #" + digits + " (red, green, blue), write " + std::to_string(web);
}

void CheckInteger(SkinCheckContext& ctx, const CgLine& e, const IntegerKeyInfo& field) {
  const std::string& v = e.value;
  // The launcher's reader (ParseDecimal) skips C white space, where the
  // scan has trimmed only blanks and tabs.
  const size_t start = std::min(v.find_first_not_of(" \t\n\v\f\r"), v.size());
  size_t p = start;
  if (p < v.size() && (v[p] == '+' || v[p] == '-')) ++p;
  if (v.size() > p + 1 && v[p] == '0' && (v[p + 1] == 'x' || v[p + 1] == 'X')) {
    errno = 0;
    char* end = nullptr;
    const long long hex = std::strtoll(v.c_str() + p + 2, &end, 16);
    std::string advice;
    if (errno == 0 && end != v.c_str() + p + 2 && *end == '\0' && hex <= 0x7FFFFFFFLL)
      advice =
          p == start && IsColourKey(e.keyLower)
              ? ColourAdvice(v.substr(start + 2), hex)
              : "; write " + std::string(p == start + 1 && v[start] == '-' ? "-" : "") + std::to_string(hex);
    ctx.ConfigFinding(Severity::Error, e.line,
                      e.key + " = " + v +
                          " is hexadecimal: the launcher reads only decimal "
                          "numbers and takes it as 0" +
                          advice);
    return;
  }
  size_t digits = p;
  while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9') ++digits;
  if (digits == p) {
    if (v.empty() && field.defaultValue != 0) {
      ctx.ConfigFinding(Severity::Warning, e.line,
                        e.key + " is empty: the launcher reads 0, not the default " +
                            std::to_string(field.defaultValue) + " (remove the line to get the default)");
    } else if (!v.empty()) {
      ctx.ConfigFinding(Severity::Warning, e.line,
                        e.key + " = " + ShowValue(v) + " is not a decimal number: the launcher reads 0");
    }
    return;
  }
  const int32_t read = ParseDecimal(v.c_str());
  errno = 0;
  const long long full = std::strtoll(v.c_str(), nullptr, 10);
  if (errno == ERANGE || full != read) {
    ctx.ConfigFinding(Severity::Warning, e.line,
                      e.key + " = " + v + " is out of range: the launcher reads " + std::to_string(read));
  } else if (digits != v.size()) {
    ctx.ConfigFinding(Severity::Warning, e.line,
                      e.key + " = " + ShowValue(v) + ": the launcher reads " + std::to_string(read) +
                          " and ignores the rest");
  }
}

void CheckText(SkinCheckContext& ctx, const CgLine& e, const TextFieldInfo& field) {
  // The width includes the terminator: a field of 16 takes 15 bytes, and a value of 16 is
  // reported.
  if (e.value.size() < field.width) return;
  const size_t kept = CutTextField(e.value.c_str(), field.width).size();
  std::string message = e.key + " is " + std::to_string(e.value.size()) +
                        " bytes long: the launcher keeps only the first " + std::to_string(kept) +
                        " bytes (its field holds " + std::to_string(field.width) +
                        " bytes with the terminator)";
  // A plain cut keeps width - 1 bytes. If a field of 16 keeps 14 instead of 15, the cut moved back
  // so as not to halve a two-byte character.
  if (kept + 1 < field.width) message += "; a cut there would split a Chinese character";
  ctx.ConfigFinding(Severity::Warning, e.line, message);
}

// Edits (insert, delete, replace, swap of neighbours) from a to b.
size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 count plain deletions and insertions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // Two swapped neighbours count as one edit: "tpye" is 1 away from "type", not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The key of the section kind that an unknown key is a slip away from, as
// the table spells it; "" when none is close. Keys of up to five letters
// may differ by one edit, longer ones by two; one or two letters are too
// few to guess from, and a very long name is no slip.
std::string ClosestKey(const KeyKinds& kinds, const std::string& kind, const std::string& lowerKey) {
  if (lowerKey.size() < 3 || lowerKey.size() > 64) return std::string();
  std::string best;
  // The limit is exclusive: 2 admits a distance of 1, and 3 admits up to 2. It then shrinks to the
  // best distance found, so on a tie the key considered first stays, and text keys come before
  // integer keys.
  size_t bestDistance = lowerKey.size() <= 5 ? 2 : 3;
  const auto consider = [&](const std::string& lower, const char* spelled) {
    const size_t distance = EditDistance(lowerKey, lower);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = spelled;
    }
  };
  for (const auto& t : kinds.texts)
    if (t.first.first == kind) consider(t.first.second, t.second->key);
  for (const auto& i : kinds.ints)
    if (i.first.first == kind) consider(i.first.second, i.second->key);
  return best;
}

// The suffix of a per-system key that is one or two slips away from a
// system's name ("linx", "window"), "" when none is.
std::string ClosestSystem(const std::string& lowerSuffix) {
  for (ClientSystem system : {ClientSystem::Windows, ClientSystem::Linux})
    if (EditDistance(lowerSuffix, SystemKeySuffix(system)) <= 2) return SystemKeySuffix(system);
  return std::string();
}

bool IsGlobalKey(const KeyKinds& kinds, const std::string& lowerKey) {
  const auto key = std::make_pair(std::string(kGlobalSection), lowerKey);
  return kinds.ints.count(key) > 0 || kinds.texts.count(key) > 0;
}

// A [global] key written KEY.SYSTEM (cg_for_system.h): its value is judged
// as KEY's would be. True when the line was dealt with here; false for a
// key with a dot whose first part is no key at all (an unknown key).
bool CheckSystemKey(SkinCheckContext& ctx, const KeyKinds& kinds, const CgLine& e) {
  std::string base, suffix;
  if (!SplitSystemKey(e.key, base, suffix) || !IsGlobalKey(kinds, AsciiLower(base))) return false;
  ClientSystem system;
  if (!SystemOfSuffix(suffix, system)) {
    const std::string closest = ClosestSystem(suffix);
    ctx.ConfigFinding(
        Severity::Warning, e.line,
        Quoted(e.key) + ": \"" + TerminalSafe(suffix) + "\" is not a system pack knows (" +
            std::string(SystemKeySuffix(ClientSystem::Windows)) + ", " +
            SystemKeySuffix(ClientSystem::Linux) + "), so no build gets this value" +
            (closest.empty() ? std::string() : "; did you mean " + Quoted(base + "." + closest) + "?"));
    return true;
  }
  if (PerSystemKeyNamed(base).empty()) {
    std::string which;
    for (const std::string& key : PerSystemKeys()) which += (which.empty() ? "" : ", ") + key;
    ctx.ConfigFinding(Severity::Warning, e.line,
                      Quoted(e.key) + ": only " + which +
                          " may be written per system; no build reads this line, write " + Quoted(base) +
                          " once for both");
    return true;
  }
  const auto key = std::make_pair(std::string(kGlobalSection), AsciiLower(base));
  auto i = kinds.ints.find(key);
  if (i != kinds.ints.end()) CheckInteger(ctx, e, *i->second);
  auto t = kinds.texts.find(key);
  if (t != kinds.texts.end()) CheckText(ctx, e, *t->second);
  return true;
}

void CheckKeys(SkinCheckContext& ctx) {
  const KeyKinds& kinds = Kinds();
  std::set<const CgLine*> superseded;
  for (const auto& d : ctx.scan.duplicates) superseded.insert(d.first);
  for (const CgLine& e : ctx.scan.entries) {
    if (superseded.count(&e)) continue;  // the reader keeps only the last one
    if (e.section.empty()) {
      ctx.ConfigFinding(Severity::Warning, e.line,
                        Quoted(e.key) + " comes before any section header: the launcher ignores it");
      continue;
    }
    const std::string kind = SectionKind(e.section);
    if (kind.empty()) continue;  // reported once per section by the model check
    if (kind == kGlobalSection && CheckSystemKey(ctx, kinds, e)) continue;
    const auto key = std::make_pair(kind, e.keyLower);
    auto i = kinds.ints.find(key);
    if (i != kinds.ints.end()) {
      CheckInteger(ctx, e, *i->second);
      continue;
    }
    auto t = kinds.texts.find(key);
    if (t != kinds.texts.end()) {
      CheckText(ctx, e, *t->second);
      continue;
    }
    const std::string known = ClosestKey(kinds, kind, e.keyLower);
    if (known.empty()) {
      ctx.ConfigFinding(Severity::Note, e.line,
                        Quoted(e.key) + " is not a key the launcher reads in [" + e.section + "]");
    } else {
      // One slip away from a real key: almost surely meant as that one.
      ctx.ConfigFinding(Severity::Warning, e.line,
                        Quoted(e.key) + " is not a key the launcher reads in [" + e.section +
                            "]; did you mean " + Quoted(known) + "?");
    }
  }
}

}  // namespace

// Needs the scan, the mark and configBytes but not a parsed configuration, so it also works on a
// file that the launcher rejects.
void CheckConfigLines(SkinCheckContext& ctx) {
  CheckMarkAndEncoding(ctx);
  CheckIgnoredLines(ctx);
  CheckKeys(ctx);
}
