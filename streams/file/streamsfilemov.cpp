/*
 * Records a QuickTime movie: media bytes go out behind an mdat header as they come, while the
 * sample tables grow in memory and are written as the moov atom at close. Pictures are written at
 * once; sound and captions gather in caches that are flushed when full, with the journal, and at
 * close. Track set-up and table entries are driven by small records, and the same functions add
 * those records to the journal, so the journal follows the tables step by step. A sample enters
 * the tables only after its bytes were written. The order is OpenWrite, then Write for the data,
 * then CloseWrite, which trims the sound, completes the tables and fills in the media size last.
 */
#include "streamsfilemov.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "streamsfourcc.h"
#include "streamsmetadata.h"

namespace {

// Taking an array of exactly five characters makes a literal of any other length than four letters
// fail to compile.
constexpr uint32_t Fcc(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

constexpr uint32_t kVide = Fcc("vide"), kSoun = Fcc("soun"), kTmcd = Fcc("tmcd"), kClcp = Fcc("clcp"),
                   kMhlr = Fcc("mhlr");

const unsigned int kMovAudio[] = {Fcc("sowt"), Fcc("twos"), Fcc("42ni"), Fcc("in24"), Fcc("23ni"),
                                  Fcc("in32"), Fcc("23lf"), Fcc("fl32"), Fcc("46lf"), Fcc("fl64")};

// The records carry pointers as 64-bit integers under a numeric key; the callers test the result
// for null before they read through it.
void* Address(StreamsData& record, int key) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(record.QueryInt64(key)));
}

// A 16.16 fixed-point number from a whole one: 1920 becomes 0x07800000. Only the low 16 bits of v
// survive the shift, so larger values wrap.
uint32_t Fixed16(long long v) { return static_cast<uint32_t>(v) << 16; }

// A duration in units as the tables hold it: none for what is no number,
// the largest for what does not fit.
uint64_t Units(double v) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(v > 0)) return 0;
  // The bound is 2^64, the first double too large for uint64_t; converting it or anything above
  // would be undefined.
  return v < 18446744073709551616.0 ? static_cast<uint64_t>(v) : UINT64_MAX;
}

}  // namespace

StreamsFileMov::StreamsFileMov() : m_tracks{}, m_header(new CMovHeader), m_trackCount(0), m_reading(false), m_fileSize(0) {
  SetId("StreamsFileMov");
  AddExtension("mov", "MOV File", 0x2F, nullptr);
  AddToolkit("Vyx MOV File Parser");
  AddCapture(true, "mov", kStreamsFileAnyCodec);
  AddCaptureList(false, "mov", kMovAudio, sizeof kMovAudio / sizeof kMovAudio[0]);
  m_header->Reset();
}

StreamsFileMov::~StreamsFileMov() {
  // The class is named outright because a virtual call from a destructor reaches no further
  // derived class in any case. Close leaves m_header null and the tracks freed, so the two steps
  // after it then have nothing left to do.
  if (m_open) StreamsFileMov::Close();
  FreeTracks();
  delete m_header;
}

// Goes through all slots rather than the first m_trackCount, and nulls them, so it may be called
// again at any time. The tracks belong to m_tracks; pointers handed out by the Get functions are
// dead after this.
void StreamsFileMov::FreeTracks() {
  for (CMovTrack*& t : m_tracks) {
    delete t;
    t = nullptr;
  }
  m_trackCount = 0;
}

StreamsErr StreamsFileMov::Open() { return OpenAsConfigured(); }

// A movie that could not be finished is reported by its close.
StreamsErr StreamsFileMov::Close() {
  // Closing what is not open answers 1 and touches nothing.
  if (!m_open) return 1;
  StreamsErr result = 0;
  // The movie atom is built from m_header and the tracks, so writing must end before either is
  // deleted. An error from here takes precedence over one from the base class.
  if (QueryWriting()) result = CloseWrite();
  if (QueryReading()) CloseRead();
  delete m_header;
  m_header = nullptr;
  FreeTracks();
  StreamsErr err = StreamsFile::Close();
  m_open = false;
  return result != 0 ? result : err;
}

StreamsErr StreamsFileMov::Set(StreamsData& data) { return StreamsFile::Set(data); }
StreamsErr StreamsFileMov::Query(StreamsData& data) { return StreamsFile::Query(data); }
StreamsErr StreamsFileMov::CloseRead() { return 0; }

CMovTrack* StreamsFileMov::GetTrackBySubtype(unsigned int index, uint32_t subtype) const {
  // The index counts matching tracks only, because index-- runs only after the subtype has
  // matched. With tracks vide, tmcd, soun, soun, index 1 of soun is the fourth slot.
  for (CMovTrack* t : m_tracks)
    if (t && t->hdlr.componentSubtype == subtype && index-- == 0) return t;
  return nullptr;
}

unsigned int StreamsFileMov::GetTrackCountBySubtype(uint32_t subtype) const {
  unsigned int n = 0;
  for (CMovTrack* t : m_tracks) n += t && t->hdlr.componentSubtype == subtype;
  return n;
}

// Writing.

StreamsErr StreamsFileMov::OpenWrite() {
  m_reading = false;
  FreeTracks();
  // Close deletes the header, so a second recording with the same object needs a new one.
  if (m_header == nullptr) m_header = new CMovHeader;
  m_header->Reset();
  m_header->audioCache.clear();
  m_header->captionCache.clear();
  m_header->audioGroupWritten.clear();
  // A 32-bit atom size of 1 says that a 64-bit size follows the type. The header is thus 16 bytes:
  // the 1 at 0, mdat at 4 and the real size at 8, which stays zero until CloseWrite fills it in.
  uint32_t one = 1, type = Fcc("mdat");
  uint64_t zero = 0;
  const bool ok = ConnectionWrite(&one, 4, StreamsByteOrder_Big32, false) &&
                  ConnectionWrite(&type, 4, StreamsByteOrder_Big32, false) &&
                  ConnectionWrite(&zero, 8, StreamsByteOrder_Big64, false);
  if (!ok) return 5;
  // A movie on disk keeps a journal until it is finished; none is recorded
  // without one.
  m_tape = m_media.QueryMetadata(StreamsDataMedia::kMetadata).QueryString(StreamsMetadataString_Tape);
  m_firstSampleNoted = false;
  m_earlyFlushes = 0;
  m_flushWaited = false;
  const std::string movie = m_file.QueryPath(StreamsDataFile::kPath).QueryString();
  // Without a path there is no place for a journal. The movie is still recorded, and the later
  // steps test m_journal.IsOpen().
  if (movie.empty()) return 0;
  if (!m_journal.Open(movie)) {
    const std::string journal = StreamsFileMovJournal::PathFor(movie);
    if (errno == EEXIST)
      std::fprintf(stderr, "%s: a recording log of this name is already there (another recording's, or left by "
                           "one); the movie is not recorded\n", journal.c_str());
    else
      std::fprintf(stderr, "%s: the recording log cannot be made: %s; the movie is not recorded\n", journal.c_str(),
                   std::strerror(errno));
    return 5;
  }
  // The start record is the fixed structure followed directly by the tape's name, with no
  // terminator; the name's length follows from the record's size.
  std::vector<uint8_t> start(sizeof(MovJournalStartRecord));
  const MovJournalStartRecord r{m_creationTime1904};
  std::memcpy(start.data(), &r, sizeof r);
  start.insert(start.end(), m_tape.begin(), m_tape.end());
  m_journal.Add(kMovJournalStart, start.data(), start.size());
  if (m_journal.Movie().inode != 0) m_journal.Add(kMovJournalMovie, m_journal.Movie());
  // Flushed now, so that the journal's start is handed on before the first media bytes are
  // written.
  m_journal.Flush();
  return 0;
}

