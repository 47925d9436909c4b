// The clip: one main media file with optional audio and caption files beside
// it, or a numbered image sequence. Chooses the file class for a path from
// the process-wide capability table, owns the file modules and their file
// endpoints while open, and routes every image, audio block and ancillary
// record to the right one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "streamsdatablip.h"
#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamslib.h"
#include "vyxlock.h"

class StreamsSeqMark;

class StreamsClip : public StreamsLib {
public:
  // Genre bits: what the clip writes (writing) or found (reading).
  enum : uint64_t {
    kGenreWrites = 0x01,
    kGenreMovie = 0x04,
    kGenreAudio = 0x08,
    kGenreAudioFile = 0x10,
    kGenreCaptions = 0x20,
    kGenreStill = 0x40,
    kGenreSequence = 0x80,
  };
  // Side files a writing clip could not make (it runs without them).
  enum : unsigned int { kMissingAudioFile = 1, kMissingCaptionFile = 2 };

  StreamsClip();
  ~StreamsClip() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  virtual bool QueryOpen();
  virtual uint64_t QueryGenre() const;

  // The side files the last Open for writing could not make.
  unsigned int QueryMissingSideFiles() const { return m_missingSideFiles; }

  StreamsLib* MediaFactory2(const char* className);
  StreamsLib* MediaOpen(const char* className, StreamsDataFile& file, StreamsDataMedia* media, StreamsLib& io,
                        unsigned int slot);
  StreamsLib* MediaOpenPath(const StreamsPath& path, StreamsDataFile& file, StreamsDataMedia* media, StreamsLib& io,
                            unsigned int slot, uint64_t* genre);
  // Builds the capability table of all file classes, once per process.
  static StreamsErr CacheCapsIfNeeded();
  bool FindNextMatchingFile(const StreamsPath& path, StreamsPath& next, unsigned int n);
  bool QueryFileExists(const StreamsPath& path);
  bool FindFirstMatchingAudioFile(const StreamsPath& path, uint64_t genre, StreamsPath& found, std::string& className);
  bool FindFirstMatchingAudioFile2(const StreamsPath& path, uint64_t genre, StreamsPath& found,
                                   std::string& className);
  bool FindFirstMatchingAncillaryFile(const StreamsPath& path, uint64_t genre, StreamsPath& found,
                                      std::string& className);
  StreamsErr AudioDeinterleave(StreamsData& block);

  // A media plug-in library that provides the class of the given id.
  static void AddMediaPlugin(const char* path, const char* id);
  // The file classes whose capabilities are gathered, in order.
  static const char* const kMediaEntryList[14];

private:
  StreamsErr OpenWrite();
  // Closes and deletes every file module and endpoint; the first failed Close's answer, else 0.
  StreamsErr ReleaseModules();
  StreamsErr OpenRead();
  // A new file endpoint holding the record and opened; null with the answer
  // in err when it cannot be made.
  StreamsLib* OpenEndpoint(StreamsDataFile& file, StreamsErr& err);
  // Runs the block through the converter at slot 4, keeping its channels.
  StreamsErr ConvertAudio(StreamsData& block);
  StreamsErr ReadImage(StreamsData& image);
  StreamsErr ReadAudio(StreamsData& block);
  StreamsErr ReadAncillary(StreamsData& record);
  StreamsErr WriteImage(StreamsData& image);
  void WriteTimecodeAlone(StreamsData& image);
  StreamsErr WriteAudio(StreamsData& block);
  StreamsErr WriteAncillary(StreamsData& record);

  StreamsDataClip m_clip;
  StreamsDataMedia m_media;
  StreamsDataFile m_file;
  StreamsLib* m_mainIo;
  StreamsLib* m_audioIo;
  StreamsLib* m_captionIo[1];
  StreamsLib* m_main;
  StreamsLib* m_audio;
  StreamsLib* m_caption[1];
  bool m_open;
  VyxLock m_mainLock;
  VyxLock m_audioLock;
  VyxLock m_captionLock;
  VyxLock m_clipLock;
  uint64_t m_genre;
  bool m_clipPathRecorded;
  bool m_captionsIntoMain;
  unsigned int m_missingSideFiles;
  // A sequence being written: its mark, and the sound file the mark names.
  std::unique_ptr<StreamsSeqMark> m_seqMark;
  std::string m_seqAudio;
};
