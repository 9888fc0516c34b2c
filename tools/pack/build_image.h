#pragma once
// Another build's executable as the operator's commands read it (sign,
// verify, update-check, list): its bytes, its executable layout (PE or ELF) and its
// configuration, read by the launcher's own start-up code
// (LauncherConfig::LoadBuildImage), so that "the build's updateKey" here is
// the key that build's clients will hold.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/launcher_config.h"
#include "executable_file.h"

struct LoadedBuild {
  std::vector<uint8_t> image;  // the config below points into these bytes
  ExecutableInfo exe;
  LauncherConfig config;
};

// False with why when the file cannot be read or a start-up of it would
// stop before its settings are known (no archive, no cg.txt, linkCount < 1).
bool LoadBuild(const std::string& path, LoadedBuild& build, std::string& why);

// The settings of the self-update as the client uses them: server and port,
// the two URLs built exactly as the client builds them, the version and the
// fingerprint of updateKey. Lines indented by two blanks.
std::string DescribeUpdateSettings(const GlobalSettings& settings);

// The first 16 hex digits of SHA-256 over the key text (blanks around it
// dropped, as the client reads it): short enough to compare by eye, and the
// same whatever line end the text was pasted with. "" for an empty text.
std::string KeyFingerprint(const std::string& publicKeyText);

// SHA-256 with the platform's cryptography (OpenSSL natively, BCrypt on
// Windows). False when that fails.
bool Sha256(const uint8_t* data, size_t size, std::array<uint8_t, 32>& digest);

// The subject of the signer of an Authenticode signature: certificateTable
// is the WIN_CERTIFICATE the security directory points at. "" when it holds
// no PKCS#7 signed data that names a signer; "(subject not read by the
// Windows build)" there.
std::string AuthenticodeSigner(const uint8_t* certificateTable, size_t size);
