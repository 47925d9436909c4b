#include "vyxproresrate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vyxprores {
namespace {
// The step the first frame is first sized at.
const int kFirstGuess = 4;
// How far (in the log of its bytes) a frame's first coding may lie from the
// rate before it is searched as a first frame.
const double kFarOff = 0.35;
// How far (the same) a slice's first coding may lie from its bytes of the
// last frame before it is taken for a new picture.
const double kUnlike = 0.4;
// About the slices a first frame's sample holds.
const size_t kSampled = 128;
// The log of a step's quantiser scale (0, quantiser 1 rounded to the
// nearest, a little under 1's), and what a step finer than step gains.
double LogScale(int step) { return step > 0 ? std::log(double(QuantScale(step))) : -0.25; }
double Gap(int step) { return LogScale(step) - LogScale(step - 1); }
const float kMaxErrorPower = 8;
// Below this mean square of the log of the errors the slices' powers foretell
// over those found, Nudge ranks the next frame's slices by their powers
// without quantising them at the other step first.
const double kForetoldErrorSquares = 1e-4;
}  // namespace

RateControl::RateControl(int rows, size_t slicesPerRow, long long budget)
    : m_slices(size_t(std::max(0, rows)), std::vector<Slice>(slicesPerRow)),
      m_count(size_t(std::max(0, rows)) * slicesPerRow),
      m_budget(budget),
      m_guess(kFirstGuess),
      m_sampleEvery(m_count >= 2 * kSampled ? int(std::min<size_t>(16, m_count / kSampled)) : 1) {}

void RateControl::Begin(SliceCoder& coder, int row, size_t k) {
  Slice& slice = m_slices[size_t(row)][k];
  slice.trials.clear();
  // The sample's slices first at the step the last frame chose for each
  // (the others follow in Settle unless the sample shows a cut); a first
  // frame is searched on the sample first, so nothing is coded yet.
  if (m_coded && Diagonal(row, k, m_sampleEvery)) CodeSlice(coder, row, k, slice.ended, true);
}

void RateControl::Settle(SliceCoder& coder) {
  m_guess = m_coded ? EachStep(coder) : FirstStep(coder, m_guess);
  long long used = 0;
  for (const std::vector<Slice>& row : m_slices)
    for (const Slice& sl : row) used += Chosen(sl).size;
  // A nearly empty frame at the finest step (a flat picture, such as the
  // black one a sequence is primed with) tells nothing of the next frame's
  // step: that one is searched as the first was, its tries only sized.
  m_coded = m_guess > 0 || used >= m_budget / 16;
  if (!m_coded) m_movedSlices = 0;
}

const RateControl::Trial& RateControl::Chosen(int row, size_t k) const { return Chosen(m_slices[size_t(row)][k]); }

// Codes slice k of the row at a step once, or (write false) only sizes it;
// the trial's index.
int RateControl::CodeSlice(SliceCoder& coder, int row, size_t k, int step, bool write) {
  Slice& slice = m_slices[size_t(row)][k];
  const int known = Find(slice, step);
  if (known >= 0 && (!write || slice.trials[size_t(known)].at != kUncoded)) return known;
  const SliceCoder::Result r = coder.Code(row, k, step, write);
  const uint32_t where = write ? r.at : kUncoded;
  if (known >= 0) {
    slice.trials[size_t(known)].at = where;
    return known;
  }
  slice.trials.push_back({uint8_t(step), r.size, where, r.error});
  return int(slice.trials.size() - 1);
}

// Every slice of the frame (the sampled ones while a sample is searched) at a step, a row a job.
void RateControl::CodeFrame(SliceCoder& coder, int step, bool write) {
  // A sample's rows hold a slice or two each: several rows a job.
  coder.EachRowBy(m_every, [&](int r) {
    for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k)
      if (Sampled(r, k)) CodeSlice(coder, r, k, step, write);
  });
}

// The sample: every m_every-th slice along diagonals, so that it spreads
// over the whole picture.
bool RateControl::Diagonal(int row, size_t k, int every) { return (k + 3 * size_t(row)) % size_t(every) == 0; }
bool RateControl::Sampled(int row, size_t k) const { return Diagonal(row, k, m_every); }

// The budget of the slices searched: the frame's, or the sample's share of it.
long long RateControl::SearchBudget() const {
  if (m_every == 1) return m_budget;
  long long sampled = 0;
  for (int r = 0; r < int(m_slices.size()); ++r)
    for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k) sampled += Sampled(r, k);
  return m_budget * sampled / (long long)std::max<size_t>(1, m_count);
}

