// Bridges from the protocol modules to the deck-control engine: the engine
// drives the VTR and exchanges its bytes through the bridge's slot-1
// endpoint; control records become engine command blocks and the engine's
// answers become control, status and settings records. The engine keeps
// one channel per process: while one bridge is open, a second is refused.
#pragma once

#include <atomic>
#include <cstdint>

#include "mediacmd.h"
#include "streamsprotocol.h"
#include "vyxlock.h"
#include "vyxthread.h"

class StreamsProtocolQuenbarCommon : public StreamsProtocol {
public:
  StreamsProtocolQuenbarCommon();
  ~StreamsProtocolQuenbarCommon() override;

  StreamsErr Query(StreamsData& data) override;
  using StreamsProtocol::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  virtual StreamsErr Configure();
  virtual StreamsErr SetupEdit(int mode);
  virtual StreamsErr SetupCapture(int mode);
  // The deck's state: 0 ready, 1 local, 2 no tape, 5 an engine failure, 6
  // no answer. Any state but ready answers 20.
  virtual StreamsErr CheckDeviceAvailability(unsigned int& code);

  // The engine's serial port, through the slot-1 endpoint; 1 success, 0 failure.
  uint32_t SerialOpen();
  uint32_t SerialClose();
  uint32_t SerialFlush(int receive, int transmit);
  uint32_t SerialRead(uint8_t* bytes, uint32_t count, uint32_t* received);
  uint32_t SerialWrite(uint8_t* bytes, uint32_t count, uint32_t* sent);

  // Engine time-code types and time bases.
  static uint32_t ExpectedType(float framesPerSecond, bool drop);
  static bool TypeToTimeBase(uint32_t type, VyxTimeBase& base, bool& drop);

protected:
  static void DefaultBlock(MEDIACMD& cmd);
  uint32_t Send(MEDIACMD& cmd);
  uint32_t SetValue(MEDIACMD& cmd, uint32_t code, uint32_t value);
  uint32_t GetValue(MEDIACMD& cmd, uint32_t code);
  // Hooks of the bridge with a refresh thread.
  virtual void Opened() {}
  virtual void Closing() {}
  virtual bool WriteMore(StreamsData& control, long long command, StreamsErr& result);

  int64_t m_channel;
  std::atomic<StreamsLib*> m_endpoint;
  VyxLock* m_lock;

private:
  StreamsErr ReadStatus(StreamsData& control);
  StreamsErr QueryStatus(StreamsData& status);
  bool m_holdsEngine;
  // The engine's time-code type was read again once the deck answered.
  bool m_typeReadFromDeck = false;
};

class StreamsProtocolQuenbar : public StreamsProtocolQuenbarCommon {
public:
  StreamsProtocolQuenbar();
  ~StreamsProtocolQuenbar() override;
};

// The bridge that keeps the engine's cached deck time, mode and device
// state current from a refresh thread of its own while it is open.
class StreamsProtocolQuenbar2 : public StreamsProtocolQuenbarCommon {
public:
  enum { kRun = 0, kPause = 1, kStop = 2 };

  StreamsProtocolQuenbar2();
  ~StreamsProtocolQuenbar2() override;

  static void DoRefreshEntry(VyxThread* thread, void* context);
  void DoRefreshThread();
  long long GetFrameRate();

  bool QueryRunning() const { return m_running.load(); }
  bool QueryPrimed() const { return m_primed.load(); }

protected:
  void Opened() override;
  void Closing() override;
  bool WriteMore(StreamsData& control, long long command, StreamsErr& result) override;

private:
  VyxThread m_thread;
  std::atomic<int32_t> m_refresh;
  std::atomic<bool> m_running;
  std::atomic<bool> m_primed;
};
