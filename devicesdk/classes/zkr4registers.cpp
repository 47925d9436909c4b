// Per-channel register tables and per-format tables.
#include "zkr4registers.h"

const uint32_t gChannelToGlobalControlRegNum[8] = {0, 377, 378, 379, 380, 381, 382, 383};
const uint32_t gChannelToControlRegNum[8] = {1, 5, 257, 260, 384, 388, 392, 396};
const uint32_t gChannelTo2MFrame[8] = {498, 499, 500, 501, 502, 503, 504, 505};
const uint32_t gChannelToPCIAccessFrameRegNum[8] = {2, 6, 289, 290, 387, 391, 395, 399};
const uint32_t gChannelToOutputFrameRegNum[8] = {3, 7, 258, 261, 385, 389, 393, 397};
const uint32_t gChannelToInputFrameRegNum[8] = {4, 8, 259, 262, 386, 390, 394, 398};
const uint32_t gChannelToOutputTimingCtrlRegNum[8] = {14, 478, 479, 480, 481, 482, 483, 484};
const uint32_t gChannelToSDIInput3GStatusRegNum[8] = {232, 232, 287, 287, 457, 457, 457, 457};
const uint32_t gChannelToSDIIn3GModeMask[8] = {0x1, 0x100, 0x1, 0x100, 0x1, 0x100, 0x10000, 0x1000000};
const uint32_t gChannelToSDIIn3GModeShift[8] = {0, 8, 0, 8, 0, 8, 16, 24};
const uint32_t gChannelToSDIIn3GbModeMask[8] = {0x2, 0x200, 0x2, 0x200, 0x2, 0x200, 0x20000, 0x2000000};
const uint32_t gChannelToSDIIn3GbModeShift[8] = {1, 9, 1, 9, 1, 9, 17, 25};
const uint32_t gChannelToSDIInVPIDARegNum[8] = {188, 238, 306, 308, 410, 412, 421, 430};
const uint32_t gChannelToSDIInVPIDBRegNum[8] = {189, 239, 307, 309, 411, 413, 422, 431};
const uint32_t gChannelToSDIInVPIDLinkAValidMask[8] = {0x10, 0x1000, 0x10, 0x1000, 0x10, 0x1000, 0x100000, 0x10000000};
const uint32_t gChannelToSDIInVPIDLinkBValidMask[8] = {0x20, 0x2000, 0x20, 0x2000, 0x20, 0x2000, 0x200000, 0x20000000};
const uint32_t gChannelToRP188ModeGCRegisterNum[8] = {0, 0, 267, 267, 267, 267, 267, 267};
const uint32_t gChannelToRP188ModeMasks[8] = {0x10000000, 0x20000000, 0x10000000, 0x20000000, 0x40000000, 0x80000000, 0x4000000, 0x8000000};
const uint32_t gChannelToRP188ModeShifts[8] = {28, 29, 28, 29, 30, 31, 26, 27};
const uint32_t gChannelToRP188DBBRegisterNum[8] = {29, 64, 268, 273, 342, 418, 427, 436};
const uint32_t gChannelToRP188Bits031RegisterNum[8] = {30, 65, 269, 274, 340, 416, 425, 434};
const uint32_t gChannelToRP188Bits3263RegisterNum[8] = {31, 66, 270, 275, 341, 417, 426, 435};
const uint32_t gChannelToSDIOutControlRegNum[8] = {129, 130, 169, 170, 337, 475, 476, 477};
const uint32_t gChannelToSDIOutVPIDARegNum[8] = {234, 236, 271, 276, 338, 414, 423, 432};
const uint32_t gChannelToSDIOutVPIDBRegNum[8] = {235, 237, 272, 277, 339, 415, 424, 433};
const uint32_t gChannelToCSCoeff12RegNum[8] = {142, 147, 291, 296, 347, 460, 465, 470};
const uint32_t gChannelToCSCoeff34RegNum[8] = {143, 148, 292, 297, 348, 461, 466, 471};
const uint32_t gIndexToVidProcControlRegNum[4] = {9, 247, 485, 488};
const uint32_t gChannelToRS422ControlRegNum[2] = {72, 246};
const uint32_t gRoutingRegisters[32] = {136, 137, 138, 139, 140, 141, 163, 164, 191, 193, 250, 251, 263, 264, 301, 302, 303, 352, 356, 357, 400, 400, 401, 403, 404, 405, 406, 407, 408, 409, 402, 439};
const uint32_t gChannelToOutputInterrupt[9] = {0, 34, 35, 36, 37, 38, 39, 40, 41};
const uint32_t gChannelToInputInterrupt[9] = {2, 3, 24, 25, 29, 30, 31, 32, 41};

