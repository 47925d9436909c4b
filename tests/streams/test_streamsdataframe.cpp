#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "streamsdataancillary.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_news{0};

class Tagged : public StreamsData {
public:
  explicit Tagged(const char* id, int* deaths = nullptr) : m_deaths(deaths) { SetId(id); }
  ~Tagged() override {
    if (m_deaths) ++*m_deaths;
  }
  int* m_deaths;
};

}  // namespace

// Counts every C++ allocation of the test process.
void* operator new(size_t n) {
  ++g_news;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(StreamsDataFrame, SixteenChildrenThenNoRoom) {
  StreamsDataFrame f;
  Tagged extra("X");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.AddData(new Tagged("A"), false), 0u);
  EXPECT_EQ(f.AddData(&extra, true), 4u);
  EXPECT_EQ(f.QueryDataCount(), 16u);
  EXPECT_EQ(f.QueryData(16), nullptr);
  EXPECT_EQ(f.RemoveData("A"), 0u);
  EXPECT_EQ(f.QueryDataCount(), 15u);
  EXPECT_EQ(f.QueryData(15), nullptr);
  EXPECT_EQ(f.AddData(nullptr, false), 0u);
  EXPECT_EQ(f.QueryDataCount(), 15u);
}

TEST(StreamsDataFrame, FindRemoveByType) {
  StreamsDataFrame f;
  int deaths = 0;
  Tagged* a1 = new Tagged("A", &deaths);
  Tagged* b = new Tagged("B", &deaths);
  Tagged* a2 = new Tagged("A", &deaths);
  f.AddData(a1, false);
  f.AddData(b, false);
  f.AddData(a2, false);
  EXPECT_EQ(f.QueryDataCount("A"), 2u);
  EXPECT_EQ(f.QueryDataByType("A", 1), a2);
  EXPECT_EQ(f.QueryDataByType("A", 2), nullptr);
  EXPECT_EQ(f.RemoveData("A"), 0u);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(f.QueryData(0), a1);
  EXPECT_EQ(f.QueryData(1), b);
  EXPECT_EQ(f.RemoveData("A"), 0u);
  EXPECT_EQ(f.QueryData(0), b);
  EXPECT_EQ(f.RemoveData("A"), 15u);
  EXPECT_EQ(f.QueryDataCount(), 1u);
}