// Both dates come from m_creationTime1904, the value that also stands in the journal's start
// record. The rate is 1.0 in 16.16 and the volume 1.0 in 8.8 fixed point.
void StreamsFileMov::StampHeader(uint32_t timeScale) {
  CMovHeader& h = *m_header;
  h.creationTime = h.modificationTime = static_cast<uint64_t>(m_creationTime1904);
  h.timeScale = timeScale;
  h.preferredRate = 0x10000;
  h.preferredVolume = 0x0100;
}

// The new track goes straight into m_tracks, which owns it. Null means that all kMaxTracks slots
// are taken, and the writers turn that into error 4.
CMovTrack* StreamsFileMov::NewTrack() {
  if (m_trackCount >= kMaxTracks) return nullptr;
  CMovTrack* t = new CMovTrack;
  m_tracks[m_trackCount] = t;
  t->Reset();
  ++m_trackCount;
  const uint64_t now = static_cast<uint64_t>(m_creationTime1904);
  t->tkhd.creationTime = t->tkhd.modificationTime = now;
  t->mdhd.creationTime = t->mdhd.modificationTime = now;
  std::memcpy(t->tkhd.matrix, kMovIdentityMatrix, sizeof kMovIdentityMatrix);
  // The four flags of a track header: enabled, in movie, in preview and in poster.
  t->tkhd.versionFlags = 0x0F;
  // IDs start at 1, since the count has already been raised; 0 is no valid track ID in QuickTime.
  t->tkhd.trackId = m_trackCount;
  return t;
}

// Only gathers what the image and the media say into a record. MakeVideoTrack works from that
// record alone, so the same record gives the same track without an image at hand.
CMovTrack* StreamsFileMov::AddVideoTrack(StreamsDataVideoImage& image) {
  const VyxTimeBase rate = image.QueryTimeBase(StreamsDataVideoImage::kTimeBase);
  const StreamsRect aspect = m_media.QueryRect(StreamsDataMedia::kAspectRect);
  const MovJournalVideoTrackRecord r{image.QueryInt64(StreamsDataVideoImage::kWidth),     image.QueryInt64(StreamsDataVideoImage::kHeight),       rate.GetFrameTimeScale(),
                                     rate.GetFrameDuration(), m_media.QueryInt64(StreamsDataMedia::kFieldOrder),     aspect.QueryWidth(),
                                     aspect.QueryHeight(),    static_cast<uint32_t>(image.QueryInt64(StreamsDataVideoImage::kFourcc)), 0};
  return MakeVideoTrack(r);
}

// The track and the header as the first frame sets them up.
CMovTrack* StreamsFileMov::MakeVideoTrack(const MovJournalVideoTrackRecord& r) {
  CMovTrack* t = NewTrack();
  if (t == nullptr) return nullptr;
  const long long width = r.width, height = r.height;
  t->tkhd.trackWidth = Fixed16(width);
  t->tkhd.trackHeight = Fixed16(height);
  t->tkhd.layer = 1;
  t->mdhd.timeScale = static_cast<uint32_t>(r.scale);
  t->hdlr.SetToDefault(kMhlr, kVide);
  t->vmhd.versionFlags = 1;
  t->vmhd.graphicsMode = 0x0040;
  t->vmhd.opcolor[0] = t->vmhd.opcolor[1] = t->vmhd.opcolor[2] = 0x8000;
  CMovTrackStsd& d = t->stsd;
  d.vendor = Fcc("Vyxv");
  d.width = static_cast<uint16_t>(width);
  d.height = static_cast<uint16_t>(height);
  StreamsFourcc code(r.fourcc);
  // Plain RGB is stored as the number 24 in place of a four-letter code.
  d.dataFormat = code.Query() == Fcc("rgb ") ? 24u : code.Query();
  if (code.QueryIsRecognized()) {
    char name[256] = {0};
    code.QueryName(name);
    const size_t n = std::strlen(name);
    // The field is a Pascal string of 32 bytes: the length, then at most 31 characters. A name of
    // 10 letters gives the byte 10 and the letters; one of 32 or more is left out altogether.
    if (n < 32) {
      d.compressorName[0] = static_cast<uint8_t>(n);
      std::memcpy(d.compressorName + 1, name, n < 31 ? n : 31);
    }
  }
  d.SetInterlace(static_cast<unsigned int>(r.fieldOrder));
  const unsigned int bits = code.QueryBitsPerSample();
  // A codec without a known sample depth is described as 24 bits.
  d.depth = static_cast<uint16_t>(bits ? bits : 24);
  d.colorTableId = -1;
  d.dataReferenceIndex = 1;
  // 72 dots per inch in 16.16 fixed point.
  d.horizontalResolution = d.verticalResolution = 0x480000;
  d.frameCount = 1;
  d.horizontalSpacing = static_cast<uint32_t>(r.aspectWidth);
  d.verticalSpacing = static_cast<uint32_t>(r.aspectHeight);
  // A common size of 0 says that the table lists a size for each frame.
  t->stsz.sampleSize = 0;
  // From chunk 1 on, one sample a chunk with description 1. This one entry holds for the whole
  // track because each frame is a chunk of its own, so EnterFrame never adds another.
  t->stsc.entries.push_back({1, 1, 1});
  StampHeader(static_cast<uint32_t>(r.scale));
  // A placeholder that EnterFrame replaces with the real count and duration.
  t->stts.entries.assign(1, {0, 0});
  m_journal.Add(kMovJournalVideoTrack, r);
  return t;
}

CMovTrack* StreamsFileMov::AddTimecodeTrack(StreamsDataVideoImage& image, uint32_t subtype) {
  const VyxTimeBase rate = image.QueryTimeBase(StreamsDataVideoImage::kTimeBase);
  const MovJournalTimecodeTrackRecord r{image.QueryInt64(StreamsDataVideoImage::kWidth), image.QueryInt64(StreamsDataVideoImage::kHeight), rate.GetFrameTimeScale(),
                                        rate.GetFrameDuration(), image.QueryInt64(StreamsDataVideoImage::kDropFrame) != 0 ? 1u : 0u, 0};
  return MakeTimecodeTrack(r, subtype);
}

