// The data singleton: the thumbnail and text caches, frame grabs from media
// files ffmpeg made, fitting into a box, and images as QImage and as text.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <cstring>
#include <fstream>
#include <vector>

#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "vyxtestenv.h"

namespace {

const uint32_t kBGRA = StreamsFourccCode('B', 'G', 'R', 'A');

// Fields go in by number: 4 is the pixel format, 1 and 2 the size, 5 the bytes in a row, 10 the
// buffer's length and 8 its address. The format comes first here because the row length is worked
// out from it. An ASSERT that fails in this helper leaves the helper only; the calling test runs
// on.
void MakeImage(StreamsDataVideoImage& image, int width, int height, uint32_t fourcc, uint8_t fill) {
  image.SetType(4, (long long)fourcc);
  image.SetType(1, (long long)width);
  image.SetType(2, (long long)height);
  long long rowBytes = StreamsFourcc(fourcc).QueryBufferSize(unsigned(width));
  image.SetType(5, rowBytes);
  ASSERT_EQ(image.SetType(10, rowBytes * height), 0u);
  // This writes every byte, alpha included, so field 10 must have been accepted first: it covers
  // exactly rowBytes x height.
  std::memset(image.QueryPointer(8), fill, size_t(rowBytes * height));
}

// Works for four-byte pixels only. Rows are stepped by field 5 rather than width x 4, so padded
// rows are still read correctly. With a row of 384 bytes, pixel (50, 20) starts at 20 x 384 + 50 x
// 4 = 7880. Index 1 of the result is green.
const uint8_t* Pixel(StreamsDataVideoImage& image, int x, int y) {
  return static_cast<const uint8_t*>(image.QueryPointer(8)) + size_t(y) * size_t(image.QueryInt64(5)) + size_t(x) * 4;
}

QString NewFile(const QString& path) {
  QFile file(path);
  // Removing the old file makes open create a new one instead of truncating it, which gives the
  // path a new creation time. The staleness tests depend on that.
  file.remove();
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  return path;
}

class DataSingleton : public ::testing::Test {
protected:
  // Google Test builds a new fixture for each test, so MakeTempFolder is called each time, but
  // data points at the one instance, whose caches carry over from test to test.
  LmrDataSingleton* data = LmrDataSingleton::instance();
  QString folder = QString::fromStdString(vyxtest::MakeTempFolder("thumbs")) + QLatin1Char('/');
};

TEST_F(DataSingleton, OneInstanceAndItsFlags) {
  EXPECT_EQ(LmrDataSingleton::instance(), data);
  EXPECT_NE(LmrDataSingleton::getPointerToPack(), nullptr);
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  LmrDataSingleton::setCapturing(true);
  LmrDataSingleton::setBatchCapturing(true);
  EXPECT_TRUE(LmrDataSingleton::capturing());
  EXPECT_TRUE(LmrDataSingleton::batchCapturing());
  // The flags outlive this test. Left on, they would fail the first checks of a repeated run in
  // the same process.
  LmrDataSingleton::setCapturing(false);
  LmrDataSingleton::setBatchCapturing(false);
}

TEST_F(DataSingleton, ThumbnailsAndTheirStaleness) {
  QImage image(QSize(1, 1), QImage::Format_RGB32);
  // This reserved key is a hit without any setImage, and it replaces the caller's 1 by 1 image
  // with an opaque black one of 113 by 64.
  EXPECT_TRUE(data->image(QStringLiteral("_empty_thumbnail_"), image));
  ASSERT_EQ(image.size(), QSize(113, 64));
  EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 255));
  EXPECT_EQ(image.pixel(112, 63), qRgba(0, 0, 0, 255));
  image = QImage();
  // A miss returns false yet still fills in the black 113 by 64 picture, so a caller always has
  // something to paint.
  EXPECT_FALSE(data->image(folder + QStringLiteral("never"), image));
  EXPECT_EQ(image.size(), QSize(113, 64));

  QString path = NewFile(folder + QStringLiteral("a.mov"));
  QImage thumb(113, 64, QImage::Format_RGB32);
  thumb.fill(qRgb(200, 10, 30));
  EXPECT_TRUE(data->setImage(path, thumb));
  thumb.fill(qRgb(1, 2, 3));  // the cache holds its own copy
  QImage got;
  EXPECT_TRUE(data->image(path, got));
  EXPECT_EQ(got.pixel(5, 5), qRgb(200, 10, 30));

  QThread::msleep(20);  // a later creation time for the replacement
  NewFile(path);
  got = QImage();
  // The path is still the same key, but the file there is newer than the one the thumbnail was
  // stored for. The entry counts as a miss and got receives the black picture, not the old red
  // one.
  EXPECT_FALSE(data->image(path, got));
  EXPECT_EQ(got.size(), QSize(113, 64));
  EXPECT_EQ(got.pixel(5, 5), qRgba(0, 0, 0, 255));

  // At four bytes a pixel this is 64,000,000 bytes, against 28,928 for a 113 by 64 thumbnail. The
  // cache refuses it and setImage says so.
  QImage huge(4000, 4000, QImage::Format_RGB32);
  EXPECT_FALSE(data->setImage(NewFile(folder + QStringLiteral("huge.mov")), huge));
}

