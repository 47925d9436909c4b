// Every video format of the SDK's format table can be offered on a
// simulated input, at the SDK's frame rate and raster.
#include <gtest/gtest.h>

#include "simdevices.h"
#include "simmodels.h"
#include "zkr4utils.h"

namespace {

TEST(SimFormats, EveryFormatOfTheSdkCanBeOnAnInput) {
    simtest::InstallDefaultDevices();
    for (int n = 1; n < ZKR4_FORMAT_END; ++n) {
        ZKR4VideoFormat format = ZKR4VideoFormat(n);
        if (GetDisplayWidth(format) == 0)
            continue;  // a number the SDK's table leaves out
        SCOPED_TRACE(n);
        const vyxsim::SimFormat* f = vyxsim::FormatByNumber(uint32_t(n));
        ASSERT_NE(f, nullptr);
        // Level B carries 1080p 50 to 60 as two streams at the interlaced rate.
        if (!IsVideoFormatB(format)) {
            EXPECT_EQ(f->rate, uint32_t(GetZKR4FrameRateFromVideoFormat(format)));
        }
        EXPECT_EQ(vyxsim::FormatByName(f->name), f);
        // Quad rasters are four 1920- or 2048-wide quarters.
        bool quad = GetDisplayHeight(format) == 2160;
        EXPECT_EQ(f->geometry >= 16, quad) << f->name;
        if (quad) {
            EXPECT_EQ(f->geometry, GetDisplayWidth(format) == 4096 ? 17u : 16u) << f->name;
        }
        EXPECT_TRUE(simtest::SetInput(0, 0, uint32_t(n)));
    }
    const vyxsim::SimFormat* uhd = vyxsim::FormatByName("2160p5994");
    ASSERT_NE(uhd, nullptr);
    EXPECT_EQ(uhd->number, uint32_t(ZKR4_FORMAT_4x1920x1080p_5994));
}

}  // namespace
