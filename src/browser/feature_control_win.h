// Writing the feature controls of feature_control.h for this executable.
#pragma once

#include <cstdint>

// Sets each planned value under the running executable's file name, and
// only where it differs from what is there. Failures (a key the user may
// not write, a registry policy) are ignored: the control then renders as it
// would have anyway, and start-up goes on.
void ApplyBrowserFeatureControls(int32_t browserMode, int32_t gpuRendering);
