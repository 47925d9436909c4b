// Sequences made by ffmpeg, ImageMagick and oiiotool become movies whose
// samples are each file's pixel data: ffprobe shows tag, frame count, rate,
// the timecode track's start and source name, and ffmpeg decodes 'R10k' of
// either byte order and big-endian 'R10g' to the files' pixels. Reference movies, frame rates,
// frame files that cannot be read, cancelling and the suggested names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXMovieFile.h"
#include "MyAppController.h"
#include "dpxtesttools.h"
#include "vyxmovies.h"
#include "vyxtestenv.h"

namespace {

using dpxtest::Quote;
using dpxtest::Shell;

std::string Probe(const std::string& path, const std::string& args) {
    std::string out = Shell("ffprobe -v error " + args + " -of default=nw=1:nk=1 " + Quote(path) + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The last width x height x 4 bytes of a frame file: where every tool here
// puts the pixel data.
std::string PixelTail(const std::string& path, size_t bytes) {
    const std::vector<uint8_t> all = dpxtest::Load(path);
    return all.size() < bytes ? std::string() : std::string(all.end() - long(bytes), all.end());
}

// A DPX file of our own: given data offset, timecode and byte order.
void WriteDpx(const std::string& path, uint32_t width, uint32_t height, bool big, uint32_t offset, uint32_t tc,
              uint8_t seed) {
    DPXHeader h;
    DPXHeaderInitForFrames(&h, width, height);
    h.fileInfo.imageDataOffset = offset;
    h.videoInfo.timeCode = tc;
    DPXHeader file;
    DPXHeaderToFileOrder(h, big, &file);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&file), reinterpret_cast<uint8_t*>(&file) + 2048);
    bytes.resize(offset, 0);
    for (uint32_t i = 0; i < width * height * 4; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 13 + seed));
    ASSERT_TRUE(dpxtest::Save(path, bytes));
}

class DPXToMovie : public testing::Test {
protected:
    void SetUp() override {
        EnterMovies();
        SetDPXAppLogSink([](const std::string&) {});
        m_dir = vyxtest::MakeTempFolder("dpxtomovie");
    }
    void TearDown() override { SetDPXAppLogSink(nullptr); }

    // Opens the sequence, sets the options and translates it on the save thread.
    std::string Translate(DPXMovieFile& doc, const std::string& opened, int rateTag, int codecTag,
                          const std::string& movieName, int saveOption = 0, const std::string& source = "") {
        EXPECT_TRUE(doc.openSequence(opened)) << opened;
        doc.doFrameRatePopup(rateTag);
        doc.doCodecPopup(codecTag);
        doc.doColorRangePopup(0);
        doc.setSourceID(source);
        const std::string movie = m_dir + "/" + movieName;
        EXPECT_TRUE(doc.savePanelDidEnd(movie, saveOption));
        doc.waitForTranslation();
        return movie;
    }

    std::string m_dir;
    MyAppController m_controller;
};