// Codes each slice's chosen trial that was only sized.
void RateControl::WriteChosen(SliceCoder& coder) {
  coder.EachRow([&](int r) {
    for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k) {
      const Trial& t = Chosen(m_slices[size_t(r)][k]);
      if (t.at == kUncoded) CodeSlice(coder, r, k, t.step, true);
    }
  });
}

// Codes each picked slice at its target step, a row a job.
void RateControl::CodePicked(SliceCoder& coder) {
  coder.EachRow([&](int r) {
    std::vector<Slice>& row = m_slices[size_t(r)];
    for (size_t k = 0; k < row.size(); ++k)
      if (row[k].picked) {
        CodeSlice(coder, r, k, row[k].target, true);
        row[k].picked = false;
      }
  });
}

// The bytes of the frame (of the sample while it is searched) at a step.
long long RateControl::FrameSize(int step) const {
  long long total = 0;
  for (int r = 0; r < int(m_slices.size()); ++r)
    for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k)
      if (Sampled(r, k)) total += m_slices[size_t(r)][k].trials[size_t(Find(m_slices[size_t(r)][k], step))].size;
  return total;
}

int RateControl::Find(const Slice& slice, int step) {
  for (size_t i = 0; i < slice.trials.size(); ++i)
    if (slice.trials[i].step == step) return int(i);
  return -1;
}

// The finest step whose frame fits the profile's rate, searched from the
// last frame's: each try aims at the step the sizes known so far foretell
// (a frame's size taken as a power of its quantiser: the power the last
// frame's answer showed, until this frame's sizes give one on both sides of
// the answer), reaching at least twice as far each time
// while one side of the answer is known, and halving the gap every third try
// once both are; every slice is coded at it and, unless it is the finest, at
// the next finer one.
int RateControl::SearchStep(SliceCoder& coder) {
  // The rows came coded at the last frame's step; the other steps tried
  // are only sized, and the slices that end at one of them coded at the end.
  // When most of the last frame's slices ended away from its first step, the
  // steps next to this frame's, where the answer most often lies, are coded
  // at once instead.
  return SearchFrom(coder, m_guess, 2 * m_movedSlices > m_count);
}

// The same from a step, coding (written, when near) the steps next to it at once.
int RateControl::SearchFrom(SliceCoder& coder, int start, bool near) {
  int hi, lo;
  Bracket(coder, start, near, hi, lo);
  if (hi < 0) hi = lo = kMaxStep;  // nothing fits: the coarsest
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) sl.chosen = Find(sl, hi);
  if (hi > 0 && lo == hi - 1) Refine(hi);
  Finish();
  WriteChosen(coder);
  return hi;
}

// A first frame, or one the last frame foretold badly: the step searched on
// a sample of slices (only sized), then the whole frame settled from the
// sample's answer, or searched from it with the steps next to it coded at
// once.
int RateControl::FirstStep(SliceCoder& coder, int start) {
  if (m_sampleEvery > 1) {
    m_every = m_sampleEvery;
    int hi, lo;
    Bracket(coder, start, false, hi, lo);
    start = hi >= 0 ? hi : kMaxStep;
    const int settled = hi > 0 && lo == hi - 1 ? FromSample(coder, hi, start) : -1;
    m_every = 1;
    return settled >= 0 ? settled : SearchFrom(coder, start, true);
  }
  return SearchFrom(coder, start, false);
}

// A sample that fits at a step and not at the one finer: the whole frame
// coded once (at start) at whichever of the two the sample foretells more
// slices to end at, and settled by Nudge as a following frame is, the
// slices' powers those the sample showed between the two. The step most
// slices end at; -1 when the frame is too far from the rate there or Nudge
// cannot settle it (nothing is chosen then).
int RateControl::FromSample(SliceCoder& coder, int hi, int& start) {
  const int lo = hi - 1;
  const double fits = double(SearchBudget() - FrameSize(hi)), over = double(FrameSize(lo) - FrameSize(hi));
  start = over > 0 && fits > over / 2 ? lo : hi;
  double sizes = 0, errors = 0;
  long long sampled = 0;
  for (int r = 0; r < int(m_slices.size()); ++r)
    for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k) {
      Slice& sl = m_slices[size_t(r)][k];
      sl.sizePower = -1;
      if (!Sampled(r, k)) continue;
      Measure(sl, sl.trials[size_t(Find(sl, lo))], sl.trials[size_t(Find(sl, hi))]);
      sizes += sl.sizePower;
      errors += sl.errorPower;
      ++sampled;
    }
  if (sampled == 0) return -1;
  m_sizePower = sizes / double(sampled);
  m_errorPower = errors / double(sampled);
  m_every = 1;
  CodeFrame(coder, start, true);
  long long spare = m_budget;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) {
      sl.chosen = Find(sl, start);
      sl.probedStep = -1;
      spare -= Chosen(sl).size;
    }
  // Errors foretold from a sample's powers rank a new picture's slices badly.
  m_probe = true;
  if (!NearRate(spare)) {
    // A sample unlike the frame: the search starts where the frame's own
    // size foretells, so that the steps it ends between are coded at once.
    start = StepFrom(start, std::log(double(m_budget - spare) / double(m_budget)));
    return -1;
  }
  if (!Nudge(spare, coder)) return -1;
  Finish();
  // The sample's slices Nudge chose at a step they were only sized at.
  WriteChosen(coder);
  return CommonStep();
}

