#include "vyxproresenc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "vyxlinekernels.h"
#include "vyxbytes.h"
#include "vyxproresenc_code.h"

namespace vyxprores {
namespace {

const uint8_t kProgressiveScan[64] = {
    0,  1,  8,  9,  2,  3,  10, 11, 16, 17, 24, 25, 18, 19, 26, 27, 4,  5,  12, 20, 13, 6,  7,  14, 21, 28, 29, 22,
    15, 23, 30, 31, 32, 33, 40, 48, 41, 34, 35, 42, 49, 56, 57, 50, 43, 36, 37, 44, 51, 58, 59, 52, 45, 38, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63};
const uint8_t kInterlacedScan[64] = {
    0,  8,  1,  9,  16, 24, 17, 25, 2,  10, 3,  11, 18, 26, 19, 27, 32, 40, 33, 34, 41, 48, 56, 49, 42, 35, 43, 50,
    57, 58, 51, 59, 4,  12, 5,  6,  13, 20, 28, 21, 14, 7,  15, 22, 29, 36, 44, 37, 30, 23, 31, 38, 45, 52, 60, 53,
    46, 39, 47, 54, 61, 62, 55, 63};

// Quantisation weights of each profile, in raster order.
const uint8_t kMatrices[4][64] = {
    {4,  7,  9,  11, 13, 14, 15, 63, 7,  7,  11, 12, 14, 15, 63, 63, 9,  11, 13, 14, 15, 63,
     63, 63, 11, 11, 13, 14, 63, 63, 63, 63, 11, 13, 14, 63, 63, 63, 63, 63, 13, 14, 63, 63,
     63, 63, 63, 63, 13, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
    {4,  5,  6,  7,  9,  11, 13, 15, 5,  5,  7,  8,  11, 13, 15, 17, 6,  7,  9,  11, 13, 15,
     15, 17, 7,  7,  9,  11, 13, 15, 17, 19, 7,  9,  11, 13, 14, 16, 19, 23, 9,  11, 13, 14,
     16, 19, 23, 29, 9,  11, 13, 15, 17, 21, 28, 35, 11, 13, 16, 17, 21, 28, 35, 41},
    {4, 4, 5, 5, 6, 7, 7, 9,  4, 4, 5, 6, 7, 7,  9,  9,  5, 5, 6,  7,  7,  9,  9,  10, 5, 5,  6,  7,
     7, 9, 9, 10, 5, 6, 7, 7, 8, 9, 10, 12, 6, 7, 7, 8,  9, 10, 12, 15, 6,  7,  7,  9, 10, 11, 14, 17,
     7, 7, 9, 10, 11, 14, 17, 21},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
     4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
};

// Bits per macroblock of each profile by picture size (macroblocks up to).
const int kSizeLimits[3] = {1620, 2700, 6075};
const int kBitsPerMb[4][5] = {
    {300, 720, 1050, 1566, 2350},
    {242, 560, 808, 1216, 1828},
    {220, 490, 710, 1070, 1600},
    {194, 440, 632, 950, 1425},
};

// The frame's size and name and its header.
const int kFrameHeaderBytes = 8 + 148;


// The nonzero words of count levels (a multiple of 64).
void NonzeroPlain(const int16_t* levels, uint64_t* nonzero, int count) {
  for (int k = 0; k < count / 64; ++k) {
    uint64_t m = 0;
    for (int j = 0; j < 64; ++j) m |= uint64_t(levels[64 * k + j] != 0) << j;
    nonzero[k] = m;
  }
}

using vyxbytes::PutBe16;
using vyxbytes::PutBe32;

// 2^14 times the orthonormal DCT basis, C[u][x].
struct Basis {
  int16_t c[8][8];
  Basis() {
    const double pi = std::acos(-1.0);
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x) {
        const double s = u == 0 ? std::sqrt(0.125) : 0.5;
        c[u][x] = int16_t(std::lround(16384 * s * std::cos((2 * x + 1) * u * pi / 16)));
      }
  }
};
const Basis& DctBasis() {
  static const Basis basis;
  return basis;
}

}  // namespace

const int16_t (*DctBasisTable())[8] { return DctBasis().c; }

void ForwardDctPlain(const int16_t* in, int16_t* out) {
  const auto& c = DctBasis().c;
  int16_t t[64];
  // Columns: 16 times the orthonormal transform.
  for (int u = 0; u < 8; ++u)
    for (int x = 0; x < 8; ++x) {
      int32_t sum = 0;
      for (int y = 0; y < 8; ++y) sum += int32_t(c[u][y]) * in[y * 8 + x];
      t[u * 8 + x] = int16_t((sum + (1 << 9)) >> 10);
    }
  // Rows: four times the orthonormal transform.
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      int32_t sum = 0;
      for (int x = 0; x < 8; ++x) sum += int32_t(c[v][x]) * t[u * 8 + x];
      out[u * 8 + v] = int16_t((sum + (1 << 15)) >> 16);
    }
}

