// The base of every media-file module: the file, media and capability
// records, the creation time stamped on Open, the capability rows each class
// registers in its constructor, and byte-ordered access to the I/O endpoint
// connected at slot 1.
#pragma once

#include <cstdint>

#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamslib.h"

// How the elements of a span are laid out in the file.
enum StreamsByteOrder : int {
  StreamsByteOrder_Bytes = 0,
  StreamsByteOrder_Big16 = 1,
  StreamsByteOrder_Big32 = 2,
  StreamsByteOrder_Big64 = 3,
  StreamsByteOrder_Little16 = 4,
  StreamsByteOrder_Little32 = 5,
  StreamsByteOrder_Little64 = 6,
};

// Capability bits of a file type row.
enum : unsigned int {
  kStreamsFileCapRead = 0x01,
  kStreamsFileCapWrite = 0x02,
  kStreamsFileCapVideo = 0x04,
  kStreamsFileCapAudio = 0x08,
  kStreamsFileCapRawVideo = 0x10,
  kStreamsFileCapCaptions = 0x20,
  kStreamsFileCapOther = 0x40,
  kStreamsFileCapSequence = 0x80,
};

// The highest sample rate a file may declare: one frame's block at a higher
// rate is no audio any device plays, only a huge allocation.
constexpr unsigned int kStreamsFileMaxSampleRate = 768000;

// The endpoint command that has a file being written write out the bytes
// it holds, as far as whole blocks go.
constexpr int kStreamsIoCommandPush = 6;

// "CONT": the type carries every codec of the codec pack.
constexpr unsigned int kStreamsFileAnyCodec = 0x434F4E54u;

class StreamsFile : public StreamsLib {
public:
  enum { kCopyPiece = 8192 };
  static constexpr long long kSecondsFrom1904 = 2082844800LL;

  StreamsFile();
  ~StreamsFile() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  using StreamsLib::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  virtual StreamsErr OpenRead();
  virtual StreamsErr OpenWrite();
  // Finish a file being read or written; 0 in the base.
  virtual StreamsErr CloseRead();
  virtual StreamsErr CloseWrite();
  virtual StreamsErr AddExtension(const char* extension, const char* description, unsigned int flags,
                                  const char* sideExtension);
  virtual StreamsErr AddToolkit(const char* name);
  virtual StreamsErr AddCapture(bool video, const char* extension, unsigned int fourcc);
  virtual StreamsErr AddCaptureList(bool video, const char* extension, const unsigned int* fourccs,
                                    unsigned int count);
  virtual StreamsErr SetupCaps(const char* extension, const char* description, unsigned int flags,
                               const char* toolkit);
  virtual StreamsErr SetupAudioFourccCaps(const char* extension, bool allowBigEndian, bool allowLittleEndian,
                                          bool allowFloat);
  virtual StreamsErr AddCapsFourcc(const char* extension, const unsigned int* fourccs, int count);
  virtual StreamsErr SetupExtension(const char* extension, const char* description, unsigned int flags, int row);
  virtual StreamsErr SetupToolkit(const char* name);

  virtual long long ConnectionSize();
  virtual long long ConnectionTell();
  virtual bool ConnectionRead(void* buffer, long long length, StreamsByteOrder order);
  virtual bool ConnectionWrite(void* buffer, long long length, StreamsByteOrder order, bool inPlace);
  virtual long long ConnectionSeek(bool absolute, long long offset);
  virtual void ConnectionSwap(void* buffer, long long length, StreamsByteOrder order);
  virtual StreamsErr ConnectionQuery(int command, long long& value);
  virtual StreamsErr ConnectionSetSize(long long size);

  bool QueryIsOpen() const { return m_open; }
  long long QueryCreationTime() const { return m_creationTime; }
  long long QueryCreationTime1904() const { return m_creationTime1904; }

protected:
  // The open pattern every subclass shares: the base Open, 2 when already
  // open, then OpenWrite and/or OpenRead by the file record; 0 marks it open.
  StreamsErr OpenAsConfigured();
  // OpenWrite and/or OpenRead by the file record, the later result winning;
  // 0 marks the module open.
  StreamsErr OpenDirections();
  // OpenWrite when the file record asks for writing, else OpenRead when it
  // asks for reading; 0 marks the module open.
  StreamsErr OpenWriteOrRead();
  // The close pattern of the one-frame modules: 1 when not open, else
  // CloseWrite and CloseRead by the file record and the base Close, whose
  // result is the result.
  StreamsErr CloseDirections();
  // The close pattern of the modules that finish a file: 1 when not open,
  // else CloseWrite, CloseRead and the base Close; the first failure is the
  // result, so a file that could not be finished is reported.
  StreamsErr CloseAsConfigured();
  // The first audio code of the FourCC table with the format's sample size,
  // byte order and float flag; 0 when none has them.
  static unsigned int AudioFourccFor(const VyxAudioBase& format);
  bool QueryWriting();
  bool QueryReading();
  // Reads exactly length bytes at the current position, no swapping; a read
  // that comes back short counts as failed.
  bool ConnectionReadWhole(void* buffer, long long length);
  // Sizes an image record's buffer and reads back what it holds: the data
  // pointer when at least size bytes lie behind it, else null.
  static unsigned char* SizeImageBuffer(StreamsData& image, long long size);
  // Sizes an image record for height rows of rowBytes and reads them from
  // offset: 4 when they are more than an image holds, shortFile when they do
  // not lie inside the file or the read comes back short, 0 for no rows.
  StreamsErr ReadImageRows(StreamsData& image, long long offset, long long height, long long rowBytes,
                           StreamsErr shortFile);
  // Writes height rows of packedRow bytes, rowBytes apart in memory: in one
  // piece when they are contiguous; false at the first failed write.
  bool WriteImageRows(const unsigned char* data, long long rowBytes, long long packedRow, long long height);
  // The rows of an image record, packedRow bytes each: 3 when it has no
  // data or its buffer ends before the last row, 5 when a write fails.
  StreamsErr WriteImageData(StreamsData& image, long long packedRow, long long height);
  // Sets one text field of a registry row.
  StreamsErr SetRowText(int key, const char* text, unsigned int row);
  StreamsErr SetRowClass(int key, unsigned int row);

  StreamsDataMedia m_media;
  StreamsDataFile m_file;
  StreamsDataMediaFeatures m_caps;
  bool m_open;
  bool m_ready;
  long long m_creationTime;
  long long m_creationTime1904;
};

// Registers the file classes of this library with the module registry.
void StreamsFileRegisterModules();
