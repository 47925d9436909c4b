// File classes that complete the clip's list without reading or writing:
// they register no file type, open only without a direction (or, for the
// movie and reference toolkits, only once their toolkit is initialised,
// which nothing does) and refuse every read and write.
#pragma once

#include "streamsfile.h"

class DynlibIpp;

// Process-wide flag of an outside toolkit; nothing sets it.
class StreamsQtInit {
public:
  virtual ~StreamsQtInit() {}
  bool QueryInitialized() const { return m_initialized; }

private:
  bool m_initialized = false;
};

class StreamsMcRefInit {
public:
  virtual ~StreamsMcRefInit() {}
  bool QueryInitialized() const { return m_initialized; }

private:
  bool m_initialized = false;
};

extern StreamsQtInit gQtInit;
extern StreamsMcRefInit gMcRefInit;

class StreamsFileQt : public StreamsFile {
public:
  StreamsFileQt();
  ~StreamsFileQt() override;
  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override { return 3; }
  StreamsErr OpenWrite() override { return 5; }
  StreamsErr CloseRead() override { return 0; }
  StreamsErr CloseWrite() override { return 3; }
  StreamsErr Read(StreamsData&) override { return 3; }
  StreamsErr Write(StreamsData&) override { return 3; }
  StreamsErr ReadAudio(void*, unsigned long long, void*, int, int) { return 3; }
  StreamsErr WriteBlipCache() { return 3; }
};

class StreamsFileMcRef : public StreamsFile {
public:
  StreamsFileMcRef();
  ~StreamsFileMcRef() override;
  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override { return 3; }
  StreamsErr OpenWrite() override { return 5; }
  StreamsErr CloseRead() override { return 0; }
  StreamsErr CloseWrite() override { return 0; }
  StreamsErr Read(StreamsData&) override { return 3; }
  StreamsErr Write(StreamsData&) override { return 3; }
  StreamsErr ReadAudio(void*, unsigned long long, void*, int, int) { return 3; }
};

class StreamsRedState {
public:
  DynlibIpp* binder = nullptr;
};

class StreamsFileRed : public StreamsFile {
public:
  StreamsFileRed();
  ~StreamsFileRed() override;
  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override { return 3; }
  StreamsErr OpenWrite() override { return 5; }
  StreamsErr CloseRead() override { return 0; }
  StreamsErr CloseWrite() override { return 0; }
  StreamsErr Read(StreamsData&) override { return 3; }
  StreamsErr Write(StreamsData&) override { return 3; }
  // Whether the image-primitive library is held loaded.
  bool QueryBinderLoaded() const;

private:
  void ReleaseBinder();
  StreamsRedState* m_state;
};
