// Plug-and-play notification over the simulated driver: what the client
// callback hears at Install, on arrival and removal, through the run loop and
// through a Qt event loop, and the notifiers and translators beneath it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "devicenotifier.h"
#include "pnptestutil.h"
#include "vyxiokittest.h"
#include "vyxpnp.h"
#include "vyxpnpimpl.h"

using namespace pnptest;

namespace {

// Keeps the refcon beside each message, so a test can check that the client's pointer comes back
// unchanged.
struct Heard {
    std::vector<VyxPnpMessage> messages;
    std::vector<void*> refcons;
    static void Callback(VyxPnpMessage message, void* refcon) {
        Heard* h = static_cast<Heard*>(refcon);
        h->messages.push_back(message);
        h->refcons.push_back(refcon);
    }
};

// Records the notifier's own message numbers, before they are translated into what a client hears.
struct Raw {
    std::vector<unsigned long> messages;
    static void Callback(unsigned long message, void* refcon) { static_cast<Raw*>(refcon)->messages.push_back(message); }
};

// Starts each test from the two default devices. The IOKit results a test injects outlast its
// objects, so TearDown sets both back to 0; otherwise installs in later tests would fail too.
class PnpTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDevices(); }
    void TearDown() override {
        VyxIOKitSetMasterPortResult(0);
        VyxIOKitSetInterestResult(0);
    }
};

TEST_F(PnpTest, DevicesPresentAtInstallGiveOneAddedCallbackBeforeInstallReturns) {
    Heard heard;
    VyxPnp pnp;
    EXPECT_EQ(pnp.GetCallback(), nullptr);
    EXPECT_EQ(pnp.GetPnpDevices(), 0u);
    // The 2 is a success code and not the number of devices: the next test gets it with none
    // installed. A failed notifier gives -2.
    EXPECT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    // Two devices are present but only one message arrives, and the run loop has not been run yet,
    // so it came from within Install.
    EXPECT_EQ(heard.messages, std::vector<VyxPnpMessage>{kVyxPnpDeviceAdded});
    EXPECT_EQ(heard.refcons, std::vector<void*>{&heard});
    EXPECT_EQ(pnp.GetCallback(), &Heard::Callback);
    EXPECT_EQ(pnp.GetRefCon(), &heard);
    EXPECT_EQ(pnp.GetPnpDevices(), 1u);
    // Gives a late duplicate the chance to arrive before the count is checked again.
    PumpBriefly();
    EXPECT_EQ(heard.messages.size(), 1u);
}

TEST_F(PnpTest, ArrivalsInOneBatchGiveOneCallbackAndRemovalGivesOne) {
    // With nothing present, Install has nothing to report, and the first message must come from
    // the arrivals below.
    InstallDevices({});
    Heard heard;
    VyxPnp pnp;
    ASSERT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    EXPECT_TRUE(heard.messages.empty());

    // The three devices are saved as one list, so they appear together and count as one arrival.
    InstallDevices({"tulq4k", "fenwy22", "pelm4"});
    ASSERT_TRUE(PumpUntil([&] { return !heard.messages.empty(); }));
    PumpBriefly();
    EXPECT_EQ(heard.messages, std::vector<VyxPnpMessage>{kVyxPnpDeviceAdded});

    // The general-interest message of the removed service reaches no client.
    SetPlugged("sim1", false);
    ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() == 2; }));
    PumpBriefly();
    // The exact comparison would show a surplus message, such as one for the service's own
    // termination beside the batch's removal.
    EXPECT_EQ(heard.messages, (std::vector<VyxPnpMessage>{kVyxPnpDeviceAdded, kVyxPnpDeviceRemoved}));

    SetPlugged("sim1", true);
    ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() == 3; }));
    EXPECT_EQ(heard.messages.back(), kVyxPnpDeviceAdded);
}

