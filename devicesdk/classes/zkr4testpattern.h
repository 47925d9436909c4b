// Still pictures into a channel's frame buffer: numbered test patterns
// rendered in the channel's pixel format, or a caller's finished picture.
#ifndef ZKR4TESTPATTERN_H
#define ZKR4TESTPATTERN_H

#include <cstdint>
#include <functional>
#include <vector>

#include "zkr4status.h"
#include "zkr4types.h"

// One run of identical lines of a segmented pattern: active lines start to
// end (inclusive) show the stored packed 10-bit 4:2:2 line; no line marks an
// unused entry.
struct SegmentTestPatternEntry {
    uint32_t startLine;
    uint32_t endLine;
    const uint32_t* lineData;
};

// One segmented pattern: its name, then eight entries for each standard in
// enumeration order (1080, 720, 525, 625, 1080p, 2K).
struct SegmentTestPatternData {
    const char* name;
    SegmentTestPatternEntry entries[6][8];
};

// Stored words of a line of each standard's column (the 2K column uses the
// 1080 lines).
inline uint32_t SegmentStoredLineWords(ZKR4Standard standard) {
    switch (standard) {
    case ZKR4_STANDARD_1080: case ZKR4_STANDARD_1080p: case ZKR4_STANDARD_2K: return 1280;
    case ZKR4_STANDARD_720: return 864;
    case ZKR4_STANDARD_525: case ZKR4_STANDARD_625: return 480;
    default: return 0;
    }
}

// Fills the stored lines of the segment table; runs once (at load and on
// first use).
void ZKR4PrepareTestPatternSegments();

// Copies count words in ascending order, one at a time.
void BlockMoveSwixel(const uint32_t* source, uint32_t* destination, uint32_t count);

class CZKR4TestPattern : public CZKR4Status {
public:
    // The eight segmented patterns, in the order of pattern numbers 0 to 7.
    static const SegmentTestPatternData ZKR4TestPatternSegments[8];
    static const uint32_t kNumTestPatterns = 13;
    static const ZKR4DMAEngine kTestPatternDMAEngine = 7;

    CZKR4TestPattern();
    CZKR4TestPattern(uint16_t boardNumber, bool displayError, uint16_t boardType, bool autoRouteOnBroda2,
                     const char* hostName = nullptr, ZKR4Channel channel = ZKR4_CHANNEL1);
    ~CZKR4TestPattern() override;

    // A channel outside 1 to 8 is not taken; downloads then keep the old one.
    virtual void SetChannel(ZKR4Channel channel);
    virtual ZKR4Channel GetChannel();
    virtual void SetSignalMask(uint16_t mask);
    virtual uint16_t GetSignalMask();
    virtual void SetTestPatternFrameBufferFormat(ZKR4FrameBufferFormat format);
    virtual ZKR4FrameBufferFormat GetTestPatternFrameBufferFormat();
    virtual void SetClientDownloadBuffer(uint32_t* buffer);
    virtual uint32_t* GetClientDownloadBuffer();
    virtual void SetDualLinkTestPatternOutputEnable(bool enable);
    virtual bool GetDualLinkTestPatternOutputEnable();
    virtual void SetTestPatternDMAEnable(bool enable);
    virtual bool GetTestPatternDMAEnable();
    virtual void EnableFlipFlipPage(bool enable);
    virtual bool GetEnableFlipFlipPage();
    virtual void SetAutoRouteOnBroda2(bool enable);
    virtual bool GetAutoRouteOnBroda2();

