// The device scanner: identifiers, the registry and its callbacks, the IOKit
// records of simulated devices, arrival and removal through the run loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pnptestutil.h"
#include "vyxdevicescanner.h"
#include "vyxdevicescannermac.h"
#include "vyxiokittest.h"
#include "zkr4userclient.h"

using namespace pnptest;

namespace {

// "sim0" as the simulated driver's serial registers give it: the name's
// bytes, first character lowest.
const char kSim0Tulq4K[] = "0x10478300/306d6973";
// The last character '1' is 0x31 and takes the highest byte, hence 316d6973 against 306d6973 for
// sim0.
const char kSim1Pelm3G[] = "0x10294700/316d6973";

// Keeps what a callback heard, in order. It stores the identifier's text rather than the device
// reference, so recording an event does not keep a device record alive.
struct Heard {
    std::vector<std::pair<VyxDeviceNotificationMessage, std::string>> events;
    static void Callback(VyxDeviceNotificationMessage message, void* refcon, VyxDeviceRef device) {
        static_cast<Heard*>(refcon)->events.push_back({message, device ? device->GetIdentifier() : "<null>"});
    }
    // Does the same as Callback but has its own address, so the scanner sees a second, different
    // callback function.
    static void Other(VyxDeviceNotificationMessage message, void* refcon, VyxDeviceRef device) {
        Callback(message, refcon, device);
    }
};

// Keeps the list's order, which lets the tests compare the sorting as well as the contents.
std::vector<std::string> Identifiers(const VyxDeviceList& list) {
    std::vector<std::string> ids;
    for (const VyxDeviceRef& d : list)
        ids.push_back(d->GetIdentifier());
    return ids;
}

// Returns the first matching driver service, or 0 if there is none. The caller owns the reference
// and must release it; the matching dictionary is consumed by the lookup and needs no release
// here.
io_service_t FirstService() {
    io_iterator_t it = 0;
    IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(kZKR4DriverServiceClassName), &it);
    io_service_t s = IOIteratorNext(it);
    IOObjectRelease(it);
    return s;
}

// Encoding does not pad the serial, while decoding takes only the full form of 27 characters:
// "0x", 8 digits, the slash and 16 digits. So "0xabcd/12" is a valid result of the one and refused
// by the other.
TEST(DeviceIdentifierTest, EncodeAndDecode) {
    EXPECT_EQ(VyxDevice::EncodeDeviceIdentifier(0xABCD, 0x12), "0xabcd/12");
    const std::string full = VyxDevice::EncodeDeviceIdentifier(0x10478300, 0xFEDCBA9876543210ull);
    EXPECT_EQ(full, "0x10478300/fedcba9876543210");
    ASSERT_EQ(full.size(), 27u);
    // Starts from 1, here and in the loop below, so that a value left untouched can be told from
    // one that was set or cleared.
    uint32_t id = 1;
    uint64_t serial = 1;
    EXPECT_TRUE(VyxDevice::DecodeDeviceIdentifier(full, id, serial));
    EXPECT_EQ(id, 0x10478300u);
    EXPECT_EQ(serial, 0xFEDCBA9876543210ull);

    // In order: too short, a wrong prefix, the slash one place early, the slash one place late,
    // and a serial one digit short. The middle three have the right length of 27, so a check of
    // the length alone would let them through.
    const char* refused[] = {"0xabcd/12", "1x10478300/fedcba9876543210", "0x1047830/0fedcba9876543210",
                             "0x104783000/fedcba987654321", "0x10478300/fedcba987654321"};
    for (const char* text : refused) {
        id = 1;
        serial = 1;
        EXPECT_FALSE(VyxDevice::DecodeDeviceIdentifier(text, id, serial)) << text;
        EXPECT_EQ(id, 0u) << text;
        EXPECT_EQ(serial, 0u) << text;
    }
}

