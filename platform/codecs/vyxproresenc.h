// A ProRes 422 and 4444 encoder for the compression session: one quantiser
// per slice of up to eight macroblocks, the smallest that keeps the slice
// within the profile's bits per macroblock. Macroblock rows are coded
// independently (several threads may code disjoint rows at once), then
// joined into one frame; the frame does not depend on how rows were shared.
// It reads only the session's own pictures (no fuzz target is needed for
// it); frames are still decoded by libavcodec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
  // profile 0 proxy, 1 LT, 2 standard, 3 HQ, 4 4444; fields 1 or 2, the
  // upper field first or the lower.
  Encoder(int profile, int width, int height, int fields, bool upperFirst);

  int Fields() const { return m_fields; }
  // Macroblock rows of each picture and the frame lines one row covers.
  int MbRows() const { return m_mbRows; }
  int LinesPerMbRow() const { return m_fields == 2 ? 32 : 16; }
  // The frame lines a band must hold to code rows [first, end).
  void LinesFor(int first, int end, int& top, int& rows) const;

  // Codes macroblock rows [first, end) of every picture of the frame.
  void CodeRows(const Band& band, int first, int end);
  // The coded frame of the rows coded since the last call; false when the
  // picture has more slices than a frame can name.
  bool Join(std::vector<uint8_t>& out);

  int BitsPerMb() const { return m_bitsPerMb; }

private:
  // A slice coded at a few quantisers, from the one that fits its own share
  // of the frame down to finer ones the frame's spare bits may pay for.
  static const int kLadder = 4;
  struct Slice {
    uint8_t quant[kLadder];
    uint16_t size[kLadder];
    uint32_t at[kLadder];  // where the coded slice lies in the row's data
    int steps = 0;
    int chosen = 0;
    uint8_t guess;  // the next frame's first quantiser to try
  };
  struct Row {
    std::vector<uint8_t> data;
    std::vector<Slice> slices;
  };
  struct Scratch;

  void CodeSlice(const Band& band, int picture, int mbx, int mby, int mbs, Slice& slice, Scratch& s, Row& row);
  void Allocate(std::vector<Row>& rows) const;
  void LoadBlocks(const Band& band, int picture, int plane, int x0, int y0, int mbs, int16_t* coefs, int blocks,
                  Scratch& s) const;

  int m_profile, m_width, m_height, m_fields;
  bool m_upperFirst;
  int m_mbWidth, m_mbRows, m_bitsPerMb;
  std::vector<int> m_sliceX, m_sliceMbs;  // each slice of a row: first macroblock, macroblocks
  uint8_t m_lumaMatrix[64], m_chromaMatrix[64];
  std::vector<Row> m_rows;  // picture-major
};

// The 8x8 forward transform of 10-bit samples less 512, four times the
// orthonormal DCT, rows of 8: the plain routine, the one chosen for the
// processor, and the AVX2 one (only where the processor has AVX2).
void ForwardDctPlain(const int16_t* in, int16_t* out);
void ForwardDct(const int16_t* in, int16_t* out);
void ForwardDctAvx2(const int16_t* in, int16_t* out);
bool HaveAvx2();

}  // namespace vyxprores
