/*
 * Tests StreamsPack, which merges the conversions offered by several codecs into one table and
 * passes each job to the codec behind the chosen entry. Fake codecs are registered under the class
 * names the factory looks up, and each writes its kind into the output so that a test can see who
 * converted. A kind is the codec's number in the factory; a position counts only the codecs that
 * opened, and table entries, preferences and control records use positions. Register has to run
 * before the pack opens.
 */
#include "streamsdatacodec.h"
#include "streamsdatacontrol.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "streamsregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const long long k2vuy = StreamsFourccCode('2', 'v', 'u', 'y');
const long long kApcn = StreamsFourccCode('a', 'p', 'c', 'n');
const long long kAvdn = StreamsFourccCode('A', 'V', 'd', 'n');

// One conversion on offer. Zero for width and height sets no size limit, while a 1920 by 1080
// entry is passed over for a 1280 by 720 image.
struct Offer {
  long long source, destination, width, height;
};

// A codec that offers fixed conversions and stamps its kind into the output.
template <int Kind>
class FakeCodec : public StreamsLib {
public:
  // Static because the pack creates the codecs itself and the tests hold no pointer to them. Each
  // Kind is a separate class with its own copy of these members.
  static std::vector<Offer> offers;
  static bool opens;
  static int lastCommand;
  using StreamsLib::Open;
  using StreamsLib::Write;
  // A result other than 0 keeps the codec out of the table, and the codecs after it move down one
  // position.
  StreamsErr Open() override { return opens ? 0 : 7; }
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataCodecFeatures")) return 3;
    for (unsigned int i = 0; i < offers.size(); ++i) {
      // The last argument is the row, so each key acts as a column: source, destination, width and
      // height in 1 to 4, the name in 8.
      data.SetType(1, offers[i].source, i);
      data.SetType(2, offers[i].destination, i);
      data.SetType(3, offers[i].width, i);
      data.SetType(4, offers[i].height, i);
      StreamsPath name;
      name.Set(("codec " + std::to_string(Kind)).c_str());
      data.SetType(8, name, i);
    }
    StreamsPath text;
    text.Set("found");
    // Written once for each codec, even one without offers, so the merged number of texts equals
    // the number of open codecs.
    data.SetType(17, text, 0);
    return 0;
  }
  StreamsErr Do(StreamsData&, StreamsData& out) override {
    out.SetType(12, static_cast<long long>(Kind));  // marks who converted
    return 0;
  }
  StreamsErr Write(StreamsData& data) override {
    lastCommand = static_cast<int>(data.QueryInt64(1));
    // The result tells which codec was reached: kind 3 answers 43.
    return 40 + Kind;
  }
};
template <int Kind> std::vector<Offer> FakeCodec<Kind>::offers;
template <int Kind> bool FakeCodec<Kind>::opens = true;
template <int Kind> int FakeCodec<Kind>::lastCommand = 0;

template <int Kind>
StreamsLib* Make() {
  return new FakeCodec<Kind>;
}

void Register() {
  // The template number has to follow the factory's order, because the tests work out positions
  // from it.
  StreamsRegisterModule("StreamsCodecMainConcept", Make<0>);
  StreamsRegisterModule("StreamsCodecCineform", Make<1>);
  StreamsRegisterModule("StreamsCodecVt", Make<2>);
  StreamsRegisterModule("StreamsCodecAvi", Make<3>);
  StreamsRegisterModule("StreamsCodecAvidDnx", Make<4>);
  FakeCodec<0>::offers = {{k2vuy, kAvdn, 1920, 1080}};
  FakeCodec<1>::offers = {};
  FakeCodec<2>::offers = {{k2vuy, kApcn, 0, 0}, {kApcn, k2vuy, 0, 0}};
  FakeCodec<3>::offers = {{k2vuy, kApcn, 0, 0}};
  FakeCodec<4>::offers = {{k2vuy, kAvdn, 0, 0}, {kAvdn, k2vuy, 1920, 1080}};
  FakeCodec<1>::opens = false;  // its library is missing
}

class StreamsPackTest : public testing::Test {
protected:
  void SetUp() override {
    Register();
    ASSERT_EQ(pack.Open(), 0u);
  }
  // The kind of the codec that converted, -1 for none.
  long long Converter(long long from, long long to, long long w = 1280, long long h = 720, StreamsErr* r = nullptr) {
    StreamsDataVideoImage in, out;
    in.SetType(4, from);
    in.SetType(1, w);
    in.SetType(2, h);
    out.SetType(4, to);
    // Stays at -1 unless a codec's Do overwrites it, which keeps "no conversion" apart from kind
    // 0.
    out.SetType(12, -1LL);
    StreamsErr err = pack.Do(in, out);
    if (r) *r = err;
    return out.QueryInt64(12);
  }
  void Prefer(long long position, long long code) {
    // Row 0 of the record pairs a codec position, key 1, with the destination format it is
    // preferred for, key 2.
    StreamsDataPack p;
    p.SetType(1, position, 0);
    p.SetType(2, code, 0);
    ASSERT_EQ(pack.Set(p), 0u);
  }
  StreamsPack pack;
};

