// A clip as the clip module and the file modules see it: the clip's own
// options, one file on disk, and the media description.
#pragma once

#include "streamsdata.h"
#include "streamsfourcc.h"

struct StreamsDataClipToolkit {
  StreamsPath className;
  StreamsPath extension;
  bool operator==(const StreamsDataClipToolkit& o) const { return className == o.className && extension == o.extension; }
};

class StreamsDataClipState {
public:
  StreamsDataClipState();
  int32_t sequenceDigits;
  bool video;
  bool audio;
  bool ancillary;
  StreamsPath path;
  StreamsDataTable<StreamsDataClipToolkit> toolkits;
  long long overrideFlags;
  bool bottomUp;
  VyxTimeBase timeBase;
  StreamsRect aspect;
  uint32_t interlace;
};

// Keys: 1 sequence digits, 2 video, 3 audio, 4 ancillary enabled, 5 clip
// path, 6/7 preferred class and extension of entry i, 8 entry count (at most
// 1024), 9 override flags, 10 bottom-up, 11 time base, 12 field order and 13
// aspect overrides.
class StreamsDataClip : public StreamsData {
public:
  StreamsDataClip();
  StreamsDataClip(const StreamsDataClip& other);
  ~StreamsDataClip() override;
  StreamsDataClip& operator=(const StreamsDataClip& other);
  bool operator==(const StreamsDataClip& other) const;
  bool operator!=(const StreamsDataClip& other) const;
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr SetType(int key, StreamsPath& value) override;
  StreamsErr SetType(int key, StreamsRect value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, StreamsRect& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  StreamsDataClipState* m_state;
};

// Keys: 1 path, 2 write, 3 read, 4 status-change time, 5 modification time,
// 6 size, 7 delete on close, 8 to 10 carried only.
class StreamsDataFile : public StreamsData {
public:
  StreamsDataFile();
  StreamsDataFile(const StreamsDataFile& other);
  ~StreamsDataFile() override;
  StreamsDataFile& operator=(const StreamsDataFile& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Reset();

private:
  bool m_read;
  bool m_write;
  StreamsPath m_path;
  long long m_size;
  long long m_changeTime;
  long long m_modifyTime;
  bool m_deleteOnClose;
  long long m_value9;
  bool m_flag8;
  bool m_flag10;
};

class StreamsDataMediaState {
public:
  StreamsDataMediaState();
  StreamsRect rect;
  StreamsFourcc video;
  StreamsFourcc audio;
  long long rowBytes;
  long long frameCount;
  VyxTimeBase timeBase;
  VyxAudioBase audioFormat;
  StreamsRect aspect;
  long long interlace;
  StreamsMetadata metadata;
  long long creationTime;
  long long startTimecode;
  bool flag16;
  long long sampleCount;
  long long value18;
  long long value19;
  bool captionsEmbedded;
  bool dropFrame;
  long long value22;
  StreamsFourcc codec;
};

class StreamsDataMedia : public StreamsData {
public:
  StreamsDataMedia();
  StreamsDataMedia(int key, long long value);
  StreamsDataMedia(int key1, long long value1, int key2, long long value2);
  StreamsDataMedia(const StreamsDataMedia& other);
  ~StreamsDataMedia() override;
  StreamsDataMedia& operator=(const StreamsDataMedia& other);
  bool operator==(const StreamsDataMedia& other) const;
  bool operator!=(const StreamsDataMedia& other) const;
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr SetType(int key, VyxAudioBase value) override;
  StreamsErr SetType(int key, StreamsRect value) override;
  StreamsErr SetType(int key, StreamsMetadata& value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsRect& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr QueryType(int key, VyxAudioBase& value) override;
  StreamsErr QueryType(int key, StreamsMetadata& value) override;
  StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  StreamsDataMediaState* m_state;
};
