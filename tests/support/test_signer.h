// Signs files for the update tests the way launcher-pack sign does, with a
// key whose private half the tests carry (tests/e2e/fixtures), through the
// system's BCrypt: the launcher under test then verifies a signature made
// over the very bytes a test has just packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestSigningKey {
  std::vector<uint8_t> d;  // private scalar, 32 bytes big-endian
  std::string publicText;  // "P256:..." as updateKey holds it
};

// Reads "d=<hex>" and "public=<text>" lines ('#' lines are comments).
bool ReadTestSigningKey(const std::string& fileText, TestSigningKey* key);

// The text of a signature file over data ("P256-SHA256:..." and LF), or ""
// when BCrypt refused.
std::string SignForTest(const TestSigningKey& key, const std::vector<uint8_t>& data);
