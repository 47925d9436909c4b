// The module base of the media framework: numbered connection slots guarded
// by the module's own lock, logging through the module in slot 0, and the
// default answers of every module operation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "streamsbase.h"

class StreamsData;
class StreamsLib;
class VyxLock;

// One connection slot: a borrowed module pointer, null when empty.
class LibPointer {
public:
  LibPointer() : m_lib(nullptr) {}
  explicit LibPointer(StreamsLib* lib) : m_lib(lib) {}
  LibPointer(const LibPointer& other) = default;
  LibPointer& operator=(const LibPointer& other) = default;
  ~LibPointer() { m_lib = nullptr; }

  StreamsLib* Get() const { return m_lib; }

private:
  StreamsLib* m_lib;
};

class StreamsLibState {
public:
  StreamsLibState() : stampCounter(0) {}

  std::vector<LibPointer> connections;
  std::atomic<int32_t> stampCounter;  // lines sent by LogWithStamp
};

#define STREAMS_PRINTF(f, a) __attribute__((format(printf, f, a)))

class StreamsLib : public StreamsBase {
public:
  enum { kLogSize = 4096 };

  StreamsLib();
  ~StreamsLib() override;
  StreamsLib(const StreamsLib&) = delete;
  StreamsLib& operator=(const StreamsLib&) = delete;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  virtual StreamsErr Open();
  // Set of the record(s), then Open(); the first non-zero result ends it.
  virtual StreamsErr Open(StreamsData& data);
  virtual StreamsErr Open(StreamsData& first, StreamsData& second);
  virtual StreamsErr Close();
  virtual StreamsErr Read(StreamsData& data);
  // Writes every child of a frame through this module's own Write and
  // answers the last result; any other record answers 3.
  virtual StreamsErr Write(StreamsData& data);
  virtual StreamsErr Do(StreamsData& in, StreamsData& out);
  virtual StreamsErr SetSEH(StreamsData& data);
  virtual StreamsErr QuerySEH(StreamsData& data);
  virtual StreamsErr ReadSEH(StreamsData& data);
  virtual StreamsErr WriteSEH(StreamsData& data);
  virtual StreamsErr DoSEH(StreamsData& in, StreamsData& out);
  // The module is borrowed: never copied, never deleted by this module.
  virtual StreamsErr Connect(StreamsLib& lib, unsigned int slot);
  // 3 for a slot beyond the table, else 0.
  virtual StreamsErr Disconnect(unsigned int slot);
  virtual StreamsLib* QueryConnect(unsigned int slot);
  // Sends the formatted text to the Write of the module in slot 0.
  virtual void Log(const char* format, ...) STREAMS_PRINTF(2, 3);
  // "[n] [id] [ms:t] text\n" to the sink; n counts the lines sent.
  virtual void LogWithStamp(const char* format, ...) STREAMS_PRINTF(2, 3);
  virtual void LogWithTimeAndData(const char* format, long long time, StreamsData& data, ...);
  // Hexadecimal bytes, sixteen to a line.
  virtual void Dump(void* address, long long size);
  // The first module after slot 0 whose id contains the text.
  virtual StreamsLib* QueryConnectedIo(const char* type);

  StreamsErr Initialize() { return 0; }
  void Finalize() {}

  // The millisecond clock of LogWithStamp; null restores the system clock.
  static void SetLogClock(int64_t (*clock)());

protected:
  // Sends one finished text to the sink in slot 0; false when there is none.
  bool SendToSink(const char* text, size_t length);

  StreamsLibState* m_libState;
  VyxLock* m_lock;
};
