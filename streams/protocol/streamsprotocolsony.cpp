/*
 * Drives a tape deck over a serial line by turning control records into request frames and
 * decoding the frames that come back. Write, Read and Query pick an operation from the record's
 * type and command number, helpers build the data bytes, and each exchange with the deck goes
 * through Command, which adds the checksum and waits for a matching answer. Times cross the line
 * as four BCD bytes and are converted to and from frame numbers with VyxTimeCode, using the deck's
 * own drop-frame flag. Edit and protocol settings come from m_edit and m_protocol, so these must
 * be filled before a command that depends on them.
 */
#include "streamsprotocolsony.h"

#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "vyxsystemtime.h"
#include "vyxtimecode.h"

namespace {

// One bit of the deck's status reply and what it reports. Query writes transport and status to the
// record together, and only when transport is not -1, so the status value of a row with -1 has no
// effect.
struct StatusRow {
  const char* text;
  int byte;
  uint8_t mask;
  // False makes a clear bit the match: "Remote" shares its bit with "Local", so one of the two is
  // reported whenever byte 0 arrived.
  bool whenSet;
  int transport;  // key 4, -1 for none
  int status;     // key 5
};

// Row order matters twice: texts are stored in this order, and of several matching rows with a
// transport value the last one wins. With byte 1 at 0x30 both Stop and Eject match, and Eject's
// pair 2, 2 replaces Stop's 2, 0.
const StatusRow kStatusTable[] = {
    {"Cassette Out", 0, 0x20, true, 1, 2},   {"Tape Trouble", 0, 0x08, true, 1, 0},
    {"Hard Error", 0, 0x04, true, 1, 0},     {"Local", 0, 0x01, true, -1, 0},
    {"Remote", 0, 0x01, false, -1, 0},       {"Standby On", 1, 0x80, true, -1, 0},
    {"Tension Release", 1, 0x40, true, -1, 0}, {"Stop", 1, 0x20, true, 2, 0},
    {"Eject", 1, 0x10, true, 2, 2},          {"Rew", 1, 0x08, true, -1, 0},
    {"FFwd", 1, 0x04, true, -1, 0},          {"Rec", 1, 0x02, true, 4, 0},
    {"Play", 1, 0x01, true, 3, 0},           {"Servo Lock", 2, 0x80, true, -1, 0},
    {"Tso", 2, 0x40, true, -1, 0},           {"Shuttle", 2, 0x20, true, -1, 0},
    {"Jog", 2, 0x10, true, -1, 0},           {"Var", 2, 0x08, true, -1, 0},
    {"Tape Direction", 2, 0x04, true, -1, 0}, {"Still", 2, 0x02, true, -1, 0},
    {"Cue Up Complete", 2, 0x01, true, -1, 0}, {"Auto Mode", 3, 0x80, true, -1, 0},
    {"Out", 3, 0x02, true, -1, 0},           {"In", 3, 0x01, true, -1, 0},
    {"Select EE On", 4, 0x80, true, -1, 0},  {"Full EE On", 4, 0x40, true, -1, 0},
    {"Edit", 4, 0x10, true, -1, 0},          {"Preroll", 4, 0x01, true, -1, 0},
    {"Insert", 5, 0x40, true, -1, 0},        {"Assemble", 5, 0x20, true, -1, 0},
    {"Video", 5, 0x10, true, -1, 0},         {"Time Code", 5, 0x04, true, -1, 0},
    {"Audio CH2", 5, 0x02, true, -1, 0},     {"Audio CH1", 5, 0x01, true, -1, 0},
    {"End Of Tape", 8, 0x10, true, -1, 0},   {"Color Frame Lock", 8, 0x08, true, -1, 0},
    {"Rec Inhibit", 8, 0x01, true, -1, 0},
};

// The cases mirror the availability codes in the header; kNoStatus has no case of its own and gets
// the default text.
const char* AvailabilityText(int code) {
  switch (code) {
    case 0: return "Ok";
    case 1: return "Device is local";
    case 2: return "Device tape out";
    case 4: return "Device tape error";
    case 5: return "Device hard error";
    default: return "Unknown error";
  }
}

uint32_t FromBcd(uint8_t b) { return (b >> 4) * 10u + (b & 0x0F); }
// Every digit of the time data, its flag bits aside, is 0 to 9.
bool IsBcdTime(const uint8_t time[4]) {
  const uint8_t masks[4] = {0x3F, 0x7F, 0x7F, 0x3F};
  // The masks drop the flag bits first, so 0x52 in the frames byte is checked as 12. Only digits
  // are checked, not ranges: 0x79 seconds would pass.
  for (int i = 0; i < 4; ++i)
    if ((time[i] & masks[i] & 0x0F) > 9 || (time[i] & masks[i]) >> 4 > 9) return false;
  return true;
}
// 59 becomes 0x59. The argument has to be below 100, since 100 would put ten in the upper digit.
uint8_t ToBcd(uint32_t v) { return static_cast<uint8_t>(v % 10 + (v / 10) * 16); }

// The buffer carries the address of the caller's bytes as an integer, so they must stay alive
// until the call returns. The byte count is handed back even when the endpoint reports a failure.
StreamsErr Transfer(StreamsLib* io, bool write, uint8_t* bytes, unsigned int count, long long* done) {
  StreamsDataBuffer buffer;
  buffer.SetType(StreamsDataBuffer::kAddress, static_cast<long long>(reinterpret_cast<intptr_t>(bytes)));
  buffer.SetType(StreamsDataBuffer::kSize, static_cast<long long>(count));
  StreamsErr r = write ? io->Write(buffer) : io->Read(buffer);
  if (done) *done = buffer.QueryInt64(StreamsDataBuffer::kBytesDone);
  return r;
}

}  // namespace

