// The process-wide connection map: caching and re-checking connections,
// resets that never pull a connection from under a running request, and the
// recursive owner-checked mutex.
#include <gtest/gtest.h>

#include "vyxtestenv.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driverlogcapture.h"
#include "iokitcalls.h"
#include "simdevices.h"
#include "simtesthooks.h"
#include "vyxsimdriver.h"
#include "zkr4devicemap.h"
#include "zkr4macdriverinterface.h"

namespace {

bool Probe(io_connect_t con) {
    uint64_t out[2] = {0, 0};
    uint32_t n = 2;
    return IOConnectCallScalarMethod(con, 7, nullptr, 0, out, &n) == KERN_SUCCESS;
}

class ConnectionMap : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        gDeviceMap.Reset();
    }
    void TearDown() override { gDeviceMap.Reset(); }
};

TEST_F(ConnectionMap, CachesOneConnectionPerIndexAndCountsUses) {
    io_connect_t first = gDeviceMap.GetConnection(0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(gDeviceMap.UseCount(0), 0u);
    for (uint64_t use = 1; use <= 25; ++use) {
        EXPECT_EQ(gDeviceMap.GetConnection(0), first);
        EXPECT_EQ(gDeviceMap.UseCount(0), use);
    }
    io_connect_t second = gDeviceMap.GetConnection(1);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(gDeviceMap.GetConnection(0), first);
}

TEST_F(ConnectionMap, IndexesFollowTheServiceOrder) {
    const size_t installed = simtest::InstalledDeviceCount();
    ASSERT_GE(installed, 2u);
    for (uint16_t i = 0; i < installed; ++i)
        EXPECT_NE(gDeviceMap.GetConnection(i), 0u) << i;
    EXPECT_EQ(gDeviceMap.GetConnection(static_cast<uint16_t>(installed)), 0u);
}

TEST_F(ConnectionMap, ResetReopensOnTheNextLookup) {
    io_connect_t before = gDeviceMap.GetConnection(0);
    ASSERT_NE(before, 0u);
    gDeviceMap.Reset();
    io_connect_t after = gDeviceMap.GetConnection(0);
    ASSERT_NE(after, 0u);
    EXPECT_TRUE(Probe(after));
}

TEST_F(ConnectionMap, ResetWaitsForTheRequestThatHoldsTheConnection) {
    DeviceMap::Lease lease = gDeviceMap.Acquire(0);
    ASSERT_TRUE(lease);
    io_connect_t held = lease.Connection();
    gDeviceMap.Reset();
    // The request still runs on a live connection.
    EXPECT_TRUE(Probe(held));
    // The map hands out a new connection meanwhile.
    io_connect_t fresh = gDeviceMap.GetConnection(0);
    ASSERT_NE(fresh, 0u);
    EXPECT_NE(fresh, held);
    EXPECT_TRUE(Probe(held));
    // The retired connection closes when its last request ends.
    lease = DeviceMap::Lease();
    EXPECT_FALSE(Probe(held));
    EXPECT_TRUE(Probe(fresh));
}

TEST_F(ConnectionMap, RequestsOnOneThreadSurviveResetsOnAnother) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    DriverLogCapture capture;
    std::atomic<int> running{3};
    std::atomic<int> failures{0};
    std::atomic<int> requests{0};
    std::atomic<int> resets{0};
    // Several threads share the device object's connection, so that holds,
    // re-checks and probes of one run while others let go.
    std::vector<std::thread> workers;
    for (int w = 0; w < running.load(); ++w)
        workers.emplace_back([&, w] {
            // At least 4000 requests each, and on until many resets ran among them.
            for (int i = 0; i < 4000 || resets.load() < 200; ++i) {
                uint32_t value = 0;
                if (!device.ReadRegister(50, &value) || value != static_cast<uint32_t>(device.DeviceID()))
                    ++failures;
                if (!device.WriteRegister(10900 + w, static_cast<uint32_t>(i)))
                    ++failures;
                ++requests;
            }
            --running;
        });
    while (running.load() > 0) {
        gDeviceMap.Reset();
        ++resets;
        std::this_thread::yield();
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_GE(resets.load(), 200);
    EXPECT_GE(requests.load(), 3 * 4000);
    // A lookup right after a reset reopens the connection; no request may
    // land on a connection that was closed underneath it.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(capture.Errors().empty());
}

// Requests from many threads at once: every use is counted and the
// connection is probed once for each multiple of ten the count passes.
TEST_F(ConnectionMap, ConcurrentRequestsCountEveryUse) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    const uint64_t before = gDeviceMap.UseCount(0);
    // The stand-in's own counters: a recording hook would serialise the threads.
    const uint64_t probesBefore = VyxIOKitCallCount(kUserClientGetStreamingApplication);
    const uint64_t readsBefore = VyxIOKitCallCount(kUserClientReadRegister);
    const int kThreads = 4, kReads = 20003;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kReads; ++i) {
                uint32_t value = 0;
                if (!device.ReadRegister(50, &value))
                    ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const uint64_t after = before + 2ull * kThreads * kReads;
    EXPECT_EQ(gDeviceMap.UseCount(0), after);
    EXPECT_EQ(VyxIOKitCallCount(kUserClientGetStreamingApplication) - probesBefore, after / 10 - before / 10);
    EXPECT_EQ(VyxIOKitCallCount(kUserClientReadRegister) - readsBefore, uint64_t(kThreads) * kReads);
}

