#include "vyxproresenc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "vyxlinekernels.h"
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

const int kMaxQuant = 224;
// The frame's size and name and its header.
const int kFrameHeaderBytes = 8 + 148;

// The quantiser scale of a slice header's quantiser code.
int QuantScale(int code) { return code > 128 ? (code - 96) << 2 : code; }
const int kFirstGuess = 4;

// The nonzero words of count levels (a multiple of 64).
void NonzeroPlain(const int16_t* levels, uint64_t* nonzero, int count) {
  for (int k = 0; k < count / 64; ++k) {
    uint64_t m = 0;
    for (int j = 0; j < 64; ++j) m |= uint64_t(levels[64 * k + j] != 0) << j;
    nonzero[k] = m;
  }
}

void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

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
      m_upperFirst(upperFirst),
      m_guess(kFirstGuess) {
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
  m_budget = (long long)m_bitsPerMb * mbs / 8 - headers;
  m_coefsPerMb = size_t(64 * (m_profile == 4 ? 12 : 8));
  const uint8_t* matrix = kMatrices[std::min(m_profile, 3)];
  std::memcpy(m_lumaMatrix, matrix, 64);
  std::memcpy(m_chromaMatrix, matrix, 64);
  const uint8_t* scan = m_fields == 2 ? kInterlacedScan : kProgressiveScan;
  for (auto [table, weights] : {std::pair{&m_lumaSteps, m_lumaMatrix}, {&m_chromaSteps, m_chromaMatrix}}) {
    table->resize(kMaxQuant + 1);
    for (int q = 1; q <= kMaxQuant; ++q)
      for (int i = 0; i < 64; ++i) {
        const int step = weights[scan[i]] * QuantScale(q);
        (*table)[size_t(q)].step[i] = step;
        (*table)[size_t(q)].recip[i] = ((1u << 19) + uint32_t(step) / 2) / uint32_t(step);
      }
  }
  m_rows.resize(size_t(m_mbRows * m_fields));
  for (Row& r : m_rows) {
    r.slices.resize(m_sliceX.size());
    r.coefs.resize(m_coefsPerMb * size_t(m_mbWidth));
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

int Encoder::Find(const Slice& slice, int step) {
  for (size_t i = 0; i < slice.trials.size(); ++i)
    if (slice.trials[i].step == step) return int(i);
  return -1;
}

// Codes slice k of the row at a step once, into the row's data, or (write
// false) only sizes it; the trial's index.
int Encoder::CodeSlice(Row& row, size_t k, int step, bool write, Scratch& s) const {
  Slice& slice = row.slices[k];
  const int known = Find(slice, step);
  if (known >= 0 && (!write || slice.trials[size_t(known)].at != kUncoded)) return known;
  const int mbs = m_sliceMbs[k];
  const int blocks[3] = {4 * mbs, (m_profile == 4 ? 4 : 2) * mbs, (m_profile == 4 ? 4 : 2) * mbs};
  const int16_t* coefs = row.coefs.data() + m_coefsPerMb * size_t(m_sliceX[k]);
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
  uint32_t where = kUncoded;
  if (write) {
    out[0] = 6 << 3;
    out[1] = uint8_t(q);
    PutBe16(out + 2, uint32_t(sizes[0]));
    PutBe16(out + 4, uint32_t(sizes[1]));
    where = uint32_t(row.data.size);
    row.data.size += at;
  }
  if (known >= 0) {
    slice.trials[size_t(known)].at = where;
    return known;
  }
  slice.trials.push_back({uint8_t(step), uint16_t(at), where, error});
  return int(slice.trials.size() - 1);
}

// The squared error of slice k of the row at a step, from its levels alone
// (nothing is coded).
uint64_t Encoder::ErrorAt(const Row& row, size_t k, int step, Scratch& s) const {
  const int mbs = m_sliceMbs[k];
  const int blocks[3] = {4 * mbs, (m_profile == 4 ? 4 : 2) * mbs, (m_profile == 4 ? 4 : 2) * mbs};
  const int16_t* coefs = row.coefs.data() + m_coefsPerMb * size_t(m_sliceX[k]);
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
  for (int picture = 0; picture < m_fields; ++picture)
    for (int r = std::max(0, first); r < std::min(end, m_mbRows); ++r) {
      Row& row = m_rows[size_t(picture * m_mbRows + r)];
      row.data.size = 0;
      for (size_t k = 0; k < m_sliceX.size(); ++k) {
        row.slices[k].trials.clear();
        LoadSlice(band, picture, m_sliceX[k], r, m_sliceMbs[k],
                  row.coefs.data() + m_coefsPerMb * size_t(m_sliceX[k]), scratch);
        // Each slice first at the step the last frame chose for it; the
        // first frame's guess is seldom its answer: it is only sized.
        CodeSlice(row, k, m_coded ? row.slices[k].ended : m_guess, m_coded, scratch);
      }
    }
}

// The job of each row, on the runner's threads or, without one, in turn.
void Encoder::RunRows(const Runner& run, const std::function<void(int)>& job) const {
  const int rows = int(m_rows.size());
  if (run)
    run(rows, job);
  else
    for (int r = 0; r < rows; ++r) job(r);
}

// Every slice of the frame at a step, a row a job.
void Encoder::CodeFrame(int step, bool write, const Runner& run) {
  auto job = [this, step, write](int r) {
    thread_local Scratch scratch;
    Row& row = m_rows[size_t(r)];
    for (size_t k = 0; k < row.slices.size(); ++k) CodeSlice(row, k, step, write, scratch);
  };
  RunRows(run, job);
}

// Codes each slice's chosen trial that was only sized.
void Encoder::WriteChosen(const Runner& run) {
  auto job = [this](int r) {
    thread_local Scratch scratch;
    Row& row = m_rows[size_t(r)];
    for (size_t k = 0; k < row.slices.size(); ++k) {
      Slice& sl = row.slices[k];
      if (Chosen(sl).at == kUncoded) CodeSlice(row, k, Chosen(sl).step, true, scratch);
    }
  };
  RunRows(run, job);
}

long long Encoder::FrameSize(int step) const {
  long long total = 0;
  for (const Row& row : m_rows)
    for (const Slice& sl : row.slices) total += sl.trials[size_t(Find(sl, step))].size;
  return total;
}

// The finest step whose frame fits the profile's rate, searched from the
// last frame's: each try aims at the step the sizes known so far foretell
// (a frame's size taken as a power of its quantiser: the power the last
// frame's answer showed, until this frame's sizes give one on both sides of
// the answer), reaching at least twice as far each time
// while one side of the answer is known, and halving the gap every third try
// once both are; every slice is coded at it and, unless it is the finest, at
// the next finer one.
int Encoder::SearchStep(const Runner& run) {
  // The rows came coded (in the first frame only sized) at the last frame's
  // step; the other steps tried are only sized, and the slices that end at
  // one of them coded at the end.
  // When most of the last frame's slices ended away from its first step, the
  // steps next to this frame's, where the answer most often lies, are coded
  // at once instead.
  const bool codeNeighbours = 2 * m_movedSlices > m_sliceX.size() * m_rows.size();
  auto fits = [&](int step) {
    CodeFrame(step, codeNeighbours && std::abs(step - m_guess) <= 1, run);
    return FrameSize(step) <= m_budget;
  };
  auto scale = [](int step) { return std::log(double(QuantScale(std::max(1, step)))); };
  // The first step of at least a log scale (kMaxQuant + 1 past the last).
  auto stepOf = [&](double logScale) {
    int t = 0;
    while (t <= kMaxQuant && scale(t) < logScale - 1e-9) ++t;
    return t;
  };
  const double budget = std::log(double(m_budget));
  int hi = -1, lo = -1;  // the finest step known to fit, the coarsest known not to (-1: none)
  double hiSize = 0, loSize = 0;  // their log sizes
  int t = std::clamp(m_guess, 0, kMaxQuant), reach = 1, inside = 0;
  for (;;) {
    const bool fit = fits(t);
    (fit ? hi : lo) = t;
    (fit ? hiSize : loSize) = std::log(double(std::max<long long>(1, FrameSize(t))));
    if (hi == 0 || lo == kMaxQuant || (hi >= 0 && lo >= 0 && hi - lo == 1)) break;
    if (hi >= 0 && lo >= 0) {
      // Between the two: where the line through their log sizes meets the budget.
      int next = (lo + hi) / 2;
      const double span = scale(hi) - scale(lo);
      if (++inside % 3 != 0 && span > 1e-9 && hiSize < loSize)
        next = stepOf(scale(lo) + span * (loSize - budget) / (loSize - hiSize));
      t = std::clamp(next, lo + 1, hi - 1);
    } else if (hi >= 0) {
      // Finer, to a step foretold not to fit.
      t = std::min(stepOf(scale(hi) + (hiSize - budget) / m_power) - 1, hi - reach);
      t = std::max(0, t);
      reach *= 2;
    } else {
      t = std::max(stepOf(scale(lo) + (loSize - budget) / m_power), lo + reach);
      t = std::min(kMaxQuant, t);
      reach *= 2;
    }
  }
  if (hi < 0) hi = lo = kMaxQuant;  // nothing fits: the coarsest
  // The power the answer's two sides give, for the next frame's first guesses.
  if (lo >= 0 && lo < hi && scale(hi) > scale(lo) && loSize > hiSize)
    m_power = std::clamp((loSize - hiSize) / (scale(hi) - scale(lo)), 0.25, 4.0);
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) sl.chosen = Find(sl, hi);
  if (hi > 0 && lo == hi - 1) Refine(hi);
  Finish();
  WriteChosen(run);
  return hi;
}

// What the next frame foretells from: the slices that moved off the first
// step, each slice's powers.
void Encoder::Finish() {
  m_movedSlices = 0;
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) {
      m_movedSlices += Chosen(sl).step != m_guess;
      sl.lastStep = sl.trials[0].step;
      sl.lastSize = sl.trials[0].size;
      sl.ended = Chosen(sl).step;
    }
  Learn();
}

