#include <cstring>

#include "streamsedl.h"
#include "streamsedlinternal.h"

using namespace streamsedl;

StreamsEdlAle::StreamsEdlAle() {
  SetId("StreamsEdlAle");
  SetupCaps("ale", "Avid Log Exchange", 0);
}

namespace {

enum class Section { None, Heading, Column, Data };

// Column names that select an event field; every other known name writes
// nothing, as do names not known at all.
struct Column {
  const char* name;
  int key;
};
const Column kColumns[] = {{"Tracks", 13}, {"Start", 14}, {"End", 15},    {"Duration", 12}, {"FPS", 16},
                           {"Scene", 8},   {"Take", 7},   {"Tape", 9},    {"DESCRIPT", 5},  {"COMMENTS", 6}};

int ColumnKey(const std::string& name) {
  for (const Column& c : kColumns)
    if (name == c.name) return c.key;
  return 0;
}

long long AleTrackMask(const std::string& cell) {
  long long mask = Contains(cell, "V") ? 1 : 0;
  for (int n = 1; n <= 8; ++n) {
    const char channel[3] = {'A', static_cast<char>('0' + n), 0};
    if (Contains(cell, channel)) mask |= 1LL << n;
  }
  return mask;
}

}  // namespace

StreamsErr StreamsEdlAle::Parse(const char* text, int32_t size) {
  const std::string all(text, size > 0 ? static_cast<size_t>(size) : 0);
  Section section = Section::None;
  std::vector<std::string> columns;
  unsigned int event = 0;
  for (const std::string& line : StreamsEdlTokenize(all, "\r\n")) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = StreamsEdlTokenize(line, "\t");
    if (fields[0] == "Heading") {
      section = Section::Heading;
      continue;
    }
    if (fields[0] == "Column") {
      section = Section::Column;
      continue;
    }
    if (fields[0] == "Data") {
      section = Section::Data;
      event = 0;
      continue;
    }
    switch (section) {
      case Section::None: break;
      case Section::Heading: {
        static const char* const kTitles[] = {"VIDEO_FORMAT", "FILM_FORMAT", "AUDIO_FORMAT", "TAPE", "FPS"};
        if (fields.size() < 2) break;
        for (const char* t : kTitles)
          if (fields[0] == t) AddTitleStl(&fields[0], &fields[1]);
        break;
      }
      case Section::Column: columns = fields; break;
      case Section::Data: {
        NoteEvent(event);
        for (size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
          const int key = ColumnKey(columns[i]);
          if (key == 13)
            SetInt(13, event, AleTrackMask(fields[i]));
          else if (key == 16)
            SetInt(16, event, StringToFrameRate(fields[i].c_str()));
          else if (key != 0)
            SetText(key, event, fields[i]);
        }
        ++event;
        break;
      }
    }
  }
  return 0;
}
