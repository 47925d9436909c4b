/*
 * Drives a tape deck by filling MEDIACMD blocks, sending them and unpacking the answer left in the
 * same block. Open claims the engine and hands it serial callbacks, which carry the deck's bytes
 * through m_endpoint. Read, Write and Query then run one at a time under m_lock and answer 3 while
 * m_endpoint is null. StreamsProtocolQuenbar2 adds a thread that sends refresh commands without
 * that lock, so Close ends the thread before it closes the channel.
 */
#include "streamsprotocolquenbar.h"

#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "vyxsystemtime.h"
#include "vyxvideoformat.h"
#include "zorvoext.h"

namespace {

// Marks a block field as not given, and is also what a value request returns when there is no
// answer.
constexpr uint32_t kNoValue = 0xFFFFFFFFu;
constexpr uint32_t kForce = 0x80000000u;

// Value codes of the engine settings the bridges use.
enum : uint32_t {
  kTcSource = 7,
  kTcType = 8,
  kInPoint = 11,
  kOutPoint = 13,
  kPreroll = 17,
  kAutoMode = 19,
  kEditMode = 109,
  kSignalFormat = 900,
  kLocalMode = 1000,
  kHwPort = 1016,
};

// The bridge that holds the engine's one channel in this process.
std::atomic<StreamsProtocolQuenbarCommon*> g_engineHolder{nullptr};

// Open passes its own StreamsProtocolQuenbarCommon pointer as the context; the cast back is valid
// only for that same type.
StreamsProtocolQuenbarCommon* Bridge(void* context) { return static_cast<StreamsProtocolQuenbarCommon*>(context); }
uint32_t callSerialOpen(void* c) { return Bridge(c)->SerialOpen(); }
uint32_t callSerialClose(void* c) { return Bridge(c)->SerialClose(); }
uint32_t callSerialFlush(void* c, int r, int t) { return Bridge(c)->SerialFlush(r, t); }
uint32_t callSerialRead(void* c, uint8_t* b, uint32_t n, uint32_t* got) { return Bridge(c)->SerialRead(b, n, got); }
uint32_t callSerialWrite(void* c, uint8_t* b, uint32_t n, uint32_t* sent) { return Bridge(c)->SerialWrite(b, n, sent); }

// The limit lies above 30 and below 50, so 50 and 59.94 count as high rate. For those, Write
// halves a cue position and the reads double the position they get.
bool HighRate(StreamsData& control) { return control.QueryTimeBase(StreamsDataControl::kTimeBase).GetFramesPerSecond() > 30.1f; }

struct StateText {
  unsigned int code;
  const char* text;
};
StateText TextOfMode(uint32_t mode) {
  switch (mode) {
    case 0: case 1: case 2: case 3: case 4: case 20: return {0, "Ok"};
    case 5: return {2, "Device tape out"};
    case 17: return {5, "Device hard error"};
    default: return {5, "Unknown error"};
  }
}

}  // namespace

// ---- Common bridge ------------------------------------------------------------

StreamsProtocolQuenbarCommon::StreamsProtocolQuenbarCommon()
    : m_channel(0), m_endpoint(nullptr), m_lock(new VyxLock()), m_holdsEngine(false) {}

StreamsProtocolQuenbarCommon::~StreamsProtocolQuenbarCommon() {
  // The engine must not call back into a destroyed bridge.
  if (m_holdsEngine) {
    m_endpoint = nullptr;
    extClose(static_cast<uint64_t>(m_channel));
    extQuit();
    g_engineHolder = nullptr;
  }
  delete m_lock;
}

// The engine writes its answer into the block, so reset it before an unrelated command; otherwise
// old flags, positions or channel masks go along. The masks start as kNoValue, which differs from
// the 0 that SetupEdit and command 36 write explicitly.
void StreamsProtocolQuenbarCommon::DefaultBlock(MEDIACMD& cmd) {
  std::memset(&cmd, 0, sizeof cmd);
  cmd.dwBlockId = MEDIACMD_BLOCKID;
  cmd.dwBlockSize = MEDIACMD_SIZE;
  cmd.dwChannel = kNoValue;
  cmd.dwCmd = 1;
  cmd.dwFlags = 0;
  cmd.lSpeed = MEDIACMD_NOSPEED;
  cmd.dwVideoChannels = kNoValue;
  cmd.dwAudioChannels = kNoValue;
  cmd.dwInfoChannels = kNoValue;
  cmd.dwSubCmd = 0;
  cmd.dwPosition = kNoValue;
  cmd.dwStart = kNoValue;
  cmd.dwEnd = kNoValue;
}