TEST_F(StreamsPackTest, MergedTableNumbersEntriesByPosition) {
  StreamsDataCodecFeatures table;
  ASSERT_EQ(pack.Query(table), 0u);
  // One entry from kind 0, two from kind 2, one from kind 3 and two from kind 4.
  ASSERT_EQ(table.QueryInt64(16), 6);
  // Kind 1 did not open, so kinds 2, 3, 4 sit at positions 1, 2, 3.
  const long long positions[] = {0, 1, 1, 2, 3, 3};
  for (unsigned int i = 0; i < 6; ++i) EXPECT_EQ(table.QueryInt64(14, i), positions[i]) << i;
  EXPECT_EQ(table.QueryInt64(18), 4);  // one text per open codec
}

TEST_F(StreamsPackTest, ChoosesByTableOrderAndPreference) {
  EXPECT_EQ(Converter(k2vuy, kApcn), 2);  // earlier in factory order wins
  EXPECT_EQ(Converter(kApcn, k2vuy), 2);
  Prefer(2, kApcn);  // position 2 is kind 3
  EXPECT_EQ(Converter(k2vuy, kApcn), 3);
  Prefer(0, kApcn);  // kind 0 does not make apcn: the last qualifying entry
  // Kinds 2 and 3 both turn 2vuy into apcn, and kind 3 comes later in the table.
  EXPECT_EQ(Converter(k2vuy, kApcn), 3);
  StreamsDataPack back;
  ASSERT_EQ(pack.Query(back), 0u);
  // The position is kept as it was set, even though that codec does not produce the format.
  EXPECT_EQ(back.QueryInt64(1, 0), 0);
}

TEST_F(StreamsPackTest, RequiredSizesFilterEntries) {
  EXPECT_EQ(Converter(k2vuy, kAvdn, 1920, 1080), 0);
  EXPECT_EQ(Converter(k2vuy, kAvdn, 1280, 720), 4);  // 1920x1080 entry skipped
  StreamsErr r = 0;
  // The only entry from AVdn to 2vuy asks for 1920 by 1080, so nothing fits and the output keeps
  // its -1.
  EXPECT_EQ(Converter(kAvdn, k2vuy, 1280, 720, &r), -1);
  EXPECT_EQ(r, 3u);
  EXPECT_EQ(Converter(StreamsFourccCode('x', 'x', 'x', 'x'), k2vuy, 1280, 720, &r), -1);
  EXPECT_EQ(r, 3u);
}

TEST_F(StreamsPackTest, LookupCopiesTheFirstProducingEntry) {
  StreamsDataVideoImage image;
  image.SetType(4, kAvdn);
  image.SetType(1, 1280LL);
  image.SetType(2, 720LL);
  StreamsDataCodecFeatures found;
  // Here the image describes the wanted result. Kind 0 is the first to produce AVdn but only at
  // 1920 by 1080, so the entry of kind 4, at position 3, is copied.
  ASSERT_EQ(pack.Do(image, found), 0u);
  EXPECT_EQ(found.QueryInt64(14, 0), 3);
  EXPECT_EQ(found.QueryInt64(1, 0), k2vuy);
  EXPECT_EQ(found.QueryPath(8).QueryString(), "");  // key 8 is indexed only
  StreamsPath name;
  found.QueryType(8, name, 0);
  EXPECT_EQ(name.QueryString(), "codec 4");
  image.SetType(4, StreamsFourccCode('n', 'o', 'n', 'e'));
  StreamsDataCodecFeatures none;
  EXPECT_EQ(pack.Do(image, none), 3u);
  EXPECT_EQ(none.QueryInt64(16), 0);
}

TEST_F(StreamsPackTest, ControlRecordsReachTheCodecAtTheirPosition) {
  StreamsDataControl c;
  c.SetType(1, 27LL);
  // Key 1 carries the command and key 2 the position of the codec it is meant for.
  c.SetType(2, 2LL);
  EXPECT_EQ(pack.Write(c), 43u);  // position 2 is kind 3
  EXPECT_EQ(FakeCodec<3>::lastCommand, 27);
  c.SetType(2, 9LL);  // no codec there: an error, not success
  EXPECT_EQ(pack.Write(c), 3u);
  c.SetType(2, -1LL);
  EXPECT_EQ(pack.Write(c), 3u);
}

TEST_F(StreamsPackTest, ClosedPackAnswersThree) {
  EXPECT_EQ(pack.Close(), 0u);
  StreamsDataCodecFeatures table;
  EXPECT_EQ(pack.Query(table), 3u);
  EXPECT_EQ(Converter(k2vuy, kApcn), -1);
  // Closing a pack that is already closed still answers 0.
  EXPECT_EQ(pack.Close(), 0u);
}

TEST(StreamsPack, FactoryKindsAndMissingClasses) {
  Register();
  for (unsigned int kind = 0; kind < 5; ++kind) {
    StreamsLib* codec = StreamsPack::Factory(kind);
    ASSERT_NE(codec, nullptr) << kind;
    // The factory hands over ownership, so each codec is deleted here.
    delete codec;
  }
  EXPECT_EQ(StreamsPack::Factory(5), nullptr);
  StreamsPack pack;
  StreamsDataControl other;
  EXPECT_EQ(pack.Set(other), 3u);
  EXPECT_EQ(pack.Query(other), 3u);
  EXPECT_EQ(pack.Do(other, other), 3u);
}

}  // namespace