CMovTrack* StreamsFileMov::MakeTimecodeTrack(const MovJournalTimecodeTrackRecord& r, uint32_t subtype) {
  CMovTrack* t = NewTrack();
  if (t == nullptr) return nullptr;
  // WriteChunk then stores only the first timecode; later calls just lengthen that one sample.
  t->singleSample = true;
  t->tkhd.trackWidth = Fixed16(r.width);
  t->tkhd.trackHeight = Fixed16(r.height);
  const VyxTimeBase rate(r.scale, r.duration);
  t->mdhd.timeScale = static_cast<uint32_t>(rate.GetFrameTimeScale());
  t->hdlr.SetToDefault(kMhlr, subtype);
  t->gmin.graphicsMode = 0x0024;
  t->gmin.opcolor[0] = t->gmin.opcolor[1] = t->gmin.opcolor[2] = 0xFFFF;
  MovTimecodeDescriptionEntry e;
  e.reservedAndDataReference = 1;
  e.flags = r.dropFrame;
  e.timeScale = static_cast<uint32_t>(rate.GetFrameTimeScale());
  e.frameDuration = static_cast<uint32_t>(rate.GetFrameDuration());
  // Rounds the rate to whole frames for the counter: 30000 / 1001 is 29.97, and with 0.5 added it
  // is cut to 30. A zero duration would divide by zero and is passed over.
  if (e.frameDuration != 0)
    e.numberOfFrames = static_cast<uint8_t>(static_cast<int64_t>(static_cast<float>(e.timeScale) / static_cast<float>(e.frameDuration) + 0.5f));
  // The track takes the tape's name; without one it stays untitled.
  e.name = m_tape.empty() ? "Untitled" : m_tape;
  t->stsd.timecodes.push_back(e);
  t->stsd.dataFormat = subtype;
  t->stsd.dataReferenceIndex = 1;
  // Every sample is one 32-bit timecode, so the common size is 4.
  t->stsz.sampleSize = 4;
  t->stsc.entries.push_back({1, 1, 1});
  t->tcmi.SetToDefault();
  StampHeader(static_cast<uint32_t>(rate.GetFrameTimeScale()));
  // EnterTimecode reads entries[0] to add to its duration, so the entry must exist before the
  // first timecode.
  t->stts.entries.assign(1, {0, 0});
  m_journal.Add(kMovJournalTimecodeTrack, r);
  return t;
}

CMovTrack* StreamsFileMov::AddAudioTrack(StreamsDataBlip& blip, unsigned int channels) {
  const VyxAudioBase format = blip.QueryAudioBase(StreamsDataBlip::kAudioFormat);
  const MovJournalSoundTrackRecord r{format.GetSize(), format.GetRate(), format.GetBigEndian() ? 1u : 0u,
                                     format.GetFloat() != 0 ? 1u : 0u, channels, 0};
  return MakeSoundTrack(r);
}

CMovTrack* StreamsFileMov::MakeSoundTrack(const MovJournalSoundTrackRecord& r) {
  CMovTrack* t = NewTrack();
  if (t == nullptr) return nullptr;
  const uint32_t bytes = r.bytes, rate = r.rate, channels = r.channels;
  t->tkhd.volume = 0x0100;
  // With the sample rate as time scale, one sample lasts one unit and the media duration is simply
  // the number of samples. The movie header is not stamped here: its time scale comes from the
  // picture, timecode or caption track, or from FinishTables for sound alone.
  t->mdhd.timeScale = rate;
  t->hdlr.SetToDefault(kMhlr, kSoun);
  CMovTrackStsd& d = t->stsd;
  // Rates past the 16.16 field go in a version-2 description.
  d.version = rate > 0xFFFF ? 2 : 1;
  d.vendor = 0;
  d.dataReferenceIndex = 1;
  d.numberOfChannels = static_cast<uint16_t>(channels);
  d.sampleSize = 16;
  d.compressionId = -1;
  // 48000 fits the upper 16 bits and becomes 0xBB800000; 96000 does not, so the field is left 0.
  d.sampleRate = rate > 0xFFFF ? 0 : Fixed16(rate);
  d.samplesPerPacket = 1;
  d.bytesPerPacket = bytes;
  // A frame is one sample of each channel in this track: 3-byte stereo gives 6.
  d.bytesPerFrame = bytes * channels;
  d.bytesPerSample = bytes;
  StreamsFourcc code(0u);
  const bool isFloat = r.isFloat != 0;
  if (r.bigEndian) {
    code.SetViaAudioSettings(static_cast<int>(bytes), true, isFloat);
    d.byteOrderMark = 1;
  } else if (bytes == 2 && !isFloat) {
    code.SetViaAudioSettings(2, false, false);
    d.byteOrderMark = 2;
  } else {
    // Little-endian samples other than 16-bit integers keep the code chosen for big-endian ones;
    // byteOrderMark 2 is what tells their order.
    code.SetViaAudioSettings(static_cast<int>(bytes), true, isFloat);
    d.byteOrderMark = 2;
  }
  d.dataFormat = d.frmaFormat = code.Query();
  // The sound tables count samples instead of listing them: sampleSize is 1, and the size of the
  // single stsz entry is a running number of samples that EnterSound raises. SampleCount and
  // KeepSamples depend on this use.
  t->stsz.sampleSize = 1;
  t->stsz.entries.push_back({0});
  // No samples yet, each lasting one unit of the time scale.
  t->stts.entries.push_back({0, 1});
  m_journal.Add(kMovJournalSoundTrack, r);
  return t;
}

CMovTrack* StreamsFileMov::AddClosedTrack(StreamsDataAncillary&, uint32_t subtype, bool cea708) {
  const MovJournalCaptionTrackRecord r{m_media.QueryTimeBase(StreamsDataMedia::kFrameRate).GetFrameTimeScale(), cea708 ? 1u : 0u, 0};
  return MakeClosedTrack(r, subtype);
}

CMovTrack* StreamsFileMov::MakeClosedTrack(const MovJournalCaptionTrackRecord& r, uint32_t subtype) {
  CMovTrack* t = NewTrack();
  if (t == nullptr) return nullptr;
  const bool cea708 = r.cea708 != 0;
  t->cea708 = cea708;
  // A fallback frame size; FinishTables puts the picture's size in its place when there is a video
  // track.
  t->tkhd.trackWidth = Fixed16(640);
  t->tkhd.trackHeight = Fixed16(480);
  const uint32_t scale = static_cast<uint32_t>(r.scale);
  t->mdhd.timeScale = scale;
  t->hdlr.SetToDefault(kMhlr, subtype);
  t->gmin.graphicsMode = 0x0024;
  t->gmin.opcolor[0] = t->gmin.opcolor[1] = t->gmin.opcolor[2] = 0xFFFF;
  t->stsd.dataFormat = cea708 ? Fcc("c708") : Fcc("c608");
  t->stsd.dataReferenceIndex = 1;
  StampHeader(scale);
  // The sample duration stays 0 until FinishTables copies the frame duration from the video track.
  // No sample size or chunk entry is set here either; EnterCaptions brings both with the first
  // chunk.
  t->stts.entries.push_back({0, 0});
  m_journal.Add(kMovJournalCaptionTrack, r);
  return t;
}

