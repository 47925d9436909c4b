// One picture: its pixel memory (reused frame after frame), geometry, pixel
// or codec code, time base, field order and frame attributes.
#pragma once

#include "streamsbuffer.h"
#include "streamsdata.h"
#include "streamsfourcc.h"

class StreamsDataVideoImageState {
public:
  StreamsDataVideoImageState();
  StreamsBuffer image;
  StreamsRect rect;
  StreamsFourcc fourcc;
  int32_t rowBytes;
  long long frameNumber;
  long long timecode;
  bool bottomUp;
  VyxTimeBase timeBase;
  int32_t interlace;
  int32_t general13;
  long long general14;
  StreamsBuffer extra;
  StreamsRect aspect;
  long long timeStamp;
  uint32_t extraTopLines;
  bool dropFrame;
  long long dataOffset;
  uint32_t threads;
  uint32_t framesPerVertical;
  uint32_t general26;
};

class StreamsDataVideoImage : public StreamsData {
public:
  enum Key {
    kWidth = 1,
    kHeight = 2,
    kImageRect = 3,
    kFourcc = 4,
    kRowBytes = 5,
    kFrameNumber = 6,
    kBottomUp = 7,
    kPictureAddress = 8,
    kTimeBase = 9,
    kBufferSize = 10,
    kFieldOrder = 11,
    kTimecode = 12,
    kGeneral13 = 13,
    kGeneral14 = 14,
    kExtraSize = 15,
    kExtraAddress = 16,
    kAspectRect = 17,
    kTimeStamp = 18,
    kExtraTopLines = 19,
    kDropFrame = 20,
    kBufferAddress = 21,
    kDataOffset = 22,
    kAllocatedBytes = 23,
    kThreadHint = 24,
    kFramesPerVertical = 25,
    kGeneral26 = 26,
  };

  static constexpr long long kMaxImageBytes = 0x10000000LL;
  static constexpr long long kMaxExtraBytes = 0x100000LL;

  StreamsDataVideoImage();
  StreamsDataVideoImage(const StreamsDataVideoImage& other);
  ~StreamsDataVideoImage() override;
  StreamsDataVideoImage& operator=(const StreamsDataVideoImage& other);
  bool operator==(const StreamsDataVideoImage& other) const;
  bool operator!=(const StreamsDataVideoImage& other) const;

  // Back to the defaults; both buffers keep their memory.
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr SetType(int key, StreamsRect value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsRect& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  void CopyPriorViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr ResetAllTypes() override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  StreamsDataVideoImageState* m_state;
};

// Copies a byte block named by an address key between two records after the
// destination was sized: never more than either side holds past its offset.
StreamsErr StreamsDataCopyBlock(StreamsData* from, StreamsData* to, int addressKey, int sizeKey, int offsetKey);
