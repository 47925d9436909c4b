// A clip as the clip module and the file modules see it: the clip's own
// options, one file on disk, and the media description.
#pragma once

#include "streamsdata.h"
#include "streamsfourcc.h"

// One row of the clip's preferred list, where className and extension at the same index belong
// together. Equality needs both members to match, so the same class with another extension counts
// as a different row.
struct StreamsDataClipToolkit {
  StreamsPath className;
  StreamsPath extension;
  bool operator==(const StreamsDataClipToolkit& o) const { return className == o.className && extension == o.extension; }
};

// Values behind one StreamsDataClip, kept in a separate object that the record reaches through a
// pointer. A new option needs a member here, a starting value in the constructor and a key in the
// record.
class StreamsDataClipState {
public:
  StreamsDataClipState();
  // Only 32 bits wide although numbers pass through SetType and QueryType as long long, so a value
  // beyond the int32_t range cannot be held here.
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
  // Unsigned and 32 bits wide, while the interlace member of StreamsDataMediaState is a long long.
  // A negative number such as -1 therefore cannot be kept in this one as it stands.
  uint32_t interlace;
};

// Keys: 1 sequence digits, 2 video, 3 audio, 4 ancillary enabled, 5 clip
// path, 6/7 preferred class and extension of entry i, 8 entry count (at most
// 1024), 9 override flags, 10 bottom-up, 11 time base, 12 field order and 13
// aspect overrides.
class StreamsDataClip : public StreamsData {
public:
  // A key has a meaning only together with its record type: 5 is the clip path here, the
  // modification time in StreamsDataFile and the frame count in StreamsDataMedia. The same integer
  // must not be carried from one record type to another without translating it.
  enum Key {
    kSequenceDigits = 1,
    kVideoEnabled = 2,
    kAudioEnabled = 3,
    kAncillaryEnabled = 4,
    kClipPath = 5,
    kPreferredClass = 6,
    kPreferredExtension = 7,
    kPreferredCount = 8,
    kOverrideFlags = 9,
    kBottomUpOverride = 10,
    kTimeBaseOverride = 11,
    kFieldOrderOverride = 12,
    kAspectOverride = 13,
  };

  StreamsDataClip();
  StreamsDataClip(const StreamsDataClip& other);
  ~StreamsDataClip() override;
  StreamsDataClip& operator=(const StreamsDataClip& other);
  bool operator==(const StreamsDataClip& other) const;
  bool operator!=(const StreamsDataClip& other) const;
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  // The overloads below share one set of key numbers and differ by value type. Overriding some of
  // them would hide the remaining base overloads, which is why the using declarations above bring
  // those back.
  StreamsErr SetType(int key, long long value) override;
  // The path is taken by non-const reference, so callers need a named StreamsPath; a temporary
  // does not bind.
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
  // Returns nothing, unlike the single-key copy above, so a caller that must know whether one key
  // was transferred has to copy that key by itself.
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  // A raw pointer: a compiler-generated copy would make two records share one state, which is why
  // copy constructor, assignment and destructor are all declared above.
  StreamsDataClipState* m_state;
};

// Keys: 1 path, 2 write, 3 read, 4 status-change time, 5 modification time,
// 6 size, 7 delete on close, 8 to 10 carried only.
class StreamsDataFile : public StreamsData {
public:
  // Kept apart from the member order below, where m_read comes before m_write although kWrite is 2
  // and kRead is 3. Go by the enumerator, not by the position of the member.
  enum Key {
    kPath = 1,
    kWrite = 2,
    kRead = 3,
    kStatusChangeTime = 4,
    kModificationTime = 5,
    kSize = 6,
    kDeleteOnClose = 7,
    kCarried8 = 8,
    kCarried9 = 9,
    kCarried10 = 10,
  };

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
  // Virtual, so a call through a StreamsDataFile pointer reaches a derived class's version. While
  // a StreamsDataFile is being constructed, a call still runs this class's own version.
  virtual void Reset();

private:
  bool m_read;
  bool m_write;
  StreamsPath m_path;
  long long m_size;
  long long m_changeTime;
  long long m_modifyTime;
  bool m_deleteOnClose;
  // Together with m_flag8 and m_flag10 this is named after its key number. Key 9 has room for a
  // full 64-bit number, whereas the two flags can only remember zero or non-zero.
  long long m_value9;
  bool m_flag8;
  bool m_flag10;
};

// Values behind one StreamsDataMedia. Width, height and sample rate have keys of their own (13 to
// 15) but no members here, so there is no second copy to keep in step with rect and audioFormat.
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
  // Numbered after its key, as are value18, value19 and value22; renumbering the enum would make
  // these names misleading.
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
  enum Key {
    kImageRect = 1,
    kVideoFourcc = 2,
    kRowBytes = 3,
    kAudioFourcc = 4,
    kFrameCount = 5,
    kFrameRate = 6,
    kAudioFormat = 7,
    kAspectRect = 8,
    kFieldOrder = 9,
    kStartTimecode = 10,
    kMetadata = 11,
    kCreationTime = 12,
    kWidth = 13,
    kHeight = 14,
    kSampleRate = 15,
    kTestPatternFlag = 16,
    kSampleCount = 17,
    kCarried18 = 18,
    kCarried19 = 19,
    kCaptionsEmbedded = 20,
    kDropFrame = 21,
    kProbeCount = 22,
    kCodecFourcc = 23,
  };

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
  // Raw pointer with the same consequence as in StreamsDataClip: copying must go through the
  // declared copy operations so that two records do not end up with one state.
  StreamsDataMediaState* m_state;
};
