#include "streamsedl.h"
#include "streamsedlinternal.h"

using namespace streamsedl;

StreamsEdlFcp::StreamsEdlFcp() {
  SetId("StreamsEdlFcp");
  SetupCaps("fcp", "FCP Batch Capture", 0);
}

namespace {

struct columnEntry {
  const char* name;
  int key;
  bool tracks;
};
const columnEntry columnEntryTable[] = {
    {"Name", 5, false},         {"In", 10, false},       {"Out", 11, false}, {"Duration", 12, false},
    {"Media Start", 14, false}, {"Media End", 15, false}, {"Tape", 9, false}, {"Scene", 8, false},
    {"Log Note", 6, false},     {"Tracks", 13, true}};
constexpr size_t kRows = sizeof columnEntryTable / sizeof columnEntryTable[0];

// Counts of tracks such as "1V, 2A": the largest count present wins.
long long FcpTrackMask(const std::string& cell) {
  long long mask = 0;
  for (int n = 32; n >= 1; --n) {
    if (Contains(cell, (std::to_string(n) + "V").c_str())) {
      mask |= 1;
      break;
    }
  }
  for (int n = 32; n >= 1; --n) {
    if (Contains(cell, (std::to_string(n) + "A").c_str())) {
      const int m = n < 16 ? n : 16;
      for (int b = 1; b <= m; ++b) mask |= 1LL << b;
      break;
    }
  }
  return mask;
}

// An XML interchange file of the editor (root element xmeml), not a batch list.
bool IsFcpXml(const std::string& text) {
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  at = text.find_first_not_of(" \t\r\n", at);
  return at != std::string::npos && text[at] == '<' && text.find("<xmeml", at) != std::string::npos;
}

}  // namespace

StreamsErr StreamsEdlFcp::Parse(const char* text, int32_t size) {
  const std::string all(text, size > 0 ? static_cast<size_t>(size) : 0);
  if (IsFcpXml(all)) {
    Refuse("FCP XML (xmeml) lists are not supported: export a batch list");
    return 3;
  }
  long map[kRows];
  for (long& m : map) m = -1;
  bool header = false;
  unsigned int event = 0;
  for (const std::string& line : StreamsEdlTokenize(all, "\r\n")) {
    if (line.empty()) continue;
    const std::vector<std::string> cells = StreamsEdlTokenize(line, "\t");
    if (!header) {
      for (size_t c = 0; c < cells.size(); ++c)
        for (size_t r = 0; r < kRows; ++r)
          if (cells[c] == columnEntryTable[r].name) {
            map[r] = static_cast<long>(c);
            break;
          }
      header = true;
      continue;
    }
    bool written = false, tracks = false;
    long long mask = 0;
    for (size_t r = 0; r < kRows; ++r) {
      if (map[r] < 0 || static_cast<size_t>(map[r]) >= cells.size()) continue;
      const std::string& cell = cells[static_cast<size_t>(map[r])];
      if (columnEntryTable[r].tracks) {
        mask = FcpTrackMask(cell);
        tracks = true;
      } else {
        SetText(columnEntryTable[r].key, event, cell);
      }
      written = true;
    }
    if (written) {
      SetInt(13, event, tracks ? mask : 511);
      ++event;
    }
  }
  return 0;
}
