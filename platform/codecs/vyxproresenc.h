// A ProRes 422 and 4444 encoder for the compression session. The frame
// spends the profile's bits per macroblock over the whole picture: one
// quantiser for every slice, the finest whose frame fits, then a finer one
// for the slices it helps most while the frame's spare bits pay for it. After
// the first frame each slice is first coded at the quantiser the last frame
// chose for it, and only the slices near the frame's margin are coded again
// at the neighbouring one, so that most slices are coded once. A first
// frame, and one most of whose slices are unlike the last frame's (a cut),
// is searched on a sample of its slices first.
// Macroblock rows are transformed independently (several threads may take
// disjoint rows at once), then the frame is planned and joined; the frame
// does not depend on how rows were shared.
// It reads only the session's own pictures (no fuzz target is needed for
// it); frames are still decoded by libavcodec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vyxproresrate.h"

namespace vyxprores {

// 10-bit samples of whole frame lines top..top+rows-1, one plane each for
// Y, Cb, Cr; chroma is half width unless the profile is 4444.
struct Band {
  const uint16_t* plane[3] = {nullptr, nullptr, nullptr};
  ptrdiff_t stride[3] = {0, 0, 0};  // in samples
  int top = 0, rows = 0;
};

class Encoder {
public:
  // Runs job(0) .. job(count - 1), in any order and on any threads.
  using Runner = std::function<void(int count, const std::function<void(int)>& job)>;

  // profile 0 proxy, 1 LT, 2 standard, 3 HQ, 4 4444; fields 1 or 2, the
  // upper field first or the lower.
  Encoder(int profile, int width, int height, int fields, bool upperFirst);

  int Fields() const { return m_fields; }
  // Macroblock rows of each picture and the frame lines one row covers.
  int MbRows() const { return m_mbRows; }
  int LinesPerMbRow() const { return m_fields == 2 ? 32 : 16; }
  // The frame lines a band must hold to code rows [first, end).
  void LinesFor(int first, int end, int& top, int& rows) const;

  // Frames per second as rate / scale for the frame header; 0 when unknown.
  void SetFrameRate(int64_t rate, int64_t scale);

  // Transforms macroblock rows [first, end) of every picture of the frame
  // and codes those a cut is looked for in at the quantiser the last frame
  // ended with (the others, and a first frame's, are coded in Join).
  void CodeRows(const Band& band, int first, int end);
  // The coded frame of the rows transformed since the last call, coding
  // further quantisers through run (on the calling thread when empty);
  // false when the picture has more slices than a frame can name.
  bool Join(std::vector<uint8_t>& out, const Runner& run = Runner());

  int BitsPerMb() const { return m_bitsPerMb; }

private:
  // Bytes that grow without being cleared first.
  struct Bytes {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0, capacity = 0;
    // Room for n more bytes at the end.
    uint8_t* Room(size_t n);
    const uint8_t* data() const { return bytes.get(); }
  };
  struct Row {
    // Each slice's Y, Cb and Cr coefficients in turn; left unset until
    // the row is loaded, so that a new encoder clears nothing.
    std::unique_ptr<int16_t[]> coefs;
    Bytes data;
  };
  struct Scratch;
  class Coder;
  // Each scan position's quantiser step and its reciprocal at one quantiser.
  struct Steps {
    int32_t step[64];
    uint32_t recip[64];
  };

  void LoadSlice(const Band& band, int picture, int mbx, int mby, int mbs, int16_t* coefs, Scratch& s) const;
  void LoadBlocks(const Band& band, int picture, int plane, int x0, int y0, int mbs, int16_t* coefs, int blocks,
                  Scratch& s) const;
  SliceCoder::Result CodeSlice(Row& row, size_t k, int step, bool write, Scratch& s) const;
  uint64_t ErrorAt(const Row& row, size_t k, int step, Scratch& s) const;