TEST(RefPtrTest, CountsReferencesAndDeletesWithTheLast) {
    // Counts destructions in an int outside the object, which can still be read after the object
    // is gone.
    struct Counted {
        explicit Counted(int* d) : deleted(d) {}
        ~Counted() { ++*deleted; }
        int* deleted;
    };
    int deleted = 0;
    {
        VyxRefPtr<Counted> a(new Counted(&deleted));
        VyxRefPtr<Counted> b(a);
        EXPECT_EQ(a.UseCount(), 2u);
        // A fresh count started for the raw pointer would show here: b would give up its share and
        // a would fall to 1.
        b = a.get();  // its own object: no change
        EXPECT_EQ(a.UseCount(), 2u);
        b = a;
        EXPECT_EQ(a.UseCount(), 2u);
        b = nullptr;
        EXPECT_FALSE(bool(b));
        EXPECT_EQ(a.UseCount(), 1u);
        EXPECT_EQ(deleted, 0);
        VyxRefPtr<Counted> empty;
        EXPECT_FALSE(bool(empty));
        EXPECT_TRUE(empty == b);
        EXPECT_TRUE(a != b);
    }
    // Both pointers went out of scope after b had been cleared; exactly 1 shows that the object
    // was deleted, and not twice.
    EXPECT_EQ(deleted, 1);
}

class ScannerTest : public ::testing::Test {
protected:
    // Runs once for the suite, not before each test, so a test must leave the devices and the
    // scanner's callbacks as the next one expects them.
    static void SetUpTestSuite() { ResetDevices(); }
};

TEST_F(ScannerTest, FirstUseFindsPresentDevicesAndFollowsArrivalAndRemoval) {
    Heard heard;
    // First use: creating the listeners adds the present devices, which the
    // new callback hears, and the replay repeats them for every callback.
    ASSERT_TRUE(VyxDeviceScanner::AddNotificationCallback(Heard::Callback, &heard, true));
    const std::vector<std::pair<VyxDeviceNotificationMessage, std::string>> present = {
        {kVyxDeviceAdded, kSim1Pelm3G}, {kVyxDeviceAdded, kSim0Tulq4K}};
    // How many events come before the replay depends on whether the listeners already existed, so
    // only the last two, the replay itself, are compared.
    ASSERT_GE(heard.events.size(), 2u);
    std::vector<std::pair<VyxDeviceNotificationMessage, std::string>> replayed(heard.events.end() - 2,
                                                                               heard.events.end());
    EXPECT_EQ(replayed, present);  // identifier order: 0x1029... before 0x1047...

    EXPECT_EQ(Identifiers(VyxDeviceScanner::GetAllDevices()), (std::vector<std::string>{kSim1Pelm3G, kSim0Tulq4K}));
    EXPECT_EQ(Identifiers(VyxDeviceScanner::GetAllZKR4Devices()).size(), 2u);
    EXPECT_TRUE(VyxDeviceScanner::GetAllZKR6Devices().empty());
    EXPECT_EQ(Identifiers(VyxDeviceScanner::FindDevices(0x10478300)), std::vector<std::string>{kSim0Tulq4K});
    EXPECT_EQ(VyxDeviceScanner::FindDevice(std::string(kSim1Pelm3G))->GetIdentifier(), kSim1Pelm3G);
    EXPECT_FALSE(VyxDeviceScanner::FindDevice(std::string("0x1/2")));
    // A serial is matched as a substring from the slash on: "/3" finds the first in order.
    EXPECT_EQ(VyxDeviceScanner::FindDevice(uint64_t(0x3))->GetIdentifier(), kSim1Pelm3G);
    EXPECT_EQ(VyxDeviceScanner::FindDevice(uint64_t(0x306d6973))->GetIdentifier(), kSim0Tulq4K);
    // Both identifiers contain a 4, but only ahead of the slash, so a match on the whole text
    // would wrongly find a device here.
    EXPECT_FALSE(VyxDeviceScanner::FindDevice(uint64_t(0x4)));

    // This reference is held across the removal below, to see what becomes of a record that a
    // client still keeps.
    VyxDeviceRef tulq = VyxDeviceScanner::FindDevice(std::string(kSim0Tulq4K));
    ASSERT_TRUE(bool(tulq));
    EXPECT_TRUE(tulq->IsOpen());
    EXPECT_TRUE(tulq->HasZKR4Interface());
    EXPECT_EQ(tulq->GetDeviceClassName(), std::string(kZKR4DriverModelClassPrefix) + "Tulq4K");
    uint32_t value = 0;
    // Register 50 reads back the device ID, the same number that forms the first half of the
    // identifier.
    EXPECT_TRUE(tulq->ZKR4ReadRegister(50, value, 0xFFFFFFFF));
    EXPECT_EQ(value, 0x10478300u);

    heard.events.clear();
    SetPlugged("sim0", false);
    ASSERT_TRUE(PumpUntil([&] { return !heard.events.empty(); }));
    // The wait above ends with the first event; pumping on would bring in a second one, which the
    // exact comparison then catches.
    PumpBriefly();
    EXPECT_EQ(heard.events,
              (std::vector<std::pair<VyxDeviceNotificationMessage, std::string>>{{kVyxDeviceRemoved, kSim0Tulq4K}}));
    EXPECT_FALSE(tulq->IsOpen());  // the kept record was closed
    EXPECT_FALSE(tulq->ZKR4ReadRegister(50, value, 0xFFFFFFFF));
    // A failed read clears the value instead of leaving the device ID from the earlier read.
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(ActiveDeviceMap_Find(tulq.get()));

    heard.events.clear();
    // The device comes back through another process, so the scanner has to notice a change not
    // made by its own.
    ASSERT_EQ(Tool("plug sim0"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !heard.events.empty(); }));
    EXPECT_EQ(heard.events.front(), std::make_pair(kVyxDeviceAdded, std::string(kSim0Tulq4K)));
    // The old record is still held by tulq, so its address cannot have been reused and a different
    // pointer proves a different object.
    EXPECT_NE(VyxDeviceScanner::FindDevice(std::string(kSim0Tulq4K)).get(), tulq.get());  // a new record

    // The scanner was given the address of a local variable, so the callback must be removed
    // before heard goes out of scope.
    EXPECT_TRUE(VyxDeviceScanner::RemoveNotificationCallback(Heard::Callback, &heard));
}