// The finest step the frame (or the sample) fits at and the coarsest it does
// not, searched from a step as SearchStep tells (hi < 0 when none fits, lo <
// 0 when every step tried fits); the power the two give.
void RateControl::Bracket(SliceCoder& coder, int start, bool near, int& hi, int& lo) {
  const long long budgetNow = SearchBudget();
  auto fits = [&](int step) {
    CodeFrame(coder, step, near && std::abs(step - start) <= 1);
    return FrameSize(step) <= budgetNow;
  };
  auto scale = [](int step) { return std::log(double(QuantScale(std::max(1, step)))); };
  // The first step of at least a log scale (kMaxStep + 1 past the last).
  auto stepOf = [&](double logScale) {
    int t = 0;
    while (t <= kMaxStep && scale(t) < logScale - 1e-9) ++t;
    return t;
  };
  const double budget = std::log(double(std::max<long long>(1, budgetNow)));
  hi = -1, lo = -1;  // the finest step known to fit, the coarsest known not to (-1: none)
  double hiSize = 0, loSize = 0;  // their log sizes
  int t = std::clamp(start, 0, kMaxStep), reach = 1, inside = 0;
  // The power of the last two tries, from their log sizes over their log
  // scales (0 until two tries of different scales and sizes).
  double power = 0;
  int last = -1;
  double lastSize = 0;
  for (;;) {
    const bool fit = fits(t);
    (fit ? hi : lo) = t;
    const double size = std::log(double(std::max<long long>(1, FrameSize(t))));
    (fit ? hiSize : loSize) = size;
    if (last >= 0 && scale(t) != scale(last) && lastSize != size)
      power = std::clamp((lastSize - size) / (scale(t) - scale(last)), 0.1, 4.0);
    last = t;
    lastSize = size;
    if (hi == 0 || lo == kMaxStep || (hi >= 0 && lo >= 0 && hi - lo == 1)) break;
    if (hi >= 0 && lo >= 0) {
      // Between the two: where the line through their log sizes meets the budget.
      int next = (lo + hi) / 2;
      const double span = scale(hi) - scale(lo);
      if (++inside % 3 != 0 && span > 1e-9 && hiSize < loSize)
        next = stepOf(scale(lo) + span * (loSize - budget) / (loSize - hiSize));
      t = std::clamp(next, lo + 1, hi - 1);
    } else if (hi >= 0) {
      // Finer, to a step foretold not to fit.
      t = std::min(stepOf(scale(hi) + (hiSize - budget) / (power > 0 ? power : m_power)) - 1, hi - reach);
      t = std::max(0, t);
      reach *= 2;
    } else {
      t = std::max(stepOf(scale(lo) + (loSize - budget) / (power > 0 ? power : m_power)), lo + reach);
      t = std::min(kMaxStep, t);
      reach *= 2;
    }
  }
  if (lo >= 0 && hi >= 0 && lo < hi && scale(hi) > scale(lo) && loSize > hiSize)
    m_power = std::clamp((loSize - hiSize) / (scale(hi) - scale(lo)), 0.25, 4.0);
}

// What the next frame foretells from: the slices that moved off the first
// step, each slice's powers.
void RateControl::Finish() {
  m_movedSlices = 0;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) {
      m_movedSlices += Chosen(sl).step != m_guess;
      sl.lastStep = sl.trials[0].step;
      sl.lastSize = sl.trials[0].size;
      sl.ended = Chosen(sl).step;
      sl.endedSize = Chosen(sl).size;
    }
  Learn();
}

