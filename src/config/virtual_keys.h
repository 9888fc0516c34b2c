// The Windows virtual-key codes that the portable key rules of the login and
// game windows look at, under our own names, so that those rules need no
// <windows.h>. F1 to F12 are also what a shortCut setting of 1 to 12 names.
#pragma once

#include <cstdint>

constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkF12 = 0x7B;
