// RIFF AVI files with the OpenDML extensions: one video stream and at most
// one stream of little-endian integer PCM, a start timecode and a few text
// items. Files past 1 GiB continue in "AVIX" segments indexed by a two-level
// index; "idx1" covers the first segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streamsdatablip.h"
#include "streamsfile.h"
#include "streamsfilebytes.h"

// Keeps the in-memory form of an AVI file's chunks and the class that moves video and audio
// between them and the caller. StreamsFileAvi holds one CAviHeader for file-wide state and up to
// kMaxTracks CAviTrack records, each joining one stream's header, format and index. Reading and
// writing share these records, so some members change meaning with the direction.
struct idx1Chunk {
  uint32_t ckid = 0;
  uint32_t dwFlags = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// The 64-bit offset can place a frame beyond 4 GiB, which the 32-bit offset of idx1Chunk cannot.
struct frameCacheEntry {
  int64_t offset = 0;
  uint32_t size = 0;
  uint64_t third = 0;  // frame number, or the audio stream position (reading) / length (writing)
};

// In OpenDML, dwOffset counts from the index's qwBaseOffset: base 0x100000000 with offset 0x2000
// means file position 0x100002000. The top bit of dwSize marks a frame that is not a key frame, so
// it is not part of the length.
struct aviIndexEntry {
  uint32_t dwOffset = 0;
  uint32_t dwSize = 0;
};

// Points to a whole index chunk by absolute file position, so no base offset is added here.
struct aviSuperIndexEntry {
  uint64_t qwOffset = 0;
  uint32_t dwSize = 0;
  uint32_t dwDuration = 0;
};

struct aviFieldIndexEntry {
  uint32_t dwOffset = 0;
  uint32_t dwSize = 0;
  uint32_t dwOffsetField2 = 0;
};

struct AviMetaEntry {
  uint32_t id = 0;
  std::string text;
};

class CAviHeader {
public:
  uint32_t main[14] = {0};
  std::vector<idx1Chunk> idx1;
  std::vector<AviMetaEntry> metadata;
  uint32_t odml[62] = {0};
  std::vector<frameCacheEntry> video;
  std::vector<frameCacheEntry> audio;
  int64_t moviPosition = 0;
  uint32_t moviBytes = 0;
  uint32_t firstRiffBytes = 0;
  std::string startTimecode;
  std::string secondTimecode;
  uint32_t videoProperties[9 + 16] = {0};
  std::vector<StreamsDataBlip> blipCache;
  int64_t riffStart = 0;
};

// The stream's rate is dwRate / dwScale: 30000 / 1001 is about 29.97 frames per second.
struct CAviTrackStrh {
  uint32_t fccType = 0, fccHandler = 0, dwFlags = 0;
  uint16_t wPriority = 0, wLanguage = 0;
  uint32_t dwInitialFrames = 0, dwScale = 0, dwRate = 0, dwStart = 0, dwLength = 0, dwSuggestedBufferSize = 0,
           dwQuality = 0, dwSampleSize = 0;
  uint16_t rcFrame[4] = {0, 0, 0, 0};
  bool IsVideo() const;
  bool IsAudio() const;
};

// Joins the video (bi...) and audio formats in one record; the stream's type tells which half has
// meaning. For PCM, nBlockAlign is nChannels * wBitsPerSample / 8, so 16-bit stereo gives 4.
struct CAviTrackStrf {
  uint32_t biSize = 0;
  int32_t biWidth = 0, biHeight = 0;
  uint16_t biPlanes = 0, biBitCount = 0;
  uint32_t biCompression = 0, biSizeImage = 0, biXPelsPerMeter = 0, biYPelsPerMeter = 0, biClrUsed = 0,
           biClrImportant = 0;
  uint16_t wFormatTag = 0, nChannels = 0;
  uint32_t nSamplesPerSec = 0, nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0, wBitsPerSample = 0, cbSize = 0;
};

// One header serves three entry layouts, one vector for each. wLongsPerEntry counts 32-bit words:
// 2 for a standard entry, 4 for a super entry, 3 for a field entry.
struct CAviTrackIndx {
  uint16_t wLongsPerEntry = 0;
  uint8_t bIndexSubType = 0, bIndexType = 0;
  uint32_t nEntriesInUse = 0, dwChunkId = 0;
  uint64_t qwBaseOffset = 0;
  std::vector<aviIndexEntry> standard;
  std::vector<aviSuperIndexEntry> super;
  std::vector<aviFieldIndexEntry> field;
};

class CAviTrack {
public:
  CAviTrackStrh strh;
  CAviTrackStrf strf;
  CAviTrackIndx indx;
};

class StreamsFileAvi : public StreamsFile {
public:
  enum { kMaxTracks = 16, kMaxDepth = 16, kSuperIndexArea = 8192, kBlipCacheBlocks = 16 };
  static constexpr long long kSegmentBytes = 1LL << 30;

  StreamsFileAvi();
  ~StreamsFileAvi() override;

  using StreamsFile::Open;
  // Overriding this form alone would hide the base class's other Open overloads; the using
  // declaration keeps them callable.
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  StreamsErr CloseWrite() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  virtual bool ReadChunk(uint32_t& id, long long& size, uint32_t& form, int level);
  virtual bool ParseChunk(int level, CAviTrack* track);
  virtual bool AntiParseChunk(uint32_t id, uint32_t form, CAviTrack* track);
  virtual CAviTrack* GetStreamBySubtype(unsigned int n, uint32_t type);
  virtual unsigned int GetStreamCountBySubtype(uint32_t type);
  virtual StreamsErr WriteBlipCache();
  virtual StreamsErr WriteAndUpdateRiffChunk(bool first, bool final);
  virtual StreamsErr PutMetadataIntoHeader();
  virtual StreamsErr GetMetadataFromHeader();

  // The file's state, for inspection.
  const CAviHeader* QueryHeader() const { return m_header; }
  bool QueryOpenDml() const { return m_openDml; }

private:
  CAviHeader& Header();
  bool ReadIndx(CAviTrack& track, long long bytes);
  // Reads count little-endian 32-bit numbers at the connection's place.
  bool ReadLe32s(uint32_t* into, size_t count);
  void ReadOpenDmlIndex(CAviTrack& track, bool video);
  void ReadIdx1Index();
  StreamsErr ReadVideo(StreamsData& data);
  StreamsErr ReadAudio(StreamsData& data);
  StreamsErr WriteVideo(StreamsData& data);
  StreamsErr WriteAudio(StreamsData& data);
  bool WriteStandardIndex(bool video, long long dataStart);
  void ClearTracks();

  // The array is fixed, so m_trackCount must not pass kMaxTracks.
  CAviTrack* m_tracks[kMaxTracks];
  CAviHeader* m_header;
  uint32_t m_trackCount;
  bool m_openDml;
  // A budget once spent stays spent and has no reset, so a new walk needs a newly constructed one.
  streamsfile::ChunkBudget m_chunks;  // the reading walk's work so far
};
