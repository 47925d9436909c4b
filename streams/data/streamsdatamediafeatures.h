// Capability record of the media file modules: file types with their flags,
// toolkit names, and the video and audio codes each class reads and writes.
#pragma once

#include "streamsdata.h"

// One file type row; keys 1 to 5 with the same index address its five members. The members do not
// stand in key order, so go by the key noted on each.
class extEntry {
public:
  virtual ~extEntry() {}
  StreamsPath extension;    // key 2
  StreamsPath description;  // key 3
  // Starts at 0, so a row that came into being through one of its text keys still has a defined
  // number here.
  long long flags = 0;      // key 4
  StreamsPath className;    // key 1
  StreamsPath audioExtension;  // key 5
};

class toolkitEntry {
public:
  virtual ~toolkitEntry() {}
  StreamsPath className;  // key 7
  StreamsPath name;       // key 8
};

// Same shape as videoEntry but a type of its own, reached through keys 15 to 18 instead of 10 to
// 13.
class audioEntry {
public:
  virtual ~audioEntry() {}
  long long fourcc = 0;   // key 17
  StreamsPath name;       // key 18
  StreamsPath extension;  // key 16
  StreamsPath className;  // key 15
};

class videoEntry {
public:
  virtual ~videoEntry() {}
  long long fourcc = 0;   // key 12
  StreamsPath name;       // key 13
  StreamsPath extension;  // key 11
  StreamsPath className;  // key 10
};

// The tables grow independently, so row 2 of video has no relation to row 2 of audio. Copying a
// record relies on this class's implicit assignment, which covers every table, including one added
// later.
class StreamsDataMediaFeaturesState {
public:
  StreamsDataTable<extEntry> extensions;
  StreamsDataTable<toolkitEntry> toolkits;
  StreamsDataTable<audioEntry> audio;
  StreamsDataTable<videoEntry> video;
  StreamsDataTable<StreamsPath> names;
};

class StreamsDataMediaFeatures : public StreamsData {
public:
  // Columns of one table are numbered in a block, followed by that table's count key.
  // ResizeIfNeeded and BoundsCheck test these ranges as plain numbers, so a new or renumbered key
  // has to be changed there as well.
  enum Key {
    kExtClass = 1,
    kExtension = 2,
    kExtDescription = 3,
    kExtFlags = 4,
    kSeparateAudioExtension = 5,
    kExtCount = 6,
    kToolkitClass = 7,
    kToolkitName = 8,
    kToolkitCount = 9,
    kVideoClass = 10,
    kVideoExtension = 11,
    kVideoFourcc = 12,
    kVideoFourccName = 13,
    kVideoCount = 14,
    kAudioClass = 15,
    kAudioExtension = 16,
    kAudioFourcc = 17,
    kAudioFourccName = 18,
    kAudioCount = 19,
    kName = 20,
    kNameCount = 21,
  };

  StreamsDataMediaFeatures();
  StreamsDataMediaFeatures(const StreamsDataMediaFeatures& other);
  ~StreamsDataMediaFeatures() override;
  StreamsDataMediaFeatures& operator=(const StreamsDataMediaFeatures& other);
  StreamsDataMediaFeatures& operator+=(const StreamsDataMediaFeatures& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Reset();
  // May change the table, so it belongs to writes; BoundsCheck below is the counterpart for reads
  // and must pass before a row is indexed.
  virtual StreamsErr ResizeIfNeeded(int key, unsigned int index);
  virtual StreamsErr BoundsCheck(int key, unsigned int index);

private:
  // Owned by this record: created in Reset, deleted in Reset and in the destructor.
  StreamsDataMediaFeaturesState* m_state;
};