    // Pattern 0-12 of the list; false when a transfer to the card failed or
    // was refused (a frame too small for the pattern, no frame memory).
    // Other numbers draw nothing and answer true.
    virtual bool DownloadTestPattern(uint16_t patternNumber);
    // The first list entry of exactly that name; false for an unknown name.
    virtual bool DownloadTestPattern(const char* name);
    virtual bool DownloadBlackTestPattern();
    virtual bool DownloadBorderTestPattern();
    virtual bool DownloadSlantRampTestPattern();
    virtual bool DownloadYCbCrSlantRampTestPattern();
    virtual bool Download48BitRGBSlantRampTestPattern();
    virtual bool DownloadVerticalSweepTestPattern();
    virtual bool DownloadZonePlateTestPattern();
    // Renders into the caller's buffer, which must hold the pattern frame
    // (numLines x linePitch words of the channel-1 layout).
    virtual void RenderTestPatternToBuffer(uint16_t patternNumber, uint32_t* buffer);
    virtual bool RenderTestPatternBuffer(ZKR4Channel channel, uint8_t* buffer, ZKR4VideoFormat videoFormat,
                                         ZKR4FrameBufferFormat format, uint32_t width, uint32_t height,
                                         uint32_t rowBytes);
    // Size 0 stands for GetPatternBufferSize. False for a null buffer, a
    // size that does not fit the channel's frame, or a failed transfer.
    virtual bool DownloadTestPatternBuffer(uint32_t* buffer, uint32_t size = 0);
    virtual uint32_t GetPatternBufferSize(uint32_t* width = nullptr, uint32_t* height = nullptr,
                                          uint32_t* rowBytes = nullptr, uint32_t* firstActiveLine = nullptr);
    virtual int32_t MakeSineWaveVideo(double radians, bool chroma);
    virtual void ConvertLinePixelFormat(uint16_t* line16, uint32_t* line32, int32_t numPixels);
    virtual bool DownloadRGBPicture(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowBytes);
    virtual void LocalLoadBarsTestPattern(uint16_t patternNumber, ZKR4Standard standard);
    virtual std::vector<const char*>& GetTestPatternList();
    virtual void Init();
    virtual bool DownloadSegmentedTestPattern(const SegmentTestPatternData* row);
    virtual void AdjustFor2048x1080(uint32_t& width, uint32_t& linePitch);
    virtual void AdjustFor4096x2160(uint32_t& width, uint32_t& linePitch, uint32_t& numLines);
    virtual void AdjustFor3840x2160(uint32_t& width, uint32_t& linePitch, uint32_t& numLines);

protected:
    // One pattern frame on its way to the card. While it lives, line
    // conversion takes channel 1's SD flag read once.
    struct PatternFrame {
        explicit PatternFrame(CZKR4TestPattern* card) : owner(card) {}
        ~PatternFrame() { owner->_lineSDKnown = false; }
        PatternFrame(const PatternFrame&) = delete;
        PatternFrame& operator=(const PatternFrame&) = delete;
        CZKR4TestPattern* owner;
        ZKR4Standard standard = ZKR4_STANDARD_1080;
        ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
        ZKR4FormatDescriptor layout = {0, 0, 0, 0};
        uint32_t* destination = nullptr;
        std::vector<uint32_t> host;  // the frame when it goes by DMA
        bool mapped = false;         // destination is the mapped frame
    };
    // Channel 1's standard, geometry and VANC, and the frame layout in the
    // test-pattern format (2048-wide rasters adjusted when asked).
    void PatternLayout(PatternFrame& frame, bool adjust2K = true);
    // Dual link, frame-buffer format and orientation of the channel.
    void ProgramChannel();
    // Client buffer, host buffer or mapped frame; false when there is none
    // or the frame cannot hold the layout.
    bool PatternDestination(PatternFrame& frame);
    // Copies one line of linePitch words to frame line n (ignored past the
    // last line).
    void StoreLine(PatternFrame& frame, uint32_t line, const uint32_t* words);
    // DMA of the host frame (to the output frame instead of the access
    // frame when asked); true when nothing had to go.
    bool TransferPattern(PatternFrame& frame, bool toOutputFrame = false);
    // Frame index for a transfer: beyond the device's frames becomes 0.
    uint32_t TransferFrame(bool outputFrame);
    // VANC lines 0 to firstActiveLine - 1 black.
    void StoreVANCLines(PatternFrame& frame, uint32_t width);
    bool FrameFits(uint64_t offset, uint64_t bytes);
    // Card set-up, destination, the caller's lines, transfer and flip of a
    // computed pattern; false when the frame did not reach the card.
    bool DrawComputed(PatternFrame& frame, const std::function<void()>& drawLines);
    // Converts the 16-bit line buffer and stores it as frame line n.
    void ConvertAndStore(PatternFrame& frame, uint32_t line);
    void SetDualLinkOutput(bool enable);

    // Line buffers: 16-bit 4:2:2 samples and converted 32-bit words, wide
    // enough for any layout in use.
    void SizeLineBuffers(uint32_t pixels, uint32_t pitch);
    std::vector<uint16_t> _line16;
    std::vector<uint32_t> _line32;
    bool _lineSDKnown = false;
    bool _lineSD = false;

    ZKR4Channel _channel = ZKR4_CHANNEL1;
    std::vector<const char*> _testPatternList;
    uint16_t _signalMask = 7;
    ZKR4FrameBufferFormat _testPatternFormat = ZKR4_FBF_10BIT_YCBCR;
    bool _dualLinkOutputEnable = false;
    bool _dmaEnable = true;
    bool _autoRouteOnBroda2 = false;
    bool _flipFlopPage = true;
    uint32_t* _clientDownloadBuffer = nullptr;
};

#endif  // ZKR4TESTPATTERN_H