// Each slice coded or sized at two steps this frame keeps how its bytes and
// error changed between its chosen step and the nearest other.
void RateControl::Learn() {
  double sizes = 0, errors = 0;
  long long measured = 0;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) {
      const Trial& t = Chosen(sl);
      const Trial* o = nullptr;
      for (const Trial& u : sl.trials)
        if (u.step != t.step && (o == nullptr || std::abs(u.step - t.step) < std::abs(o->step - t.step))) o = &u;
      if (o == nullptr) continue;
      Measure(sl, t, *o);
      sizes += sl.sizePower;
      errors += sl.errorPower;
      ++measured;
    }
  if (measured > 0) {
    m_sizePower = sizes / double(measured);
    m_errorPower = errors / double(measured);
  }
}

// How a slice's bytes grew and its error fell between two of its trials at
// unlike steps.
void RateControl::Measure(Slice& sl, const Trial& a, const Trial& b) {
  const Trial &c = a.step > b.step ? a : b, &f = a.step > b.step ? b : a;  // coarser, finer
  const double gap = LogScale(c.step) - LogScale(f.step);
  sl.sizePower = float(std::max(0.0, std::log(double(f.size) / double(c.size)) / gap));
  if (c.error == 0)
    sl.errorPower = 0;
  else if (f.error == 0)
    sl.errorPower = kMaxErrorPower;
  else
    sl.errorPower = float(std::clamp(std::log(double(c.error) / double(f.error)) / gap, 0.0, double(kMaxErrorPower)));
}

// The frame's bytes at a step as each slice's bytes at a known one and its
// last measures foretell them.
double RateControl::ForetoldSize(int step, int known) const {
  const double gap = LogScale(known) - LogScale(step);
  double total = 0;
  for (const std::vector<Slice>& row : m_slices)
    for (const Slice& sl : row) {
      const double power = sl.sizePower >= 0 ? sl.sizePower : m_sizePower;
      total += double(sl.trials[size_t(Find(sl, known))].size) * std::exp(power * gap);
    }
  return total;
}

// The frame's bytes at a step between two known ones, each slice's log
// bytes on the line through its two.
double RateControl::BetweenSize(int step, int finer, int coarser) const {
  const double w = (LogScale(step) - LogScale(finer)) / (LogScale(coarser) - LogScale(finer));
  double total = 0;
  for (const std::vector<Slice>& row : m_slices)
    for (const Slice& sl : row) {
      const double f = sl.trials[size_t(Find(sl, finer))].size, c = sl.trials[size_t(Find(sl, coarser))].size;
      total += std::exp((1 - w) * std::log(f) + w * std::log(c));
    }
  return total;
}

// The step when the rows came coded at the last frame's, each slice coded
// about once: each try codes the frame at the finest step the sizes known so
// far foretell to fit (each slice's bytes as a power of the quantiser scale,
// the power it showed last), until the finest step that fits is known next to
// one that does not (then Refine), or none finer is foretold to fit, or the
// frame is within a little of the rate; then SplitForetold spends the spare
// bytes on a finer step, or saves the excess at a coarser one, coding only the
// slices it may choose. Falls back on SearchStep after a few tries. The next
// frame's first step.
int RateControl::QuickStep(SliceCoder& coder) {
  if (m_count == 0) return SearchStep(coder);
  int hi = -1, lo = -1;  // the finest step known to fit, the coarsest known not to (-1: none)
  int t = std::clamp(m_guess, 0, kMaxStep);
  bool split = false;  // the frame split between hi and another step
  int guess = -1;  // the next frame's first step when not hi
  for (int tries = 0;; ++tries) {
    (FrameSize(t) <= m_budget ? hi : lo) = t;
    if (hi == 0 || lo == kMaxStep || (hi >= 0 && lo >= 0 && hi - lo == 1)) break;
    // The finest step between them foretold to fit, by bisection.
    const int known = hi >= 0 ? hi : lo;
    int finest = lo + 1, coarsest = hi >= 0 ? hi : kMaxStep;  // the answer in [finest, coarsest]
    while (finest < coarsest) {
      const int mid = (finest + coarsest) / 2;
      if ((hi >= 0 && lo >= 0 ? BetweenSize(mid, lo, hi) : ForetoldSize(mid, known)) <= double(m_budget))
        coarsest = mid;
      else
        finest = mid + 1;
    }
    if (tries == 3) return SearchStep(coder);
    const long long spare = hi >= 0 ? m_budget - FrameSize(hi) : 0;
    if (finest == hi || (lo < 0 && spare <= m_budget / 32)) {
      // The spare bytes on a finer step, one a few times as many would pay for.
      const int other = std::max(Beside(hi, spare * 3 / 2), lo);
      if (other == lo) {
        for (std::vector<Slice>& row : m_slices)
          for (Slice& sl : row) sl.chosen = Find(sl, hi);
        Refine(lo, All(), spare);
      } else {
        SplitForetold(hi, other, coder);
      }
      split = true;
      break;
    }
    const long long excess = hi < 0 ? FrameSize(lo) - m_budget : 0;
    if (hi < 0 && excess <= m_budget / 32) {
      // A little over: some slices at a coarser step; all of them there when not.
      const int other = Beside(lo, -excess * 3 / 2);
      if (SplitForetold(lo, other, coder)) {
        hi = other;
        split = true;
        guess = finest;
        break;
      }
      t = other;
      continue;
    }
    t = finest;
    CodeFrame(coder, t, true);
  }
  if (hi < 0) return SearchStep(coder);
  if (!split) {
    for (std::vector<Slice>& row : m_slices)
      for (Slice& sl : row) sl.chosen = Find(sl, hi);
    if (hi > 0 && lo == hi - 1) {
      const double lower = std::log(double(std::max<long long>(1, FrameSize(lo))));
      const double upper = std::log(double(std::max<long long>(1, FrameSize(hi))));
      if (hi > 1 && lower > upper) m_power = std::clamp((lower - upper) / Gap(hi), 0.25, 4.0);
      Refine(hi);
    }
  }
  Finish();
  return guess >= 0 ? guess : hi;
}

