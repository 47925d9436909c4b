// Device names, bit-file names and their matching, firmware folder, SDK version.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "vyxplatform.h"
#include "zkr4testvariant.h"
#include "zkr4utils.h"

namespace {

// An empty bitfile means that the model has no bit file of its own. The retail and compact names
// are what is expected when the variant knows the model; otherwise the test below replaces them.
struct NameCase {
    ZKR4DeviceID id;
    const char* retail;
    const char* compact;
    const char* bitfile;
};

// Retail names are stored as the device name of persisted settings.
const NameCase kNames[] = {
    {BOARD_ID_PELM3, "PELM 3", "Pelm3", ""},
    {DEVICE_ID_FENWY1, "Fenwy 1", "Fenwy", "fenwy1pcie.bit"},
    {DEVICE_ID_WIV, "PELM Wiv", "PelmWiv", "top_sarn.bit"},
    {BOARD_ID_WIV_DVI, "PELM Wiv DVI", "PelmWivDVI", ""},
    {BOARD_ID_WIV_T, "PELM Wiv T", "PelmWivT", ""},
    {DEVICE_ID_TULQEXPRESS, "TulqExpress", "TulqExpress", "torvel_00_pcie.bit"},
    {DEVICE_ID_FENWY22, "Fenwy 22", "Fenwy22", "Fenwy22.bit"},
    {DEVICE_ID_PELM3G, "PELM 3G", "Pelm3G", "p3g_top.bit"},
    {DEVICE_ID_FENWY3G, "Fenwy 3G", "Fenwy3G", "fenwy1_3gpcie.bit"},
    {DEVICE_ID_PELM3GQUAD, "PELM 3G QUAD", "Pelm3GQuad", "p3g_quad.bit"},
    {DEVICE_ID_WOV_PLUS, "PELM Wov+", "PelmWov+", "wov_12_pcie.bit"},
    {DEVICE_ID_TULQXT, "TulqXT", "TulqXT", "top_tulq_tx.bit"},
    {DEVICE_ID_FENWY24, "Fenwy 24", "Fenwy24", "fenwy24_quad.bit"},
    {DEVICE_ID_PLINQ, "Plinq", "Plinq", "plinq_top.bit"},
    {DEVICE_ID_TULQ4K, "Tulq4K", "Tulq4K", "TULQ_XT_4K.bit"},
    {DEVICE_ID_TULQ4KUFC, "Tulq4K UFC", "Tulq4KUfc", "TULQ_XT_4K_UFC.bit"},
    {DEVICE_ID_PELM4, "PELM 4", "Pelm4", "pelm_4_quad.bit"},
    {DEVICE_ID_PELM4UFC, "PELM 4 UFC", "Pelm4Ufc", "pelm_4_ufc.bit"},
    {DEVICE_ID_FENWY88, "Fenwy 88", "Fenwy88", "fenwy_88.bit"},
    {DEVICE_ID_FENWY44, "Fenwy 44", "Fenwy44", "fenwy_44.bit"},
    {DEVICE_ID_NOTFOUND, "DEVICE NOT FOUND", "(Not Found)", ""},
    {ZKR4DeviceID(0), "Unknown", "???", ""},
    {ZKR4DeviceID(0x10518401), "Unknown", "???", ""},
};

// Each name is read through both the newer and the older functions, which must agree. The rows for
// 0 and 0x10518401 hold ids that belong to no model and fix the fallback texts.
TEST(ZKR4DeviceNames, RetailCompactAndBitfileNames) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.id));
        // Only the two display names depend on the variant. The bit-file name is compared with the
        // table unchanged, so it must be the same whether or not the variant knows the model.
        const bool known = KnownInThisVariant(c.id);
        const std::string retail = known ? c.retail : "Unknown";
        const std::string compact = known ? c.compact : "???";
        EXPECT_EQ(ZKR4DeviceIDToString(c.id, true), retail);
        EXPECT_EQ(ZKR4DeviceIDToString(c.id, false), compact);
        EXPECT_EQ(ZKR4BoardIDToString(c.id, true), retail);
        EXPECT_EQ(ZKR4BoardIDToString(c.id, false), compact);
        // The string starts with other text to show that the function replaces its contents and
        // does not append. The second call reuses the same string for the same reason: appending
        // would give "PELM 4Pelm4".
        std::string out = "stale";
        GetZKR4RetailBoardString(c.id, out);
        EXPECT_EQ(out, retail);
        GetZKR4BoardString(c.id, out);
        EXPECT_EQ(out, compact);
        EXPECT_EQ(ZKR4GetBitfileName(c.id), c.bitfile);
        // Just one id has a type of its own. Ids that belong to no model, such as 0, still get
        // DEVICETYPE_ZKR4, so the type does not tell whether an id is valid.
        EXPECT_EQ(GetZKR4BoardTypeForBoardID(c.id), c.id == BOARD_ID_PELM3 ? DEVICETYPE_PELM3 : DEVICETYPE_ZKR4);
    }
}