uint32_t StreamsProtocolQuenbarCommon::Send(MEDIACMD& cmd) {
  if (m_channel < 0) return EXTERR_NOT_OPEN;
  return extCmd(static_cast<uint64_t>(m_channel), &cmd);
}

// Adds its flags to those already in the block, whereas GetValue replaces them. Command,
// sub-command and position are overwritten and must be set again if the block is reused.
uint32_t StreamsProtocolQuenbarCommon::SetValue(MEDIACMD& cmd, uint32_t code, uint32_t value) {
  cmd.dwCmd = MCMD_SET_VALUE;
  cmd.dwFlags |= 0x10040;
  cmd.dwSubCmd = code;
  cmd.dwPosition = value;
  return Send(cmd);
}

uint32_t StreamsProtocolQuenbarCommon::GetValue(MEDIACMD& cmd, uint32_t code) {
  cmd.dwCmd = MCMD_GET_VALUE;
  cmd.dwFlags = 0x10040;
  cmd.dwSubCmd = code;
  return Send(cmd);
}

// Works in bands because a float rate rarely equals its nominal value: 23.98 gives 1, 25 and 50
// give 8, 29.97 and 59.94 give 4 with drop frame and 2 without. Above 60 the answer is 6, which
// Configure uses to have the type read from the deck.
uint32_t StreamsProtocolQuenbarCommon::ExpectedType(float framesPerSecond, bool drop) {
  const double f = framesPerSecond;
  if (f < 25) return 1;
  if (f < 29) return 8;
  if (f < 30) return drop ? 4 : 2;
  if (f < 59) return 8;
  if (f <= 60) return drop ? 4 : 2;
  return 6;
}

// Only the low byte counts, so 0x80000002 still reads as 2. An unknown type leaves base and drop
// untouched, which is why callers preset them.
bool StreamsProtocolQuenbarCommon::TypeToTimeBase(uint32_t type, VyxTimeBase& base, bool& drop) {
  switch (type & 0xFF) {
    case 1: base = VyxTimeBase(24000, 1000), drop = false; return true;
    case 2: base = VyxTimeBase(30000, 1001), drop = false; return true;
    case 4: base = VyxTimeBase(30000, 1001), drop = true; return true;
    case 8: case 16: base = VyxTimeBase(25000, 1000), drop = false; return true;
    case 32: case 34: base = VyxTimeBase(30000, 1001), drop = true; return true;
    case 64: base = VyxTimeBase(30000, 1000), drop = false; return true;
    default: return false;
  }
}

// ---- Serial port through the endpoint ---------------------------------------------

uint32_t StreamsProtocolQuenbarCommon::SerialOpen() {
  m_endpoint = QueryConnect(1);
  return m_endpoint.load() ? 1 : 0;
}

uint32_t StreamsProtocolQuenbarCommon::SerialClose() { return 1; }

// Ignores both arguments and drops incoming bytes by reading them, at most three reads of 3 bytes,
// so 9 in all. An empty or failed read leaves got at 0 and ends the loop.
uint32_t StreamsProtocolQuenbarCommon::SerialFlush(int, int) {
  uint8_t scratch[3];
  for (int i = 0; i < 3; ++i) {
    uint32_t got = 0;
    SerialRead(scratch, sizeof scratch, &got);
    if (got == 0) break;
  }
  return 0;
}

namespace {
// One endpoint transfer for the engine: 1 and the count when it went through.
uint32_t Transfer(StreamsLib* io, bool write, uint8_t* bytes, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!io) return 0;
  StreamsDataBuffer buffer;
  // The address travels as an integer, so the bytes must stay valid until the endpoint call
  // returns.
  buffer.SetType(StreamsDataBuffer::kAddress, static_cast<long long>(reinterpret_cast<intptr_t>(bytes)));
  buffer.SetType(StreamsDataBuffer::kSize, static_cast<long long>(count));
  buffer.SetType(StreamsDataBuffer::kBytesDone, 0LL);
  if ((write ? io->Write(buffer) : io->Read(buffer)) != 0) return 0;
  if (done) *done = write ? count : static_cast<uint32_t>(buffer.QueryInt64(StreamsDataBuffer::kBytesDone));
  return 1;
}
}  // namespace

