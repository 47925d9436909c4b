/*
 * Gives the in-memory movie and track atoms their starting values, and answers questions about a
 * track from the fields it holds. The header, handler and sample description classes construct
 * themselves through Reset, which is what gives their plain numeric and byte-array members a
 * value, so a new member of that kind needs a line there too. Defaults and interlace settings are
 * applied on top of a reset object, and the track queries then read those same fields. Splitting
 * interleaved samples is a free function that shares no state with the model.
 */
#include "streamsfilemovtrack.h"

#include <cstring>

#include "streamsfourcc.h"

namespace {

// Taking an array of exactly five chars makes a code of the wrong length a compile error: four
// characters plus the terminator.
constexpr uint32_t Fcc(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

constexpr uint64_t k32 = 0xFFFFFFFFull;

// The field must hold at least 256 bytes. strncpy fills the rest of the first 255 with zeros, so
// nothing of a longer earlier name remains, and the last byte is set by hand because strncpy adds
// no terminator when it cuts text.
void SetName(char* field, const char* text) {
  std::strncpy(field, text, 255);
  field[255] = 0;
}

}  // namespace

const uint8_t kMovIdentityMatrix[36] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0};

void CMovMetadata::Reset() {
  versionFlags = 0;
  entries.clear();
}

void CMovHeader::Reset() {
  versionFlags = 0, timeScale = 0, preferredRate = 0;
  creationTime = 0, modificationTime = 0, duration = 0;
  preferredVolume = 0;
  std::memset(reserved, 0, sizeof reserved);
  // All zeros is not an identity transform; kMovIdentityMatrix has to be copied in separately
  // where one is wanted.
  std::memset(matrix, 0, sizeof matrix);
  previewTime = previewDuration = posterTime = selectionTime = selectionDuration = currentTime = nextTrackId = 0;
  audioSampleCount = 0;
  captionSampleCount = 0;
}

void CMovHeader::UpdateVersion() {
  // The version sits in the top byte, so the OR keeps the 24 flag bits. 0xFFFFFFFF still fits
  // version 0, while 0x100000000 selects version 1. The bit is never cleared here, so shrinking a
  // value later does not bring version 0 back.
  if (creationTime > k32 || modificationTime > k32 || duration > k32) versionFlags |= 0x01000000u;
}

void CMovTrackTkhd::Reset() {
  versionFlags = trackId = reserved1 = 0;
  creationTime = modificationTime = duration = 0;
  std::memset(reserved2, 0, sizeof reserved2);
  layer = alternateGroup = volume = reserved3 = 0;
  std::memset(matrix, 0, sizeof matrix);
  trackWidth = trackHeight = 0;
}

void CMovTrackTkhd::UpdateVersion() {
  if (creationTime > k32 || modificationTime > k32 || duration > k32) versionFlags |= 0x01000000u;
}

void CMovTrackMdhd::Reset() {
  versionFlags = 0;
  creationTime = modificationTime = 0;
  timeScale = 0;
  duration = 0;
  language = quality = 0;
}

void CMovTrackMdhd::UpdateVersion() {
  if (creationTime > k32 || modificationTime > k32 || duration > k32) versionFlags |= 0x01000000u;
}

void CMovTrackHdlr::Reset() {
  versionFlags = componentType = componentSubtype = componentManufacturer = componentFlags = 0;
  componentFlagsMask[0] = componentFlagsMask[1] = 0;
  std::memset(componentName, 0, sizeof componentName);
}

// Any type other than mhlr skips the defaults and leaves the stored subtype as it was.
void CMovTrackHdlr::SetToDefault(unsigned int type, unsigned int subtype) {
  if (type == Fcc("mhlr")) {
    componentType = Fcc("mhlr");
    componentSubtype = subtype;
    componentManufacturer = Fcc("appl");
    componentFlags = 0;
    componentFlagsMask[0] = 1;
    if (subtype == Fcc("vide")) {
      SetName(componentName, "Apple Video Media Handler");
    } else if (subtype == Fcc("soun")) {
      SetName(componentName, "Apple Sound Media Handler");
    } else if (subtype == Fcc("tmcd")) {
      SetName(componentName, "Time Code Media Handler");
      componentFlags = 1;
    } else if (subtype == Fcc("clcp")) {
      SetName(componentName, "Apple Closed Caption Media Handler");
    } else {
      // Only the first byte is cleared, which is enough for an empty C string.
      componentName[0] = 0;
    }
  }
  // Tests the stored subtype rather than the argument, and runs last so that it replaces the zero
  // flags set above.
  if (componentSubtype == Fcc("clcp")) componentFlags = 0x10000001u;
}

bool CMovTrackHdlr::IsVideo() const { return componentSubtype == Fcc("vide"); }
bool CMovTrackHdlr::IsAudio() const { return componentSubtype == Fcc("soun"); }
bool CMovTrackHdlr::IsTimecode() const { return componentSubtype == Fcc("tmcd"); }
bool CMovTrackHdlr::IsClosed() const { return componentSubtype == Fcc("clcp"); }

void CMovTrackVmhd::Reset() {
  versionFlags = 0;
  graphicsMode = 0;
  opcolor[0] = opcolor[1] = opcolor[2] = 0;
  extra[0] = extra[1] = 0;
}

