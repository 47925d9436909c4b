// The device scanner on the simulated devices: records and capabilities,
// opening by position, ID and name, list comparison and text forms.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "simdevices.h"
#include "vyxsimdriver.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"
#include "zkr4utils.h"

namespace {

// Works on its own copy, so the caller's string stays as it was. The cast to unsigned char is
// needed because toupper is undefined for a negative char.
std::string ToUpperCopy(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Installs the default simulated devices afresh before each test and keeps their number in count,
// which the tests use both as the expected list length and as the first index past the end.
class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        count = simtest::InstalledDeviceCount();
        // The tests address index 1 as well as index 0. A fatal failure here in SetUp keeps the
        // test body from running, so start[1] and list[1] are not read from a shorter list.
        ASSERT_GE(count, 2u);
    }
    size_t count = 0;
};

// The scanner is built without arguments and asked at once, so construction itself has to do the
// scan. The expected capabilities come from the feature functions, called with an ID taken from
// the simulator and not from the record under test.
TEST_F(Scanner, ListsEveryDeviceWithItsCapabilities) {
    CZKR4DeviceScanner scanner;
    ASSERT_EQ(scanner.GetNumDevices(), count);
    EXPECT_EQ(scanner.GetNumBoards(), count);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ZKR4DeviceInfo info;
        ASSERT_TRUE(scanner.GetDeviceInfo(i, info));
        ZKR4DeviceID id = ZKR4DeviceID(simtest::DeviceIDOf(i));
        EXPECT_EQ(info.deviceID, id);
        EXPECT_EQ(info.boardID, id);
        EXPECT_EQ(info.deviceIndex, i);
        EXPECT_EQ(info.boardNumber, i);
        EXPECT_EQ(info.boardType, DEVICETYPE_ZKR4);
        EXPECT_EQ(info.pciSlot, 0u);
        // The name is the model name, then "- " and the index, as in "Pelm4- 3". The lookup by
        // name further down depends on this form.
        EXPECT_EQ(info.deviceName, ZKR4DeviceIDToString(id, false) + "- " + std::to_string(i));
        EXPECT_STREQ(info.boardName, info.deviceName.c_str());
        EXPECT_EQ(info.serialNumber, info.boardSerial);
        EXPECT_NE(info.serialNumber, 0u);  // each simulated device has its own
        EXPECT_EQ(info.videoInputs, ZKR4DeviceGetNumVideoInputs(id));
        EXPECT_EQ(info.videoOutputs, ZKR4DeviceGetNumVideoOutputs(id));
        EXPECT_EQ(info.hdmiVideoOutputs, ZKR4DeviceGetNumHDMIVideoOutputs(id));
        EXPECT_EQ(info.can4KVideo, ZKR4DeviceCanDo4KVideo(id));
        EXPECT_EQ(info.canMultiFormat, ZKR4DeviceCanDoMultiFormat(id));
        EXPECT_EQ(info.dmaEngines, ZKR4GetNumDMAEngines(id));
        EXPECT_EQ(info.embeddedAudioInputChannels, ZKR4DeviceGetNumEmbeddedAudioInputChannels(id));
        // The audio lists are filled for a device that has audio system 0 and the sample rates
        // stay empty otherwise. The ASSERT on each list guards the [0] access after it.
        if (ZKR4DeviceCanDoAudioN(id, 0)) {
            ASSERT_FALSE(info.audioSampleRates.empty());
            EXPECT_EQ(info.audioSampleRates[0], 48000u);
            // 48000 comes first on every audio device; a device that can do 96K has one more
            // entry, giving a size of 2 instead of 1.
            EXPECT_EQ(info.audioSampleRates.size(), ZKR4DeviceCanDoAudio96K(id) ? 2u : 1u);
            EXPECT_EQ(info.audioBitDepths, ZKR4AudioBitsPerSampleList{32});
            ASSERT_FALSE(info.audioInputSources.empty());
            EXPECT_EQ(info.audioInputSources[0], kSourceSDI);
            EXPECT_EQ(info.audioOutputSources, ZKR4AudioSourceList{kSourceAll});
            EXPECT_EQ(info.audioStreams, ZKR4DeviceGetNumAudioStreams(id));
        } else {
            EXPECT_TRUE(info.audioSampleRates.empty());
        }
    }
    EXPECT_TRUE(scanner.DeviceIDPresent(ZKR4DeviceID(simtest::DeviceIDOf(1))));
    EXPECT_TRUE(scanner.BoardIDPresent(ZKR4DeviceID(simtest::DeviceIDOf(0)), true));
    EXPECT_FALSE(scanner.DeviceIDPresent(DEVICE_ID_NOTFOUND));
    EXPECT_TRUE(scanner.BoardTypePresent(DEVICETYPE_ZKR4));
    EXPECT_FALSE(scanner.BoardTypePresent(DEVICETYPE_PELM3));
    // 77 is a marker. Index count is one past the last record, and a lookup there has to return
    // false without touching the caller's record.
    ZKR4DeviceInfo untouched;
    untouched.deviceIndex = 77;
    EXPECT_FALSE(scanner.GetDeviceInfo(uint32_t(count), untouched));
    EXPECT_EQ(untouched.deviceIndex, 77u);
}

