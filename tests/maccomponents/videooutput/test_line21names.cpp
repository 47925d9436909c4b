// Caption vocabulary: names both ways, attribute words and caption records.
#include <gtest/gtest.h>

#include <sstream>

#include "zkr4line21attributes.h"

namespace {

// Checks the caption vocabulary in both directions: enum values to names and back, attribute words
// to their printed form and back, and caption records to text. Names of single values are matched
// without regard to case, while the attribute parser is strict about it. An unknown name maps to a
// value that has no name of its own, and an out-of-range value maps to the empty string.
TEST(Line21Names, ValuesToNamesAndBack) {
    struct Case { std::string name; uint32_t value; };
    const Case channels[] = {{"CC1", 0}, {"CC4", 3}, {"Text1", 4}, {"Text4", 7}, {"XDS", 8}};
    for (const Case& c : channels) {
        EXPECT_EQ(ZKR4Line21ChannelToStr(ZKR4Line21Channel(c.value)), c.name);
        EXPECT_EQ(StrToZKR4Line21Channel(c.name), c.value);
    }
    EXPECT_EQ(StrToZKR4Line21Channel("xds"), 8u);
    // An unknown name gives the value just past the last one. Channels end at XDS = 8, so the
    // answer is 9; likewise 8 for colors, 3 for opacity and 7 for character sets.
    EXPECT_EQ(StrToZKR4Line21Channel("CC5"), 9u);
    EXPECT_EQ(StrToZKR4Line21Field("FIELD2"), 2u);
    EXPECT_EQ(StrToZKR4Line21Field("field1"), 1u);
    // Fields count from 1, which leaves 0 free to mean no match. Modes have a None value for the
    // same purpose.
    EXPECT_EQ(StrToZKR4Line21Field("!!!"), 0u);
    EXPECT_EQ(StrToZKR4Line21Mode("rollup3"), ZKR4Line21Mode_RollUp3);
    EXPECT_EQ(StrToZKR4Line21Mode("RollUp9"), ZKR4Line21Mode_None);
    EXPECT_EQ(StrToZKR4Line21Color("MAGENTA"), ZKR4Line21Color_Magenta);
    EXPECT_EQ(StrToZKR4Line21Color("Purple"), 8u);
    EXPECT_EQ(StrToZKR4Line21Opacity("semitransp"), ZKR4Line21Opacity_SemiTransp);
    EXPECT_EQ(StrToZKR4Line21Opacity(""), 3u);
    EXPECT_EQ(StrToZKR4Line21CharacterSet("registered1"), ZKR4Line21CharacterSet_Registered1);
    EXPECT_EQ(StrToZKR4Line21CharacterSet("Korea"), 7u);

    EXPECT_EQ(ZKR4Line21FieldToStr(ZKR4Line21Field_2), "Field2");
    EXPECT_EQ(ZKR4Line21ModeToStr(ZKR4Line21Mode_PaintOn), "PaintOn");
    EXPECT_EQ(ZKR4Line21CharacterSetToStr(ZKR4Line21CharacterSet_PRChina), "PRChina");
    // Out of range gives the empty string.
    EXPECT_EQ(ZKR4Line21FieldToStr(ZKR4Line21Field(0)), "");
    // The valid fields are 1 and 2, so both neighbours, 0 and 3, have to give an empty name.
    EXPECT_EQ(ZKR4Line21FieldToStr(ZKR4Line21Field(3)), "");
    EXPECT_EQ(ZKR4Line21ColorToStr(ZKR4Line21Color(8)), "");
    EXPECT_EQ(ZKR4Line21ChannelToStr(ZKR4Line21Channel(9)), "");
    EXPECT_EQ(ZKR4Line21ModeToStr(ZKR4Line21Mode(6)), "");
    EXPECT_EQ(ZKR4Line21OpacityToStr(ZKR4Line21Opacity(1000)), "");
}

TEST(Line21Attributes, PrintedForm) {
    struct Case { ZKR4Line21Attributes a; const char* text; };
    // A default-built value prints as dashes, while explicit white on black, opaque, prints
    // nothing because only departures from it are named. The first flag argument is italic, yet
    // the text puts Blink first. Opacity 3 has no name, so only its plus sign appears.
    const Case cases[] = {
        {ZKR4Line21Attributes(), "---"},
        {ZKR4Line21Attributes(ZKR4Line21Color_White, ZKR4Line21Color_Black, ZKR4Line21Opacity_Opaque, false, false,
                              false), ""},
        {ZKR4Line21Attributes(ZKR4Line21Color_Red, ZKR4Line21Color_Blue, ZKR4Line21Opacity_SemiTransp, true, false,
                              false), "+Italic+fgRed+bgBlue+SemiTransp"},
        {ZKR4Line21Attributes(ZKR4Line21Color_White, ZKR4Line21Color_Black, ZKR4Line21Opacity_Opaque, true, true,
                              true), "+Blink+Italic+Underline"},
        {ZKR4Line21Attributes(ZKR4Line21Color_White, ZKR4Line21Color_Black, ZKR4Line21Opacity(3), false, false,
                              false), "+"},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        os << c.a;
        EXPECT_EQ(os.str(), c.text);
        // The stream operator and the string function must give the same text.
        EXPECT_EQ(ZKR4Line21AttributesToStr(c.a), c.text);
    }
    // Fields are masked to their widths.
    const ZKR4Line21Attributes masked(ZKR4Line21Color(9), ZKR4Line21Color_Black, ZKR4Line21Opacity(5), false, false,
                                      false);
    // The color field is three bits wide, so 9 becomes 9 & 7 = 1, green. Opacity has two bits, so
    // 5 becomes 5 & 3 = 1.
    EXPECT_EQ(masked.Foreground(), ZKR4Line21Color_Green);
    EXPECT_EQ(masked.Opacity(), ZKR4Line21Opacity_SemiTransp);
    // The top four bits of the word stay clear even when the arguments are too large for their
    // fields.
    EXPECT_EQ(masked.word & 0xF000, 0);
}

TEST(Line21Attributes, Parsing) {
    const ZKR4Line21Attributes a = StrToZKR4Line21Attributes("+Underline+fgCyan");
    EXPECT_TRUE(a.Underline());
    EXPECT_FALSE(a.Italic());
    EXPECT_FALSE(a.Blink());
    EXPECT_EQ(a.Foreground(), ZKR4Line21Color_Cyan);
    // Parts that the text does not mention take the usual white on black.
    EXPECT_EQ(a.Background(), ZKR4Line21Color_Black);
    // Parsing fills in the attributes but does not mark the value as set.
    EXPECT_FALSE(a.IsSet());

    const ZKR4Line21Attributes b = StrToZKR4Line21Attributes("+bgYellow+Blink+Italic+SemiTransp");
    EXPECT_TRUE(b.Blink());
    EXPECT_TRUE(b.Italic());
    EXPECT_EQ(b.Background(), ZKR4Line21Color_Yellow);
    EXPECT_EQ(b.Foreground(), ZKR4Line21Color_White);
    // The parser does not take in the opacity word, so the result stays opaque although the text
    // says SemiTransp. Printed text therefore does not carry opacity back.
    EXPECT_EQ(b.Opacity(), ZKR4Line21Opacity_Opaque);
    // Flags are case-sensitive.
    EXPECT_FALSE(StrToZKR4Line21Attributes("+italic+fgred").Italic());
    // The color name inside an attribute string has to match in case, unlike in
    // StrToZKR4Line21Color, which accepts "MAGENTA". A word that does not match is passed over and
    // the default stays.
    EXPECT_EQ(StrToZKR4Line21Attributes("+fgred").Foreground(), ZKR4Line21Color_White);
}

TEST(CaptionDataText, PrintsEachPresentPair) {
    struct Case { CaptionData d; const char* text; };
    // Each pair follows its own presence flag. The brackets repeat the bytes without the parity
    // bit, as in 0x94 & 0x7f = 0x14. In the last case the first pair holds bytes but its flag is
    // 0, so it is not printed.
    const Case cases[] = {
        {{1, {0x94, 0x2c}, 0, {0, 0}, 0, {0, 0}}, "CaptionData[Field1 0x94 0x2c (0x14 0x2c)]"},
        {{0, {0, 0}, 0, {0, 0}, 0, {0, 0}}, "CaptionData[]"},
        {{1, {0x80, 0x80}, 1, {0x15, 0xAF}, 1, {0xFF, 0x01}},
         "CaptionData[Field1 0x80 0x80 (0x00 0x00), Field2 0x15 0xaf (0x15 0x2f), 30:24fps 0xff 0x01 (0x7f 0x01)]"},
        {{0, {0x94, 0x2c}, 1, {0x94, 0x2c}, 0, {0, 0}}, "CaptionData[Field2 0x94 0x2c (0x14 0x2c)]"},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        os << c.d;
        EXPECT_EQ(os.str(), c.text);
    }
}

}  // namespace