TEST(StreamsDataFrame, OwnedDeletedBorrowedKept) {
  int deaths = 0;
  Tagged borrowed("B", &deaths);
  {
    StreamsDataFrame f;
    f.AddData(new Tagged("A", &deaths), false);
    f.AddData(&borrowed, true);
  }
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(borrowed.IsSameId("B"));
  {
    StreamsDataFrame f;
    f.AddData(&borrowed, true);
    EXPECT_EQ(f.RemoveData("B"), 0u);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(StreamsDataFrame, SwapMovesChildrenAndHeader) {
  StreamsDataFrame a, b;
  Tagged x("X"), y("Y");
  a.AddData(&x, true);
  a.AddData(new Tagged("Z"), false);
  a.SetFrameId(1);
  a.SetFrameUser(2);
  a.SetFrameTime(3);
  a.SetFrameNumber(4);
  a.SetFrameFlags(5);
  long long stampA = a.QueryInt64(0);
  a.Swap(b);
  EXPECT_EQ(a.QueryDataCount(), 0u);
  EXPECT_EQ(a.QueryFrameId() + a.QueryFrameUser() + a.QueryFrameTime() + a.QueryFrameNumber() + a.QueryFrameFlags(), 0);
  EXPECT_EQ(b.QueryDataCount(), 2u);
  EXPECT_EQ(b.QueryData(0), &x);
  EXPECT_EQ(b.QueryFrameId(), 1);
  EXPECT_EQ(b.QueryFrameUser(), 2);
  EXPECT_EQ(b.QueryFrameTime(), 3);
  EXPECT_EQ(b.QueryFrameNumber(), 4);
  EXPECT_EQ(b.QueryFrameFlags(), 5);
  EXPECT_EQ(a.QueryInt64(0), stampA);
  // The borrowed child stays borrowed after the swap: b must not delete x.
  EXPECT_EQ(b.RemoveData("X"), 0u);
  EXPECT_TRUE(x.IsSameId("X"));
  StreamsDataFrame c;
  EXPECT_EQ(c.Set(b), 0u);  // copies only the stamp
  EXPECT_EQ(c.QueryDataCount(), 0u);
}

TEST(StreamsDataFrame, SwapDataMovesOneChildWithItsOwner) {
  int deaths = 0;
  Tagged borrowed("B", &deaths);
  Tagged* owned = new Tagged("B", &deaths);
  Tagged* picture = new Tagged("P", &deaths);
  {
    StreamsDataFrame a, b;
    a.AddData(new Tagged("P", &deaths), false);
    a.AddData(&borrowed, true);
    b.AddData(picture, false);
    b.AddData(new Tagged("X", &deaths), false);
    b.AddData(owned, false);
    b.SetFrameId(7);
    EXPECT_EQ(a.SwapData(b, "B"), 0u);
    EXPECT_EQ(a.QueryData(1), owned) << "each takes the other's place";
    EXPECT_EQ(b.QueryData(2), &borrowed);
    EXPECT_EQ(b.QueryData(0), picture) << "other children stay";
    EXPECT_EQ(b.QueryFrameId(), 7);
    EXPECT_EQ(a.SwapData(b, "X"), 15u) << "a has none";
    EXPECT_EQ(b.QueryDataByType("X", 0)->IsSameId("X"), true);
  }
  // The owned child went with a, which deleted it; b only borrowed.
  EXPECT_EQ(deaths, 4);
  EXPECT_TRUE(borrowed.IsSameId("B"));
}

// Engines refill the same frame slot every frame: after the first frame, the
// image and ancillary children must not allocate again.
TEST(StreamsDataFrame, SteadyStateFramesDoNotAllocate) {
  StreamsDataFrame frame;
  StreamsDataVideoImage* image = new StreamsDataVideoImage;
  StreamsDataAncillary* anc = new StreamsDataAncillary;
  frame.AddData(image, false);
  frame.AddData(anc, false);
  const long long bytes = 3840LL * 2160 * 4;
  void* firstAddress = nullptr;
  long baseline = 0;
  for (int n = 0; n < 100; ++n) {
    StreamsDataVideoImage* img = static_cast<StreamsDataVideoImage*>(frame.QueryDataByType("StreamsDataVideoImage", 0));
    StreamsDataAncillary* a = static_cast<StreamsDataAncillary*>(frame.QueryDataByType("StreamsDataAncillary", 0));
    long long keep = img->QueryInt64(6);
    img->Reset();
    img->SetType(6, keep + 1);
    img->SetType(1, 3840LL);
    img->SetType(2, 2160LL);
    img->SetType(4, static_cast<long long>(StreamsFourccCode('B', 'G', 'R', 'A')));
    img->SetType(5, 3840LL * 4);
    ASSERT_EQ(img->SetType(10, bytes), 0u);
    img->SetType(11, 2LL);
    img->SetType(12, 1000LL + n);
    a->Reset();
    ASSERT_EQ(a->SetType(10, 256LL), 0u);
    a->SetType(8, 0x80808080LL);
    frame.SetFrameNumber(n);
    void* address = img->QueryPointer(8);
    ASSERT_NE(address, nullptr);
    if (n == 0) {
      firstAddress = address;
      baseline = g_news.load();
    } else {
      ASSERT_EQ(address, firstAddress) << n;
      ASSERT_EQ(img->QueryInt64(23), bytes);
    }
  }
  EXPECT_EQ(g_news.load(), baseline);
  EXPECT_EQ(image->QueryInt64(6), 100);
}

}  // namespace
