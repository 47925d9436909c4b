// CEA-608 vocabulary: fields, channels, modes, colours, opacities and
// character sets with their names, the packed attribute word and the record
// of caption byte pairs.
#ifndef ZKR4LINE21ATTRIBUTES_H
#define ZKR4LINE21ATTRIBUTES_H

#include <cstdint>
#include <ostream>
#include <string>

// Zero is the invalid value here, so the name table and its map are used from index 1.
enum ZKR4Line21Field : uint32_t { ZKR4Line21Field_Invalid = 0, ZKR4Line21Field_1 = 1, ZKR4Line21Field_2 = 2 };
// The invalid value comes last and equals the number of names, so inserting a channel means
// extending the name table at the same place.
enum ZKR4Line21Channel : uint32_t {
    ZKR4Line21Channel_CC1, ZKR4Line21Channel_CC2, ZKR4Line21Channel_CC3, ZKR4Line21Channel_CC4,
    ZKR4Line21Channel_Text1, ZKR4Line21Channel_Text2, ZKR4Line21Channel_Text3, ZKR4Line21Channel_Text4,
    ZKR4Line21Channel_XDS, ZKR4Line21Channel_Invalid
};
// With no invalid member, None also stands for a name that was not recognised.
enum ZKR4Line21Mode : uint32_t {
    ZKR4Line21Mode_None, ZKR4Line21Mode_PopOn, ZKR4Line21Mode_RollUp2, ZKR4Line21Mode_RollUp3,
    ZKR4Line21Mode_RollUp4, ZKR4Line21Mode_PaintOn
};
// The eight real colours fill three bits exactly. The invalid value 8 does not fit and would be
// masked to 0, white, in an attribute word.
enum ZKR4Line21Color : uint32_t {
    ZKR4Line21Color_White, ZKR4Line21Color_Green, ZKR4Line21Color_Blue, ZKR4Line21Color_Cyan,
    ZKR4Line21Color_Red, ZKR4Line21Color_Yellow, ZKR4Line21Color_Magenta, ZKR4Line21Color_Black,
    ZKR4Line21Color_Invalid
};
// The invalid value 3 does fit the two-bit field, so Opacity() can return it; its name is the
// empty string.
enum ZKR4Line21Opacity : uint32_t {
    ZKR4Line21Opacity_Opaque, ZKR4Line21Opacity_SemiTransp, ZKR4Line21Opacity_Transparent,
    ZKR4Line21Opacity_Invalid
};
enum ZKR4Line21CharacterSet : uint32_t {
    ZKR4Line21CharacterSet_Default, ZKR4Line21CharacterSet_DoubleSize, ZKR4Line21CharacterSet_Private1,
    ZKR4Line21CharacterSet_Private2, ZKR4Line21CharacterSet_PRChina, ZKR4Line21CharacterSet_Korean,
    ZKR4Line21CharacterSet_Registered1, ZKR4Line21CharacterSet_Invalid
};

// These return references to static strings, which the caller must not free. A value outside the
// table gives an empty string.
const std::string& ZKR4Line21FieldToStr(ZKR4Line21Field value);
const std::string& ZKR4Line21ChannelToStr(ZKR4Line21Channel value);
const std::string& ZKR4Line21ModeToStr(ZKR4Line21Mode value);
const std::string& ZKR4Line21ColorToStr(ZKR4Line21Color value);
const std::string& ZKR4Line21OpacityToStr(ZKR4Line21Opacity value);
const std::string& ZKR4Line21CharacterSetToStr(ZKR4Line21CharacterSet value);

// Case-insensitive; an unknown name gives the type's invalid value.
ZKR4Line21Field StrToZKR4Line21Field(const std::string& name);
ZKR4Line21Channel StrToZKR4Line21Channel(const std::string& name);
ZKR4Line21Mode StrToZKR4Line21Mode(const std::string& name);
ZKR4Line21Color StrToZKR4Line21Color(const std::string& name);
ZKR4Line21Opacity StrToZKR4Line21Opacity(const std::string& name);
ZKR4Line21CharacterSet StrToZKR4Line21CharacterSet(const std::string& name);

// Bit 0 set: given explicitly; 1 blink, 2 italic, 3 underline; 4-6
// foreground, 7-9 background, 10-11 opacity.
struct ZKR4Line21Attributes {
    // Both constructors leave bits 12 to 15 zero.
    uint16_t word;

    ZKR4Line21Attributes();
    ZKR4Line21Attributes(ZKR4Line21Color fg, ZKR4Line21Color bg, ZKR4Line21Opacity opacity, bool italic,
                         bool underline, bool blink);

    // Separates attributes given explicitly from defaults. The getters below answer in either
    // case: an unset word still reads as white on opaque black.
    bool IsSet() const { return word & 0x1; }
    bool Blink() const { return word & 0x2; }
    bool Italic() const { return word & 0x4; }
    bool Underline() const { return word & 0x8; }
    // Three bits can hold only 0 to 7, so the invalid colour never comes back from here or from
    // Background().
    ZKR4Line21Color Foreground() const { return static_cast<ZKR4Line21Color>((word >> 4) & 0x7); }
    ZKR4Line21Color Background() const { return static_cast<ZKR4Line21Color>((word >> 7) & 0x7); }
    ZKR4Line21Opacity Opacity() const { return static_cast<ZKR4Line21Opacity>((word >> 10) & 0x3); }
};
static_assert(sizeof(ZKR4Line21Attributes) == 2, "one 16-bit word");

std::ostream& operator<<(std::ostream& os, const ZKR4Line21Attributes& attributes);
std::string ZKR4Line21AttributesToStr(ZKR4Line21Attributes attributes);
ZKR4Line21Attributes StrToZKR4Line21Attributes(const std::string& text);

// Three groups of a flag and a byte pair; a pair counts only when its flag is non-zero. The bytes
// carry parity in bit 7, which the printer strips for its second view.
struct CaptionData {
    uint8_t field1Present;
    uint8_t field1[2];
    uint8_t field2Present;
    uint8_t field2[2];
    uint8_t thirdPresent;  // printed as "30:24fps"
    uint8_t third[2];
};
// All members are single bytes, so no padding arises: three groups of three make nine. Code that
// copies the record as raw bytes can rely on this.
static_assert(sizeof(CaptionData) == 9, "nine bytes");

std::ostream& operator<<(std::ostream& os, const CaptionData& data);

#endif
