// The ProRes encoder's rate control: the quantiser step of each slice of a
// frame, so that the frame keeps to its budget with as little error as the
// steps tried allow, foretold from the frame before where it can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vyxprores {

// The steps of the quality scale: 0 is quantiser 1 with levels rounded to
// the nearest, n > 0 is quantiser n.
const int kMaxStep = 224;
// The quantiser scale of a slice header's quantiser code.
inline int QuantScale(int code) { return code > 128 ? (code - 96) << 2 : code; }

// What the rate control asks of a frame's slices, held in rows.
class SliceCoder {
public:
  struct Result {
    uint16_t size;   // bytes, the slice's header included
    uint32_t at;     // where the coded slice lies in its row's data (when written)
    uint64_t error;  // squared error of its coefficients
  };
  virtual ~SliceCoder() = default;
  // Slice k of a row at a step, coded into the row's data (write) or only sized.
  virtual Result Code(int row, size_t k, int step, bool write) = 0;
  // Its squared error at a step, nothing coded.
  virtual uint64_t Error(int row, size_t k, int step) = 0;
  // Runs job(row) for every row, in any order and on any threads.
  virtual void EachRow(const std::function<void(int row)>& job) = 0;
  // The same with rows rows a job, where each row holds little to do.
  virtual void EachRowBy(int rows, const std::function<void(int row)>& job) { (void)rows, EachRow(job); }
};

class RateControl {
public:
  static const uint32_t kUncoded = ~uint32_t(0);
  // A slice coded (or only sized: at is kUncoded) at one step.
  struct Trial {
    uint8_t step;
    uint16_t size;
    uint32_t at;
    uint64_t error;
  };

  // rows of slicesPerRow slices each, budget bytes for all of them.
  RateControl(int rows, size_t slicesPerRow, long long budget);

  // Starts slice k of a row afresh for a new frame: codes it at the step the
  // last frame foretells when it is one of the slices a cut is looked for
  // in (every slice of a small frame; a first frame codes nothing yet).
  // Rows may start on several threads at once.
  void Begin(SliceCoder& coder, int row, size_t k);
  // Chooses every slice's step for the frame begun; each chosen trial is
  // coded when it returns.
  void Settle(SliceCoder& coder);
  const Trial& Chosen(int row, size_t k) const;
  long long Budget() const { return m_budget; }

private:
  struct Slice {
    std::vector<Trial> trials;  // this frame's, in the order coded
    int chosen = 0;
    bool picked = false;  // to be coded by CodePicked at target
    // How its bytes grew and its error fell with the log of the quantiser
    // scale the last time it was coded at two neighbouring steps (powers;
    // sizePower < 0: never).
    float sizePower = -1, errorPower = 0;
    // The step and bytes of the last frame's first trial.
    uint8_t lastStep = 0;
    uint16_t lastSize = 0;
    uint8_t ended = 0;   // the step the last frame chose
    uint16_t endedSize = 0;  // its bytes there
    uint8_t target = 0;  // the step CodePicked codes it at
    // Its error at a step it is not coded at, found by Nudge (probedStep < 0: none).
    int16_t probedStep = -1;
    uint64_t probedError = 0;
  };

  int CodeSlice(SliceCoder& coder, int row, size_t k, int step, bool write);
  void CodeFrame(SliceCoder& coder, int step, bool write);
  void WriteChosen(SliceCoder& coder);
  void CodePicked(SliceCoder& coder);
  int EachStep(SliceCoder& coder);
  bool Nudge(long long spare, SliceCoder& coder, int depth = 0);
  int CommonStep() const;
  long long FrameSize(int step) const;
  int SearchStep(SliceCoder& coder);
  int SearchFrom(SliceCoder& coder, int start, bool near);
  int FirstStep(SliceCoder& coder, int start);
  int FromSample(SliceCoder& coder, int hi, int& start);
  void Bracket(SliceCoder& coder, int start, bool near, int& hi, int& lo);
  static bool Diagonal(int row, size_t k, int every);
  bool Sampled(int row, size_t k) const;
  bool Cut(int& start) const;
  int StepFrom(int step, double off) const;
  bool NearRate(long long spare) const;
  long long SearchBudget() const;
  int QuickStep(SliceCoder& coder);
  void Finish();
  void Refine(int step);
  void Refine(int finer, const std::vector<Slice*>& among, long long spare);
  bool SplitForetold(int known, int other, SliceCoder& coder);
  int Beside(int known, long long bytes) const;
  std::vector<Slice*> All();
  double ForetoldSize(int step, int known) const;
  double BetweenSize(int step, int finer, int coarser) const;
  void Learn();
  static void Measure(Slice& sl, const Trial& a, const Trial& b);
  const Trial& Chosen(const Slice& slice) const { return slice.trials[size_t(slice.chosen)]; }
  static int Find(const Slice& slice, int step);

  std::vector<std::vector<Slice>> m_slices;  // by row
  size_t m_count;  // slices of the frame
  long long m_budget;
  int m_guess;  // the step the last frame was coded at (most of its slices)
  bool m_coded = false;  // whether the last frame foretells this one's step
  size_t m_movedSlices = 0;  // the last frame's slices that did not end at its first step
  bool m_probe = true;  // whether Nudge finds each slice's error at its other step before ranking
  double m_power = 1;  // how the last frame's size fell with the log of its quantiser scale
  double m_sizePower = 1, m_errorPower = 2;  // the slices' powers on average, for those never measured
  int m_sampleEvery;  // one slice in this many is sampled (1: every slice)
  int m_every = 1;  // while a sample is searched or looked at, m_sampleEvery (otherwise 1)
};

}  // namespace vyxprores