TEST_F(DataSingleton, OldThumbnailsLoseTheirDatesFirst) {
  QImage thumb(113, 64, QImage::Format_RGB32);
  thumb.fill(qRgb(9, 9, 9));
  std::vector<QString> paths;
  // 101 entries are enough to push out the date of clip 0, while clip 100 keeps its own.
  for (int i = 0; i < 101; ++i) {
    paths.push_back(NewFile(folder + QStringLiteral("clip%1.mov").arg(i)));
    ASSERT_TRUE(data->setImage(paths.back(), thumb));
  }
  QThread::msleep(20);
  NewFile(paths[0]);  // its date was the first to go: no staleness test
  NewFile(paths[100]);
  QImage got;
  // Both files were replaced after the pause, so only the stored dates differ. Clip 0 has none
  // left to compare and its old picture is still served; clip 100 has one and is found stale.
  EXPECT_TRUE(data->image(paths[0], got));
  EXPECT_EQ(got.pixel(0, 0), qRgb(9, 9, 9));
  EXPECT_FALSE(data->image(paths[100], got));
}

TEST_F(DataSingleton, TextCache) {
  QString text;
  // The miss holds only while nothing else in the process has stored text under "k", since the
  // cache belongs to the singleton.
  EXPECT_FALSE(data->ascii(QStringLiteral("k"), text));
  EXPECT_TRUE(data->setAscii(QStringLiteral("k"), QStringLiteral("#+.")));
  EXPECT_TRUE(data->ascii(QStringLiteral("k"), text));
  EXPECT_EQ(text, QStringLiteral("#+."));
}

TEST_F(DataSingleton, FitsImagesIntoABox) {
  struct Case {
    int width, height, aspectW, aspectH;
    // Right and bottom are exclusive. 1920 x 1080 scales by 113 / 1920 to a height of 63.6, cut to
    // 63. 720 x 486 at 10:11 is 654.5 wide when shown, which at height 64 gives 86 columns,
    // starting at (113 - 86) / 2 = 13. 100 x 50 already fits and is centred without being
    // enlarged.
    int left, top, right, bottom;  // the picture's rectangle in the 113 by 64 box
  };
  const Case cases[] = {
      {1920, 1080, 1, 1, 0, 0, 113, 63},
      {720, 486, 10, 11, 13, 0, 99, 64},
      {100, 50, 1, 1, 6, 7, 106, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    StreamsDataVideoImage source, box;
    MakeImage(source, c.width, c.height, kBGRA, 0xFF);
    source.SetType(17, StreamsRect(0, 0, c.aspectW, c.aspectH));
    // Only the pixel format is chosen by the caller; the call itself gives the box its size and
    // buffer.
    box.SetType(4, (long long)kBGRA);
    ASSERT_EQ(LmrDataSingleton::getScaledDataImage(source, box, 113, 64, nullptr), 0u);
    ASSERT_EQ(box.QueryInt64(1), 113);
    ASSERT_EQ(box.QueryInt64(2), 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 113; ++x) {
        bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        // The source is all 0xFF and the bars are 0, so any pixel blended across the picture's
        // edge would fail here.
        ASSERT_EQ(Pixel(box, x, y)[1], inside ? 0xFF : 0) << x << "," << y;
      }
    }
  }
  StreamsDataVideoImage empty, box;
  EXPECT_EQ(LmrDataSingleton::getScaledDataImage(empty, box, 113, 64, nullptr), 11u);
}