// The mask picks the device types to scan for, and each type that is probed makes its own pass
// over the devices. A mask of 0, or one made up of unprobed types, still scans but leaves the list
// empty.
TEST_F(Scanner, MasksChooseThePasses) {
    CZKR4DeviceScanner none(true, 0);
    EXPECT_EQ(none.GetNumDevices(), 0u);
    CZKR4DeviceScanner unprobed(true, 1 | 16 | 32);
    EXPECT_EQ(unprobed.GetNumDevices(), 0u);
    // Two probed types list each device twice; the second pass's positions
    // no longer match their driver index.
    CZKR4DeviceScanner twice(true, DEVICETYPE_ZKR4 | 2);
    // With two devices the list holds type 2 at driver indexes 0 and 1, then DEVICETYPE_ZKR4 at 0
    // and 1 again. Position 2 therefore carries deviceIndex 0.
    ASSERT_EQ(twice.GetNumDevices(), 2 * count);
    ZKR4DeviceInfo info;
    EXPECT_TRUE(twice.GetDeviceInfo(0, info));
    EXPECT_EQ(info.boardType, ZKR4DeviceType(2));
    // The position exists, yet the answer is false because the record's deviceIndex (0) is not the
    // position asked for (count). The record is copied out all the same, as the next two checks
    // show, unlike a position past the end, which leaves the caller's record alone.
    EXPECT_FALSE(twice.GetDeviceInfo(uint32_t(count), info));
    EXPECT_EQ(info.deviceIndex, 0u);
    EXPECT_EQ(info.boardType, DEVICETYPE_ZKR4);
    // Types 64 and 128 probe index 0 only.
    CZKR4DeviceScanner single(true, 64);
    EXPECT_EQ(single.GetNumDevices(), 1u);
    // A rescan always scans for the one named type.
    EXPECT_TRUE(twice.GetDeviceInfo(1, info, true));
    // The list shrinks from 2 * count to count, so the rescan replaces the old records and does
    // not add to them, and the mask given at construction no longer applies.
    EXPECT_EQ(twice.GetNumDevices(), count);
}

