/*
 * Carries the work the list readers have in common, leaving the text format itself to each
 * reader's Parse. A file record has to be given through Set before Open, which loads the text into
 * m_text; Read then runs Parse, which fills m_list through SetText, SetInt and the title calls,
 * lets Cleanup complete the events and copies the list to the caller. The highest event seen and
 * the last refusal are kept beside the list, so Read can report an overlong list and Query can say
 * why a file was refused. The number and string helpers come first because the parsers depend on
 * their exact handling of blanks and bad input.
 */
#include "streamsedl.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "streamsdataancillary.h"
#include "streamsedlinternal.h"
#include "streamsdatacontrol.h"
#include "streamsregistry.h"
#include "vyxaudiobase.h"
#include "vyxtimebase.h"

// "a,,b," split at commas gives "a", "", "b" and "", so column positions hold even when fields are
// blank. Empty text gives no fields at all, not one empty field.
std::vector<std::string> StreamsEdlTokenize(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find_first_of(delimiters, start);
    if (at == std::string::npos) break;
    fields.emplace_back(text, start, at - start);
    start = at + 1;
  }
  fields.emplace_back(text, start, std::string::npos);
  return fields;
}

namespace streamsedl {

// The longest leading decimal number of the text (after white space: sign,
// digits with an optional fraction, optional exponent); 0 when none.
double ReadNumber(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  const char* start = p;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  }
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    // An exponent counts only if a digit follows it; "12e" and "12e+" both read as 12.
    if (std::isdigit(static_cast<unsigned char>(*e))) {
      while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
      p = e;
    }
  }
  double value = 0;
  // from_chars ignores the locale, so the point is the decimal sign on every system. It accepts no
  // leading plus, which is why the sign was taken off above. A number out of range leaves value at
  // 0.
  std::from_chars(start, p, value);
  return negative ? -value : value;
}

// A whole number after optional white space and sign; 0 without digits.
long long ReadWholeNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = (text[i++] == '-');
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Stops taking digits once the value reaches 17 zeros after the 1, so the product stays below
    // 10^18 and cannot overflow. Further digits are passed over.
    if (value < 100000000000000000LL) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// True for an empty string as well. Only the space character counts; a tab makes the text
// non-blank.
bool AllSpaces(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

}  // namespace streamsedl

using namespace streamsedl;

void StreamsEdlStringToAudioBase(const char* text, VyxAudioBase& audio) {
  if (!text) return;
  // These names stand for rates the plain number would miss: "44kHz" read as a number gives 44000,
  // not 44100. The match is exact, including case.
  static const struct {
    const char* text;
    uint32_t rate;
  } named[] = {{"22kHz", 22050}, {"24kHz", 24000}, {"44kHz", 44100}, {"48kHz", 48000}};
  for (const auto& n : named) {
    if (std::strcmp(text, n.text) == 0) {
      audio.SetRate(n.rate);
      return;
    }
  }
  const double rate = std::trunc(ReadNumber(text) * 1000.0);
  // Converting a double outside the range of uint32_t is undefined, so zero, negative and
  // oversized rates are all set as 0.
  audio.SetRate(rate > 0 && rate < 4294967295.0 ? static_cast<uint32_t>(rate) : 0);
}

void StreamsEdlStringToTimeBase(const char* text, VyxTimeBase& time) {
  if (!text) return;
  if (std::strcmp(text, "24") == 0) return time.SetFrameRate(24, 1);
  if (std::strcmp(text, "25") == 0) return time.SetFrameRate(25, 1);
  // Needs its own case because thousandths would give 29970/1000, which is not the exact rate
  // 30000/1001.
  if (std::strcmp(text, "29.97") == 0) return time.SetFrameRate(30000, 1001);
  const double scale = std::trunc(ReadNumber(text) * 1000.0);
  // The bound keeps the cast within long long. "30" becomes 30000/1000.
  time.SetFrameRate(std::fabs(scale) < 9.0e18 ? static_cast<long long>(scale) : 0, 1000);
}

// ---- StreamsEdl --------------------------------------------------------------

StreamsEdl::StreamsEdl() = default;
StreamsEdl::~StreamsEdl() = default;

// All three entries are stored at the same index, so that extension, description and row number
// can be read back together.
void StreamsEdl::SetupCaps(const char* extension, const char* description, int index) {
  StreamsPath ext(extension), desc(description);
  m_caps.SetType(StreamsDataEdlFeatures::kExtension, ext, static_cast<unsigned int>(index));
  m_caps.SetType(StreamsDataEdlFeatures::kDescription, desc, static_cast<unsigned int>(index));
  m_caps.SetType(StreamsDataEdlFeatures::kReaderRow, static_cast<long long>(index), static_cast<unsigned int>(index));
}

StreamsErr StreamsEdl::Set(StreamsData& data) {
  // Kept for Open, which takes the read and write flags from it.
  if (data.IsSameId("StreamsDataFile")) return m_file.Set(data);
  return StreamsLib::Set(data);
}