TEST_F(DataSingleton, ImagesAsQImageAndAsText) {
  StreamsDataVideoImage yuv;
  MakeImage(yuv, 16, 8, StreamsFourccCode('2', 'v', 'u', 'y'), 0x80);
  QImage untouched(3, 3, QImage::Format_RGB32);
  untouched.fill(qRgb(7, 7, 7));
  // A 2vuy image is not converted: the result is 1 and the caller's QImage keeps its size. An
  // image with nothing set gets the same answer.
  EXPECT_EQ(LmrDataSingleton::getImageFromStreamsDataVideoImage(yuv, untouched), 1u);
  EXPECT_EQ(untouched.size(), QSize(3, 3));
  StreamsDataVideoImage none;
  EXPECT_EQ(LmrDataSingleton::getImageFromStreamsDataVideoImage(none, untouched), 1u);

  StreamsDataVideoImage bgra;
  MakeImage(bgra, 4, 2, kBGRA, 0);
  uint8_t* first = static_cast<uint8_t*>(bgra.QueryPointer(8));
  // One marked pixel in a buffer of zeros shows both the channel order and which row comes out on
  // top. Its alpha is 0, yet the QImage pixel is expected opaque.
  first[0] = 10, first[1] = 20, first[2] = 30, first[3] = 0;  // pixel (0, 0): B, G, R, A
  QImage out;
  ASSERT_EQ(LmrDataSingleton::getImageFromStreamsDataVideoImage(bgra, out), 0u);
  EXPECT_EQ(out.size(), QSize(4, 2));
  EXPECT_EQ(out.pixel(0, 0), qRgb(30, 20, 10));
  EXPECT_EQ(out.pixel(0, 1), qRgb(0, 0, 0));
  // With field 7 at 1 the rows are taken bottom up, so the same buffer's first row comes out as
  // the last: the mark moves from (0, 0) to (0, 1).
  bgra.SetType(7, 1LL);
  ASSERT_EQ(LmrDataSingleton::getImageFromStreamsDataVideoImage(bgra, out), 0u);
  EXPECT_EQ(out.pixel(0, 1), qRgb(30, 20, 10));

  StreamsDataVideoImage picture;
  // One character stands for 8 by 8 pixels here: 640 / 8 = 80 columns and 480 / 8 = 60 rows.
  MakeImage(picture, 640, 480, kBGRA, 0x40);
  QString text;
  int columns = -1, rows = -1;
  ASSERT_EQ(LmrDataSingleton::getAsciiFromStreamsDataVideoImage(picture, text, columns, rows), 0u);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(rows, 60);
  QStringList lines = text.split(QLatin1Char('\n'));
  // Every row ends in a newline, the last one too, so splitting gives 60 rows and one empty
  // string.
  ASSERT_EQ(lines.size(), 61);
  EXPECT_TRUE(lines.last().isEmpty());
  for (int i = 0; i < 60; ++i) EXPECT_EQ(lines[i].size(), 80) << i;
  EXPECT_EQ(LmrDataSingleton::getAsciiFromStreamsDataVideoImage(none, text, columns, rows), 1u);
  // A failed call sets the counts to 0 rather than leaving the 80 and 60 of the call before.
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
}