StreamsProtocolSony::StreamsProtocolSony() {}

StreamsProtocolSony::~StreamsProtocolSony() {}

StreamsErr StreamsProtocolSony::Open() { return StreamsProtocol::Open(); }
StreamsErr StreamsProtocolSony::Close() { return StreamsProtocol::Close(); }

namespace {

// Whether a reply frame can be the answer to a command of the group and
// second byte: one of another kind is an earlier command's, come after that
// command gave up waiting. A refusal answers anything; so does any reply to
// a group without a rule here.
bool Answers(int group, int second, const uint8_t* reply) {
  // A refusal has to pass for every group, or Command would skip it as a late reply and go on
  // waiting for an answer that is not coming.
  if (reply[0] == 0x11 && reply[1] == 0x12) return true;
  const bool ack = reply[0] == 0x10 && reply[1] == 0x01;
  switch (group) {
    case 0: return second == 0x11 ? reply[0] == 0x12 && reply[1] == 0x11 : ack;
    case 2:
    case 4: return ack;
    case 6:
      if ((reply[0] >> 4) != 7) return false;
      // The time senses answer with the kind of time data they found (the
      // in and out points, 10 to 13, are other senses' answers).
      if (second == 0x0A || second == 0x0C) return reply[1] < 0x20 && (reply[1] & 0xFC) != 0x10;
      // Other senses echo their own second byte: a 61 20 request is answered by 7x 20, x being the
      // number of data bytes.
      return reply[1] == second;
    default: return true;
  }
}

}  // namespace