StreamsErr StreamsEdl::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataEdlFeatures")) return m_caps.Query(data);
  // Why the file was refused, for whoever shows it to the user.
  if (auto* status = dynamic_cast<StreamsDataEditStatus*>(&data)) {
    // Answers 3 while no refusal is recorded; Read clears the reason before it parses.
    if (m_refusal.empty()) return 3;
    return status->SetType(StreamsDataEditStatus::kStatusText, StreamsPath(m_refusal.c_str()));
  }
  return 3;
}

void StreamsEdl::Refuse(const std::string& reason) {
  m_refusal = reason;
  // The reason is passed as an argument, not as the format, so a percent sign in it is printed as
  // it stands.
  Log("%s\n", reason.c_str());
}

StreamsErr StreamsEdl::Open() {
  StreamsErr r = StreamsLib::Open();
  if (r != 0) return r;
  if (m_opened) return 2;
  StreamsLib* io = QueryConnect(1);
  if (!io) return 5;
  // Lists are only read: an edit-list module never writes its file back.
  if (m_file.QueryBool(StreamsDataFile::kWrite)) {
    Refuse("Edit lists are read only: not opened for writing");
    return 3;
  }
  r = 0;
  if (m_file.QueryBool(StreamsDataFile::kRead)) {
    // The file module answers through the same record: the length in bytes comes back under
    // kValue.
    StreamsDataControl size(StreamsDataControl::kCommand, 5);
    if (io->Set(size) != 0) return 5;
    const long long bytes = size.QueryInt64(StreamsDataControl::kValue);
    if (bytes <= 0) return 5;
    // Parse takes its size as int32_t, so a longer text could not be passed on.
    if (bytes > INT32_MAX) {
      Refuse("Edit list of " + std::to_string(bytes) + " bytes is too large to read");
      return 5;
    }
    m_text.SetSize(static_cast<uint32_t>(bytes));
    // Shows whether the allocation worked, since the result of SetSize is not used; reading must
    // not start without the full buffer.
    if (m_text.GetBuffer() == nullptr || m_text.GetSize() != static_cast<uint32_t>(bytes)) return 4;
    StreamsDataBuffer buffer;
    buffer.SetType(StreamsDataBuffer::kAddress, reinterpret_cast<long long>(m_text.GetBuffer()));
    buffer.SetType(StreamsDataBuffer::kSize, bytes);
    r = io->Read(buffer);
    m_loaded = true;
  }
  // Without the read flag this succeeds with no text loaded, and Read later answers 3.
  if (r == 0) m_opened = true;
  return r;
}

StreamsErr StreamsEdl::Close() {
  if (!QueryConnect(1)) return 5;
  StreamsLib::Close();
  return 0;
}


StreamsErr StreamsEdl::AntiParse(char*, long long, long long& length) {
  length = 0;
  return 3;
}

// Parses the loaded text, tidies the list and copies it out.
StreamsErr StreamsEdl::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataEdl")) return StreamsLib::Read(data);
  const bool fcpForm = TidiesOnlyAfterParse();
  // A list is parsed from scratch, so reading twice gives the same list.
  if (fcpForm || m_loaded) m_list.Reset();
  m_eventsInText = 0;
  m_refusal.clear();
  StreamsErr r = 3;
  if (m_loaded) r = Parse(static_cast<const char*>(m_text.GetBuffer()), static_cast<int32_t>(m_text.GetSize()));
  // Readers that always tidy keep Parse's result and drop Cleanup's, so a partly parsed list still
  // gets names and skip marks. For the others a failed parse is left untidied, and Cleanup's
  // result becomes the answer.
  if (!fcpForm)
    Cleanup(m_list);
  else if (r == 0)
    r = Cleanup(m_list);
  // Copied out before the checks below, so the caller receives the events that were stored even
  // when an error is returned.
  m_list.Query(data);
  // A list of 1024 events passes and one of 1025 gives 8. A parse error takes precedence over this
  // one.
  if (r == 0 && m_eventsInText > kMaxEvents) {
    Refuse("Edit list holds " + std::to_string(m_eventsInText) + " events; at most " +
           std::to_string(static_cast<int>(kMaxEvents)) + " can be read");
    return 8;
  }
  return r;
}

// Stores a given list; no format renders text.
StreamsErr StreamsEdl::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataEdl")) return StreamsLib::Write(data);
  // The list is stored before either return, so a result of 3 does not mean it was turned down.
  m_list.Set(data);
  if (m_loaded) return 3;
  long long length = 0;
  return AntiParse(nullptr, 0, length);
}

void StreamsEdl::NoteEvent(unsigned int index) {
  // Keeps the highest index plus one, not a number of calls: setting several fields of event 4 and
  // then one of event 2 leaves 5.
  if (index + 1 > m_eventsInText) m_eventsInText = index + 1;
}