// Some models accept each other's bit files, for example DEVICE_ID_PELM4 and DEVICE_ID_PELM4UFC in
// both directions. Apart from such pairs the name must match exactly, with the same case, the
// extension and no folder in front.
TEST(ZKR4DeviceNames, BitfileCompatibility) {
    struct Case { const char* name; ZKR4DeviceID id; bool expected; };
    // The empty name needs rows of its own because ZKR4GetBitfileName returns an empty string for
    // BOARD_ID_PELM3. A plain comparison of the two would then call them compatible.
    const Case cases[] = {
        {"pelm_4_ufc.bit", DEVICE_ID_PELM4, true},      {"pelm_4_ufc.bit", DEVICE_ID_PELM4UFC, true},
        {"pelm_4_ufc.bit", DEVICE_ID_PELM3G, false},    {"pelm_4_quad.bit", DEVICE_ID_PELM4UFC, true},
        {"p3g_top.bit", DEVICE_ID_PELM3GQUAD, true},    {"p3g_quad.bit", DEVICE_ID_PELM3G, true},
        {"TULQ_XT_4K_UFC.bit", DEVICE_ID_TULQ4K, true}, {"TULQ_XT_4K.bit", DEVICE_ID_TULQ4KUFC, true},
        {"TULQ_XT_4K.bit", DEVICE_ID_TULQXT, false},    {"top_tulq_tx.bit", DEVICE_ID_TULQXT, true},
        {"PELM_4_UFC.BIT", DEVICE_ID_PELM4UFC, false},  {"fenwy22.bit", DEVICE_ID_FENWY22, false},
        {"Fenwy22.bit", DEVICE_ID_FENWY22, true},       {"/x/fenwy_88.bit", DEVICE_ID_FENWY88, false},
        {"fenwy_88", DEVICE_ID_FENWY88, false},         {"fenwy_88.bit", DEVICE_ID_FENWY88, true},
        {"fenwy_88.bit", DEVICE_ID_FENWY44, false},
        // an empty name is no bit file, whatever the model
        {"", BOARD_ID_PELM3, false},  {"", BOARD_ID_WIV_T, false}, {"", DEVICE_ID_NOTFOUND, false},
        {"", ZKR4DeviceID(0), false}, {"", DEVICE_ID_PELM4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZKR4IsCompatibleBitfileName(c.name, c.id), c.expected)
            << "\"" << c.name << "\" " << std::hex << uint32_t(c.id);
}

// Unlike the compatibility check, this lookup leads to one model: "pelm_4_ufc.bit" gives
// DEVICE_ID_PELM4UFC although DEVICE_ID_PELM4 accepts it too. There are two failure values,
// DEVICE_ID_NOTFOUND for an empty name and 0 for a name without an entry, so a caller has to test
// for both.
TEST(ZKR4DeviceNames, DeviceFromBitfileName) {
    struct Case { const char* name; ZKR4DeviceID expected; };
    const Case cases[] = {
        {"pelm_4_quad.bit", DEVICE_ID_PELM4}, {"pelm_4_ufc.bit", DEVICE_ID_PELM4UFC},
        {"p3g_quad.bit", DEVICE_ID_PELM3GQUAD}, {"top_sarn.bit", DEVICE_ID_WIV},
        {"wov_12_pcie.bit", DEVICE_ID_WOV_PLUS}, {"torvel_00_pcie.bit", DEVICE_ID_TULQEXPRESS},
        {"TULQ_XT_4K_UFC.bit", DEVICE_ID_TULQ4KUFC}, {"fenwy1_3gpcie.bit", DEVICE_ID_FENWY3G},
        {"", DEVICE_ID_NOTFOUND},
        {"fenwy_88.bit", ZKR4DeviceID(0)}, {"fenwy_44.bit", ZKR4DeviceID(0)},
        {"nothing.bit", ZKR4DeviceID(0)}, {"Pelm_4_quad.bit", ZKR4DeviceID(0)},
    };
    for (int pass = 0; pass < 2; ++pass)  // the lookup does not change the map
        for (const auto& c : cases)
            EXPECT_EQ(ZKR4GetDeviceIDFromBitfileName(c.name), c.expected) << "\"" << c.name << "\" pass " << pass;
}

TEST(ZKR4DeviceNames, SupportedDevicesAndTheirPrintout) {
    const ZKR4DeviceIDSet supported = ZKR4GetSupportedDevices();
    // Adding a supported model means changing this count and the full printout at the end of the
    // test.
    EXPECT_EQ(supported.size(), 17u);
    for (ZKR4DeviceID id : {BOARD_ID_PELM3, BOARD_ID_WIV_DVI, BOARD_ID_WIV_T, DEVICE_ID_NOTFOUND})
        EXPECT_EQ(supported.count(id), 0u) << std::hex << uint32_t(id);
    // Each supported model must have a bit file, which is why the four ids refused above, with
    // their empty names in kNames, cannot be in the set.
    for (ZKR4DeviceID id : supported)
        EXPECT_FALSE(ZKR4GetBitfileName(id).empty()) << std::hex << uint32_t(id);

    struct Case { ZKR4DeviceIDSet set; const char* text; };
    const Case cases[] = {
        {{}, ""},
        {{DEVICE_ID_PELM4}, "Pelm4"},
        {{DEVICE_ID_PELM4, DEVICE_ID_FENWY1}, "Fenwy, Pelm4"},
        {{DEVICE_ID_NOTFOUND, DEVICE_ID_WOV_PLUS, ZKR4DeviceID(1)}, "???, PelmWov+, (Not Found)"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << c.set;
        EXPECT_EQ(out.str(), c.text);
    }
    std::ostringstream all;
    all << supported;
    EXPECT_EQ(all.str(), "Fenwy, PelmWiv, TulqExpress, Fenwy22, Pelm3G, Fenwy3G, Pelm3GQuad, PelmWov+, TulqXT, "
                         "Fenwy24, Plinq, Tulq4K, Tulq4KUfc, Pelm4, Pelm4Ufc, Fenwy88, Fenwy44");
}

TEST(ZKR4DeviceNames, FirmwareFolderAndVersion) {
    const std::string folder = ZKR4GetFirmwareFolderPath();
    EXPECT_EQ(folder, vyxplatform::SharedRoot() + "/Application Support/Vyx/Firmware");
    // Callers have to add the separator themselves before a file name.
    EXPECT_NE(folder.back(), '/');
    // The longer form begins with the same version and adds the build stamp, so a new version
    // number has to be entered in both lines.
    EXPECT_EQ(ZKR4GetVersionString(false), "12.2.0");
    EXPECT_EQ(ZKR4GetVersionString(true), "12.2.0 built on 04/10/2015 12:00:04 PDT");
}

} // namespace