namespace {
bool Avx2() { return vyxkernels::Allows(vyxkernels::Path::AVX2); }
// The AVX-512 kernels run where the selector allows its widest path, so that
// choosing AVX2 there runs the AVX2 kernels.
bool Avx512() { return vyxkernels::Allows(vyxkernels::Path::AVX512); }
// The AVX2 path's entropy coder also needs BMI2's shifts.
bool Bmi2() {
  static const bool runs = __builtin_cpu_supports("bmi2");
  return runs && Avx2();
}

// The AVX-512 entropy coder also needs CD's and VBMI2's instructions.
bool Avx512Coder() {
  static const bool runs = __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512vbmi2");
  return runs && Bmi2() && Avx512();
}

// Where each raster coefficient stands in a scan.
struct Order {
  uint8_t at[64];
  explicit Order(const uint8_t* scan) {
    for (int i = 0; i < 64; ++i) at[scan[i]] = uint8_t(i);
  }
};
}  // namespace

const uint8_t* ProgressiveOrder() {
  static const Order order(kProgressiveScan);
  return order.at;
}
const uint8_t* InterlacedOrder() {
  static const Order order(kInterlacedScan);
  return order.at;
}

void ForwardDct(const int16_t* in, int16_t* out) {
  if (Avx2())
    ForwardDctAvx2(in, out);
  else
    ForwardDctPlain(in, out);
}

struct Encoder::Scratch {
  int16_t in[64], out[8][64];
  std::vector<int16_t> levels;
  std::vector<uint64_t> nonzero;
  std::vector<uint8_t> coded;
  // A coded slice and the 8 bytes a put may store past its end.
  Scratch() : levels(64 * 32), nonzero(32), coded(64 * 1024 + 8) {}
};

namespace {

// Display aspect ratio and frame rate codes of the frame header.
int AspectCode(int width, int height) {
  if (height == 486 || height == 480 || height == 576) return 2;  // 4:3
  if (width * 9 == height * 16) return 3;                          // 16:9
  return 0;
}

int RateCode(int64_t rate, int64_t scale) {
  struct Known {
    int64_t rate, scale;
    int code;
  };
  static const Known known[] = {{24000, 1001, 1}, {24, 1, 2},  {25, 1, 3},  {30000, 1001, 4},
                                {30, 1, 5},       {50, 1, 6},  {60000, 1001, 7}, {60, 1, 8},
                                {100, 1, 9},      {120000, 1001, 10}, {120, 1, 11}};
  if (rate <= 0 || scale <= 0) return 0;
  for (const Known& k : known)
    if (rate * k.scale == k.rate * scale) return k.code;
  return 0;
}

}  // namespace

