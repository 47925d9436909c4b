// The entry point to edit-list files: which extensions the edit-list readers
// handle, and reading a file into an edit list with the reader its extension
// picks. Writing edit lists through it is not supported.
#pragma once

#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamslib.h"
#include "vyxlock.h"

class StreamsBatch : public StreamsLib {
public:
  enum { kKinds = 4 };

  StreamsBatch();
  ~StreamsBatch() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  // Appends every reader's format rows to the registry, tagged with the kind.
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  // 0 ALE, 1 CMX3600/GVG, 2 Flex, 3 FCP batch list; none for other kinds or
  // readers not registered.
  virtual StreamsLib* Factory(int kind);
  // 3 without a readable path, or when no reader serves its extension. The
  // reason a reader refuses the file is then answered to a
  // StreamsDataEditStatus query (overall text, key 0).
  virtual StreamsErr ReadEdl(StreamsDataEdl& edl);
  virtual StreamsErr WriteEdl(StreamsDataEdl& edl);

  static const char* const kReaderClasses[kKinds];

private:
  StreamsDataEdlFeatures m_formats;
  StreamsDataFile m_file;
  StreamsPath m_refusal;
  VyxLock m_lock;
};