uint32_t StreamsProtocolQuenbarCommon::SerialRead(uint8_t* bytes, uint32_t count, uint32_t* received) {
  return Transfer(m_endpoint.load(), false, bytes, count, received);
}

uint32_t StreamsProtocolQuenbarCommon::SerialWrite(uint8_t* bytes, uint32_t count, uint32_t* sent) {
  return Transfer(m_endpoint.load(), true, bytes, count, sent);
}

// ---- Module operations --------------------------------------------------------------

StreamsErr StreamsProtocolQuenbarCommon::Open() {
  VyxAutoLock hold(m_lock);
  StreamsErr result = StreamsProtocol::Open();
  if (result != 0) return result;
  if (!m_holdsEngine) {
    StreamsProtocolQuenbarCommon* none = nullptr;
    // The exchange succeeds only while no bridge holds the engine, so when two open at once just
    // one goes on. The engine and channel failures below give the claim back, or no bridge could
    // open afterwards.
    if (!g_engineHolder.compare_exchange_strong(none, this)) {
      LogWithStamp("Open: deck control is already open in another bridge of this program\n");
      return 7;
    }
    m_holdsEngine = true;
    if (extInit() != 0 || extStart() != 0) {
      g_engineHolder = nullptr;
      m_holdsEngine = false;
      return 3;
    }
    // The engine calls back with this pointer, so the bridge must outlive the channel.
    m_channel = extOpenFcn(this, callSerialOpen, callSerialClose, callSerialFlush, callSerialRead, callSerialWrite);
    if (m_channel == -1) {
      extQuit();
      g_engineHolder = nullptr;
      m_holdsEngine = false;
      return 7;
    }
  }
  MEDIACMD cmd;
  DefaultBlock(cmd);
  SetValue(cmd, kHwPort, 0);
  SetValue(cmd, kTcSource, 1);
  Configure();
  const long long type = m_protocol.QueryInt64(StreamsDataProtocolSetting::kTimecodeType);
  DefaultBlock(cmd);
  cmd.dwFlags = 0x10040;
  SetValue(cmd, kTcSource, type == 0 ? 1 : type == 1 ? 2 : 7);
  // Looked up again because an Open with the engine already held skips extOpenFcn. With nothing
  // connected the call fails with 7 but keeps the engine; Close can still release it, as it tests
  // m_holdsEngine too.
  m_endpoint = QueryConnect(1);
  if (!m_endpoint.load()) return 7;
  Opened();
  return result;
}

StreamsErr StreamsProtocolQuenbarCommon::Close() {
  Closing();
  if (m_endpoint.load() || m_holdsEngine) {
    // Cleared before the lock is taken, so calls waiting for the lock find no endpoint and return
    // 3.
    m_endpoint = nullptr;
    VyxAutoLock hold(m_lock);
    if (m_holdsEngine) {
      extClose(static_cast<uint64_t>(m_channel));
      extQuit();
      m_holdsEngine = false;
      g_engineHolder = nullptr;
    }
  }
  return StreamsProtocol::Close();
}