// Waits until `done` holds, polling; false when it never did within a
// generous bound (a hung reader, not a slow machine).
template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Readers on many threads, some alone on their device (whose connection is
// lent to them) and some sharing one, while devices are unplugged and
// plugged again and the map is reset: no read reaches another device than
// the reader's, no read made after its device's unplug returned reaches
// anything, and every reader reaches its device again once it is back.
TEST_F(ConnectionMap, ReadsOnManyThreadsRaceUnplugsWithoutReachingARemovedDevice) {
    ASSERT_EQ(simtest::Tool("add fenwy22 simr2"), 0);
    ASSERT_EQ(simtest::Tool("add tulqxt simr3"), 0);
    struct Cleanup {
        ~Cleanup() {
            simtest::Tool("remove simr2");
            simtest::Tool("remove simr3");
        }
    } cleanup;
    gDeviceMap.Reset();
    const std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    ASSERT_EQ(devices.size(), 4u);
    for (size_t a = 0; a < devices.size(); ++a)
        for (size_t b = a + 1; b < devices.size(); ++b)
            ASSERT_NE(devices[a].deviceID, devices[b].deviceID) << a << " " << b;

    // Readers 0-3 are alone on devices 0-3 but 0, which readers 4 and 5 share.
    const size_t kReaders = 6;
    struct Reader {
        CZKR4MacDriverInterface device;
        size_t deviceIndex = 0;
        std::atomic<uint64_t> reads{0};
        std::atomic<uint64_t> reached{0};  // reads that reached its device
    };
    std::vector<Reader> readers(kReaders);
    // Odd while a device is unplugged: from the unplug's return to just
    // before it is plugged again.
    std::atomic<uint64_t> unplugs[4] = {{0}, {0}, {0}, {0}};
    std::atomic<int> strays{0}, afterUnplug{0};
    std::atomic<bool> stop{false};
    for (size_t r = 0; r < kReaders; ++r) {
        readers[r].deviceIndex = r < 4 ? r : 0;
        ASSERT_TRUE(readers[r].device.Open(static_cast<uint16_t>(readers[r].deviceIndex)));
        ASSERT_EQ(uint32_t(readers[r].device.DeviceID()), devices[readers[r].deviceIndex].deviceID);
    }
    std::vector<std::thread> threads;
    struct Joiner {
        std::atomic<bool>& stop;
        std::vector<std::thread>& threads;
        ~Joiner() {
            stop = true;
            for (std::thread& t : threads)
                t.join();
        }
    } joiner{stop, threads};
    for (size_t r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            Reader& me = readers[r];
            const uint32_t id = devices[me.deviceIndex].deviceID;
            while (!stop.load()) {
                const uint64_t before = unplugs[me.deviceIndex].load();
                uint32_t value = 0;
                if (me.device.ReadRegister(50, &value)) {
                    if (value != id)
                        ++strays;
                    else if (before % 2 == 1 && unplugs[me.deviceIndex].load() == before)
                        ++afterUnplug;  // made wholly while its device was out
                    else
                        ++me.reached;
                }
                ++me.reads;
            }
        });
    auto allRead = [&](uint64_t n, const std::vector<uint64_t>& from) {
        return WaitFor([&] {
            for (size_t r = 0; r < kReaders; ++r)
                if (readers[r].reads.load() < from[r] + n)
                    return false;
            return true;
        });
    };
    auto counts = [&](bool reached) {
        std::vector<uint64_t> c;
        for (Reader& reader : readers)
            c.push_back(reached ? reader.reached.load() : reader.reads.load());
        return c;
    };
    for (int cycle = 0; cycle < 40; ++cycle) {
        SCOPED_TRACE(cycle);
        const size_t victim = size_t(cycle) % devices.size();
        std::vector<uint64_t> before = counts(false);
        ASSERT_TRUE(allRead(20, before));
        ASSERT_TRUE(vyxsim::SetDevicePlugged(devices[victim].serial, false));
        ++unplugs[victim];
        before = counts(false);
        ASSERT_TRUE(allRead(50, before));
        if (cycle % 2)
            gDeviceMap.Reset();
        ++unplugs[victim];
        ASSERT_TRUE(vyxsim::SetDevicePlugged(devices[victim].serial, true));
        // Every reader reaches its own device again, at its own index.
        const std::vector<uint64_t> reached = counts(true);
        ASSERT_TRUE(WaitFor([&] {
            for (size_t r = 0; r < kReaders; ++r)
                if (readers[r].reached.load() <= reached[r])
                    return false;
            return true;
        })) << [&] {
            std::string text = "reads/reached:";
            for (Reader& reader : readers)
                text += " " + std::to_string(reader.reads.load()) + "/" + std::to_string(reader.reached.load());
            return text;
        }();
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    threads.clear();
    EXPECT_EQ(strays.load(), 0);
    EXPECT_EQ(afterUnplug.load(), 0);
}

TEST_F(ConnectionMap, EveryTenthUseProbesTheConnection) {
    io_connect_t con = gDeviceMap.GetConnection(0);
    ASSERT_NE(con, 0u);
    IOKitCalls calls;
    for (int use = 1; use <= 25; ++use) {
        gDeviceMap.GetConnection(0);
        size_t probes = calls.Calls(kUserClientGetStreamingApplication).size();
        EXPECT_EQ(probes, static_cast<size_t>(use / 10)) << use;
    }
    // The probe is the streaming-application query, two outputs, no inputs.
    auto probes = calls.Calls(kUserClientGetStreamingApplication);
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_TRUE(probes[0].input.empty());
    EXPECT_EQ(probes[0].outputCount, 2u);
    EXPECT_EQ(probes[0].connection, con);
}

TEST_F(ConnectionMap, AFailedProbeClosesEveryConnection) {
    io_connect_t other = gDeviceMap.GetConnection(0);
    io_connect_t lost = gDeviceMap.GetConnection(1);
    ASSERT_NE(other, 0u);
    ASSERT_NE(lost, 0u);
    IOKitCalls calls([&](const VyxIOKitCall& call, kern_return_t* result) {
        if (call.connection == lost && call.selector == kUserClientGetStreamingApplication) {
            *result = kIOReturnOffline;
            return true;
        }
        return false;
    });
    for (int use = 1; use < 10; ++use)
        EXPECT_EQ(gDeviceMap.GetConnection(1), lost) << use;
    EXPECT_EQ(gDeviceMap.GetConnection(1), 0u);
    // Device 0's connection went with it; both reopen on their next lookup.
    EXPECT_FALSE(Probe(other));
    EXPECT_FALSE(Probe(lost));
    io_connect_t again0 = gDeviceMap.GetConnection(0), again1 = gDeviceMap.GetConnection(1);
    EXPECT_NE(again0, 0u);
    EXPECT_NE(again1, 0u);
    EXPECT_NE(again0, other);
    EXPECT_NE(again1, lost);
    EXPECT_EQ(gDeviceMap.UseCount(0), 0u);
}

// Cached connections stay while the list of devices stays (an input signal
// that changes is no new device); a device that goes or comes drops them all.
TEST_F(ConnectionMap, ConnectionsFollowTheDeviceList) {
    const std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    ASSERT_GE(devices.size(), 2u);
    const std::string first = devices[0].serial, second = devices[1].serial;
    io_connect_t con0 = gDeviceMap.GetConnection(0), con1 = gDeviceMap.GetConnection(1);
    ASSERT_NE(con0, 0u);
    ASSERT_NE(con1, 0u);
    struct Step {
        std::string command;
        bool dropped;        // every cached connection closed
        bool secondPresent;  // index 1 has a device
    } steps[] = {
        {"input " + first + " 1 720p5994", false, true},
        {"input " + second + " 1 none", false, true},
        {"unplug " + second, true, false},
        {"plug " + second, true, true},
        {"add pelm3g simx", true, true},
        {"remove simx", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        ASSERT_EQ(simtest::Tool(step.command), 0);
        io_connect_t now0 = gDeviceMap.GetConnection(0);
        io_connect_t now1 = gDeviceMap.GetConnection(1);
        EXPECT_NE(now0, 0u);
        EXPECT_EQ(now0 == con0, !step.dropped);
        EXPECT_EQ(Probe(con0), !step.dropped);
        EXPECT_EQ(now1 != 0, step.secondPresent);
        if (step.secondPresent) {
            EXPECT_EQ(now1 == con1, !step.dropped);
        }
        con0 = now0;
        con1 = now1;
    }
}

// A register of the device of a serial, read past every device object.
uint32_t DeviceRegister(const std::string& serial, uint32_t reg) {
    uint32_t value = 0;
    return vyxsim::PeekDeviceRegister(serial, reg, &value) ? value : 0;
}

// A device object is bound to the device it was opened on. While another
// device holds its index every request fails, as on a device that is offline,
// and writes nothing; once its own device is back at that index its requests
// reach it again, by the re-check of the fifth operation at the latest.
TEST_F(ConnectionMap, AnOpenDeviceNeverReachesAnotherDevice) {
    const std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    ASSERT_EQ(devices.size(), 2u);
    const std::string first = devices[0].serial, second = devices[1].serial;
    CZKR4MacDriverInterface objects[2];
    for (uint16_t i = 0; i < 2; ++i)
        ASSERT_TRUE(objects[i].Open(i));
    const std::string serials[2] = {first, second};
    struct Step {
        std::string command;
        bool reaches[2];  // objects on index 0 and 1 reach their own device
    } steps[] = {
        {"unplug " + first, {false, false}},  // second moves to index 0
        {"add pelm3g simx", {false, false}},  // simx takes index 1
        {"plug " + first, {true, true}},
        {"unplug " + second, {true, false}},  // simx moves to index 1
        {"remove simx", {true, false}},
        {"plug " + second, {true, true}},
    };
    uint32_t marker = 0x100;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        ASSERT_EQ(simtest::Tool(step.command), 0);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ++marker;
            bool wrote = false;
            for (int op = 0; op < 10 && !(wrote && step.reaches[i]); ++op)
                wrote = objects[i].WriteRegister(14, marker) || wrote;
            EXPECT_EQ(wrote, step.reaches[i]);
            uint32_t id = 0;
            EXPECT_EQ(objects[i].ReadRegister(50, &id), step.reaches[i]);
            EXPECT_EQ(objects[i].GetIOConnect() != 0, step.reaches[i]);
            // No other device got the write, whatever index it is at now.
            for (const vyxsim::InstalledDevice& d : vyxsim::InstalledDevices(true))
                EXPECT_EQ(DeviceRegister(d.serial, 14) == marker, step.reaches[i] && d.serial == serials[i])
                    << d.serial;
        }
    }
}

