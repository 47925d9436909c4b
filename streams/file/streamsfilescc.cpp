/*
 * Reads and writes closed captions as Scenarist SCC text, where a line has a start time code and
 * one four-digit hex word per frame. For reading, Open loads the whole text and ParseContents
 * turns it into list entries, in which Read looks up the word for a frame. For writing, Write
 * feeds words to the chunk, which gathers a run and puts it out as one line. Close must come last,
 * since it writes the run still pending. Code 21 reports text that does not parse.
 */
#include "streamsfilescc.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "streamsdataancillary.h"
#include "vyxtimecode.h"

namespace {

constexpr char sccHeader[] = "Scenarist_SCC V1.0";
// Length of the header text without its terminating zero, which is neither written nor compared.
constexpr size_t kHeaderLength = 18;
constexpr char TwoEOLChr[] = "\n\n";
constexpr char OneTabChr[] = "\t";
constexpr size_t kRunLimit = 64;
constexpr int32_t kEmptyLimit = 8;

bool LineEnd(uint8_t c) { return c == '\r' || c == '\n'; }
bool Blank(uint8_t c) { return c == ' ' || c == '\t'; }
int Hex(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A caption value holds the word's first byte in its low bits.
uint32_t ValueOfWord(uint32_t word) { return (word >> 8 & 0xFF) | (word & 0xFF) << 8; }
// Inverse of ValueOfWord: the text 942c becomes the value 0x2C94, and this gives 0x942C again.
// Bits above the low 16 are dropped.
uint32_t WordOfValue(long long value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return (v & 0xFF) << 8 | (v >> 8 & 0xFF);
}

// Walks the text; every read past its end is reported.
class Cursor {
public:
  // The text is borrowed and must outlive the cursor.
  Cursor(const uint8_t* text, uint32_t size) : m_text(text), m_size(size) {}
  bool AtEnd() const { return m_at >= m_size; }
  uint8_t Peek() const { return AtEnd() ? 0 : m_text[m_at]; }
  // There is no bounds check here, so callers test for the end before they step.
  void Next() { ++m_at; }
  // An optional CR followed by an optional LF.
  void SkipLineEnd() {
    if (!AtEnd() && Peek() == '\r') Next();
    if (!AtEnd() && Peek() == '\n') Next();
  }
  void SkipOneBlank() {
    if (!AtEnd() && Blank(Peek())) Next();
  }

private:
  const uint8_t* m_text;
  uint32_t m_size;
  uint32_t m_at = 0;
};

}  // namespace

void SccList::Reset() {
  for (SccListEntry& e : m_entries) e.words.clear();
  m_entries.clear();
}

SccChunk::SccChunk(StreamsFileScc* owner) : m_owner(owner), m_lastFrame(0) { Reset(); }

// m_lastFrame is left alone, so the check for gaps in Add goes on across chunks.
void SccChunk::Reset() {
  m_words.clear();
  m_started = false;
  m_startFrame = 0;
  m_trailingEmpty = 0;
}

// Words should come one per frame and in order, as a line gives the time of its first word only.
// Empty frames before the first caption are skipped, and those within a run are kept because they
// hold the place of a frame. Eight empty ones in a row end the run.
StreamsErr SccChunk::Add(long long value, long long frame) {
  if (frame != m_lastFrame + 1)
    m_owner->Log("old fn %lld, new %lld, delta %lld\n", m_lastFrame, frame, frame - m_lastFrame);
  m_lastFrame = frame;
  if (static_cast<uint32_t>(value) == StreamsFileScc::kNoCaption) {
    if (!m_started) return 0;
    m_words.push_back(value);
    if (++m_trailingEmpty >= kEmptyLimit) return FlushChunk();
    return 0;
  }
  if (!m_started) {
    m_started = true;
    m_startFrame = frame;
  }
  m_words.push_back(value);
  m_trailingEmpty = 0;
  // Tested on caption words only, so a line can pass 64: after 63 words and 7 empty ones, the next
  // caption makes 71 and flushes.
  if (m_words.size() >= kRunLimit) return FlushChunk();
  return 0;
}

StreamsErr SccChunk::FlushChunk() {
  // Trailing empty frames are left out: 10 captions followed by 8 empty frames give a line of 10
  // words. A started run begins with a caption, so at least one word remains.
  const size_t n = m_words.size() - static_cast<size_t>(m_trailingEmpty);
  const VyxTimeBase tb = m_owner->QueryTimeBase();
  char tc[16] = {0};
  VyxTimeCode(static_cast<uint32_t>(m_startFrame)).QueryString(tc, tb, tb.IsNonIntegralRatio());
  std::string line(tc);
  line += OneTabChr;
  for (size_t i = 0; i < n; ++i) {
    char word[8];
    // WordOfValue keeps 16 bits, so a space, four digits and the final zero fit in the 8 bytes.
    std::snprintf(word, sizeof word, i ? " %04x" : "%04x", WordOfValue(m_words[i]));
    line += word;
  }
  // One line end closes the line and the second makes the blank line that ParseContents expects
  // before the next caption.
  line += TwoEOLChr;
  if (!m_owner->ConnectionWrite(&line[0], static_cast<long long>(line.size()), StreamsByteOrder_Bytes, true)) return 5;
  Reset();
  return 0;
}

StreamsFileScc::StreamsFileScc() : m_list(new SccList), m_chunk(new SccChunk(this)), m_textSize(0) {
  SetId("StreamsFileScc");
  SetupCaps("scc", "Closed Caption File", 35, "Vyx Closed Caption File Parser");
}

StreamsFileScc::~StreamsFileScc() { StreamsFileScc::Close(); }

StreamsErr StreamsFileScc::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  StreamsErr result = 0;
  if (QueryWriting()) result = OpenWrite();
  if (QueryReading()) {
    result = OpenRead();
    if (result == 0) result = ParseContents();
  }
  if (result == 0) {
    m_ready = true;
    m_open = true;
  }
  return result;
}