TEST_F(DPXToMovie, SequencesOfOutsideToolsBecomeMoviesOfTheirPixels) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    struct Case {
        const char* name;
        const char* make;  // %1$s the folder, run once; makes <name>_1 to _3
        const char* ext;
        bool big;
        int codecTag;
        bool timecode;  // ImageMagick's files carry 00:00:00:00 behind a whole header
    };
    const Case cases[] = {
        {"ffbe", "ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=3 -frames:v 3 -pix_fmt gbrp10be %s/ffbe_%%d.dpx",
         "dpx", true, 0, false},
        {"ffle", "ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=3 -frames:v 3 -pix_fmt gbrp10le %s/ffle_%%d.dpx",
         "dpx", false, 0, false},
        {"ffbeg", "ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=3 -frames:v 3 -pix_fmt gbrp10be "
                  "%s/ffbeg_%%d.dpx",
         "dpx", true, 1, false},
        {"im", "for i in 1 2 3; do convert -size 64x32 plasma:fractal -seed $i -depth 10 %s/im_$i.dpx || exit 1; done",
         "dpx", true, 1, true},
        {"cin", "for i in 1 2 3; do convert -size 64x32 gradient:red-blue -rotate $((i*90)) -resize 64x32! -depth 10 "
                "%s/cin_$i.cin || exit 1; done",
         "cin", true, 0, false},
        {"oi", "for i in 1 2 3; do oiiotool --pattern noise:seed=$i 64x32 3 -d uint10 -o %s/oi_$i.dpx || exit 1; done",
         "dpx", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char command[512];
        std::snprintf(command, sizeof command, c.make, Quote(m_dir).c_str());
        bool ok = false;
        Shell(command, &ok);
        ASSERT_TRUE(ok) << command;
        std::vector<std::string> frames;
        for (int i = 1; i <= 3; ++i)
            frames.push_back(m_dir + "/" + c.name + "_" + std::to_string(i) + "." + c.ext);

        DPXMovieFile doc(&m_controller);
        const std::string movie = Translate(doc, frames[1], 4, c.codecTag, std::string(c.name) + ".mov", 0, "REEL7");
        EXPECT_EQ(doc.m_frameCount, 3);
        EXPECT_EQ(doc.m_endian, c.big ? 1u : 0u);
        EXPECT_EQ(doc.failedFrameFile(), "");

        EXPECT_EQ(Probe(movie, "-select_streams v:0 -show_entries stream=codec_tag_string"),
                  c.codecTag == 1 ? "R10g" : "R10k");
        EXPECT_EQ(Probe(movie, "-count_frames -select_streams v:0 -show_entries stream=nb_read_frames"), "3");
        EXPECT_EQ(Probe(movie, "-select_streams v:0 -show_entries stream=r_frame_rate"), "25/1");
        EXPECT_EQ(Probe(movie, "-select_streams v:0 -show_entries stream=width,height"), "64\n32");
        const std::string samples = Shell("ffmpeg -v error -i " + Quote(movie) + " -map 0:v -c copy -f rawvideo -");
        std::string expected;
        for (const std::string& f : frames)
            expected += PixelTail(f, 64 * 32 * 4);
        EXPECT_TRUE(samples == expected) << "samples differ from the files' pixel data";

        const std::string tmcd = Probe(movie, "-select_streams d:0 -show_entries stream_tags=timecode");
        const std::string reel = Probe(movie, "-select_streams d:0 -show_entries stream_tags=reel_name");
        if (c.timecode) {
            EXPECT_EQ(tmcd, "00:00:00:00");
            EXPECT_EQ(reel, "REEL7");
        } else {
            EXPECT_EQ(Probe(movie, "-select_streams d -show_entries stream=index"), "") << "no timecode track";
        }

        // 'R10k' decodes to the pixels ffmpeg reads from the DPX files, and
        // so does 'R10g' in big-endian words (ffmpeg reads it so only).
        if ((c.codecTag == 0 || c.big) && std::strcmp(c.ext, "dpx") == 0) {
            const std::string decoded =
                Shell("ffmpeg -v error -i " + Quote(movie) + " -f rawvideo -pix_fmt gbrp10le -");
            std::string fromFiles;
            for (const std::string& f : frames)
                fromFiles += Shell("ffmpeg -v error -i " + Quote(f) + " -f rawvideo -pix_fmt gbrp10le -");
            EXPECT_EQ(decoded.size(), size_t(3 * 64 * 32 * 6));
            EXPECT_TRUE(decoded == fromFiles) << (c.codecTag == 1 ? "R10g" : "R10k") << " decodes to other pixels";
        }
    }
}