// Takes no lock itself; Open and Write call it with m_lock held. With a fixed time base it only
// sends the matching type. With detection it sends type 6, waits, reads the type back and stores
// the resulting time base in m_protocol.
StreamsErr StreamsProtocolQuenbarCommon::Configure() {
  m_typeReadFromDeck = false;
  const VyxTimeBase deck = m_protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase);
  const bool drop = m_protocol.QueryBool(StreamsDataProtocolSetting::kDropFrame);
  bool detect = m_protocol.QueryBool(StreamsDataProtocolSetting::kTimeBaseFromDeck);
  const float rate = detect ? 1000.0f : deck.GetFramesPerSecond();
  MEDIACMD cmd;
  DefaultBlock(cmd);
  const uint32_t type = ExpectedType(rate, drop);
  if (type == 6) detect = true;
  SetValue(cmd, kTcType, type | kForce);
  if (!detect) return 0;

  // Stays 29.97 without drop frame if the engine gives no answer or an unknown type.
  VyxTimeBase base(30000, 1001);
  bool baseDrop = false;
  VyxTime::Sleep(200);
  uint32_t reported = GetValue(cmd, kTcType);
  if (reported != kNoValue) {
    const uint32_t low = reported & 0xFF;
    const VyxTimeBase video = m_protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeviceTimeBase);
    // Types 2 and 4 stand for 29.97. If the device runs at 24 or 23.98, type 1 is sent instead and
    // read back, so the stored base becomes 24000/1000 when the engine reports 1.
    if ((low == 2 || low == 4) && (video.IsCloseTo(24000, 1001) || video.IsCloseTo(24000, 1000))) {
      VyxTime::Sleep(100);
      cmd.dwFlags = 0;
      SetValue(cmd, kTcType, 1 | kForce);
      VyxTime::Sleep(100);
      reported = GetValue(cmd, kTcType);
    }
    TypeToTimeBase(reported, base, baseDrop);
  }
  m_protocol.SetType(StreamsDataProtocolSetting::kDeckTimeBase, base);
  m_protocol.SetType(StreamsDataProtocolSetting::kDropFrame, baseDrop ? 1LL : 0LL);
  return 0;
}

// Asks about tape only when the deck is not local. The code starts at 6, so the early return for a
// missing answer already carries it; Query uses the code to tell whether the deck has answered.
StreamsErr StreamsProtocolQuenbarCommon::CheckDeviceAvailability(unsigned int& code) {
  code = 6;
  MEDIACMD cmd;
  DefaultBlock(cmd);
  const uint32_t local = GetValue(cmd, kLocalMode);
  if (local == kNoValue) return 20;  // no answer
  if (local == 1) {
    code = 1;
    return 20;
  }
  if (local != 0) {
    code = 5;
    return 20;
  }
  code = 0;
  DefaultBlock(cmd);
  cmd.dwCmd = MCMD_GET_STATE;
  if (Send(cmd) == 0 && cmd.dwCmd == MMODE_EJECTED) {
    code = 2;
    return 20;
  }
  return 0;
}

StreamsErr StreamsProtocolQuenbarCommon::SetupCapture(int) {
  unsigned int code = 0;
  return CheckDeviceAvailability(code);
}

StreamsErr StreamsProtocolQuenbarCommon::SetupEdit(int mode) {
  unsigned int code = 0;
  StreamsErr r = CheckDeviceAvailability(code);
  if (r != 0) return r;
  MEDIACMD cmd;
  DefaultBlock(cmd);
  if (mode == 1) {
    SetValue(cmd, kInPoint, static_cast<uint32_t>(-2));
    SetValue(cmd, kOutPoint, static_cast<uint32_t>(-2));
    SetValue(cmd, kEditMode, 0);
    cmd.dwCmd = MCMD_CHANNEL_SELECT;
    cmd.dwFlags |= 0x01000020;
    cmd.dwVideoChannels = cmd.dwAudioChannels = cmd.dwInfoChannels = 0;
    Send(cmd);
    return 0;
  }
  SetValue(cmd, kEditMode, mode == 2 ? 1 : 2);
  const uint32_t preroll = static_cast<uint32_t>(m_edit.QueryInt64(StreamsDataEdit::kPreroll));
  cmd.dwStart = preroll;
  SetValue(cmd, kPreroll, preroll);
  // SetValue left the preroll code and value in the block, so sub-command and position are
  // replaced before it goes out as the transfer.
  cmd.dwSubCmd = kNoValue;
  cmd.dwStart = static_cast<uint32_t>(m_edit.QueryInt64(StreamsDataEdit::kEditValue1));
  cmd.dwEnd = static_cast<uint32_t>(m_edit.QueryInt64(StreamsDataEdit::kEditValue2));
  cmd.dwPosition = static_cast<uint32_t>(m_edit.QueryInt64(StreamsDataEdit::kEditValue1));
  cmd.dwFlags |= 0x10010560;
  cmd.dwVideoChannels = 0;
  cmd.dwAudioChannels = 0;
  const long long channels = m_edit.QueryInt64(StreamsDataEdit::kTrackBits);
  if (channels & 1) cmd.dwVideoChannels = 1;
  // Bit 0 is video; bits 1 to 16 are audio and move down by one. Track bits 11 (bits 0, 1 and 3)
  // give video 1 and audio 1 | 4 = 5.
  for (int k = 1; k <= 16; ++k)
    if (channels & (1LL << k)) cmd.dwAudioChannels |= 1u << (k - 1);
  cmd.dwInfoChannels = 0;
  cmd.dwCmd = MCMD_TRANSFER;
  if (m_edit.QueryBool(StreamsDataEdit::kEditFlag)) cmd.dwFlags |= 0x01000000;
  Send(cmd);
  VyxTime::Sleep(300);
  return 0;
}