// A registration is identified by function and refcon together: the same pair is refused a second
// time, while Callback with &b counts as not installed.
TEST_F(ScannerTest, CallbacksRegisterOnceAndReplayReachesEveryCallback) {
    Heard a, b;
    EXPECT_FALSE(VyxDeviceScanner::AddNotificationCallback(nullptr, &a, false));
    EXPECT_TRUE(VyxDeviceScanner::AddNotificationCallback(Heard::Callback, &a, false));
    EXPECT_FALSE(VyxDeviceScanner::AddNotificationCallback(Heard::Callback, &a, false));
    EXPECT_TRUE(VyxDeviceScanner::HasInstalledNotificationCallback(Heard::Callback, &a));
    EXPECT_FALSE(VyxDeviceScanner::HasInstalledNotificationCallback(Heard::Callback, &b));
    // Drops whatever the first registration delivered, so that the counts below come from the
    // replay alone.
    a.events.clear();
    EXPECT_TRUE(VyxDeviceScanner::AddNotificationCallback(Heard::Other, &b, true));
    size_t devices = VyxDeviceScanner::GetAllDevices().size();
    // The replay was asked for by the second registration, yet the first callback hears it too,
    // once for each device.
    EXPECT_EQ(a.events.size(), devices);
    EXPECT_EQ(b.events.size(), devices);
    EXPECT_TRUE(VyxDeviceScanner::RemoveNotificationCallback(Heard::Callback, &a));
    EXPECT_FALSE(VyxDeviceScanner::RemoveNotificationCallback(Heard::Callback, &a));
    EXPECT_TRUE(VyxDeviceScanner::RemoveNotificationCallback(Heard::Other, &b));
}

