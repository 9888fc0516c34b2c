/*
 * Turns two settings into registry values: 11001 and 2 plan 11001 and 1; 0 and 0 plan only a 0.
 */
#include "browser/feature_control.h"

std::vector<FeatureValue> PlanFeatureControls(int32_t browserMode, int32_t gpuRendering) {
  std::vector<FeatureValue> plan;
  if (browserMode > 0) plan.push_back({"FEATURE_BROWSER_EMULATION", static_cast<uint32_t>(browserMode)});
  plan.push_back({"FEATURE_GPU_RENDERING", gpuRendering != 0 ? 1u : 0u});
  return plan;
}