// A five-frame movie from ffmpeg whose frame n is flat grey of luma 16 + 40 n
// (8-bit scale); 96 pixels wide, whole groups of 48 in a 10-bit row.
std::string FiveFrameMovie(const std::string& dir, const char* codec) {
  std::string raw = dir + "/grey.yuv";
  {
    // The inner block closes the stream, so the whole file is on disk before ffmpeg reads it.
    std::ofstream out(raw, std::ios::binary);
    const int w = 96, h = 32;
    for (int n = 0; n < 5; ++n) {
      // In planar 4:2:2 each chroma plane holds half as many samples as luma: 3072 + 1536 + 1536 =
      // 6144 bytes a frame. Chroma 128 is neutral, which keeps the picture grey.
      std::vector<char> y(size_t(w * h), char(16 + 40 * n)), c(size_t(w * h / 2), char(128));
      out.write(y.data(), std::streamsize(y.size()));
      out.write(c.data(), std::streamsize(c.size()));
      out.write(c.data(), std::streamsize(c.size()));
    }
  }
  std::string movie = dir + "/grey_" + codec + ".mov";
  int status = -1;
  // Raw video has no header, so the format, size and rate given here must match what was written
  // above.
  lmrtest::Run("ffmpeg -v error -y -f rawvideo -pix_fmt yuv422p -s 96x32 -r 30000/1001 -i " + raw +
                   " -c:v " + codec + " " + movie + " 2>&1",
               &status);
  // An empty name reports that ffmpeg failed; callers assert on it before using the movie.
  return status == 0 ? movie : std::string();
}

TEST_F(DataSingleton, GrabsTheLastFrameWhenAskedPastTheEnd) {
  std::string dir = vyxtest::MakeTempFolder("grab");
  std::string movie = FiveFrameMovie(dir, "v210");
  ASSERT_FALSE(movie.empty());
  StreamsDataVideoImage image;
  image.SetType(4, (long long)kBGRA);
  long long count = -1;
  unsigned long long genre = 0;
  StreamsDataMedia media;
  StreamsDataFile file;
  StreamsDataMediaFeatures features;
  // Frame 9 of a five-frame movie is brought back to the last one, index 4, and count still
  // reports 5.
  ASSERT_EQ(LmrDataSingleton::getFrameFromMediaAtPath(StreamsPath(movie.c_str()), image, count, genre, 9, &media,
                                                      &file, &features),
            0u);
  EXPECT_EQ(count, 5);
  EXPECT_NE(genre, 0u);
  EXPECT_EQ(media.QueryInt64(13), 96);
  EXPECT_EQ(media.QueryInt64(14), 32);
  EXPECT_EQ(file.QueryPath(1).QueryString(), movie);
  ASSERT_EQ(image.QueryInt64(1), 96);
  ASSERT_EQ(image.QueryInt64(2), 32);
  // Frame 4: luma 176 is about 186 in full-range RGB; frame 3 would be 140.
  int green = Pixel(image, 50, 20)[1];
  EXPECT_NEAR(green, (176 - 16) * 255 / 219, 4);

  StreamsDataVideoImage first;
  first.SetType(4, (long long)kBGRA);
  // The three objects at the end are optional and may be null. Luma 16 is black, so frame 0 gives
  // green near 0.
  ASSERT_EQ(LmrDataSingleton::getFrameFromMediaAtPath(StreamsPath(movie.c_str()), first, count, genre, 0, nullptr,
                                                      nullptr, nullptr),
            0u);
  EXPECT_NEAR(Pixel(first, 10, 10)[1], 0, 4);

  StreamsDataVideoImage missing;
  EXPECT_NE(LmrDataSingleton::getFrameFromMediaAtPath(StreamsPath((dir + "/none.mov").c_str()), missing, count, genre,
                                                      0, nullptr, nullptr, nullptr),
            0u);
}

TEST_F(DataSingleton, AFrameNoCodecDecodesBecomesBlackOfItsSize) {
  std::string dir = vyxtest::MakeTempFolder("black");
  std::string movie = FiveFrameMovie(dir, "mjpeg");
  ASSERT_FALSE(movie.empty());
  StreamsDataVideoImage image;
  image.SetType(4, (long long)kBGRA);
  long long count = 0;
  unsigned long long genre = 0;
  StreamsErr result = LmrDataSingleton::getFrameFromMediaAtPath(StreamsPath(movie.c_str()), image, count, genre, 2,
                                                                nullptr, nullptr, nullptr);
  ASSERT_EQ(result, 0u);
  ASSERT_EQ(image.QueryInt64(1), 96);
  ASSERT_EQ(image.QueryInt64(2), 32);
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 96; x += 9) EXPECT_EQ(Pixel(image, x, y)[1], 0) << x << "," << y;
}

}  // namespace