StreamsErr StreamsProtocolSony::Command(int group, int second, const uint8_t* data, unsigned int count,
                                        int* replyGroup, int* replySecond, uint8_t* replyData,
                                        unsigned int* replyCount) {
  // The data count travels in the low four bits of the first byte, so a larger one is turned down
  // before anything is sent.
  if (count > kMaxData) return 4;
  uint8_t frame[kMaxFrame] = {};
  frame[0] = static_cast<uint8_t>((group & 0x0F) << 4 | count);
  frame[1] = static_cast<uint8_t>(second);
  if (count) std::memcpy(frame + 2, data, count);
  uint8_t sum = 0;
  // The checksum is the low byte of the sum of all bytes before it: 61 0C 03 is followed by 70.
  for (unsigned int i = 0; i < 2 + count; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  frame[2 + count] = sum;
  StreamsLib* io = QueryConnect(1);
  if (!io) return 5;
  StreamsErr r = Transfer(io, true, frame, count + 3, nullptr);
  if (r != 0) return r;

  // The reply is the first whole frame with a good checksum on the line
  // that can answer the command: bytes in front of it (a stray byte, the
  // rest or the whole of an earlier reply) are dropped, so that they cost no
  // more than the command they met.
  uint8_t line[kMaxLine] = {};
  size_t have = 0;
  bool quiet = false;
  // Reads until the line holds want bytes. It asks for no more than are missing, so bytes beyond
  // the current frame are left unread. A read that brings nothing sets quiet, after which only
  // bytes already received are examined.
  auto fill = [&](size_t want) {
    while (have < want && !quiet) {
      long long got = 0;
      r = Transfer(io, false, line + have, static_cast<unsigned int>(want - have), &got);
      if (r != 0) return false;
      if (got <= 0) quiet = true;
      have += static_cast<size_t>(got > 0 ? got : 0);
    }
    return have >= want;
  };
  size_t at = 0;
  bool whole = false, valid = false;
  // Tries each received byte as the start of a frame. With 7F 10 01 11 on the line, 7F announces
  // 18 bytes and the line goes quiet; the next start finds 10 01 with checksum 11, a good
  // acknowledgement.
  for (size_t start = 0; start + 2 <= kMaxLine && !valid; ++start) {
    const bool header = fill(start + 2);
    if (r != 0) return r;
    if (!header) break;
    // One byte each for header, second byte and checksum, plus the data count: 3 to 18 in all.
    const size_t length = (line[start] & 0x0F) + 3u;
    if (start + length > kMaxLine || !fill(start + length)) {
      if (r != 0) return r;
      continue;  // a frame longer than the line holds: the header was no header
    }
    uint8_t check = 0;
    for (size_t i = start; i + 1 < start + length; ++i) check = static_cast<uint8_t>(check + line[i]);
    valid = check == line[start + length - 1];
    if (valid && !Answers(group & 0x0F, second & 0xFF, line + start)) {
      // An earlier command's reply, late: the answer follows it.
      valid = false;
      // Jumps to the last byte of the late frame; the loop's own increment then lands on the first
      // byte after it.
      start += length - 1;
      continue;
    }
    // Keeps the first whole frame as a fallback for the out values and lets a later one replace it
    // only if its checksum is good.
    if (valid || !whole) at = start;
    whole = true;
  }
  // The out values are filled before the result is decided, so a refusal still hands its error
  // byte to the caller. After an endpoint failure they are not touched at all, which is why
  // callers initialise them.
  const uint8_t* reply = line + at;
  const unsigned int n = reply[0] & 0x0F;
  if (replyGroup) *replyGroup = reply[0] >> 4;
  if (replySecond) *replySecond = reply[1];
  if (replyData) std::memcpy(replyData, reply + 2, n);
  if (replyCount) *replyCount = n;
  // A deck that sent nothing, less than a whole frame or no frame that adds
  // up gave no reply.
  if (!valid) return 7;
  // A negative acknowledgement (11 12 error) means the deck refused the command.
  return reply[0] == 0x11 && reply[1] == 0x12 ? 7 : 0;
}

StreamsErr StreamsProtocolSony::Send(int group, int second, const uint8_t* data, unsigned int count) {
  return Command(group, second, data, count, nullptr, nullptr, nullptr, nullptr);
}

// The bytes run from frames to hours, low unit first. The masks strip flag bits before the digits
// are read: a frames byte of 0x52 gives frame 12 with drop set.
void StreamsProtocolSony::ConvertTimeDataFormatToHmsf(const uint8_t time[4], bool& drop, uint32_t& hours,
                                                      uint32_t& minutes, uint32_t& seconds, uint32_t& frames) {
  frames = FromBcd(time[0] & 0x3F);
  seconds = FromBcd(time[1] & 0x7F);
  minutes = FromBcd(time[2] & 0x7F);
  hours = FromBcd(time[3] & 0x3F);
  drop = false;
  if (time[0] & 0x40) drop = true;
}

void StreamsProtocolSony::ConvertHmsfToTimeDataFormat(bool, uint32_t hours, uint32_t minutes, uint32_t seconds,
                                                      uint32_t frames, uint8_t time[4]) {
  time[0] = ToBcd(frames);
  time[1] = ToBcd(seconds);
  time[2] = ToBcd(minutes);
  time[3] = ToBcd(hours);
}

// Asks for the current time just to see the drop flag in its frames byte. An answer of another
// group or with fewer than four data bytes leaves drop false.
StreamsErr StreamsProtocolSony::QueryDrop(bool& drop) {
  drop = false;
  const uint8_t t = 0x03;
  int group = 0;
  uint8_t data[kMaxData] = {};
  unsigned int n = 0;
  StreamsErr r = Command(6, 0x0C, &t, 1, &group, nullptr, data, &n);
  if (group == 7 && n >= 4) drop = (data[0] & 0x40) != 0;
  return r;
}

// Reduces the first status byte to one code. The code stays kNoStatus when the deck gives no
// usable status, including the case of an empty status reply, where the result is still 0.
StreamsErr StreamsProtocolSony::CheckDeviceAvailability(int& code) {
  code = kNoStatus;
  const uint8_t from = 0x0F;
  int group = 0;
  uint8_t data[kMaxData] = {};
  unsigned int n = 0;
  StreamsErr r = Command(6, 0x20, &from, 1, &group, nullptr, data, &n);
  if (r != 0) return r;
  if (group != 7 || n < 1) return 0;
  const uint8_t s = data[0];
  code = kReady;
  // The tests run in order of precedence: a byte of 0x21, local and without a tape, is reported as
  // kLocal.
  if (s & 0x01)
    code = kLocal;
  else if (s & 0x20)
    code = kTapeOut;
  else if (s & 0x08)
    code = kTapeError;
  else if (s & 0x04)
    code = kHardError;
  // 0x2D is the union of the four bits tested above, so 20 is returned exactly when code is not
  // kReady.
  return (s & 0x2D) ? 20 : 0;
}

StreamsErr StreamsProtocolSony::SetupCapture(int) {
  int code = 0;
  return CheckDeviceAvailability(code);
}

// Sends one edit point as a time. The caller passes drop in, so that a series of presets shares a
// single query and one way of counting.
StreamsErr StreamsProtocolSony::PresetTime(int second, long long frame, const VyxTimeBase& base, bool drop) {
  uint32_t h = 0, m = 0, s = 0, f = 0;
  VyxTimeCode(static_cast<uint32_t>(frame)).QueryHmsf(h, m, s, f, base, drop);
  uint8_t time[4];
  ConvertHmsfToTimeDataFormat(drop, h, m, s, f, time);
  return Send(4, second, time, 4);
}

// Loads the edit into the deck and then starts it. Each step returns on failure, so the start
// command is not reached with only part of the presets accepted.
StreamsErr StreamsProtocolSony::SetupEdit(int mode) {
  int code = 0;
  StreamsErr r = CheckDeviceAvailability(code);
  // Mode 1 needs nothing but an available deck.
  if (r != 0 || mode == 1) return r;
  const VyxTimeBase base(static_cast<Vyx_FrameRate>(m_edit.QueryInt32(StreamsDataEdit::kFrameRateCode)));
  bool drop = false;
  QueryDrop(drop);
  const uint8_t preroll[4] = {0x00, static_cast<uint8_t>(m_edit.QueryInt64(StreamsDataEdit::kPreroll)), 0x00, 0x00};
  if ((r = Send(4, 0x31, preroll, 4)) != 0) return r;
  const long long in = m_edit.QueryInt64(StreamsDataEdit::kEditValue1), out = m_edit.QueryInt64(StreamsDataEdit::kEditValue2);
  if ((r = PresetTime(0x14, in, base, drop)) != 0) return r;
  // The in point goes out twice, as does the out point below, because the protocol keeps separate
  // audio in and out points.
  if ((r = PresetTime(0x16, in, base, drop)) != 0) return r;
  if ((r = PresetTime(0x15, out, base, drop)) != 0) return r;
  if ((r = PresetTime(0x17, out, base, drop)) != 0) return r;
  const long long channels = m_edit.QueryInt64(StreamsDataEdit::kTrackBits);
  uint8_t preset[2];
  // The bits match byte 5 of the status table: 0x40 insert, 0x20 assemble, 0x10 video, 0x04 time
  // code. Track bits of 7 in mode 2 give 0x54 here and 0x03 in the next byte.
  preset[0] = static_cast<uint8_t>(0x04 | (mode == 2 ? 0x40 : 0x20) | ((channels & 1) ? 0x10 : 0));
  // Bit 0 of the track bits is video, so the shift moves the first audio track to bit 0.
  preset[1] = static_cast<uint8_t>((channels >> 1) & 0xFF);
  if ((r = Send(4, 0x30, preset, 2)) != 0) return r;
  // The flag chooses the protocol's preview (0x40) over its real auto edit (0x42).
  if (mode == 2 || mode == 3) return Send(2, m_edit.QueryBool(StreamsDataEdit::kEditFlag) ? 0x40 : 0x42);
  return r;
}

StreamsErr StreamsProtocolSony::Cue(long long frame, const VyxTimeBase& base) {
  bool drop = false;
  // The deck's counting decides the time sent: at 30000/1001, frame 1800 is 00:01:00:00 without
  // drop and 00:01:00:02 with it.
  QueryDrop(drop);
  uint32_t h = 0, m = 0, s = 0, f = 0;
  VyxTimeCode(static_cast<uint32_t>(frame)).QueryHmsf(h, m, s, f, base, drop);
  uint8_t time[4];
  ConvertHmsfToTimeDataFormat(drop, h, m, s, f, time);
  return Send(2, 0x31, time, 4);
}

// Moves relative to the current position by cueing to an absolute one. From frame 500, a step of
// -1 cues to 499.
StreamsErr StreamsProtocolSony::Step(long long frames) {
  // The position is read before the deck is touched; if that fails, no motion command is sent.
  StreamsDataControl now(StreamsDataControl::kCommand, 4LL);
  StreamsErr r = Read(now);
  if (r != 0) return r;
  const uint8_t still = 0x00;
  // A jog at speed 0 brings the tape to a still picture; the sign of the step only picks the
  // direction of that command.
  if ((r = Send(2, frames > 0 ? 0x11 : 0x21, &still, 1)) != 0) return r;
  StreamsDataControl cue(StreamsDataControl::kCommand, 1LL);
  cue.SetType(StreamsDataControl::kValue, now.QueryInt64(StreamsDataControl::kValue) + frames);
  return Write(cue);
}

StreamsErr StreamsProtocolSony::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataControl")) return 3;
  switch (data.QueryInt64(StreamsDataControl::kCommand)) {
    case 1: return Cue(data.QueryInt64(StreamsDataControl::kValue), data.QueryTimeBase(StreamsDataControl::kTimeBase));
    case 7: return Send(2, 0x01);
    case 12: return Send(2, 0x00);
    case 13: return Send(2, 0x02);
    case 14: {
      const long long mode = m_edit.QueryInt64(StreamsDataEdit::kOperation);
      // Modes 4 and 5 only check that the deck is available, 1 to 3 prepare an edit, and any other
      // value succeeds without sending anything.
      if (mode == 4 || mode == 5) return SetupCapture(static_cast<int>(mode));
      if (mode >= 1 && mode <= 3) return SetupEdit(static_cast<int>(mode));
      return 0;
    }
    case 16: return Send(2, 0x0F);
    case 17: return Send(2, 0x20);
    case 18: return Send(2, 0x10);
    case 19: return Step(data.QueryInt64(StreamsDataControl::kValue));
    case 20: {
      const long long speed = data.QueryInt64(StreamsDataControl::kSpeed);
      // Scales the magnitude so that 100 becomes 64 and 50 becomes 32. The result must fit one
      // data byte, so 400, which gives 256, is held at 255. The sign is carried by the choice of
      // command below.
      int32_t v = static_cast<int32_t>(static_cast<int32_t>(speed < 0 ? -speed : speed) * 64 / 100);
      if (v < 0) v = 0;
      if (v > 255) v = 255;
      const uint8_t value = static_cast<uint8_t>(v);
      return Send(2, speed > 0 ? 0x13 : 0x23, &value, 1);
    }
    default: return 3;
  }
}