// Two objects on one thread and one index, bound to two devices: the
// connection lent to the thread for one of them never carries the other to
// its device, and the other's refused reads still count their uses.
TEST_F(ConnectionMap, AConnectionLentToAThreadServesOnlyItsDevice) {
    const std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    ASSERT_EQ(devices.size(), 2u);
    CZKR4MacDriverInterface old;
    ASSERT_TRUE(old.Open(0));
    ASSERT_TRUE(vyxsim::SetDevicePlugged(devices[0].serial, false));
    CZKR4MacDriverInterface now;
    ASSERT_TRUE(now.Open(0));
    ASSERT_EQ(uint32_t(now.DeviceID()), devices[1].deviceID);
    uint32_t value = 0;
    for (int op = 0; op < 20; ++op) {
        ASSERT_TRUE(now.ReadRegister(50, &value)) << op;
        ASSERT_EQ(value, devices[1].deviceID);
    }
    for (int op = 0; op < 20; ++op) {
        SCOPED_TRACE(op);
        const uint64_t uses = gDeviceMap.UseCount(0);
        value = 1;
        EXPECT_FALSE(old.ReadRegister(50, &value));
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(gDeviceMap.UseCount(0), uses + 2);
        EXPECT_TRUE(now.ReadRegister(50, &value));
        EXPECT_EQ(value, devices[1].deviceID);
    }
}

