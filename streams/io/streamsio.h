// I/O endpoints: modules at the end of a chain that move raw bytes between
// the framework and a file (StreamsIoFile) or a card's RS-422 port. Other
// modules hold an endpoint at a connection slot and send it buffer records
// to read or write and control records to seek or ask for position and size.
#pragma once

#include "streamsdatamedia.h"
#include "streamslib.h"
#include "streamsiowritefile.h"
#include "vyxfileio.h"

class StreamsIo : public StreamsLib {
public:
  StreamsIo() = default;
  ~StreamsIo() override = default;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  using StreamsLib::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;
};

// One file on disk, named by the path of its file record (key 1) and opened
// for writing (key 2, the containing folder is made first), reading (key 3)
// or both (writes then go to the end of the file). A file opened only for
// writing is written as a StreamsIoWriteFile. Open records the status
// change time, modification time and size of a file opened for reading in
// keys 4 to 6. With key 7 set, Close deletes a file that was opened for
// writing; a file opened only for reading is never deleted. Paths longer
// than kMaxPath bytes are refused, never cut.
class StreamsIoFile : public StreamsIo {
public:
  enum { kMaxPath = 1024 };

  StreamsIoFile();
  ~StreamsIoFile() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  using StreamsIo::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

private:
  StreamsErr Control(StreamsData& control);

  StreamsDataFile m_settings;
  VyxFileIO m_file;
  StreamsIoWriteFile m_writer;
  std::string m_openedPath;  // the path as opened, for delete on close
  bool m_openedForWrite = false;
};

// Registers the endpoint classes with the module registry.
void StreamsIoRegisterModules();
