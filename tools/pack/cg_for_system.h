#pragma once
// cg.txt as `pack` writes it into one client: in GBK, the code page both
// launchers read it in, and with the settings meant for that client's
// system.
//
// One skin folder serves both clients. A few [global] keys (the update
// server and paths, which name a different build per system) may be written
// once more with the system's name after a dot, `exeUrl.windows=` and
// `exeUrl.linux=`; packing for one system turns that system's line into the
// plain key and sets aside (comments out) the plain line and the other
// system's. The clients keep reading plain keys only, so a skin without such
// keys packs exactly as before, and a packed file says itself what was
// resolved: each set-aside line starts with kSetAsideMark.

#include <cstdint>
#include <string>
#include <vector>

enum class ClientSystem { Windows, Linux };

// "windows" / "linux": the suffix of the per-system keys.
const char* SystemKeySuffix(ClientSystem system);
// "Windows" / "Linux", for messages.
const char* SystemDisplayName(ClientSystem system);

// The [global] keys that may be written per system, spelled as documented.
const std::vector<std::string>& PerSystemKeys();

// "exeUrl.linux" gives base "exeUrl" and suffix "linux" (lower case); false
// for a key without a dot or with nothing on one side of the last one.
bool SplitSystemKey(const std::string& key, std::string& base, std::string& lowerSuffix);
// The system a lower-case suffix names; false for any other word.
bool SystemOfSuffix(const std::string& lowerSuffix, ClientSystem& system);
// The documented spelling of a per-system base key, "" when base is none.
std::string PerSystemKeyNamed(const std::string& base);

// What a set-aside line starts with, followed by the system's suffix, ": "
// and the line as the operator wrote it.
constexpr char kSetAsideMark[] = ";launcher-pack ";

struct ResolvedSystemKey {
  std::string key;      // the plain key it became, as documented ("exeUrl")
  std::string written;  // as written in the file ("exeUrl.linux")
  int line = 0;
};

struct SystemConfigText {
  std::vector<uint8_t> text;  // same lines as the input, line ends kept
  std::vector<ResolvedSystemKey> resolved;
  std::vector<int> setAside;  // lines now commented out
};

// cg.txt for the client of `system`; lines keep their numbers.
SystemConfigText ResolveSystemKeys(const std::vector<uint8_t>& text, ClientSystem system);

// The lines a packed cg.txt set aside (without the mark), for `list`.
std::vector<std::string> SetAsideLines(const std::vector<uint8_t>& packedText);

// Whether the text (after a UTF-8 byte-order mark, if any) is UTF-8 holding
// at least one character beyond ASCII. GBK Chinese is almost never valid
// UTF-8 for more than a character or two.
bool LooksLikeUtf8Text(const std::vector<uint8_t>& text);

struct GbkConversion {
  std::vector<uint8_t> text;  // the GBK text, byte-order mark dropped
  bool droppedMark = false;
  // When the conversion fails: the first line holding a character with no
  // GBK form, that character (UTF-8) and its code point.
  int badLine = 0;
  std::string badCharacter;
  uint32_t badCodePoint = 0;
};

// Converts UTF-8 text line by line; false (badLine and the character set)
// when a character has no GBK form, or its GBK form does not read back as
// the same character.
bool ConvertConfigToGbk(const std::vector<uint8_t>& utf8, GbkConversion& out);

// "U+1F600", for messages.
std::string CodePointName(uint32_t codePoint);