// The opening functions are static and take the card to open, so they need no scanner object. The
// scanner here just supplies the expected values, and each block uses a fresh card so that no open
// state carries over.
TEST_F(Scanner, OpensByPositionIDAndName) {
    CZKR4DeviceScanner scanner;
    const ZKR4DeviceInfoList& list = scanner.GetDeviceInfoList();
    {
        CZKR4Card card;
        ASSERT_TRUE(CZKR4DeviceScanner::GetDeviceAtIndex(1, card));
        EXPECT_EQ(card.GetDeviceID(), list[1].deviceID);
    }
    {
        CZKR4Card card;
        EXPECT_FALSE(CZKR4DeviceScanner::GetDeviceAtIndex(uint32_t(count), card));
        EXPECT_FALSE(card.IsOpen());
    }
    {
        CZKR4Card card;
        ASSERT_TRUE(CZKR4DeviceScanner::GetFirstDeviceWithID(list[1].deviceID, card));
        // Expecting the index of list[1] relies on device 0 being a different model; with two
        // alike devices the first of them would be opened.
        EXPECT_EQ(card.GetIndexNumber(), list[1].deviceIndex);
        CZKR4Card none;
        EXPECT_FALSE(CZKR4DeviceScanner::GetFirstDeviceWithID(DEVICE_ID_PLINQ, none));
    }
    // A full name, a bare model name and the model name in capitals all reach device 1, so part of
    // a name is enough and case does not matter. "- 0" matches just the tail of the name of device
    // 0. A row that finds nothing carries index 0 as a filler.
    struct Case {
        std::string name;
        bool found;
        uint32_t index;
    } cases[] = {
        {list[1].deviceName, true, 1},
        {ZKR4DeviceIDToString(list[1].deviceID, false), true, 1},
        {ToUpperCopy(ZKR4DeviceIDToString(list[1].deviceID, false)), true, 1},
        {"", true, 0},
        {"- 0", true, 0},
        {"no such device", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKR4Card card;
        EXPECT_EQ(CZKR4DeviceScanner::GetFirstDeviceWithName(c.name, card), c.found);
        EXPECT_EQ(card.IsOpen(), c.found);
        // A card that was not opened has no meaningful index, so the index is compared for the
        // found rows alone.
        if (c.found) {
            EXPECT_EQ(card.GetIndexNumber(), c.index);
        }
    }
}

// The serial number a simulated device reports: the bytes of its serial
// name, first character lowest.
uint64_t SimSerialNumber(const std::string& name) {
    uint64_t number = 0;
    // "AB" gives 0x41 | 0x42 << 8 = 0x4241. The limit of 8 keeps the shift below 64 bits, and the
    // cast keeps a negative char from being sign-extended over the higher bytes.
    for (size_t i = 0; i < name.size() && i < 8; ++i)
        number |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return number;
}

// Devices that come and go move the others to new indexes. From the first
// scan after a change on, every index reaches the device that is there now,
// also for a card that was opened before the change.
TEST_F(Scanner, FollowsDevicesThatComeAndGo) {
    // The devices as they are before any change. The serials are copied into strings because the
    // steps are built from them and they must still name the same devices after the list has
    // changed.
    const std::vector<vyxsim::InstalledDevice> start = vyxsim::InstalledDevices(true);
    const std::string first = start[0].serial, second = start[1].serial;
    CZKR4DeviceScanner scanner;
    ASSERT_EQ(scanner.GetNumDevices(), count);
    // Opened once at index 0 and kept open through all the steps, to show what an old handle sees
    // when the device behind its index leaves, returns or is replaced.
    CZKR4Card held;
    ASSERT_TRUE(held.Open(0));
    EXPECT_EQ(held.GetSerialNumber(), SimSerialNumber(first));

    // Each step acts on the state left by the ones before it, so the order matters. The last one
    // adds a different model under the first device's serial, which needs the earlier "remove" of
    // that serial and is the case that makes own compare the model ID too.
    const std::string steps[] = {"unplug " + first, "plug " + first,   "add pelm3g simx", "unplug " + second,
                                 "remove " + first, "unplug simx",     "unplug " + second, "plug simx",
                                 "plug " + second,  "add tulqxt " + first};
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(simtest::Tool(step), 0);
        // What the simulator has installed after the step is the expected list. It may be empty,
        // in which case the scan has to give no records and the loop is skipped.
        const std::vector<vyxsim::InstalledDevice> now = vyxsim::InstalledDevices(true);
        // The same scanner is used for every step, so records left over from the previous scan
        // would show up as a wrong count or a wrong serial.
        scanner.ScanHardware();
        ASSERT_EQ(scanner.GetNumDevices(), now.size());
        for (uint32_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(i);
            ZKR4DeviceInfo info;
            ASSERT_TRUE(scanner.GetDeviceInfo(i, info));
            EXPECT_EQ(info.deviceIndex, i);
            EXPECT_EQ(uint32_t(info.deviceID), now[i].deviceID);
            EXPECT_EQ(info.serialNumber, SimSerialNumber(now[i].serial));
        }
        // The card held open reaches its own device only, while that is at
        // its index (a device of another model under its serial is another).
        const bool own = !now.empty() && now[0].serial == first && now[0].deviceID == start[0].deviceID;
        uint32_t value = 0;
        // While its device is away the register read returns false and the serial number reads 0.
        // Once the device is at index 0 again both work, without the card being opened a second
        // time.
        EXPECT_EQ(held.ReadRegister(50, &value), own);
        EXPECT_EQ(held.GetSerialNumber(), own ? SimSerialNumber(first) : 0u);
    }
    EXPECT_EQ(simtest::Tool("reset"), 0);
}

// Builds a record without any hardware. The device and board twins of ID, index and serial get the
// same value, and fields not set here keep their defaults.
ZKR4DeviceInfo Device(ZKR4DeviceID id, uint32_t index, uint64_t serial) {
    ZKR4DeviceInfo info;
    info.deviceID = info.boardID = id;
    info.deviceIndex = info.boardNumber = index;
    info.serialNumber = info.boardSerial = serial;
    info.boardType = DEVICETYPE_ZKR4;
    info.deviceName = ZKR4DeviceIDToString(id, false) + "- " + std::to_string(index);
    return info;
}