const uint32_t gAudioSystemToAudioControlRegNum[8] = {24, 240, 278, 279, 440, 444, 448, 452};
const uint32_t (&gChannelToAudioControlRegNum)[8] = gAudioSystemToAudioControlRegNum;
const uint32_t gAudioSystemToAudioSrcSelectRegNum[8] = {25, 241, 280, 281, 441, 445, 449, 453};
const uint32_t (&gAudioSystemToSrcSelectRegNum)[8] = gAudioSystemToAudioSrcSelectRegNum;
const uint32_t (&gChannelToAudioSrcSelectRegNum)[8] = gAudioSystemToAudioSrcSelectRegNum;
const uint32_t gChannelToAudioOutLastAddrRegNum[8] = {26, 242, 283, 285, 442, 446, 450, 454};
const uint32_t gChannelToAudioInLastAddrRegNum[8] = {27, 243, 284, 286, 443, 447, 451, 455};
const uint32_t gAudioDelayRegisterNumbers[8] = {19, 87, 304, 305, 492, 493, 494, 495};
const uint32_t gAudioPlayCaptureModeMasks[8] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};
const uint32_t gAudioPlayCaptureModeShifts[8] = {4, 5, 6, 7, 8, 9, 10, 11};
const uint32_t gAudioSystemToCtrlRegValues[8] = {0, 4, 1, 5, 0, 4, 1, 5};
const uint32_t sAudioSourceToRegValues[4] = {1, 0, 9, 10};

namespace {
// Systems 1-4 in register 496, 5-8 in 497, eight pairs each.
PCM_CONTROL_INFO PCMField(uint32_t entry) {
    uint32_t bit = entry % 32;
    return PCM_CONTROL_INFO(entry < 32 ? 496 : 497, 1u << bit, bit);
}
}  // namespace

#define ZKR4_PCM_FIELDS8(n) PCMField(n), PCMField(n + 1), PCMField(n + 2), PCMField(n + 3), \
    PCMField(n + 4), PCMField(n + 5), PCMField(n + 6), PCMField(n + 7)
const PCM_CONTROL_INFO gAudioEngineChannelPairToFieldInformation[64] = {
    ZKR4_PCM_FIELDS8(0), ZKR4_PCM_FIELDS8(8), ZKR4_PCM_FIELDS8(16), ZKR4_PCM_FIELDS8(24),
    ZKR4_PCM_FIELDS8(32), ZKR4_PCM_FIELDS8(40), ZKR4_PCM_FIELDS8(48), ZKR4_PCM_FIELDS8(56),
};
#undef ZKR4_PCM_FIELDS8

const uint32_t ZKR4VideoFormatStandards[117] = {
    6, 0, 0, 0, 1, 1, 0, 0, 4, 4, 4, 4, 4, 4, 4, 0,
    0, 1, 0, 0, 0, 1, 1, 4, 4, 4, 4, 0, 0, 0, 0, 6,
    2, 3, 2, 2, 2, 3, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 4, 4, 4, 0, 0, 0, 4, 4, 4, 4, 4, 0, 0,
    4, 4, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4,
};
const uint32_t ZKR4VideoFormatFrameRates[117] = {
    0, 5, 4, 3, 2, 1, 7, 6, 4, 3, 5, 7, 6, 7, 6, 7,
    6, 8, 5, 4, 3, 7, 5, 8, 2, 1, 5, 5, 5, 4, 3, 0,
    4, 5, 7, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    14, 13, 7, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    7, 6, 5, 7, 6, 5, 7, 6, 5, 7, 6, 5, 4, 3, 4, 3,
    4, 3, 4, 3, 8, 2, 1, 8, 2, 1, 10, 9, 12, 11, 1, 2,
    4, 3, 8, 10, 9,
};
const uint32_t ZKR4VideoFormatFrameGeometrys[117] = {
    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10,
    10, 1, 0, 0, 0, 1, 1, 0, 0, 0, 10, 10, 0, 0, 0, 0,
    2, 3, 2, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    11, 11, 11, 11, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    16, 16, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 16, 16, 16, 16,
    17, 17, 17, 17, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 10, 10,
    10, 10, 10, 10, 10,
};
const bool ZKR4Smpte372[117] = {
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, true, true, true, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false,
};
const bool ZKR4ProgressivePicture[117] = {
    false, false, false, false, true, true, true, true, true, true, true, true, true, true, true, true,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, false,
    false, false, true, true, true, true, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    true, true, true, true, true, false, false, false, false, false, false, false, false, false, false, false,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
    true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
    true, true, true, true, true,
};

const uint32_t gChannelToSDITransmitEnableBit[8] = {28, 29, 30, 31, 24, 25, 26, 27};
const uint32_t gChannelToSDIInLevelBtoAConversionBit[8] = {2, 10, 2, 10, 2, 10, 18, 26};

int32_t intClamp(int32_t low, int32_t value, int32_t high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}
