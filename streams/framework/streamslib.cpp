/*
 * Gives media modules their shared behaviour: a table of connected modules, logging into the
 * module in slot 0, and default operations, several of which just answer 3 until a derived class
 * overrides them. A log call first checks slot 0, so nothing is formatted while it is empty, then
 * formats into a stack buffer and hands the text to that module's Write as a buffer record. The
 * connection table is touched only under m_lock, while the stamp counter and the process-wide log
 * clock are atomics. Connected modules are borrowed, so one must be disconnected before it is
 * deleted.
 */
#include "streamslib.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "streamsdataancillary.h"
#include "streamsdataframe.h"
#include "vyxlock.h"
#include "vyxsystemtime.h"

namespace {

std::atomic<int64_t (*)()> g_logClock{nullptr};

int64_t LogClockNow() {
  // Loaded once into a local, so the null test and the call see the same pointer even if
  // SetLogClock runs in between.
  int64_t (*clock)() = g_logClock.load();
  return clock ? clock() : VyxTime::GetSystemTime();
}

// Length of what (v)snprintf left in a buffer of the given size.
size_t Written(int n, size_t size) {
  // snprintf answers the length the full text would have had, or a negative number on failure.
  // With a size of 4096, a result of 5000 gives 4095, the characters really stored. The size must
  // not be 0.
  if (n < 0) return 0;
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

// Formats into a log buffer, cutting what does not fit; answers the length.
size_t FormatLog(char (&text)[StreamsLib::kLogSize], const char* format, va_list args) {
  size_t n = Written(std::vsnprintf(text, sizeof text, format, args), sizeof text);
  // After a failed format the length is 0, so this leaves an empty string instead of undefined
  // content.
  text[n] = 0;
  return n;
}

}  // namespace

void StreamsLib::SetLogClock(int64_t (*clock)()) { g_logClock.store(clock); }

StreamsLib::StreamsLib() : m_libState(new StreamsLibState), m_lock(new VyxLock) { SetId("StreamsLib"); }

StreamsLib::~StreamsLib() {
  delete m_libState;
  m_libState = nullptr;
  delete m_lock;
  m_lock = nullptr;
}

StreamsErr StreamsLib::Query(StreamsData&) { return 3; }
StreamsErr StreamsLib::Set(StreamsData&) { return 3; }

StreamsErr StreamsLib::Open() {
  Log("Open: %s\n", m_id);
  return 0;
}

StreamsErr StreamsLib::Open(StreamsData& data) {
  // Set is virtual and answers 3 in this class, so a module that does not override it stops here
  // and is never opened.
  StreamsErr err = Set(data);
  if (err != 0) return err;
  return Open();
}

StreamsErr StreamsLib::Open(StreamsData& first, StreamsData& second) {
  StreamsErr err = Set(first);
  if (err != 0) return err;
  err = Set(second);
  if (err != 0) return err;
  return Open();
}

StreamsErr StreamsLib::Close() {
  Log("Close: %s\n", m_id);
  return 0;
}

StreamsErr StreamsLib::Read(StreamsData&) { return 3; }

StreamsErr StreamsLib::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataFrame")) return 3;
  // Stays 3 for a frame with no children. Null children are skipped, and Write(*child) is a
  // virtual call, so a derived module receives each child in its own override.
  StreamsErr err = 3;
  unsigned int count = data.QueryDataCount();
  for (unsigned int i = 0; i < count; ++i) {
    StreamsData* child = data.QueryData(i);
    if (child) err = Write(*child);
  }
  return err;
}

StreamsErr StreamsLib::Do(StreamsData&, StreamsData&) { return 3; }

// The SEH variants forward to the virtual operations, so overriding Set, Query, Read, Write or Do
// covers both forms.
StreamsErr StreamsLib::SetSEH(StreamsData& data) { return Set(data); }
StreamsErr StreamsLib::QuerySEH(StreamsData& data) { return Query(data); }
StreamsErr StreamsLib::ReadSEH(StreamsData& data) { return Read(data); }
StreamsErr StreamsLib::WriteSEH(StreamsData& data) { return Write(data); }
StreamsErr StreamsLib::DoSEH(StreamsData& in, StreamsData& out) { return Do(in, out); }

