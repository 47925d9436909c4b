// SMPTE 291 ancillary packets in frame-buffer lines: headers and checksums,
// line unpacking and packing, search and checks, the compressed byte form
// carried in ProRes frames, and placement in the VANC lines of tall frames.
#ifndef ZKR4SMPTEANCDATA_H
#define ZKR4SMPTEANCDATA_H

#include <cstdint>

#include "zkr4enums.h"
#include "zkr4types.h"

struct ZKR4_SMPTEAncHeader {
    uint16_t ancDataFlag;  // 0x000
    uint16_t ancOnes1;     // 0x3FF
    uint16_t ancOnes2;     // 0x3FF
    uint16_t DID;
    uint16_t SDID;
    uint16_t DC;
};

struct ZKR4_SMPTEAncFooter {
    uint16_t checksum;
};

enum ZKR4_SMPTEAncChannelSelect : uint32_t {
    ZKR4_SMPTEAncChannelSelect_Y = 0,
    ZKR4_SMPTEAncChannelSelect_C = 1,
    ZKR4_SMPTEAncChannelSelect_Both = 2
};

class CZKR4SMPTEAncData {
public:
    // A packet is DC + 7 words; its compressed form DC + 7 bytes.
    static const uint32_t kHeaderWords = 6;
    static const uint32_t kMaxPacketWords = 255 + 7;

    static bool MakeAncHeader(ZKR4_SMPTEAncHeader* header, uint8_t did, uint8_t sdid, uint8_t dc);
    static uint16_t AddEvenParity(uint8_t value);
    static bool SetAncHeaderDataCount(ZKR4_SMPTEAncHeader* header, uint8_t dc);
    static bool SetAncFooterChecksum(ZKR4_SMPTEAncFooter* footer, uint16_t sum);
    // A dc of 0 takes the count from the header.
    static bool CalculateAncChecksum(ZKR4_SMPTEAncHeader* header, uint8_t dc = 0);

    static void UnPackAndShiftAnc10BitLineData(const uint32_t* src, uint16_t* dst, uint32_t numPixels);
    static void UnPackAndShiftAnc8BitLineData(const uint8_t* src, uint16_t* dst, uint32_t numPixels);
    static bool PackAnc10BitLineData(const uint16_t* src, uint32_t* dst, uint32_t numPixels);

    // 0x2FF matches any DID or SDID. The position is counted in the channel's
    // words; pass it advanced past a found packet to resume.
    static bool FindAncInLine(uint16_t did, uint16_t sdid, const uint16_t* line, ZKR4_SMPTEAncChannelSelect channel,
                              uint32_t wordCount, uint16_t* packet, uint32_t* length, uint32_t maxLength,
                              bool* error, uint32_t* position);
    // Reads every second word from the packet's first; true when an error was found.
    static bool TestRcvdAnc(const uint16_t* packet, uint16_t length);

    static bool CompressAncPacket(const uint16_t* packet, uint8_t* out, uint32_t capacity, uint32_t* outLength,
                                  ZKR4_SMPTEAncChannelSelect channel, uint16_t smpteLine);
    // Fails, touching nothing, unless the whole packet (DC + 7 bytes) lies
    // within the available bytes; packet must hold kMaxPacketWords.
    static bool DecompressAncPacket(const uint8_t* in, uint32_t available, uint16_t* packet, uint32_t* wordCount,
                                    bool* hasLine, ZKR4_SMPTEAncChannelSelect* channel, uint16_t* smpteLine);

    // --- VANC lines of tall frames ---
    static uint32_t GetVancLineOffset(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln,
                                      uint32_t smpteLine);
    static bool FirstVancLineAndChannel(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln,
                                        ZKR4_SMPTEAncChannelSelect& channel, uint32_t& smpteLine,
                                        uint32_t& frameLine);
    static bool NextVancLineAndChannel(const ZKR4FormatDescriptor& fd, const ZKR4SmpteLineNumber& ln,
                                       ZKR4_SMPTEAncChannelSelect& channel, uint32_t& smpteLine,
                                       uint32_t& frameLine);

    static bool InsertAnc(const uint16_t* packet, uint32_t wordCount, uint32_t frameLine, uint32_t startIndex,
                          uint32_t* frame, ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat);
    static bool InsertAncAtSmpteLine(const uint16_t* packet, uint32_t wordCount, uint32_t smpteLine,
                                     uint32_t startIndex, uint32_t* frame, ZKR4VideoFormat videoFormat,
                                     ZKR4FrameBufferFormat pixelFormat);

    static bool FindAnc(uint16_t did, uint16_t sdid, const uint32_t* frame, ZKR4_SMPTEAncChannelSelect channel,
                        ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat, uint16_t* packet,
                        uint32_t& length, uint32_t maxLength, bool& error, uint32_t lineIncrement, uint32_t& line,
                        uint32_t& position);
    static bool FindAnc(uint16_t did, uint16_t sdid, const uint32_t* frame, ZKR4_SMPTEAncChannelSelect channel,
                        ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat, uint16_t* packet,
                        uint32_t& length, uint32_t maxLength, bool& error);
    static bool FindAnc(uint16_t did, uint16_t sdid, const uint32_t* frame, ZKR4_SMPTEAncChannelSelect channel,
                        ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat, uint16_t* packet,
                        uint32_t& length, uint32_t maxLength);

    // The caller sets listLength to 0 first.
    static bool ExtractCompressedAnc(const uint32_t* frame, uint8_t* list, uint32_t capacity, uint32_t& listLength,
                                     ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat);
    static bool EmbedCompressedAnc(const uint8_t* list, uint32_t* frame, uint32_t listLength,
                                   ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat pixelFormat);
    static bool FindCompressedAnc(uint8_t did, uint8_t sdid, const uint8_t* list, uint32_t listLength,
                                  const uint8_t*& packet, uint32_t& packetLength);
};

#endif
