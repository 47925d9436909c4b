// The in-memory QuickTime movie: one movie header with the writer's caches
// and up to 32 tracks, each a set of small value classes that hold one atom
// each. Numbers are in host byte order; matrices and names are bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streamsdataancillary.h"
#include "streamsdatablip.h"

// Interlace numbers of StreamsInterlaceType as the track model uses them.
enum : unsigned int { kMovFieldProgressive = 0, kMovFieldLowerFirst = 1, kMovFieldUpperFirst = 2, kMovFieldUnknown = 3 };

class CMovMetadata {
public:
  struct metadataEntry {
    uint32_t keyNamespace = 0;
    uint32_t valueType = 0;
    uint64_t locale = 0;
    std::string keyName;
    std::string value;
  };
  CMovMetadata() { Reset(); }
  void Reset();
  uint32_t versionFlags;
  std::vector<metadataEntry> entries;
};

class CMovHeader {
public:
  CMovHeader() { Reset(); }
  // Zeroes the mvhd fields and both sample counts; metadata and caches stay.
  void Reset();
  // Sets the mvhd version to 1 when a time or the duration needs 64 bits.
  void UpdateVersion();
  uint32_t versionFlags;
  uint32_t timeScale;
  uint32_t preferredRate;
  uint64_t creationTime;
  uint64_t modificationTime;
  uint64_t duration;
  uint16_t preferredVolume;
  uint8_t reserved[10];
  uint8_t matrix[36];
  uint32_t previewTime, previewDuration, posterTime, selectionTime, selectionDuration, currentTime, nextTrackId;
  CMovMetadata metadata;
  std::vector<StreamsDataBlip> audioCache;
  std::vector<StreamsDataAncillary> captionCache;
  // Per audio group: cached blocks already written by an earlier flush whose
  // later group failed, so a retry writes only what is missing.
  std::vector<size_t> audioGroupWritten;
  uint64_t audioSampleCount;
  uint64_t captionSampleCount;
};

class CMovTrackCo64 {
public:
  struct co64Entry {
    uint64_t offset;
  };
  CMovTrackCo64() { Reset(); }
  void Reset() { versionFlags = 0, entries.clear(); }
  uint32_t versionFlags;
  std::vector<co64Entry> entries;
};

class CMovTrackTkhd {
public:
  CMovTrackTkhd() { Reset(); }
  void Reset();
  void UpdateVersion();
  uint32_t versionFlags, trackId, reserved1;
  uint64_t creationTime, modificationTime, duration;
  uint8_t reserved2[8];
  uint16_t layer, alternateGroup, volume, reserved3;
  uint8_t matrix[36];
  uint32_t trackWidth, trackHeight;
};

class CMovTrackMdhd {
public:
  CMovTrackMdhd() { Reset(); }
  void Reset();
  void UpdateVersion();
  uint32_t versionFlags;
  uint64_t creationTime, modificationTime;
  uint32_t timeScale;
  uint64_t duration;
  uint16_t language, quality;
};

class CMovTrackHdlr {
public:
  CMovTrackHdlr() { Reset(); }
  void Reset();
  void SetToDefault(unsigned int type, unsigned int subtype);
  bool IsVideo() const;
  bool IsAudio() const;
  bool IsTimecode() const;
  bool IsClosed() const;
  uint32_t versionFlags, componentType, componentSubtype, componentManufacturer, componentFlags;
  uint16_t componentFlagsMask[2];  // high, low
  char componentName[256];
};

class CMovTrackVmhd {
public:
  CMovTrackVmhd() { Reset(); }
  void Reset();
  uint32_t versionFlags;
  uint16_t graphicsMode, opcolor[3], extra[2];
};

class CMovTrackGmin {
public:
  CMovTrackGmin() { Reset(); }
  void Reset();
  uint32_t versionFlags;
  uint16_t graphicsMode, opcolor[3], balance, reserved;
};

class CMovTrackTcmi {
public:
  CMovTrackTcmi() { Reset(); }
  void Reset();
  void SetToDefault();
  uint32_t versionFlags;
  uint16_t textFont, textFace, textSize, reserved, textColor[3], backgroundColor[3];
  char fontName[256];
};

struct MovTimecodeDescriptionEntry {
  uint32_t reserved1 = 0;
  uint32_t reservedAndDataReference = 0;
  uint32_t reserved2 = 0;
  uint32_t flags = 0;  // bit 0 drop frame
  uint32_t timeScale = 0;
  uint32_t frameDuration = 0;
  uint8_t numberOfFrames = 0;
  uint8_t reserved3 = 0;
  std::string name;
};

