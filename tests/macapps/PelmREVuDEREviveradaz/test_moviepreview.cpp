// The movie-to-DPX window's preview on the simulated device: the video-output
// client, the transfer decompressor and the device's muxer in this process.
// The device is handed the sample of the frame the slider stands at, byte for
// byte as ffmpeg copies it out of the movie; "Off" in the VideoOut menu stops
// the output and choosing the output again shows the same frame; the window
// resigning main stops it; a closed window's movie is never used again.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <QSlider>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DPXAppLog.h"
#include "MyVideoOut.h"
#include "QTMovieWindow.h"
#include "dpxtesttools.h"
#include "translatortestapp.h"
#include "simdevices.h"
#include "velko.h"
#include "votestutil.h"
#include "vyxmovies.h"
#include "vyxtestenv.h"
#include "zkr4card.h"

namespace {

using dpxtest::Quote;
using dpxtest::Shell;

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 3;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

class MoviePreviewOnDevice : public votest::VideoOutputTest {
protected:
    static void SetUpTestSuite() { translatortest::EnterApplication(); }
    void SetUp() override {
        votest::VideoOutputTest::SetUp();
        // zkr4sim reads the device in another process, on the system clock;
        // the muxer's frame thread runs the output intervals on it.
        vyxsim::SetClock(nullptr);
        SetDPXAppLogSink([](const std::string&) {});
        votest::TestMuxer& m = MakeMuxer();
        m.applySettings = true;
        m.SetRecordPixels(true);
        m.SetFrameThreadEnabled(true);
        // The output lists 'R10k' under its modes only with the decompressor there.
        velko::RegisterTransferCodec();
        QLW::VO::Brisa::RegisterVideoOutput();
        m_videoOut = std::make_unique<MyVideoOut>(VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"));
        m_preview = std::make_unique<VideoOutMoviePreview>(m_videoOut.get());
    }
    void TearDown() override {
        m_preview.reset();
        m_videoOut.reset();
        SetDPXAppLogSink(nullptr);
        votest::VideoOutputTest::TearDown();
    }

    // A moving test picture in 'R10k' at 25 frames a second, and each
    // frame's sample as ffmpeg copies it out of the movie.
    bool MakeMovie(std::string* path, std::vector<std::vector<uint8_t>>* samples) {
        const std::string dir = vyxtest::MakeTempFolder("moviepreview");
        *path = dir + "/clip.mov";
        bool ok = false;
        Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v " + std::to_string(kFrames) +
                  " -c:v r10k " + Quote(*path),
              &ok);
        if (!ok)
            return false;
        const std::string raw = Shell("ffmpeg -v error -i " + Quote(*path) + " -map 0:v -c copy -f rawvideo -", &ok);
        if (!ok || raw.size() != kFrameBytes * kFrames)
            return false;
        for (int i = 0; i < kFrames; ++i)
            samples->emplace_back(raw.begin() + long(i * kFrameBytes), raw.begin() + long((i + 1) * kFrameBytes));
        return (*samples)[0] != (*samples)[1] && (*samples)[1] != (*samples)[2];
    }

    // Output intervals until the device is handed a frame; its pixels
    // (empty when none came).
    std::vector<uint8_t> NextShownFrame() {
        for (int cycle = 0; cycle < 16; ++cycle) {
            muxer->RunFrameCycle();
            std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
            for (auto it = frames.rbegin(); it != frames.rend(); ++it)
                if (it->transferred)
                    return it->pixels;
        }
        return {};
    }
    // The same after giving the window's movie its idle slices.
    std::vector<uint8_t> NextShownFrameAfterIdle() {
        for (int round = 0; round < 50; ++round) {
            QEventLoop loop;
            QTimer::singleShot(40, &loop, &QEventLoop::quit);
            loop.exec();
            std::vector<uint8_t> shown = NextShownFrame();
            if (!shown.empty())
                return shown;
        }
        return {};
    }