StreamsErr StreamsLib::Connect(StreamsLib& lib, unsigned int slot) {
  VyxAutoLock guard(m_lock);
  std::vector<LibPointer>& table = m_libState->connections;
  // The table only grows: connecting slot 5 of an empty table makes six slots, with 0 to 4 empty.
  // The cast comes before the addition so that the sum is formed in size_t.
  if (table.size() < static_cast<size_t>(slot) + 1) table.resize(static_cast<size_t>(slot) + 1);
  table[slot] = LibPointer(&lib);
  return 0;
}

StreamsErr StreamsLib::Disconnect(unsigned int slot) {
  VyxAutoLock guard(m_lock);
  std::vector<LibPointer>& table = m_libState->connections;
  if (slot >= table.size()) return 3;
  table[slot] = LibPointer();
  return 0;
}

StreamsLib* StreamsLib::QueryConnect(unsigned int slot) {
  VyxAutoLock guard(m_lock);
  const std::vector<LibPointer>& table = m_libState->connections;
  return slot < table.size() ? table[slot].Get() : nullptr;
}

StreamsLib* StreamsLib::QueryConnectedIo(const char* type) {
  if (type == nullptr) return nullptr;
  VyxAutoLock guard(m_lock);
  const std::vector<LibPointer>& table = m_libState->connections;
  // Slot 0 is left out because it holds the log sink, not an input or output.
  for (size_t i = 1; i < table.size(); ++i) {
    StreamsLib* lib = table[i].Get();
    if (lib && lib->IsCompatibleType(type)) return lib;
  }
  return nullptr;
}

bool StreamsLib::SendToSink(const char* text, size_t length) {
  // QueryConnect releases m_lock before it returns, so the sink's Write runs without this module's
  // lock held.
  StreamsLib* sink = QueryConnect(0);
  if (sink == nullptr) return false;
  StreamsDataBuffer line;
  // The record carries only the address of the caller's text, here a stack buffer, so the sink has
  // to use or copy it before Write returns.
  line.SetType(StreamsDataBuffer::kAddress, static_cast<long long>(reinterpret_cast<intptr_t>(text)));
  line.SetType(StreamsDataBuffer::kSize, static_cast<long long>(length));
  sink->Write(line);
  return true;
}

void StreamsLib::Log(const char* format, ...) {
  if (format == nullptr || QueryConnect(0) == nullptr) return;
  char text[kLogSize];
  va_list args;
  va_start(args, format);
  size_t n = FormatLog(text, format, args);
  va_end(args);
  SendToSink(text, n);
}

void StreamsLib::LogWithStamp(const char* format, ...) {
  if (format == nullptr || QueryConnect(0) == nullptr) return;
  char message[kLogSize];
  va_list args;
  va_start(args, format);
  FormatLog(message, format, args);
  va_end(args);
  char line[kLogSize];
  int count = m_libState->stampCounter.load();
  size_t len = Written(std::snprintf(line, sizeof line, "[%d] [%s] [ms:%ld] %s\n", count, m_id,
                                     static_cast<long>(LogClockNow()), message),
                       sizeof line);
  line[len] = 0;
  // Counts a line once a sink was there to take it, whatever its Write answered; the first line is
  // therefore stamped 0.
  if (SendToSink(line, len)) ++m_libState->stampCounter;
}

void StreamsLib::LogWithTimeAndData(const char*, long long, StreamsData&, ...) {}

void StreamsLib::Dump(void* address, long long size) {
  if (address == nullptr || size <= 0) return;
  const unsigned char* bytes = static_cast<const unsigned char*>(address);
  for (long long i = 0; i < size; ++i) {
    if (i != 0 && i % 16 == 0) Log("\n");
    Log("%2x", static_cast<unsigned int>(bytes[i]));
  }
}