bool StreamsProtocolQuenbarCommon::WriteMore(StreamsData&, long long, StreamsErr&) { return false; }

StreamsErr StreamsProtocolQuenbarCommon::Write(StreamsData& data) {
  VyxAutoLock hold(m_lock);
  if (!m_endpoint.load() || !data.IsSameId("StreamsDataControl")) return 3;
  const long long command = data.QueryInt64(StreamsDataControl::kCommand);
  StreamsErr result = 0;
  // Runs before the switch, so a derived bridge can take commands that would otherwise end in the
  // default case with 3.
  if (WriteMore(data, command, result)) return result;
  MEDIACMD cmd;
  DefaultBlock(cmd);
  auto run = [&](uint32_t type) {
    cmd.dwCmd = type;
    if (Send(cmd) != 0) result = 20;
  };
  switch (command) {
    case 1: {
      long long frame = data.QueryInt64(StreamsDataControl::kValue);
      // At 59.94, frame 121 is cued as 60, and a position of 60 reads back as 120.
      if (HighRate(data)) frame /= 2;
      cmd.dwFlags |= MCF_POSITION;
      cmd.dwPosition = static_cast<uint32_t>(frame);
      run(MCMD_CUE);
      break;
    }
    case 7: case 8: run(MCMD_PLAY); break;
    case 11:
      cmd.dwFlags |= MCF_SPEED;
      cmd.lSpeed = 0;
      run(MCMD_PLAY);
      break;
    case 12: run(MCMD_STOP); break;
    case 13: run(MCMD_RECORD); break;
    case 14: {
      const long long mode = m_edit.QueryInt64(StreamsDataEdit::kOperation);
      // Operations 1 to 3 prepare an edit, 4 and 5 a capture; with another value there is nothing
      // to set up and the command succeeds.
      if (mode == 4 || mode == 5) return SetupCapture(static_cast<int>(mode));
      if (mode >= 1 && mode <= 3) return SetupEdit(static_cast<int>(mode));
      return 0;
    }
    case 15: {
      const long long mode = m_edit.QueryInt64(StreamsDataEdit::kOperation);
      if (mode >= 1 && mode <= 3 && SetValue(cmd, kAutoMode, 0) != 0) result = 20;
      break;
    }
    case 16: run(MCMD_EJECT); break;
    case 17:
      cmd.dwFlags |= MCF_SPEED;
      cmd.lSpeed = -655200;
      run(MCMD_PLAY);
      break;
    case 18:
      cmd.dwFlags |= MCF_SPEED;
      cmd.lSpeed = 655200;
      run(MCMD_PLAY);
      break;
    case 19: {
      // A relative move needs the current position first. The sum is made in signed 64-bit, so a
      // negative offset works: 1000 with -30 cues 970.
      cmd.dwCmd = MCMD_GET_STATE;
      if (Send(cmd) != 0) return 20;
      const uint32_t now = cmd.dwPosition;
      cmd.dwFlags = MCF_POSITION;
      cmd.dwPosition = static_cast<uint32_t>(static_cast<long long>(now) + data.QueryInt64(StreamsDataControl::kValue));
      run(MCMD_CUE);
      break;
    }
    case 20:
      cmd.dwFlags = MCF_SPEED;
      // The record holds a percentage of play speed. Multiplying before dividing keeps the
      // fraction: 50 gives half of MEDIACMD_PLAYSPEED, while 50 / 100 alone would be 0.
      cmd.lSpeed = static_cast<int32_t>(data.QueryInt64(StreamsDataControl::kSpeed) * MEDIACMD_PLAYSPEED / 100);
      run(MCMD_PLAY);
      break;
    case 26: Configure(); break;
    case 36:
      cmd.dwFlags = 0x426;
      cmd.dwVideoChannels = cmd.dwAudioChannels = cmd.dwInfoChannels = 0;
      run(MCMD_CHANNEL_SELECT);
      // m_lock stays held during this second, so Read, Write and Query wait as well.
      VyxTime::Sleep(1000);
      break;
    default: return 3;
  }
  return result;
}