TEST_F(PnpTest, ZkrSimToolInAnotherProcessDrivesTheCallbacks) {
    Heard heard;
    VyxPnp pnp;
    ASSERT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    // Drops the message for the devices present at Install, leaving only what the tool causes.
    heard.messages.clear();
    // The steps build on each other: sim0 must be unplugged before it can arrive again, and sim5
    // must have been added before it can be removed.
    const struct {
        const char* command;
        VyxPnpMessage expected;
    } steps[] = {
        {"unplug sim0", kVyxPnpDeviceRemoved},
        {"plug sim0", kVyxPnpDeviceAdded},
        {"add pelm4 sim5", kVyxPnpDeviceAdded},
        {"remove sim5", kVyxPnpDeviceRemoved},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        size_t before = heard.messages.size();
        ASSERT_EQ(Tool(step.command), 0);
        ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() > before; }));
        PumpBriefly();
        // Stops the test on a surplus message, which would otherwise be taken for the answer to
        // the next step.
        ASSERT_EQ(heard.messages.size(), before + 1);
        EXPECT_EQ(heard.messages.back(), step.expected);
    }
}

TEST_F(PnpTest, QtEventLoopOfTheInstallingThreadDeliversNotifications) {
    // QCoreApplication keeps a reference to argc and uses argv, so both must live as long as app
    // does.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Heard heard;
    VyxPnp pnp;
    ASSERT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    heard.messages.clear();
    // Fires once app.exec() is running, so the change happens inside the Qt loop. None of the pump
    // helpers is used here; that loop alone has to deliver the notification.
    QTimer::singleShot(0, [] { Tool("unplug sim1"); });
    QTimer poll;
    // The client callback knows nothing of the application, so a timer looks every 10 ms whether a
    // message has come and then ends the loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!heard.messages.empty())
            app.quit();
    });
    poll.start(10);
    // Without a notification the loop ends after ten seconds with an empty list, and the
    // comparison below fails instead of hanging.
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);  // give up eventually
    app.exec();
    EXPECT_EQ(heard.messages, std::vector<VyxPnpMessage>{kVyxPnpDeviceRemoved});
}

// Bit 0 selects the PCI devices: 1 has it, while 0 and 2 (binary 10) do not. Install still
// succeeds and keeps the mask, but even the devices already present are not reported.
TEST_F(PnpTest, MasksWithoutThePciBitArmNothing) {
    for (uint32_t mask : {0u, 2u}) {
        Heard heard;
        VyxPnp pnp;
        EXPECT_EQ(pnp.Install(Heard::Callback, &heard, mask), 2);
        EXPECT_EQ(pnp.GetPnpDevices(), mask);
        SetPlugged("sim0", false);
        PumpBriefly();
        // Tries an arrival too, and puts sim0 back for the next mask.
        SetPlugged("sim0", true);
        PumpBriefly();
        EXPECT_TRUE(heard.messages.empty()) << mask;
    }
}

TEST_F(PnpTest, AfterUninstallArrivalsAreDroppedWithADiagnostic) {
    Heard heard;
    VyxPnp pnp;
    ASSERT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    heard.messages.clear();
    // Clears the callback, refcon and mask, but the arrival below still reaches the translator,
    // which finds no callback and prints a line instead.
    EXPECT_EQ(pnp.Uninstall(), 2);
    EXPECT_EQ(pnp.GetCallback(), nullptr);
    EXPECT_EQ(pnp.GetRefCon(), nullptr);
    EXPECT_EQ(pnp.GetPnpDevices(), 0u);
    // The line is printed while the run loop runs, so the capture must already be on before the
    // devices change.
    testing::internal::CaptureStdout();
    InstallDevices({"tulq4k", "fenwy22", "pelm4"});
    PumpBriefly();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PCIDeviceNotifierCallback - callback=NULL message=aa1\n"), std::string::npos) << out;
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(PnpTest, SecondInstallRegistersNothingMoreAndAFailedNotifierIsReported) {
    Heard heard;
    VyxPnp pnp;
    ASSERT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    ASSERT_EQ(pnp.Install(Heard::Callback, &heard, 1), 2);
    // The second Install did not report the present devices again.
    EXPECT_EQ(heard.messages.size(), 1u);
    SetPlugged("sim0", false);
    // Waits for 2 or more rather than exactly 2, so a surplus message leads to the failed count
    // below and not to a timeout.
    ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() >= 2; }));
    PumpBriefly();
    EXPECT_EQ(heard.messages.size(), 2u);  // one removal, not one per registration

    // Set only after pnp has been installed: the failure meets the new object's notifier and
    // leaves the one already running alone.
    VyxIOKitSetMasterPortResult(KERN_FAILURE);
    Heard none;
    VyxPnp broken;
    testing::internal::CaptureStdout();
    EXPECT_EQ(broken.Install(Heard::Callback, &none, 1), -2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("could not retrieve mater port"), std::string::npos) << out;
    EXPECT_FALSE(broken.NotifierInstalled());
    EXPECT_TRUE(pnp.NotifierInstalled());
}