  int m_profile, m_width, m_height, m_fields;
  bool m_upperFirst;
  int m_mbWidth, m_mbRows, m_bitsPerMb;
  int m_rateCode = 0;
  std::vector<int> m_sliceX, m_sliceMbs;  // each slice of a row: first macroblock, macroblocks
  size_t m_coefsPerMb;
  uint8_t m_lumaMatrix[64], m_chromaMatrix[64];
  std::vector<Steps> m_lumaSteps, m_chromaSteps;  // by quantiser
  std::vector<Row> m_rows;  // picture-major
  std::unique_ptr<RateControl> m_rate;
};

// The 8x8 forward transform of 10-bit samples less 512, four times the
// orthonormal DCT, rows of 8: the plain routine, the one the vector-path
// switch allows (vyxkernels::Allows), and the AVX2 one (only where the
// processor runs it).
void ForwardDctPlain(const int16_t* in, int16_t* out);
void ForwardDct(const int16_t* in, int16_t* out);
void ForwardDctAvx2(const int16_t* in, int16_t* out);
// The AVX2 transform of the 8x8 block at sample x of eight lines of 10-bit samples.
void ForwardDctLinesAvx2(const uint16_t* const* lines, int x, int16_t* out);
// The same, each row of out one column of the coefficients (out[8 * v + u]
// is coefficient u * 8 + v), for StoreEightColumnsAvx2.
void ForwardDctColumnsAvx2(const uint16_t* const* lines, int x, int16_t* out);
// Eight consecutive blocks of coefficients by columns, as
// ForwardDctColumnsAvx2 gives them, into a slice's scan-major coefficients
// (coefs[i * stride + b] is coefficient i in scan order of block b), with each
// raster position's scan index from order.
void StoreEightColumnsAvx2(const int16_t (*blocks)[64], int16_t* coefs, int stride, const uint8_t* order);
// The same with AVX-512's instructions on 256 bits, two columns at a time.
void StoreEightColumnsAvx512(const int16_t (*blocks)[64], int16_t* coefs, int stride, const uint8_t* order);
// Two blocks at once with AVX-512 (only where the processor runs it): as
// ForwardDctAvx2 of inA and of inB, and as ForwardDctColumnsAvx2 of the
// block at xA of linesA and of the one at xB of linesB.
void ForwardDctPairAvx512(const int16_t* inA, const int16_t* inB, int16_t* outA, int16_t* outB);
void ForwardDctColumnsPairAvx512(const uint16_t* const* linesA, int xA, const uint16_t* const* linesB, int xB,
                                 int16_t* outA, int16_t* outB);
// Eight consecutive blocks of a slice's plane with AVX-512, as
// ForwardDctColumnsAvx2 and StoreEightColumnsAvx2 of each: two squares of
// four, of 16x16 samples at xA and xB of sixteen lines, each square's
// blocks left and right above, then below, or (down) above and below on the
// left, then on the right.
void ForwardDctEightAvx512(const uint16_t* const* lines, int xA, int xB, bool down, int16_t* coefs, int stride,
                           const uint8_t* order);
const uint8_t* ProgressiveOrder();
const uint8_t* InterlacedOrder();

// Levels of count coefficients at one quantiser step: (|c| * recip +
// rounding) >> 19 in 32-bit arithmetic, with the coefficient's sign; the
// squared error of the coefficients they stand for. The plain routine and
// the AVX2 one give the same levels and error.
uint64_t QuantisePlain(const int16_t* coefs, int16_t* levels, int count, int step, uint32_t recip, uint32_t rounding);
uint64_t QuantiseAvx2(const int16_t* coefs, int16_t* levels, int count, int step, uint32_t recip, uint32_t rounding);
// The 64 runs of count coefficients of a slice's plane (run i at coefs + i *
// count) at steps[i] and recips[i], as QuantiseAvx2 run by run.
uint64_t QuantiseRunsAvx2(const int16_t* coefs, int16_t* levels, int count, const int32_t* steps, const uint32_t* recips,
                          uint32_t rounding);
// The same with AVX-512 (only where the processor runs it), for coefficients
// of the transform's range (up to 2^14 in magnitude).
uint64_t QuantiseRunsAvx512(const int16_t* coefs, int16_t* levels, int count, const int32_t* steps,
                            const uint32_t* recips, uint32_t rounding);

// A plane's levels (count a multiple of 64, nonzero as NonzeroAvx2 gives)
// as the slice codes them: the bytes written at out, which has room for them
// and 8 bytes more, or the bits when out is null. Built for processors with
// BMI2; the same bits as the plain coder.
size_t CodePlaneBmi2(const int16_t* levels, const uint64_t* nonzero, int blocks, uint8_t* out);
// The same with AVX-512 (F, BW, CD and VBMI2) and BMI2, only where the
// processor runs them.
size_t CodePlaneAvx512(const int16_t* levels, const uint64_t* nonzero, int blocks, uint8_t* out);

// Bit p % 64 of nonzero[p / 64] set where levels[p] is not 0, for count
// levels (a multiple of 64), with AVX2.
void NonzeroAvx2(const int16_t* levels, uint64_t* nonzero, int count);

}  // namespace vyxprores
