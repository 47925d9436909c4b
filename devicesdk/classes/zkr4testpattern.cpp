// Test-pattern layer of the card: settings, the frame a pattern is drawn
// into, the picture-buffer path, line conversion and the RGB picture.
#include "zkr4testpattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "zkr4nubaccess.h"
#include "zkr4registers.h"
#include "zkr4utils.h"
#include "zkr4utils_lines.h"
#include "zkr4videoutilities.h"

void BlockMoveSwixel(const uint32_t* source, uint32_t* destination, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}

CZKR4TestPattern::CZKR4TestPattern() { Init(); }

CZKR4TestPattern::CZKR4TestPattern(uint16_t boardNumber, bool displayError, uint16_t boardType,
                                   bool autoRouteOnBroda2, const char* hostName, ZKR4Channel channel)
    : CZKR4Status(boardNumber, displayError, ZKR4DeviceType(boardType), hostName),
      _channel(ZKR4ChannelInRange(channel) ? channel : ZKR4_CHANNEL1),
      _autoRouteOnBroda2(autoRouteOnBroda2) {
    Init();
}

CZKR4TestPattern::~CZKR4TestPattern() { _testPatternList.clear(); }

void CZKR4TestPattern::Init() {
    for (const SegmentTestPatternData& row : ZKR4TestPatternSegments)
        _testPatternList.push_back(row.name);
    for (const char* name : {"Black", "Border", "Slant Ramp", "Vertical Sweep", "Zone Plate"})
        _testPatternList.push_back(name);
    _signalMask = 7;
    _testPatternFormat = ZKR4_FBF_10BIT_YCBCR;
    _dualLinkOutputEnable = false;
    _dmaEnable = true;
    _flipFlopPage = true;
    _clientDownloadBuffer = nullptr;
}

// --- Settings ---------------------------------------------------------------

void CZKR4TestPattern::SetChannel(ZKR4Channel channel) {
    if (ZKR4ChannelInRange(channel))
        _channel = channel;
}
ZKR4Channel CZKR4TestPattern::GetChannel() { return _channel; }
void CZKR4TestPattern::SetSignalMask(uint16_t mask) { _signalMask = mask & 7; }
uint16_t CZKR4TestPattern::GetSignalMask() { return _signalMask; }
void CZKR4TestPattern::SetTestPatternFrameBufferFormat(ZKR4FrameBufferFormat format) { _testPatternFormat = format; }
ZKR4FrameBufferFormat CZKR4TestPattern::GetTestPatternFrameBufferFormat() { return _testPatternFormat; }
void CZKR4TestPattern::SetClientDownloadBuffer(uint32_t* buffer) { _clientDownloadBuffer = buffer; }
uint32_t* CZKR4TestPattern::GetClientDownloadBuffer() { return _clientDownloadBuffer; }
void CZKR4TestPattern::SetDualLinkTestPatternOutputEnable(bool enable) { _dualLinkOutputEnable = enable; }
bool CZKR4TestPattern::GetDualLinkTestPatternOutputEnable() { return _dualLinkOutputEnable; }
void CZKR4TestPattern::SetTestPatternDMAEnable(bool enable) { _dmaEnable = enable; }
bool CZKR4TestPattern::GetTestPatternDMAEnable() { return _dmaEnable; }
void CZKR4TestPattern::EnableFlipFlipPage(bool enable) { _flipFlopPage = enable; }
bool CZKR4TestPattern::GetEnableFlipFlipPage() { return _flipFlopPage; }
void CZKR4TestPattern::SetAutoRouteOnBroda2(bool enable) { _autoRouteOnBroda2 = enable; }
bool CZKR4TestPattern::GetAutoRouteOnBroda2() { return _autoRouteOnBroda2; }
std::vector<const char*>& CZKR4TestPattern::GetTestPatternList() { return _testPatternList; }

// --- Download by number or name --------------------------------------------------