// A driver operation is two uses of the cached connection, counted in one
// look-up: the tenth use, on the fifth operation, probes.
TEST_F(ConnectionMap, EachOperationCountsTwoUses) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    const uint64_t before = gDeviceMap.UseCount(0);
    IOKitCalls calls;
    uint32_t value = 0;
    for (int op = 1; op <= 10; ++op) {
        ASSERT_TRUE(device.ReadRegister(50, &value));
        EXPECT_EQ(gDeviceMap.UseCount(0), before + 2 * op);
    }
    EXPECT_EQ(calls.Calls(kUserClientGetStreamingApplication).size(), size_t((before + 20) / 10 - before / 10));
}

// The probe of a request's fifth operation fails: that request is refused
// without reaching the driver, every connection closes, and the next
// operation reopens.
TEST_F(ConnectionMap, ARequestWhoseProbeFailsClosesEveryConnection) {
    io_connect_t other = gDeviceMap.GetConnection(0);
    ASSERT_NE(other, 0u);
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(1));
    const io_connect_t lost = gDeviceMap.GetConnection(1);
    ASSERT_NE(lost, 0u);
    // Up to one short of the next re-check.
    uint32_t value = 0;
    while ((gDeviceMap.UseCount(1) + 2) % 10 >= 2)
        ASSERT_TRUE(device.ReadRegister(50, &value));
    IOKitCalls calls([&](const VyxIOKitCall& call, kern_return_t* result) {
        if (call.connection == lost && call.selector == kUserClientGetStreamingApplication) {
            *result = kIOReturnOffline;
            return true;
        }
        return false;
    });
    value = 1;
    EXPECT_FALSE(device.ReadRegister(50, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(calls.Calls(kUserClientGetStreamingApplication).size(), 1u);
    EXPECT_TRUE(calls.Calls(kUserClientReadRegister).empty());
    EXPECT_FALSE(Probe(other));
    EXPECT_FALSE(Probe(lost));
    ASSERT_TRUE(device.ReadRegister(50, &value));
    EXPECT_EQ(value, static_cast<uint32_t>(device.DeviceID()));
    const io_connect_t again = gDeviceMap.GetConnection(1);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, lost);
}

