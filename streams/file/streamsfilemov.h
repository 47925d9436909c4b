// QuickTime movie files: a 64-bit "mdat" first, the movie atom written at
// close after the media data. The writer takes video frames, PCM audio in
// chunks of 16 blocks, one timecode sample and CEA-608/708 captions; the
// reader walks any movie whose atoms it can parse (movie atom first or last)
// and reads frames, their audio and captions by frame number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streamsdatavideoimage.h"
#include "streamsfile.h"
#include "streamsfilemovjournal.h"
#include "streamsfilemovtrack.h"

struct StreamsMovRecovering;
// Where a movie atom lies in its file.
struct StreamsMovAtomPlace {
  uint64_t at = 0, size = 0;
};

// What the rebuilding of an unfinished movie found.
struct StreamsMovRecovery {
  std::string movie;      // the movie the journal belongs to
  uint64_t frames = 0;    // video frames the movie now holds
  uint64_t samples = 0;   // audio sample frames of its first sound track
  double seconds = 0;     // its duration
  uint64_t unheard = 0;   // whole frames the picture runs past its sound, when more than one
  std::string rebuilt;    // the new movie beside it, where it was rebuilt there
  std::string error;      // why it could not be rebuilt
};

class StreamsFileMov : public StreamsFile {
public:
  enum {
    kMaxTracks = 32,
    kAudioCacheBlocks = 16,
    kCaptionCacheRecords = 64,
    kMaxDepth = 24,
    kMaxCaptionSample = 0x10000,
  };

  StreamsFileMov();
  ~StreamsFileMov() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  StreamsErr CloseWrite() override;

  // Writes one atom of this type with its subtree at the current position.
  virtual bool AntiParseAtom(uint32_t type, int depth, CMovTrack* track, uint32_t parent);
  // Reads one atom with everything inside it.
  virtual bool ParseAtom(int depth, CMovTrack* track, uint32_t parent);
  virtual bool ReadAtom(uint32_t& type, long long& size, int depth);

  CMovTrack* GetTrackBySubtype(unsigned int index, uint32_t subtype) const;
  unsigned int GetTrackCountBySubtype(uint32_t subtype) const;
  void FindFrameRate(const CMovTrack* track, VyxTimeBase& rate) const;
  uint64_t FindFrameDuration(const CMovTrack* track) const;

  bool ReadVideo(uint64_t frame, void* destination, long long bytes);
  StreamsErr ReadAudio(CMovTrack* track, uint64_t offset, void* destination, long long bytes);
  bool ReadClosed(uint64_t sample, void* destination, long long bytes);

  // The byte connection; while the movie atom of a rebuilt movie is made,
  // it goes to memory.
  bool ConnectionWrite(void* buffer, long long length, StreamsByteOrder order, bool inPlace) override;
  long long ConnectionSeek(bool absolute, long long offset) override;
  long long ConnectionTell() override;

  enum RecoverResult : int {
    kRecovered = 0,         // the movie was finished; its journal is gone
    kRecordingRunning = 1,  // a writer holds the journal: both left alone
    kRecoverFailed = 2,     // the journal cannot be used (damaged, another movie's, a link): to be set aside
    kRecoverLater = 3,      // a failure that may pass (no access, no room): both left for a later try
    kMovieFinished = 4,     // a finished movie, left as it is; the journal beside it is to be set aside
    kMovieNotSynced = 5,    // a finished movie whose close could not sync it; its journal is gone
    kMovieEmpty = 6,        // a movie of its header alone: removed with its journal
    kMovieTaken = 7,        // a finished movie beside its own journal (a stop cut off): the journal is gone
    // The journal's checks hold but it may not have been written with this
    // very file (a copy, a move to another disk, a restore): the movie is
    // rebuilt into outcome.rebuilt beside it, itself and its journal left
    // as they are.
    kRebuiltBeside = 8,
    kRebuiltEarlier = 9,    // as kRebuiltBeside, by an earlier start: outcome.rebuilt is that movie
  };
  // Gives the movie of a journal left by a writer that never closed it its
  // movie atom: every sample the journal names and the file holds whole, the
  // bytes behind the last of them cut off, sound past the picture cut to
  // it. The journal is removed once the movie is finished. A finished movie,
  // or one the journal was not written with, is never changed.
  // outcome.error says why for every result but kRecovered,
  // kRecordingRunning, kMovieEmpty and kMovieTaken.
  static RecoverResult Recover(const std::string& journal, StreamsMovRecovery& outcome);
  // The kind of the temporary name (streamsfile::CreateLockedTemp) a movie
  // rebuilt beside its take is made under.
  static constexpr const char* kRebuiltKind = ".rebuilt";