// Takes chunkCount as the number of frames, so it suits the video and timecode tracks but not
// sound, whose chunks hold many samples. The movie duration is in the header's time scale and the
// track's in the frame time scale: 50 frames of 1/25 second last 2 seconds, or 50 units at scale
// 25.
void StreamsFileMov::UpdateDurations(CMovTrack& track, const VyxTimeBase& rate) {
  CMovHeader& h = *m_header;
  const double seconds = rate.FramesToSeconds(track.chunkCount);
  h.duration = Units(seconds * h.timeScale);
  h.selectionDuration = static_cast<uint32_t>(h.duration);
  track.mdhd.duration = track.tkhd.duration = Units(seconds * static_cast<double>(rate.GetFrameTimeScale()));
}

// The journal is written after each of the first two frames, then about
// once a second. After the first picture it is written at once, whatever of
// that frame's sound has come, so that a kill from then on finds the frame;
// any later write due after a picture waits for that frame's sound once the
// movie has sound, so that the journal names as much sound as picture.
StreamsErr StreamsFileMov::Write(StreamsData& data) {
  // The header is gone once the movie is closed.
  if (m_header == nullptr) return 3;
  StreamsErr result = WriteRecord(data);
  if (!m_journal.IsOpen()) return result;
  const CMovTrack* v = GetTrackBySubtype(0, kVide);
  // Only frames that reached the tables count. The first raises chunkCount to 1 against 0 flushes,
  // the second to 2 against 1; from 2 on, Due() alone decides.
  const bool early = v != nullptr && m_earlyFlushes < 2 && v->chunkCount > m_earlyFlushes;
  if (!early && !m_journal.Due()) return result;
  const bool picture = data.IsSameId("StreamsDataVideoImage");
  const bool first = early && m_earlyFlushes == 0;
  // The wait is for one record. If the next one is sound, it has been cached by then and goes out
  // with the flush; if it is another picture, m_flushWaited lets a flush that is still due go
  // ahead, so missing sound cannot hold it up.
  if (picture && !first && !m_flushWaited &&
      (GetTrackBySubtype(0, kSoun) != nullptr || !m_header->audioCache.empty())) {
    m_flushWaited = true;
    return result;
  }
  m_flushWaited = false;
  // Set to the frame count rather than raised by one, so frames that came during a wait count as
  // flushed too.
  if (early) m_earlyFlushes = v->chunkCount;
  const StreamsErr kept = KeepJournal();
  // An error of the record itself is the one reported; the journal was written all the same.
  return result != 0 ? result : kept;
}

// The sound and captions gathered go out with each journal write, so that
// a movie rebuilt from it keeps them up to its last frames; the endpoint is
// then asked to write out what it holds, so that the samples the journal
// names are on disk when it is. The result is that of the caches' writes.
StreamsErr StreamsFileMov::KeepJournal() {
  StreamsErr result = 0;
  // Captions are tried even when the sound fails, and the first error is kept.
  if (!m_header->audioCache.empty()) result = WriteBlipCache();
  if (!m_header->captionCache.empty()) {
    const StreamsErr captions = WriteClosedCache();
    if (result == 0) result = captions;
  }
  long long written = 0;
  ConnectionQuery(kStreamsIoCommandPush, written);
  m_journal.Flush();
  return result;
}

// Runs once a movie, for whichever sample is written first, picture or sound. The record holds the
// whole size, but the check covers at most the first kFirstSampleChecked bytes.
void StreamsFileMov::NoteFirstSample(long long offset, const void* bytes, size_t size) {
  if (m_firstSampleNoted || !m_journal.IsOpen()) return;
  m_firstSampleNoted = true;
  const size_t checked = std::min<size_t>(size, kFirstSampleChecked);
  const MovJournalFirstSampleRecord r{static_cast<uint64_t>(offset), static_cast<uint32_t>(size),
                                      StreamsMovJournalCheck(static_cast<const uint8_t*>(bytes), checked)};
  m_journal.Add(kMovJournalFirstSample, r);
}

StreamsErr StreamsFileMov::WriteRecord(StreamsData& data) {
  if (data.IsSameId("StreamsDataVideoImage")) return WriteVideo(static_cast<StreamsDataVideoImage&>(data));
  if (data.IsSameId("StreamsDataBlip")) {
    m_header->audioCache.push_back(static_cast<StreamsDataBlip&>(data));
    // Until the cache is full a block is only stored, so an error in writing it shows up in a
    // later call, in the journal's flush or at close.
    return m_header->audioCache.size() >= kAudioCacheBlocks ? WriteBlipCache() : 0;
  }
  if (data.IsSameId("StreamsDataAncillary")) {
    m_header->captionCache.push_back(static_cast<StreamsDataAncillary&>(data));
    return m_header->captionCache.size() >= kCaptionCacheRecords ? WriteClosedCache() : 0;
  }
  // Records of other kinds are passed over without an error.
  return 0;
}

// A frame that did not reach the file is left out of the tables and the
// position goes back, so the next frame overwrites whatever part was written.
StreamsErr StreamsFileMov::WriteVideo(StreamsDataVideoImage& image) {
  const VyxTimeBase rate = image.QueryTimeBase(StreamsDataVideoImage::kTimeBase);
  const long long bytes = image.QueryInt64(StreamsDataVideoImage::kBufferSize);
  void* data = Address(image, 8);
  // A first frame without picture, for sound written alone, brings the
  // time-code track only.
  if (bytes == 0 && data == nullptr && image.QueryInt64(StreamsDataVideoImage::kFrameNumber) == 0 && GetTrackBySubtype(0, kVide) == nullptr &&
      GetTrackBySubtype(0, kTmcd) == nullptr && rate.GetFrameTimeScale() > 0 && rate.GetFrameDuration() > 0)
    return WriteChunk(image, kTmcd);
  // The table holds frame sizes in 32 bits, so a larger frame is refused before anything is
  // written.
  if (bytes <= 0 || bytes > 0xFFFFFFFFLL || data == nullptr) return 3;
  CMovTrack* v = GetTrackBySubtype(0, kVide);
  if (v == nullptr) {
    // Made before the frame is written: if that write fails, the track stays without frames and
    // the next picture finds it here.
    v = AddVideoTrack(image);
    if (v == nullptr) return 4;
  }
  // Noted before the write, for it is both the frame's offset in the tables and the place to go
  // back to.
  const long long p = ConnectionTell();
  if (!ConnectionWrite(data, bytes, StreamsByteOrder_Bytes, true)) {
    ConnectionSeek(true, p);
    return 5;
  }
  const StreamsRect aspect = image.QueryRect(StreamsDataVideoImage::kAspectRect);
  EnterFrame(*v, {static_cast<uint64_t>(p), rate.GetFrameTimeScale(), rate.GetFrameDuration(), image.QueryInt64(StreamsDataVideoImage::kFieldOrder),
                  aspect.QueryWidth(), aspect.QueryHeight(), static_cast<uint32_t>(bytes),
                  StreamsMovJournalSampleCheck(data, static_cast<uint64_t>(bytes))});
  NoteFirstSample(p, data, static_cast<size_t>(bytes));
  // The first frame of the movie, whatever its number, brings the codec's
  // description and the start timecode.
  if (v->chunkCount != 1) return 0;
  const long long descriptionBytes = image.QueryInt64(StreamsDataVideoImage::kExtraSize);
  const uint8_t* description = static_cast<const uint8_t*>(Address(image, 16));
  if (description != nullptr && descriptionBytes > 0) EnterDescription(*v, description, static_cast<size_t>(descriptionBytes));
  return WriteChunk(image, kTmcd);
}