namespace {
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

// Each slice coded or sized at two steps this frame keeps how its bytes and
// error changed between its chosen step and the nearest other.
void Encoder::Learn() {
  double sizes = 0, errors = 0;
  long long measured = 0;
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) {
      const Trial& t = Chosen(sl);
      const Trial* o = nullptr;
      for (const Trial& u : sl.trials)
        if (u.step != t.step && (o == nullptr || std::abs(u.step - t.step) < std::abs(o->step - t.step))) o = &u;
      if (o == nullptr) continue;
      const Trial &c = o->step > t.step ? *o : t, &f = o->step > t.step ? t : *o;  // coarser, finer
      const double gap = LogScale(c.step) - LogScale(f.step);
      sl.sizePower = float(std::max(0.0, std::log(double(f.size) / double(c.size)) / gap));
      if (c.error == 0)
        sl.errorPower = 0;
      else if (f.error == 0)
        sl.errorPower = kMaxErrorPower;
      else
        sl.errorPower = float(std::clamp(std::log(double(c.error) / double(f.error)) / gap, 0.0, double(kMaxErrorPower)));
      sizes += sl.sizePower;
      errors += sl.errorPower;
      ++measured;
    }
  if (measured > 0) {
    m_sizePower = sizes / double(measured);
    m_errorPower = errors / double(measured);
  }
}

