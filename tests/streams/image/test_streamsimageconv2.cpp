// The table-driven converter: its groups, the row a frame takes by height,
// exact codes only, and its failures.
#include <gtest/gtest.h>

#include <string>

#include "imagetestutil.h"
#include "streamsimageconv2.h"

using namespace imagetest;

TEST(ImageConv2, OpenGroupsTheRowsBySourceOnce) {
  StreamsImageConv2 conv;
  // The second Open must leave the table as it is. If it added its rows again, the count would be
  // 124 instead of 62, or the order text would list groups twice.
  for (int i = 0; i < 2; ++i) {
    conv.Open();
    const auto& table = conv.QueryState().table;
    std::string order;
    size_t entries = 0;
    for (const auto& group : table) {
      // Zeroed and longer than four characters, so the code ends in a null when it is appended as
      // a string.
      char text[8] = {};
      StreamsFourcc::QueryFourccString(group.front().srcFourCC, text, sizeof(text));
      order += std::string(text) + " ";
      entries += group.size();
    }
    EXPECT_EQ(order, "BGRA ARGB RGBA 2vuy v210 B64A A64B BGRF FRGB ");
    EXPECT_EQ(entries, 62u);
  }
}

TEST(ImageConv2, TheRowFitsTheHeightAndTheExactCodes) {
  StreamsImageConv2 conv;
  EXPECT_EQ(conv.FindEntry(Code("2vuy"), Code("BGRA"), 576), nullptr) << "nothing before Open";
  conv.Open();
  EXPECT_EQ(conv.FindEntry(Code("2vuy"), Code("BGRA"), 576)->kernel, SSE_CbYCrY8_601_To_BGRA8);
  EXPECT_EQ(conv.FindEntry(Code("2vuy"), Code("BGRA"), 720)->kernel, SSE_CbYCrY8_709_To_BGRA8);
  // This pair has one kernel for all heights, unlike 2vuy to BGRA, which changes from the 601 to
  // the 709 kernel between 576 and 720.
  for (int h : {1, 576, 577, 2160}) EXPECT_EQ(conv.FindEntry(Code("BGRA"), Code("R10k"), h)->kernel, SSE_BGRA8_To_DPX_BE);
  EXPECT_EQ(conv.FindEntry(Code("UYVY"), Code("BGRA"), 576), nullptr);
}

TEST(ImageConv2, DoConvertsAndRefusesWhatItCannot) {
  StreamsImageConv2 conv;
  StreamsDataVideoImage in, out;
  Fill(in, "2vuy", 2, 2, 4, Repeat({128, 16, 128, 16}, 2));
  out.SetType(4, static_cast<long long>(Code("BGRA")));
  EXPECT_EQ(conv.Do(in, out), 3u) << "before Open";
  conv.Open();
  ASSERT_EQ(conv.Do(in, out), 0u);
  EXPECT_EQ(Contents(out), Repeat({0, 0, 0, 255}, 4));
  // The destination was given only its pixel format; Do works out the rest, here 2 pixels x 4
  // bytes = 8 per row.
  EXPECT_EQ(out.QueryInt64(5), 8);
  // UYVY is not looked up as 2vuy here.
  in.SetType(4, static_cast<long long>(Code("UYVY")));
  EXPECT_EQ(conv.Do(in, out), 3u);
  // A source shorter than its rows.
  Fill(in, "2vuy", 2, 2, 4, Bytes(7, 16));
  // The source has 7 bytes where two rows of 4 need 8. The 0xAA bytes and their unchanged count
  // show that the refusal comes before the destination is resized or written.
  Fill(out, "BGRA", 1, 1, 4, Bytes(4, 0xAA));
  EXPECT_EQ(conv.Do(in, out), 4u);
  EXPECT_EQ(Contents(out), Bytes(4, 0xAA));
}
