// The settings interface: base answers, values the object keeps, aliases
// that end in another operation, user-data slots and inlay areas.
#include "qbos.h"
#include "vyxtestenv.h"
#include "zorvosettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A driver that serves only the plain time code and the MPEG resolution.
class TcDriver : public CZorvoSettings {
public:
    // The tests read and compare this field directly, which shows that a call through an alias
    // ended in the overrides below.
    uint32_t tc = 1234;
    uint32_t mpegVRes = 0;
    uint32_t getTc() override { return tc; }
    uint32_t setTc(uint32_t v) override {
        tc = v;
        return 0;
    }
    // The channel number is ignored; one value serves all channels, which is enough to see the
    // forwarding.
    uint32_t setMpegVerticalRes(uint32_t, uint32_t v) override {
        mpegVRes = v;
        return 0;
    }
    uint32_t getMpegVerticalRes(uint32_t, uint32_t* v) override {
        if (v) *v = mpegVRes;
        return mpegVRes;
    }
};

TEST(ZorvoSettings, FreshObjectAnswers) {
    CZorvoSettings s;
    // 99 is none of the expected answers, so it shows whether a getter writes its out-parameter at
    // all.
    uint32_t mask = 0, out = 99;
    EXPECT_EQ(s.getTcSource(&mask), 4u);
    EXPECT_EQ(mask, 7u);
    EXPECT_EQ(s.getTcType(&out), 2u);
    EXPECT_EQ(out, 99u) << "the type's out-parameter is not written";
    EXPECT_EQ(s.getPreroll(), 5u);
    EXPECT_EQ(s.getPostroll(), 5u);
    EXPECT_EQ(s.getStart(nullptr), 0u);
    EXPECT_EQ(s.getInlayTcType(), QB_FAIL);
    EXPECT_EQ(s.getChanCapabilities(), 0x3FFFFFFFu);
    EXPECT_EQ(s.getSystemCpuUsage(nullptr, nullptr, nullptr), 20u);
    EXPECT_EQ(s.getSystemMemoryUsage(nullptr, nullptr, nullptr), 16777216u);
    // Here the return value and the out-parameter carry the same answer, unlike the time-code type
    // above.
    EXPECT_EQ(s.getAudInSelect(0, &out), 32u);
    EXPECT_EQ(out, 32u);
    // No value command has been run on this object, so 14 is its starting value.
    EXPECT_EQ(s.m_lastCmd[0], 14u);
    char text[1024] = "x";
    EXPECT_EQ(s.getZorvoVersion(text), 1u);
    EXPECT_STREQ(text, "4.0.142");
    // Operations without a base behaviour answer "not supported".
    EXPECT_EQ(s.getIn(), QB_FAIL);
    // A value that can be read need not be settable: getPreroll answers 5 on the same object.
    EXPECT_EQ(s.setPreroll(10), QB_FAIL);
    EXPECT_EQ(s.getVidInHue(0, nullptr, nullptr), QB_FAIL);
}

TEST(ZorvoSettings, AliasesEndInThePlainForm) {
    CZorvoSettings base;
    // The aliases pass on the answer of the plain operation, which the base object does not
    // support.
    EXPECT_EQ(base.getLtcTc(), QB_FAIL);
    EXPECT_EQ(base.getVitcTc(), QB_FAIL);
    // User bits do have a base behaviour. One value is shared by all forms, so what is set through
    // the VITC form comes back through the LTC, VITC and plain ones.
    EXPECT_EQ(base.setVitcUb(0x11223344), 0u);
    EXPECT_EQ(base.getLtcUb(), 0x11223344u);
    EXPECT_EQ(base.getVitcUb(), 0x11223344u);
    EXPECT_EQ(base.getUb(), 0x11223344u);

    TcDriver d;
    // Only the plain getTc and setTc are overridden, so these answers prove that the aliases make
    // virtual calls and that a driver need not override each form.
    EXPECT_EQ(d.getLtcTc(), 1234u);
    EXPECT_EQ(d.getVitcTc(), 1234u);
    EXPECT_EQ(d.setVitcTc(77), 0u);
    EXPECT_EQ(d.tc, 77u);
    // Compression-channel values reach the MPEG operations.
    EXPECT_EQ(base.setCompChVerticalRes(0, 480), QB_FAIL);
    EXPECT_EQ(d.setCompChVerticalRes(0, 480), 0u);
    uint32_t v = 0;
    EXPECT_EQ(d.getCompChVerticalRes(0, &v), 480u);
    EXPECT_EQ(v, 480u);
    // This value is kept by the base itself: set through the compression name, read through the
    // MPEG name, with a null out-parameter accepted.
    EXPECT_EQ(base.setCompChAllowSettings(0, 1), 0u);
    EXPECT_EQ(base.getMpegAllowSettings(0, nullptr), 1u);
}