TEST_F(DPXToMovie, TimecodeTrackHoldsTheOpenedFilesTimecodeAtItsRate) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg is missing";
    struct Case {
        int tag;
        const char* rate;  // ffprobe's r_frame_rate
        const char* timecode;
        int framesPerSecond;
        bool drop;
    };
    const Case cases[] = {
        {2, "2997/125", "01:00:00:05", 24, false}, {0, "2997/200", "01:00:00:05", 15, false},
        {3, "24/1", "01:00:00:05", 24, false},     {5, "2997/100", "01:00:00;05", 30, true},
        {6, "2997/100", "01:00:00:05", 30, false},
    };
    for (int i = 0; i < 4; ++i)
        WriteDpx(m_dir + "/tc_" + std::to_string(i) + ".dpx", 32, 16, true, 2048,
                 0x01000003 + uint32_t(i), uint8_t(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        DPXMovieFile doc(&m_controller);
        // The opened file (frame 2) gives the start, whatever the in point.
        const std::string movie = Translate(doc, m_dir + "/tc_2.dpx", c.tag, 0, "tc.mov", 0, c.tag == 3 ? "" : "CAM A");
        EXPECT_EQ(doc.m_startTimecode, 0x01000005u);
        EXPECT_EQ(Probe(movie, "-select_streams v:0 -show_entries stream=r_frame_rate"), c.rate);
        EXPECT_EQ(Probe(movie, "-select_streams d:0 -show_entries stream_tags=timecode"), c.timecode);
        EXPECT_EQ(Probe(movie, "-select_streams d:0 -show_entries stream_tags=reel_name"), c.tag == 3 ? "" : "CAM A");

        Movie m = nullptr;
        Handle ref = nullptr;
        OSType refType = 0;
        ASSERT_EQ(VyxNewDataReferenceFromPath(movie.c_str(), &ref, &refType), noErr);
        ASSERT_EQ(NewMovieFromDataRef(&m, 0, nullptr, ref, refType), noErr);
        DisposeHandle(ref);
        Track tc = GetMovieIndTrackType(m, 1, TimeCodeMediaType, movieTrackMediaType);
        ASSERT_NE(tc, nullptr);
        EXPECT_FALSE(GetTrackEnabled(tc));
        TimeCodeDef def;
        TimeCodeRecord rec;
        ASSERT_EQ(TCGetTimeCodeAtTime(GetMediaHandler(GetTrackMedia(tc)), 0, nullptr, &def, &rec, nullptr), noErr);
        EXPECT_EQ(def.numFrames, c.framesPerSecond);
        EXPECT_EQ((def.flags & tcDropFrame) != 0, c.drop);
        EXPECT_EQ(def.flags & tc24HourMax, tc24HourMax);
        Track video = GetMovieIndTrackType(m, 1, VideoMediaType, movieTrackMediaType);
        EXPECT_EQ(GetTrackReference(video, kTrackReferenceTimeCode, 1), tc);
        DisposeMovie(m);
    }
}

// Sample descriptions as the movie holds them: name, frame count, 'DpxE'.
struct StoredVideo {
    std::string name;
    int frameCount = -1;
    uint32_t dpxE = 0xFFFFFFFF;
    uint32_t range = 0xFFFFFFFF;
    long samples = 0;
    std::vector<std::string> data;
};