StreamsErr StreamsProtocolSony::ReadTime(StreamsData& control) {
  // Cleared first, so a failed read does not leave an older position in the record.
  control.SetType(StreamsDataControl::kValue, 0LL);
  const long long source = m_protocol.QueryInt64(StreamsDataProtocolSetting::kTimecodeSource);
  const uint8_t t = source == 0 ? 0x01 : source == 1 ? 0x02 : 0x03;
  int group = 0;
  uint8_t data[kMaxData] = {};
  unsigned int n = 0;
  StreamsErr r = Command(6, 0x0C, &t, 1, &group, nullptr, data, &n);
  // Time data that is not BCD is no reply.
  if (group == 7 && n >= 4 && !IsBcdTime(data)) {
    r = 7;
  } else if (group == 7 && n >= 4) {
    bool drop = false;
    uint32_t h, m, s, f;
    ConvertTimeDataFormatToHmsf(data, drop, h, m, s, f);
    VyxTimeCode code;
    // The time base comes from the caller's record, so the same deck time gives another frame
    // number under another base.
    code.SetHmsf(h, m, s, f, control.QueryTimeBase(StreamsDataControl::kTimeBase), drop);
    control.SetType(StreamsDataControl::kValue, static_cast<long long>(code.QueryFrame()));
  }
  return r;
}

