// The engine command record's keys by name stay on their documented numbers.
#include <gtest/gtest.h>

#include "lmrenginedata.h"

namespace {

TEST(EngineDataLumaroKeys, EachNameKeepsItsDocumentedNumber) {
  struct Pin {
    const char* name;
    int key;
    int documented;
  } pins[] = {{"kEngineMode", EngineDataLumaro::kEngineMode, 1},
              {"kClipPath", EngineDataLumaro::kClipPath, 2},
              {"kDeckFlag", EngineDataLumaro::kDeckFlag, 3}};
  for (const Pin& pin : pins) EXPECT_EQ(pin.key, pin.documented) << pin.name;
}

}  // namespace
