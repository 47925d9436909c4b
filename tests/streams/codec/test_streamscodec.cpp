/*
 * Pins down the behaviour StreamsCodec gives its subclasses, using a probe subclass that counts
 * calls and returns a chosen result. Do picks compression or decompression from the source's pixel
 * code, calls the matching override and, if that succeeds, copies the frame description from
 * source to target. Control records arrive through Write and are passed to Configure or About. The
 * last tests check, byte by byte, the QuickTime sample description fragment that
 * BuildAddlQuicktimeData writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "streamscodec.h"
#include "streamsdatacontrol.h"
#include "streamsfourcc.h"

namespace {

// Records which direction the base chose and what it was asked to return.
class ProbeCodec : public StreamsCodec {
public:
  // Plants a width and a row size in the target, so the tests can see which of them Do replaces,
  // clears or leaves alone.
  StreamsErr Compress(StreamsDataVideoImage*, StreamsDataVideoImage* target) override {
    ++compressed;
    target->SetType(1, 7LL);  // overwritten by the copy after success
    target->SetType(5, 99LL);
    return result;
  }
  StreamsErr Decompress(StreamsDataVideoImage*, StreamsDataVideoImage* target) override {
    ++decompressed;
    target->SetType(1, 7LL);
    target->SetType(5, 99LL);
    return result;
  }
  // Notes the arguments and then defers to the base class, so the answer tested is still the
  // base's own.
  StreamsErr Configure(long long a, long long b) override {
    configured.push_back({a, b});
    return StreamsCodec::Configure(a, b);
  }
  StreamsErr About(long long a, long long b) override {
    abouts.push_back({a, b});
    return StreamsCodec::About(a, b);
  }
  int compressed = 0;
  int decompressed = 0;
  StreamsErr result = 0;
  std::vector<std::pair<long long, long long>> configured, abouts;
};

StreamsDataVideoImage Image(uint32_t code) {
  StreamsDataVideoImage image;
  image.SetType(4, static_cast<long long>(code));
  return image;
}

// The fragment mixes byte orders: its leading fields are read in host order with Host, the sizes
// and values inside its atoms as big-endian with this function.
uint32_t Big32(const char* at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
template <typename T>
T Host(const char* at) {
  T v;
  // Copying avoids reading through a pointer that may not be aligned for T.
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

TEST(StreamsCodec, DirectionFollowsTheSourcePixelFamily) {
  struct Case {
    uint32_t source;
    uint32_t target;
    bool compress;
  } cases[] = {
      {StreamsFourccCode('v', '2', '1', '0'), StreamsFourccCode('A', 'V', 'd', 'n'), true},
      {StreamsFourccCode('2', 'v', 'u', 'y'), StreamsFourccCode('A', 'V', 'd', 'n'), true},
      {StreamsFourccCode('B', 'G', 'R', 'A'), 0, true},
      {StreamsFourccCode('A', 'V', 'd', 'n'), StreamsFourccCode('v', '2', '1', '0'), false},
      {StreamsFourccCode('A', 'V', 'd', 'n'), StreamsFourccCode('A', 'V', 'd', 'n'), false},
      {0, StreamsFourccCode('v', '2', '1', '0'), false},
      {StreamsFourccCode('s', 'o', 'w', 't'), StreamsFourccCode('v', '2', '1', '0'), false},
  };
  // The source alone decides: a raw pixel layout means compression even when the target code is 0,
  // and a source outside that family, including 0, means decompression. A fresh codec per case
  // keeps the counters at 0 or 1.
  for (const Case& c : cases) {
    ProbeCodec codec;
    StreamsDataVideoImage source = Image(c.source), target = Image(c.target);
    EXPECT_EQ(codec.Do(source, target), 0);
    EXPECT_EQ(codec.compressed, c.compress ? 1 : 0) << std::hex << c.source;
    EXPECT_EQ(codec.decompressed, c.compress ? 0 : 1) << std::hex << c.source;
  }
}

TEST(StreamsCodec, SuccessCarriesTheFrameFieldsAndClearsRowBytesAfterCompression) {
  // The fields get distinctive values so that a field copied from the wrong key shows up.
  StreamsDataVideoImage source = Image(StreamsFourccCode('v', '2', '1', '0'));
  source.SetType(1, 1920LL);
  source.SetType(2, 1080LL);
  source.SetType(6, 4242LL);
  source.SetType(12, 86400LL);
  source.SetType(7, 1LL);
  source.SetType(11, 2LL);
  source.SetType(18, 123456789LL);
  source.SetType(20, 1LL);
  source.SetType(9, VyxTimeBase(static_cast<Vyx_FrameRate>(5)));
  source.SetType(17, StreamsRect(0, 0, 4, 3));
  for (bool compress : {true, false}) {
    ProbeCodec codec;
    StreamsDataVideoImage in = source;
    // Swapping in a coded source is enough to turn the same record into a decompression.
    if (!compress) in.SetType(4, static_cast<long long>(StreamsFourccCode('A', 'V', 'd', 'n')));
    StreamsDataVideoImage target = Image(StreamsFourccCode('A', 'V', 'd', 'n'));
    ASSERT_EQ(codec.Do(in, target), 0);
    for (int key : {1, 2, 6, 12, 7, 11, 18, 20}) {
      // The two start values differ, so a key that neither query fills in fails the comparison.
      long long want = 0, got = -1;
      in.QueryType(key, want);
      target.QueryType(key, got);
      EXPECT_EQ(got, want) << "key " << key;
    }
    VyxTimeBase wantBase, gotBase;
    in.QueryType(9, wantBase);
    target.QueryType(9, gotBase);
    EXPECT_TRUE(gotBase == wantBase);
    StreamsRect aspect;
    target.QueryType(17, aspect);
    EXPECT_TRUE(aspect == StreamsRect(0, 0, 4, 3));
    long long rowBytes = -1;
    target.QueryType(5, rowBytes);
    // Compression resets the row size, which has no meaning for a coded frame; after decompression
    // the 99 set by the subclass must survive.
    EXPECT_EQ(rowBytes, compress ? 0 : 99);
  }
}

TEST(StreamsCodec, FailureLeavesTheTargetAsTheSubclassLeftIt) {
  ProbeCodec codec;
  codec.result = 5;
  StreamsDataVideoImage source = Image(StreamsFourccCode('v', '2', '1', '0'));
  source.SetType(1, 1920LL);
  StreamsDataVideoImage target;
  // The subclass's error comes back unchanged, and the copy step is skipped: the width stays 7
  // although the source says 1920.
  EXPECT_EQ(codec.Do(source, target), 5);
  long long width = 0, rowBytes = 0;
  target.QueryType(1, width);
  target.QueryType(5, rowBytes);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(rowBytes, 99);
}

TEST(StreamsCodec, RecordsThatAreNotImagesAreNotHandled) {
  ProbeCodec codec;
  StreamsDataControl control;
  StreamsDataVideoImage image = Image(StreamsFourccCode('v', '2', '1', '0'));
  EXPECT_EQ(codec.Do(control, image), 3);
  EXPECT_EQ(codec.Do(image, control), 3);
  // The record types are checked before a direction is chosen, so neither override has run.
  EXPECT_EQ(codec.compressed + codec.decompressed, 0);
  StreamsCodec base;
  StreamsDataVideoImage target;
  // The base class implements no direction itself and answers 3 even for valid images.
  EXPECT_EQ(base.Do(image, target), 3);
}

TEST(StreamsCodec, ControlCommandsReachConfigureAndAbout) {
  ProbeCodec codec;
  // The constructor takes key and value pairs: key 1 is the command, keys 3 and 4 its two
  // arguments. Command 26 reaches Configure, 27 reaches About, and 25 reaches neither.
  StreamsDataControl configure(1, 26LL, 3, 11LL);
  configure.SetType(4, 12LL);
  StreamsDataControl about(1, 27LL, 3, 21LL);
  about.SetType(4, 22LL);
  StreamsDataControl other(1, 25LL);
  // The base versions answer 3 as well, so the return value cannot show whether a command was
  // delivered; the recorded calls below do.
  EXPECT_EQ(codec.Write(configure), 3);
  EXPECT_EQ(codec.Write(about), 3);
  EXPECT_EQ(codec.Write(other), 3);
  ASSERT_EQ(codec.configured.size(), 1u);
  ASSERT_EQ(codec.abouts.size(), 1u);
  EXPECT_EQ(codec.configured[0], std::make_pair(11LL, 12LL));
  EXPECT_EQ(codec.abouts[0], std::make_pair(21LL, 22LL));
}

TEST(StreamsCodec, QueryAndSetCopyTheRecords) {
  StreamsCodec codec;
  StreamsDataCodecFeatures features;
  EXPECT_EQ(codec.Query(features), 0);
  // Starts at -1 so that a count of 0 must have come from the query.
  long long count = -1;
  features.QueryType(16, count);
  EXPECT_EQ(count, 0);
  StreamsDataMedia media;
  EXPECT_EQ(codec.Set(media), 0);
  EXPECT_EQ(codec.Query(media), 0);
  StreamsDataControl control;
  EXPECT_EQ(codec.Query(control), 3);
  EXPECT_EQ(codec.Set(control), 3);
}

TEST(StreamsCodec, ShortFragmentFormGivesTheLength) {
  StreamsCodec codec;
  // 86 bytes of fixed fields, a 16-byte pasp atom and a 10-byte fiel atom make 112; the flag adds
  // a 4-byte terminator.
  EXPECT_EQ(codec.BuildAddlQuicktimeData(false), 112u);
  EXPECT_EQ(codec.BuildAddlQuicktimeData(true), 116u);
}

TEST(StreamsCodec, FragmentHeaderAndAtoms) {
  StreamsCodec codec;
  // The fill byte is neither zero nor a value expected below, so bytes the call should have
  // cleared stand out. Four bytes beyond the 116 passed in catch an overrun.
  std::vector<char> buffer(120, '\x5a');
  char name[] = "GoPro-CineForm Codec";
  ASSERT_EQ(codec.BuildAddlQuicktimeData(buffer.data(), 116, StreamsFourccCode('c', 'i', 'n', 'e'), name,
                                         StreamsFourccCode('C', 'F', 'H', 'D'), 0x11780, 1080, 40, 33,
                                         StreamsInterlaceType_Progressive, 0, 1024, 24, true),
            116u);
  const char* b = buffer.data();
  EXPECT_EQ(Host<uint32_t>(b + 0), 116u);
  EXPECT_EQ(Host<uint32_t>(b + 4), StreamsFourccCode('C', 'F', 'H', 'D'));
  EXPECT_EQ(Host<uint32_t>(b + 8), 0u);
  EXPECT_EQ(Host<uint16_t>(b + 16), 1);
  EXPECT_EQ(Host<uint16_t>(b + 18), 1);
  EXPECT_EQ(Host<uint32_t>(b + 20), StreamsFourccCode('c', 'i', 'n', 'e'));
  EXPECT_EQ(Host<uint32_t>(b + 28), 1024u);
  // The field is 16 bits wide, so 0x11780 loses its top bit and reads 0x1780.
  EXPECT_EQ(Host<uint16_t>(b + 32), 0x1780);  // low 16 bits
  EXPECT_EQ(Host<uint16_t>(b + 34), 1080);
  // 72 pixels per inch as 16.16 fixed point, horizontal and then vertical.
  EXPECT_EQ(Host<uint32_t>(b + 36), 0x00480000u);
  EXPECT_EQ(Host<uint32_t>(b + 40), 0x00480000u);
  EXPECT_EQ(Host<uint16_t>(b + 48), 1);
  // The name is a length byte followed by its characters; the rest of the 32-byte field is zero.
  EXPECT_EQ(b[50], 20);
  EXPECT_EQ(std::string(b + 51, 20), "GoPro-CineForm Codec");
  EXPECT_EQ(b[71], 0);
  EXPECT_EQ(Host<uint16_t>(b + 82), 24);
  EXPECT_EQ(Host<uint16_t>(b + 84), 0xFFFF);
  EXPECT_EQ(Big32(b + 86), 16u);
  EXPECT_EQ(std::string(b + 90, 4), "pasp");
  EXPECT_EQ(Big32(b + 94), 40u);
  EXPECT_EQ(Big32(b + 98), 33u);
  // This atom spans bytes 102 to 111, which puts the zero terminator at 112.
  EXPECT_EQ(Big32(b + 102), 10u);
  EXPECT_EQ(std::string(b + 106, 4), "fiel");
  EXPECT_EQ(Big32(b + 112), 0u);
  EXPECT_EQ(b[116], '\x5a');  // nothing past the fragment
}

TEST(StreamsCodec, FieldAtomFollowsTheInterlace) {
  struct Case {
    StreamsInterlaceType interlace;
    int count;
    int detail;
  } cases[] = {{StreamsInterlaceType_LowerFirst, 2, 14},
               {StreamsInterlaceType_UpperFirst, 2, 9},
               {StreamsInterlaceType_Progressive, 1, 0},
               {StreamsInterlaceType_Any, 1, 0}};
  StreamsCodec codec;
  // The atom's last two bytes are the field count and the field order. Progressive and unspecified
  // interlace both give 1 and 0; the two interlaced orders differ in the last byte alone.
  for (const Case& c : cases) {
    std::vector<char> buffer(112, '\x5a');
    ASSERT_EQ(codec.BuildAddlQuicktimeData(buffer.data(), 112, 0, nullptr, 0, 0, 0, 1, 1, c.interlace, 0, 0, 24, false),
              112u);
    EXPECT_EQ(buffer[110], c.count) << c.interlace;
    EXPECT_EQ(buffer[111], c.detail) << c.interlace;
    EXPECT_EQ(buffer[50], 0);  // no name
  }
}

TEST(StreamsCodec, NamesOfThirtyTwoCharactersAreDropped) {
  StreamsCodec codec;
  // The name field has 32 bytes including the length byte, so 31 characters are the most that fit.
  // Longer names are dropped whole, not cut, and the field is left zeroed.
  for (size_t length : {31u, 32u, 40u}) {
    std::string text(length, 'n');
    std::vector<char> buffer(112, '\x5a');
    codec.BuildAddlQuicktimeData(buffer.data(), 112, 0, &text[0], 0, 0, 0, 1, 1, StreamsInterlaceType_Any, 0, 0, 24,
                                 false);
    if (length < 32) {
      EXPECT_EQ(buffer[50], static_cast<char>(length));
      EXPECT_EQ(std::string(buffer.data() + 51, length), text);
    } else {
      EXPECT_EQ(std::vector<char>(buffer.begin() + 50, buffer.begin() + 82), std::vector<char>(32, 0)) << length;
    }
    // The depth follows directly after the name field, so finding it intact shows that a long name
    // did not spill over.
    EXPECT_EQ(Host<uint16_t>(buffer.data() + 82), 24);
  }
}