StreamsErr StreamsProtocolSony::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataControl")) return 3;
  // Taken before the exchange with the deck, so the host time marks the moment of the request and
  // not the end of the reply.
  const uint64_t counter = VyxTime::GetSystemCounter();
  StreamsErr r = 3;
  switch (data.QueryInt64(StreamsDataControl::kCommand)) {
    case 6: {
      int code = kNoStatus;
      // The result is dropped on purpose of this command: an unavailable deck is an answer here,
      // told through the code and text, and the read succeeds.
      CheckDeviceAvailability(code);
      data.SetType(StreamsDataControl::kStatusCode, static_cast<long long>(code));
      StreamsPath text(AvailabilityText(code));
      data.SetType(StreamsDataControl::kStatusText, text);
      r = 0;
      break;
    }
    case 4: r = ReadTime(data); break;
    default: break;
  }
  const double frequency = static_cast<double>(VyxTime::GetSystemFrequency());
  // Ticks divided by ticks per second, in microseconds. It is stored for unsupported commands too,
  // which still return 3.
  data.SetType(StreamsDataControl::kHostTime, static_cast<long long>(static_cast<double>(counter) / frequency * 1000000.0));
  return r;
}

// Derives the rate from the deck's device type reply. A reply without exactly two data bytes
// returns 3, which Query treats as "rate unknown" and not as a failure.
StreamsErr StreamsProtocolSony::DeviceTimeBase(VyxTimeBase& base) {
  int group = 0;
  uint8_t data[kMaxData] = {};
  unsigned int n = 0;
  StreamsErr r = Command(0, 0x11, nullptr, 0, &group, nullptr, data, &n);
  if (r != 0) return r;
  if (n != 2) return 3;
  switch (data[0] & 0x0F) {
    case 1: base = VyxTimeBase(25000, 1000); break;
    case 2: base = VyxTimeBase(24000, 1000); break;
    default: {
      const VyxTimeBase video = m_protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeviceTimeBase);
      // The type bits do not tell 24 from 30 here, so the configured base decides: near 23.976 or
      // 24 gives 24, anything else 30000/1001.
      base = video.IsCloseTo(24000, 1001) || video.IsCloseTo(24000, 1000) ? VyxTimeBase(24000, 1000)
                                                                           : VyxTimeBase(30000, 1001);
    }
  }
  return 0;
}