    // The frame the device's first output shows, saved with zkr4sim.
    std::vector<uint8_t> DeviceFrame() {
        const std::string file = vyxtest::MakeTempFolder("deviceframe") + "/frame.raw";
        if (simtest::Tool("frame " + simtest::SerialOf(DEVICE_ID_PELM4) + " 1 " + file) != 0)
            return {};
        return dpxtest::Load(file);
    }
    // Which of the samples the device's output comes to show as `wanted`
    // (a frame handed over is shown from a later interval of the device's
    // own clock): `wanted` when it does, else the last one seen, -1 for none.
    int DeviceShows(const std::vector<std::vector<uint8_t>>& samples, int wanted) {
        int seen = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<uint8_t> shown = DeviceFrame();
            const auto it = std::find(samples.begin(), samples.end(), shown);
            seen = it == samples.end() ? -1 : int(it - samples.begin());
            if (seen == wanted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return seen;
    }
    ZKR4FrameBufferFormat ChannelFormat() {
        ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
        muxer->Card()->GetFrameBufferFormat(ZKR4_CHANNEL1, &format);
        return format;
    }

    std::unique_ptr<MyVideoOut> m_videoOut;
    std::unique_ptr<VideoOutMoviePreview> m_preview;
};

TEST_F(MoviePreviewOnDevice, TheDeviceShowsTheFrameTheSliderStandsAt) {
    if (!dpxtest::Have("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is missing";
    std::string movie;
    std::vector<std::vector<uint8_t>> samples;
    ASSERT_TRUE(MakeMovie(&movie, &samples));
    ASSERT_NE(m_videoOut->instance(), 0u);

    auto* w = new QTMovieWindow(m_preview.get());
    ASSERT_TRUE(w->openFile(QString::fromStdString(movie)));
    EXPECT_FALSE(m_videoOut->running()) << "the preview waits for the window's first update";
    w->show();
    ASSERT_TRUE(w->videoOutRunning());
    ASSERT_TRUE(m_videoOut->running());
    EXPECT_EQ(m_videoOut->movie(), w->document().m_qtMovie);
    const DisplayModeRecord* chosen = m_videoOut->mode(m_videoOut->displayMode());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->width, kWidth);
    EXPECT_EQ(chosen->height, kHeight);
    EXPECT_EQ(chosen->refreshRate, 0x00190000) << "the movie's 25 frames a second";
    EXPECT_TRUE(NextShownFrame() == samples[0]) << "the first frame";
    // The board takes the words as they are, in its big-endian RGB frame buffer.
    EXPECT_EQ(ChannelFormat(), ZKR4_FBF_10BIT_DPX);
    EXPECT_EQ(DeviceShows(samples, 0), 0);

    // Each slider position reaches the device.
    for (int frame : {2, 1}) {
        SCOPED_TRACE(frame);
        w->slider()->setValue(frame);
        EXPECT_TRUE(NextShownFrame() == samples[size_t(frame)]);
        EXPECT_EQ(DeviceShows(samples, frame), frame);
    }

    // "Off" stops the output; the output again shows the same frame.
    m_videoOut->changeVideoOut(0);
    EXPECT_FALSE(m_videoOut->running());
    EXPECT_EQ(ChannelFormat(), ZKR4_FBF_10BIT_YCBCR) << "the 10-bit Y'CbCr mode's own format again";
    muxer->TakeFrames();
    EXPECT_TRUE(NextShownFrame().empty()) << "nothing reaches the device while off";
    m_videoOut->changeVideoOut(1);
    EXPECT_TRUE(m_videoOut->running());
    EXPECT_TRUE(NextShownFrameAfterIdle() == samples[1]);

    // Another display mode: output restarts in it with the same frame.
    int other = 0;
    for (int n = 1; n <= m_videoOut->numDisplayModes() && other == 0; ++n) {
        const DisplayModeRecord* mode = m_videoOut->mode(n);
        if (n != m_videoOut->displayMode() && mode->width == kWidth && mode->height == kHeight &&
            mode->refreshRate == chosen->refreshRate &&
            std::count(mode->decompressorTypes, mode->decompressorTypes + 40, VyxFourCC("R10k")) > 0)
            other = n;
    }
    ASSERT_GT(other, 0);
    m_videoOut->changeDisplayMode(other);
    EXPECT_EQ(m_videoOut->displayMode(), other);
    EXPECT_TRUE(NextShownFrameAfterIdle() == samples[1]);

    // Resigning main stops the output and keeps the mode; becoming main
    // starts it again in that mode at the frame it stood at.
    w->windowDidResignMain();
    EXPECT_FALSE(w->videoOutRunning());
    EXPECT_FALSE(m_videoOut->running());
    w->windowDidBecomeMain();
    EXPECT_TRUE(m_videoOut->running());
    EXPECT_EQ(m_videoOut->displayMode(), other);
    EXPECT_TRUE(NextShownFrame() == samples[1]);

    // Closed, the window's movie is forgotten: choosing the output again
    // has nothing to play.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_videoOut->running());
    EXPECT_EQ(m_videoOut->movie(), nullptr);
    m_videoOut->changeVideoOut(0);
    m_videoOut->changeVideoOut(1);
    muxer->TakeFrames();
    QApplication::processEvents();
    EXPECT_TRUE(NextShownFrame().empty());
}

}  // namespace