void CMovTrackGmin::Reset() {
  versionFlags = 0;
  graphicsMode = 0;
  opcolor[0] = opcolor[1] = opcolor[2] = 0;
  balance = reserved = 0;
}

void CMovTrackTcmi::Reset() {
  versionFlags = 0;
  textFont = textFace = textSize = reserved = 0;
  for (int i = 0; i < 3; ++i) textColor[i] = backgroundColor[i] = 0;
  std::memset(fontName, 0, sizeof fontName);
}

void CMovTrackTcmi::SetToDefault() {
  versionFlags = 0;
  textFont = 0, textFace = 0, textSize = 12;
  // White text on black: 0xFFFF is the maximum of a 16-bit colour component.
  for (int i = 0; i < 3; ++i) textColor[i] = 0xFFFF, backgroundColor[i] = 0;
  SetName(fontName, "System");
}

void CMovTrackStsd::Reset() {
  versionFlags = 0;
  further[0] = further[1] = 0;
  dataFormat = 0;
  std::memset(reserved, 0, sizeof reserved);
  dataReferenceIndex = version = revisionLevel = 0;
  vendor = temporalQuality = spatialQuality = 0;
  width = height = 0;
  horizontalResolution = verticalResolution = dataSize = 0;
  frameCount = 0;
  std::memset(compressorName, 0, sizeof compressorName);
  depth = 0;
  colorTableId = 0;
  fieldCount = fieldOrdering = 0;
  horizontalSpacing = verticalSpacing = 0;
  numberOfChannels = sampleSize = 0;
  compressionId = 0;
  packetSize = 0;
  sampleRate = 0;
  samplesPerPacket = bytesPerPacket = bytesPerFrame = bytesPerSample = 0;
  frmaFormat = 0;
  byteOrderMark = 0;
  timecodes.clear();
}

// QueryInterlace reads these pairs back: ordering 14 gives lower field first and 9 gives upper.
// kMovFieldUnknown takes the last branch and so reads back as progressive.
void CMovTrackStsd::SetInterlace(unsigned int order) {
  if (order == kMovFieldLowerFirst) {
    fieldCount = 2, fieldOrdering = 14;
  } else if (order == kMovFieldUpperFirst) {
    fieldCount = 2, fieldOrdering = 9;
  } else {
    fieldCount = 1, fieldOrdering = 0;
  }
}

void CMovTrack::Reset() {
  co64.Reset();
  tkhd.Reset();
  tapt.Reset();
  mdhd.Reset();
  hdlr.Reset();
  vmhd.Reset();
  stsd.Reset();
  stsz.Reset();
  elst.Reset();
  stts.Reset();
  stss.Reset();
  stsc.Reset();
  prfl.Reset();
  metadata.Reset();
}

// A nonzero common size applies to every sample, so the index is then not checked at all.
// Otherwise the index counts from zero: with entries 100 and 250, index 1 gives 250 and index 2
// gives 0.
unsigned int CMovTrack::GetSize(unsigned int index) const {
  if (stsz.sampleSize != 0) return stsz.sampleSize;
  return index < stsz.entries.size() ? stsz.entries[index].size : 0;
}

void CMovTrack::QueryAspect(int& h, int& v) const {
  h = static_cast<int>(stsd.horizontalSpacing);
  v = static_cast<int>(stsd.verticalSpacing);
  // Equal spacings become 1:1, so 72:72 returns 1 and 1. Other ratios are not reduced, and 0:0
  // stays as it is, which lets a caller see that no spacing is stored.
  if (h == v && h != 0) h = v = 1;
}

unsigned int CMovTrack::QueryInterlace() const {
  if (stsd.fieldCount == 1) return kMovFieldProgressive;
  // With two fields, any ordering other than 1 or 9 counts as lower field first. A field count of
  // 0, as after Reset, falls through to unknown.
  if (stsd.fieldCount == 2) return stsd.fieldOrdering == 1 || stsd.fieldOrdering == 9 ? kMovFieldUpperFirst : kMovFieldLowerFirst;
  return kMovFieldUnknown;
}

// The planes array needs one pointer per channel, and each non-null plane needs room for count *
// bytes bytes that do not overlap the source. The return value is the channels argument, even when
// planes are skipped.
unsigned int StreamsDeinterleave(unsigned char** planes, const unsigned char* source, unsigned int count,
                                 unsigned int channels, unsigned int bytes) {
  for (unsigned int c = 0; c < channels; ++c) {
    unsigned char* out = planes[c];
    // A null plane skips that channel; the others keep their positions in the source.
    if (out == nullptr) continue;
    // Starts at this channel's first sample, then steps over a whole frame each time. With 2
    // channels of 2 bytes, channel 1 reads offsets 2, 6, 10 and writes 0, 2, 4. Casting before
    // multiplying does the arithmetic in size_t rather than unsigned int.
    const unsigned char* in = source + static_cast<size_t>(bytes) * c;
    for (unsigned int j = 0; j < count; ++j)
      std::memcpy(out + static_cast<size_t>(bytes) * j, in + static_cast<size_t>(bytes) * j * channels, bytes);
  }
  return channels;
}