bool CZKR4TestPattern::DownloadTestPattern(uint16_t patternNumber) {
    if (IsRemote()) {
        int result = ZKR4DownloadTestPatternRemote(_socket, _remoteHandle, _remoteProtocolVersion, GetChannel(),
                                                   GetTestPatternFrameBufferFormat(), GetSignalMask(),
                                                   GetTestPatternDMAEnable(), patternNumber);
        if (result == 0)
            return true;
        DisplayZKR4Error("ZKR4DownloadTestPatternRemote failed");
        return false;
    }
    if (patternNumber < 8)
        return DownloadSegmentedTestPattern(&ZKR4TestPatternSegments[patternNumber]);
    switch (patternNumber) {
    case 8: return DownloadBlackTestPattern();
    case 9: return DownloadBorderTestPattern();
    case 10: return DownloadSlantRampTestPattern();
    case 11: return DownloadVerticalSweepTestPattern();
    case 12: return DownloadZonePlateTestPattern();
    default: return true;
    }
}

bool CZKR4TestPattern::DownloadTestPattern(const char* name) {
    if (!name)
        return false;
    for (size_t i = 0; i < _testPatternList.size(); ++i)
        if (std::strcmp(_testPatternList[i], name) == 0)
            return DownloadTestPattern(uint16_t(i));
    return false;
}

bool CZKR4TestPattern::DownloadSlantRampTestPattern() {
    if (GetTestPatternFrameBufferFormat() == ZKR4_FBF_48BIT_RGB)
        return Download48BitRGBSlantRampTestPattern();
    return DownloadYCbCrSlantRampTestPattern();
}

void CZKR4TestPattern::RenderTestPatternToBuffer(uint16_t patternNumber, uint32_t* buffer) {
    SetClientDownloadBuffer(buffer);
    DownloadTestPattern(patternNumber);
    SetClientDownloadBuffer(nullptr);
}

// --- The frame a pattern is drawn into --------------------------------------------

void CZKR4TestPattern::PatternLayout(PatternFrame& frame, bool adjust2K) {
    GetStandard(&frame.standard, ZKR4_CHANNEL1);
    GetFrameGeometry(&frame.geometry, ZKR4_CHANNEL1);
    bool tall = false, taller = false;
    GetEnableVANCData(&tall, &taller, ZKR4_CHANNEL1);
    const bool wide = frame.geometry == ZKR4_FG_2048x1080;
    frame.layout = GetFormatDescriptor(frame.standard, GetTestPatternFrameBufferFormat(), tall, wide, taller);
    if (wide && adjust2K)
        AdjustFor2048x1080(frame.layout.pixelsPerLine, frame.layout.wordsPerLine);
    if (frame.layout.firstActiveLine > frame.layout.lineCount)
        frame.layout.firstActiveLine = frame.layout.lineCount;
    SizeLineBuffers(frame.layout.pixelsPerLine, frame.layout.wordsPerLine);
    _lineSD = false;
    IsSDStandard(&_lineSD, ZKR4_CHANNEL1);
    _lineSDKnown = true;
}

void CZKR4TestPattern::SizeLineBuffers(uint32_t pixels, uint32_t pitch) {
    // 2048 pixels at least; the widest conversion stages eight bytes a pixel.
    const size_t width = std::max<size_t>(pixels, 2048);
    _line16.assign(width * 2, 0);
    _line32.assign(std::max<size_t>(width * 2, pitch), 0);
}

void CZKR4TestPattern::SetDualLinkOutput(bool enable) { SetDualLinkOutputEnable(enable); }

void CZKR4TestPattern::ProgramChannel() {
    SetDualLinkOutput(GetDualLinkTestPatternOutputEnable());
    SetFrameBufferFormat(GetChannel(), GetTestPatternFrameBufferFormat(), true);
    SetFrameBufferOrientation(GetChannel(), ZKR4VideoFrameBufferOrientation(0));
}

bool CZKR4TestPattern::FrameFits(uint64_t offset, uint64_t bytes) {
    const uint64_t frameSize = GetFrameBufferSize();
    return frameSize != 0 && offset <= frameSize && bytes <= frameSize - offset;
}

