// The browser control's feature controls for our own executable.
//
// Without being told otherwise, the system's web browser control renders
// every page in an old document mode (IE7 standards) unless the page asks
// for more, and without hardware rendering; canvas, WebGL and most of what a
// game page of this decade uses are missing there. Windows lets a program
// choose both for its own executable name under the current user, no
// administrator rights needed: values named after the executable in two
// subkeys of HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl:
//     FEATURE_BROWSER_EMULATION   the document mode (e.g. 11001)
//     FEATURE_GPU_RENDERING       1 or 0
// They take effect for controls created after they are written.
#pragma once

#include <cstdint>
#include <vector>

constexpr char kFeatureControlKey[] = "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";

struct FeatureValue {
  const char* feature;  // subkey of kFeatureControlKey
  uint32_t value;       // the DWORD to hold under the executable's name
};

// What to write for the [global] settings browserMode and gpuRendering:
// the emulation mode unless browserMode is 0 (the player's own setting, if
// any, is left alone; a negative mode is no mode either), and hardware
// rendering on for any non-zero gpuRendering, off for 0.
std::vector<FeatureValue> PlanFeatureControls(int32_t browserMode, int32_t gpuRendering);