class CMovTrackStsd {
public:
  CMovTrackStsd() { Reset(); }
  void Reset();
  // From a StreamsInterlaceType number: 1 bottom field first, 2 top field first, else progressive.
  void SetInterlace(unsigned int order);
  uint32_t versionFlags;
  uint32_t further[2];
  uint32_t dataFormat;
  uint8_t reserved[6];
  uint16_t dataReferenceIndex, version, revisionLevel;
  uint32_t vendor, temporalQuality, spatialQuality;
  uint16_t width, height;
  uint32_t horizontalResolution, verticalResolution, dataSize;
  uint16_t frameCount;
  uint8_t compressorName[32];
  uint16_t depth;
  int16_t colorTableId;
  uint8_t fieldCount, fieldOrdering;
  uint32_t horizontalSpacing, verticalSpacing;
  uint16_t numberOfChannels, sampleSize;
  int16_t compressionId;
  uint16_t packetSize;
  uint32_t sampleRate;  // 16.16
  uint32_t samplesPerPacket, bytesPerPacket, bytesPerFrame, bytesPerSample;
  uint32_t frmaFormat;
  uint32_t byteOrderMark;  // 0 no enda, 1 big-endian, 2 little-endian
  std::vector<MovTimecodeDescriptionEntry> timecodes;
};

class CMovTrackStsz {
public:
  struct stszEntry {
    uint32_t size;
  };
  CMovTrackStsz() { Reset(); }
  void Reset() { versionFlags = 0, sampleSize = 0, entries.clear(); }
  uint32_t versionFlags;
  uint32_t sampleSize;
  std::vector<stszEntry> entries;
};

class CMovTrackElst {
public:
  struct elstEntry {
    uint64_t trackDuration, mediaTime, mediaRate;
  };
  CMovTrackElst() { Reset(); }
  void Reset() { versionFlags = 0, entries.clear(); }
  uint32_t versionFlags;
  std::vector<elstEntry> entries;
};

class CMovTrackStts {
public:
  struct sttsEntry {
    uint32_t sampleCount, sampleDuration;
  };
  CMovTrackStts() { Reset(); }
  void Reset() { versionFlags = 0, entries.clear(); }
  uint32_t versionFlags;
  std::vector<sttsEntry> entries;
};

class CMovTrackStss {
public:
  struct stssEntry {
    uint32_t sampleNumber;
  };
  CMovTrackStss() { Reset(); }
  void Reset() { versionFlags = 0, entries.clear(); }
  uint32_t versionFlags;
  std::vector<stssEntry> entries;
};

class CMovTrackStsc {
public:
  struct stscEntry {
    uint32_t firstChunk, samplesPerChunk, sampleDescriptionId;
  };
  struct stscEntryOpt {
    uint32_t value;  // chunk byte count, or the timecode value
    uint32_t sampleDescriptionId;
    uint64_t position;  // of the chunk's first byte within the track's data
  };
  CMovTrackStsc() { Reset(); }
  void Reset() { versionFlags = 0, entries.clear(), index.clear(); }
  uint32_t versionFlags;
  std::vector<stscEntry> entries;
  std::vector<stscEntryOpt> index;
};

class CMovTrackPrfl {
public:
  struct prflEntry {
    uint32_t reserved, partId, featureCode, featureValue;
  };
  CMovTrackPrfl() { Reset(); }
  void Reset() { versionFlags = 0, entries.clear(); }
  uint32_t versionFlags;
  std::vector<prflEntry> entries;
};

class CMovTrackDimensions {
public:
  CMovTrackDimensions() { Reset(); }
  void Reset() { versionFlags = 0, width = 0, height = 0; }
  uint32_t versionFlags, width, height;
};

class CMovTrackTapt {
public:
  void Reset() { clean.Reset(), production.Reset(), encoded.Reset(); }
  CMovTrackDimensions clean, production, encoded;
};

class CMovTrack {
public:
  CMovTrack() : chunkCount(0), singleSample(false), cea708(false) {}
  void Reset();

  bool IsVideo() const { return hdlr.IsVideo(); }
  bool IsAudio() const { return hdlr.IsAudio(); }
  bool IsTimecode() const { return hdlr.IsTimecode(); }
  bool IsClosed() const { return hdlr.IsClosed(); }
  unsigned int QueryXResolution() const { return stsd.width; }
  unsigned int QueryYResolution() const { return stsd.height; }
  unsigned int QueryDataFormat() const { return stsd.dataFormat; }
  unsigned int GetSize(unsigned int index) const;
  void QueryAspect(int& h, int& v) const;
  unsigned int QueryInterlace() const;

  CMovTrackCo64 co64;
  CMovTrackTkhd tkhd;
  CMovTrackMdhd mdhd;
  CMovTrackHdlr hdlr;
  CMovTrackVmhd vmhd;
  CMovTrackGmin gmin;
  CMovTrackTcmi tcmi;
  CMovTrackStsd stsd;
  CMovTrackStsz stsz;
  CMovTrackElst elst;
  CMovTrackStts stts;
  CMovTrackStss stss;
  CMovTrackStsc stsc;
  CMovTrackPrfl prfl;
  CMovTrackTapt tapt;
  CMovMetadata metadata;
  uint32_t chunkCount;
  std::vector<uint8_t> codecDescription;
  bool singleSample;
  bool cea708;
};

// Splits count interleaved sample frames into one plane per channel; returns the channel count.
unsigned int StreamsDeinterleave(unsigned char** planes, const unsigned char* source, unsigned int count,
                                 unsigned int channels, unsigned int bytes);

// The identity matrix of the movie and track headers, in file order.
extern const uint8_t kMovIdentityMatrix[36];