uint32_t CZKR4TestPattern::TransferFrame(bool outputFrame) {
    uint32_t frame = 0;
    if (outputFrame)
        GetOutputFrame(GetChannel(), &frame);
    else
        GetPCIAccessFrame(GetChannel(), &frame);
    return frame >= GetNumFrameBuffers() ? 0 : frame;
}

bool CZKR4TestPattern::PatternDestination(PatternFrame& frame) {
    const ZKR4FormatDescriptor& l = frame.layout;
    const uint64_t words = uint64_t(l.lineCount) * l.wordsPerLine;
    frame.host.clear();
    frame.mapped = false;
    frame.destination = nullptr;
    if (GetClientDownloadBuffer()) {
        frame.destination = GetClientDownloadBuffer();
        return true;
    }
    if (words == 0 || !FrameFits(0, words * 4))
        return false;
    if (GetTestPatternDMAEnable()) {
        try {
            frame.host.assign(size_t(words), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        frame.destination = frame.host.data();
        return true;
    }
    uint32_t* address = nullptr;
    if (!ZKR4ChannelInRange(GetChannel()) || !GetBaseAddress(GetChannel(), &address) || !address)
        return false;
    frame.destination = address;
    frame.mapped = true;
    return true;
}

void CZKR4TestPattern::StoreLine(PatternFrame& frame, uint32_t line, const uint32_t* words) {
    if (!frame.destination || line >= frame.layout.lineCount)
        return;
    BlockMoveSwixel(words, frame.destination + size_t(line) * frame.layout.wordsPerLine, frame.layout.wordsPerLine);
}

void CZKR4TestPattern::StoreVANCLines(PatternFrame& frame, uint32_t width) {
    if (frame.layout.firstActiveLine == 0)
        return;
    Make10BitBlackLine(_line16.data(), 2048);
    ConvertLinePixelFormat(_line16.data(), _line32.data(), int32_t(width));
    for (uint32_t n = 0; n < frame.layout.firstActiveLine; ++n)
        StoreLine(frame, n, _line32.data());
}

bool CZKR4TestPattern::TransferPattern(PatternFrame& frame, bool toOutputFrame) {
    if (frame.host.empty())
        return true;
    const uint32_t bytes = uint32_t(frame.host.size() * 4);
    bool ok = FrameFits(0, bytes) &&
              DmaWriteFrame(kTestPatternDMAEngine, TransferFrame(toOutputFrame), frame.host.data(), bytes, true);
    frame.host.clear();
    frame.host.shrink_to_fit();
    frame.destination = nullptr;
    return ok;
}

// --- Picture buffers ----------------------------------------------------------

void CZKR4TestPattern::AdjustFor2048x1080(uint32_t& width, uint32_t& linePitch) {
    switch (GetTestPatternFrameBufferFormat()) {
    case ZKR4_FBF_10BIT_YCBCR: width = 2048; linePitch = 1376; break;
    case ZKR4_FBF_8BIT_YCBCR: case ZKR4_FBF_8BIT_YCBCR_YUY2: width = 2048; linePitch = 1024; break;
    case ZKR4_FBF_ARGB: case ZKR4_FBF_RGBA: case ZKR4_FBF_10BIT_RGB: case ZKR4_FBF_ABGR: case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN: case ZKR4_FBF_10BIT_RGB_PACKED: width = 2048; linePitch = 2048; break;
    case ZKR4_FBF_24BIT_RGB: case ZKR4_FBF_24BIT_BGR: width = 2048; linePitch = 1536; break;
    case ZKR4_FBF_48BIT_RGB: width = 2048; linePitch = 3072; break;
    default: width = 0; linePitch = 0; break;
    }
}

namespace {

// Width and pitch of a quad raster of the given width (3840 or 4096).
void AdjustForQuad(ZKR4FrameBufferFormat format, uint32_t quadWidth, uint32_t& width, uint32_t& linePitch,
                   uint32_t& numLines) {
    const bool wide = quadWidth == 4096;
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR: linePitch = wide ? 2752 : 2560; break;
    case ZKR4_FBF_8BIT_YCBCR: case ZKR4_FBF_8BIT_YCBCR_YUY2: linePitch = quadWidth / 2; break;
    case ZKR4_FBF_ARGB: case ZKR4_FBF_RGBA: case ZKR4_FBF_10BIT_RGB: case ZKR4_FBF_ABGR: case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN: case ZKR4_FBF_10BIT_RGB_PACKED: linePitch = quadWidth; break;
    case ZKR4_FBF_24BIT_RGB: case ZKR4_FBF_24BIT_BGR: linePitch = quadWidth * 3 / 4; break;
    case ZKR4_FBF_48BIT_RGB: linePitch = quadWidth * 3 / 2; break;
    default: width = 0; linePitch = 0; numLines = 0; return;
    }
    width = quadWidth;
    numLines = 2160;
}

}  // namespace

void CZKR4TestPattern::AdjustFor3840x2160(uint32_t& width, uint32_t& linePitch, uint32_t& numLines) {
    AdjustForQuad(GetTestPatternFrameBufferFormat(), 3840, width, linePitch, numLines);
}

void CZKR4TestPattern::AdjustFor4096x2160(uint32_t& width, uint32_t& linePitch, uint32_t& numLines) {
    AdjustForQuad(GetTestPatternFrameBufferFormat(), 4096, width, linePitch, numLines);
}

uint32_t CZKR4TestPattern::GetPatternBufferSize(uint32_t* width, uint32_t* height, uint32_t* rowBytes,
                                                uint32_t* firstActiveLine) {
    ZKR4Standard standard = ZKR4_STANDARD_1080;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    GetStandard(&standard, ZKR4_CHANNEL1);
    GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
    ZKR4FormatDescriptor l = GetFormatDescriptor(standard, GetTestPatternFrameBufferFormat(), false, false, false);
    switch (geometry) {
    case ZKR4_FG_2048x1080: case ZKR4_FG_2048x1112: case ZKR4_FG_2048x1114:
        AdjustFor2048x1080(l.pixelsPerLine, l.wordsPerLine);
        break;
    case ZKR4_FG_4x1920x1080: AdjustFor3840x2160(l.pixelsPerLine, l.wordsPerLine, l.lineCount); break;
    case ZKR4_FG_4x2048x1080: AdjustFor4096x2160(l.pixelsPerLine, l.wordsPerLine, l.lineCount); break;
    default: break;
    }
    if (width)
        *width = l.pixelsPerLine;
    if (height)
        *height = l.lineCount;
    if (rowBytes)
        *rowBytes = l.wordsPerLine * 4;
    if (firstActiveLine)
        *firstActiveLine = l.firstActiveLine;
    const uint64_t size = uint64_t(l.lineCount) * l.wordsPerLine * 4;
    return size > 0xFFFFFFFFu ? 0 : uint32_t(size);
}

bool CZKR4TestPattern::RenderTestPatternBuffer(ZKR4Channel channel, uint8_t* buffer, ZKR4VideoFormat,
                                               ZKR4FrameBufferFormat format, uint32_t, uint32_t, uint32_t) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    SetMode(channel, ZKR4Mode(0), true);
    SetFrameBufferFormat(channel, format, true);
    SetTestPatternFrameBufferFormat(format);
    SetTestPatternDMAEnable(true);
    SetChannel(channel);
    SetFrameBufferQuarterSizeMode(channel, ZKR4QuarterSizeExpandMode(0));
    DownloadTestPatternBuffer(reinterpret_cast<uint32_t*>(buffer), 0);
    return true;
}

