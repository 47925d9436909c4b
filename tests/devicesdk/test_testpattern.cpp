// Test patterns and pictures into frame memory of the simulated driver: the
// settings, the picture-buffer path, sizes against the frame for every
// pixel format, and failed or refused transfers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simclock.h"
#include "simdmahooks.h"
#include "simregs.h"
#include "testpatternsupport.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"
#include "zkr4testpattern.h"

namespace {

using tpsupport::PatternCard;

// The card is not opened: the settings and the list of names exist without a device.
TEST(TestPatternSettings, DefaultsListAndMask) {
    CZKR4TestPattern card;
    // The position in this list is the pattern's number, as passed to DownloadTestPattern, so the
    // order is part of what is checked.
    const char* names[13] = {"100% ColorBars", "75% ColorBars", "Ramp",       "Multiburst",     "Linesweep",
                             "Check Field",    "Flat Field",    "Multi Pattern", "Black",       "Border",
                             "Slant Ramp",     "Vertical Sweep", "Zone Plate"};
    ASSERT_EQ(card.GetTestPatternList().size(), 13u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_STREQ(card.GetTestPatternList()[size_t(i)], names[i]);
        // The first eight names also head the entries of the segment table and must agree with it.
        // Patterns 8 to 12 are compared with the names above alone.
        if (i < 8) {
            EXPECT_EQ(card.GetTestPatternList()[size_t(i)], CZKR4TestPattern::ZKR4TestPatternSegments[i].name);
        }
    }
    EXPECT_EQ(card.GetSignalMask(), 7);
    EXPECT_EQ(card.GetTestPatternFrameBufferFormat(), ZKR4_FBF_10BIT_YCBCR);
    EXPECT_FALSE(card.GetDualLinkTestPatternOutputEnable());
    EXPECT_TRUE(card.GetTestPatternDMAEnable());
    EXPECT_TRUE(card.GetEnableFlipFlipPage());
    EXPECT_FALSE(card.GetAutoRouteOnBroda2());
    EXPECT_EQ(card.GetClientDownloadBuffer(), nullptr);

    // Only the low three bits are kept: 0x0F & 7 is 7, and 8 & 7 is 0. The second value shows that
    // the mask is cut down and not refused, as a refusal would have left 7.
    card.SetSignalMask(0x0F);
    EXPECT_EQ(card.GetSignalMask(), 7);
    card.SetSignalMask(8);
    EXPECT_EQ(card.GetSignalMask(), 0);

    // Channels 8 and -1 are out of range and ignored, so the last valid channel stays selected.
    card.SetChannel(ZKR4_CHANNEL4);
    card.SetChannel(ZKR4Channel(8));
    card.SetChannel(ZKR4Channel(-1));
    EXPECT_EQ(card.GetChannel(), ZKR4_CHANNEL4);

    // A second Init appends the names again; the first entries keep the numbers.
    card.Init();
    // 13 names from construction and 13 more from this call. Entry 12 is still the Zone Plate, so
    // numbers below 13 keep their meaning.
    EXPECT_EQ(card.GetTestPatternList().size(), 26u);
    EXPECT_STREQ(card.GetTestPatternList()[12], "Zone Plate");
}

// With false the wave swings 285 either side of 502, giving 787 and 217 at plus and minus a
// quarter turn. With true it swings 291 around 512, giving 803 and 221.
TEST(TestPatternSettings, SineSamples) {
    CZKR4TestPattern card;
    EXPECT_EQ(card.MakeSineWaveVideo(0, false), 502);
    EXPECT_EQ(card.MakeSineWaveVideo(3.1415926535898 / 2, false), 787);
    EXPECT_EQ(card.MakeSineWaveVideo(-3.1415926535898 / 2, true), 221);
    EXPECT_EQ(card.MakeSineWaveVideo(3.1415926535898 / 2, true), 803);
    EXPECT_EQ(card.MakeSineWaveVideo(-3.1415926535898 / 2, false), 217);
}

// Adds nothing to the shared fixture, which supplies the card as well as Open, Fill and ReadFrame;
// it gives these tests their own suite name.
class PictureBuffer : public tpsupport::PatternFixture {};

// The size is row bytes times height. A 10-bit YCbCr row is rounded up to blocks of 48 pixels in
// 128 bytes: 1280 pixels need 27 blocks, so 3456 bytes, and 4096 need 86, so 11008. The 2048x1112
// raster still counts 1080 picture lines. Combinations without a layout give size 0, with the
// width and row bytes 0 too.
TEST_F(PictureBuffer, SizesOfWideAndQuadRasters) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_1080i_5994));
    struct Case {
        ZKR4FrameGeometry geometry;
        ZKR4Standard standard;
        ZKR4FrameBufferFormat format;
        uint32_t width, height, rowBytes, size;
    } cases[] = {
        {ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, ZKR4_FBF_10BIT_YCBCR, 1920, 1080, 5120, 5529600},
        {ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_10BIT_YCBCR, 3840, 2160, 10240, 22118400},
        {ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_10BIT_YCBCR, 4096, 2160, 11008, 23777280},
        {ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_48BIT_RGB, 4096, 2160, 24576, 53084160},
        {ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_24BIT_BGR, 3840, 2160, 11520, 24883200},
        {ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_10BIT_YCBCR_DPX, 0, 0, 0, 0},
        {ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_8BIT_DVCPRO, 0, 1080, 0, 0},
        {ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, ZKR4_FBF_8BIT_YCBCR, 2048, 1080, 4096, 4423680},
        {ZKR4_FG_2048x1112, ZKR4_STANDARD_1080, ZKR4_FBF_ARGB, 2048, 1080, 8192, 8847360},
        {ZKR4_FG_1280x720, ZKR4_STANDARD_720, ZKR4_FBF_10BIT_YCBCR, 1280, 720, 3456, 2488320},
        {ZKR4_FG_720x486, ZKR4_STANDARD_525, ZKR4_FBF_8BIT_YCBCR_YUY2, 720, 486, 1440, 699840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "geometry " << c.geometry << " format " << c.format);
        // Standard and geometry are set directly, apart from the video format given to Open, and
        // have to be in place before the size is asked for.
        ASSERT_TRUE(card.SetStandard(c.standard));
        ASSERT_TRUE(card.SetFrameGeometry(c.geometry));
        card.SetTestPatternFrameBufferFormat(c.format);
        // The results start at 1, so an expected 0 proves that the call wrote it. The call without
        // arguments further down shows that the pointers may be left out.
        uint32_t w = 1, h = 1, rb = 1, first = 1;
        EXPECT_EQ(card.GetPatternBufferSize(&w, &h, &rb, &first), c.size);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(rb, c.rowBytes);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(card.GetPatternBufferSize(), c.size);
    }
}