// A register read straight on a connection, past the map: kIOReturnNotOpen
// once the map has closed it.
kern_return_t ReadOn(io_connect_t con) {
    uint64_t in[2] = {50, 0xFFFFFFFF}, out[1] = {0};
    uint32_t n = 1;
    return IOConnectCallScalarMethod(con, kUserClientReadRegister, in, 2, out, &n);
}

// A device that goes away or is replaced under an open device object is
// noticed by the re-check of the operation that makes the connection's next
// tenth use, wherever the count stood when it happened: the map closes the
// connection there, not before (operations between re-checks look at
// nothing) and not later. From that operation on the object reaches its own
// device again when that is at its index, and nothing otherwise.
TEST_F(ConnectionMap, AGoneOrReplacedDeviceIsNoticedByTheNextTenthUse) {
    const std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    ASSERT_EQ(devices.size(), 2u);
    const std::string first = devices[0].serial;
    struct Case {
        const char* what;
        std::vector<std::string> setup;  // before the object opens
        std::string serial;              // the object's device
        std::vector<std::string> change;
        bool deadConnection;  // instead: its connection stops answering, the list stays
        bool readsBefore;     // reads before the re-check still reach the device
        bool reachesAfter;    // the object reaches its device from the re-check on
        std::vector<std::string> cleanup;
    } cases[] = {
        {"its device replaced by a new one of the same serial and model", {"add pelm3g simx"}, "simx",
         {"remove simx", "add pelm3g simx"}, false, false, true, {"remove simx"}},
        {"its device unplugged, another moves to its index", {}, first, {"unplug " + first}, false, false, false, {}},
        {"the device before it unplugged, its index left empty", {}, devices[1].serial, {"unplug " + first}, false,
         true, false, {}},
        {"its connection stops answering", {}, first, {}, true, false, true, {}},
    };
    for (const Case& c : cases) {
        for (uint64_t phase = 0; phase < 10; phase += 2) {
            SCOPED_TRACE(std::string(c.what) + ", uses at " + std::to_string(phase) + " past a tenth");
            simtest::InstallDefaultDevices();
            gDeviceMap.Reset();
            for (const std::string& command : c.setup)
                ASSERT_EQ(simtest::Tool(command), 0) << command;
            uint16_t index = 0;
            const std::vector<vyxsim::InstalledDevice> now = vyxsim::InstalledDevices(true);
            while (index < now.size() && now[index].serial != c.serial)
                ++index;
            ASSERT_LT(index, now.size());
            CZKR4MacDriverInterface device;
            ASSERT_TRUE(device.Open(index));
            const io_connect_t old = device.GetIOConnect();
            ASSERT_NE(old, 0u);
            uint32_t value = 0;
            while (gDeviceMap.UseCount(index) % 10 != phase) {
                if (gDeviceMap.UseCount(index) % 2)
                    gDeviceMap.GetConnection(index);
                else
                    ASSERT_TRUE(device.ReadRegister(50, &value));
            }
            for (const std::string& command : c.change)
                ASSERT_EQ(simtest::Tool(command), 0) << command;
            IOKitCalls calls([&](const VyxIOKitCall& call, kern_return_t* result) {
                if (!c.deadConnection || call.connection != old)
                    return false;
                *result = kIOReturnOffline;
                return true;
            });
            // Two uses an operation: the tenth comes with operation `due`.
            const int due = int((10 - phase) / 2);
            for (int op = 1; op <= due; ++op) {
                SCOPED_TRACE(op);
                const bool read = device.ReadRegister(50, &value);
                EXPECT_EQ(ReadOn(old) == kIOReturnNotOpen, op == due);
                if (op < due) {
                    EXPECT_EQ(read, c.readsBefore);
                }
            }
            bool reached = false;
            for (int op = 0; op < 2 && !reached; ++op)
                reached = device.ReadRegister(50, &value) && value == static_cast<uint32_t>(device.DeviceID());
            EXPECT_EQ(reached, c.reachesAfter);
            for (const std::string& command : c.cleanup)
                ASSERT_EQ(simtest::Tool(command), 0) << command;
        }
    }
}

