// The driver-interface base: state of a fresh object, multi-register reads,
// event counts and the FPGA header kept at the start of the flash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakeregisterdevice.h"
#include "zkr4driverinterface.h"

namespace {

TEST(DriverInterfaceBase, FreshObjectIsClosedAndLocal) {
    FakeRegisterDevice dev;
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_FALSE(dev.BoardOpened());
    EXPECT_FALSE(dev.IsRemote());
    // Until a device is opened, the object reports the not-found ID and zero sizes, so callers
    // can't take these getters as valid before a successful open.
    EXPECT_EQ(dev.DeviceID(), DEVICE_ID_NOTFOUND);
    EXPECT_EQ(dev.DeviceType(), DEVICETYPE_ZKR4);
    EXPECT_EQ(dev.GetNubProtocolVersion(), 0u);
    EXPECT_EQ(dev.GetCompileFlag(), 0u);
    EXPECT_EQ(dev.GetNumFrameBuffers(), 0u);
    EXPECT_EQ(dev.GetFrameBufferSize(), 0u);
    EXPECT_STREQ(dev.GetHostName(), "");
    for (int k = 0; k < eNumInterruptTypes; ++k)
        EXPECT_EQ(dev.EventCount(static_cast<INTERRUPT_ENUMS>(k)), 0u);
}

TEST(DriverInterfaceBase, AudioFrameBufferIsLastFrame) {
    FakeRegisterDevice dev;
    // With no frame buffers set, 0 - 1 wraps round as an unsigned number to 0xFFFFFFFF. The frame
    // count must therefore be set before this number is used; 32 buffers give 31.
    EXPECT_EQ(dev.GetAudioFrameBufferNumber(), 0xFFFFFFFFu);
    dev.SetNumFrameBuffers(32);
    EXPECT_EQ(dev.GetAudioFrameBufferNumber(), 31u);
}

TEST(DriverInterfaceBase, InterruptNamesCoverEveryKind) {
    // The size is asserted first because the lines below index into the container. It also makes
    // this test fail if a name is added or removed without updating the count.
    ASSERT_EQ(gInterruptNames.size(), 41u);
    EXPECT_EQ(gInterruptNames[eOutput1], "eOutput1");
    EXPECT_EQ(gInterruptNames[eChangeEvent], "eChangeEvent");
    EXPECT_EQ(gInterruptNames[eHDMIRxV2HotplugDetect], "eHDMIRxV2HotplugDetect");
    EXPECT_EQ(gInterruptNames[eOutput8], "eOutput8");
}

TEST(DriverInterfaceBase, SubscribingResetsTheEventCount) {
    FakeRegisterDevice dev;
    uint32_t* handle = nullptr;
    dev.BumpEventCount(eInput3);
    dev.BumpEventCount(eInput3);
    EXPECT_EQ(dev.EventCount(eInput3), 2u);
    // Unsubscribing keeps the count, here 2. Only subscribing sets it back to zero, which lets a
    // caller count events from the moment it subscribes.
    EXPECT_TRUE(dev.ConfigureSubscription(false, eInput3, handle));
    EXPECT_EQ(dev.EventCount(eInput3), 2u);
    EXPECT_TRUE(dev.ConfigureSubscription(true, eInput3, handle));
    EXPECT_EQ(dev.EventCount(eInput3), 0u);
    // The base gives out no handle of its own, so the caller's null pointer comes back unchanged.
    EXPECT_EQ(handle, nullptr);
    dev.BumpEventCount(eInput3);
    EXPECT_EQ(dev.EventCount(eInput3), 1u);
    EXPECT_EQ(dev.EventCount(eInput2), 0u);
    // Out-of-range kinds are ignored rather than written past the counters.
    dev.BumpEventCount(eNumInterruptTypes);
    // Subscribing to the out-of-range kind still reports success; it just has no counter to reset.
    EXPECT_TRUE(dev.ConfigureSubscription(true, eNumInterruptTypes, handle));
}

TEST(DriverInterfaceBase, ReadRegisterMultiStopsAtFirstFailure) {
    FakeRegisterDevice dev;
    dev.regs[5] = 0xAB;
    dev.regs[7] = 0xCD;
    // Register 6 sits between two readable registers, so the test can tell stopping at the failure
    // from skipping over it.
    dev.failingReads[6] = true;
    ZKR4ReadWriteRegisterSingle entries[3] = {};
    entries[0].registerNumber = 5;
    entries[0].registerMask = 0xFFFFFFFF;
    entries[1].registerNumber = 6;
    entries[1].registerMask = 0xFFFFFFFF;
    entries[2].registerNumber = 7;
    entries[2].registerMask = 0xFFFFFFFF;
    uint32_t failed = 0;
    EXPECT_FALSE(dev.ReadRegisterMulti(3, &failed, entries));
    // The failure is reported as the register number, 6, and not as the entry's index, which would
    // be 1.
    EXPECT_EQ(failed, 6u);
    EXPECT_EQ(entries[0].registerValue, 0xABu);
    // Register 7 is missing from the order, so nothing is read after the failing entry, while the
    // value read before it is kept.
    EXPECT_EQ(dev.ReadOrder(), (std::vector<uint32_t>{5, 6}));

    dev.failingReads.clear();
    dev.log.clear();
    // The odd starting value shows that a fully successful read leaves the failure output alone. A
    // caller must go by the return value and not by this number.
    failed = 1234;
    EXPECT_TRUE(dev.ReadRegisterMulti(3, &failed, entries));
    EXPECT_EQ(failed, 1234u);
    EXPECT_EQ(entries[2].registerValue, 0xCDu);
}

TEST(DriverInterfaceBaseDeathTest, RemoteBodiesRefuseALocalObject) {
    FakeRegisterDevice dev;
    AUTOCIRCULATE_DATA command;
    std::memset(&command, 0, sizeof command);
    // The qualified name calls the base class body directly, bypassing any override. The expected
    // text is that of the failed assertion, so the test depends on assertions being compiled in.
    EXPECT_DEATH(dev.CZKR4DriverInterface::AutoCirculate(command), "_remoteHandle != INVALID_NUB_HANDLE");
    EXPECT_DEATH(dev.CZKR4DriverInterface::WaitForInterrupt(eOutput1, 10), "_remoteHandle != INVALID_NUB_HANDLE");
}

TEST(DriverInterfaceBase, OpenRemoteWithoutHostFails) {
    FakeRegisterDevice dev;
    EXPECT_FALSE(dev.OpenRemote(0, false, DEVICETYPE_ZKR4, nullptr));
    EXPECT_FALSE(dev.IsRemote());
    // The failed open left no remote connection, so there is nothing to close and the close
    // reports false.
    EXPECT_FALSE(dev.CloseRemote());
    EXPECT_FALSE(dev.IsOpen());
}

// ---------------------------------------------------------------------------
// Flash header

struct HeaderSpec {
    // The defaults together form a header that parses: the 68-byte skip is the one that goes with
    // a part name starting with 7k. A test that changes the part to another family must change the
    // skip too.
    std::string design = "pelm_top;UserID=0xFFFFFFFF";
    std::string part = "7k160tffg676";
    std::string date = "2014/05/21";
    std::string time = "10:59:36";
    uint32_t streamLength = 0x00123456;
    size_t syncSkip = 68;  // bytes from the length word to the sync sequence
};

// Appends one tagged field: the tag, a 16-bit length with the high byte first, the text and a zero
// byte. The length includes that zero, so tag d with "10:59:36" has length 9 and takes 12 bytes in
// all.
void PutText(std::vector<uint8_t>& out, char tag, const std::string& text) {
    out.push_back(static_cast<uint8_t>(tag));
    uint16_t len = static_cast<uint16_t>(text.size() + 1);
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.push_back(static_cast<uint8_t>(len));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> BuildHeader(const HeaderSpec& s) {
    std::vector<uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    PutText(out, 'a', s.design);
    PutText(out, 'b', s.part);
    PutText(out, 'c', s.date);
    PutText(out, 'd', s.time);
    out.push_back('e');
    size_t lengthAt = out.size();
    // The length goes out high byte first, so 0x00123456 becomes 00 12 34 56.
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(s.streamLength >> (8 * i)));
    // The skip is counted from the start of the length word and so includes its four bytes. A skip
    // of 68 adds 64 filler bytes and a skip of 4 adds none; anything below 4 would cut into the
    // length itself.
    out.resize(lengthAt + s.syncSkip, 0xFF);
    const uint8_t sync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    out.insert(out.end(), sync, sync + 8);
    // Pads a short header to 512 bytes. Taking the larger size keeps a longer header from being
    // cut.
    out.resize(std::max<size_t>(out.size(), 512), 0xFF);
    return out;
}

TEST(FlashHeader, SkipBeforeSyncFollowsThePartName) {
    // The expected skip depends on the start of the part name: 68 for 7k, 5v and 6v, 20 for 7a and
    // 6s, and 4 for 3s and 4v.
    struct Case {
        const char* part;
        size_t skip;
    } cases[] = {
        {"7k160tffg676", 68}, {"7a200tfbg484", 20}, {"5vlx50tff1136", 68}, {"6vlx130tff1156", 68},
        {"6slx45tfgg484", 20}, {"3s1000fg320", 4},  {"4vfx20ff672", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        HeaderSpec spec;
        spec.part = c.part;
        spec.syncSkip = c.skip;
        FakeRegisterDevice dev;
        dev.flash = BuildHeader(spec);
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        ASSERT_TRUE(dev.ParseFlashHeader(info));
        EXPECT_EQ(info.streamLength, spec.streamLength);
        EXPECT_STREQ(info.dateText, spec.date.c_str());
        EXPECT_STREQ(info.timeText, spec.time.c_str());
        EXPECT_STREQ(info.partName, c.part);
        // The design name is cut at 20 bytes with no terminator forced.
        EXPECT_EQ(std::string(info.designName, sizeof info.designName), spec.design.substr(0, 20));

        // The same flash with the sync sequence one word off is refused.
        spec.syncSkip = c.skip + 4;
        dev.flash = BuildHeader(spec);
        BITFILE_INFO_STRUCT untouched;
        // The fill pattern shows that a refused header writes nothing at all to the caller's
        // structure, not even the fields that come before the sync sequence and would have parsed.
        std::memset(&untouched, 0x5A, sizeof untouched);
        BITFILE_INFO_STRUCT info2 = untouched;
        EXPECT_FALSE(dev.ParseFlashHeader(info2));
        EXPECT_EQ(std::memcmp(&info2, &untouched, sizeof info2), 0);
    }
}

TEST(FlashHeader, ReadsTheFlashWordByWordThroughRegisters) {
    FakeRegisterDevice dev;
    dev.flash = BuildHeader(HeaderSpec());
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    ASSERT_TRUE(dev.ParseFlashHeader(info));
    // Per word: address to 59, read command to 58, poll 58, data from 61.
    ASSERT_GE(dev.log.size(), 4u);
    EXPECT_TRUE(dev.log[0].write);
    EXPECT_EQ(dev.log[0].reg, 59u);
    EXPECT_EQ(dev.log[0].value, 0u);
    EXPECT_EQ(dev.log[1].reg, 58u);
    EXPECT_EQ(dev.log[1].value, 11u);
    EXPECT_EQ(dev.log[2].reg, 58u);
    EXPECT_FALSE(dev.log[2].write);
    EXPECT_EQ(dev.log[3].reg, 61u);
    // The header read is 64 words of 4 bytes, or 256 bytes, at four register accesses a word. A
    // flash that isn't busy needs just one poll for each word.
    EXPECT_EQ(dev.log.size(), 64u * 4u);
    // Each word's address is its first access, so entry 4 * 63 = 252 addresses the last word. Its
    // value, 63 * 4 = 252, shows that addresses count bytes and not words.
    EXPECT_EQ(dev.log[4 * 63].value, 252u);
}

TEST(FlashHeader, DamagedHeadersAreRefused) {
    struct Case {
        const char* what;
        // Each damage function changes a header that is otherwise valid. Bytes 14 and 15 are the
        // design name's length, so 01 00 claims 256 bytes and FF FF claims 65535, both more than
        // the 256-byte header read can hold.
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"13th byte not 01", [](std::vector<uint8_t>& f) { f[12] = 0x02; }},
        {"prefix byte", [](std::vector<uint8_t>& f) { f[3] = 0x00; }},
        {"first tag not a", [](std::vector<uint8_t>& f) { f[13] = 'b'; }},
        {"design length runs past the header", [](std::vector<uint8_t>& f) { f[14] = 0x01; f[15] = 0x00; }},
        {"design length runs far past", [](std::vector<uint8_t>& f) { f[14] = 0xFF; f[15] = 0xFF; }},
        {"erased flash", [](std::vector<uint8_t>& f) { std::fill(f.begin(), f.end(), 0xFF); }},
        {"empty flash", [](std::vector<uint8_t>& f) { std::fill(f.begin(), f.end(), 0x00); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRegisterDevice dev;
        dev.flash = BuildHeader(HeaderSpec());
        c.damage(dev.flash);
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        EXPECT_FALSE(dev.ParseFlashHeader(info));
        EXPECT_EQ(info.streamLength, 0u);
    }
}

TEST(FlashHeader, SyncBeyondTheFirst256BytesIsRefused) {
    HeaderSpec spec;
    // With 150 characters the length word starts at byte 210, so the sync sequence starts at 210 +
    // 68 = 278. With the default design name it starts at 86 + 68 = 154, well inside the limit.
    spec.design = std::string(150, 'x');
    FakeRegisterDevice dev;
    dev.flash = BuildHeader(spec);  // sync lands past byte 256
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    EXPECT_FALSE(dev.ParseFlashHeader(info));
}

TEST(FlashHeader, AFlashThatStaysBusyTimesOut) {
    FakeRegisterDevice dev;
    dev.flash = BuildHeader(HeaderSpec());
    dev.flashStuckBusy = true;
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    // The parse has to return false by itself here, as the busy state never clears. An unbounded
    // poll would hang the test.
    EXPECT_FALSE(dev.ParseFlashHeader(info));
    // It gives up on the first word instead of reading on.
    for (const auto& a : dev.log)
        EXPECT_NE(a.reg, 61u);
}

}  // namespace