// Reduces a list to its serial numbers in list order, so that a comparison checks both which
// records are present and their sequence.
std::vector<uint64_t> Serials(const ZKR4DeviceInfoList& list) {
    std::vector<uint64_t> serials;
    for (const auto& info : list)
        serials.push_back(info.serialNumber);
    return serials;
}

// Lists are compared position by position: a record that differs from the
// one before it at its position is a departure and an arrival.
TEST(ScannerLists, ComparedByPositionNotAsSets) {
    const ZKR4DeviceInfoList before = {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_FENWY22, 1, 11),
                                       Device(DEVICE_ID_TULQ4K, 2, 12)};
    // The expected serials stand in order of position. For the inserted record, position 1 goes
    // from 11 to 99, position 2 from 12 to 11, and position 3 from nothing to 12: arrivals 99, 11,
    // 12 and departures 11, 12. The index is part of the comparison, so a device moved from index
    // 1 to 4 both departs and arrives. Records with ID 0 or DEVICE_ID_NOTFOUND are not reported as
    // arrivals, but a device they replace still departs.
    struct Case {
        const char* what;
        ZKR4DeviceInfoList after;
        std::vector<uint64_t> arrivals, departures;
    } cases[] = {
        {"unchanged", before, {}, {}},
        {"one inserted in the middle shifts every later position",
         {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_PLINQ, 1, 99), Device(DEVICE_ID_FENWY22, 2, 11),
          Device(DEVICE_ID_TULQ4K, 3, 12)},
         {99, 11, 12},
         {11, 12}},
        {"the first one gone",
         {Device(DEVICE_ID_FENWY22, 0, 11), Device(DEVICE_ID_TULQ4K, 1, 12)},
         {11, 12},
         {10, 11, 12}},
        {"one swapped for another",
         {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_FENWY44, 1, 13), Device(DEVICE_ID_TULQ4K, 2, 12)},
         {13},
         {11}},
        {"the same device at another index",
         {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_FENWY22, 4, 11), Device(DEVICE_ID_TULQ4K, 2, 12)},
         {11},
         {11}},
        {"one added at the end",
         {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_FENWY22, 1, 11), Device(DEVICE_ID_TULQ4K, 2, 12),
          Device(DEVICE_ID_PELM4, 3, 14)},
         {14},
         {}},
        {"added records without a device",
         {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_FENWY22, 1, 11), Device(DEVICE_ID_TULQ4K, 2, 12),
          Device(DEVICE_ID_NOTFOUND, 3, 15), Device(ZKR4DeviceID(0), 4, 16)},
         {},
         {}},
        {"a record without a device in place of one",
         {Device(DEVICE_ID_PELM4, 0, 10), Device(DEVICE_ID_NOTFOUND, 1, 15), Device(DEVICE_ID_TULQ4K, 2, 12)},
         {},
         {11}},
        {"all gone", {}, {}, {10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both output lists start with an unrelated record of serial 1, so a case passes only if
        // the comparison empties them before filling them.
        ZKR4DeviceInfoList arrivals = {Device(DEVICE_ID_PLINQ, 9, 1)}, departures = arrivals;
        bool changed = CZKR4DeviceScanner::CompareDeviceInfoLists(before, c.after, arrivals, departures);
        EXPECT_EQ(Serials(arrivals), c.arrivals);
        EXPECT_EQ(Serials(departures), c.departures);
        // The return value is true exactly when at least one of the two lists has an entry; added
        // records without a device therefore count as no change.
        EXPECT_EQ(changed, !c.arrivals.empty() || !c.departures.empty());
    }
    // Two alike devices are two devices: one of them going is one departure.
    const ZKR4DeviceInfoList twins = {Device(DEVICE_ID_PELM4, 0, 0), Device(DEVICE_ID_PELM4, 1, 0)};
    const ZKR4DeviceInfoList one = {Device(DEVICE_ID_PELM4, 0, 0)};
    ZKR4DeviceInfoList arrivals, departures;
    EXPECT_TRUE(CZKR4DeviceScanner::CompareDeviceInfoLists(twins, one, arrivals, departures));
    EXPECT_TRUE(arrivals.empty());
    ASSERT_EQ(departures.size(), 1u);
    // The twins share model and serial 0 and differ in index alone, so the index tells which of
    // them is reported.
    EXPECT_EQ(departures[0].deviceIndex, 1u);
    // With the arguments swapped the departure becomes an arrival. departures still holds a record
    // from the call before, which this call has to clear.
    EXPECT_TRUE(CZKR4DeviceScanner::CompareDeviceInfoLists(one, twins, arrivals, departures));
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].deviceIndex, 1u);
    EXPECT_TRUE(departures.empty());
}

