// SHA-256 with the system's BCrypt (Windows 7 and later; the hash object's
// memory is ours). Defined in update_signature_win.cpp, which verifies
// updates with it; the WebView2 loader's copy on disk is checked with it too.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSha256Bytes = 32;
bool Sha256(const uint8_t* data, size_t size, uint8_t (&digest)[kSha256Bytes]);
