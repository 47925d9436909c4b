// 9-pin framing: command templates, the send-and-receive transaction, the
// speed table and the byte trace.
#include "ext422.h"

#include "qberr.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const Ext422Template kTemplates[EXT422_CMD_COUNT] = {
#define EXT422_TEMPLATE(name, b0, b1, d0) {#name, {b0, b1, d0}},
#include "ext422cmds.def"
#undef EXT422_TEMPLATE
};

struct SpeedTable {
    int32_t entry[130];
    SpeedTable() {
        entry[0] = 0;
        for (int i = 1; i <= 127; ++i) {
            const long double v = 65520.0L * std::pow(10.0L, (long double)i / 32.0L - 2.0L);
            // A hair above the exact value so decades (0.1, 1, 10 times play) truncate to themselves.
            entry[i] = int32_t(v * (1.0L + 1e-12L));
        }
        entry[54] = 32760;
        entry[128] = entry[127] + 256;
        entry[129] = entry[127] + 512;
    }
};

const SpeedTable& Shtl() {
    static const SpeedTable table;
    return table;
}

void EXT422TRACE(const char* format, ...) QB_PRINTF(1, 2);
void EXT422TRACE(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    _DbgOutString(text);
}

// Whether a reply (checksum good) can be the answer to the command: a reply
// of another kind is an earlier command's, come after that one timed out.
// A refusal answers anything; for frames of groups the driver has no rule
// for, any reply does.
bool AnswersCommand(const uint8_t* command, const uint8_t* reply) {
    if (reply[0] == 0x11 && reply[1] == 0x12) return true;
    const uint8_t group = command[0] & 0xF0, code = command[1];
    const bool ack = reply[0] == 0x10 && reply[1] == 0x01;
    switch (group) {
    case 0x00:
        return code == 0x11 ? reply[0] == 0x12 && reply[1] == 0x11 : ack;
    case 0x20:
    case 0x40:
        return ack;
    case 0x60:
        if ((reply[0] & 0xF0) != 0x70) return false;
        // The time senses answer with the kind of time data they found (the
        // in and out points, 10 to 13, are other senses' answers).
        if (code == 0x0A || code == 0x0C) return reply[1] < 0x20 && (reply[1] & 0xFC) != 0x10;
        return reply[1] == code;
    default:
        return true;
    }
}

// How many replies of other commands one command reads past.
const int kLateRepliesRead = 4;

}  // namespace

const Ext422Template* Ext422Templates() { return kTemplates; }

int32_t Ext422SpeedTable(int index) { return index < 0 || index > 129 ? 0 : Shtl().entry[index]; }

int32_t CExt422::m_convertSpeed(uint8_t n, uint8_t fine) {
    const int i = n > 128 ? 128 : n;
    const int32_t* shtl = Shtl().entry;
    return shtl[i] + ((shtl[i + 1] - shtl[i]) / 256) * fine;
}

uint16_t CExt422::m_convertSpeed(int32_t speed) {
    const int32_t* shtl = Shtl().entry;
    int low, high, i;
    if (speed < 65520) {
        low = 0, high = 64, i = 32;
    } else {
        low = 64, high = 130, i = 97;
    }
    for (;;) {
        if (i >= 129) {
            i = 129;
            break;
        }
        if (shtl[i] <= speed && shtl[i + 1] > speed) break;
        if (shtl[i] <= speed) low = i;
        else high = i;
        const int next = low + ((high - low) >> 1);
        if (next == i) break;
        i = next;
    }
    const int32_t step = i < 129 ? (shtl[i + 1] - shtl[i]) / 256 : 0;
    if (step == 0) return uint16_t(i << 8);
    // The fine byte stops at its top instead of wrapping round to a slower speed.
    const int32_t fine = (speed - shtl[i]) / step;
    return uint16_t((i << 8) | (fine > 0xFF ? 0xFF : fine));
}

void CExt422::EXTTRACEBYTES(char* text, const char* prefix, const uint8_t* bytes, uint32_t count) {
    size_t at = size_t(std::snprintf(text, 8, "%s", prefix));
    for (uint32_t i = 0; i < count; ++i) {
        at += size_t(std::snprintf(text + at, 4, "%02X ", bytes[i]));
        if ((i + 1) % 20 == 0) {
            text[at] = 0;
            EXT422TRACE("%s", text);
            EXT422TRACE("\n");
            at = 0;
            text[0] = 0;
        }
    }
    text[at] = 0;
    EXT422TRACE("%s", text);
}

uint32_t CExt422::m_sendCmd(uint8_t* command, uint8_t* reply) {
    std::lock_guard<std::recursive_mutex> g(m_cmdLock);
    if (!command) return QB_FAIL;
    char trace[1024];
    uint8_t got[EXT422_REPLY_ROOM];
    uint32_t have = 0;
    bool retried = false;
    try {
        for (;;) {
            const uint32_t n = command[0] & 0x0F;
            uint8_t sum = 0;
            for (uint32_t i = 0; i < n + 2; ++i) sum = uint8_t(sum + command[i]);
            command[n + 2] = sum;
            m_flushCom(1, 1);
            m_dwLastSendMs = vsyncGetCurMs();
            const uint32_t length = n + 3;
            uint32_t written = 0;
            while (written < length) {
                uint32_t count = 0;
                if (!WriteTxBuffer(command + written, length - written, &count) || count == 0) break;
                written += count;
            }
            if (m_dwDebug & EXT422_TRACE_TX) EXTTRACEBYTES(trace, "\nTX:", command, length);
            if (!reply) return 0;

            reply[0] = 0;
            uint32_t total = 0;
            bool whole = false;
            for (int late = 0; late <= kLateRepliesRead; ++late) {
                have = 0;
                for (int r = 0; r < 8 && have < 3; ++r) {
                    uint32_t count = 0;
                    ReadRxBuffer(got + have, 3 - have, &count);
                    have += count;
                    qbOSSleep(1);
                }
                if (have < 3) break;
                total = (got[0] & 0x0F) + 3u;
                for (int r = 0; r < 28 && have < total; ++r) {
                    uint32_t count = 0;
                    ReadRxBuffer(got + have, total - have, &count);
                    have += count;
                    if (have < total && r >= 4 && r < 23) qbOSSleep(1);
                }
                if (have < total) break;
                uint8_t check = 0;
                for (uint32_t i = 0; i + 1 < total; ++i) check = uint8_t(check + got[i]);
                if (check != got[total - 1]) break;
                if (AnswersCommand(command, got)) {
                    whole = true;
                    break;
                }
                // An earlier command's reply, late: the answer follows it.
                if (m_dwDebug & EXT422_TRACE_RX) EXTTRACEBYTES(trace, "\nLATE:", got, total);
            }
            if (!whole) break;
            std::memcpy(reply, got, total);
            if (got[0] == 0x11 && got[1] == 0x12) {
                if ((got[2] & 0xA0) && !retried) {
                    retried = true;
                    continue;
                }
                if (m_dwDebug & EXT422_TRACE_RX) EXTTRACEBYTES(trace, "NAK:", got, total);
                return QB_FAIL;
            }
            if (m_dwDebug & EXT422_TRACE_RX) EXTTRACEBYTES(trace, "\nRX:", got, total);
            return 0;
        }
    } catch (...) {
    }
    if (m_dwDebug & EXT422_TRACE_RX) EXTTRACEBYTES(trace, "\nR!:", got, have > 260 ? 260 : have);
    return 1;
}
