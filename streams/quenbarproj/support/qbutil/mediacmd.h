// The engine's command block: every request to a deck channel and every
// channel status travels in one fixed 1116-byte block.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MEDIACMD_BLOCKID = 0xFA250200u;
constexpr uint32_t MEDIACMD_SIZE = 1116;
constexpr uint32_t MEDIACMD_HEADER_SIZE = 76;  // bytes before arData
constexpr uint32_t MEDIACMD_DATA_SIZE = 1040;
constexpr uint32_t MEDIACMD_NONE = 0xFFFFFFFFu;
constexpr int32_t MEDIACMD_NOSPEED = 0x7FFFFFFF;
constexpr int32_t MEDIACMD_PLAYSPEED = 65520;  // normal forward play

// dwFlags bits.
enum : uint32_t {
    MCF_DEFERRED = 0x1,
    MCF_STATE2 = 0x2,
    MCF_STATE4 = 0x4,
    MCF_SPEED = 0x10,
    MCF_CHANNELS = 0x20,
    MCF_POSITION = 0x40,
    MCF_POSITION_REL = 0x80,
    MCF_START = 0x100,
    MCF_START_REL = 0x200,
    MCF_END = 0x400,
    MCF_END_REL = 0x800,
    MCF_DATA = 0x2000,
    MCF_SUBCMD = 0x10000,
    MCF_PICON_OPTION = 0x40000,
    MCF_LOAD_OPTION = 0x200000,
    MCF_TRANSFER_OPTION = 0x1000000,
    MCF_TO_TAPE = 0x10000000,
    MCF_READ_TC = 0x40000000,
};

// dwCmd codes.
enum : uint32_t {
    MCMD_STOP = 0,
    MCMD_CUE = 1,
    MCMD_PLAY = 2,
    MCMD_RECORD = 3,
    MCMD_PREPARE_RECORD = 4,
    MCMD_EJECT = 5,
    MCMD_TRANSFER = 6,
    MCMD_DELETE = 9,
    MCMD_CHANNEL_SELECT = 11,
    MCMD_GET_STATE = 12,
    MCMD_GET_VALUE = 14,
    MCMD_SET_VALUE = 15,
    MCMD_VALUE_SUPPORTED = 16,
    MCMD_STOP_18 = 18,
    MCMD_STOP_19 = 19,
    MCMD_REFRESH_TC = 22,
    MCMD_REFRESH_MODE = 23,
    MCMD_IDENTIFY = 24,
};

// Modes of a status block (dwCmd).
enum : uint32_t {
    MMODE_STOPPED = 0,
    MMODE_PAUSED = 1,
    MMODE_PLAYING = 2,
    MMODE_RECORDING = 3,
    MMODE_EJECTED = 5,
    MMODE_NO_ANSWER = 17,
    MMODE_RECORD_END = 19,
};

#pragma pack(push, 4)
struct MEDIACMD {
    uint64_t qwReserved[3];
    uint32_t dwBlockId;
    uint32_t dwBlockSize;
    uint32_t dwChannel;
    uint32_t dwCmd;
    uint32_t dwFlags;
    int32_t lSpeed;
    uint32_t dwVideoChannels;
    uint32_t dwAudioChannels;
    uint32_t dwInfoChannels;
    uint32_t dwSubCmd;
    uint32_t dwPosition;
    uint32_t dwStart;
    uint32_t dwEnd;
    uint8_t arData[MEDIACMD_DATA_SIZE];
};
#pragma pack(pop)

static_assert(sizeof(MEDIACMD) == MEDIACMD_SIZE, "command block is 1116 bytes");
static_assert(offsetof(MEDIACMD, dwBlockId) == 24 && offsetof(MEDIACMD, dwCmd) == 36 &&
                  offsetof(MEDIACMD, lSpeed) == 44 && offsetof(MEDIACMD, dwSubCmd) == 60 &&
                  offsetof(MEDIACMD, dwPosition) == 64 && offsetof(MEDIACMD, dwEnd) == 72 &&
                  offsetof(MEDIACMD, arData) == MEDIACMD_HEADER_SIZE,
              "command block offsets are an interface");

// Fills a block as every caller prepares one before use.
void MediaCmdInit(MEDIACMD* cmd);

// Stamps the block id and full size and clears the reserved words.
void MediaCmdStamp(MEDIACMD* cmd);

// Turns the relative start, end and position into absolute frames against
// base (start, end, position in that order); a lone position also becomes
// the start.
void MediaCmdMakeAbsolute(MEDIACMD* cmd, uint32_t base);

// Views a block it does not own.
class CMediaCmd {
public:
    explicit CMediaCmd(MEDIACMD* cmd = nullptr) : m_pCmd(cmd) {}
    virtual ~CMediaCmd();
    // A stamped full copy of the referenced block.
    virtual operator MEDIACMD();

protected:
    MEDIACMD* m_pCmd;
};
