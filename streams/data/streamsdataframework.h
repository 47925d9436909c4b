// A media engine's settings as the windows choose them, and its running
// status.
#pragma once

#include "streamsdata.h"

// Settings record whose values are reached by key. All its data sits in plain members rather than
// behind a state pointer, so CopyFields assigns them one by one.
class StreamsDataFramework : public StreamsData {
public:
  enum Key {
    kFlag1 = 1,
    // Numbers of boolean keys are also positions in m_flags, so renumbering one means changing
    // IsFlagKey and the constructor's list of defaults too.
    kFlag2 = 2,
    kValue3 = 3,
    kRateScale = 4,
    kFrameDuration = 5,
    kTimeBase = 6,
    kRateOverrideSet = 7,
    kAudioMeters = 8,
    kDesktopVideo = 9,
    kPreviewRate = 10,
    kFlag11 = 11,
    kFlag12 = 12,
    kFlag13 = 13,
    kAudioRate = 14,
    kFlag15 = 15,
    kLoop = 16,
    kInPoint = 17,
    kOutPoint = 18,
    kFirstFrame = 19,
    kLastFrame = 20,
    kFileLoaded = 21,
    kValue22 = 22,
    kRateOverrideMode = 23,
    kRateCode = 24,
  };

  StreamsDataFramework();
  StreamsDataFramework(const StreamsDataFramework& other);
  StreamsDataFramework& operator=(const StreamsDataFramework& other);
  bool operator==(const StreamsDataFramework& other) const;
  bool operator!=(const StreamsDataFramework& other) const;

  StreamsErr Set(StreamsData& data) override;
  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  // Sets the whole time base in one step under key 6; keys 4, 5 and 14 reach parts of the same
  // object.
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  // Copies every key but not the stamp; refuses records of other classes.
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  void CopyFields(const StreamsDataFramework& o);
  // Sized so that the highest key, 24, is a valid index; slots of keys that aren't boolean stay
  // unused.
  bool m_flags[25];     // boolean keys by number
  long long m_value3;
  VyxTimeBase m_timeBase;
  long long m_previewRate;
  // Signed, because looping is stored as -1 and no looping as 0.
  int32_t m_loop;
  // These start at -1, which keeps them distinct from frame 0.
  long long m_in, m_out, m_first, m_last;
  uint32_t m_value22, m_rateMode, m_rateCode;
};

// Status record that an owner can update repeatedly and learn from the return code whether there
// is news to pass on.
class StreamsDataFrameworkStatus : public StreamsData {
public:
  enum Key {
    kCurrentFrame = 0,
    kFramesDropped = 1,
    kValue2 = 2,
    kValue3 = 3,
    kValue4 = 4,
    kValue5 = 5,
    kValue6 = 6,
    kValue7 = 7,
    kFramesWritten = 8,
    kEngineState = 9,
    kFlag10 = 10,
    kValue11 = 11,
    kValue12 = 12,
    kValue13 = 13,
    // The numbering skips 14; that key is passed to the base class.
    kFirstTimecode = 15,
  };

  StreamsDataFrameworkStatus();
  StreamsDataFrameworkStatus(const StreamsDataFrameworkStatus& other);
  StreamsDataFrameworkStatus& operator=(const StreamsDataFrameworkStatus& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  // Answers 15 when the key already held the value, 0 when it changed.
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr ResetAllTypes() override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  // Indexed directly by the key.
  long long m_values[9];  // keys 0 to 8
  uint32_t m_state;       // key 9
  bool m_flag;            // key 10
  uint32_t m_more[3];     // keys 11 to 13
  // -1 after a reset, so a timecode of 0 can be told from none stored yet.
  long long m_firstTimecode;  // key 15
};
