#include "streamsedl.h"
#include "streamsedlinternal.h"

using namespace streamsedl;

StreamsEdlFlex::StreamsEdlFlex() {
  SetId("StreamsEdlFlex");
  SetupCaps("flx", "Film Log EDL Exchange", 0);
}

std::string StreamsEdlFlexGrab(const std::string& line, size_t offset, size_t length) {
  if (offset >= line.size()) return std::string();
  return line.substr(offset, length);
}

namespace {

struct Field {
  size_t offset, length;
};
struct TitlePair {
  Field name, value;
};

long long FlexTrackMask(const std::string& field) {
  long long mask = field.find('V') != std::string::npos ? 1 : 0;
  for (int n = 1; n <= 8; ++n)
    if (field.find(static_cast<char>('0' + n)) != std::string::npos) mask |= 1LL << n;
  return mask;
}

}  // namespace

StreamsErr StreamsEdlFlex::Parse(const char* text, int32_t size) {
  const std::string all(text, size > 0 ? static_cast<size_t>(size) : 0);
  unsigned int events = 0, current = 0;
  auto titles = [&](const std::string& line, const TitlePair* pairs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const std::string name = StreamsEdlFlexGrab(line, pairs[i].name.offset, pairs[i].name.length);
      const std::string value = StreamsEdlFlexGrab(line, pairs[i].value.offset, pairs[i].value.length);
      AddTitleStl(&name, &value);
    }
  };
  for (const std::string& line : StreamsEdlTokenize(all, "\r\n")) {
    if (line.empty()) continue;
    const std::string type = StreamsEdlFlexGrab(line, 0, 3);
    if (type == "000") {
      static const TitlePair p[] = {
          {{4, 12}, {17, 9}}, {{28, 3}, {32, 3}}, {{36, 5}, {42, 10}}, {{53, 7}, {61, 8}}, {{70, 4}, {75, 4}}};
      titles(line, p, 5);
    } else if (type == "010" || type == "013") {
      static const TitlePair p[] = {{{4, 5}, {10, 70}}};
      titles(line, p, 1);
    } else if (type == "011") {
      static const TitlePair p[] = {{{4, 6}, {11, 29}}, {{41, 8}, {50, 29}}};
      titles(line, p, 2);
    } else if (type == "012") {
      const bool shoot = StreamsEdlFlexGrab(line, 4, 10) == "Shoot Date";
      const bool transfer = StreamsEdlFlexGrab(line, 25, 13) == "Transfer Date";
      const TitlePair p[] = {{{4, 10}, shoot ? Field{15, 8} : Field{13, 10}},
                             {{25, 13}, transfer ? Field{39, 8} : Field{37, 10}},
                             {{49, 3}, {53, 3}},
                             {{58, 4}, {63, 3}},
                             {{68, 3}, {72, 8}}};
      titles(line, p, 5);
    } else if (type == "100") {
      current = events++;
      SetText(3, current, std::to_string(ReadWholeNumber(StreamsEdlFlexGrab(line, 9, 4))));
      SetInt(13, current, FlexTrackMask(StreamsEdlFlexGrab(line, 17, 11)));
      const std::string standard = StreamsEdlFlexGrab(line, 38, 4);
      if (standard == "NTSC")
        SetInt(16, current, 10);
      else if (standard == "PAL ")
        SetInt(16, current, 9);
      else if (standard == "HD24")
        SetInt(16, current, 8);
    } else if (type == "110") {
      SetText(8, current, StreamsEdlFlexGrab(line, 10, 8));
      SetText(7, current, StreamsEdlFlexGrab(line, 24, 8));
      SetText(9, current, StreamsEdlFlexGrab(line, 42, 8));
    } else if (type == "300") {
      SetText(14, current, StreamsEdlFlexGrab(line, 32, 11));
      SetText(12, current, StreamsEdlFlexGrab(line, 50, 11));
    }
  }
  return 0;
}