Encoder::Encoder(int profile, int width, int height, int fields, bool upperFirst)
    : m_profile(std::clamp(profile, 0, 4)),
      m_width(width),
      m_height(height),
      m_fields(fields == 2 && height >= 2 ? 2 : 1),
      m_upperFirst(upperFirst) {
  m_mbWidth = (width + 15) / 16;
  m_mbRows = m_fields == 2 ? (height + 31) / 32 : (height + 15) / 16;
  const int mbs = m_mbWidth * m_mbRows * m_fields;
  int size = 0;
  while (size < 3 && mbs > kSizeLimits[size]) ++size;
  m_bitsPerMb = kBitsPerMb[size][m_profile];
  for (int x = 0, n = 8; x < m_mbWidth; x += n) {
    while (m_mbWidth - x < n) n >>= 1;
    m_sliceX.push_back(x);
    m_sliceMbs.push_back(n);
  }
  // The frame's rate less its headers and slice tables is the slices' budget.
  const long long headers = kFrameHeaderBytes + (long long)m_fields * (8 + 2 * (long long)m_sliceX.size() * m_mbRows);
  m_rate = std::make_unique<RateControl>(m_mbRows * m_fields, m_sliceX.size(),
                                         (long long)m_bitsPerMb * mbs / 8 - headers);
  m_coefsPerMb = size_t(64 * (m_profile == 4 ? 12 : 8));
  const uint8_t* matrix = kMatrices[std::min(m_profile, 3)];
  std::memcpy(m_lumaMatrix, matrix, 64);
  std::memcpy(m_chromaMatrix, matrix, 64);
  const uint8_t* scan = m_fields == 2 ? kInterlacedScan : kProgressiveScan;
  for (auto [table, weights] : {std::pair{&m_lumaSteps, m_lumaMatrix}, {&m_chromaSteps, m_chromaMatrix}}) {
    table->resize(kMaxStep + 1);
    for (int q = 1; q <= kMaxStep; ++q)
      for (int i = 0; i < 64; ++i) {
        const int step = weights[scan[i]] * QuantScale(q);
        (*table)[size_t(q)].step[i] = step;
        (*table)[size_t(q)].recip[i] = ((1u << 19) + uint32_t(step) / 2) / uint32_t(step);
      }
  }
  m_rows.resize(size_t(m_mbRows * m_fields));
  for (Row& r : m_rows) {
    r.coefs.reset(new int16_t[m_coefsPerMb * size_t(m_mbWidth)]);
  }
}

void Encoder::SetFrameRate(int64_t rate, int64_t scale) { m_rateCode = RateCode(rate, scale); }

void Encoder::LinesFor(int first, int end, int& top, int& rows) const {
  const int unit = LinesPerMbRow();
  top = first * unit;
  const int bottom = std::min(m_height, end * unit);
  // The last row repeats each field's last line, which may lie above the band.
  if (end >= m_mbRows && m_fields == 2) top = std::min(top, m_height - 2);
  rows = bottom - top;
}

void Encoder::LoadBlocks(const Band& band, int picture, int plane, int x0, int y0, int mbs, int16_t* coefs,
                         int blocks, Scratch& s) const {
  const bool full = plane == 0 || m_profile == 4;
  const int planeWidth = full ? m_width : (m_width + 1) / 2;
  const int parity = m_fields == 1 ? 0 : ((picture == 0) == m_upperFirst ? 0 : 1);
  const int pictureHeight = m_fields == 1 ? m_height : std::max(1, (m_height + 1 - parity) / 2);
  const uint16_t* lines[16];
  for (int i = 0; i < 16; ++i) {
    const int py = std::min(y0 * 16 + i, pictureHeight - 1);
    const int fy = std::min(m_fields == 1 ? py : 2 * py + parity, m_height - 1);
    lines[i] = band.plane[plane] + ptrdiff_t(fy - band.top) * band.stride[plane];
  }
  const uint8_t* scan = m_fields == 2 ? kInterlacedScan : kProgressiveScan;
  const int perMb = blocks / mbs;
  // On the AVX2 path blocks are read straight from the lines and whole
  // groups of eight are stored together.
  const bool eights = Avx2();
  const int grouped = eights ? blocks & ~7 : 0;
  // With AVX-512 the blocks of a group are transformed two at a time.
  const bool twos = eights && Avx512();
  // Where block b lies in the plane.
  auto at = [&](int b, int& bx, int& by) {
    const int mb = b / perMb, j = b % perMb;
    if (plane == 0) {
      // Luma: left and right above, left and right below.
      bx = (x0 + mb) * 16 + (j & 1) * 8;
      by = (j >> 1) * 8;
    } else if (full) {
      // 4:4:4 chroma: above and below on the left, then on the right.
      bx = (x0 + mb) * 16 + (j >> 1) * 8;
      by = (j & 1) * 8;
    } else {
      bx = (x0 + mb) * 8;
      by = j * 8;
    }
  };
  const uint8_t* order = m_fields == 2 ? InterlacedOrder() : ProgressiveOrder();
  bool done = false;  // block b transformed with the one before
  for (int b = 0; b < blocks; ++b) {
    int bx, by;
    at(b, bx, by);
    // With AVX-512 a group's two squares of four blocks go straight to the slice.
    if (twos && b % 8 == 0 && b + 8 <= grouped) {
      int nx, ny;
      at(b + 4, nx, ny);
      if (bx + 16 <= planeWidth && nx + 16 <= planeWidth) {
        ForwardDctEightAvx512(lines, bx, nx, plane != 0, coefs + b, blocks, order);
        b += 7;
        continue;
      }
    }
    int16_t* out = s.out[b & 7];
    // Blocks of a group are transformed by columns, the others by rows.
    const bool grouping = b < grouped;
    if (done) {
      done = false;
    } else if (eights && bx + 8 <= planeWidth) {
      int nx = 0, ny = 0;
      if (twos && grouping && b % 2 == 0) at(b + 1, nx, ny);
      if (twos && grouping && b % 2 == 0 && nx + 8 <= planeWidth) {
        ForwardDctColumnsPairAvx512(lines + by, bx, lines + ny, nx, out, s.out[(b + 1) & 7]);
        done = true;
      } else if (grouping) {
        ForwardDctColumnsAvx2(lines + by, bx, out);
      } else {
        ForwardDctLinesAvx2(lines + by, bx, out);
      }
    } else {
      for (int r = 0; r < 8; ++r) {
        const uint16_t* line = lines[by + r];
        int16_t* to = s.in + r * 8;
        if (bx + 8 <= planeWidth) {
          for (int k = 0; k < 8; ++k) to[k] = int16_t(line[bx + k] - 512);
        } else {
          for (int k = 0; k < 8; ++k) to[k] = int16_t(line[std::min(bx + k, planeWidth - 1)] - 512);
        }
      }
      if (grouping) {
        int16_t rows[64];
        ForwardDct(s.in, rows);
        for (int i = 0; i < 64; ++i) out[(i & 7) * 8 + (i >> 3)] = rows[i];
      } else {
        ForwardDct(s.in, out);
      }
    }
    if (b >= grouped) {
      for (int i = 0; i < 64; ++i) coefs[i * blocks + b] = out[scan[i]];
    } else if ((b & 7) == 7) {
      if (twos)
        StoreEightColumnsAvx512(s.out, coefs + (b - 7), blocks, order);
      else
        StoreEightColumnsAvx2(s.out, coefs + (b - 7), blocks, order);
    }
  }
}