StreamsErr StreamsProtocolQuenbarCommon::ReadStatus(StreamsData& control) {
  MEDIACMD cmd;
  DefaultBlock(cmd);
  cmd.dwCmd = MCMD_GET_STATE;
  cmd.dwFlags |= 0x2550;
  if (Send(cmd) != 0) {
    StreamsPath offline("Device offline");
    control.SetType(StreamsDataControl::kStatusCode, 3LL);
    control.SetType(StreamsDataControl::kStatusText, offline);
    control.SetType(StreamsDataControl::kSpeed, 0LL);
    control.SetType(StreamsDataControl::kValue, 0LL);
    return 20;
  }
  // Position, mode, speed and host time are taken out here, because the block is reset below for
  // the value requests.
  long long position = cmd.dwPosition;
  if (HighRate(control)) position *= 2;
  StateText state = TextOfMode(cmd.dwCmd);
  long long speed = cmd.dwCmd == MMODE_PLAYING ? static_cast<long long>(cmd.lSpeed) * 100 / MEDIACMD_PLAYSPEED : 0;
  // Widened before multiplying, as 5000000 * 1000 would not fit in 32 bits.
  control.SetType(StreamsDataControl::kHostTime, static_cast<long long>(cmd.dwSubCmd) * 1000);
  DefaultBlock(cmd);
  const uint32_t local = GetValue(cmd, kLocalMode);
  if (local != kNoValue && local != 0) state = {1, "Device is local"};
  DefaultBlock(cmd);
  const uint32_t reported = GetValue(cmd, kTcType);
  const uint32_t expected = ExpectedType(m_protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase).GetFramesPerSecond(), m_protocol.QueryBool(StreamsDataProtocolSetting::kDropFrame));
  // A type taken from the deck is never forced back to the one read when
  // the link was opened: that reading may come before the deck has answered.
  const bool fromDeck = m_protocol.QueryBool(StreamsDataProtocolSetting::kTimeBaseFromDeck);
  // Restores a fixed type the engine no longer reports. For 29.97 with drop frame 4 is expected,
  // so a reported 2 sends 0x80000004. A missing answer masks to 0xFF, which matches no type, and
  // sends it too. Above 60 the expected type would be 6, a request to read the deck, hence the
  // limit.
  if (!fromDeck && m_protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase).GetFramesPerSecond() <= 60 && (reported & 0xFF) != expected)
    SetValue(cmd, kTcType, expected | kForce);
  StreamsPath text(state.text);
  control.SetType(StreamsDataControl::kStatusCode, static_cast<long long>(state.code));
  control.SetType(StreamsDataControl::kStatusText, text);
  control.SetType(StreamsDataControl::kSpeed, speed);
  control.SetType(StreamsDataControl::kValue, position);
  return 0;
}

StreamsErr StreamsProtocolQuenbarCommon::Read(StreamsData& data) {
  VyxAutoLock hold(m_lock);
  if (!m_endpoint.load() || !data.IsSameId("StreamsDataControl")) return 3;
  const long long command = data.QueryInt64(StreamsDataControl::kCommand);
  if (command == 6) return ReadStatus(data);
  if (command != 4) return 3;
  // Cleared first, so a failed request leaves 0 and not the value passed in.
  data.SetType(StreamsDataControl::kValue, 0LL);
  MEDIACMD cmd;
  DefaultBlock(cmd);
  cmd.dwChannel = 0;
  cmd.dwCmd = MCMD_GET_STATE;
  cmd.dwFlags = data.QueryInt64(StreamsDataControl::kSpeed) == 100 ? 0x40012550u : 0x12550u;
  if (Send(cmd) != 0) return 20;
  long long position = cmd.dwPosition;
  if (HighRate(data)) position *= 2;
  data.SetType(StreamsDataControl::kValue, position);
  data.SetType(StreamsDataControl::kHostTime, static_cast<long long>(cmd.dwSubCmd) * 1000);
  return 0;
}

