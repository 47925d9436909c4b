// Image modules: the base that owns Tamsa's binder between Open and Close,
// and the pixel-format converter.
#pragma once

#include "dynlibipp.h"
#include "streamsfourcc.h"
#include "streamsimageroutines.h"
#include "streamslib.h"

class StreamsImage : public StreamsLib {
public:
  StreamsImage();
  ~StreamsImage() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;
  using StreamsLib::Open;

  DynlibIpp* QueryBinder() const { return m_binder; }

protected:
  DynlibIpp* m_binder;
  bool m_primitivesWanted;
};

// Gives a destination image the source's size and attributes in its own
// pixel format: row bytes for the width, and a buffer of height rows. False
// when the destination refuses that buffer.
bool StreamsImageLayoutTarget(StreamsData& source, StreamsData& target, unsigned int rowBytes, int height);

// Finds the routine for one pair of formats: a per-frame routine, or the
// byte reorder with its order and kind.
bool FindConversion(StreamsFourcc& target, StreamsFourcc& source, ConvFrameRoutine& frameOut, ConvSwapRoutine& swapOut,
                    int order[4], int& swapType);

class StreamsImageConv : public StreamsImage {
public:
  StreamsImageConv();
  ~StreamsImageConv() override;

  StreamsErr Open() override;
  StreamsErr Close() override;
  using StreamsImage::Open;
  // Gives the destination image the source's size and attributes in its own
  // pixel format and converts every line: 0, 3 (no conversion), 4 (short
  // source, missing buffer), 12 (a conversion that needs Tamsa's primitives).
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  // One frame between two buffers, directly or through one intermediate.
  virtual StreamsErr Convert(void* dst, int dstRowBytes, StreamsFourcc& dstFormat, void* src, int srcRowBytes,
                             StreamsFourcc& srcFormat, int width, int height);
  virtual void BuildTable(bool toSmpte, float black, float white, unsigned char* table8, unsigned int* table10,
                          unsigned int* table10To8, unsigned int* table8To10);

private:
  StreamsErr ConvertDirect(void* dst, int dstRowBytes, StreamsFourcc& dstFormat, void* src, int srcRowBytes,
                           StreamsFourcc& srcFormat, int width, int height, bool& found);
};