void StreamsEdl::SetText(int key, unsigned int index, const std::string& text) {
  // Noted before storing, so an event beyond the record's capacity still counts towards the limit
  // checked in Read.
  NoteEvent(index);
  StreamsPath value(text.c_str());
  m_list.SetType(key, value, index);
}

void StreamsEdl::SetInt(int key, unsigned int index, long long value) {
  NoteEvent(index);
  m_list.SetType(key, value, index);
}

StreamsErr StreamsEdl::Cleanup(StreamsData& data) {
  if (!data.IsSameId("StreamsDataEdl")) return 3;
  long long count = 0;
  data.QueryType(StreamsDataEdl::kEventCount, count);
  for (long long n = 0; n < count; ++n) {
    const unsigned int i = static_cast<unsigned int>(n);
    StreamsPath name;
    data.QueryType(StreamsDataEdl::kClipName, name, i);
    // A missing name is built from scene and take if both exist, else from the event number, else
    // from the zero-based position. Scene "12 A" with take "3" gives "12_A_3"; a third event with
    // none of these is named "2".
    if (name.QueryEmpty()) {
      auto field = [&](int key) {
        StreamsPath p;
        data.QueryType(key, p, i);
        // Trimming has to come before the replacement, or blanks at the ends would turn into
        // underscores.
        p.RemoveLeadingAndTrailingSpaces();
        p.ReplaceCharWithChar(' ', '_');
        return p;
      };
      StreamsPath scene = field(StreamsDataEdl::kScene), take = field(StreamsDataEdl::kTake), number;
      data.QueryType(StreamsDataEdl::kEventNumber, number, i);
      StreamsPath built;
      if (scene.QueryNotEmpty() && take.QueryNotEmpty()) {
        built = scene;
        built += StreamsPath("_");
        built += take;
      } else if (number.QueryNotEmpty()) {
        built = number;
      } else {
        built.Set(std::to_string(n).c_str());
      }
      data.SetType(StreamsDataEdl::kClipName, built, i);
    }
    StreamsPath in, out, duration;
    data.QueryType(StreamsDataEdl::kMarkIn, in, i);
    data.QueryType(StreamsDataEdl::kMarkOut, out, i);
    data.QueryType(StreamsDataEdl::kDuration, duration, i);
    // An event needs a start and either an end or a duration to be usable. Otherwise it stays in
    // the list, marked to be skipped.
    if (in.QueryEmpty() || (out.QueryEmpty() && duration.QueryEmpty())) data.SetType(StreamsDataEdl::kSkip, 1LL, i);
  }
  return 0;
}

void StreamsEdl::AddTitleStl(const void* name, const void* value) {
  if (!name || !value) return;
  // The pointers are cast unchecked, so an override or caller must pass real std::string objects.
  const std::string& n = *static_cast<const std::string*>(name);
  const std::string& v = *static_cast<const std::string*>(value);
  if (n.empty() || v.empty() || AllSpaces(n) || AllSpaces(v)) return;
  long long entries = 0;
  m_list.QueryType(StreamsDataEdl::kTitleCount, entries);
  StreamsPath pn(n.c_str()), pv(v.c_str());
  // The current count is the next free index, which appends the pair; name and value share it so
  // they stay matched.
  m_list.SetType(StreamsDataEdl::kTitleName, pn, static_cast<unsigned int>(entries));
  m_list.SetType(StreamsDataEdl::kTitleValue, pv, static_cast<unsigned int>(entries));
}

void StreamsEdl::AddTitleString(const char* name, const char* value) {
  if (!name || !value) return;
  const std::string n(name), v(value);
  // Goes through the virtual call, so a reader that overrides AddTitleStl sees these titles too.
  // The strings live only until it returns.
  AddTitleStl(&n, &v);
}

int StreamsEdl::StringToFrameRate(const char* text) {
  if (!text) return 0;
  const double x = ReadNumber(text);
  // Values are tried in ascending order and the first match wins, which matters for rates closer
  // than 0.1, such as 29.97 and 30. 0 means no match.
  for (int v = 1; v <= 19; ++v) {
    const VyxTimeBase base(static_cast<Vyx_FrameRate>(v));
    if (std::fabs(base.GetFramesPerSecondDouble() - x) < 0.1) return v;
  }
  return 0;
}

void StreamsEdlRegisterModules() {
  // Registers a function that makes a new reader on each call; no reader is created here.
  StreamsRegisterModule("StreamsEdlAle", []() -> StreamsLib* { return new StreamsEdlAle; });
  StreamsRegisterModule("StreamsEdlGvg", []() -> StreamsLib* { return new StreamsEdlGvg; });
  StreamsRegisterModule("StreamsEdlFlex", []() -> StreamsLib* { return new StreamsEdlFlex; });
  StreamsRegisterModule("StreamsEdlFcp", []() -> StreamsLib* { return new StreamsEdlFcp; });
}