// Called after the frame's bytes are written, so the tables never name a frame that is not there.
// One offset and one size are added for each frame, which keeps both tables as long as chunkCount.
void StreamsFileMov::EnterFrame(CMovTrack& v, const MovJournalFrameRecord& r) {
  const VyxTimeBase rate(r.scale, r.duration);
  v.co64.entries.push_back({r.offset});
  v.stsz.entries.push_back({r.size});
  ++v.chunkCount;
  // One entry covers all the frames, with the duration of the latest: the movie has a constant
  // frame rate. Likewise the field order and aspect below are those of the last frame.
  v.stts.entries.assign(1, {v.chunkCount, static_cast<uint32_t>(rate.GetFrameDuration())});
  UpdateDurations(v, rate);
  v.stsd.SetInterlace(static_cast<unsigned int>(r.fieldOrder));
  v.stsd.horizontalSpacing = static_cast<uint32_t>(r.aspectWidth);
  v.stsd.verticalSpacing = static_cast<uint32_t>(r.aspectHeight);
  m_journal.Add(kMovJournalFrame, r);
}

// Keeps a copy of its own of the codec's bytes, which may then go away with the image.
void StreamsFileMov::EnterDescription(CMovTrack& v, const uint8_t* bytes, size_t size) {
  v.codecDescription.assign(bytes, bytes + size);
  m_journal.Add(kMovJournalDescription, bytes, size);
}

StreamsErr StreamsFileMov::WriteChunk(StreamsDataVideoImage& image, uint32_t subtype) {
  const VyxTimeBase rate = image.QueryTimeBase(StreamsDataVideoImage::kTimeBase);
  CMovTrack* t = GetTrackBySubtype(0, subtype);
  if (t == nullptr) {
    t = AddTimecodeTrack(image, subtype);
    if (t == nullptr) return 4;
  }
  const long long p = ConnectionTell();
  // False from the second call on for a single-sample track, as when a timecode written ahead of
  // the sound is followed by the first picture.
  const bool write = !(t->singleSample && t->chunkCount > 0);
  const uint32_t value = static_cast<uint32_t>(image.QueryInt64(StreamsDataVideoImage::kTimecode));
  if (write) {
    // The write gets a copy, so value stays as it was for the journal record.
    uint32_t bytes = value;
    if (!ConnectionWrite(&bytes, 4, StreamsByteOrder_Big32, false)) {
      ConnectionSeek(true, p);
      return 5;
    }
  }
  EnterTimecode(*t, {static_cast<uint64_t>(p), rate.GetFrameTimeScale(), rate.GetFrameDuration(), image.QueryInt64(StreamsDataVideoImage::kFieldOrder),
                     write ? 1u : 0u, value});
  return 0;
}

void StreamsFileMov::EnterTimecode(CMovTrack& t, const MovJournalTimecodeRecord& r) {
  const VyxTimeBase rate(r.scale, r.duration);
  // An offset is entered only when four bytes were written there; otherwise it would name whatever
  // comes next in the file.
  if (r.written) {
    t.co64.entries.push_back({r.offset});
    t.stsz.entries.push_back({4});
  }
  ++t.chunkCount;
  const uint32_t duration = static_cast<uint32_t>(rate.GetFrameDuration());
  // A single sample is stretched instead of repeated: three calls at duration 1001 leave one
  // sample of 3003. chunkCount still counts the calls, since UpdateDurations needs the frames.
  if (t.singleSample)
    t.stts.entries.assign(1, {1, t.stts.entries[0].sampleDuration + duration});
  else
    t.stts.entries.assign(1, {t.chunkCount, duration});
  UpdateDurations(t, rate);
  t.stsd.SetInterlace(static_cast<unsigned int>(r.fieldOrder));
  m_journal.Add(kMovJournalTimecode, r);
}