bool CZKR4TestPattern::DownloadTestPatternBuffer(uint32_t* buffer, uint32_t size) {
    if (size == 0)
        size = GetPatternBufferSize();
    const ZKR4Channel channel = GetChannel();
    if (!buffer || size == 0 || !ZKR4ChannelInRange(channel))
        return false;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
    SetDualLinkOutput(GetDualLinkTestPatternOutputEnable());
    if (geometry == ZKR4_FG_4x1920x1080 || geometry == ZKR4_FG_4x2048x1080) {
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4})
            SetFrameBufferFormat(c, GetTestPatternFrameBufferFormat(), true);
    } else {
        SetFrameBufferFormat(channel, GetTestPatternFrameBufferFormat(), true);
    }
    SetFrameBufferOrientation(channel, ZKR4VideoFrameBufferOrientation(0));

    bool ok = false;
    if (!GetTestPatternDMAEnable()) {
        uint32_t* address = nullptr;
        if (FrameFits(0, size) && GetBaseAddress(channel, &address) && address) {
            BlockMoveSwixel(buffer, address, size / 4);
            ok = true;
        }
    } else {
        const uint32_t frame = TransferFrame(false);
        ZKR4Standard standard = ZKR4_STANDARD_1080;
        GetStandard(&standard, ZKR4_CHANNEL1);
        const ZKR4FormatDescriptor l =
            GetFormatDescriptor(standard, GetTestPatternFrameBufferFormat(), false, false, false);
        uint32_t targetLines = l.lineCount;
        if (geometry == ZKR4_FG_1920x1112)
            targetLines = 1112;
        else if (geometry == ZKR4_FG_1920x1114)
            targetLines = 1114;
        const uint64_t offset = uint64_t(targetLines - std::min(targetLines, l.lineCount)) * l.wordsPerLine * 4;
        ok = FrameFits(offset, size) &&
             DmaWrite(kTestPatternDMAEngine, frame, buffer, uint32_t(offset), size, true);
    }
    FlipFlopPage(channel);
    return ok;
}

