// Movies of frames our codecs made open in ffprobe with the right codec:
// ProRes and CineForm in our AVI writer, DNxHD put into a QuickTime movie by
// ffmpeg.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "codecpeer.h"
#include "streamscodecaviddnx.h"
#include "streamscodeccineform.h"
#include "streamscodecvt.h"
#include "streamsfileavi.h"
#include "streamsio.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"

using namespace codectest;

namespace {

// Codes three frames of a test picture with the module.
std::vector<Bytes> CodeFrames(StreamsCodec& codec, const char* from, const char* to, int w, int h,
                              const std::string& dir) {
  // One picture serves for all three frames; between them only the value in field 6 of the source
  // changes, running 0, 1, 2.
  const Bytes picture = MakePicture(from, w, h, dir);
  std::vector<Bytes> frames;
  for (int i = 0; i < 3; ++i) {
    StreamsDataVideoImage source, target;
    Fill(source, picture, Code(from), w, h, PackedLineBytes(from, w));
    source.SetType(6, static_cast<long long>(i));
    target.SetType(4, static_cast<long long>(Code(to)));
    // A failure throws away the frames coded so far, so callers need just one check: a size of 3
    // means that all calls succeeded.
    if (codec.Do(source, target) != 0) return {};
    frames.push_back(Contents(target));
  }
  return frames;
}

// Writes the coded frames as one AVI movie and reports whether every checked step worked. The
// order matters: the file is set and opened in io first, the writer then gets its mode and media
// description, is connected to io, and is opened last, before the first frame goes in.
bool WriteAvi(const std::string& path, const char* fourcc, int w, int h, const std::vector<Bytes>& frames) {
  StreamsIoFile io;
  StreamsDataFile file;
  StreamsPath p(path.c_str());
  file.SetType(1, p);
  file.SetType(2, 1LL);
  if (io.Set(file) != 0 || io.Open() != 0) return false;
  StreamsFileAvi avi;
  StreamsDataFile mode;
  mode.SetType(2, 1LL);
  avi.Set(mode);
  StreamsDataMedia media;
  media.SetType(1, StreamsRect(0, 0, w, h));
  media.SetType(2, static_cast<long long>(Code(fourcc)));
  VyxTimeBase tb;
  // The movies run at 25 frames a second, so three frames last 0.12 seconds.
  tb.SetFrameRate(25, 1);
  media.SetType(6, tb);
  avi.Set(media);
  avi.Connect(io, 1);
  if (avi.Open() != 0) return false;
  for (const Bytes& f : frames) {
    StreamsDataVideoImage image;
    // The size goes in before the pointer is asked for, because the copy below writes f.size()
    // bytes through field 8 and needs a buffer of that length behind it.
    image.SetType(10, static_cast<long long>(f.size()));
    std::memcpy(image.QueryPointer(8), f.data(), f.size());
    if (avi.Write(image) != 0) return false;
  }
  // A failing close makes the whole write fail, so a movie that could not be finished is not
  // handed to ffprobe.
  return avi.Close() == 0;
}

class CodecMovies : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests of this fixture need no
    // ffmpeg check of their own.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    dir = vyxtest::MakeTempFolder("movies");
  }
  std::string dir;
};

TEST_F(CodecMovies, ProResInOurAvi) {
  StreamsCodecVt codec;
  ASSERT_EQ(codec.Open(), 0);
  struct Case {
    const char *from, *to, *profile;
  } cases[] = {{"v210", "apch", "HQ"}, {"2vuy", "apco", "Proxy"}, {"BGRA", "ap4h", "4444"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const std::vector<Bytes> frames = CodeFrames(codec, c.from, c.to, 640, 360, dir);
    ASSERT_EQ(frames.size(), 3u);
    const std::string path = dir + "/prores_" + c.to + ".avi";
    ASSERT_TRUE(WriteAvi(path, c.to, 640, 360, frames));
    EXPECT_EQ(ProbeCodec(path), "prores");
    std::string log;
    // The answer goes through a text file beside the movie. With csv=p=0 ffprobe leaves out the
    // section name, so the apch movie should give just "HQ,3" and a line end.
    ASSERT_TRUE(codectest::Run("ffprobe -v error -select_streams v:0 -show_entries stream=profile,nb_frames -of csv=p=0 '" +
                        path + "' > '" + path + ".txt'",
                    &log));
    const Bytes text = ReadFile(path + ".txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string(c.profile) + ",3\n");
  }
}

TEST_F(CodecMovies, CineformInOurAvi) {
  const std::string folder = vyxplatform::MapFolder("/Library/Application Support/CineForm/Libs");
  // Both libraries are copied into the mapped folder before the codec is opened, since Open is
  // expected to succeed here and must find them by then.
  ASSERT_TRUE(vyxplatform::MakeFolders(folder, 0755));
  ASSERT_TRUE(WriteFile(folder + "/libCFHDEncoder.so", ReadFile(VYX_CFHD_ENCODER_PATH)));
  ASSERT_TRUE(WriteFile(folder + "/libCFHDDecoder.so", ReadFile(VYX_CFHD_DECODER_PATH)));
  StreamsCodecCineform codec;
  ASSERT_EQ(codec.Open(), 0);
  const std::vector<Bytes> frames = CodeFrames(codec, "2vuy", "CFHD", 1280, 720, dir);
  ASSERT_EQ(frames.size(), 3u);
  const std::string path = dir + "/cineform.avi";
  ASSERT_TRUE(WriteAvi(path, "CFHD", 1280, 720, frames));
  EXPECT_EQ(ProbeCodec(path), "cfhd");
  std::string log;
  // The null output makes ffmpeg decode the frames and drop the pictures, which goes further than
  // the codec name that ffprobe reads from the movie.
  EXPECT_TRUE(codectest::Run("ffmpeg -v error -y -i '" + path + "' -f null -", &log));
  codec.Close();
}

TEST_F(CodecMovies, DnxHdInAQuickTimeMovie) {
  StreamsCodecAvidDnx codec;
  ASSERT_EQ(codec.Open(), 0);
  const std::vector<Bytes> frames = CodeFrames(codec, "2vuy", "FKN2", 1280, 720, dir);
  ASSERT_EQ(frames.size(), 3u);
  Bytes stream;
  // The frames are joined with nothing between them; ffmpeg's raw dnxhd reader finds the frame
  // borders itself.
  for (const Bytes& f : frames) stream.insert(stream.end(), f.begin(), f.end());
  ASSERT_TRUE(WriteFile(dir + "/frames.dnxhd", stream));
  std::string log;
  const std::string path = dir + "/dnxhd.mov";
  // Because of -c copy the coded frames go into the movie without being coded again, so what
  // ffprobe sees below is still our codec's work.
  ASSERT_TRUE(codectest::Run("ffmpeg -v error -y -f dnxhd -i '" + dir + "/frames.dnxhd' -c copy '" + path + "'", &log)) << log;
  EXPECT_EQ(ProbeCodec(path), "dnxhd");
  ASSERT_TRUE(codectest::Run("ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames,width -of csv=p=0 '" + path +
                      "' > '" + path + ".txt'",
                  &log));
  const Bytes text = ReadFile(path + ".txt");
  // ffprobe prints fields in its own order and not in that of the request, so the width comes
  // before the frame count.
  EXPECT_EQ(std::string(text.begin(), text.end()), "1280,3\n");
}

}  // namespace