StreamsErr StreamsProtocolQuenbarCommon::QueryStatus(StreamsData& status) {
  MEDIACMD cmd;
  DefaultBlock(cmd);
  GetValue(cmd, kSignalFormat);
  DefaultBlock(cmd);
  cmd.dwCmd = MCMD_GET_STATE;
  cmd.dwFlags |= 0x2550;
  if (Send(cmd) != 0) return 20;
  status.SetType(StreamsDataProtocolStatus::kStatusTextCount, 1LL);
  StateText state = TextOfMode(cmd.dwCmd);
  long long transport = 0;
  switch (cmd.dwCmd) {
    case 0: case 4: transport = 2; break;
    case 2: transport = 3; break;
    case 3: transport = 4; break;
    default: break;
  }
  DefaultBlock(cmd);
  // The engine answers a value request with the value itself.
  if (GetValue(cmd, kLocalMode) == 1) state = {1, "Device is local"};
  StreamsPath text(state.text);
  status.SetType(StreamsDataProtocolStatus::kStatusText, text, 0);
  status.SetType(StreamsDataProtocolStatus::kTransportState, transport);
  status.SetType(StreamsDataProtocolStatus::kStatusCode, static_cast<long long>(state.code));
  return 0;
}

// Asks the engine for the type only when the time base comes from the deck, and stores the result
// in m_protocol before copying it out, so ReadStatus works from it too. Record types not matched
// here go to the base class.
StreamsErr StreamsProtocolQuenbarCommon::Query(StreamsData& data) {
  VyxAutoLock hold(m_lock);
  if (!m_endpoint.load()) return 3;
  if (data.IsSameId("StreamsDataProtocolStatus")) return QueryStatus(data);
  if (data.IsSameId("StreamsDataProtocolSetting")) {
    StreamsErr result = 0;
    if (m_protocol.QueryBool(StreamsDataProtocolSetting::kTimeBaseFromDeck)) {
      MEDIACMD cmd;
      DefaultBlock(cmd);
      VyxTimeBase base(30000, 1001);
      bool drop = false;
      uint32_t reported = GetValue(cmd, kTcType);
      // The engine answers a type it has not read from the deck (asked before
      // the deck answered) as drop frame: once the deck answers, that answer
      // is read from the deck again, once for the link.
      unsigned int code = 6;
      // Codes 0, 1 and 2 all mean the deck has answered, even if it is local or has no tape. The
      // flag is set before the retry, so a deck that really reports 4 is not asked again at each
      // query; Configure clears it.
      if (reported != kNoValue && (reported & 0xFF) == 4 && !m_typeReadFromDeck &&
          (CheckDeviceAvailability(code) == 0 || code == 1 || code == 2)) {
        m_typeReadFromDeck = true;
        DefaultBlock(cmd);
        SetValue(cmd, kTcType, 6 | kForce);
        DefaultBlock(cmd);
        reported = GetValue(cmd, kTcType);
      }
      // No answer counts as known and stores the preset 29.97 without drop frame. An unknown type
      // leaves m_protocol unchanged and gives 3, yet the settings are still copied out.
      const bool known = reported == kNoValue || TypeToTimeBase(reported, base, drop);
      if (known) {
        m_protocol.SetType(StreamsDataProtocolSetting::kDeckTimeBase, base);
        m_protocol.SetType(StreamsDataProtocolSetting::kDropFrame, drop ? 1LL : 0LL);
      } else {
        result = 3;
      }
    }
    data.Set(m_protocol);
    return result;
  }
  return StreamsProtocol::Query(data);
}

StreamsErr StreamsProtocolQuenbarCommon::Do(StreamsData&, StreamsData&) {
  VyxAutoLock hold(m_lock);
  return 3;
}

// ---- The two bridges -----------------------------------------------------------------

StreamsProtocolQuenbar::StreamsProtocolQuenbar() {}
StreamsProtocolQuenbar::~StreamsProtocolQuenbar() { Close(); }

StreamsProtocolQuenbar2::StreamsProtocolQuenbar2() : m_refresh(kRun), m_running(false), m_primed(false) {}

// Close must run here, not in the base destructor, where the virtual Closing would resolve to the
// empty base version and leave the thread unstopped.
StreamsProtocolQuenbar2::~StreamsProtocolQuenbar2() { Close(); }