TEST_F(ScannerTest, RecordsByDriverClassAndIdentifierCollisions) {
    VyxDeviceScanner::GetAllDevices();  // the master port exists
    io_service_t service = FirstService();
    ASSERT_NE(service, 0u);
    testing::internal::CaptureStderr();
    // The generic class name yields no record, only a message on stderr, so the capture has to
    // begin before this call.
    EXPECT_FALSE(VyxDeviceMac::Create(kZKR4GenericDriverClassName, service));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown device"), std::string::npos);

    // Two records of the next generation have the same empty identifier: the
    // second is refused, not added beside the first.
    Heard heard;
    ASSERT_TRUE(VyxDeviceScanner::AddNotificationCallback(Heard::Callback, &heard, false));
    // The class name passed in decides the kind of record: the service is a ZKR4 one, yet the
    // record has the ZKR6 interface.
    VyxDeviceRef first = VyxDeviceMac::Create(kZKR6DriverServiceClassName, service);
    ASSERT_TRUE(bool(first));
    EXPECT_TRUE(first->HasZKR6Interface());
    EXPECT_EQ(first->GetIdentifier(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(VyxDeviceMac::Create(kZKR6DriverServiceClassName, service));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(VyxDeviceScanner::GetAllZKR6Devices().size(), 1u);
    // Only the accepted record was announced; the refused one caused no event.
    EXPECT_EQ(heard.events.size(), 1u);

    // The same device again under its own class: its identifier is held.
    char name[128];
    // The service's own name serves as the class name here, which leads to the identifier of a
    // device the scanner already holds.
    ASSERT_EQ(IORegistryEntryGetName(service, name), 0);
    EXPECT_FALSE(VyxDeviceMac::Create(name, service));

    first->pvt_Terminated();
    first->pvt_Terminated();  // once only
    EXPECT_FALSE(first->IsOpen());
    // Termination closes the record but leaves it in the map, as the successful removal shows.
    // Left there, it would turn up in the device lists of later tests.
    EXPECT_TRUE(ActiveDeviceMap_Remove(first.get()));
    EXPECT_EQ(heard.events.back().first, kVyxDeviceRemoved);
    EXPECT_TRUE(VyxDeviceScanner::RemoveNotificationCallback(Heard::Callback, &heard));
    IOObjectRelease(service);
}

// Walks up from the driver's service to its PCI device and then to the bridge, where the simulated
// registry ends.
TEST_F(ScannerTest, ServiceRegistryWalkAndKernelErrorTexts) {
    io_service_t service = FirstService();
    ASSERT_NE(service, 0u);
    EXPECT_TRUE(IOObjectConformsTo(service, kZKR4DriverServiceClassName));
    EXPECT_FALSE(IOObjectConformsTo(service, "IOFireWireDevice"));
    // none starts as 1 to show that the failed lookup sets it to 0.
    io_registry_entry_t parent = 0, grand = 0, none = 1;
    ASSERT_EQ(IORegistryEntryGetParentEntry(service, kIOServicePlane, &parent), 0);
    EXPECT_TRUE(IOObjectConformsTo(parent, "IOPCIDevice"));
    ASSERT_EQ(IORegistryEntryGetParentEntry(parent, kIOServicePlane, &grand), 0);
    EXPECT_TRUE(IOObjectConformsTo(grand, "IOPCIBridge"));
    EXPECT_NE(IORegistryEntryGetParentEntry(grand, kIOServicePlane, &none), 0);
    EXPECT_EQ(none, 0u);
    // The service and the two parents are each a reference owned by this test.
    for (io_object_t o : {service, parent, grand})
        IOObjectRelease(o);

    EXPECT_EQ(GetKernErrStr(kIOReturnBadArgument), "invalid argument");
    EXPECT_EQ(GetKernErrStr(kIOReturnError), "general error");
    EXPECT_EQ(GetKernErrStr(kIOReturnBusy), "Device Busy");
    EXPECT_EQ(GetKernErrStr(static_cast<kern_return_t>(0xE00002F0)), "data was not found");
    // A code without a text gives an empty string, just as success does below, so an empty result
    // does not mean that the call succeeded.
    EXPECT_EQ(GetKernErrStr(static_cast<kern_return_t>(0xE00002CB)), "");
    EXPECT_EQ(GetKernErrStr(0), "");
}

TEST_F(ScannerTest, ClosedRecordReadsNothing) {
    VyxDeviceMac record("anything", 0);  // no such service: not open
    EXPECT_FALSE(record.IsOpen());
    // A value other than 0, so that the clearing by the failed read is visible.
    uint32_t value = 7;
    EXPECT_FALSE(record.ZKR4ReadRegister(50, value, 0xFFFFFFFF));
    EXPECT_EQ(value, 0u);
    char message[32] = {};
    EXPECT_FALSE(record.ZKR6SendMessage(message));
    // A null message is refused as well, with the record still closed.
    EXPECT_FALSE(record.ZKR6SendMessage(nullptr));
}

}  // namespace
