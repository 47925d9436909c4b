// Driver-held settings in virtual registers and the RP188 snapshot read.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fakeregisterdevice.h"

namespace {

// Puts a setter and getter pair behind one plain uint32_t signature, so a single loop can check
// settings whose own types differ.
struct Setting {
    const char* name;
    uint32_t reg;
    std::function<bool(FakeRegisterDevice&, uint32_t)> set;
    std::function<bool(FakeRegisterDevice&, uint32_t*)> get;
};

TEST(DriverSettings, EachSettingIsOneFullWordVirtualRegister) {
    const std::vector<Setting> settings = {
        {"user debug", 10300, [](FakeRegisterDevice& d, uint32_t v) { return d.SetUserModeDebugLevel(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetUserModeDebugLevel(v); }},
        {"kernel debug", 10301, [](FakeRegisterDevice& d, uint32_t v) { return d.SetKernelModeDebugLevel(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetKernelModeDebugLevel(v); }},
        {"user ping", 10302, [](FakeRegisterDevice& d, uint32_t v) { return d.SetUserModePingLevel(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetUserModePingLevel(v); }},
        {"kernel ping", 10303, [](FakeRegisterDevice& d, uint32_t v) { return d.SetKernelModePingLevel(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetKernelModePingLevel(v); }},
        {"latency", 10304, [](FakeRegisterDevice& d, uint32_t v) { return d.SetLatencyTimerValue(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetLatencyTimerValue(v); }},
        {"tc offset", 10181, [](FakeRegisterDevice& d, uint32_t v) { return d.SetOutputTimecodeOffset(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetOutputTimecodeOffset(v); }},
        {"tc type", 10182, [](FakeRegisterDevice& d, uint32_t v) { return d.SetOutputTimecodeType(v); },
         [](FakeRegisterDevice& d, uint32_t* v) { return d.GetOutputTimecodeType(v); }},
        {"audio output mode", 10003,
         [](FakeRegisterDevice& d, uint32_t v) { return d.SetAudioOutputMode(static_cast<ZKR4_GlobalAudioPlaybackMode>(v)); },
         [](FakeRegisterDevice& d, uint32_t* v) {
             // This getter fills an enum, so the value goes through a local. It is copied out
             // before the result is returned, which lets the failed-read check below see it too.
             ZKR4_GlobalAudioPlaybackMode m{};
             bool ok = d.GetAudioOutputMode(&m);
             *v = static_cast<uint32_t>(m);
             return ok;
         }},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        // A new device for each setting gives an empty log, so log[0] is the setter's write and
        // log[1] the getter's read.
        FakeRegisterDevice dev;
        // The pattern has bits set in each byte, so a setter or getter that masked or shifted the
        // word would not return it whole.
        ASSERT_TRUE(s.set(dev, 0xDEADBEEF));
        ASSERT_EQ(dev.log.size(), 1u);
        EXPECT_TRUE(dev.log[0].write);
        EXPECT_EQ(dev.log[0].reg, s.reg);
        EXPECT_EQ(dev.log[0].mask, 0xFFFFFFFFu);
        EXPECT_EQ(dev.log[0].shift, 0u);
        uint32_t back = 0;
        ASSERT_TRUE(s.get(dev, &back));
        EXPECT_EQ(back, 0xDEADBEEFu);
        EXPECT_EQ(dev.log[1].reg, s.reg);
        dev.failingReads[s.reg] = true;
        // A failed read must return false and also overwrite the output with 0. The preset 7 tells
        // that apart from an output left alone.
        back = 7;
        EXPECT_FALSE(s.get(dev, &back));
        EXPECT_EQ(back, 0u);
    }
}

TEST(DriverSettings, AVSyncEnableIsStoredAsZeroOrOne) {
    FakeRegisterDevice dev;
    ASSERT_TRUE(dev.SetAudioAVSyncEnable(true));
    EXPECT_EQ(dev.regs[10305], 1u);
    // The setter stores 0 or 1, but the getter must treat a nonzero word as enabled; 0x80 has bit
    // 0 clear, so testing that bit alone would fail.
    dev.regs[10305] = 0x80;
    bool enabled = false;
    ASSERT_TRUE(dev.GetAudioAVSyncEnable(&enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(dev.SetAudioAVSyncEnable(false));
    EXPECT_EQ(dev.regs[10305], 0u);
    ASSERT_TRUE(dev.GetAudioAVSyncEnable(&enabled));
    EXPECT_FALSE(enabled);
}

// Fills three sources with distinct values: registers 29 to 31, 64 to 66, and the LTC pair 112 and
// 113. The words of a result then tell which source was read.
void FillTimecodeRegisters(FakeRegisterDevice& dev) {
    dev.regs[29] = 0x10001;
    dev.regs[30] = 0x11111111;
    dev.regs[31] = 0x22222222;
    dev.regs[64] = 0x20002;
    dev.regs[65] = 0x33333333;
    dev.regs[66] = 0x44444444;
    dev.regs[112] = 0x55555555;
    dev.regs[113] = 0x66666666;
}

TEST(RP188Registers, SourceFollowsModelSettingAndInputSelect) {
    struct Case {
        const char* what;
        uint32_t deviceID;
        uint32_t source;
        uint32_t inputSelect;
        uint32_t statusBit17;
        // For source 254 the DBB word comes from none of the filled registers. It is 254 << 24, or
        // 0xFE000000, plus bit 17 when that bit is set in register 21, which gives 0xFE020000.
        RP188_STRUCT expect;
    } cases[] = {
        {"Fenwy1 ignores input select", DEVICE_ID_FENWY1, 0, 1, 0, {0x10001, 0x11111111, 0x22222222}},
        {"TulqExpress ignores input select", DEVICE_ID_TULQEXPRESS, 1, 1, 0, {0x10001, 0x11111111, 0x22222222}},
        {"Pelm3G input 2", DEVICE_ID_PELM3G, 0, 1, 0, {0x20002, 0x33333333, 0x44444444}},
        {"Pelm3G input 1", DEVICE_ID_PELM3G, 0, 0, 0, {0x10001, 0x11111111, 0x22222222}},
        {"Tulq4K input 2", DEVICE_ID_TULQ4K, 2, 5, 0, {0x20002, 0x33333333, 0x44444444}},
        {"unreadable ID", 0xFFFFFFFF, 0, 1, 0, {0x10001, 0x11111111, 0x22222222}},
        {"LTC port with DBB flag", DEVICE_ID_PELM3G, 254, 1, 1, {0xFE020000, 0x55555555, 0x66666666}},
        {"LTC port without flag", DEVICE_ID_FENWY1, 254, 0, 0, {0xFE000000, 0x55555555, 0x66666666}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRegisterDevice dev;
        FillTimecodeRegisters(dev);
        dev.regs[50] = c.deviceID;
        dev.regs[10165] = c.source;
        dev.regs[10020] = c.inputSelect;
        dev.regs[21] = c.statusBit17 << 17;
        // The presets differ from the expected words, so a field that the read did not fill would
        // be noticed.
        RP188_STRUCT tc = {1, 2, 3};
        // The source does not depend on the channel: channels 1 and 4 must give the same result
        // for one set of registers.
        for (ZKR4Channel ch : {ZKR4_CHANNEL1, ZKR4_CHANNEL4}) {
            EXPECT_TRUE(dev.ReadRP188Registers(ch, &tc));
            EXPECT_EQ(tc.DBB, c.expect.DBB);
            EXPECT_EQ(tc.Low, c.expect.Low);
            EXPECT_EQ(tc.High, c.expect.High);
        }
        // With the LTC source, the first registers of the other two sets must not even be read,
        // let alone returned.
        if (c.source == 254) {
            for (uint32_t r : dev.ReadOrder()) {
                EXPECT_NE(r, 29u);
                EXPECT_NE(r, 64u);
            }
        }
    }
}

TEST(RP188Registers, ChangingTimecodeIsReadAgainUntilTwoSnapshotsAgree) {
    FakeRegisterDevice dev;
    FillTimecodeRegisters(dev);
    dev.regs[50] = DEVICE_ID_FENWY1;
    // The low word moves between the first and the second snapshot.
    dev.queued[30] = {0x100, 0x101, 0x101};
    RP188_STRUCT tc = {0, 0, 0};
    EXPECT_TRUE(dev.ReadRP188Registers(ZKR4_CHANNEL1, &tc));
    // Queued values are served one per read. Snapshots one and two hold 0x100 and 0x101 and
    // disagree; the third repeats 0x101, agrees with the second and ends the loop.
    EXPECT_EQ(tc.Low, 0x101u);
    size_t lowReads = 0;
    // The comparison adds 1 for a read of register 30 and 0 otherwise, so the sum is the number of
    // snapshots taken.
    for (uint32_t r : dev.ReadOrder())
        lowReads += r == 30;
    EXPECT_EQ(lowReads, 3u);
}

TEST(RP188Registers, ATimecodeThatNeverSettlesEndsAfterABound) {
    FakeRegisterDevice dev;
    FillTimecodeRegisters(dev);
    dev.regs[50] = DEVICE_ID_FENWY1;
    // Neighbouring values differ, so no two successive snapshots can agree, and the queue is far
    // longer than the permitted number of reads.
    std::deque<uint32_t> noise;
    for (uint32_t i = 0; i < 10000; ++i)
        noise.push_back(i);
    dev.queued[30] = noise;
    RP188_STRUCT tc = {0, 0, 0};
    EXPECT_TRUE(dev.ReadRP188Registers(ZKR4_CHANNEL1, &tc));
    // The log also holds the reads that choose the source, so the limit covers the whole call.
    // Giving up still counts as success and delivers the last words read.
    EXPECT_LT(dev.log.size(), 200u);
    EXPECT_EQ(tc.DBB, 0x10001u);
}

TEST(RP188Registers, NoRegisterAccessGivesZeros) {
    FakeRegisterDevice dev;
    // The list covers the device ID, the source setting, the status register and the first
    // timecode set, so both choosing the source and reading it fail.
    for (uint32_t r : {21u, 29u, 30u, 31u, 50u, 10165u})
        dev.failingReads[r] = true;
    RP188_STRUCT tc = {9, 9, 9};
    // The call still returns true, but it must replace the presets of 9 with zeros so that no
    // stale timecode is left in the caller's struct.
    EXPECT_TRUE(dev.ReadRP188Registers(ZKR4_CHANNEL1, &tc));
    EXPECT_EQ(tc.DBB, 0u);
    EXPECT_EQ(tc.Low, 0u);
    EXPECT_EQ(tc.High, 0u);
}

}  // namespace
