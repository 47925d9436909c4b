// A device module's selection and status record, and what a device can do.
#pragma once

#include "streamsdata.h"

typedef enum {
  StreamsDataDeviceMediaDirection_None = 0,
  StreamsDataDeviceMediaDirection_Playback = 1,
  StreamsDataDeviceMediaDirection_Capture = 2,
} StreamsDataDeviceMediaDirection;

class StreamsDataDeviceState {
public:
  // -1 until a device is chosen, because 0 is a usable index.
  int32_t index = -1;
  long long openFlags = 0;
  uint32_t owner = 0;
  // SetType stores 32 bits here without checking them against the enum above.
  uint32_t direction = 0;
  long long modeFlags = 0;
  // Stays within 0 to 32; a refused value leaves 0.
  uint32_t pixelFormat = 0;
  // Stays within 0 to 77 and is the source of QueryTimeBase, so a change here changes the time
  // base as well.
  uint32_t videoFormat = 0;
  uint32_t processed = 0;
  uint32_t dropped = 0;
  uint32_t waiting = 0;
  uint32_t ringFrames = 0;
  uint32_t psf = 0;
  uint32_t testPattern = 0;
  uint32_t defaultFormat = 0;
  // Signed like index, so a negative number survives being set and read.
  int32_t defaultDevice = 0;
  uint32_t variant = 0;
  // A nonzero number set under this key reads back as 1.
  bool vanc = false;
  uint32_t scaleType = 0;
  // The one unsigned field that does not start at 0; Reset brings the 8 back.
  uint32_t buffers = 8;
  uint32_t framesPerVertical = 0;
  long long unreached = 0;
};

class StreamsDataDevice : public StreamsData {
public:
  // These numbers are repeated as bare case labels in SetType and QueryType, so a new key needs a
  // case in both.
  enum Key {
    kDeviceIndex = 1,
    kOpenFlags = 2,
    kOwner = 3,
    kDirection = 4,
    kModeFlags = 5,
    kPixelFormat = 6,
    kVideoFormat = 7,
    kFramesProcessed = 8,
    kFramesDropped = 9,
    kFramesWaiting = 10,
    kRingFrames = 11,
    kPsfPreference = 12,
    kTestPattern = 13,
    kDefaultFormat = 14,
    kDefaultDevice = 15,
    kVideoVariant = 16,
    kVanc = 17,
    kScaleType = 18,
    kFrameBuffers = 19,
    kFramesPerVertical = 20,
  };

  StreamsDataDevice();
  StreamsDataDevice(const StreamsDataDevice& other);
  ~StreamsDataDevice() override;
  StreamsDataDevice& operator=(const StreamsDataDevice& other);
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // The time base of the video format in key 7; the key is not used.
  virtual VyxTimeBase QueryTimeBase(int key);

private:
  // Owned, and never null once a constructor has finished.
  StreamsDataDeviceState* m_state;
};

class StreamsDataDeviceFeaturesState {
public:
  StreamsPath name;
  // The length of each list is what its count key reports; no separate counter is stored.
  StreamsDataTable<long long> pixelFormats;
  StreamsDataTable<long long> videoFormats;
  long long flags = 0;
  VyxAudioBase audio;
};

// Keys: 1 name, 2 number of pixel formats, 3 pixel format i, 4 number of
// video formats, 5 video format i, 6 capability flags, 7 audio format. The
// format lists hold at most 1024 entries.
class StreamsDataDeviceFeatures : public StreamsData {
public:
  // Keys 3 and 5 work through the overloads that take an index. The overloads without one know the
  // counts under 2 and 4, which can be read but not set.
  enum Key {
    kDeviceName = 1,
    kPixelFormatCount = 2,
    kPixelFormat = 3,
    kVideoFormatCount = 4,
    kVideoFormat = 5,
    kCapabilityFlags = 6,
    kAudioFormat = 7,
  };

  StreamsDataDeviceFeatures();
  StreamsDataDeviceFeatures(const StreamsDataDeviceFeatures& other);
  ~StreamsDataDeviceFeatures() override;
  StreamsDataDeviceFeatures& operator=(const StreamsDataDeviceFeatures& other);
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, VyxAudioBase value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, VyxAudioBase& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // The device name (key 1) is set by value.
  virtual StreamsErr SetType(int key, StreamsPath value);

private:
  // Owned by this record; copying duplicates both lists along with the other fields.
  StreamsDataDeviceFeaturesState* m_state;
};