// --- Line conversion ----------------------------------------------------------------

void CZKR4TestPattern::ConvertLinePixelFormat(uint16_t* line16, uint32_t* line32, int32_t numPixels) {
    if (!line16 || !line32 || numPixels <= 0)
        return;
    const uint32_t n = uint32_t(numPixels);
    bool sd = _lineSD;
    if (!_lineSDKnown)
        IsSDStandard(&sd, ZKR4_CHANNEL1);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(line32);
    RGBAlphaPixel* rgb = reinterpret_cast<RGBAlphaPixel*>(line32);
    RGBAlpha10BitPixel* rgb10 = reinterpret_cast<RGBAlpha10BitPixel*>(line32);
    switch (GetTestPatternFrameBufferFormat()) {
    case ZKR4_FBF_10BIT_YCBCR: PackLine_16BitYUVto10BitYUV(line16, line32, n); break;
    case ZKR4_FBF_8BIT_YCBCR: case ZKR4_FBF_8BIT_DVCPRO: case ZKR4_FBF_8BIT_HDV:
        ConvertLineto8BitYCbCr(line16, bytes, n);
        break;
    case ZKR4_FBF_ARGB: ConvertLinetoRGB(line16, rgb, n, sd, false, false); break;
    case ZKR4_FBF_RGBA:
        ConvertLinetoRGB(line16, rgb, n, sd, false, false);
        ConvertARGBYCbCrToRGBA(bytes, n);
        break;
    case ZKR4_FBF_10BIT_RGB:
        ConvertLineto10BitRGB(line16, rgb10, n, sd, false);
        PackRGB10BitFor10BitRGB(rgb10, n);
        break;
    case ZKR4_FBF_8BIT_YCBCR_YUY2: case ZKR4_FBF_8BIT_QREZ:
        ConvertLineto8BitYCbCr(line16, bytes, n);
        Convert8BitYCbCrToYUY2(bytes, n);
        break;
    case ZKR4_FBF_ABGR:
        ConvertLinetoRGB(line16, rgb, n, sd, false, false);
        ConvertARGBYCbCrToABGR(bytes, n);
        break;
    case ZKR4_FBF_10BIT_DPX:
        ConvertLineto10BitRGB(line16, rgb10, n, sd, false);
        PackRGB10BitFor10BitDPX(rgb10, n, true);
        break;
    case ZKR4_FBF_10BIT_YCBCR_DPX:
        PackLine_16BitYUVto10BitYUV(line16, line32, n);
        RePackLineDataForYCbCrDPX(line32, PackedLineWords(n));
        break;
    case ZKR4_FBF_24BIT_RGB:
        ConvertLinetoRGB(line16, rgb, n, sd, false, false);
        ConvertARGBToRGB(bytes, bytes, n);
        break;
    case ZKR4_FBF_24BIT_BGR:
        ConvertLinetoRGB(line16, rgb, n, sd, false, false);
        ConvertARGBToBGR(bytes, bytes, n);
        break;
    case ZKR4_FBF_10BIT_YCBCRA:
        ConvertLineto10BitYCbCrA(line16, line32, n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t a = line32[i] & 0x3FF;
            line32[i] = (line32[i] & 0xFFC00) | ((a << 20) + (1004 - a));
        }
        break;
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN:
        ConvertLineto10BitRGB(line16, rgb10, n, sd, false);
        PackRGB10BitFor10BitDPX(rgb10, n, false);
        break;
    case ZKR4_FBF_48BIT_RGB: {
        RGBAlpha16BitPixel* rgb16 = reinterpret_cast<RGBAlpha16BitPixel*>(line32);
        ConvertLineto16BitRGB(line16, rgb16, n, sd, false);
        Convert16BitARGBTo16BitRGB(rgb16, reinterpret_cast<uint16_t*>(line32), n);
        break;
    }
    case ZKR4_FBF_10BIT_RGB_PACKED:
        ConvertLineto10BitRGB(line16, rgb10, n, sd, false);
        PackRGB10BitFor10BitRGBPacked(rgb10, n);
        break;
    default: DisplayZKR4Error("Unsupported framebuffer standard requested."); break;
    }
}