StoredVideo ReadBack(const std::string& path) {
    StoredVideo out;
    Movie m = nullptr;
    Handle ref = nullptr;
    OSType refType = 0;
    if (VyxNewDataReferenceFromPath(path.c_str(), &ref, &refType) != noErr)
        return out;
    const OSErr err = NewMovieFromDataRef(&m, 0, nullptr, ref, refType);
    DisposeHandle(ref);
    if (err != noErr)
        return out;
    Track video = GetMovieIndTrackType(m, 1, VideoMediaType, movieTrackMediaType);
    Media media = GetTrackMedia(video);
    out.samples = GetMediaSampleCount(media);
    Handle desc = NewHandle(0);
    GetMediaSampleDescription(media, 1, desc);
    const ImageDescription* d = VyxImageDesc(desc);
    out.name.assign(reinterpret_cast<const char*>(&d->name[1]), d->name[0]);
    out.frameCount = d->frameCount;
    for (const OSType type : {VyxFourCC("DpxE"), VyxFourCC("Rnge")}) {
        Handle ext = nullptr;
        if (GetImageDescriptionExtension(desc, &ext, long(type), 1) == noErr && ext && GetHandleSize(ext) == 4) {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(ext->data);
            (type == VyxFourCC("DpxE") ? out.dpxE : out.range) = dpxtest::Word(b, true);
        }
        DisposeHandle(ext);
    }
    DisposeHandle(desc);
    for (long i = 0; i < out.samples; ++i) {
        TimeValue t = 0;
        SampleNumToMediaTime(media, i + 1, &t, nullptr);
        Handle data = NewHandle(0);
        long size = 0;
        if (GetMediaSample(media, data, 0, &size, t, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr) ==
            noErr)
            out.data.emplace_back(data->data, size_t(size));
        DisposeHandle(data);
    }
    DisposeMovie(m);
    return out;
}

TEST_F(DPXToMovie, DescriptionsCarryCodecNameFrameCountByteOrderAndRange) {
    struct Case {
        bool big;
        int codecTag;
        int saveOption;
        int range;
        const char* name;
        int frameCount;
    };
    const Case cases[] = {
        {false, 0, 0, 0, "Vyx Pelm 10-bit RGB Codec", 3},
        {true, 1, 0, 1, "Vyx Pelm Log 10-bit RGB Codec", 3},
        {true, 0, 1, 0, "Vyx Pelm 10-bit RGB Codec", 1},
        {false, 1, 1, 1, "Vyx Pelm Log 10-bit RGB Codec", 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        const std::string stem = m_dir + "/r" + std::to_string(round++) + "_";
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i) {
            WriteDpx(stem + std::to_string(i) + ".dpx", 16, 8, c.big, 2048, 0xFFFFFFFF, uint8_t(i * 40));
            expected.push_back(PixelTail(stem + std::to_string(i) + ".dpx", 16 * 8 * 4));
        }
        DPXMovieFile doc(&m_controller);
        ASSERT_TRUE(doc.openSequence(stem + "0.dpx"));
        doc.doFrameRatePopup(4);
        doc.doCodecPopup(c.codecTag);
        doc.doColorRangePopup(c.range);
        ASSERT_TRUE(doc.savePanelDidEnd(stem + "movie.mov", c.saveOption));
        doc.waitForTranslation();
        EXPECT_FALSE(doc.m_bReferenceFramesDiffer);
        const StoredVideo v = ReadBack(stem + "movie.mov");
        EXPECT_EQ(v.name, c.name);
        EXPECT_EQ(v.frameCount, c.frameCount);
        EXPECT_EQ(v.dpxE, c.big ? 1u : 0u);
        EXPECT_EQ(v.range, uint32_t(c.range));
        EXPECT_EQ(v.samples, 3);
        EXPECT_EQ(v.data, expected);
    }
}

TEST_F(DPXToMovie, ReferenceMovieNotesFramesAtOtherOffsets) {
    WriteDpx(m_dir + "/mix_1.dpx", 16, 8, true, 2048, 0xFFFFFFFF, 1);
    WriteDpx(m_dir + "/mix_2.dpx", 16, 8, true, 8192, 0xFFFFFFFF, 2);
    WriteDpx(m_dir + "/mix_3.dpx", 16, 8, true, 2048, 0xFFFFFFFF, 3);
    DPXMovieFile doc(&m_controller);
    const std::string movie = Translate(doc, m_dir + "/mix_1.dpx", 4, 0, "mix.mov", 1);
    EXPECT_TRUE(doc.m_bReferenceFramesDiffer);
    const StoredVideo v = ReadBack(movie);
    ASSERT_EQ(v.data.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.data[size_t(i)], PixelTail(m_dir + "/mix_" + std::to_string(i + 1) + ".dpx", 512)) << i;
}