// The settings model's road: channel, format, DMA, size, download.
TEST_F(PictureBuffer, ModelPathLandsInTheAccessFrameAndFlips) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    for (bool dma : {true, false}) {
        SCOPED_TRACE(dma ? "dma" : "mapped");
        // The download goes to the access frame, here 5, and then swaps the two: frame 5 becomes
        // the output and the former output, 4, the next access frame. Both are set again on each
        // pass because the first pass leaves them swapped.
        ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL2, 5, false));
        ASSERT_TRUE(card.SetOutputFrame(ZKR4_CHANNEL2, 4));
        card.SetChannel(ZKR4_CHANNEL2);
        card.SetTestPatternFrameBufferFormat(ZKR4_FBF_8BIT_YCBCR);
        card.SetTestPatternDMAEnable(dma);
        uint32_t w = 0, h = 0, rb = 0;
        const uint32_t size = card.GetPatternBufferSize(&w, &h, &rb);
        ASSERT_EQ(size, 1920u * 2 * 1080);
        // The picture differs between the passes, so what the DMA pass left in frame 5 cannot
        // satisfy the check of the mapped pass.
        std::vector<uint32_t> picture = tpsupport::Noise(size / 4, dma ? 1 : 2);
        // A size of 0 stands for the full pattern size, and the read-back below confirms that all
        // of it arrived.
        EXPECT_TRUE(card.DownloadTestPatternBuffer(picture.data(), 0));
        uint32_t output = 0, access = 0;
        card.GetOutputFrame(ZKR4_CHANNEL2, &output);
        card.GetPCIAccessFrame(ZKR4_CHANNEL2, &access);
        EXPECT_EQ(output, 5u);
        EXPECT_EQ(access, 4u);
        // Starts as a format other than the expected one. The download itself has to program the
        // channel with the pattern's pixel format.
        ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
        card.GetFrameBufferFormat(ZKR4_CHANNEL2, &format);
        EXPECT_EQ(format, ZKR4_FBF_8BIT_YCBCR);
        std::vector<uint32_t> back = ReadFrame(5, size);
        EXPECT_TRUE(back == picture);
    }
}