// The frame's bytes at a step as each slice's bytes at a known one and its
// last measures foretell them.
double Encoder::ForetoldSize(int step, int known) const {
  const double gap = LogScale(known) - LogScale(step);
  double total = 0;
  for (const Row& row : m_rows)
    for (const Slice& sl : row.slices) {
      const double power = sl.sizePower >= 0 ? sl.sizePower : m_sizePower;
      total += double(sl.trials[size_t(Find(sl, known))].size) * std::exp(power * gap);
    }
  return total;
}

// The frame's bytes at a step between two known ones, each slice's log
// bytes on the line through its two.
double Encoder::BetweenSize(int step, int finer, int coarser) const {
  const double w = (LogScale(step) - LogScale(finer)) / (LogScale(coarser) - LogScale(finer));
  double total = 0;
  for (const Row& row : m_rows)
    for (const Slice& sl : row.slices) {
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
int Encoder::QuickStep(const Runner& run) {
  if (m_rows.empty() || m_rows[0].slices.empty()) return SearchStep(run);
  int hi = -1, lo = -1;  // the finest step known to fit, the coarsest known not to (-1: none)
  int t = std::clamp(m_guess, 0, kMaxQuant);
  bool split = false;  // the frame split between hi and another step
  int guess = -1;  // the next frame's first step when not hi
  for (int tries = 0;; ++tries) {
    (FrameSize(t) <= m_budget ? hi : lo) = t;
    if (hi == 0 || lo == kMaxQuant || (hi >= 0 && lo >= 0 && hi - lo == 1)) break;
    // The finest step between them foretold to fit, by bisection.
    const int known = hi >= 0 ? hi : lo;
    int finest = lo + 1, coarsest = hi >= 0 ? hi : kMaxQuant;  // the answer in [finest, coarsest]
    while (finest < coarsest) {
      const int mid = (finest + coarsest) / 2;
      if ((hi >= 0 && lo >= 0 ? BetweenSize(mid, lo, hi) : ForetoldSize(mid, known)) <= double(m_budget))
        coarsest = mid;
      else
        finest = mid + 1;
    }
    if (tries == 3) return SearchStep(run);
    const long long spare = hi >= 0 ? m_budget - FrameSize(hi) : 0;
    if (finest == hi || (lo < 0 && spare <= m_budget / 32)) {
      // The spare bytes on a finer step, one a few times as many would pay for.
      const int other = std::max(Beside(hi, spare * 3 / 2), lo);
      if (other == lo) {
        for (Row& row : m_rows)
          for (Slice& sl : row.slices) sl.chosen = Find(sl, hi);
        Refine(lo, All(), spare);
      } else {
        SplitForetold(hi, other, run);
      }
      split = true;
      break;
    }
    const long long excess = hi < 0 ? FrameSize(lo) - m_budget : 0;
    if (hi < 0 && excess <= m_budget / 32) {
      // A little over: some slices at a coarser step; all of them there when not.
      const int other = Beside(lo, -excess * 3 / 2);
      if (SplitForetold(lo, other, run)) {
        hi = other;
        split = true;
        guess = finest;
        break;
      }
      t = other;
      continue;
    }
    t = finest;
    CodeFrame(t, true, run);
  }
  if (hi < 0) return SearchStep(run);
  if (!split) {
    for (Row& row : m_rows)
      for (Slice& sl : row.slices) sl.chosen = Find(sl, hi);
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

// The step when each slice came coded at the step the last frame chose for
// it: when those were one step or two and the frame is within a little of
// the rate, Nudge settles it coding only the slices whose step may
// change; otherwise every slice is coded at the step most of them were at
// and QuickStep settles the frame. The step most slices end at, where the
// next frame falls back to.
int Encoder::EachStep(const Runner& run) {
  if (m_rows.empty() || m_rows[0].slices.empty()) return SearchStep(run);
  long long spare = m_budget;
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) {
      sl.chosen = 0;
      sl.probedStep = -1;
      spare -= sl.trials[0].size;
    }
  if (spare >= -m_budget / 32 && spare <= m_budget / 16 && Nudge(spare, run)) {
    Finish();
    return CommonStep();
  }
  CodeFrame(m_guess, true, run);
  return QuickStep(run);
}

// The step most slices are chosen at (the finer on a tie).
int Encoder::CommonStep() const {
  std::vector<int> counts(kMaxQuant + 1);
  for (const Row& row : m_rows)
    for (const Slice& sl : row.slices) ++counts[Chosen(sl).step];
  return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Codes each picked slice at its target step, a row a job.
void Encoder::CodePicked(const Runner& run) {
  RunRows(run, [this](int r) {
    thread_local Scratch scratch;
    Row& row = m_rows[size_t(r)];
    for (size_t k = 0; k < row.slices.size(); ++k)
      if (row.slices[k].picked) {
        CodeSlice(row, k, row.slices[k].target, true, scratch);
        row.slices[k].picked = false;
      }
  });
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
bool Encoder::Nudge(long long spare, const Runner& run, int depth) {
  int finest = kMaxQuant, coarsest = 0;
  for (const Row& row : m_rows)
    for (const Slice& sl : row.slices) {
      finest = std::min<int>(finest, Chosen(sl).step);
      coarsest = std::max<int>(coarsest, Chosen(sl).step);
    }
  if (finest == coarsest) (spare >= 0 ? finest : coarsest) += spare >= 0 ? -1 : 1;
  if (finest < 0 || coarsest > kMaxQuant) return false;
  // Only two steps, as the last frame settled them.
  for (const Row& row : m_rows)
    for (const Slice& sl : row.slices)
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
    RunRows(run, [&](int r) {
      thread_local Scratch scratch;
      Row& row = m_rows[size_t(r)];
      for (size_t k = 0; k < row.slices.size(); ++k) {
        Slice& sl = row.slices[k];
        const int other = Chosen(sl).step == finest ? coarsest : finest;
        const int known = Find(sl, other);
        if (known >= 0)
          sl.probedError = sl.trials[size_t(known)].error;
        else if (sl.probedStep != other)
          sl.probedError = ErrorAt(row, k, other, scratch);
        sl.probedStep = int16_t(other);
      }
    });
  std::vector<Pair> pairs;
  size_t unchanged = 0;
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) {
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
    CodePicked(run);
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
      if (low == 0) return depth < 2 && Nudge(before, run, depth + 1);
      low = low > more ? low - more : 0;
    } else if (high == pairs.size()) {
      // Bits left with every slice that fits at the finer step: the next
      // pair when all of them are there.
      bool all = true;
      for (const Pair& p : pairs) all = all && Chosen(*p.slice).step == finest;
      return !all || depth == 2 || Nudge(left, run, depth + 1);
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
bool Encoder::SplitForetold(int known, int other, const Runner& run) {
  const bool finer = other < known;
  const int coarse = std::max(known, other), fine = std::min(known, other);
  const double gap = LogScale(coarse) - LogScale(fine);
  struct Foretold {
    double perByte, bytes;
    Slice* slice;
  };
  std::vector<Foretold> foretold;
  size_t unchanged = 0;  // slices whose first trial came out as the last frame's
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) {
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
  for (Row& row : m_rows)
    for (Slice& sl : row.slices)
      if (Find(sl, other) >= 0) coded.push_back(&sl);
  size_t next = 0;
  const long long first = finer ? m_budget - FrameSize(known) : 0;
  for (int round = 0;; ++round) {
    // The spare bytes with the coded slices at the coarser step and the others where known.
    long long spare = m_budget;
    for (const Row& row : m_rows)
      for (const Slice& sl : row.slices) spare -= sl.trials[size_t(Find(sl, Find(sl, other) >= 0 ? coarse : known))].size;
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
    CodePicked(run);
  }
}

// Spends the bits the frame leaves at a step on the next finer step, for the
// slices that gain most error per byte first.
void Encoder::Refine(int step) { Refine(step - 1, All(), m_budget - FrameSize(step)); }

// The same from the step some slices are chosen at to a finer one, all of
// them known at both, with spare bytes.
void Encoder::Refine(int finer, const std::vector<Slice*>& among, long long spare) {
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

std::vector<Encoder::Slice*> Encoder::All() {
  std::vector<Slice*> all;
  for (Row& row : m_rows)
    for (Slice& sl : row.slices) all.push_back(&sl);
  return all;
}

// The nearest step to a known one (finer for bytes > 0, coarser for less)
// where the frame is foretold to grow (or shrink) by at least |bytes|, up to
// 16 steps away.
int Encoder::Beside(int known, long long bytes) const {
  const double from = double(FrameSize(known));
  int t = known;
  for (int n = 0; n < 16; ++n) {
    const int u = bytes > 0 ? t - 1 : t + 1;
    if (u < 0 || u > kMaxQuant) break;
    t = u;
    if (std::abs(ForetoldSize(t, known) - from) >= std::abs(double(bytes))) break;
  }
  return t;
}

bool Encoder::Join(std::vector<uint8_t>& out, const Runner& run) {
  const size_t slices = m_sliceX.size() * size_t(m_mbRows);
  if (slices > 0xFFFF) return false;
  m_guess = m_coded ? EachStep(run) : SearchStep(run);
  size_t total = kFrameHeaderBytes + size_t(m_fields) * 8, used = 0;
  for (const Row& r : m_rows)
    for (const Slice& sl : r.slices) used += Chosen(sl).size;
  total += used + 2 * slices * size_t(m_fields);
  // A nearly empty frame at the finest step (a flat picture, such as the
  // black one a sequence is primed with) tells nothing of the next frame's
  // step: that one is searched as the first was, its tries only sized.
  m_coded = m_guess > 0 || (long long)used >= m_budget / 16;
  if (!m_coded) m_movedSlices = 0;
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
    const Row* rows = m_rows.data() + size_t(picture * m_mbRows);
    uint8_t* sizes = table.data();
    for (int r = 0; r < m_mbRows; ++r)
      for (const Slice& sl : rows[r].slices) {
        PutBe16(sizes, Chosen(sl).size);
        sizes += 2;
      }
    out.insert(out.end(), table.begin(), table.end());
    for (int r = 0; r < m_mbRows; ++r)
      for (const Slice& sl : rows[r].slices) {
        const Trial& t = Chosen(sl);
        out.insert(out.end(), rows[r].data.data() + t.at, rows[r].data.data() + t.at + t.size);
      }
    PutBe32(out.data() + start + 1, uint32_t(out.size() - start));
  }
  return true;
}

}  // namespace vyxprores