TEST_F(ConnectionMap, ADriverOfAnotherInterfaceVersionIsNeverUsed) {
    IOKitCalls calls([](const VyxIOKitCall& call, kern_return_t* result) {
        if (call.selector != kUserClientGetDriverVersion)
            return false;
        call.output[0] = 8;
        call.output[1] = 0x0A0B0C0D;
        *result = 0;
        return true;
    });
    DriverLogCapture capture;
    uint64_t opens = VyxIOKitOpenCount();
    EXPECT_EQ(gDeviceMap.GetConnection(0), 0u);
    EXPECT_EQ(VyxIOKitOpenCount(), opens + 1);
    auto version = calls.Calls(kUserClientGetDriverVersion);
    ASSERT_EQ(version.size(), 1u);
    // The rejected connection was closed at once.
    EXPECT_FALSE(Probe(version[0].connection));
    auto lines = capture.Errors();
    ASSERT_EQ(lines.size(), 1u);
    char expect[160];
    std::snprintf(expect, sizeof expect,
                  ", con=%u -- Incompatible driver interface 8, expected 9, version 0x0a0b0c0d",
                  version[0].connection);
    EXPECT_EQ(lines[0].rfind(DriverLogCapture::Head("ERROR", "CheckDriverVersion") + " instance=0x", 0), 0u);
    EXPECT_NE(lines[0].find(expect), std::string::npos);

    CZKR4MacDriverInterface device;
    EXPECT_FALSE(device.Open(0));
}