// Whether the sampled slices' first codings show a cut: far from the rate,
// or most slices unlike the last frame's (not a move), unless under the
// rate with slices at the finest step already; then start is the step the
// frame's size foretells.
bool RateControl::Cut(int& start) const {
  long long used = 0;
  int finest = kMaxStep;
  size_t unlike = 0, sampled = 0;  // slices that came out far from their bytes of the last frame, of those sampled
  for (int r = 0; r < int(m_slices.size()); ++r)
    for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k) {
      if (!Sampled(r, k)) continue;
      const Slice& sl = m_slices[size_t(r)][k];
      const Trial& t = sl.trials[0];
      used += t.size;
      finest = std::min<int>(finest, t.step);
      unlike += std::abs(std::log(double(t.size) / double(std::max<uint16_t>(1, sl.endedSize)))) > kUnlike;
      ++sampled;
    }
  const double off = std::log(double(std::max<long long>(1, used)) / double(std::max<long long>(1, SearchBudget())));
  if ((std::abs(off) <= kFarOff && 2 * unlike <= sampled) || (off <= 0 && finest == 0)) return false;
  start = StepFrom(m_guess, off);
  return true;
}

// The step a frame coded at step, off the rate by off (the log of its bytes
// over the budget), foretells it fits at, by the last frame's power.
int RateControl::StepFrom(int step, double off) const {
  const double to = LogScale(step) + off / m_power;
  int t = 0;
  while (t < kMaxStep && LogScale(t) < to) ++t;
  return t;
}

// Whether spare bytes (negative: over) leave a frame near enough the rate
// for Nudge to settle it.
bool RateControl::NearRate(long long spare) const { return spare >= -m_budget / 32 && spare <= m_budget / 16; }

// The step when each slice came coded at the step the last frame chose for
// it: when those were one step or two and the frame is within a little of
// the rate, Nudge settles it coding only the slices whose step may
// change; otherwise every slice is coded at the step most of them were at
// and QuickStep settles the frame. The step most slices end at, where the
// next frame falls back to.
int RateControl::EachStep(SliceCoder& coder) {
  if (m_count == 0) return SearchStep(coder);
  // The sample came coded: a cut shows there; otherwise the other slices
  // are coded at their steps too, and the whole frame is looked at again.
  int start = 0;
  m_every = m_sampleEvery;
  bool cut = Cut(start);
  if (!cut && m_every > 1) {
    m_every = 1;
    coder.EachRow([&](int r) {
      for (size_t k = 0; k < m_slices[size_t(r)].size(); ++k) {
        Slice& sl = m_slices[size_t(r)][k];
        if (sl.trials.empty()) CodeSlice(coder, r, k, sl.ended, true);
      }
    });
    cut = Cut(start);
  }
  m_every = 1;
  if (cut) return FirstStep(coder, start);
  long long spare = m_budget;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) {
      sl.chosen = 0;
      sl.probedStep = -1;
      spare -= sl.trials[0].size;
    }
  if (NearRate(spare) && Nudge(spare, coder)) {
    Finish();
    return CommonStep();
  }
  CodeFrame(coder, m_guess, true);
  return QuickStep(coder);
}

