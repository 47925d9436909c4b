/*
 * Converts the CEA-608 enums, the packed attribute word and the caption byte record to text, and
 * the enums and attributes back from text. String tables indexed by enum value serve both
 * directions: Name reads a table directly, while each StrTo function builds a lower-cased map from
 * the same table on its first call. Table order must therefore follow the enum order in the
 * header. The attribute printer writes only what differs from opaque white on black, and the
 * parser starts from that same default.
 */
#include "zkr4line21attributes.h"

#include <cctype>
#include <map>
#include <sstream>

#include "zkr4line21captioner.h"

namespace {

// Each table ends in one empty string.
const std::string kFieldNames[] = {"!!!", "Field1", "Field2", ""};
// An entry's index is its enum value, so a name can be inserted only together with its enumerator.
const std::string kChannelNames[] = {"CC1", "CC2", "CC3", "CC4", "Text1", "Text2", "Text3", "Text4", "XDS", ""};
const std::string kModeNames[] = {"None", "PopOn", "RollUp2", "RollUp3", "RollUp4", "PaintOn", ""};
const std::string kColorNames[] = {"White", "Green", "Blue", "Cyan", "Red", "Yellow", "Magenta", "Black", ""};
const std::string kOpacityNames[] = {"Opaque", "SemiTransp", "Transparent", ""};
const std::string kCharacterSetNames[] = {"Default", "DoubleSize", "Private1", "Private2",
                                          "PRChina", "Korean",     "Registered1", ""};
const std::string kEmpty;

// Accepts values from first up to, but not including, the closing empty string. For the fields N
// is 4 and first is 1: 1 and 2 give names, 0 and 3 give kEmpty, and "!!!" is never returned. The
// result is a reference into static storage.
template <size_t N>
const std::string& Name(const std::string (&table)[N], uint32_t value, uint32_t first) {
    return value >= first && value < N - 1 ? table[value] : kEmpty;
}

std::string Lower(const std::string& s) {
    std::string out(s);
    // tolower is undefined for negative values, hence the step through unsigned char for bytes
    // above 0x7F.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Keys are lowered here and the searched name in Lookup, which together make the match
// case-insensitive. Starting at first keeps the "!!!" entry from being found.
template <size_t N>
std::map<std::string, uint32_t> BuildMap(const std::string (&table)[N], uint32_t first) {
    std::map<std::string, uint32_t> map;
    for (uint32_t v = first; v < N - 1; ++v) map[Lower(table[v])] = v;
    return map;
}

uint32_t Lookup(const std::map<std::string, uint32_t>& map, const std::string& name, uint32_t invalid) {
    auto it = map.find(Lower(name));
    return it == map.end() ? invalid : it->second;
}

}  // namespace

const std::string& ZKR4Line21FieldToStr(ZKR4Line21Field v) { return Name(kFieldNames, v, 1); }
const std::string& ZKR4Line21ChannelToStr(ZKR4Line21Channel v) { return Name(kChannelNames, v, 0); }
const std::string& ZKR4Line21ModeToStr(ZKR4Line21Mode v) { return Name(kModeNames, v, 0); }
const std::string& ZKR4Line21ColorToStr(ZKR4Line21Color v) { return Name(kColorNames, v, 0); }
const std::string& ZKR4Line21OpacityToStr(ZKR4Line21Opacity v) { return Name(kOpacityNames, v, 0); }
const std::string& ZKR4Line21CharacterSetToStr(ZKR4Line21CharacterSet v) { return Name(kCharacterSetNames, v, 0); }

// Function-local statics: each map is filled once, safely under concurrent first calls.
ZKR4Line21Field StrToZKR4Line21Field(const std::string& name) {
    static const auto map = BuildMap(kFieldNames, 1);
    return static_cast<ZKR4Line21Field>(Lookup(map, name, ZKR4Line21Field_Invalid));
}
ZKR4Line21Channel StrToZKR4Line21Channel(const std::string& name) {
    static const auto map = BuildMap(kChannelNames, 0);
    return static_cast<ZKR4Line21Channel>(Lookup(map, name, ZKR4Line21Channel_Invalid));
}
ZKR4Line21Mode StrToZKR4Line21Mode(const std::string& name) {
    static const auto map = BuildMap(kModeNames, 0);
    // The mode enum has no invalid value, so an unknown name cannot be told from "None".
    return static_cast<ZKR4Line21Mode>(Lookup(map, name, ZKR4Line21Mode_None));
}
ZKR4Line21Color StrToZKR4Line21Color(const std::string& name) {
    static const auto map = BuildMap(kColorNames, 0);
    return static_cast<ZKR4Line21Color>(Lookup(map, name, ZKR4Line21Color_Invalid));
}
ZKR4Line21Opacity StrToZKR4Line21Opacity(const std::string& name) {
    static const auto map = BuildMap(kOpacityNames, 0);
    return static_cast<ZKR4Line21Opacity>(Lookup(map, name, ZKR4Line21Opacity_Invalid));
}
ZKR4Line21CharacterSet StrToZKR4Line21CharacterSet(const std::string& name) {
    static const auto map = BuildMap(kCharacterSetNames, 0);
    return static_cast<ZKR4Line21CharacterSet>(Lookup(map, name, ZKR4Line21CharacterSet_Invalid));
}

// White and opaque are 0 and black is 7, so the word is 0x0380. Bit 0 stays clear, which marks the
// attributes as not given explicitly.
ZKR4Line21Attributes::ZKR4Line21Attributes()
    : word(static_cast<uint16_t>((ZKR4Line21Color_White << 4) | (ZKR4Line21Color_Black << 7) |
                                 (ZKR4Line21Opacity_Opaque << 10))) {}

// Each value is masked to its field so that it cannot spill into the next. Yellow (5) on blue (2),
// semi-transparent (1) and italic gives 0x1 + 0x4 + 0x50 + 0x100 + 0x400 = 0x555.
ZKR4Line21Attributes::ZKR4Line21Attributes(ZKR4Line21Color fg, ZKR4Line21Color bg, ZKR4Line21Opacity opacity,
                                           bool italic, bool underline, bool blink)
    : word(static_cast<uint16_t>(0x1 | (blink ? 0x2 : 0) | (italic ? 0x4 : 0) | (underline ? 0x8 : 0) |
                                 ((fg & 0x7) << 4) | ((bg & 0x7) << 7) | ((opacity & 0x3) << 10))) {}

std::ostream& operator<<(std::ostream& os, const ZKR4Line21Attributes& a) {
    // "---" stands for a word without the explicit bit. An explicit word that holds only default
    // values prints nothing at all.
    if (!a.IsSet()) return os << "---";
    if (a.Blink()) os << "+Blink";
    if (a.Italic()) os << "+Italic";
    if (a.Underline()) os << "+Underline";
    if (a.Foreground() != ZKR4Line21Color_White) os << "+fg" << ZKR4Line21ColorToStr(a.Foreground());
    if (a.Background() != ZKR4Line21Color_Black) os << "+bg" << ZKR4Line21ColorToStr(a.Background());
    if (a.Opacity() != ZKR4Line21Opacity_Opaque) os << "+" << ZKR4Line21OpacityToStr(a.Opacity());
    return os;
}

std::string ZKR4Line21AttributesToStr(ZKR4Line21Attributes attributes) {
    std::ostringstream os;
    os << attributes;
    return os.str();
}

ZKR4Line21Attributes StrToZKR4Line21Attributes(const std::string& text) {
    ZKR4Line21Attributes a;
    // Flags are found anywhere in the text and in any order, but unlike the enum names they are
    // case-sensitive.
    if (text.find("+Blink") != std::string::npos) a.word |= 0x2;
    if (text.find("+Italic") != std::string::npos) a.word |= 0x4;
    if (text.find("+Underline") != std::string::npos) a.word |= 0x8;
    auto colourAfter = [&text](const char* key, int shift, uint16_t& word) {
        const size_t at = text.find(key);
        if (at == std::string::npos) return;
        // Both keys, "+fg" and "+bg", are three characters long, so the colour name starts at
        // offset 3.
        const std::string rest = text.substr(at + 3);
        for (uint32_t c = 0; c < ZKR4Line21Color_Invalid; ++c) {
            const std::string& name = kColorNames[c];
            // A prefix test is enough because no colour name begins with another one. If none
            // fits, the colour keeps its default.
            if (rest.compare(0, name.size(), name) == 0) {
                // The old colour must be cleared first, as the default background has all three
                // bits set: "+bgBlue" turns 0x380 into 0 and then into 0x100.
                word = static_cast<uint16_t>((word & ~(0x7 << shift)) | (c << shift));
                return;
            }
        }
    };
    colourAfter("+fg", 4, a.word);
    colourAfter("+bg", 7, a.word);
    return a;
}

std::ostream& operator<<(std::ostream& os, const CaptionData& d) {
    os << "CaptionData[";
    bool first = true;
    auto group = [&](bool present, const char* label, const uint8_t* bytes) {
        if (!present) return;
        if (!first) os << ", ";
        first = false;
        const char* const* hex = CZKR4Line21Captioner::gHex;
        // Each pair is shown raw and then without the parity bit: 0x94 0x2c is followed by (0x14
        // 0x2c).
        os << label << " 0x" << hex[bytes[0]] << " 0x" << hex[bytes[1]] << " (0x" << hex[bytes[0] & 0x7F] << " 0x"
           << hex[bytes[1] & 0x7F] << ")";
    };
    group(d.field1Present, "Field1", d.field1);
    group(d.field2Present, "Field2", d.field2);
    group(d.thirdPresent, "30:24fps", d.third);
    return os << "]";
}