TEST_F(PictureBuffer, TallRasterPutsThePictureBelowTheVancLines) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    ASSERT_TRUE(card.SetFrameGeometry(ZKR4_FG_1920x1112));
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 3, false));
    // The pattern size leaves out the 32 extra lines of the 1112-line raster. At 5120 bytes a line
    // they take 163840 bytes, which is where the picture has to start in the frame.
    const uint32_t size = card.GetPatternBufferSize();
    ASSERT_EQ(size, 5120u * 1080);
    std::vector<uint32_t> picture = tpsupport::Noise(size / 4, 3);
    // A known fill makes any write into the lines above the picture visible.
    Fill(3, 0xA5A5A5A5u);
    EXPECT_TRUE(card.DownloadTestPatternBuffer(picture.data(), size));
    std::vector<uint32_t> back = ReadFrame(3, 163840 + size);
    for (uint32_t i = 0; i < 163840 / 4; ++i)
        ASSERT_EQ(back[i], 0xA5A5A5A5u) << i;
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), back.begin() + 163840 / 4));
}

// Every pixel format at SD, HD, 2K and both quad rasters: the pattern
// buffer either fits the channel's frame and arrives whole, or is refused;
// nothing lands past the frame.
TEST_F(PictureBuffer, EveryFormatFitsItsFrameOrIsRefused) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_1080i_5994));
    const ZKR4VideoFormat formats[] = {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_1080i_5994,
                                       ZKR4_FORMAT_1080p_2K_2400, ZKR4_FORMAT_4x1920x1080p_2997,
                                       ZKR4_FORMAT_4x2048x1080p_2997};
    for (ZKR4VideoFormat vf : formats) {
        ASSERT_TRUE(card.SetVideoFormat(vf));
        // Runs through every pixel format number, including those without a pattern layout. Their
        // size is 0, and the download then has to be refused.
        for (int f = 0; f < ZKR4_FBF_NUMFRAMEBUFFERFORMATS; ++f) {
            SCOPED_TRACE(testing::Message() << "video format " << vf << " pixel format " << f);
            card.SetChannel(ZKR4_CHANNEL1);
            card.SetTestPatternFrameBufferFormat(ZKR4FrameBufferFormat(f));
            card.SetTestPatternDMAEnable(true);
            // The frame size depends on the pixel format of the channel, so this has to come
            // before GetFrameBufferSize for the limit to belong to the format under test.
            ASSERT_TRUE(card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4FrameBufferFormat(f), true));
            const uint32_t frameSize = card.GetFrameBufferSize();
            const uint32_t size = card.GetPatternBufferSize();
            // Rounds the size up to whole words and adds one, so that data() points to real
            // storage even when the size is 0.
            std::vector<uint32_t> picture = tpsupport::Noise((size + 3) / 4 + 1, uint32_t(f));
            // Set again for each format, because a successful download swaps the access frame with
            // the output frame and the next picture would land elsewhere.
            ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 1, false));
            const bool ok = card.DownloadTestPatternBuffer(picture.data(), size);
            // A size of 0 asks for the default, which is 0 again for a format without a layout, so
            // both readings end in a refusal. The call after this one passes four bytes more than
            // the frame holds, and picture may be shorter than that, so it has to be turned down
            // before the data is read.
            EXPECT_EQ(ok, size != 0 && size <= frameSize);
            // One byte too many for the frame is refused.
            EXPECT_FALSE(card.DownloadTestPatternBuffer(picture.data(), frameSize + 4));
            if (ok) {
                std::vector<uint32_t> back = ReadFrame(1, size);
                EXPECT_TRUE(std::equal(back.begin(), back.end(), picture.begin()));
            }
        }
    }
}

// A card opened on a device already in a quad raster sizes its frames for
// that raster, so a 4096x2160 picture fits.
TEST_F(PictureBuffer, ReopenedQuadRasterKeepsItsFrameSize) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_4x2048x1080p_2997));
    const uint32_t quadSize = card.GetFrameBufferSize();
    EXPECT_EQ(quadSize, ZKR4DeviceGetFrameBufferSize(DEVICE_ID_PELM4, ZKR4_FG_4x2048x1080, ZKR4_FBF_10BIT_YCBCR));
    // Taken before Close, while the card still refers to its device.
    const uint16_t index = card.GetIndexNumber();
    card.Close();
    ASSERT_TRUE(card.Open(index));
    // The reopened card has to derive the size from the raster the device is already in, since no
    // video format is set after Open. The picture below takes 11008 * 2160 = 23777280 bytes.
    EXPECT_EQ(card.GetFrameBufferSize(), quadSize);
    const uint32_t size = card.GetPatternBufferSize();
    ASSERT_EQ(size, 11008u * 2160);
    std::vector<uint32_t> picture = tpsupport::Noise(size / 4, 6);
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 2, false));
    EXPECT_TRUE(card.DownloadTestPatternBuffer(picture.data(), 0));
    EXPECT_TRUE(ReadFrame(2, size) == picture);
}

