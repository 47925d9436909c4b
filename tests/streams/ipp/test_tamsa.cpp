// Tamsa as a program finds it: loaded by path, its primitives looked up by name.
#include "vyxippi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

namespace {

const char* const kExports[] = {
    "SwapChannels_8u_C3C4R", "SwapChannels_8u_C4C3R", "SwapChannels_8u_C3R", "SwapChannels_8u_AC4R",
    "BGRToYCbCr422_8u_C3C2R", "BGRToYCbCr422_8u_AC4C2R", "YCbCr422ToBGR_8u_C2C3R",
    "CbYCr422ToBGR_709HDTV_8u_C2C3R", "BGRToCbYCr422_709HDTV_8u_C3C2R", "BGRToCbYCr422_709HDTV_8u_AC4C2R",
    "BGRToCbYCr422_8u_AC4C2R", "YCbCr422ToBGR_8u_C2C4R", "CbYCr422ToBGR_709HDTV_8u_C2C4R",
    "CbYCr422ToBGR_8u_C2C4R", "GammaFwd_8u_C3R", "GammaInv_8u_C3R", "GammaFwd_8u_AC4R", "GammaInv_8u_AC4R",
    "GammaFwd_8u_C3IR", "GammaInv_8u_C3IR", "GammaFwd_8u_AC4IR", "GammaInv_8u_AC4IR",
    "YCrCb420ToCbYCr422_8u_P3C2R", "YCrCb420ToYCbCr422_8u_P3C2R", "YCbCr422ToYCrCb420_8u_C2P3R",
    "CbYCr422ToYCrCb420_8u_C2P3R", "ResizeYUV422_8u_C2R", "ResizeSqrPixel_8u_AC4R", "ResizeSqrPixel_8u_C4R",
    "ResizeSqrPixel_8u_C3R", "ResizeGetBufSize", "Mirror_8u_C3R", "Mirror_8u_C4R", "Mirror_8u_C3IR",
    "Mirror_8u_C4IR", "WarpPerspective_8u_C3R", "WarpPerspective_8u_C4R", "ImageJaehne_8u_AC4R",
    "ImageRamp_8u_AC4R", "QualityIndex_8u32f_C1R", "QualityIndex_8u32f_C3R", "QualityIndex_8u32f_AC4R",
    "CopyManaged_8u_C1R", "CFAToRGB_8u_C1C3R", "CFAToRGB_16u_C1C3R",
};

class Tamsa : public testing::Test {
protected:
  void SetUp() override {
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so names must be looked up
    // through m_lib and the direct ippi calls below do not bind to this library. RTLD_LAZY leaves
    // functions unbound until they are first called.
    m_lib = dlopen(VYX_TAMSA_PATH, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(m_lib, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp has failed, and then there is no handle to
    // close.
    if (m_lib) dlclose(m_lib);
  }
  // F is a function type, not a pointer, so decltype of a declared primitive can be passed as it
  // stands. Nothing checks the exported symbol against that signature, and an absent name gives
  // null, so callers assert on the result before calling.
  template <typename F>
  F* Get(const char* name) {
    return reinterpret_cast<F*>(dlsym(m_lib, name));
  }
  void* m_lib = nullptr;
};

TEST_F(Tamsa, ExportsEveryPrimitiveAndTheEntryPointsUnderTheirPlainNames) {
  // The count is pinned so that a name dropped from the table fails here instead of quietly going
  // unchecked.
  EXPECT_EQ(sizeof kExports / sizeof kExports[0], 45u);
  for (const char* name : kExports) EXPECT_NE(dlsym(m_lib, name), nullptr) << name;
  auto load = Get<void()>("tamsa_load");
  auto unload = Get<void()>("tamsa_unload");
  ASSERT_NE(load, nullptr);
  ASSERT_NE(unload, nullptr);
  load();
  unload();
  // The primitives themselves stay inside.
  EXPECT_EQ(dlsym(m_lib, "ippiMirror_8u_C4R"), nullptr);
  // The same function under its C++ mangled name, in case it is exported without C linkage.
  EXPECT_EQ(dlsym(m_lib, "_Z17ippiMirror_8u_C4RPKhiPhi8IppiSize8IppiAxis"), nullptr);
}

TEST_F(Tamsa, ForwardsArgumentsAndAnswersThePrimitivesStatus) {
  std::vector<Ipp8u> src(8 * 4 * 4), ours(src.size()), direct(src.size());
  // The values wrap at 256 (i = 20 gives 260, stored as 4), but 13 is odd, so all 128 bytes differ
  // and a misplaced pixel cannot pass unseen.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<Ipp8u>(i * 13);
  auto mirror = Get<decltype(ippiMirror_8u_C4R)>("Mirror_8u_C4R");
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror(src.data(), 32, ours.data(), 32, {8, 4}, ippAxsBoth), ippStsNoErr);
  ASSERT_EQ(ippiMirror_8u_C4R(src.data(), 32, direct.data(), 32, {8, 4}, ippAxsBoth), ippStsNoErr);
  EXPECT_EQ(ours, direct);
  EXPECT_EQ(mirror(nullptr, 32, ours.data(), 32, {8, 4}, ippAxsBoth), ippStsNullPtrErr);
  EXPECT_EQ(mirror(src.data(), 32, ours.data(), 32, {0, 4}, ippAxsBoth), ippStsSizeErr);

  // Doubles, rectangles and a trailing buffer arrive in order.
  auto resize = Get<decltype(ippiResizeSqrPixel_8u_C4R)>("ResizeSqrPixel_8u_C4R");
  auto bufSize = Get<decltype(ippiResizeGetBufSize)>("ResizeGetBufSize");
  ASSERT_NE(resize, nullptr);
  ASSERT_NE(bufSize, nullptr);
  int size = 0;
  // The work buffer depends on both rectangles, the channel count and the interpolation, so these
  // must match the resize call that uses it.
  ASSERT_EQ(bufSize({0, 0, 8, 4}, {0, 0, 4, 2}, 4, IPPI_INTER_LINEAR, &size), ippStsNoErr);
  std::vector<Ipp8u> buf(static_cast<size_t>(size));
  std::vector<Ipp8u> small(4 * 2 * 4, 0), smallDirect(small.size(), 0);
  // Halving 8 by 4 pixels gives 4 by 2, with a destination row of 4 pixels times 4 bytes, hence
  // the step of 16.
  EXPECT_EQ(resize(src.data(), {8, 4}, 32, {0, 0, 8, 4}, small.data(), 16, {0, 0, 4, 2}, 0.5, 0.5, 0, 0,
                   IPPI_INTER_LINEAR, buf.data()),
            ippStsNoErr);
  ippiResizeSqrPixel_8u_C4R(src.data(), {8, 4}, 32, {0, 0, 8, 4}, smallDirect.data(), 16, {0, 0, 4, 2}, 0.5, 0.5, 0,
                            0, IPPI_INTER_LINEAR, buf.data());
  EXPECT_EQ(small, smallDirect);
  // 77 is no interpolation mode, and the error shows that the argument just before the buffer
  // reaches the primitive.
  EXPECT_EQ(resize(src.data(), {8, 4}, 32, {0, 0, 8, 4}, small.data(), 16, {0, 0, 4, 2}, 0.5, 0.5, 0, 0, 77,
                   buf.data()),
            ippStsInterpolationErr);

  auto ramp = Get<decltype(ippiImageRamp_8u_AC4R)>("ImageRamp_8u_AC4R");
  ASSERT_NE(ramp, nullptr);
  // Each row holds offset plus slope times its index, so row 3 is 3 + 2 * 3 = 9. Swapped floats
  // would give 2 + 3 * 3 = 11.
  ASSERT_EQ(ramp(ours.data(), 32, {8, 4}, 3.0f, 2.0f, ippAxsVertical), ippStsNoErr);
  EXPECT_EQ(ours[3 * 32], 9);
}

}  // namespace