TEST_F(PnpTest, NotifierWatchesPresentServicesAndReportsRawMessages) {
    Raw raw;
    PelmNotifier notifier(Raw::Callback, &raw);
    // With no dictionary given, this notifier matches its own driver class. The result tells
    // whether present services are being watched, so it is true here and false below, where there
    // are none.
    EXPECT_TRUE(notifier.Install(nullptr));  // two services present and watched
    EXPECT_EQ(raw.messages, std::vector<unsigned long>{0xAA1});
    SetPlugged("sim0", false);
    // Three messages in all: the arrival already heard, then two for the one unplugged device.
    ASSERT_TRUE(PumpUntil([&] { return raw.messages.size() == 3; }));
    // The service's own termination message, then the batch removal.
    EXPECT_EQ(raw.messages, (std::vector<unsigned long>{0xAA1, kIOMessageServiceIsTerminated, 0xAA2}));
    notifier.Uninstall();
    notifier.Uninstall();  // a second time does nothing more

    InstallDevices({});
    Raw empty;
    PelmNotifier idle(Raw::Callback, &empty);
    EXPECT_FALSE(idle.Install(nullptr));
    EXPECT_TRUE(empty.messages.empty());
}

// The base class has no driver class of its own to fall back on, so without a dictionary it prints
// an error and fails.
TEST_F(PnpTest, BaseNotifierNeedsADictionaryAndKeepsItsOwnReference) {
    Raw raw;
    DeviceNotifier plain(Raw::Callback, &raw);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(plain.Install(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DeviceNotifier::Install error: NULL matching service directory\n");

    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, PelmNotifierDriverClassName(),
                                                 kCFStringEncodingASCII);
    CFMutableDictionaryRef matching = plain.CreateMatchingDictionary(name);
    // The dictionary keeps what it needs of the name, so the name can be released before the
    // dictionary is used.
    CFRelease(name);
    EXPECT_EQ(CFDictionaryGetCount(matching), 1);
    EXPECT_EQ(CFGetRetainCount(matching), 1);
    EXPECT_TRUE(plain.Install(matching));
    EXPECT_EQ(raw.messages, std::vector<unsigned long>{0xAA1});
    // Install takes a reference of its own, so the caller's stays valid and still has to be
    // released by the caller. Uninstall gives back only the notifier's, and the count goes from 1
    // to 2 and back to 1.
    EXPECT_EQ(CFGetRetainCount(matching), 2);  // the caller's and the notifier's
    plain.Uninstall();
    EXPECT_EQ(CFGetRetainCount(matching), 1);
    CFRelease(matching);
}

// Two ways to find nothing: first the dictionary matches real PCI services, but no FireWire device
// lies above them; then the notifier's own class matches no service. Neither case sends a message.
TEST_F(PnpTest, FireWireNotifierFindsNoBoxAbovePciServices) {
    Raw raw;
    TulqHDNotifier box(Raw::Callback, &raw);
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, PelmNotifierDriverClassName(),
                                                 kCFStringEncodingASCII);
    CFMutableDictionaryRef matching = box.CreateMatchingDictionary(name);
    CFRelease(name);
    EXPECT_FALSE(box.Install(matching));  // the PCI services sit on a bridge, not a FireWire device
    CFRelease(matching);
    EXPECT_TRUE(raw.messages.empty());

    TulqHDNotifier own(Raw::Callback, &raw);
    EXPECT_FALSE(own.Install(nullptr));  // its own class: no such service
    EXPECT_TRUE(raw.messages.empty());
}