// Open calls this last, with endpoint and settings in place. m_refresh returns to kRun before the
// start, because a kStop left by an earlier Closing would end the loop at once.
void StreamsProtocolQuenbar2::Opened() {
  if (m_thread.Active()) return;
  m_thread.Attach(DoRefreshEntry, this);
  m_thread.SetPriority(VyxThreadPriorityNormal);
  m_refresh = kRun;
  m_thread.Start();
}

void StreamsProtocolQuenbar2::Closing() {
  m_refresh = kStop;
  // The channel closes only after the thread has left every engine call.
  m_thread.Stop();
}

void StreamsProtocolQuenbar2::DoRefreshEntry(VyxThread*, void* context) {
  if (context) static_cast<StreamsProtocolQuenbar2*>(context)->DoRefreshThread();
}

// Rounds to a whole number: 29.97 + 0.5 is cut to 30, 23.98 + 0.5 to 24. Without an endpoint the
// rate comes from a default record.
long long StreamsProtocolQuenbar2::GetFrameRate() {
  StreamsDataDevice device;
  StreamsLib* io = m_endpoint.load();
  if (io) io->Query(device);
  VyxVideoFormat format(static_cast<Vyx_VideoFormat>(device.QueryInt64(StreamsDataDevice::kVideoFormat)));
  return static_cast<long long>(format.QueryFrameRateFps() + 0.5);
}

// Counts passes of about 30 ms and sends each refresh when the counter is a multiple of its
// interval. It must not take m_lock: Write holds that lock while it waits for this loop to pause.
void StreamsProtocolQuenbar2::DoRefreshThread() {
  m_running = true;
  long long rate = GetFrameRate();
  auto intervals = [](long long r, long long& t, long long& m, long long& d) {
    if (r < 2) r = 2;
    // At 30 this gives t = 30 / 15 = 2 and m = d = 30 / 6 + 1 = 6, so time code about every 60 ms
    // and the others about every 180 ms. Raising r to 2 keeps r / 2 from being 0.
    t = r / (r / 2);
    m = r / 6 + 1;
    d = r / 6 + 1;
  };
  long long t = 2, m = 6, d = 6;
  intervals(rate, t, m, d);
  long long counter = m;
  MEDIACMD cmd;
  auto send = [&](uint32_t type) {
    DefaultBlock(cmd);
    cmd.dwCmd = type;
    Send(cmd);
  };
  while (m_refresh.load() != kStop) {
    const int32_t state = m_refresh.load();
    if (state == kPause) {
      // Tells the waiting pause command that the loop has reached its idle branch, and makes it
      // send the first refreshes again after a resume.
      m_primed = false;
      VyxTime::Sleep(1);
      continue;
    }
    if (!m_primed.load()) {
      send(MCMD_REFRESH_MODE);
      send(MCMD_IDENTIFY);
      m_primed = true;
      counter = 0;
      continue;
    }
    VyxTime::Sleep(30);
    // Endpoint and state may have changed during the sleep, so both are checked again before
    // anything is sent.
    if (!m_endpoint.load() || m_refresh.load() != kRun) continue;
    ++counter;
    if (counter % t == 0) send(MCMD_REFRESH_TC);
    if (counter % m == 0) {
      send(MCMD_REFRESH_MODE);
      rate = GetFrameRate();
      intervals(rate, t, m, d);
    }
    if (counter % d == 0) send(MCMD_IDENTIFY);
  }
  m_running = false;
}

bool StreamsProtocolQuenbar2::WriteMore(StreamsData&, long long command, StreamsErr& result) {
  switch (command) {
    case 21: {
      // Loaded once into a local, since Close clears m_endpoint without holding the lock.
      StreamsLib* io = m_endpoint.load();
      if (io) {
        StreamsDataControl wait(StreamsDataControl::kCommand, 21LL);
        io->Write(wait);
      }
      result = 0;
      return true;
    }
    case 22:
      m_refresh = kRun;
      result = 0;
      return true;
    case 23:
      m_refresh = kPause;
      // Waits up to 250 sleeps of 1 ms for the loop to clear m_primed; the result is 0 even if
      // that time runs out.
      for (int i = 0; i < 250 && m_primed.load(); ++i) VyxTime::Sleep(1);
      result = 0;
      return true;
    default: return false;
  }
}