namespace {

// Levels of the coefficients at one quantiser, rounded to the nearest or up
// from a third of a step (which spends fewer bits on noise); the squared
// error of the coefficients they stand for.
const uint32_t kNearest = 1u << 18, kThird = (1u << 19) / 3;

uint64_t Quantise(const int16_t* coefs, int16_t* levels, int blocks, const int32_t* steps, const uint32_t* recips,
                  uint32_t rounding) {
  if (Avx512()) return QuantiseRunsAvx512(coefs, levels, blocks, steps, recips, rounding);
  if (Avx2()) return QuantiseRunsAvx2(coefs, levels, blocks, steps, recips, rounding);
  uint64_t error = 0;
  for (int i = 0; i < 64; ++i)
    error += QuantisePlain(coefs + i * blocks, levels + i * blocks, blocks, steps[i], recips[i], rounding);
  return error;
}

}  // namespace

uint64_t QuantisePlain(const int16_t* coefs, int16_t* levels, int count, int step, uint32_t recip, uint32_t rounding) {
  uint64_t error = 0;
  for (int b = 0; b < count; ++b) {
    const int32_t v = coefs[b];
    const uint32_t a = uint32_t(v < 0 ? -v : v);
    const int16_t m = int16_t((a * recip + rounding) >> 19);
    const int32_t e = int32_t(a) - m * step;
    error += uint64_t(int64_t(e) * e);
    levels[b] = v < 0 ? int16_t(-m) : m;
  }
  return error;
}

void Encoder::LoadSlice(const Band& band, int picture, int mbx, int mby, int mbs, int16_t* coefs, Scratch& s) const {
  const int luma = 4 * mbs, chroma = (m_profile == 4 ? 4 : 2) * mbs;
  LoadBlocks(band, picture, 0, mbx, mby, mbs, coefs, luma, s);
  LoadBlocks(band, picture, 1, mbx, mby, mbs, coefs + 64 * luma, chroma, s);
  LoadBlocks(band, picture, 2, mbx, mby, mbs, coefs + 64 * (luma + chroma), chroma, s);
}

uint8_t* Encoder::Bytes::Room(size_t n) {
  if (size + n > capacity) {
    const size_t grown = std::max(size + n, 2 * capacity);
    std::unique_ptr<uint8_t[]> more(new uint8_t[grown]);
    if (size > 0) std::memcpy(more.get(), bytes.get(), size);
    bytes = std::move(more);
    capacity = grown;
  }
  return bytes.get() + size;
}

