// 9-pin driver: the extended frames of HDCAM SR decks with file storage.
#include "ext422.h"

#include "qberr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// length counts the stored bytes only; m_sendSRCmd works out the size to send from the frame's own
// count field.
struct SrTemplate {
    uint8_t length;
    uint8_t bytes[EXT422_SR_ROOM];
};

// Stored bytes of each extended frame; the checksum slot follows them.
const SrTemplate kSrTemplates[EXT422_SR_COUNT] = {
    {2, {0x00, 0x11}},
    {7, {0x30, 0x03, 0x14, 0xD0, 0x00, 0x00, 0x04}},
    {8, {0x30, 0x04, 0xF3, 0x21, 0x00, 0x00, 0x00, 0x00}},
    {5, {0x30, 0x01, 0xF4, 0x21, 0x00}},
    {7, {0x30, 0x03, 0xF3, 0x22, 0x00, 0x00, 0x01}},
    {10, {0x30, 0x03, 0xF4, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {5, {0x30, 0x03, 0x16, 0x00, 0x01}},
    {5, {0x30, 0x01, 0x19, 0x00, 0x01}},
    {5, {0x30, 0x01, 0x19, 0x01, 0x00}},
    {5, {0x30, 0x01, 0x19, 0x02, 0x01}},
    {8, {0x30, 0x04, 0x19, 0x10, 0x01, 0xE8, 0x00, 0x00}},
    {8, {0x30, 0x04, 0x19, 0x12, 0x01, 0xE8, 0x00, 0x00}},
    {9, {0x30, 0x05, 0x19, 0x16, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {6, {0x30, 0x02, 0xF6, 0xFA, 0x01, 0x01}},
    {5, {0x30, 0x01, 0xF9, 0xFA, 0x01}},
    {7, {0x30, 0x03, 0x1A, 0xD0, 0x00, 0x00, 0x01}},
    {6, {0x30, 0x02, 0x1A, 0xC0, 0x01, 0x01}},
    {5, {0x30, 0x01, 0xF4, 0xFA, 0x00}},
    {6, {0x30, 0x01, 0xF6, 0xFB, 0x01, 0x00}},
};

void EXTSRTRACE(const char* format, ...) QB_PRINTF(1, 2);
void EXTSRTRACE(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    _DbgOutString(text);
}

// Each case matches one exact value, so a byte with two bits set, such as 0x14, comes out as
// Unknown.
const char* SrErrorText(uint8_t e) {
    switch (e) {
    case 0x01: return "HDCamSR-ComErr:UndefinedCmd";
    case 0x02: return "HDCamSR-ComErr:SoftOverrun";
    case 0x04: return "HDCamSR-ComErr:Checksum";
    case 0x10: return "HDCamSR-ComErr:Parity";
    case 0x20: return "HDCamSR-ComErr:Overrun";
    case 0x40: return "HDCamSR-ComErr:Framing";
    case 0x80: return "HDCamSR-ComErr:Timeout";
    default: return "HDCamSR-ComErr:Unknown";
    }
}

}  // namespace

// The whole slot is cleared first because m_getHDCamSRInfo writes a longer payload into the
// open-play frame in place; copying the template alone would leave the tail of that payload
// behind.
void CExt422::ResetSrTemplates() {
    for (int i = 0; i < EXT422_SR_COUNT; ++i) {
        std::memset(m_srCmd[i], 0, EXT422_SR_ROOM);
        std::memcpy(m_srCmd[i], kSrTemplates[i].bytes, kSrTemplates[i].length);
    }
}

// text must point to at least 3077 bytes. prefix must fit in seven characters, because snprintf
// returns the uncut length and that becomes the next write position.
void CExt422::EXTSRTRACEBYTES(char* text, const char* prefix, const uint8_t* bytes, uint32_t count) {
    // 3077 bytes hold 1023 bytes of three characters and the prefix.
    size_t at = size_t(std::snprintf(text, 8, "%s", prefix));
    for (uint32_t i = 0; i < count && at + 4 < 3077; ++i) {
        at += size_t(std::snprintf(text + at, 4, "%02X ", bytes[i]));
        // Flushing every 20 bytes keeps a piece near 60 characters, well inside the 256 that
        // EXTSRTRACE can format.
        if ((i + 1) % 20 == 0) {
            EXTSRTRACE("%s", text);
            EXTSRTRACE("\n");
            at = 0;
            text[0] = 0;
        }
    }
    text[at] = 0;
    EXTSRTRACE("%s", text);
}

uint32_t CExt422::m_sendSRCmd(uint8_t* frame, uint8_t* reply) {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    if (!frame) return QB_FAIL;
    static thread_local char trace[3077];
    uint32_t have = 0;
    uint8_t got[EXT422_REPLY_ROOM];
    try {
        m_flushCom(1, 1);
        const bool standard = frame[0] != 0x30;
        const uint32_t n = standard ? (frame[0] & 0x0F) : frame[1];
        // A standard frame is two command bytes, n data bytes and a checksum; an extended one also
        // has the 0x30 marker and a count byte. 30 04 F3 21 with four data bytes is therefore 4 +
        // 5 = 9 bytes long.
        const uint32_t length = standard ? n + 3 : n + 5;
        uint8_t sum = 0;
        // The checksum is the low eight bits of the sum of all bytes before it. It is rewritten on
        // every send, so callers may edit data bytes in place, but the buffer needs room for it.
        for (uint32_t i = 0; i + 1 < length; ++i) sum = uint8_t(sum + frame[i]);
        frame[length - 1] = sum;
        m_dwLastSendMs = vsyncGetCurMs();
        uint32_t written = 0;
        while (written < length) {
            uint32_t count = 0;
            if (!WriteTxBuffer(frame + written, length - written, &count) || count == 0) break;
            written += count;
        }
        if (m_dwDebug & EXT422_TRACE_TX) EXTSRTRACEBYTES(trace, "\nT!:", frame, length > 1023 ? 1023 : length);
        if (!reply) return 0;
        // The reply is copied only once two bytes have arrived, so this zero is what a caller
        // finds when the deck stays silent.
        reply[0] = 0;
        uint32_t expect = 0;
        // The first two bytes decide how long the reply is, so they are collected alone. Tries 4
        // to 23 sleep between reads, which bounds the wait for a silent deck to 20 short sleeps.
        for (int r = 0; r < 28 && have < 2; ++r) {
            uint32_t count = 0;
            ReadRxBuffer(got + have, 2 - have, &count);
            have += count;
            if (have < 2 && r >= 4 && r < 24) qbOSSleep(1);
        }
        if (have >= 2) {
            // 11 02 announces a four-byte error reply whose third byte is the error code, and 10
            // 01 is a complete three-byte reply. Otherwise the second byte is taken as an extended
            // data count.
            if (got[0] == 0x11 && got[1] == 0x02) {
                for (int r = 0; r < 28 && have < 3; ++r) {
                    uint32_t count = 0;
                    ReadRxBuffer(got + have, 1, &count);
                    have += count;
                }
                if (have >= 3)
                    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExtSr): %s\n\r", SrErrorText(got[2]));
                expect = 4;
            } else if (got[0] == 0x10 && got[1] == 0x01) {
                expect = 3;
            } else {
                expect = got[1] + 5u;
            }
            // The count came from the line, so it is capped before it can run past the local
            // buffer.
            if (expect > sizeof got) expect = sizeof got;
            for (int r = 0; r < 28 && have < expect; ++r) {
                uint32_t count = 0;
                ReadRxBuffer(got + have, expect - have, &count);
                have += count;
                if (have < expect && r >= 4 && r < 23) qbOSSleep(1);
            }
            std::memcpy(reply, got, have);
        }
    } catch (...) {
    }
    if (m_dwDebug & EXT422_TRACE_RX) EXTSRTRACEBYTES(trace, "\nR!:", got, have > 260 ? 260 : have);
    return 1;
}

uint32_t CExt422::m_getHDCamSRInfo() {
    m_tcType = 2;
    uint8_t reply[EXT422_REPLY_ROOM];
    if (m_sendCmd(cmdDeviceType, reply) == 0) {
        switch (reply[3] & 0x0F) {
        case 2: m_tcType = 1; break;
        case 1: m_tcType = 8; break;
        default: m_tcType = 2; break;
        }
    }
    uint8_t* open = m_srCmd[cmdSROpenPlay];
    // The count must match the 16 bytes copied to offset 4: the frame becomes 21 bytes, with the
    // checksum at index 20. The edit stays in m_srCmd until ResetSrTemplates runs.
    open[1] = 16;
    const uint8_t data[16] = {0x01, 0x00, 0x00, 'F', 'I', 'L', 'E', '0', '0', '0', '0', '0', '0', '0', '1', 0x00};
    std::memcpy(open + 4, data, sizeof data);
    m_sendSRCmd(open, reply);
    uint8_t* prep = m_srCmd[cmdSRFileInfoPrep];
    prep[4] = 0x00;
    prep[5] = 0x01;
    prep[6] = 0x00;
    m_sendSRCmd(prep, reply);
    return 0;
}