TEST(ScannerLists, EqualitySortingAndCopies) {
    ZKR4DeviceInfo a = Device(DEVICE_ID_PELM4, 0, 10);
    ZKR4DeviceInfo b = a;
    b.deviceName = "other";
    b.videoInputs = 9;
    EXPECT_TRUE(a == b);  // only type, ID, index, serial and slot count
    b.pciSlot = 3;
    EXPECT_TRUE(a != b);

    // Passing false skips the scan, so the list starts empty whatever devices are installed and
    // can be filled by hand.
    CZKR4DeviceScanner scanner(false);
    EXPECT_EQ(scanner.GetNumDevices(), 0u);
    // The non-const getter returns a reference to the scanner's own list, so this assignment
    // replaces its contents. The records go in as indexes 2, 0, 1 to give the sort something to
    // do.
    scanner.GetDeviceInfoList() = {Device(DEVICE_ID_TULQ4K, 2, 12), Device(DEVICE_ID_PELM4, 0, 10),
                                   Device(DEVICE_ID_FENWY22, 1, 11)};
    // Set on the record with index 2, which the sort moves from the first position to the last.
    // The copy checks below then have a list inside a record to compare.
    scanner.GetDeviceInfoList()[0].audioSampleRates = {48000, 96000};
    scanner.SortDeviceInfoList();
    EXPECT_EQ(Serials(scanner.GetDeviceInfoList()), (std::vector<uint64_t>{10, 11, 12}));

    CZKR4DeviceScanner copy(scanner);
    CZKR4DeviceScanner assigned(false);
    assigned = scanner;
    // Self-assignment has to leave the list whole; if it were cleared before copying, the size
    // check below would find 0 instead of 3.
    assigned = assigned;
    for (const CZKR4DeviceScanner* s : {&copy, &assigned}) {
        ASSERT_EQ(s->GetNumDevices(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const ZKR4DeviceInfo& x = s->GetDeviceInfoList()[i];
            const ZKR4DeviceInfo& y = scanner.GetDeviceInfoList()[i];
            // Equality of records ignores the name and the audio lists, so those are compared
            // separately to show that whole records were copied.
            EXPECT_EQ(x, y);
            EXPECT_EQ(x.deviceName, y.deviceName);
            EXPECT_EQ(x.audioSampleRates, y.audioSampleRates);
        }
    }
}

// The exact text matters here, spaces included. Type, ID, serial number and slot are printed as
// lower-case hex, so 0xABC becomes 0xabc, while the index and the video counts are decimal.
TEST(ScannerText, RecordAndAudioForms) {
    ZKR4DeviceInfo info = Device(DEVICE_ID_PELM4, 3, 0xABC);
    info.pciSlot = 0x1F;
    info.videoInputs = 4;
    info.videoOutputs = 5;
    std::ostringstream one;
    one << info;
    EXPECT_EQ(one.str(),
              "Board Info for 'Pelm4- 3'\n"
              "            Device Index Number: 3\n"
              "                    Device Type: 0x100\n"
              "                      Device ID: 0x10518400\n"
              "                  Serial Number: 0xabc\n"
              "                       PCI Slot: 0x1f\n"
              "                   Video Inputs: 4\n"
              "                  Video Outputs: 5\n");
    std::ostringstream list;
    // A list writes one space before each record and nothing else between them, since every record
    // already ends in a line break.
    list << ZKR4DeviceInfoList{info, info};
    EXPECT_EQ(list.str(), " " + one.str() + " " + one.str());

    std::ostringstream audio;
    audio << ZKR4AudioSampleRateList{48000, 96000} << "|"
          << ZKR4AudioSourceList{kSourceSDI, kSourceAES, kSourceAnalog, kSourceADAT, kSourceNone, kSourceAll,
                                 AudioSourceEnum(7)};
    EXPECT_EQ(audio.str(), " 48000 96000| SDI AES Analog ADAT None All ???");

    ZKR4AudioPhysicalFormat format;
    format.boardNumber = 1;
    format.sampleRate = 48000;
    format.numChannels = 8;
    format.bitsPerSample = 32;
    std::ostringstream formats;
    // Unlike the lists above, this one puts no space in front of its first entry.
    formats << ZKR4AudioPhysicalFormatList{format};
    EXPECT_EQ(formats.str(),
              "AudioPhysicalFormat:\n    boardNumber: 1\n     sampleRate: 48000\n    numChannels: 8\n  bitsPerSample: 32\n");
}

}  // namespace
