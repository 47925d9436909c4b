// DMA between host memory and frame memory: copies in both directions,
// segmented transfers, bounds that hold against overflow.
#include "simtestutil.h"
#include "zkr4enums.h"

using namespace simtest;

namespace {

const uint64_t kFrame = 8ull * 1024 * 1024;

class DmaTest : public SimTest {
protected:
    kern_return_t Dma(io_connect_t c, uint64_t engine, void* buffer, uint64_t frame, uint64_t offset, uint64_t bytes,
                      bool toDevice) {
        return Scalar(c, kUserClientDmaTransfer,
                      {engine, reinterpret_cast<uintptr_t>(buffer), frame, offset, bytes, toDevice ? 1u : 0u});
    }
    kern_return_t Segmented(io_connect_t c, const ZKR4SegmentedDMA& r) {
        size_t outSize = 0;
        return IOConnectCallStructMethod(c, kUserClientDmaTransferSegmented, &r, sizeof r, nullptr, &outSize);
    }
};

TEST_F(DmaTest, WritesAndReadsBackFrameMemory) {
    io_connect_t c = OpenAdded("fenwy22");  // 64 frames
    std::vector<uint8_t> out(4096), in(4096, 0);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(Dma(c, 1, out.data(), 3, 100, out.size(), true), 0);
    ASSERT_EQ(Dma(c, 2, in.data(), 3, 100, in.size(), false), 0);
    EXPECT_EQ(in, out);
    // The frame memory window shows the same bytes.
    mach_vm_address_t address = 0;
    mach_vm_size_t size = 0;
    ASSERT_EQ(IOConnectMapMemory(c, kZKR4MemoryFrameBuffers, mach_task_self(), &address, &size, kIOMapAnywhere), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(address) + 3 * kFrame + 100, out.data(), out.size()), 0);
    // Each completed transfer counts on its engine.
    uint64_t count = 0;
    ASSERT_EQ(Scalar(c, kUserClientGetInterruptCount, {eDMA1}, &count, 1), 0);
    EXPECT_EQ(count, 1u);
}

TEST_F(DmaTest, TransfersOutsideFrameMemoryFailCleanly) {
    io_connect_t c = OpenAdded("fenwy22");  // 64 frames
    const uint64_t memory = 64 * kFrame;
    std::vector<uint8_t> buffer(64, 0xAB);
    struct Case {
        uint64_t engine, frame, offset, bytes;
        bool ok;
    } cases[] = {
        {1, 63, kFrame - 64, 64, true},            // the last bytes of memory
        {1, 63, kFrame - 63, 64, false},           // one byte beyond
        {1, 64, 0, 1, false},                      // frame beyond memory
        {1, 0, memory, 1, false},                  // offset beyond memory
        {1, 0, 0, memory + 1, false},              // length beyond memory
        {1, 0, 0xFFFFFFFFFFFFFFF0ull, 64, false},  // offset that wraps
        {1, 0xFFFFFFFFFFFFull, 0, 64, false},      // frame that overflows the product
        {1, 1, 0, 0xFFFFFFFFFFFFFFFFull, false},
        {9, 0, 0, 64, false},                      // no such engine
    };
    for (const Case& k : cases) {
        kern_return_t r = Dma(c, k.engine, buffer.data(), k.frame, k.offset, k.bytes, false);
        if (k.ok)
            EXPECT_EQ(r, 0) << k.frame << " " << k.offset << " " << k.bytes;
        else
            EXPECT_EQ(r, kIOReturnBadArgument) << k.frame << " " << k.offset << " " << k.bytes;
    }
    EXPECT_EQ(Dma(c, 1, nullptr, 0, 0, 64, true), kIOReturnBadArgument);
    EXPECT_EQ(Scalar(c, kUserClientDmaTransfer, {1, 0, 0, 0, 0, 2}), kIOReturnBadArgument);
}

TEST_F(DmaTest, SegmentedTransfersMoveStridedBlocks) {
    io_connect_t c = Open(1);
    // Three segments of 100 bytes, host pitch 128, card pitch 1000.
    std::vector<uint8_t> host(3 * 128, 0), back(3 * 128, 0);
    for (size_t i = 0; i < host.size(); i++)
        host[i] = static_cast<uint8_t>(i);
    ZKR4SegmentedDMA r;
    std::memset(&r, 0, sizeof r);
    r.engine = 1;
    r.hostBuffer = reinterpret_cast<uintptr_t>(host.data());
    r.totalByteCount = 300;
    r.frameNumber = 2;
    r.cardOffset = 16;
    r.numSegments = 3;
    r.bytesPerSegment = 100;
    r.hostPitch = 128;
    r.cardPitch = 1000;
    r.toDevice = 1;
    ASSERT_EQ(Segmented(c, r), 0);
    r.toDevice = 0;
    r.hostBuffer = reinterpret_cast<uintptr_t>(back.data());
    ASSERT_EQ(Segmented(c, r), 0);
    for (size_t s = 0; s < 3; s++) {
        EXPECT_EQ(std::memcmp(&back[s * 128], &host[s * 128], 100), 0) << s;
        EXPECT_EQ(back[s * 128 + 100], 0) << s;  // the gap is left alone
    }
    ZKR4SegmentedDMA bad = r;
    bad.numSegments = 0;
    EXPECT_EQ(Segmented(c, bad), kIOReturnBadArgument);
    bad = r;
    bad.frameNumber = 63;
    bad.cardOffset = static_cast<uint32_t>(kFrame - 2000);  // the last segment would run past memory
    EXPECT_EQ(Segmented(c, bad), kIOReturnBadArgument);
}

}  // namespace