StreamsErr StreamsProtocolSony::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataProtocolStatus")) {
    VyxTimeBase base;
    if (DeviceTimeBase(base) == 0) data.SetType(StreamsDataProtocolStatus::kDeckTimeBase, base);
    data.SetType(StreamsDataProtocolStatus::kStatusTextCount, 8LL);
    const uint8_t from = 0x0F;
    uint8_t status[kMaxData] = {};
    unsigned int n = 0;
    StreamsErr r = Command(6, 0x20, &from, 1, nullptr, nullptr, status, &n);
    if (r == 0) {
      unsigned int slot = 0;
      for (const StatusRow& row : kStatusTable) {
        // A deck may send fewer status bytes than asked for; rows beyond them are skipped, so a
        // missing byte is not taken for clear bits.
        if (row.byte >= static_cast<int>(n)) continue;
        const bool set = (status[row.byte] & row.mask) != 0;
        if (set != row.whenSet) continue;
        StreamsPath text(row.text);
        // slot advances only on a match, so the texts lie without gaps from 0.
        data.SetType(StreamsDataProtocolStatus::kStatusText, text, slot++);
        if (row.transport >= 0) {
          data.SetType(StreamsDataProtocolStatus::kTransportState, static_cast<long long>(row.transport));
          data.SetType(StreamsDataProtocolStatus::kStatusCode, static_cast<long long>(row.status));
        }
      }
    }
    return r;
  }
  if (data.IsSameId("StreamsDataProtocolSetting")) {
    StreamsErr r = 0;
    // Asks the deck only when this setting is on; otherwise the stored settings are handed out
    // without any traffic on the line.
    if (m_protocol.QueryBool(StreamsDataProtocolSetting::kTimeBaseFromDeck)) {
      VyxTimeBase base;
      r = DeviceTimeBase(base);
      if (r == 0) {
        m_protocol.SetType(StreamsDataProtocolSetting::kDeckTimeBase, base);
        bool drop = false;
        QueryDrop(drop);
        m_protocol.SetType(StreamsDataProtocolSetting::kDropFrame, drop ? 1LL : 0LL);
      } else if (r == 3) {
        r = 0;  // a reply of another kind
      }
    }
    data.Copy(m_protocol, data);
    return r;
  }
  return StreamsProtocol::Query(data);
}
