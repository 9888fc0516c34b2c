/*
 * Checks which browser feature values are planned for a given browser mode and rendering setting,
 * by comparing the plan as text.
 */
#include "browser/feature_control.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Flattens the plan into one string, so a single comparison covers names, values, order and the
// absence of extra entries.
std::string Describe(const std::vector<FeatureValue>& plan) {
  std::string text;
  for (const FeatureValue& v : plan) text += std::string(v.feature) + "=" + std::to_string(v.value) + ";";
  return text;
}

TEST(PlanFeatureControls, ModeUnlessZeroAndRenderingAsAskedFor) {
  struct Case {
    int32_t browserMode;
    int32_t gpuRendering;
    const char* plan;
  };
  // A mode of zero or below leaves the emulation entry out altogether, while the rendering entry
  // stays in each row. A rendering value of 7 is planned as 1.
  const Case cases[] = {
      {11001, 1, "FEATURE_BROWSER_EMULATION=11001;FEATURE_GPU_RENDERING=1;"},
      {9000, 0, "FEATURE_BROWSER_EMULATION=9000;FEATURE_GPU_RENDERING=0;"},
      {0, 1, "FEATURE_GPU_RENDERING=1;"},   // the player's own mode stays
      {-1, 1, "FEATURE_GPU_RENDERING=1;"},  // no mode is negative
      {11001, 7, "FEATURE_BROWSER_EMULATION=11001;FEATURE_GPU_RENDERING=1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    EXPECT_EQ(Describe(PlanFeatureControls(c.browserMode, c.gpuRendering)), c.plan);
  }
}

}  // namespace