TEST_F(DPXToMovie, AFrameFileThatCannotBeReadEndsTheMovieAndIsNamed) {
    struct Case {
        const char* name;
        int saveOption;
        size_t keep;  // bytes of frame 3 left after opening
    };
    const Case cases[] = {
        {"pixels cut short", 0, 2048 + 16 * 8 * 4 - 1},
        {"pixels cut short, reference", 1, 2048 + 16 * 8 * 4 - 1},
        {"no longer a frame", 0, 100},
        {"no longer a frame, reference", 1, 100},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = m_dir + "/cut" + std::to_string(round++) + "_";
        for (int i = 1; i <= 5; ++i)
            WriteDpx(stem + std::to_string(i) + ".dpx", 16, 8, false, 2048, 0xFFFFFFFF, uint8_t(i));
        DPXMovieFile doc(&m_controller);
        ASSERT_TRUE(doc.openSequence(stem + "1.dpx"));
        ASSERT_EQ(doc.m_frameCount, 5);
        ASSERT_EQ(truncate((stem + "3.dpx").c_str(), off_t(c.keep)), 0);
        doc.doFrameRatePopup(4);
        ASSERT_TRUE(doc.savePanelDidEnd(stem + "movie.mov", c.saveOption));
        doc.waitForTranslation();
        EXPECT_EQ(doc.failedFrameFile(), stem + "3.dpx");
        const StoredVideo v = ReadBack(stem + "movie.mov");
        ASSERT_EQ(v.samples, 2);
        EXPECT_EQ(v.data[1], PixelTail(stem + "2.dpx", 512));
    }
}

TEST_F(DPXToMovie, TheOutPointIsReadBeforeEveryFrame) {
    for (int i = 0; i < 6; ++i)
        WriteDpx(m_dir + "/c_" + std::to_string(i) + ".dpx", 16, 8, true, 2048, 0x00000000, uint8_t(i));
    DPXMovieFile doc(&m_controller);
    ASSERT_TRUE(doc.openSequence(m_dir + "/c_0.dpx"));
    doc.doFrameRatePopup(4);
    doc.markIn(1);
    EXPECT_EQ(doc.m_inFrame, 1);
    // A cancel while frame 3 is being written: the movie holds frames 1 to 3.
    doc.m_bConverting = true;
    doc.m_currentFrame = 3;
    doc.cancelTranslation();
    EXPECT_EQ(doc.m_outFrame, 4);
    doc.m_saveName = m_dir + "/cancel.mov";
    doc.saveMovie();
    doc.m_bConverting = false;
    const StoredVideo v = ReadBack(m_dir + "/cancel.mov");
    ASSERT_EQ(v.samples, 3);
    EXPECT_EQ(v.data[0], PixelTail(m_dir + "/c_1.dpx", 512));
    EXPECT_EQ(v.data[2], PixelTail(m_dir + "/c_3.dpx", 512));
    EXPECT_EQ(doc.m_outFrame, 4);
}

TEST_F(DPXToMovie, MarksAndDescription) {
    for (int i = 0; i < 10; ++i)
        WriteDpx(m_dir + "/m_" + std::to_string(i) + ".dpx", 64, 32, true, 2048, 0xFFFFFFFF, 0);
    DPXMovieFile doc(&m_controller);
    ASSERT_TRUE(doc.openSequence(m_dir + "/m_4.dpx"));
    EXPECT_EQ(doc.m_lastSlider, 4);
    EXPECT_EQ(doc.m_outFrame, 10);
    doc.markOut(2);
    EXPECT_EQ(doc.m_outFrame, 3);
    doc.markIn(5);  // at or after the out point moves it
    EXPECT_EQ(doc.m_inFrame, 5);
    EXPECT_EQ(doc.m_outFrame, 6);
    doc.markOut(3);  // before the in point moves it
    EXPECT_EQ(doc.m_inFrame, 3);
    EXPECT_EQ(doc.m_outFrame, 4);
    const std::string name(doc.m_currentFile->filename());
    EXPECT_EQ(doc.descriptionText(), name + "\n64x32\n1 frame: 3-3,  ~0.0 MBytes");
    doc.markIn(0);
    EXPECT_EQ(doc.descriptionText(), name + "\n64x32\n4 frames: 0-3,  ~0.0 MBytes");
}