TEST(ZorvoSettings, KeptValuesAndTheirResults) {
    CZorvoSettings s;
    // A setter's result and the value kept are separate columns because they often differ: the
    // channel change answers 1 but keeps 250, the auto mode answers 0 but keeps 6.
    struct Case {
        const char* name;
        uint32_t setResult, kept;
        uint32_t (CZorvoSettings::*set)(uint32_t);
        uint32_t (CZorvoSettings::*get)();
        uint32_t value;
    } cases[] = {
        {"del inhibit 1", 1, 1, &CZorvoSettings::setDelInhibit, &CZorvoSettings::getDelInhibit, 1},
        {"del inhibit 2", 1, 0, &CZorvoSettings::setDelInhibit, &CZorvoSettings::getDelInhibit, 2},
        {"ins inhibit 1", 1, 1, &CZorvoSettings::setInsInhibit, &CZorvoSettings::getInsInhibit, 1},
        {"application id", 42, 42, &CZorvoSettings::setApplicationID, &CZorvoSettings::getApplicationID, 42},
        {"inlay offset", 9, 9, &CZorvoSettings::setInlayOffset, &CZorvoSettings::getInlayOffset, 9},
        {"file update", 3, 3, &CZorvoSettings::setFileUpdateFrames, &CZorvoSettings::getFileUpdateFrames, 3},
        {"channel change", 1, 250, &CZorvoSettings::setChannelChangeMs, &CZorvoSettings::getChannelChangeMs,
         250},
        {"auto mode", 0, 6, &CZorvoSettings::setAutoMode, &CZorvoSettings::getAutoMode, 6},
        {"vitc ub preset", 0, 5, &CZorvoSettings::setVitcUbPreset, &CZorvoSettings::getVitcUbPreset, 5},
    };
    // All rows use one object, so their order counts. The first row turns the delete inhibit on
    // with 1; the second passes 2, which still answers 1 but leaves the value at 0, so only 1
    // means on.
    for (const Case& c : cases) {
        EXPECT_EQ((s.*c.set)(c.value), c.setResult) << c.name;
        EXPECT_EQ((s.*c.get)(), c.kept) << c.name;
    }
    EXPECT_EQ(s.getClipModeSupported(1), 1u);
    EXPECT_EQ(s.getClipModeSupported(2), 0u);
    // Values the base does not keep.
    EXPECT_EQ(s.setEditOn(100), 0u);
    EXPECT_EQ(s.getEditOn(), 0u);
}

TEST(ZorvoSettings, UnknownOutValuesAreWritten) {
    CZorvoSettings s;
    // Start values that no answer uses, so that a skipped write would show.
    uint32_t a = 5, b = 6;
    // Both this call and getKeyCode fail, yet they mark unknown values differently: all ones here,
    // 0 there. Only the return value tells a caller that there is no answer.
    EXPECT_EQ(s.getCompGOPSize(&a, &b), QB_FAIL);
    EXPECT_EQ(a, QB_FAIL);
    EXPECT_EQ(b, QB_FAIL);
    a = b = 5;
    EXPECT_EQ(s.getKeyCode(&a, &b), QB_FAIL);
    EXPECT_EQ(a + b, 0u);
    // One of the two out-pointers may be null; the call still fails in the ordinary way.
    EXPECT_EQ(s.getInkCode(nullptr, &b), QB_FAIL);
    a = 5;
    EXPECT_EQ(s.getSortMode(&a), QB_FAIL);
    EXPECT_EQ(a, 0u);
    MEDIACMD cmd{};
    cmd.dwPosition = cmd.dwEnd = 7;
    EXPECT_EQ(s.getFrameData(&cmd), QB_FAIL);
    EXPECT_EQ(cmd.dwPosition + cmd.dwEnd, 0u);
    // The text is emptied on failure too, so old contents cannot pass for metadata.
    char text[8] = "abc";
    EXPECT_EQ(s.getMetaData(0, nullptr, text), QB_FAIL);
    EXPECT_EQ(text[0], 0);
}