TEST_F(PictureBuffer, MappedCopyStaysInsideItsFrame) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_720p_5994));
    // Turns DMA off so that the copy goes through mapped memory, where the card has to apply the
    // frame limit as well.
    card.SetTestPatternDMAEnable(false);
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 2, false));
    const uint32_t frameSize = card.GetFrameBufferSize();
    // Frame 3 follows the target frame 2, so bytes that run over the end would overwrite this
    // fill.
    Fill(3, 0x5A5A5A5Au);
    // 1024 extra words are 4096 bytes, so the oversized request below is fully backed by the
    // source and its refusal rests on the frame size alone.
    std::vector<uint32_t> big = tpsupport::Noise(frameSize / 4 + 1024, 9);
    EXPECT_FALSE(card.DownloadTestPatternBuffer(big.data(), frameSize + 4096));
    // Selects frame 2 again, so that the second copy lands there whatever the refused call did to
    // the access frame.
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 2, false));
    EXPECT_TRUE(card.DownloadTestPatternBuffer(big.data(), frameSize));
    std::vector<uint32_t> next = ReadFrame(3, 4096);
    for (uint32_t word : next)
        ASSERT_EQ(word, 0x5A5A5A5Au);
    std::vector<uint32_t> mine = ReadFrame(2, frameSize);
    EXPECT_TRUE(std::equal(mine.begin(), mine.end(), big.begin()));
}

TEST_F(PictureBuffer, FailedOrRefusedTransfersAnswerFalse) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    const uint32_t size = card.GetPatternBufferSize();
    std::vector<uint32_t> picture = tpsupport::Noise(size / 4, 4);
    // Arms a single failure. The first transfer uses it up and answers false, and the same call
    // right after it succeeds, so a failed transfer leaves the card usable.
    vyxsim::FailNextDmas(1);
    EXPECT_FALSE(card.DownloadTestPatternBuffer(picture.data(), 0));
    EXPECT_TRUE(card.DownloadTestPatternBuffer(picture.data(), 0));
    EXPECT_FALSE(card.DownloadTestPatternBuffer(nullptr, 0));

    vyxsim::FailNextDmas(1);
    // Pattern 0 comes from the segment table and pattern 12, the Zone Plate, lies beyond its eight
    // named entries, so a failed transfer is checked for both kinds.
    EXPECT_FALSE(card.DownloadTestPattern(uint16_t(0)));
    EXPECT_TRUE(card.DownloadTestPattern(uint16_t(0)));
    vyxsim::FailNextDmas(1);
    EXPECT_FALSE(card.DownloadTestPattern(uint16_t(12)));

    // A pixel format without a layout has no pattern size.
    card.SetTestPatternFrameBufferFormat(ZKR4_FBF_PRORES);
    EXPECT_EQ(card.GetPatternBufferSize(), 0u);
    EXPECT_FALSE(card.DownloadTestPatternBuffer(picture.data(), 0));
    // Clears any failure still armed, so that it cannot hit a transfer of a later test.
    vyxsim::FailNextDmas(0);
}

TEST_F(PictureBuffer, RenderPictureBufferProgramsTheChannel) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    // Turned off first, so that the check for DMA below shows that rendering switches it on by
    // itself.
    card.SetTestPatternDMAEnable(false);
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL2, 6, false));
    // One word per pixel, as ARGB takes four bytes: 1920 * 4 gives the 7680 row bytes passed
    // below.
    std::vector<uint32_t> picture = tpsupport::Noise(1920 * 1080, 5);
    EXPECT_TRUE(card.RenderTestPatternBuffer(ZKR4_CHANNEL2, reinterpret_cast<uint8_t*>(picture.data()),
                                             ZKR4_FORMAT_1080i_5994, ZKR4_FBF_ARGB, 1920, 1080, 7680));
    EXPECT_EQ(card.GetChannel(), ZKR4_CHANNEL2);
    EXPECT_EQ(card.GetTestPatternFrameBufferFormat(), ZKR4_FBF_ARGB);
    EXPECT_TRUE(card.GetTestPatternDMAEnable());
    // Starts at 1, so that reading 0 proves the getter filled it in.
    ZKR4Mode mode = ZKR4Mode(1);
    card.GetMode(ZKR4_CHANNEL2, &mode);
    EXPECT_EQ(mode, ZKR4Mode(0));
    std::vector<uint32_t> back = ReadFrame(6, 1920 * 1080 * 4);
    EXPECT_TRUE(back == picture);
    // Channel 9 is out of range, and the call has to answer false even though the picture is
    // valid.
    EXPECT_FALSE(card.RenderTestPatternBuffer(ZKR4Channel(9), reinterpret_cast<uint8_t*>(picture.data()),
                                              ZKR4_FORMAT_1080i_5994, ZKR4_FBF_ARGB, 0, 0, 0));
}

}  // namespace