// One chunk per enabled channel group and flush. A group whose chunk fails
// stays in the cache and is written with the next flush; groups already
// written skip the blocks they hold.
StreamsErr StreamsFileMov::WriteBlipCache() {
  CMovHeader& h = *m_header;
  std::vector<StreamsDataBlip>& cache = h.audioCache;
  if (cache.empty()) return 0;
  // The first block's format and channel count stand for the whole cache.
  const VyxAudioBase format = cache[0].QueryAudioBase(StreamsDataBlip::kAudioFormat);
  const uint32_t channels = static_cast<uint32_t>(cache[0].QueryInt64(StreamsDataBlip::kChannels));
  const uint32_t bytes = format.GetSize(), frameBytes = bytes * channels;
  long long total = 0;
  for (StreamsDataBlip& b : cache) total += b.QueryInt64(StreamsDataBlip::kDataSize);
  // Less than one sample for each channel makes no chunk, and the cache is emptied. For 16-bit
  // stereo, 3 bytes give 3 / 2 / 2 = 0.
  if (channels == 0 || bytes == 0 || total / channels / bytes == 0) {
    cache.clear();
    h.audioGroupWritten.clear();
    return 0;
  }
  const long long perChannel = total / channels;
  std::vector<uint8_t> buffer;
  try {
    // One buffer serves all the groups in turn. A group has at most two channels, so two channels'
    // share is enough, with a spare sample pair for the rounding of the division.
    buffer.resize(static_cast<size_t>(2 * perChannel + 2 * bytes));
  } catch (const std::bad_alloc&) {
    return 4;
  }
  StreamsErr result = 0;
  unsigned int k = 0;
  for (uint32_t ch = 0; ch < channels;) {
    // A pair must start on an even channel, have a second channel and be marked as paired;
    // otherwise the channel gets a mono track. Three channels with the first two paired give the
    // groups {0, 1} and {2}.
    const uint32_t width = (ch % 2 == 0 && ch + 1 < channels && format.IsChannelPaired(ch)) ? 2 : 1;
    const uint32_t first = ch;
    ch += width;
    // A disabled group uses no number, so group k is always the k-th sound track. With channels 0
    // and 1 a disabled pair, the pair 2 and 3 is group 0.
    if (!format.IsChannelEnabled(first)) continue;
    const unsigned int group = k++;
    CMovTrack* t = GetTrackBySubtype(group, kSoun);
    if (t == nullptr) t = AddAudioTrack(cache[0], width);
    if (t == nullptr) return 4;
    if (h.audioGroupWritten.size() <= group) h.audioGroupWritten.resize(group + 1, 0);
    uint8_t* out = buffer.data();
    uint64_t samples = 0;
    // Blocks this group wrote in an earlier flush, when another group failed, are skipped here.
    for (size_t b = h.audioGroupWritten[group]; b < cache.size(); ++b) {
      const uint8_t* data = static_cast<const uint8_t*>(Address(cache[b], 1));
      const long long s = cache[b].QueryInt64(StreamsDataBlip::kDataSize);
      if (data == nullptr || s <= 0) continue;
      // For interleaved sound a block is blockSamples frames of frameBytes each; otherwise it is
      // one run of plane bytes for each channel, one after another.
      const long long blockSamples = s / frameBytes, plane = s / channels;
      const long long planeSamples = plane / bytes;
      if (format.GetInterleaved()) {
        // Lifts the group's channels out of each frame. With four 16-bit channels and a pair
        // starting at channel 2, bytes 4 to 7 of every 8 are taken.
        for (long long i = 0; i < blockSamples; ++i)
          std::memcpy(out + i * bytes * width, data + first * bytes + i * frameBytes, bytes * width);
        out += blockSamples * bytes * width;
        samples += static_cast<uint64_t>(blockSamples);
      } else if (width == 1) {
        std::memcpy(out, data + first * plane, static_cast<size_t>(planeSamples * bytes));
        out += planeSamples * bytes;
        samples += static_cast<uint64_t>(planeSamples);
      } else {
        const uint8_t* a = data + first * plane;
        const uint8_t* c = data + (first + 1) * plane;
        // Weaves the two separate runs into pairs, a sample of the first channel followed by one
        // of the second.
        for (long long i = 0; i < planeSamples; ++i) {
          std::memcpy(out + 2 * bytes * i, a + bytes * i, bytes);
          std::memcpy(out + 2 * bytes * i + bytes, c + bytes * i, bytes);
        }
        out += planeSamples * bytes * 2;
        samples += static_cast<uint64_t>(planeSamples);
      }
    }
    // The blocks gave this group nothing, but they count as done, so that they are not gone
    // through again.
    if (samples == 0) {
      h.audioGroupWritten[group] = cache.size();
      continue;
    }
    const long long p = ConnectionTell();
    if (!ConnectionWrite(buffer.data(), out - buffer.data(), StreamsByteOrder_Bytes, true)) {
      // The next group's chunk then overwrites the part written. audioGroupWritten stays as it
      // was, which is what keeps these blocks for the next flush.
      ConnectionSeek(true, p);
      result = 5;
      continue;
    }
    h.audioGroupWritten[group] = cache.size();
    EnterSound(*t, {static_cast<uint64_t>(p), group, static_cast<uint32_t>(samples),
                    static_cast<uint32_t>((out - buffer.data())), first, format.GetRate(),
                    StreamsMovJournalSampleCheck(buffer.data(), static_cast<uint64_t>(out - buffer.data()))});
    NoteFirstSample(p, buffer.data(), static_cast<size_t>(out - buffer.data()));
  }
  // The cache is emptied only when no group failed. If group 0 has written 8 blocks and group 1
  // failed, a flush at 10 blocks writes 2 for group 0 and all 10 for group 1.
  if (result == 0) {
    cache.clear();
    h.audioGroupWritten.clear();
  }
  return result;
}

void StreamsFileMov::EnterSound(CMovTrack& t, const MovJournalSoundRecord& r) {
  CMovHeader& h = *m_header;
  t.stts.entries[0].sampleCount += r.samples;
  // Chunks are numbered from 1, so this must come before chunkCount is raised. Each chunk has an
  // entry of its own because flushes differ in length.
  t.stsc.entries.push_back({t.chunkCount + 1, r.samples, 1});
  t.stsz.entries[0].size += r.samples;
  t.co64.entries.push_back({r.offset});
  // The groups run side by side in time, so only the one with channel 0 moves the movie's sample
  // count; adding them all would count the same seconds several times.
  if (r.firstChannel == 0) {
    h.audioSampleCount += r.samples;
    const double seconds = r.rate ? static_cast<double>(h.audioSampleCount) / r.rate : 0.0;
    const uint64_t duration = Units(seconds * h.timeScale);
    // Sound may lengthen the movie but never shortens it; EndSoundWithPicture settles the final
    // length.
    if (duration > h.duration) {
      h.duration = duration;
      h.selectionDuration = static_cast<uint32_t>(duration);
    }
  }
  // The track header counts in movie units, the media header in samples.
  t.tkhd.duration = h.duration;
  t.mdhd.duration = t.stsz.entries[0].size;
  ++t.chunkCount;
  m_journal.Add(kMovJournalSound, r);
}

StreamsErr StreamsFileMov::WriteClosedCache() {
  CMovHeader& h = *m_header;
  std::vector<StreamsDataAncillary>& cache = h.captionCache;
  if (cache.empty()) return 0;
  size_t bytes = 0;
  bool cea708 = false;
  for (StreamsDataAncillary& r : cache) {
    cea708 = r.QueryInt64(StreamsDataAncillary::kDataAddress) != 0;
    // A packet takes its data and an 8-byte atom header; a pair of caption words takes two atoms
    // of 10 bytes each.
    bytes += cea708 ? static_cast<size_t>(r.QueryInt64(StreamsDataAncillary::kDataSize)) + 8 : 20;
  }
  std::vector<uint8_t> chunk;
  try {
    chunk.reserve(bytes);
  } catch (const std::bad_alloc&) {
    return 4;
  }
  CMovTrack* t = GetTrackBySubtype(0, kClcp);
  if (t == nullptr) t = AddClosedTrack(cache[0], kClcp, cea708);
  if (t == nullptr) return 4;
  // The track has one sample size for all its captions, so the size of the last record in the
  // cache is the one that ends up in the table.
  uint32_t sampleSize = t->stsz.sampleSize;
  // Atom fields are big-endian, so the highest byte goes first.
  auto put32 = [&chunk](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<uint8_t>(v >> s));
  };
  for (StreamsDataAncillary& r : cache) {
    const uint8_t* packet = static_cast<const uint8_t*>(Address(r, 9));
    if (packet != nullptr) {
      const uint32_t n = static_cast<uint32_t>(r.QueryInt64(StreamsDataAncillary::kDataSize));
      put32(n + 8);
      put32(Fcc("ccdp"));
      chunk.insert(chunk.end(), packet, packet + n);
      sampleSize = n + 8;
    } else {
      // A field without data carries the empty pair 80 80, never 00 00.
      uint32_t pairs = static_cast<uint32_t>(r.QueryInt64(StreamsDataAncillary::kCaptionWord));
      // The low half is the first field, the high half the second. For 0x00002C94 the second is
      // filled in, giving 0x80802C94: cdat then holds 94 2C and cdt2 holds 80 80.
      if ((pairs & 0xFFFFu) == 0) pairs |= 0x8080u;
      if ((pairs >> 16) == 0) pairs |= 0x80800000u;
      put32(10);
      put32(Fcc("cdat"));
      chunk.push_back(static_cast<uint8_t>(pairs));
      chunk.push_back(static_cast<uint8_t>(pairs >> 8));
      put32(10);
      put32(Fcc("cdt2"));
      chunk.push_back(static_cast<uint8_t>(pairs >> 16));
      chunk.push_back(static_cast<uint8_t>(pairs >> 24));
      sampleSize = 20;
    }
  }
  const long long p = ConnectionTell();
  if (!ConnectionWrite(chunk.data(), static_cast<long long>(chunk.size()), StreamsByteOrder_Bytes, true)) {
    // The cache is kept, so the same captions are tried again with the next flush.
    ConnectionSeek(true, p);
    return 5;
  }
  EnterCaptions(*t, {static_cast<uint64_t>(p), static_cast<uint32_t>(cache.size()), sampleSize,
                     static_cast<uint32_t>(chunk.size()), 0});
  cache.clear();
  return 0;
}