int32_t CZKR4TestPattern::MakeSineWaveVideo(double radians, bool chroma) {
    const double s = std::sin(radians);
    return chroma ? int32_t(s * 448 * 0.65 + 512 + 0.5) : int32_t(s * 438 * 0.65 + 502 + 0.5);
}

// --- RGB picture ------------------------------------------------------------------

bool CZKR4TestPattern::DownloadRGBPicture(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowBytes) {
    SetTestPatternFrameBufferFormat(ZKR4_FBF_RGBA);
    if (!pixels || !ZKR4ChannelInRange(GetChannel()) || (height > 1 && uint64_t(rowBytes) < uint64_t(width) * 4))
        return false;
    PatternFrame frame(this);
    GetStandard(&frame.standard, ZKR4_CHANNEL1);
    GetFrameGeometry(&frame.geometry, ZKR4_CHANNEL1);
    frame.layout = GetFormatDescriptor(frame.standard, ZKR4_FBF_RGBA, false, false, false);
    if (frame.geometry == ZKR4_FG_2048x1080)
        AdjustFor2048x1080(frame.layout.pixelsPerLine, frame.layout.wordsPerLine);
    const uint32_t P = frame.layout.wordsPerLine, H = frame.layout.lineCount;
    const uint32_t W = std::min(frame.layout.pixelsPerLine, P);
    if (W == 0 || H == 0)
        return false;
    ProgramChannel();
    if (!PatternDestination(frame))
        return false;
    width = std::min(width, W);
    height = std::min(height, H);
    const uint32_t left = (W - width) / 2, right = P - width - left;
    const uint32_t top = (H - height) / 2, bottom = H - height - top;
    uint32_t* d = frame.destination;
    std::fill(d, d + size_t(top) * P, 0u);
    d += size_t(top) * P;
    const uint8_t* row = pixels;
    for (uint32_t y = 0; y < height; ++y, row += rowBytes, d += P) {
        std::fill(d, d + left, 0u);
        std::memcpy(d + left, row, size_t(width) * 4);
        std::fill(d + left + width, d + left + width + right, 0u);
    }
    std::fill(d, d + size_t(bottom) * P, 0u);
    const bool ok = TransferPattern(frame);
    FlipFlopPage(GetChannel());
    return ok;
}