TEST_F(DPXToMovie, FrameRatePopupRows) {
    struct Row {
        int tag;
        int32_t scale, duration;
        Fixed rate;
        bool drop;
    };
    const Row rows[] = {
        {1, 3000, 200, 983040, false},   {2, 2997, 125, 1571291, false},  {3, 600, 25, 1572864, false},
        {4, 2500, 100, 1638400, false},  {5, 2997, 100, 1964113, true},   {6, 2997, 100, 1964113, false},
        {7, 3000, 100, 1966080, false},  {8, 4800, 100, 3145728, false},  {9, 5000, 100, 3276800, false},
        {10, 5994, 100, 3928227, false}, {11, 6000, 100, 3932160, false}, {0, 2997, 200, 982057, false},
        {12, 2997, 200, 982057, false},
    };
    DPXMovieFile doc(&m_controller);
    for (const Row& r : rows) {
        doc.doFrameRatePopup(r.tag);
        EXPECT_EQ(doc.m_movieTimescale, r.scale) << r.tag;
        EXPECT_EQ(doc.m_frameDuration, r.duration) << r.tag;
        EXPECT_EQ(doc.m_frameRate, r.rate) << r.tag;
        EXPECT_EQ(doc.m_tcDropFrame, r.drop) << r.tag;
        EXPECT_EQ(m_controller.defaultFrameRate(), r.tag);
    }
    doc.doCodecPopup(1);
    EXPECT_EQ(doc.m_codecType, kCodecR10g);
    doc.doCodecPopup(7);
    EXPECT_EQ(doc.m_codecType, kCodecR10k);
    doc.doColorRangePopup(3);
    EXPECT_EQ(m_controller.defaultColorRange(), 0);
}

TEST_F(DPXToMovie, SuggestedMovieAndSourceNames) {
    const std::string folder = m_dir + "/Roll 12";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const char* name : {"shot_0001.dpx", "shot_0002.dpx", "0001.dpx"})
        WriteDpx(folder + "/" + name, 8, 4, true, 2048, 0xFFFFFFFF, 0);
    m_controller.setDefaultFileName("last.mov");
    m_controller.setDefaultSourceID("TAPE 9");
    struct Case {
        const char* opened;
        int rule;
        bool extension;
        const char* movie;
        const char* source;
    };
    const Case cases[] = {
        {"shot_0002.dpx", 1, true, "shot_.mov", "shot_"},    {"shot_0002.dpx", 2, true, "shot_0001.mov", "shot_0001"},
        {"shot_0002.dpx", 3, false, "Roll 12", "Roll 12"},   {"shot_0002.dpx", 4, false, "last.mov", "TAPE 9"},
        {"shot_0002.dpx", 0, true, ".mov", ""},              {"shot_0002.dpx", 9, false, "", ""},
        {"0001.dpx", 1, true, "0001.mov", "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opened << " rule " << c.rule);
        m_controller.defaultQTFileNamePopup(c.rule);
        m_controller.defaultSourceIDNamePopup(c.rule);
        m_controller.defaultQTFileExtensionButton(c.extension);
        DPXMovieFile doc(&m_controller);
        ASSERT_TRUE(doc.openSequence(folder + "/" + c.opened));
        EXPECT_EQ(doc.getDefaultFileNameString(), c.movie);
        EXPECT_EQ(doc.getDefaultSourceIDString(), c.source);
        EXPECT_EQ(doc.m_sourceID, c.source);
    }
}

}  // namespace
