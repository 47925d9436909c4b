// Register reads and writes: fields by mask and lowest set bit, virtual
// registers, read-only status, flash access through registers, and one
// register file seen by two processes.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "simclock.h"
#include "simdevice.h"
#include "simtestutil.h"
#include "vyxtestenv.h"

using namespace simtest;

namespace {

class RegisterTest : public SimTest {};

TEST_F(RegisterTest, FieldsAreLocatedByTheMasksLowestSetBit) {
    io_connect_t c = Open(0);
    struct Case {
        uint32_t before, value, mask, after, readBack;
    } cases[] = {
        {0x00000000, 0x5, 0x00000078, 0x00000028, 0x5},   // contiguous field at bit 3
        {0xFFFFFFFF, 0x0, 0x00000078, 0xFFFFFF87, 0x0},   // clears only the field
        {0x12345678, 0xABCD, 0xFFFF0000, 0xABCD5678, 0xABCD},
        {0x00000000, 0x1F, 0x00000078, 0x00000078, 0xF},  // value wider than the field is cut
        {0x00000000, 0x7, 0x00000105, 0x00000005, 0x5},   // non-contiguous: value bits off the mask drop
        {0x00000000, 0x1FF, 0x00000105, 0x00000105, 0x105},
        {0xFFFFFFFF, 0x0, 0x00000105, 0xFFFFFEFA, 0x0},
        {0x00000000, 0x5, 0x00000A00, 0x00000A00, 0x5},   // non-contiguous from bit 9
        {0xA5A5A5A5, 0x3, 0x00000000, 0xA5A5A5A5, 0x0},   // empty mask writes nothing
        {0x00000000, 0x1, 0x80000000, 0x80000000, 0x1},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(Write(c, 300, k.before), 0);
        ASSERT_EQ(Write(c, 300, k.value, k.mask), 0);
        EXPECT_EQ(Read(c, 300), k.after) << std::hex << k.mask;
        EXPECT_EQ(Read(c, 300, k.mask), k.readBack) << std::hex << k.mask;
    }
}

TEST_F(RegisterTest, VirtualRegistersAreKeptByTheDriver) {
    io_connect_t c = Open(0);
    for (uint32_t reg : {10000u, 10165u, 10300u, 10340u, 14095u}) {
        ASSERT_EQ(Write(c, reg, reg * 3), 0) << reg;
        EXPECT_EQ(Read(c, reg), reg * 3) << reg;
    }
    EXPECT_EQ(Write(c, 10305, 1, 0x1), 0);
    EXPECT_EQ(Read(c, 10305, 0x1), 1u);
}

TEST_F(RegisterTest, RegistersOutsideTheFileAreRefused) {
    io_connect_t c = Open(0);
    uint32_t v = 99;
    for (uint32_t reg : {4096u, 9999u, 14096u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Read(c, reg, 0xFFFFFFFF, &v), kIOReturnBadArgument) << reg;
        EXPECT_EQ(Write(c, reg, 1), kIOReturnBadArgument) << reg;
    }
    EXPECT_EQ(Scalar(c, kUserClientReadRegister, {1ull << 32, 0xFFFFFFFF}, nullptr, 0), kIOReturnBadArgument);
}

// A stepped clock that counts its readings.
class CountingClock : public vyxsim::SteppedClock {
public:
    uint64_t NowNs() override {
        ++reads;
        return now;
    }
    void SleepUntilNs(uint64_t timeNs) override { now = timeNs; }
    uint64_t now = 1000000000000ull;
    int reads = 0;
};

TEST_F(RegisterTest, OnlyTimeDependentRegistersReadTheClock) {
    CountingClock clock;
    vyxsim::SetClock(&clock);
    io_connect_t c = Open(0);
    // Board ID, control, a plain register, a virtual one, input status.
    for (uint32_t reg : {50u, 0u, 300u, 10000u, 22u}) {
        clock.reads = 0;
        Read(c, reg);
        EXPECT_EQ(clock.reads, 0) << reg;
    }
    // The line counter and an input's timecode move with time.
    for (uint32_t reg : {18u, 29u}) {
        clock.reads = 0;
        Read(c, reg);
        EXPECT_GT(clock.reads, 0) << reg;
    }
    vyxsim::SetClock(nullptr);
}

TEST_F(RegisterTest, StatusRegistersReportTheModelAndTheInputs) {
    io_connect_t tulq = Open(0), fenwy = Open(1);
    EXPECT_EQ(Write(tulq, 50, 0), 0);  // ignored
    EXPECT_EQ(Read(tulq, 50), 0x10478300u);
    EXPECT_EQ(Read(tulq, 21, 0xF), 2u);          // board revision
    EXPECT_EQ(Read(tulq, 48, 0xFF00), 0x35u);    // PCI interface firmware
    EXPECT_EQ(Read(tulq, 48, 0x80), 1u);         // a PCIe device
    EXPECT_EQ(Read(tulq, 54), 0x306d6973u);      // serial "sim0"
    EXPECT_EQ(Read(tulq, 55), 0u);
    // Input 1 of sim0 carries 1080i 29.97: rate 4, scan code 4 (1080), interlaced.
    uint32_t status = Read(tulq, 22);
    EXPECT_EQ(status & 0x7, 4u);
    EXPECT_EQ((status >> 4) & 0x7, 4u);
    EXPECT_EQ(status & 0x80, 0u);
    EXPECT_EQ((status >> 8) & 0xFF, 0u);  // input 2: no signal
    // Input 1 of sim1 carries 720p 59.94: rate 2, scan code 3, progressive.
    status = Read(fenwy, 22);
    EXPECT_EQ(status & 0xFF, 0x80u | (3u << 4) | 2u);

    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(false);
    devices[1].inputFormats[0] = 0;
    devices[1].inputFormats[1] = 12;  // 1080p 24
    ASSERT_TRUE(vyxsim::SaveInstalledDevices(devices, nullptr));
    status = Read(fenwy, 22);
    EXPECT_EQ(status & 0xFF, 0u);
    EXPECT_EQ((status >> 8) & 0xFF, 0x80u | (4u << 4) | 6u);
}

TEST_F(RegisterTest, FlashIsReadThroughItsRegisters) {
    io_connect_t c = Open(1);
    uint8_t bytes[16];
    for (uint32_t word = 0; word < 4; word++) {
        ASSERT_EQ(Write(c, 59, word * 4), 0);
        ASSERT_EQ(Write(c, 58, 11), 0);
        EXPECT_EQ(Read(c, 58, 0x100), 0u);  // not busy
        uint32_t data = Read(c, 61);
        std::memcpy(bytes + word * 4, &data, 4);
    }
    static const uint8_t kPrefix[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(bytes, kPrefix, 13), 0);
    EXPECT_EQ(bytes[13], 'a');
}

// The flash file cut short under a running program: flash commands and the
// flash mapping fail instead of touching the mapping past the file's end.
TEST_F(RegisterTest, AFlashFileCutShortIsAnErrorNotACrash) {
    io_connect_t c = Open(1);
    ASSERT_NE(c, 0u);
    ASSERT_EQ(truncate(vyxsim::FlashPath("sim1").c_str(), 4096), 0);
    int status = vyxtest::RunInChild([c] {
        if (Write(c, 59, 0x100000) != 0)
            return 1;  // the address alone touches nothing
        if (Write(c, 58, 0x03) == 0)
            return 2;
        if (Write(c, 58, 0x06) == 0 || Write(c, 58, 0xC7) == 0)
            return 3;
        mach_vm_address_t address = 0;
        mach_vm_size_t size = 0;
        if (IOConnectMapMemory(c, kZKR4MemoryFlash, mach_task_self(), &address, &size, kIOMapAnywhere) == 0)
            return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    vyxsim::DestroyDeviceObjects("sim1");  // no later test meets the short file
}

TEST_F(RegisterTest, TwoProcessesSeeOneRegisterFile) {
    io_connect_t c = Open(0);
    ASSERT_EQ(Write(c, 400, 0x11111111), 0);
    ASSERT_EQ(Write(c, 10400, 0x22222222), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        io_connect_t own = OpenIndex(0);
        bool ok = own && Read(own, 400) == 0x11111111u && Read(own, 10400) == 0x22222222u &&
                  Write(own, 401, 0x33333333) == 0 && Write(own, 10401, 0x44444444) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(c, 401), 0x33333333u);
    EXPECT_EQ(Read(c, 10401), 0x44444444u);
    // The other device keeps its own registers.
    io_connect_t other = Open(1);
    EXPECT_EQ(Read(other, 401), 0u);
}

TEST_F(RegisterTest, FieldWritesOfTwoProcessesNeverLoseEachOther) {
    io_connect_t c = Open(0);
    ASSERT_EQ(Write(c, 403, 0), 0);
    const uint32_t kWrites = 3000;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        io_connect_t own = OpenIndex(0);
        bool ok = own != 0;
        for (uint32_t i = 1; ok && i <= kWrites; i++)
            ok = Write(own, 403, i, 0xFFFF0000) == 0 && (Read(own, 403, 0xFFFF0000) == i);
        _exit(ok ? 0 : 1);
    }
    bool ok = true;
    for (uint32_t i = 1; ok && i <= kWrites; i++)
        ok = Write(c, 403, i, 0x0000FFFF) == 0 && Read(c, 403, 0x0000FFFF) == i;
    EXPECT_TRUE(ok);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(c, 403), (kWrites << 16) | kWrites);
}

TEST_F(RegisterTest, AProcessThatDiesHoldingTheDeviceLockDoesNotBlockOthers) {
    io_connect_t c = Open(0);
    ASSERT_EQ(Write(c, 402, 5), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        vyxsim::Result r;
        std::shared_ptr<vyxsim::Device> d = vyxsim::FindDevice("sim0", &r);
        if (!d)
            _exit(1);
        d->Lock();
        _exit(0);  // dies inside the lock
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(c, 402), 5u);
    EXPECT_EQ(Write(c, 402, 6), 0);
    EXPECT_EQ(Read(c, 402), 6u);
}

// A flash claim holds the state of the device it was taken on: a device
// made again under the name (its objects removed, or only its state swept
// away and made anew through another connection) is not held by it, is
// claimed afresh, and keeps its own holder when the old claim is let go.
TEST_F(SimTest, AFlashClaimHoldsOnlyTheDeviceItWasTakenOn) {
    const uint64_t self = uint64_t(getpid());
    auto claim = [](io_connect_t c, uint64_t* token, uint64_t* holder) {
        uint64_t out[2] = {0, 0};
        const kern_return_t r = Scalar(c, kUserClientFlashClaim, {1, 0}, out, 2);
        *token = out[0];
        *holder = out[1];
        return r;
    };
    auto letGo = [](io_connect_t c, uint64_t token) {
        uint64_t out[2] = {0, 0};
        return Scalar(c, kUserClientFlashClaim, {0, token}, out, 2);
    };
    auto holds = [](io_connect_t c, uint64_t token) {
        uint64_t out[2] = {0, 0};
        EXPECT_EQ(Scalar(c, kUserClientFlashClaim, {2, token}, out, 2), kIOReturnSuccess);
        return out[0] == 1;
    };
    const struct Case {
        const char* name;
        bool removed;  // its objects removed (open connections go offline), or only its state unlinked
    } cases[] = {{"removed and made again", true}, {"its state made anew", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const io_connect_t before = Open(0);
        ASSERT_NE(before, 0u);
        uint64_t old = 0, holder = 0;
        ASSERT_EQ(claim(before, &old, &holder), kIOReturnSuccess);
        EXPECT_TRUE(holds(before, old));
        if (k.removed)
            DestroyObjects("sim0");
        else
            ASSERT_EQ(shm_unlink(vyxsim::StateObjectName("sim0").c_str()), 0);
        const io_connect_t now = Open(0);
        ASSERT_NE(now, 0u);
        EXPECT_FALSE(holds(now, old));
        // The connection opened before it takes no claim of the new one.
        uint64_t fresh = 0, stale = 0;
        EXPECT_EQ(claim(before, &stale, &holder), kIOReturnOffline);
        ASSERT_EQ(claim(now, &fresh, &holder), kIOReturnSuccess) << "the new device's flash is held";
        // Letting go of the old claim leaves the new one's holder.
        EXPECT_EQ(letGo(now, old), kIOReturnSuccess);
        uint64_t third = 0;
        EXPECT_EQ(claim(now, &third, &holder), kIOReturnBusy);
        EXPECT_EQ(holder, self);
        EXPECT_TRUE(holds(now, fresh));
        EXPECT_EQ(letGo(now, fresh), kIOReturnSuccess);
        DestroyObjects("sim0");
    }
}

}  // namespace