// Codes slice k of the row at a step into the row's data, or (write false)
// only sizes it.
SliceCoder::Result Encoder::CodeSlice(Row& row, size_t k, int step, bool write, Scratch& s) const {
  const int mbs = m_sliceMbs[k];
  const int blocks[3] = {4 * mbs, (m_profile == 4 ? 4 : 2) * mbs, (m_profile == 4 ? 4 : 2) * mbs};
  const int16_t* coefs = row.coefs.get() + m_coefsPerMb * size_t(m_sliceX[k]);
  const int q = std::max(1, step);
  // A slice written is coded in place at the end of the row's data.
  uint8_t* out = write ? row.data.Room(s.coded.size()) : s.coded.data();
  size_t at = 6, sizes[3];
  uint64_t error = 0;
  for (int p = 0; p < 3; ++p) {
    const Steps& steps = (p ? m_chromaSteps : m_lumaSteps)[size_t(q)];
    error += Quantise(coefs, s.levels.data(), blocks[p], steps.step, steps.recip, step == 0 ? kNearest : kThird);
    coefs += 64 * blocks[p];
    if (Avx2())
      NonzeroAvx2(s.levels.data(), s.nonzero.data(), 64 * blocks[p]);
    else
      NonzeroPlain(s.levels.data(), s.nonzero.data(), 64 * blocks[p]);
    uint8_t* to = write ? out + at : nullptr;
    if (Avx512Coder())
      sizes[p] = CodePlaneAvx512(s.levels.data(), s.nonzero.data(), blocks[p], to);
    else if (Bmi2())
      sizes[p] = CodePlaneBmi2(s.levels.data(), s.nonzero.data(), blocks[p], to);
    else
      sizes[p] = CodePlane(s.levels.data(), s.nonzero.data(), blocks[p], to);
    if (!write) sizes[p] = (sizes[p] + 7) / 8;
    at += sizes[p];
  }
  uint32_t where = RateControl::kUncoded;
  if (write) {
    out[0] = 6 << 3;
    out[1] = uint8_t(q);
    PutBe16(out + 2, uint32_t(sizes[0]));
    PutBe16(out + 4, uint32_t(sizes[1]));
    where = uint32_t(row.data.size);
    row.data.size += at;
  }
  return {uint16_t(at), where, error};
}

// The encoder's rows to the rate control, coded through a runner.
class Encoder::Coder : public SliceCoder {
public:
  Coder(Encoder& encoder, const Runner& run) : m_encoder(encoder), m_run(run) {}
  Result Code(int row, size_t k, int step, bool write) override {
    thread_local Scratch scratch;
    return m_encoder.CodeSlice(m_encoder.m_rows[size_t(row)], k, step, write, scratch);
  }
  uint64_t Error(int row, size_t k, int step) override {
    thread_local Scratch scratch;
    return m_encoder.ErrorAt(m_encoder.m_rows[size_t(row)], k, step, scratch);
  }
  void EachRow(const std::function<void(int)>& job) override { EachRowBy(1, job); }
  void EachRowBy(int per, const std::function<void(int)>& job) override {
    const int rows = int(m_encoder.m_rows.size());
    per = std::max(1, per);
    if (!m_run) {
      for (int r = 0; r < rows; ++r) job(r);
    } else if (per == 1) {
      m_run(rows, job);
    } else {
      m_run((rows + per - 1) / per, [&](int j) {
        for (int r = j * per; r < std::min(rows, (j + 1) * per); ++r) job(r);
      });
    }
  }

private:
  Encoder& m_encoder;
  const Runner& m_run;
};

// The squared error of slice k of the row at a step, from its levels alone
// (nothing is coded).
uint64_t Encoder::ErrorAt(const Row& row, size_t k, int step, Scratch& s) const {
  const int mbs = m_sliceMbs[k];
  const int blocks[3] = {4 * mbs, (m_profile == 4 ? 4 : 2) * mbs, (m_profile == 4 ? 4 : 2) * mbs};
  const int16_t* coefs = row.coefs.get() + m_coefsPerMb * size_t(m_sliceX[k]);
  const int q = std::max(1, step);
  uint64_t error = 0;
  for (int p = 0; p < 3; ++p) {
    const Steps& steps = (p ? m_chromaSteps : m_lumaSteps)[size_t(q)];
    error += Quantise(coefs, s.levels.data(), blocks[p], steps.step, steps.recip, step == 0 ? kNearest : kThird);
    coefs += 64 * blocks[p];
  }
  return error;
}

