// The ProRes rate control on slices whose bytes and errors at each step come
// from tables, not from pictures: what it chooses must fit the budget, be
// coded when it is chosen, and spend the budget where the error falls most.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "vyxproresrate.h"

namespace {

using vyxprores::RateControl;
using vyxprores::SliceCoder;

// Each slice's bytes fall and its error grows with the quantiser scale as
// powers of it, from the slice's own detail; step 0 (quantiser 1 rounded to
// the nearest) costs a little more than step 1 and errs a little less.
class TableCoder : public SliceCoder {
public:
  TableCoder(int rows, int perRow) : m_rows(rows), m_perRow(perRow), m_detail(size_t(rows * perRow), 1.0) {}

  void SetDetail(int row, size_t k, double detail) { m_detail[size_t(row * m_perRow) + k] = detail; }
  double Detail(int row, size_t k) const { return m_detail[size_t(row * m_perRow) + k]; }

  // Powers of their own too, so that slices gain unlike errors per byte.
  uint16_t Size(int row, size_t k, int step) const {
    const int i = row * m_perRow + int(k);
    const double scale = vyxprores::QuantScale(std::max(1, step));
    const double bytes = 12 + 3000 * Detail(row, k) / std::pow(scale, 0.6 + 0.1 * (i * 3 % 7));
    return uint16_t(std::min(65535.0, step == 0 ? bytes * 1.15 : bytes));
  }
  uint64_t Err(int row, size_t k, int step) const {
    const int i = row * m_perRow + int(k);
    const double scale = vyxprores::QuantScale(std::max(1, step));
    const double error = 40 * Detail(row, k) * std::pow(scale, 1.5 + 0.1 * (i * 5 % 6));
    return uint64_t(step == 0 ? error * 0.7 : error);
  }

  Result Code(int row, size_t k, int step, bool write) override {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_codings;
    uint32_t at = RateControl::kUncoded;
    if (write) {
      at = m_next++;
      m_written.insert({row, k, step});
    }
    return {Size(row, k, step), at, Err(row, k, step)};
  }
  uint64_t Error(int row, size_t k, int step) override { return Err(row, k, step); }
  void EachRow(const std::function<void(int)>& job) override {
    for (int r = 0; r < m_rows; ++r) job(r);
  }
  bool Written(int row, size_t k, int step) const { return m_written.count({row, k, step}) > 0; }
  void NewFrame() {
    m_written.clear();
    m_codings = 0;
  }
  // Slices coded or sized since the frame began, each time counted.
  long long Codings() const { return m_codings; }