TEST_F(PnpTest, FailedInterestRegistrationStillCountsTheDevice) {
    // Only the interest registration is made to fail; matching the services still works.
    VyxIOKitSetInterestResult(kIOReturnNoMemory);
    Raw raw;
    PelmNotifier notifier(Raw::Callback, &raw);
    testing::internal::CaptureStdout();
    // The devices were found, but none could be watched, so Install returns false although the
    // arrival message below is sent.
    EXPECT_FALSE(notifier.Install(nullptr));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PelmNotifier::AddGeneralInterest - failed IOServiceAddInterestNotification err = e00002bd"),
              std::string::npos)
        << out;
    EXPECT_EQ(raw.messages, std::vector<unsigned long>{0xAA1});
}

// Calls the translators directly with an implementation filled in by hand, so no device, notifier
// or run loop takes part.
TEST(PnpTranslatorTest, FireWireMessagesFollowTheOnlineFlag) {
    VyxPnpImpl impl;
    Heard heard;
    impl.mCallback = Heard::Callback;
    impl.mRefCon = &heard;
    // The flag is shared beyond this object, so it is set here rather than relying on what ran
    // before.
    sOnline = false;
    FWDeviceNotifierCallback(kIOFWMessageTopologyChanged, &impl);
    // A topology change is passed on only while online, so this first one is dropped.
    EXPECT_TRUE(heard.messages.empty());
    FWDeviceNotifierCallback(kIOMessageServiceIsResumed, &impl);
    FWDeviceNotifierCallback(kIOFWMessageTopologyChanged, &impl);
    FWDeviceNotifierCallback(kIOMessageServiceIsSuspended, &impl);
    FWDeviceNotifierCallback(kIOFWMessageTopologyChanged, &impl);
    FWDeviceNotifierCallback(0xAA1, &impl);
    FWDeviceNotifierCallback(0xAA2, &impl);
    FWDeviceNotifierCallback(kIOMessageServiceIsTerminated, &impl);
    // Resuming gives Online and the topology change after it Added; suspending gives Offline, and
    // the next topology change is dropped again. 0xAA1 then gives Added even while offline,
    // whereas 0xAA2 and the termination give nothing.
    EXPECT_EQ(heard.messages, (std::vector<VyxPnpMessage>{kVyxPnpDeviceOnline, kVyxPnpDeviceAdded,
                                                          kVyxPnpDeviceOffline, kVyxPnpDeviceAdded}));
    EXPECT_FALSE(sOnline);

    PCIDeviceNotifierCallback(kIOMessageServiceIsTerminated, &impl);
    PCIDeviceNotifierCallback(0xAA2, &impl);
    EXPECT_EQ(heard.messages.back(), kVyxPnpDeviceRemoved);
    // Four from before plus one: the PCI translator drops the termination and turns 0xAA2 into
    // Removed, which the FireWire one ignored.
    EXPECT_EQ(heard.messages.size(), 5u);

    // A null refcon and a null callback have different texts. Both print the message number in
    // hexadecimal without a prefix, so 0x123 appears as 123.
    testing::internal::CaptureStdout();
    PCIDeviceNotifierCallback(0xAA1, nullptr);
    FWDeviceNotifierCallback(0xAA2, nullptr);
    impl.mCallback = nullptr;
    FWDeviceNotifierCallback(0x123, &impl);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PCIDeviceNotifierCallback - refcon=NULL message=aa1\n"
              "FWDeviceNotifierCallback - refcon=NULL message=aa2\n"
              "FWDeviceNotifierCallback - callback=NULL message=123\n");
}

TEST(PnpTranslatorTest, PrintMessageTypeNamesKnownConstants) {
    // Printing a message type needs neither callback nor refcon, so both can be null.
    DeviceNotifier notifier(nullptr, nullptr);
    testing::internal::CaptureStdout();
    notifier.PrintMessageType(kIOMessageServiceIsTerminated);
    notifier.PrintMessageType(kIOFWMessageTopologyChanged);
    notifier.PrintMessageType(kIOMessageSystemHasPoweredOn);
    // A number without a known name is printed in hexadecimal instead.
    notifier.PrintMessageType(0xABCDEF);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kIOMessageServiceIsTerminated\nkIOFWMessageTopologyChanged\nkIOMessageSystemHasPoweredOn\n"
              "DeviceNotifier::DeviceChanged - message=abcdef\n");
}

}  // namespace