// The step most slices are chosen at (the finer on a tie).
int RateControl::CommonStep() const {
  std::vector<int> counts(kMaxStep + 1);
  for (const std::vector<Slice>& row : m_slices)
    for (const Slice& sl : row) ++counts[Chosen(sl).step];
  return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// With every slice chosen at its first trial, one step or two among them,
// settles the frame between two steps (those two, or the one and its
// neighbour): each
// slice's bytes at the other foretold from its measures and its error there
// found from its levels (or foretold too, when the last frame's were), the
// slices in order of the error the finer step gains per byte, the frame
// foretold to fit with those before a point at the finer step. The slices
// near that point, and those on the wrong side of it, are coded at their
// other step, and every slice known at both is chosen as Refine does; more
// are coded while the frame is over or bits are left. False when the frame
// is still over with every slice at the coarser step.
bool RateControl::Nudge(long long spare, SliceCoder& coder, int depth) {
  int finest = kMaxStep, coarsest = 0;
  for (const std::vector<Slice>& row : m_slices)
    for (const Slice& sl : row) {
      finest = std::min<int>(finest, Chosen(sl).step);
      coarsest = std::max<int>(coarsest, Chosen(sl).step);
    }
  if (finest == coarsest) (spare >= 0 ? finest : coarsest) += spare >= 0 ? -1 : 1;
  if (finest < 0 || coarsest > kMaxStep) return false;
  // Only two steps, as the last frame settled them.
  for (const std::vector<Slice>& row : m_slices)
    for (const Slice& sl : row)
      if (Chosen(sl).step != finest && Chosen(sl).step != coarsest) return false;
  const double gap = LogScale(coarsest) - LogScale(finest);
  struct Pair {
    double perByte, fine, coarse;  // foretold error gained per byte and bytes at each step
    double foretold;  // its error at the other step as its powers foretell it
    Slice* slice;
    bool coded;  // known at both steps
  };
  // Each slice's error at its other step from its levels there: the bytes
  // are foretold closely, the error often not, and on a picture of alike
  // slices a few per cent of error reorders most of them.
  if (m_probe)
    coder.EachRow([&](int r) {
      std::vector<Slice>& row = m_slices[size_t(r)];
      for (size_t k = 0; k < row.size(); ++k) {
        Slice& sl = row[k];
        const int other = Chosen(sl).step == finest ? coarsest : finest;
        const int known = Find(sl, other);
        if (known >= 0)
          sl.probedError = sl.trials[size_t(known)].error;
        else if (sl.probedStep != other)
          sl.probedError = coder.Error(r, k, other);
        sl.probedStep = int16_t(other);
      }
    });
  std::vector<Pair> pairs;
  size_t unchanged = 0;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) {
      unchanged += sl.trials[0].step == sl.lastStep && sl.trials[0].size == sl.lastSize;
      const Trial& t = Chosen(sl);
      const bool measured = sl.sizePower >= 0;
      const double sizes = std::exp((measured ? sl.sizePower : m_sizePower) * gap);
      const double errors = std::exp((measured ? sl.errorPower : m_errorPower) * gap);
      const bool atFine = t.step == finest;
      const double fine = atFine ? t.size : t.size * sizes, coarse = atFine ? t.size / sizes : t.size;
      const double foretold = atFine ? double(t.error) * errors : double(t.error) / errors;
      const double other = sl.probedStep == (atFine ? coarsest : finest) ? double(sl.probedError) : foretold;
      const double fineError = atFine ? double(t.error) : other;
      const double coarseError = atFine ? other : double(t.error);
      const double bytes = fine - coarse;
      pairs.push_back({bytes > 0 ? (coarseError - fineError) / bytes : 1e300, fine, coarse, foretold, &sl, false});
    }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.perByte > b.perByte; });
  // A frame foretold over at the coarser step, or to leave much at the finer,
  // wants other steps.
  double coarse = 0, fine = 0;
  for (const Pair& p : pairs) {
    coarse += p.coarse;
    fine += p.fine;
  }
  if (coarse > double(m_budget) || fine < double(m_budget - m_budget / 64)) return false;
  // The point: the first slices at the finer step while the frame is foretold to fit.
  double foretold = 0;
  for (const Pair& p : pairs) foretold += p.coarse;
  size_t point = 0;
  for (; point < pairs.size() && foretold + pairs[point].fine - pairs[point].coarse <= double(m_budget); ++point)
    foretold += pairs[point].fine - pairs[point].coarse;
  // Slices near the point, more as they are not the last frame's.
  const double moved = 1 - double(unchanged) / double(pairs.size());
  const size_t near = std::max<size_t>(8, size_t(double(pairs.size()) * (1 + 15 * moved) / 64));
  size_t low = point > near ? point - near : 0, high = std::min(pairs.size(), point + near);
  for (int round = 0;; ++round) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      Slice& sl = *pairs[i].slice;
      const bool wantsFine = i < point;
      const bool atFine = Chosen(sl).step == finest;
      const int other = atFine ? coarsest : finest;
      if (!pairs[i].coded && ((i >= low && i < high) || wantsFine != atFine) && Find(sl, other) < 0) {
        sl.picked = true;
        sl.target = uint8_t(other);
      }
    }
    CodePicked(coder);
    if (depth == 0 && round == 0) {
      // Whether the powers foretold the errors of the slices now known at
      // both steps well enough to rank the next frame's by.
      double squares = 0;
      size_t found = 0;
      for (const Pair& p : pairs) {
        const Slice& sl = *p.slice;
        const int other = Find(sl, sl.trials[0].step == finest ? coarsest : finest);
        if (other < 0 || p.foretold <= 0 || sl.trials[size_t(other)].error == 0) continue;
        const double miss = std::log(double(sl.trials[size_t(other)].error) / p.foretold);
        squares += miss * miss;
        ++found;
      }
      if (found > 0) m_probe = squares > kForetoldErrorSquares * double(found);
    }
    // Every slice known at both steps from its coarser trial, the others where they are.
    long long left = m_budget;
    std::vector<Slice*> among;
    for (Pair& p : pairs) {
      Slice& sl = *p.slice;
      const int fine = Find(sl, finest), coarse = Find(sl, coarsest);
      p.coded = fine >= 0 && coarse >= 0;
      if (p.coded) {
        sl.chosen = coarse;
        among.push_back(&sl);
      }
      left -= Chosen(sl).size;
    }
    const long long before = left;
    Refine(finest, among, left);
    for (Slice* sl : among) left -= (long long)Chosen(*sl).size - sl->trials[size_t(Find(*sl, coarsest))].size;
    // Spent, too, when what is left is a little and none of the next slices
    // is foretold to fit in it.
    double least = -1;
    for (size_t i = high; i < std::min(pairs.size(), high + std::max<size_t>(near, 8)); ++i)
      if (!pairs[i].coded && (least < 0 || pairs[i].fine - pairs[i].coarse < least)) least = pairs[i].fine - pairs[i].coarse;
    const bool spent = left <= std::max<long long>(64, spare > 0 ? spare / 64 : 0) ||
                       (left <= m_budget / 1024 && double(left) < least);
    if (before >= 0 && (spent || round == 4)) return true;
    // More slices: finer ones while over, coarser ones while bits are left.
    const size_t more = std::max<size_t>(near, 8);
    if (before < 0) {
      // Over with every slice at the coarser step: the next pair of steps.
      if (low == 0) return depth < 2 && Nudge(before, coder, depth + 1);
      low = low > more ? low - more : 0;
    } else if (high == pairs.size()) {
      // Bits left with every slice that fits at the finer step: the next
      // pair when all of them are there.
      bool all = true;
      for (const Pair& p : pairs) all = all && Chosen(*p.slice).step == finest;
      return !all || depth == 2 || Nudge(left, coder, depth + 1);
    } else {
      high = std::min(pairs.size(), high + more);
    }
  }
}