TEST_F(ConnectionMap, AFailedVersionQueryIsLogged) {
    IOKitCalls calls([](const VyxIOKitCall& call, kern_return_t* result) {
        if (call.selector != kUserClientGetDriverVersion)
            return false;
        *result = kIOReturnTimeout;
        return true;
    });
    DriverLogCapture capture;
    EXPECT_EQ(gDeviceMap.GetConnection(1), 0u);
    auto lines = capture.Errors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(DriverLogCapture::Head("ERROR", "CheckDriverVersion") +
                                 "IOConnectCallScalerMethod failed for 'kDriverGetDrvrVersion' -- "
                                 "kernResult=0xe00002d6 I/O Timeout instance=0x",
                             0),
              0u);
    EXPECT_NE(lines[0].find(", con=0x"), std::string::npos);
}

TEST_F(ConnectionMap, ABusThatDoesNotSettleRefusesNewConnections) {
    struct Case {
        const char* what;
        kern_return_t getResult;
        kern_return_t waitResult;
        std::string error;
    } cases[] = {
        {"wait times out", 0, kIOReturnTimeout,
         DriverLogCapture::Head("ERROR", "WaitForBusToSettle") + "IOKitWaitQuiet failed -- kernResult=0xe00002d6 I/O Timeout"},
        {"state query fails", kIOReturnNotPermitted, 0,
         DriverLogCapture::Head("ERROR", "WaitForBusToSettle") +
             "IOKitGetBusyState failed -- kernResult=0xe00002e2 not permitted"},
    };
    // Dialvo's debug lines, among them the wait's, with the debug switch on.
    const vyxtest::ScopedEnv debugLines("VYX_DEBUG", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDeviceMap.Reset();
        DriverLogCapture capture;
        VyxIOKitSetBusState(1, c.getResult, c.waitResult);
        EXPECT_EQ(gDeviceMap.GetConnection(0), 0u);
        VyxIOKitSetBusState(0, 0, 0);
        auto lines = capture.Errors();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.error);
        EXPECT_EQ(lines[1], DriverLogCapture::Head("WARNING", "GetConnection") + "Bus not settled -- will Reset");
#if defined(ZKR4_DIALVO)
        if (c.getResult == 0) {
            bool debug = false;
            for (const std::string& l : capture.Lines())
                debug = debug || l == DriverLogCapture::Head("DEBUG", "WaitForBusToSettle") +
                                          "BUSY -- Waiting for bus to settle down...";
            EXPECT_TRUE(debug);
        }
#endif
    }
    // A busy bus that settles in time opens as usual.
    VyxIOKitSetBusState(1, 0, 0);
    EXPECT_NE(gDeviceMap.GetConnection(0), 0u);
    VyxIOKitSetBusState(0, 0, 0);
}

