// The slice's entropy coder: each plane's DC and AC levels as Rice and
// exp-Golomb codes, written or only counted. Included by the plain and the
// AVX2 sources, each of which compiles its own copy for its processor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vyxprores {
namespace {

// Codebooks: Rice order << 5 | exp-Golomb order << 2 | switch.
const uint8_t kFirstDcCodebook = 0xB8;
const uint8_t kDcCodebooks[7] = {0x04, 0x28, 0x28, 0x4D, 0x4D, 0x70, 0x70};
const uint8_t kRunCodebooks[16] = {0x06, 0x06, 0x05, 0x05, 0x04, 0x29, 0x29, 0x29,
                                   0x29, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x4C};
const uint8_t kLevelCodebooks[10] = {0x04, 0x0A, 0x05, 0x06, 0x04, 0x28, 0x28, 0x28, 0x28, 0x4C};

// Up to 56 bits, big-endian, into a buffer with room for them and 8 bytes
// more: the pending bits, fewer than 8 after each put, sit at the top of the
// word acc and are stored whole each time.
inline void PutBits(uint8_t*& p, uint64_t& acc, uint32_t& bits, uint64_t value, uint32_t length) {
  bits += length;
  acc |= value << (64 - bits);
  const uint64_t w = __builtin_bswap64(acc);
  std::memcpy(p, &w, 8);
  p += bits >> 3;
  acc <<= bits & ~7;
  bits &= 7;
}

// PutBits with its state kept.
class BitWriter {
public:
  explicit BitWriter(uint8_t* p) : m_start(p), m_p(p) {}
  // 1 to 32 bits.
  void Put(uint32_t value, int bits) { PutBits(m_p, m_acc, m_bits, value, uint32_t(bits)); }
  // AC levels, as CodeAc writes them.
  void Ac(const int16_t* levels, const uint64_t* nonzero, int blocks);
  // n codes of up to 56 bits, each codes[i] of lengths[i] bits, two at a
  // time: pairs[i / 2] and pairLengths[i / 2] the codes i and i + 1 joined
  // (for even i), wherever those take up to 56 bits.
  void Codes(const uint64_t* codes, const uint8_t* lengths, const uint64_t* pairs, const uint8_t* pairLengths,
             size_t n) {
    uint8_t* p = m_p;
    uint64_t acc = m_acc;
    uint32_t bits = m_bits;
    for (size_t j = 0; 2 * j + 1 < n; ++j) {
      if (pairLengths[j] <= 56) {
        PutBits(p, acc, bits, pairs[j], pairLengths[j]);
      } else {
        PutBits(p, acc, bits, codes[2 * j], lengths[2 * j]);
        PutBits(p, acc, bits, codes[2 * j + 1], lengths[2 * j + 1]);
      }
    }
    if (n % 2 != 0) PutBits(p, acc, bits, codes[n - 1], lengths[n - 1]);
    m_p = p;
    m_acc = acc;
    m_bits = bits;
  }
  // Pads with zero bits to a whole byte; the bytes written so far.
  size_t Finish() {
    if (m_bits > 0) *m_p++ = uint8_t(m_acc >> 56);
    m_bits = 0;
    m_acc = 0;
    return size_t(m_p - m_start);
  }

private:
  uint8_t* m_start;
  uint8_t* m_p;
  uint64_t m_acc = 0;
  uint32_t m_bits = 0;
};

// Counts the bits BitWriter would write.
class BitCounter {
public:
  explicit BitCounter(uint8_t*) {}
  void Put(uint32_t, int bits) { m_bits += size_t(bits); }
  size_t Finish() { return (m_bits + 7) / 8; }
  size_t Bits() const { return m_bits; }

private:
  size_t m_bits = 0;
};

// The code of a value in a codebook: its bits and how many.
inline void CodeOf(uint32_t value, uint8_t codebook, uint32_t& bits, int& length) {
  const int switchBits = codebook & 3, rice = codebook >> 5, exp = (codebook >> 2) & 7;
  const uint32_t threshold = uint32_t(switchBits + 1) << rice;
  if (value < threshold) {
    bits = (1u << rice) | (value & ((1u << rice) - 1));
    length = int(value >> rice) + 1 + rice;
  } else {
    bits = value - threshold + (1u << exp);
    length = 2 * (32 - __builtin_clz(bits)) - exp + switchBits;
  }
}

template <class W>
inline void PutCode(W& w, uint32_t value, uint8_t codebook) {
  uint32_t bits;
  int length;
  CodeOf(value, codebook, bits, length);
  w.Put(bits, length);
}

// DC coefficients of the blocks, each from the last.
template <class W>
void PutDc(W& w, const int16_t* dc, int blocks) {
  int prev = dc[0];
  PutCode(w, uint32_t(prev >= 0 ? 2 * prev : -2 * prev - 1), kFirstDcCodebook);
  uint32_t code = 5;
  bool negative = false;
  for (int b = 1; b < blocks; ++b) {
    const int d = dc[b] - prev;
    prev = dc[b];
    uint32_t c = 0;
    if (d == 0) {
      negative = false;
    } else {
      const bool n = d < 0;
      const uint32_t m = uint32_t(n ? -d : d);
      c = n != negative ? 2 * m - 1 : 2 * m;
      negative = n;
    }
    PutCode(w, c, kDcCodebooks[std::min<uint32_t>(code, 6)]);
    code = c;
  }
}

// The codes of runs up to 127 by the last run (up to 15), and of levels
// -128 to 127 (the magnitude less one, then the sign bit) by the last level
// (up to 9), with their lengths; the codebooks each run and level choose for
// the next, as offsets into the tables.
const int kTabledRuns = 128, kTabledLevels = 128;
struct AcCodes {
  uint16_t runBits[16 * kTabledRuns];
  uint8_t runLength[16 * kTabledRuns];
  uint16_t runNext[kTabledRuns];
  uint32_t levelBits[10 * 2 * kTabledLevels];  // by level + kTabledLevels
  uint8_t levelLength[10 * 2 * kTabledLevels];
  uint16_t levelNext[2 * kTabledLevels];
  AcCodes() {
    uint32_t bits;
    int length;
    for (int c = 0; c < 16; ++c)
      for (int v = 0; v < kTabledRuns; ++v) {
        CodeOf(uint32_t(v), kRunCodebooks[c], bits, length);
        runBits[c * kTabledRuns + v] = uint16_t(bits);
        runLength[c * kTabledRuns + v] = uint8_t(length);
      }
    for (int v = 0; v < kTabledRuns; ++v) runNext[v] = uint16_t(std::min(v, 15) * kTabledRuns);
    for (int c = 0; c < 10; ++c)
      for (int v = -kTabledLevels; v < kTabledLevels; ++v) {
        const int a = v < 0 ? -v : v, at = c * 2 * kTabledLevels + v + kTabledLevels;
        levelBits[at] = 0;
        levelLength[at] = 0;
        if (a == 0) continue;
        CodeOf(uint32_t(a - 1), kLevelCodebooks[c], bits, length);
        levelBits[at] = bits << 1 | (v < 0 ? 1 : 0);
        levelLength[at] = uint8_t(length + 1);
      }
    for (int v = -kTabledLevels; v < kTabledLevels; ++v)
      levelNext[v + kTabledLevels] = uint16_t(std::min(v < 0 ? -v : v, 9) * 2 * kTabledLevels);
  }
};
const AcCodes& AcTables() {
  static const AcCodes codes;
  return codes;
}

// The code of a run or a level past the tables: its bits, and its length |
// the next run codebook's offset << 8 | the next level codebook's << 24.
struct RareCode {
  uint64_t code, rest;
};
__attribute__((noinline)) RareCode CodeRare(uint32_t run, int v, uint32_t runAt, uint32_t levelAt) {
  const uint32_t a = uint32_t(v < 0 ? -v : v);
  uint32_t runBits, levelBits;
  int runLength, levelLength;
  CodeOf(run, kRunCodebooks[runAt / kTabledRuns], runBits, runLength);
  CodeOf(a - 1, kLevelCodebooks[levelAt / (2 * kTabledLevels)], levelBits, levelLength);
  RareCode rare;
  rare.code = (uint64_t(runBits) << levelLength | levelBits) << 1 | (v < 0 ? 1 : 0);
  rare.rest = uint64_t(runLength + levelLength + 1) | uint64_t(std::min<uint32_t>(run, 15) * kTabledRuns) << 8 |
              uint64_t(std::min<uint32_t>(a, 9) * 2 * kTabledLevels) << 24;
  return rare;
}

// AC coefficients, interleaved across blocks in scan order: runs of zeros and
// levels, each run and level in one put. nonzero has bit p % 64 of word p / 64
// set where levels[p] is not 0. Each codebook follows from the last run and
// level themselves, so that no look-up waits for the last one's. Writes at
// the writer's state (kWrite), or only counts; the bits either way.
template <bool kWrite>
inline size_t CodeAc(const int16_t* levels, const uint64_t* nonzero, int blocks, uint8_t*& p, uint64_t& acc,
                     uint32_t& pending) {
  const AcCodes& codes = AcTables();
  uint32_t runAt = 4 * kTabledRuns, levelAt = 2 * 2 * kTabledLevels;  // the codebooks' offsets
  uint32_t next = uint32_t(blocks);  // the position after the last one coded
  size_t total = 0;
  uint8_t* out = p;
  uint64_t word = acc;
  uint32_t bits = pending;
  for (int k = blocks / 64; k < blocks; ++k) {
    uint64_t m = nonzero[k];
    if (k == blocks / 64) m &= ~uint64_t(0) << (blocks % 64);
    const uint32_t base = uint32_t(64 * k);
    for (; m != 0; m &= m - 1) {
      const uint32_t pos = base + uint32_t(__builtin_ctzll(m));
      const uint32_t run = pos - next;
      next = pos + 1;
      const int v = levels[pos];
      const uint32_t at = uint32_t(v + kTabledLevels);
      uint64_t code = 0;
      uint32_t length;
      if ((run | at >> 1) < uint32_t(kTabledRuns)) {  // both tabled (runs and levels span as many)
        const uint32_t levelLength = codes.levelLength[levelAt + at];
        length = codes.runLength[runAt + run] + levelLength;
        if (kWrite) code = uint64_t(codes.runBits[runAt + run]) << levelLength | codes.levelBits[levelAt + at];
        runAt = codes.runNext[run];
        levelAt = codes.levelNext[at];
      } else {
        const RareCode rare = CodeRare(run, v, runAt, levelAt);
        code = rare.code;
        length = uint32_t(rare.rest & 63);
        runAt = uint32_t(rare.rest >> 8) & 0xFFFF;
        levelAt = uint32_t(rare.rest >> 24);
      }
      if (kWrite)
        PutBits(out, word, bits, code, length);
      else
        total += size_t(length);
    }
  }
  p = out;
  acc = word;
  pending = bits;
  return total;
}

size_t AcBits(const int16_t* levels, const uint64_t* nonzero, int blocks) {
  uint8_t* p = nullptr;
  uint64_t acc = 0;
  uint32_t bits = 0;
  return CodeAc<false>(levels, nonzero, blocks, p, acc, bits);
}

inline void BitWriter::Ac(const int16_t* levels, const uint64_t* nonzero, int blocks) {
  CodeAc<true>(levels, nonzero, blocks, m_p, m_acc, m_bits);
}

// The bits PutDc writes.
size_t DcBits(const int16_t* dc, int blocks) {
  BitCounter w(nullptr);
  PutDc(w, dc, blocks);
  return w.Bits();
}

// The bytes of a plane's levels coded at out (which has room for them and 8
// bytes more), or only their bits when out is null.
inline size_t CodePlane(const int16_t* levels, const uint64_t* nonzero, int blocks, uint8_t* out) {
  if (out == nullptr) return DcBits(levels, blocks) + AcBits(levels, nonzero, blocks);
  BitWriter w(out);
  PutDc(w, levels, blocks);
  w.Ac(levels, nonzero, blocks);
  return w.Finish();
}

}  // namespace
}  // namespace vyxprores