void Encoder::CodeRows(const Band& band, int first, int end) {
  thread_local Scratch scratch;
  Coder coder(*this, Runner());
  for (int picture = 0; picture < m_fields; ++picture)
    for (int r = std::max(0, first); r < std::min(end, m_mbRows); ++r) {
      const int at = picture * m_mbRows + r;
      Row& row = m_rows[size_t(at)];
      row.data.size = 0;
      for (size_t k = 0; k < m_sliceX.size(); ++k) {
        LoadSlice(band, picture, m_sliceX[k], r, m_sliceMbs[k],
                  row.coefs.get() + m_coefsPerMb * size_t(m_sliceX[k]), scratch);
        m_rate->Begin(coder, at, k);
      }
    }
}

bool Encoder::Join(std::vector<uint8_t>& out, const Runner& run) {
  const size_t slices = m_sliceX.size() * size_t(m_mbRows);
  if (slices > 0xFFFF) return false;
  Coder coder(*this, run);
  m_rate->Settle(coder);
  size_t total = kFrameHeaderBytes + size_t(m_fields) * 8;
  for (int r = 0; r < int(m_rows.size()); ++r)
    for (size_t k = 0; k < m_sliceX.size(); ++k) total += m_rate->Chosen(r, k).size;
  total += 2 * slices * size_t(m_fields);
  // Built by appending, so that the frame's bytes are not cleared first.
  out.clear();
  out.reserve(total);
  uint8_t frameHeader[kFrameHeaderBytes] = {};
  uint8_t* p = frameHeader;
  PutBe32(p, uint32_t(total));
  std::memcpy(p + 4, "icpf", 4);
  uint8_t* h = p + 8;
  PutBe16(h, 148);
  PutBe16(h + 2, m_profile == 4 ? 1 : 0);  // 4:4:4 needs the second version of the syntax
  std::memcpy(h + 4, "lmro", 4);
  PutBe16(h + 8, uint32_t(m_width));
  PutBe16(h + 10, uint32_t(m_height));
  const int interlace = m_fields == 1 ? 0 : m_upperFirst ? 1 : 2;
  h[12] = uint8_t((m_profile == 4 ? 3 : 2) << 6 | interlace << 2);
  h[13] = uint8_t(AspectCode(m_width, m_height) << 4 | m_rateCode);
  // Colour primaries, transfer and matrix: SMPTE C and PAL standard
  // definition with the 601 matrix, ITU-R 709 otherwise.
  const bool ntsc = m_height == 486 || m_height == 480, pal = m_height == 576;
  h[14] = ntsc ? 6 : pal ? 5 : 1;
  h[15] = ntsc || pal ? 2 : 1;
  h[16] = ntsc || pal ? 6 : 1;
  h[19] = 3;                  // both matrices follow
  std::memcpy(h + 20, m_lumaMatrix, 64);
  std::memcpy(h + 84, m_chromaMatrix, 64);
  out.insert(out.end(), frameHeader, frameHeader + kFrameHeaderBytes);
  std::vector<uint8_t> table(2 * slices);
  for (int picture = 0; picture < m_fields; ++picture) {
    const size_t start = out.size();
    uint8_t header[8] = {};
    header[0] = 8 << 3;
    PutBe16(header + 5, uint32_t(slices));
    header[7] = 3 << 4;
    out.insert(out.end(), header, header + 8);
    const int first = picture * m_mbRows;
    uint8_t* sizes = table.data();
    for (int r = first; r < first + m_mbRows; ++r)
      for (size_t k = 0; k < m_sliceX.size(); ++k) {
        PutBe16(sizes, m_rate->Chosen(r, k).size);
        sizes += 2;
      }
    out.insert(out.end(), table.begin(), table.end());
    for (int r = first; r < first + m_mbRows; ++r)
      for (size_t k = 0; k < m_sliceX.size(); ++k) {
        const RateControl::Trial& t = m_rate->Chosen(r, k);
        const uint8_t* data = m_rows[size_t(r)].data.data();
        out.insert(out.end(), data + t.at, data + t.at + t.size);
      }
    PutBe32(out.data() + start + 1, uint32_t(out.size() - start));
  }
  return true;
}

}  // namespace vyxprores