// Blocks the driver-version query of new connections until released.
class VersionGate {
public:
    bool Answer(const VyxIOKitCall& call, kern_return_t*) {
        if (call.selector != kUserClientGetDriverVersion)
            return false;
        std::unique_lock<std::mutex> lock(mMutex);
        ++mWaiting;
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mOpen; });
        return false;  // the driver answers
    }
    void WaitForWaiters(int n) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mWaiting >= n; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mWaiting = 0;
    bool mOpen = false;
};

TEST_F(ConnectionMap, OpeningADeviceDoesNotHoldUpLookupsOfOthers) {
    io_connect_t cached = gDeviceMap.GetConnection(0);
    ASSERT_NE(cached, 0u);
    VersionGate gate;
    IOKitCalls calls([&](const VyxIOKitCall& call, kern_return_t* r) { return gate.Answer(call, r); });
    std::atomic<io_connect_t> opened{0};
    std::thread slow([&] { opened = gDeviceMap.GetConnection(1); });
    gate.WaitForWaiters(1);
    // While device 1 is half open, device 0's lookups and resets go ahead.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gDeviceMap.GetConnection(0), cached);
    EXPECT_EQ(opened.load(), 0u);
    gate.Open();
    slow.join();
    EXPECT_NE(opened.load(), 0u);
    EXPECT_EQ(gDeviceMap.GetConnection(1), opened.load());
}

TEST_F(ConnectionMap, TwoThreadsOpeningOneIndexShareOneConnection) {
    VersionGate gate;
    IOKitCalls calls([&](const VyxIOKitCall& call, kern_return_t* r) { return gate.Answer(call, r); });
    std::atomic<io_connect_t> a{0}, b{0};
    std::thread ta([&] { a = gDeviceMap.GetConnection(1); });
    std::thread tb([&] { b = gDeviceMap.GetConnection(1); });
    gate.WaitForWaiters(2);
    gate.Open();
    ta.join();
    tb.join();
    ASSERT_NE(a.load(), 0u);
    EXPECT_EQ(a.load(), b.load());
    // The connection opened second was closed rather than leaked.
    auto version = calls.Calls(kUserClientGetDriverVersion);
    ASSERT_EQ(version.size(), 2u);
    io_connect_t spare = version[0].connection == a.load() ? version[1].connection : version[0].connection;
    EXPECT_FALSE(Probe(spare));
}

// ---------------------------------------------------------------------------
// PMutex

TEST(PMutexTest, OwnerRecursesOthersWait) {
    PMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        PThreadLocker locker(&mutex);
        taken = true;
    });
    ASSERT_TRUE(mutex.Unlock());
    // Still held once by this thread.
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    ASSERT_TRUE(mutex.Unlock());
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(PMutexDeathTest, UnlockByANonOwnerStops) {
    EXPECT_DEATH(
        {
            PMutex mutex;
            mutex.Unlock();
        },
        "nobody owns");
    EXPECT_DEATH(
        {
            PMutex mutex;
            mutex.Lock();
            std::thread t([&] { mutex.Unlock(); });
            t.join();
        },
        "another thread owns");
}

}  // namespace
