#include <cctype>

#include "streamsedl.h"
#include "streamsedlinternal.h"

using namespace streamsedl;

StreamsEdlGvg::StreamsEdlGvg() {
  SetId("StreamsEdlGvg");
  SetupCaps("edl", "GVG EDL", 0);
  SetupCaps("edl", "CMX3600 EDL", 1);
}

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Dialect 0 spells audio channels as digits after an "A" (A12); dialect 1
// as runs of "A" (AA is channels 1 and 2).
long long GvgTrackMask(const std::string& field, long long dialect) {
  long long mask = Contains(field, "V") ? 1 : 0;
  if (dialect == 1) {
    for (int n = 1; n <= 8; ++n)
      if (Contains(field, std::string(static_cast<size_t>(n), 'A').c_str())) mask |= 1LL << n;
  } else {
    const size_t a = field.find('A');
    if (a != std::string::npos) {
      for (int n = 1; n <= 8; ++n)
        if (field.find(static_cast<char>('0' + n), a) != std::string::npos) mask |= 1LL << n;
    }
  }
  return mask;
}

}  // namespace

StreamsErr StreamsEdlGvg::Parse(const char* text, int32_t size) {
  const std::string all(text, size > 0 ? static_cast<size_t>(size) : 0);
  long long dialect = 0;
  unsigned int events = 0;
  for (const std::string& line : StreamsEdlTokenize(all, "\r\n")) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = StreamsEdlTokenize(line, " ");
    const char first = line[0];
    if (first == '#') continue;
    if (IsAsciiDigit(first)) {
      const unsigned int i = events++;
      SetText(3, i, fields[0]);
      int counted = 0;
      for (const std::string& f : fields) {
        if (f.empty() || !IsAsciiAlnum(f[0])) continue;
        ++counted;
        if (counted == 2) {
          SetText(9, i, f);
        } else if (counted == 3) {
          SetInt(13, i, GvgTrackMask(f, dialect));
          break;
        }
      }
      static const int kTimeKeys[] = {14, 15, 10, 11};
      size_t times = 0;
      for (const std::string& f : fields) {
        if (times >= 4) break;
        if (!f.empty() && (Contains(f, ":") || Contains(f, ";"))) SetText(kTimeKeys[times++], i, f);
      }
      continue;
    }
    if (first == '*') {
      if (Contains(line, "FROM CLIP NAME:") && events >= 1) SetText(4, events - 1, fields.back());
      continue;
    }
    static const struct {
      const char* text;
      long long dialect;
    } kHeaders[] = {{"SMPTE FRAME CODE", 0},
                    {"DROP FRAME CODE", 0},
                    {"NDROP FRAME CODE", 0},
                    {"FCM: DROP FRAME", 1},
                    {"FCM: NON-DROP FRAME", 1}};
    for (const auto& h : kHeaders)
      if (Contains(line, h.text)) dialect = h.dialect;
    m_list.SetType(StreamsDataEdl::kListValue, dialect);
    const size_t title = line.find("TITLE:");
    if (title != std::string::npos) AddTitleString("Title", line.c_str() + title);
  }
  return 0;
}