// Refine between two steps where every slice is known at one of them (and
// chosen there) and none at the other: the slices foretold to gain most error
// per byte at the finer step (or to lose least at the coarser, when the frame
// is over) are coded at the other, a few more than the frame's spare (or
// excess) bytes are foretold to need, and Refine chooses among those coded;
// again with the next ones while bits are left (or the frame is over). False
// when the frame is over with every slice at the coarser step.
bool RateControl::SplitForetold(int known, int other, SliceCoder& coder) {
  const bool finer = other < known;
  const int coarse = std::max(known, other), fine = std::min(known, other);
  const double gap = LogScale(coarse) - LogScale(fine);
  struct Foretold {
    double perByte, bytes;
    Slice* slice;
  };
  std::vector<Foretold> foretold;
  size_t unchanged = 0;  // slices whose first trial came out as the last frame's
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) {
      unchanged += sl.trials[0].step == sl.lastStep && sl.trials[0].size == sl.lastSize;
      sl.chosen = Find(sl, known);
      const bool measured = sl.sizePower >= 0;
      const double sizes = std::exp((measured ? sl.sizePower : m_sizePower) * gap);
      const double errors = std::exp((measured ? sl.errorPower : m_errorPower) * gap);
      const Trial& t = Chosen(sl);
      // Bytes the finer trial takes over the coarser and the error it saves.
      const double bytes = double(t.size) * (finer ? sizes - 1 : 1 - 1 / sizes);
      const double gain = double(t.error) * (finer ? 1 - 1 / errors : errors - 1);
      foretold.push_back({bytes > 0 ? gain / bytes : 1e300, bytes, &sl});
    }
  // The slices to code first: finer the most gain per byte, coarser the least.
  std::stable_sort(foretold.begin(), foretold.end(), [finer](const Foretold& a, const Foretold& b) {
    return finer ? a.perByte > b.perByte : a.perByte < b.perByte;
  });
  // Slices that came known at the other step are among those to choose from.
  std::vector<Slice*> coded;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row)
      if (Find(sl, other) >= 0) coded.push_back(&sl);
  size_t next = 0;
  const long long first = finer ? m_budget - FrameSize(known) : 0;
  for (int round = 0;; ++round) {
    // The spare bytes with the coded slices at the coarser step and the others where known.
    long long spare = m_budget;
    for (const std::vector<Slice>& row : m_slices)
      for (const Slice& sl : row) spare -= sl.trials[size_t(Find(sl, Find(sl, other) >= 0 ? coarse : known))].size;
    for (Slice* sl : coded) sl->chosen = Find(*sl, coarse);
    Refine(fine, coded, spare);
    long long left = spare;
    for (Slice* sl : coded) left -= (long long)Chosen(*sl).size - sl->trials[size_t(Find(*sl, coarse))].size;
    if (spare < 0) {
      if (next == foretold.size()) return false;
    } else if (!finer || next == foretold.size() || round == 4 || left <= std::max<long long>(64, first / 64)) {
      return true;
    }
    // Twice as many bytes as needed, fewer as the slices are the last frame's
    // (where they foretell best).
    const double wanted = (2 - 0.875 * double(unchanged) / double(foretold.size())) * double(spare < 0 ? -spare : left) + 64;
    for (double sum = 0; next < foretold.size() && sum < wanted; ++next) {
      if (Find(*foretold[next].slice, other) >= 0) continue;  // among them already
      sum += foretold[next].bytes;
      foretold[next].slice->picked = true;
      foretold[next].slice->target = uint8_t(other);
      coded.push_back(foretold[next].slice);
    }
    CodePicked(coder);
  }
}

