// Names of the applications that own a device.
#include <gtest/gtest.h>

#include <string>

#include "ownertable.h"

namespace {

// Packs the first four characters with the first in the top byte, so "ABCD" gives 0x41424344; c
// must hold at least four. The uint8_t casts keep a negative char from sign-extending over the
// other bytes.
uint32_t Code(const char* c) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

TEST(OwnerTable, KnownAndUnknownCodes) {
    const std::pair<const char*, const char*> known[] = {
        {"EnGr", "Lumaro"},     {"8BIM", "Photoshop"},       {"????", "Unknown application"},
        {"ATve", "Avid"},       {"AVID", "Avid"},            {"OEM ", "OEM Application"},
        {"fez!", "iChat"},      {"AME ", "MediaEncoder"},    {"cinw", "ClonWerk"},
        {"vyxd", "Vyx Daemon"}, {"toae", "Tools On Air"},    {"pILL", "particleIllusion SE"}};
    for (const auto& k : known)
        EXPECT_STREQ(GetApplicationString(Code(k.first)), k.second) << k.first;
    EXPECT_STREQ(GetApplicationString(Code("ABCD")), "App (ABCD)");
    // Small codes are expected as decimal numbers, not characters: at least two digits, padded
    // with spaces to four columns.
    EXPECT_STREQ(GetApplicationString(12), "App (  12)");
    EXPECT_STREQ(GetApplicationString(7), "App (  07)");
    // Case matters: 'engr' is not Lumaro.
    EXPECT_STREQ(GetApplicationString(Code("engr")), "App (engr)");
}

TEST(OwnerTable, FallbackBufferIsReused) {
    const char* first = GetApplicationString(Code("WXYZ"));
    // Copied before the second call, which overwrites the text that first points to.
    std::string copy = first;
    const char* second = GetApplicationString(Code("QRST"));
    // Compares the addresses, not the text.
    EXPECT_EQ(first, second);
    EXPECT_EQ(copy, "App (WXYZ)");
    EXPECT_STREQ(second, "App (QRST)");
}

}  // namespace