StreamsErr StreamsFileScc::Close() {
  if (!m_open) return 1;
  StreamsErr result = 0;
  // Pending words must be flushed while the connection is still open, so this comes before the
  // base class's Close. The first error is the one returned.
  if (QueryWriting()) result = CloseWrite();
  if (QueryReading()) CloseRead();
  const StreamsErr err = StreamsFile::Close();
  if (result == 0) result = err;
  m_open = false;
  m_ready = false;
  m_text.reset();
  m_textSize = 0;
  m_list->Reset();
  m_chunk->Reset();
  return result;
}

StreamsErr StreamsFileScc::CloseRead() { return 0; }

StreamsErr StreamsFileScc::CloseWrite() { return m_chunk->QueryStarted() ? m_chunk->FlushChunk() : 0; }

StreamsErr StreamsFileScc::OpenWrite() {
  char header[kHeaderLength + 2];
  std::memcpy(header, sccHeader, kHeaderLength);
  std::memcpy(header + kHeaderLength, TwoEOLChr, 2);
  return ConnectionWrite(header, sizeof header, StreamsByteOrder_Bytes, true) ? 0 : 5;
}

StreamsErr StreamsFileScc::OpenRead() {
  const long long size = ConnectionSize();
  if (size < 0 || size > static_cast<long long>(UINT32_MAX)) return 4;
  // An empty file still gets one byte, so a null pointer can only mean failed memory;
  // ParseContents then rejects the length of 0.
  m_text.reset(new (std::nothrow) uint8_t[size > 0 ? static_cast<size_t>(size) : 1]);
  if (!m_text) return 4;
  ConnectionSeek(true, 0);
  if (size > 0 && !ConnectionReadWhole(m_text.get(), size)) return 5;
  m_textSize = static_cast<uint32_t>(size);
  return 0;
}

StreamsErr StreamsFileScc::ParseContents() {
  if (!m_text || m_textSize < kHeaderLength + 1) return 21;
  if (std::memcmp(m_text.get(), sccHeader, kHeaderLength) != 0) return 21;
  // Time codes count at the clip's rate (29.97 unless one was given).
  const VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  Cursor c(m_text.get() + kHeaderLength, m_textSize - static_cast<uint32_t>(kHeaderLength));
  c.SkipLineEnd();
  for (;;) {
    // A last caption line may end the text with its own line end.
    if (c.AtEnd()) return 0;
    if (!LineEnd(c.Peek())) return 21;
    c.SkipLineEnd();
    // A second blank line or a leading space ends the captions without an error, and the text
    // behind it is not read.
    if (c.AtEnd() || LineEnd(c.Peek()) || c.Peek() == ' ') return 0;
    char text[12] = {0};
    for (int i = 0; i < 11; ++i) {
      const uint8_t ch = c.Peek();
      // Digits and separators are told apart by place, as in 01:00:00;00; a semicolon in one of
      // the three separators selects drop-frame counting.
      const bool separator = i == 2 || i == 5 || i == 8;
      if (c.AtEnd() || (separator ? ch != ':' && ch != ';' : ch < '0' || ch > '9')) return 21;
      text[i] = static_cast<char>(ch);
      c.Next();
    }
    if (c.AtEnd() || c.Peek() != '\t') return 21;
    c.Next();
    const bool drop = std::strchr(text, ';') != nullptr;
    SccListEntry entry;
    entry.startFrame = VyxTimeCode(text, tb, drop, false).QueryFrame();
    for (;;) {
      uint32_t word = 0;
      for (int i = 0; i < 4; ++i) {
        const int digit = c.AtEnd() ? -1 : Hex(c.Peek());
        if (digit < 0) return 21;
        word = word * 16 + static_cast<uint32_t>(digit);
        c.Next();
      }
      c.SkipOneBlank();
      entry.words.push_back(ValueOfWord(word));
      // Together with the skip above, up to two blanks may follow a word.
      c.SkipOneBlank();
      if (c.AtEnd()) return 21;
      if (LineEnd(c.Peek())) break;
    }
    c.SkipLineEnd();
    entry.wordCount = static_cast<uint32_t>(entry.words.size());
    // The end is exclusive: 5 words from frame 1800 cover 1800 to 1804, and endFrame is 1805.
    entry.endFrame = entry.startFrame + entry.wordCount;
    m_list->Add(entry);
  }
}

StreamsErr StreamsFileScc::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataAncillary")) return 0;
  const long long frame = data.QueryInt64(StreamsDataAncillary::kFrameNumber);
  uint32_t value = kNoCaption;
  for (const SccListEntry& e : m_list->GetList()) {
    // Stopping here relies on entries in ascending order of start frame. A frame that no entry
    // covers gets kNoCaption.
    if (frame < e.startFrame) break;
    if (frame < e.endFrame) {
      value = e.words[static_cast<size_t>(frame - e.startFrame)];
      break;
    }
  }
  data.SetType(StreamsDataAncillary::kCaptionWord, static_cast<long long>(value));
  return 0;
}

StreamsErr StreamsFileScc::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataAncillary")) return 3;
  // The offset moves the frame number onto the file's timecode: frame 12 with an offset of 1800 is
  // added as 1812.
  return m_chunk->Add(data.QueryInt64(StreamsDataAncillary::kCaptionWord), data.QueryInt64(StreamsDataAncillary::kFrameNumber) + data.QueryInt64(StreamsDataAncillary::kTimecodeOffset));
}