// Spends the bits the frame leaves at a step on the next finer step, for the
// slices that gain most error per byte first.
void RateControl::Refine(int step) { Refine(step - 1, All(), m_budget - FrameSize(step)); }

// The same from the step some slices are chosen at to a finer one, all of
// them known at both, with spare bytes.
void RateControl::Refine(int finer, const std::vector<Slice*>& among, long long spare) {
  struct Gain {
    double perByte;
    long long bytes;
    Slice* slice;
    int finer;
  };
  std::vector<Gain> gains;
  for (Slice* slice : among) {
    Slice& sl = *slice;
    const Trial &now = Chosen(sl), &then = sl.trials[size_t(Find(sl, finer))];
    const long long bytes = (long long)then.size - now.size;
    const double gain = double(now.error) - double(then.error);
    gains.push_back({bytes > 0 ? gain / double(bytes) : 1e300, bytes, &sl, Find(sl, finer)});
  }
  // Sorted stably, so that equal gains go to the earlier slice.
  std::stable_sort(gains.begin(), gains.end(), [](const Gain& a, const Gain& b) { return a.perByte > b.perByte; });
  for (const Gain& g : gains) {
    if (g.bytes > spare) continue;
    spare -= g.bytes;
    g.slice->chosen = g.finer;
  }
}

std::vector<RateControl::Slice*> RateControl::All() {
  std::vector<Slice*> all;
  for (std::vector<Slice>& row : m_slices)
    for (Slice& sl : row) all.push_back(&sl);
  return all;
}

// The nearest step to a known one (finer for bytes > 0, coarser for less)
// where the frame is foretold to grow (or shrink) by at least |bytes|, up to
// 16 steps away.
int RateControl::Beside(int known, long long bytes) const {
  const double from = double(FrameSize(known));
  int t = known;
  for (int n = 0; n < 16; ++n) {
    const int u = bytes > 0 ? t - 1 : t + 1;
    if (u < 0 || u > kMaxStep) break;
    t = u;
    if (std::abs(ForetoldSize(t, known) - from) >= std::abs(double(bytes))) break;
  }
  return t;
}

}  // namespace vyxprores