void StreamsFileMov::EnterCaptions(CMovTrack& t, const MovJournalCaptionsRecord& r) {
  CMovHeader& h = *m_header;
  const uint32_t n = r.records;
  // One sample for each record. As with sound, the single stsz entry holds the number of samples,
  // while the size of each is in sampleSize.
  t.stsz.sampleSize = r.sampleSize;
  t.stts.entries.resize(1, {0, 0});
  t.stts.entries[0].sampleCount += n;
  t.stsc.entries.push_back({t.chunkCount + 1, n, 1});
  t.stsz.entries.resize(1, {0});
  t.stsz.entries[0].size += n;
  t.co64.entries.push_back({r.offset});
  h.captionSampleCount += n;
  t.tkhd.duration = t.mdhd.duration = h.duration;
  ++t.chunkCount;
  m_journal.Add(kMovJournalCaptions, r);
}

StreamsErr StreamsFileMov::CloseWrite() {
  if (m_header == nullptr) return 5;
  StreamsErr result = WriteBlipCache();
  const StreamsErr captions = WriteClosedCache();
  if (result == 0) result = captions;
  // Whatever the caches gave is in the journal before the movie atom goes out.
  if (m_journal.IsOpen()) KeepJournal();
  // The media ends here, after the last flush. The mdat atom starts at byte 0, so this position is
  // also its full size, header included.
  const long long end = ConnectionTell();
  // Every frame recorded is kept; sound that ended early is told.
  const uint64_t unheard = EndSoundWithPicture();
  if (unheard > 0) {
    const std::string movie = m_file.QueryPath(StreamsDataFile::kPath).QueryString();
    std::fprintf(stderr, "%s: the sound ends %llu frame(s) before the picture; every frame of the picture is kept\n",
                 movie.c_str(), static_cast<unsigned long long>(unheard));
    Log("StreamsFileMov: %s: the sound ends %llu frame(s) before the picture\n", movie.c_str(),
        static_cast<unsigned long long>(unheard));
  }
  // Comes after EndSoundWithPicture, because the track IDs and sample counts it works from are
  // settled there.
  FinishTables();
  // Cleared just before the atom is written, so the test on the next line sees only failures from
  // this atom.
  m_writeFailed = false;
  bool finished = AntiParseAtom(Fcc("moov"), 0, nullptr, 0) && !m_writeFailed;
  const long long moovEnd = ConnectionTell();
  if (!finished && result == 0) result = 5;
  // A set media data size means a finished movie: it is written only
  // behind a whole movie atom, and a movie without it is rebuilt from its
  // journal at the next start.
  uint64_t size = static_cast<uint64_t>(end);
  // Byte 8 is the 64-bit size that OpenWrite left zero, behind the 4-byte size and the type.
  if (finished && (ConnectionSeek(true, 8) != 0 || !ConnectionWrite(&size, 8, StreamsByteOrder_Big64, false))) {
    finished = false;
    if (result == 0) result = 5;
  }
  // A movie whose end could not be written keeps its journal, to be rebuilt
  // from it at the next start; one that could not be synced keeps it too,
  // marked as closed, so that the next start says the movie may not be
  // whole. Either way the close answers 5.
  if (!m_journal.IsOpen()) return result;
  // Records the size of the media and of the movie atom behind it, and only when that atom took up
  // any bytes.
  if (finished && moovEnd > end)
    m_journal.Add(kMovJournalClosed, MovJournalClosedRecord{size, static_cast<uint64_t>(moovEnd - end)});
  if (!m_journal.Close(finished) && result == 0) result = 5;
  return result;
}

namespace {

// Cuts a track whose chunks each have an entry of their own in the
// sample-to-chunk table (sound, captions) to its first `keep` samples.
void KeepSamples(CMovTrack& t, uint64_t keep) {
  // Whole chunks are kept until the sum reaches keep, and the one that crosses it is shortened:
  // chunks of 1000, 1000 and 1000 cut to 2500 become 1000, 1000 and 500. Only the tables change;
  // the bytes cut off stay in the file, unlisted.
  uint64_t sum = 0;
  size_t chunks = 0;
  for (auto& e : t.stsc.entries) {
    if (sum >= keep || chunks >= t.co64.entries.size()) break;
    if (sum + e.samplesPerChunk > keep) e.samplesPerChunk = static_cast<uint32_t>(keep - sum);
    sum += e.samplesPerChunk;
    ++chunks;
  }
  t.stsc.entries.resize(chunks);
  t.co64.entries.resize(chunks);
  t.chunkCount = static_cast<uint32_t>(chunks);
  if (!t.stts.entries.empty()) t.stts.entries[0].sampleCount = static_cast<uint32_t>(sum);
  if (!t.stsz.entries.empty()) t.stsz.entries[0].size = static_cast<uint32_t>(sum);
}

// Meant for sound and caption tracks, whose one stsz entry is a count. For a video track the same
// field would be the byte size of the first frame.
uint64_t SampleCount(const CMovTrack& t) { return t.stsz.entries.empty() ? 0 : t.stsz.entries[0].size; }

}  // namespace

