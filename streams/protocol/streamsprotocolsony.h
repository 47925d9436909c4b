// A VTR over RS-422 in the 9-pin remote protocol, byte by byte through the
// I/O endpoint at slot 1: transport commands from control records, the
// deck's time and status, edit and capture set-up. Every call is a complete
// request and reply; a deck that sends nothing fails the reply check.
#pragma once

#include <cstdint>

#include "streamsprotocol.h"

class StreamsProtocolSony : public StreamsProtocol {
public:
  enum { kMaxData = 15, kMaxFrame = 18, kMaxLine = 2 * kMaxFrame };
  // Availability codes written by CheckDeviceAvailability.
  enum {
    kReady = 0,
    kLocal = 1,
    kTapeOut = 2,
    kTapeError = 4,
    kHardError = 5,
    kNoStatus = 6,
  };

  StreamsProtocolSony();
  ~StreamsProtocolSony() override;

  StreamsErr Query(StreamsData& data) override;
  using StreamsProtocol::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  // One frame out, one reply in: 0, 4 (more than 15 data bytes), 5 (no
  // endpoint), 7 (no reply, a short one or a wrong checksum), or the
  // endpoint's failure. replyData must hold 15 bytes; any out may be null.
  virtual StreamsErr Command(int group, int second, const uint8_t* data, unsigned int count, int* replyGroup,
                             int* replySecond, uint8_t* replyData, unsigned int* replyCount);
  virtual void ConvertTimeDataFormatToHmsf(const uint8_t time[4], bool& drop, uint32_t& hours, uint32_t& minutes,
                                           uint32_t& seconds, uint32_t& frames);
  virtual void ConvertHmsfToTimeDataFormat(bool drop, uint32_t hours, uint32_t minutes, uint32_t seconds,
                                           uint32_t frames, uint8_t time[4]);
  virtual StreamsErr QueryDrop(bool& drop);
  virtual StreamsErr SetupEdit(int mode);
  virtual StreamsErr SetupCapture(int mode);
  virtual StreamsErr CheckDeviceAvailability(int& code);

private:
  StreamsErr Send(int group, int second, const uint8_t* data = nullptr, unsigned int count = 0);
  StreamsErr DeviceTimeBase(VyxTimeBase& base);
  StreamsErr Cue(long long frame, const VyxTimeBase& base);
  StreamsErr PresetTime(int second, long long frame, const VyxTimeBase& base, bool drop);
  StreamsErr ReadTime(StreamsData& control);
  StreamsErr Step(long long frames);
};