  // The movie as held, for inspection.
  const CMovHeader* QueryHeader() const { return m_header; }
  const CMovTrack* QueryTrack(unsigned int slot) const { return slot < kMaxTracks ? m_tracks[slot] : nullptr; }
  unsigned int QueryTrackCount() const { return m_trackCount; }

protected:
  CMovTrack* AddVideoTrack(StreamsDataVideoImage& image);
  CMovTrack* AddTimecodeTrack(StreamsDataVideoImage& image, uint32_t subtype);
  CMovTrack* AddAudioTrack(StreamsDataBlip& blip, unsigned int channels);
  CMovTrack* AddClosedTrack(StreamsDataAncillary& record, uint32_t subtype, bool cea708);
  StreamsErr WriteChunk(StreamsDataVideoImage& image, uint32_t subtype);
  StreamsErr WriteBlipCache();
  StreamsErr WriteClosedCache();

private:
  // The track makers and table updates shared by writing and rebuilding: each
  // notes its inputs in the journal.
  CMovTrack* MakeVideoTrack(const MovJournalVideoTrackRecord& r);
  CMovTrack* MakeTimecodeTrack(const MovJournalTimecodeTrackRecord& r, uint32_t subtype);
  CMovTrack* MakeSoundTrack(const MovJournalSoundTrackRecord& r);
  CMovTrack* MakeClosedTrack(const MovJournalCaptionTrackRecord& r, uint32_t subtype);
  void EnterFrame(CMovTrack& v, const MovJournalFrameRecord& r);
  void EnterDescription(CMovTrack& v, const uint8_t* bytes, size_t size);
  void EnterTimecode(CMovTrack& t, const MovJournalTimecodeRecord& r);
  void EnterSound(CMovTrack& t, const MovJournalSoundRecord& r);
  void EnterCaptions(CMovTrack& t, const MovJournalCaptionsRecord& r);
  StreamsErr WriteRecord(StreamsData& data);
  StreamsErr KeepJournal();
  void NoteFirstSample(long long offset, const void* bytes, size_t size);
  uint64_t EndSoundWithPicture();
  void FinishTables();
  // The steps of Recover once both files are open and read.
  bool Replayed(const StreamsMovRecovering& r, std::vector<uint8_t>& moov, uint64_t& end, StreamsMovRecovery& outcome);
  // tied: the journal names this movie file; other: it names another.
  static RecoverResult RecoverFinished(StreamsMovRecovering& r, const StreamsMovAtomPlace& atom, bool tied, bool other);
  // The journal replayed into mov, moov and end; false, with failure set,
  // when the journal is damaged or names nothing the movie holds whole.
  static bool ReplayWhole(StreamsMovRecovering& r, StreamsFileMov& mov, std::vector<uint8_t>& moov, uint64_t& end,
                          RecoverResult& failure);
  static RecoverResult RebuildAndCut(StreamsMovRecovering& r);
  // A new movie beside the one of the journal, both left as they are.
  static RecoverResult RebuildBeside(StreamsMovRecovering& r);
  // Enters one journal record; false when it is damaged.
  bool Replay(const MovJournalEntry& e, uint64_t fileSize, uint64_t& dataEnd);
  // Replays a journal over a file of fileSize bytes; the movie atom comes
  // back in moov and the end of the media data kept in dataEnd.
  bool Rebuild(const std::vector<MovJournalEntry>& records, uint64_t fileSize, std::vector<uint8_t>& moov,
               uint64_t& dataEnd);

  CMovTrack* NewTrack();
  void StampHeader(uint32_t timeScale);
  void UpdateDurations(CMovTrack& track, const VyxTimeBase& rate);
  StreamsErr WriteVideo(StreamsDataVideoImage& image);
  void FreeTracks();

  bool WriteSampleDescription(CMovTrack* track);
  bool ParseBody(uint32_t type, int depth, CMovTrack*& track, uint32_t parent, long long end, bool& container);
  bool ParseStsd(CMovTrack& track, int depth, long long end);
  bool ParseKeys(CMovMetadata& target, long long end);
  bool ParseIlst(CMovMetadata& target, long long end);
  bool ParseLimited(int depth, CMovTrack* track, uint32_t parent, long long limit);
  void SampleOffsets(CMovTrack& track);
  void DescribeVideo(CMovTrack& track);
  void DescribeSound();
  void DescribeTimecode(CMovTrack& track);
  void DescribeMetadata();
  double MediaStart(const CMovTrack& track) const;
  void PlaceCaptions(const CMovTrack& track);
  void PlaceCaptionsUpTo(uint64_t frame);
  bool CaptionSample(uint64_t n, const uint8_t*& bytes, size_t& size);
  StreamsErr ReadPicture(StreamsDataVideoImage& image);
  StreamsErr ReadBlip(StreamsDataBlip& blip);
  StreamsErr ReadCaption(StreamsDataAncillary& record);

  CMovTrack* m_tracks[kMaxTracks];
  CMovHeader* m_header;
  unsigned int m_trackCount;
  bool m_reading;
  long long m_fileSize;
  bool m_fragmented = false;
  // The frame at which each caption sample starts; empty when the caption
  // track carries no times, and sample n then belongs to frame n.
  std::vector<uint64_t> m_captionFrames;
  // Where the samples placed so far start playing, and their pair counts.
  std::vector<uint64_t> m_captionStarts;
  std::vector<uint32_t> m_captionPairs;
  std::vector<uint8_t> m_captionWindow;
  uint64_t m_captionWindowAt = 0;
  std::string m_tape;
  StreamsFileMovJournal m_journal;
  bool m_firstSampleNoted = false;
  uint32_t m_earlyFlushes = 0;  // frames after which the journal was written early
  bool m_flushWaited = false;
  std::vector<uint8_t>* m_memory = nullptr;
  long long m_memoryAt = 0;
  bool m_writeFailed = false;  // a write to the file failed since this was cleared
  std::vector<uint32_t> m_captionChunkBytes;  // of a rebuild's caption chunks
  uint64_t m_unheard = 0;                      // a rebuild's: as EndSoundWithPicture answers
};