// The picture keeps every frame. Sound tracks end where the shortest of
// them ends; sound past the picture by half a frame or more is cut to it
// (less is the rounding of the frames' sample counts). Captions end with
// the picture. The answer is the number of whole frames the picture runs
// past the sound when that is more than one, else 0.
uint64_t StreamsFileMov::EndSoundWithPicture() {
  CMovHeader& h = *m_header;
  // A sound track none of whose chunks reached the file (a rebuild's, or
  // one whose first write failed) goes.
  unsigned int kept = 0;
  for (unsigned int i = 0; i < m_trackCount; ++i) {
    CMovTrack* t = m_tracks[i];
    if (t != nullptr && t->hdlr.componentSubtype == kSoun && SampleCount(*t) == 0) {
      delete t;
      continue;
    }
    m_tracks[kept] = t;
    // The tracks move up in their order and are numbered anew without gaps: if track 3 of 4 goes,
    // the fourth becomes 3.
    if (t != nullptr) t->tkhd.trackId = kept + 1;
    ++kept;
  }
  // The slots behind still point at tracks that moved up or were deleted; left so, FreeTracks
  // would delete them twice.
  for (unsigned int i = kept; i < m_trackCount; ++i) m_tracks[i] = nullptr;
  m_trackCount = kept;
  CMovTrack* v = GetTrackBySubtype(0, kVide);
  CMovTrack* first = GetTrackBySubtype(0, kSoun);
  if (v != nullptr && !v->stts.entries.empty() && v->mdhd.timeScale != 0)
    // The movie lasts as long as its picture.
    UpdateDurations(*v, VyxTimeBase(v->mdhd.timeScale, v->stts.entries[0].sampleDuration));
  if (first == nullptr) return 0;
  // Starts at the largest value so that the first track sets it; the return above makes sure there
  // is one.
  uint64_t sound = UINT64_MAX;
  for (unsigned int k = 0; CMovTrack* a = GetTrackBySubtype(k, kSoun); ++k) sound = std::min(sound, SampleCount(*a));
  const uint32_t rate = first->mdhd.timeScale;
  uint64_t unheard = 0;
  if (v != nullptr && rate != 0 && !v->stts.entries.empty() && v->mdhd.timeScale != 0) {
    const double frameSeconds = static_cast<double>(v->stts.entries[0].sampleDuration) / v->mdhd.timeScale;
    const uint64_t frames = v->chunkCount;
    // At 25 frames a second and 48000 Hz a frame is 1920 samples, so 100 frames are 192000. Sound
    // of 192960 or more is cut to that, while 192959 is left alone.
    const double pictureSamples = static_cast<double>(frames) * frameSeconds * rate;
    if (static_cast<double>(sound) >= pictureSamples + frameSeconds * rate / 2)
      sound = static_cast<uint64_t>(std::llround(pictureSamples));
    const double frameSamples = frameSeconds * rate, missing = pictureSamples - static_cast<double>(sound);
    // In that example sound of 188000 samples lacks 4000, more than one frame, and 4000 / 1920 is
    // reported as 2. Exactly one frame missing is not reported.
    if (frameSamples > 0 && missing > frameSamples) unheard = static_cast<uint64_t>(missing / frameSamples);
    if (CMovTrack* cc = GetTrackBySubtype(0, kClcp); cc != nullptr && SampleCount(*cc) > frames) {
      // Taken off before KeepSamples runs, since that changes the count used here.
      h.captionSampleCount -= SampleCount(*cc) - frames;
      KeepSamples(*cc, frames);
    }
  }
  // Replaces the running count, which followed only the group with channel 0, by the common length
  // of all the sound tracks.
  h.audioSampleCount = sound;
  for (unsigned int k = 0; CMovTrack* a = GetTrackBySubtype(k, kSoun); ++k) {
    if (SampleCount(*a) > sound) KeepSamples(*a, sound);
    a->mdhd.duration = sound;
    // The media duration is in samples and the track's in movie units, hence the conversion
    // through seconds.
    a->tkhd.duration = rate ? Units(static_cast<double>(sound) / rate * h.timeScale) : 0;
  }
  // Without a picture the sound alone sets the movie's length.
  if (v == nullptr) {
    h.duration = rate ? Units(static_cast<double>(sound) / rate * h.timeScale) : 0;
    h.selectionDuration = static_cast<uint32_t>(h.duration);
  }
  // Done last, when the movie's duration is final.
  if (CMovTrack* cc = GetTrackBySubtype(0, kClcp)) cc->tkhd.duration = cc->mdhd.duration = h.duration;
  return unheard;
}

// The tables as a movie atom shows them: next track ID, durations of the
// tracks that follow others.
void StreamsFileMov::FinishTables() {
  CMovHeader& h = *m_header;
  unsigned int used = 0;
  for (CMovTrack* t : m_tracks) used += t != nullptr;
  // The IDs in use run from 1 to used, so this is the first free one.
  h.nextTrackId = used + 1;
  std::memcpy(h.matrix, kMovIdentityMatrix, sizeof kMovIdentityMatrix);
  CMovTrack* v = GetTrackBySubtype(0, kVide);
  CMovTrack* tc = GetTrackBySubtype(0, kTmcd);
  CMovTrack* s = GetTrackBySubtype(0, kSoun);
  CMovTrack* cc = GetTrackBySubtype(0, kClcp);
  if (s != nullptr && v == nullptr) {
    // Sound alone: each sound track keeps its own rate as media time scale.
    // The movie counts in samples, so its duration is exact.
    const uint32_t rate = s->mdhd.timeScale;
    // With the sample rate as the movie's time scale, 10 seconds at 48000 are exactly 480000
    // units. A rate of 0 falls back to 600, with a duration of 0.
    StampHeader(rate ? rate : 600);
    h.duration = rate ? h.audioSampleCount : 0;
    h.selectionDuration = static_cast<uint32_t>(h.duration);
    for (unsigned int k = 0; CMovTrack* a = GetTrackBySubtype(k, kSoun); ++k) {
      a->tkhd.duration = h.duration;
      a->mdhd.duration = h.audioSampleCount;
    }
  }
  if (s != nullptr && v == nullptr && tc != nullptr && !tc->stts.entries.empty()) {
    // Sound alone: the one timecode sample spans the sound.
    const uint32_t rate = s->mdhd.timeScale;
    tc->tkhd.duration = h.duration;
    // From samples to the timecode track's own scale: 480000 samples at 48000 and scale 25 give
    // 250.
    tc->mdhd.duration = rate ? Units(static_cast<double>(h.audioSampleCount) / rate * tc->mdhd.timeScale) : 0;
    tc->stts.entries[0].sampleDuration = static_cast<uint32_t>(tc->mdhd.duration);
  }
  // The one timecode sample spans the whole picture. The video durations are copied without
  // conversion, as both tracks take their time scale from the image's time base.
  if (v != nullptr && tc != nullptr && !tc->stts.entries.empty()) {
    tc->tkhd.duration = v->tkhd.duration;
    tc->mdhd.duration = v->mdhd.duration;
    tc->stts.entries[0].sampleDuration = static_cast<uint32_t>(v->mdhd.duration);
  }
  if (v != nullptr && cc != nullptr && !v->stts.entries.empty() && !cc->stts.entries.empty()) {
    // One caption sample belongs to one frame, so it lasts as long; the entry held 0 until now.
    cc->stts.entries[0].sampleDuration = v->stts.entries[0].sampleDuration;
    cc->tkhd.trackWidth = v->tkhd.trackWidth;
    cc->tkhd.trackHeight = v->tkhd.trackHeight;
  }
}