  const int m_rows, m_perRow;

private:
  std::vector<double> m_detail;
  std::mutex m_lock;
  uint32_t m_next = 0;
  long long m_codings = 0;
  std::set<std::tuple<int, size_t, int>> m_written;
};

struct Outcome {
  long long bytes = 0;
  double error = 0;
  int finest = 1000, coarsest = -1;
  bool allWritten = true;
};

Outcome Frame(RateControl& rate, TableCoder& coder) {
  coder.NewFrame();
  for (int r = 0; r < coder.m_rows; ++r)
    for (size_t k = 0; k < size_t(coder.m_perRow); ++k) rate.Begin(coder, r, k);
  rate.Settle(coder);
  Outcome o;
  for (int r = 0; r < coder.m_rows; ++r)
    for (size_t k = 0; k < size_t(coder.m_perRow); ++k) {
      const RateControl::Trial& t = rate.Chosen(r, k);
      EXPECT_EQ(t.size, coder.Size(r, k, t.step));
      EXPECT_EQ(t.error, coder.Err(r, k, t.step));
      o.bytes += t.size;
      o.error += double(t.error);
      o.finest = std::min<int>(o.finest, t.step);
      o.coarsest = std::max<int>(o.coarsest, t.step);
      o.allWritten = o.allWritten && t.at != RateControl::kUncoded && coder.Written(r, k, t.step);
    }
  return o;
}

// The finest step at which every slice alike fits the budget, and the
// frame's error there (kMaxStep when none fits).
std::pair<int, double> UniformAnswer(const TableCoder& coder, long long budget) {
  for (int step = 0; step <= vyxprores::kMaxStep; ++step) {
    long long bytes = 0;
    double error = 0;
    for (int r = 0; r < coder.m_rows; ++r)
      for (size_t k = 0; k < size_t(coder.m_perRow); ++k) {
        bytes += coder.Size(r, k, step);
        error += double(coder.Err(r, k, step));
      }
    if (bytes <= budget || step == vyxprores::kMaxStep) return {step, error};
  }
  return {vyxprores::kMaxStep, 0};
}

// Detail of each slice: 0 alike, 1 a gradient across the frame, 2 busy
// slices among quiet ones, n moves the picture.
void Picture(TableCoder& coder, int kind, int n) {
  for (int r = 0; r < coder.m_rows; ++r)
    for (size_t k = 0; k < size_t(coder.m_perRow); ++k) {
      const int i = r * coder.m_perRow + int(k);
      double d = 1;
      if (kind == 1) d = 0.3 + 2.0 * double((i + 5 * n) % 60) / 60;
      if (kind == 2) d = (i * 7 + n) % 11 == 0 ? 6 : 0.4;
      coder.SetDetail(r, k, d);
    }
}

// The first frame, at budgets from a coarse step to one where the finest
// fits: never over, every chosen slice coded, each slice at the finest
// uniform step that fits or the one finer, and never more error than that
// step alone gives.
TEST(ProResRateControl, AFirstFrameFitsAndSpendsItsBudgetWhereTheErrorFallsMost) {
  for (int kind = 0; kind < 3; ++kind)
    for (long long budget : {20000LL, 60000LL, 150000LL, 400000LL, 2000000LL}) {
      SCOPED_TRACE("picture " + std::to_string(kind) + " budget " + std::to_string(budget));
      TableCoder coder(6, 10);
      Picture(coder, kind, 0);
      RateControl rate(6, 10, budget);
      const Outcome o = Frame(rate, coder);
      const auto [uniform, uniformError] = UniformAnswer(coder, budget);
      EXPECT_LE(o.bytes, budget);
      EXPECT_TRUE(o.allWritten);
      EXPECT_GE(o.finest, std::max(0, uniform - 1));
      EXPECT_LE(o.coarsest, uniform);
      EXPECT_LE(o.error, uniformError);
      // What is left would not pay for any slice still at the coarser step.
      for (int r = 0; r < 6; ++r)
        for (size_t k = 0; k < 10; ++k) {
          const int step = rate.Chosen(r, k).step;
          if (step == uniform && step > 0) {
            EXPECT_GT(coder.Size(r, k, step - 1) - coder.Size(r, k, step), budget - o.bytes);
          }
        }
    }
}

// A frame no step fits is coded at the coarsest step.
TEST(ProResRateControl, AFrameNothingFitsIsCodedAtTheCoarsestStep) {
  TableCoder coder(2, 4);
  Picture(coder, 0, 0);
  RateControl rate(2, 4, 100);
  const Outcome o = Frame(rate, coder);
  EXPECT_EQ(o.finest, vyxprores::kMaxStep);
  EXPECT_EQ(o.coarsest, vyxprores::kMaxStep);
  EXPECT_TRUE(o.allWritten);
}

// Frames that follow others (their steps foretold from the last frame's),
// through moves and cuts between pictures: each fits, each chosen slice is
// coded, and each comes within a little of the error its finest uniform
// step gives or below it.
TEST(ProResRateControl, FollowingFramesFitAndKeepCloseToTheBestUniformStep) {
  const std::pair<int, int> sequence[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                          {2, 1}, {1, 3}, {0, 2}, {2, 2}, {2, 3}, {1, 4}};
  for (long long budget : {60000LL, 150000LL, 400000LL}) {
    TableCoder coder(6, 10);
    RateControl rate(6, 10, budget);
    for (size_t i = 0; i < std::size(sequence); ++i) {
      SCOPED_TRACE("budget " + std::to_string(budget) + " frame " + std::to_string(i));
      Picture(coder, sequence[i].first, sequence[i].second);
      const Outcome o = Frame(rate, coder);
      EXPECT_LE(o.bytes, budget);
      EXPECT_TRUE(o.allWritten);
      EXPECT_LE(o.error, UniformAnswer(coder, budget).second * 1.02);
    }
  }
}

// After a nearly empty frame at the finest step (a flat picture), the next
// frame is searched afresh: its slices are first only sized, not coded at
// the step the flat frame ended at, and no try but its answer is coded. A
// frame at the finest step that spends a good part of the budget foretells
// the next as any other does: its slices are coded at once at that step.
TEST(ProResRateControl, AFrameAfterANearlyEmptyOneIsSearchedAfresh) {
  const int kFlat = -1;
  const struct Case {
    const char* name;
    long long budget;
    std::vector<int> before;  // the pictures of the frames before (kFlat: flat)
    bool afresh;
  } cases[] = {
      {"a flat first frame", 2000000, {kFlat}, true},
      {"a flat frame after a busy one", 4000, {1, kFlat}, true},
      {"two flat frames after a busy one", 4000, {1, kFlat, kFlat}, true},
      {"a full frame at the finest step", 100000, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableCoder coder(2, 4);
    RateControl rate(2, 4, c.budget);
    int n = 0;
    for (int kind : c.before) {
      Picture(coder, std::max(0, kind), n++);
      if (kind == kFlat)
        for (int r = 0; r < 2; ++r)
          for (size_t k = 0; k < 4; ++k) coder.SetDetail(r, k, 0.001);
      const Outcome o = Frame(rate, coder);
      ASSERT_LE(o.bytes, c.budget);
      if (kind == kFlat) {
        ASSERT_LT(o.bytes, c.budget / 16);
      }
    }
    for (int r = 0; r < 2; ++r)
      for (size_t k = 0; k < 4; ++k) ASSERT_EQ(rate.Chosen(r, k).step, 0) << "the frame before is not at the finest step";
    Picture(coder, 1, n);
    coder.NewFrame();
    for (int r = 0; r < 2; ++r)
      for (size_t k = 0; k < 4; ++k) {
        rate.Begin(coder, r, k);
        EXPECT_EQ(coder.Written(r, k, 0), !c.afresh) << "row " << r << " slice " << k;
      }
    rate.Settle(coder);
    long long bytes = 0;
    for (int r = 0; r < 2; ++r)
      for (size_t k = 0; k < 4; ++k) {
        const RateControl::Trial& t = rate.Chosen(r, k);
        bytes += t.size;
        EXPECT_TRUE(coder.Written(r, k, t.step)) << "row " << r << " slice " << k;
        if (!c.afresh) continue;
        for (int step = 0; step <= vyxprores::kMaxStep; ++step) {
          if (step != t.step) {
            EXPECT_FALSE(coder.Written(r, k, step)) << "row " << r << " slice " << k << " step " << step;
          }
        }
      }
    EXPECT_LE(bytes, c.budget);
  }
}

// The steps each slice of a frame is chosen at.
std::vector<int> ChosenSteps(const RateControl& rate, const TableCoder& coder) {
  std::vector<int> steps;
  for (int r = 0; r < coder.m_rows; ++r)
    for (size_t k = 0; k < size_t(coder.m_perRow); ++k) steps.push_back(rate.Chosen(r, k).step);
  return steps;
}

// A frame of many slices, as a picture of 1080 or 2160 lines has: the first
// frame, and a frame at a cut (a picture unlike the last frame's, at about
// the same rate or far from it), each slice coded or sized about twice (a
// frame searched over every slice at each step tried costs more), and the
// cut chosen as the same frame coming first would be; a frame like the last
// one is not taken for a cut, each slice coded about once. Between fine
// steps, where one step changes a frame's bytes by a few per cent, the
// sample's answer is settled as a following frame is: the whole frame is
// coded once and under half of its slices again.
TEST(ProResRateControl, FirstFramesAndCutsOfManySlicesAreSearchedOnASample) {
  const int rows = 60, perRow = 20, slices = rows * perRow;
  const struct Case {
    const char* name;
    int before, after;  // the picture before the cut (-1: none) and after
    long long budget;
    double codings;  // at most, per slice
  } cases[] = {
      {"a first frame alike", -1, 0, 1200000, 2.6},
      {"a first frame, a gradient", -1, 1, 1200000, 2.6},
      {"a first frame, busy slices among quiet ones", -1, 2, 3000000, 2.6},
      {"a first frame near the finest step", -1, 1, 20000000, 2.6},
      {"a first frame at a fine step, fitting at the sample's answer", -1, 0, 330000, 2.1},
      {"a first frame at a fine step, over at the one finer", -1, 0, 300000, 2.1},
      // The sample's slices busier than the frame's: the frame is searched
      // from where its own bytes foretell, three steps coded.
      {"a first frame at a fine step unlike its sample", -1, 1, 400000, 3.7},
      {"a cut to busy slices among quiet ones", 0, 2, 1200000, 2.6},
      {"a cut from busy slices to a gradient", 2, 1, 3000000, 2.6},
      {"a cut to a gradient at the same rate", 0, 1, 1200000, 2.6},
      {"a cut at a fine step", 2, 0, 330000, 2.1},
      {"a cut from a gradient at a fine step", 1, 0, 300000, 2.1},
      {"a frame like the last", 2, 2, 3000000, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableCoder coder(rows, perRow);
    RateControl rate(rows, size_t(perRow), c.budget);
    if (c.before >= 0)
      for (int n = 0; n < 3; ++n) {
        Picture(coder, c.before, n);
        ASSERT_LE(Frame(rate, coder).bytes, c.budget);
      }
    Picture(coder, c.after, 7);
    const Outcome o = Frame(rate, coder);
    const long long codings = coder.Codings();
    EXPECT_LE(o.bytes, c.budget);
    EXPECT_TRUE(o.allWritten);
    const auto [uniform, uniformError] = UniformAnswer(coder, c.budget);
    EXPECT_GE(o.finest, std::max(0, uniform - 1));
    EXPECT_LE(o.coarsest, uniform);
    EXPECT_LE(o.error, uniformError);
    const bool cut = c.before >= 0 && c.before != c.after;
    EXPECT_LE(double(codings), c.codings * slices) << codings << " codings of " << slices << " slices";
    if (cut) {
      TableCoder fresh(rows, perRow);
      Picture(fresh, c.after, 7);
      RateControl first(rows, size_t(perRow), c.budget);
      Frame(first, fresh);
      EXPECT_TRUE(ChosenSteps(rate, coder) == ChosenSteps(first, fresh));
    }
  }
}

}  // namespace