TEST(ZorvoSettings, UserDataSlots) {
    CZorvoSettings s;
    MEDIACMD cmd{};
    // Slots are numbered 3000 to 3009; this is the last one, and the loop at the end tries the
    // numbers just outside.
    cmd.dwSubCmd = 3009;
    cmd.dwPosition = 5;
    EXPECT_EQ(s.getUserData(&cmd), 0u);
    // The return value 0 could also be a stored position, so dwSubCmd set to all ones is what
    // marks an empty slot.
    EXPECT_EQ(cmd.dwSubCmd, QB_FAIL) << "never set";

    MEDIACMD in{};
    in.dwSubCmd = 3004;
    in.dwPosition = 11;
    in.dwStart = 22;
    in.dwEnd = 33;
    in.dwVideoChannels = 1;
    in.dwAudioChannels = 3;
    in.dwInfoChannels = 7;
    // A text longer than a slot takes is cut at 1039 characters.
    memset(in.arData, 'a', sizeof in.arData);
    // The result is the stored dwPosition, 11, and not a success code; the getter answers the
    // same.
    EXPECT_EQ(s.setUserData(&in), 11u);
    MEDIACMD out{};
    out.dwSubCmd = 3004;
    EXPECT_EQ(s.getUserData(&out), 11u);
    EXPECT_EQ(out.dwStart, 22u);
    EXPECT_EQ(out.dwEnd, 33u);
    EXPECT_EQ(out.dwVideoChannels, 1u);
    EXPECT_EQ(out.dwAudioChannels, 3u);
    EXPECT_EQ(out.dwInfoChannels, 7u);
    // The text comes back at its full permitted length, terminated, although the input had no end.
    EXPECT_EQ(strlen(reinterpret_cast<char*>(out.arData)), ZORVO_USER_TEXT);
    EXPECT_NE(out.dwSubCmd, QB_FAIL);

    for (uint32_t sub : {2999u, 3010u}) {
        MEDIACMD c{};
        c.dwSubCmd = sub;
        c.dwPosition = 4;
        EXPECT_EQ(s.setUserData(&c), QB_FAIL) << sub;
        EXPECT_EQ(s.getUserData(&c), QB_FAIL) << sub;
        // A refused number leaves the caller's block as it was, unlike an empty slot, which is
        // marked in dwSubCmd.
        EXPECT_EQ(c.dwPosition, 4u);
    }
}

TEST(ZorvoSettings, InlayAreasAreEven) {
    CZorvoSettings s;
    // Odd values are rounded down: the first argument, 3, comes back as the result 2, and the
    // width 5 comes back as 4. Top and height are even already.
    EXPECT_EQ(s.setInlaySourceArea(3, 10, 5, 20), 1u);
    // The out-values start at 1 because the getter fills only those that are not 0 on entry, as
    // the second call shows.
    uint32_t top = 1, width = 1, height = 1;
    EXPECT_EQ(s.getInlaySourceArea(&top, &width, &height), 2u);
    EXPECT_EQ(top, 10u);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 20u);
    top = 0;
    width = height = 1;
    EXPECT_EQ(s.getInlaySourceArea(&top, &width, &height), 2u);
    EXPECT_EQ(top, 0u) << "an out-value of 0 on entry is left alone";
    // The destination area is its own.
    top = width = height = 1;
    EXPECT_EQ(s.getInlayDestinationArea(&top, &width, &height), 0u);
    // The width went in as 1, so this 0 was written by the call: setting the source area did not
    // reach the destination.
    EXPECT_EQ(width, 0u);
}

TEST(ZorvoSettings, TextsAreCutAndCopied) {
    CZorvoSettings s;
    std::string longText(2000, 'f');
    char out[ZORVO_TEXT_SIZE + 16];
    EXPECT_EQ(s.setInlayFile(longText.data()), 1u);
    EXPECT_EQ(s.getInlayFile(out), 1u);
    // One character less than the buffer size, which leaves room for the terminator.
    EXPECT_EQ(strlen(out), ZORVO_TEXT_SIZE - 1);
    char name[] = "clip.mov";
    EXPECT_EQ(s.setExportFileName(name), 0u);
    EXPECT_EQ(s.getExportFileName(out), 0u);
    EXPECT_STREQ(out, "clip.mov");

    char engine[QB_MAX_PATH];
    qbOSGetConfigDir(engine, 0);
    // An absolute path is accepted when it lies inside the engine's folder, and setting it creates
    // the folder.
    const std::string dir = std::string(engine) + "made";
    EXPECT_EQ(s.setExportDirectory(const_cast<char*>(dir.c_str())), 0u);
    EXPECT_EQ(qbOSFileIsDir(dir.c_str()), 1);
    EXPECT_EQ(s.getExportDirectory(out), 0u);
    EXPECT_EQ(dir, out);
}

}  // namespace
