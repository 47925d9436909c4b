// Value commands: one row per number or run of numbers, each with the get
// and set call and the marks the get answer carries.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "qberr.h"
#include "zorvosettings.h"

namespace {

using ValueFn = uint32_t (*)(CZorvoSettings&, MEDIACMD*);

constexpr uint32_t F1 = 0x40, F2 = 0x140, F3 = 0x2040, F4 = 0x2140, F5 = 0x540, F6 = 0x2540, F7 = 0x60;
constexpr uint32_t ALONE = 0;          // flags left alone
constexpr uint32_t KEEP = 0x80000000u;  // result not written to dwPosition
constexpr uint32_t MARKS = 0x7FFFFFFFu;
constexpr uint32_t RELATIVE = 0x80 | 0x200 | 0x800;

struct ValueRow {
    uint32_t first, last;
    ValueFn get;
    uint32_t getForm;
    ValueFn set;
    uint32_t setForm;  // KEEP or 0
};

#define POS c->dwPosition
#define STA c->dwStart
#define END_ c->dwEnd
#define VID c->dwVideoChannels
#define AUD c->dwAudioChannels
#define INF c->dwInfoChannels
#define CHN c->dwChannel
#define SPD uint32_t(c->lSpeed)
#define PSPD reinterpret_cast<uint32_t*>(&c->lSpeed)
#define TXT reinterpret_cast<char*>(c->arData)
#define TXT9 (reinterpret_cast<char*>(c->arData) + 9)
#define BYTES c->arData
#define OP(e) [](CZorvoSettings& s, MEDIACMD* c) -> uint32_t { (void)s; (void)c; return s.e; }
#define EX(e) [](CZorvoSettings& s, MEDIACMD* c) -> uint32_t { (void)s; (void)c; return e; }
// Rows that answer without an operation.
#define NOTHING EX(POS)
#define FAILED EX(POS = QB_FAIL)
// Shapes shared by many rows.
#define PLAIN(n, name) {n, n, OP(get##name()), F1, OP(set##name(POS)), 0}
#define START(n, name) {n, n, OP(get##name(&STA)), F2, OP(set##name(POS)), 0}
#define BLOCK(n, name, form) {n, n, OP(get##name(c)), form, OP(set##name(c)), 0}
#define TEXT(n, name, form) {n, n, OP(get##name(TXT)), form, OP(set##name(TXT)), 0}
#define ALONE_PLAIN(n, name) {n, n, OP(get##name()), ALONE, OP(set##name(POS)), 0}
#define CH_START(n, name, ch) {n, n, OP(get##name(ch, &STA)), F2, OP(set##name(ch, POS)), 0}
#define CH_RANGE(n, name, ch) \
    {n, n, EX((STA = 0, END_ = 65536, s.get##name(ch, &STA, &END_))), F5, OP(set##name(ch, POS)), 0}
#define CH_PAIR(n, name, ch) {n, n, OP(get##name(ch, &STA, &END_)), F5, OP(set##name(ch, POS)), 0}
#define COMPCH(n, name) {n, n, OP(getCompCh##name(VID, &STA)), F2, OP(setCompCh##name(CHN, POS)), 0}
#define FILETYPES(n, name) {n, n, OP(get##name(POS, &STA, TXT)), F4, OP(set##name(POS)), 0}
#define PROXYTEXT(n, name) {n, n, OP(get##name(TXT, &STA)), ALONE, OP(set##name(TXT)), 0}
#define ARCHIVE(n, name) {n, n, OP(get##name(TXT, &STA)), ALONE, FAILED, 0}
#define METADATA(n, name) {n, n, OP(get##name(POS, &STA, TXT)), F4, OP(set##name(POS, STA, TXT)), 0}
#define GET_ONLY_SET(n, name, form) {n, n, OP(get##name()), form, OP(set##name()), 0}

// Finds the text after the zero that ends the one before, within the first
// 1036 bytes of arData; nullptr when none starts there.
char* NextText(MEDIACMD* c, char* text) {
    if (!text) return nullptr;
    char* data = TXT;
    const char* limit = data + 1036;
    char* zero = static_cast<char*>(memchr(text, 0, size_t(limit - text)));
    return zero && zero + 1 < limit ? zero + 1 : nullptr;
}

void StripTrailingSpaces(char* text, size_t max) {
    size_t n = strnlen(text, max);
    while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

uint32_t SetRecDrive(CZorvoSettings& s, MEDIACMD* c) {
    char* text = TXT;
    text[MEDIACMD_DATA_SIZE - 1] = 0;
    StripTrailingSpaces(text, MEDIACMD_DATA_SIZE);
    size_t n = strlen(text);
    if ((n == 0 || text[n - 1] != '/') && n + 1 < MEDIACMD_DATA_SIZE) {
        text[n] = '/';
        text[n + 1] = 0;
    }
    s.setRecDrive(text);
    char* kept = s.RecDriveText();
    size_t k = std::min(strlen(text), ZORVO_TEXT_SIZE - 1);
    memcpy(kept, text, k);
    kept[k] = 0;
    StripTrailingSpaces(kept, ZORVO_TEXT_SIZE);
    return POS = 0;
}

uint32_t GetRecDrive(CZorvoSettings& s, MEDIACMD* c) {
    s.getRecDrive(TXT);
    size_t k = strnlen(s.RecDriveText(), ZORVO_TEXT_SIZE - 1);
    memcpy(TXT, s.RecDriveText(), k);
    TXT[k] = 0;
    StripTrailingSpaces(TXT, ZORVO_TEXT_SIZE);
    return POS = 1;
}

// Load spaces: a path given after a 9-byte prefix, or the whole text.
char* SpacePath(MEDIACMD* c, bool editSpace) {
    char* text = TXT;
    text[MEDIACMD_DATA_SIZE - 1] = 0;
    char* path = text;
    if (text[10] == ':' && (text[11] == '\\' || (editSpace && text[11] == '/'))) path = text + 9;
    StripTrailingSpaces(path, 1025);
    return path;
}
#define LOADSPACE(n, name, edit)                                                                         \
    {n, n, OP(get##name(TXT)), F3,                                                                   \
     EX(s.set##name(SpacePath(c, edit), STA, END_, (c->dwFlags >> 21) & 1)), 0}

uint32_t SetUserLogIn(CZorvoSettings& s, MEDIACMD* c) {
    TXT[MEDIACMD_DATA_SIZE - 1] = 0;
    char* second = NextText(c, TXT);
    return s.setUserLogIn(TXT, second, NextText(c, second), POS);
}

uint32_t SetPicon(CZorvoSettings& s, MEDIACMD* c) {
    if (STA != QB_FAIL) POS += STA;
    return s.setPiconFrame(TXT, POS, (c->dwFlags & 0x40000) != 0);
}

uint32_t GetPicon(CZorvoSettings& s, MEDIACMD* c) {
    const bool option = (c->dwFlags & 0x40000) != 0;
    if (POS == 0 || POS == QB_FAIL) {
        POS = s.getPiconFrame(TXT, POS, STA, option);
        if (POS != QB_FAIL) {
            uint32_t need = uint32_t(strnlen(TXT, MEDIACMD_DATA_SIZE)) + 77;
            if (c->dwBlockSize < need) c->dwBlockSize = need;
        }
        STA = s.DefaultPiconFrame();
    } else {
        uint32_t n = s.getPiconFrame(TXT, POS, STA, option);
        // The block never claims more than its own size.
        if (n != QB_FAIL) c->dwBlockSize = n < MEDIACMD_DATA_SIZE ? MEDIACMD_HEADER_SIZE + n : MEDIACMD_SIZE;
        POS = n != 0 && n != QB_FAIL ? 1 : QB_FAIL;
    }
    c->dwFlags |= 0x40 | 0x100 | 0x2000;
    return POS;
}

uint32_t GetGpiIn(CZorvoSettings& s, MEDIACMD* c) {
    const bool trace = STA == 1;
    if (trace) ErrOut("\ngetGPIIn called %s() %s(%d)", "ValueCmd", "zorvovalue.cpp", __LINE__);
    uint32_t r = s.getGPIIn(&VID, &AUD, &INF);
    if (trace) ErrOut("\npost getGPIIn, returning %d", int(r));
    return r;
}

uint32_t GetChannels(CZorvoSettings& s, MEDIACMD* c) {
    VID = s.getVidChan();
    AUD = s.getAudChan();
    INF = s.getInfChan();
    return c->dwSubCmd == 100 ? AUD : c->dwSubCmd == 101 ? VID : INF;
}

const ValueRow kRows[] = {
    PLAIN(1, Tc), PLAIN(2, Ub), PLAIN(3, LtcTc), PLAIN(4, LtcUb), PLAIN(5, VitcTc), PLAIN(6, VitcUb),
    START(7, TcSource), START(8, TcType), START(9, Start), START(10, End),
    PLAIN(11, In), PLAIN(12, LastIn), PLAIN(13, Out), PLAIN(14, LastOut), PLAIN(15, EditOn),
    PLAIN(16, EditOff), PLAIN(17, Preroll), PLAIN(18, Postroll), PLAIN(19, AutoMode), PLAIN(20, PlayDelay),
    PLAIN(21, LtcTcPreset), PLAIN(22, LtcUbPreset), PLAIN(23, VitcTcPreset), PLAIN(24, VitcUbPreset),
    BLOCK(25, FrameData, F1),
    {26, 26, OP(getKeyCode(&STA, &POS)), F1, OP(setKeyCode(STA, POS)), 0},
    {27, 27, OP(getInkCode(&STA, &POS)), F1, OP(setInkCode(STA, POS)), 0},
    BLOCK(28, 215Code, F1),
    {29, 29, OP(getHeadsAndTails()), KEEP, OP(setHeadsAndTails(POS)), KEEP},
    {30, 30, OP(getTimecodeSources()), KEEP, OP(setTimecodeSources(POS)), KEEP},
    {31, 31, OP(getCCSetup(&POS, &STA, &END_, BYTES)), KEEP, OP(setCCSetup(POS, STA, END_)), KEEP},
    {32, 32, OP(getDisableTimecode(&POS)), KEEP, OP(setDisableTimecode(POS)), KEEP},
    {33, 33, OP(getVITCSourcePrecedence(c)), KEEP, OP(setVITCSourcePrecedence(c)), KEEP},
    {34, 34, OP(getLTCSourcePrecedence(c)), KEEP, OP(setLTCSourcePrecedence(c)), KEEP},
    {90, 90, OP(getGetNextClip(TXT, c)), F3, OP(setGetNextClip(TXT, c)), 0},
    {91, 91, OP(getFirstClip(TXT, c)), F3, OP(setFirstClip(TXT, c)), 0},
    {92, 92, OP(getNextClip(TXT, c)), F3, OP(setNextClip(TXT, c)), 0},
    BLOCK(93, TCSGetTLClipState, F6), BLOCK(94, TCSGetTLClipInfo, F6),
    {95, 95, OP(getClipInfo(TXT, c)), F6, EX((s.setIFrameIn(&STA), s.setClipInfo(TXT, c))), 0},
    {96, 96, OP(getClipCopy(TXT, c)), F6, EX((s.setIFrameIn(&STA), s.setClipCopy(TXT, c))), 0},
    BLOCK(97, TcClipInfo, F6),
    {100, 100, EX(GetChannels(s, c)), F7, OP(setAudChan(POS)), 0},
    {101, 101, EX(GetChannels(s, c)), F7, OP(setVidChan(POS)), 0},
    {102, 102, EX(GetChannels(s, c)), F7, OP(setInfChan(POS)), 0},
    {103, 103, OP(getAudEdit(&STA)), F2, OP(setAudSelect(POS)), 0},
    {104, 104, OP(getVidEdit(&STA)), F2, OP(setVidSelect(POS)), 0},
    {105, 105, OP(getInfEdit(&STA)), F2, OP(setInfSelect(POS)), 0},
    {106, 106, EX(s.getAudEdit(&STA) & 0xFFFFFFu), F2, OP(setAudEdit(POS)), 0},
    {107, 107, EX(s.getVidEdit(&STA) & 1u), F2, OP(setVidEdit(POS)), 0},
    START(108, InfEdit), START(109, EditMode),
    METADATA(150, MetaData), METADATA(151, MetaDataDirectory), METADATA(152, MetaDataVolume),
    METADATA(153, MetaDataCurrentUser), METADATA(154, MetaDataLocalMachine), METADATA(155, MetaDataGlobal),
    {156, 156, OP(getMetaDataReadWrite(POS)), F4, OP(setMetaDataReadWrite(POS)), 0},
    CH_START(200, AudInSelect, AUD), CH_START(201, AudOutSelect, AUD),
    CH_RANGE(202, AudInputLevel, AUD), CH_RANGE(203, AudOutputLevel, AUD), CH_RANGE(204, AudAdvanceLevel, AUD),
    CH_RANGE(205, AudOutPhase, AUD), CH_RANGE(206, AudOutAdvancePhase, AUD),
    CH_RANGE(207, AudCrossFadeTime, AUD),
    PLAIN(208, AudLtcEnable), START(209, AudInLtcChannel), START(210, AudOutLtcChannel),
    PLAIN(211, AudDtmfEnable), START(212, AudInDtmfChannel), START(213, AudOutDtmfChannel),
    {214, 214, EX((STA = 0, END_ = 65536, s.getAudWavePeakRMS(AUD, &STA, &END_))), F5,
     OP(setAudWavePeakRMS(AUD)), 0},
    CH_START(215, AudInputBitRate, AUD), CH_START(216, AudInputSampleRate, AUD),
    CH_START(217, AudInputMode, AUD), CH_START(218, AudInputHeadRoom, AUD),
    CH_START(219, AudInputOriginal, AUD), CH_START(220, AudInputErrorProtect, AUD),
    CH_START(221, AudInputCopyright, AUD), CH_START(222, AudInputSlave, AUD),
    CH_START(223, AudInputBass, AUD), CH_START(224, AudInputTreble, AUD),
    {225, 225, OP(getAudInputStatus(&POS, &STA, &END_, &AUD)), F2, OP(setAudInputStatus()), 0},
    {226, 226, OP(getAudioMappingInput(AUD, &POS)), F1, OP(setAudioMappingInput(AUD, POS)), 0},
    {227, 227, OP(getAudioMappingOutput(AUD, &POS)), F1, OP(setAudioMappingOutput(AUD, POS)), 0},
    {228, 228, OP(getAudMonitorSelect(&POS, &STA, &END_)), F1, OP(setAudMonitorSelect(POS)), 0},
    {229, 229, OP(getAudChannelsEncoded(&POS, &STA)), F1, OP(setAudChannelsEncoded(POS)), 0},
    {230, 230, OP(getAudAudioScrub(&POS, &STA)), F1, OP(setAudAudioScrub(POS)), 0},
    {300, 300, OP(getVidFreeze(VID)), F1, OP(setVidFreeze(VID, POS)), 0},
    {301, 301, OP(getVidPreReadMode(VID, &STA, &END_)), F5, OP(setVidPreReadMode(VID, POS, STA)), 0},
    {302, 302, OP(getVidEditField(VID)), F1, OP(setVidEditField(VID, POS)), 0},
    {303, 303, OP(getVidRecFrame(VID)), F1, OP(setVidRecFrame(VID, POS)), 0},
    {304, 304, OP(getVidPlayFrame(VID)), F1, OP(setVidPlayFrame(VID, POS)), 0},
    {305, 305, OP(getVidNoEE(VID)), F1, OP(setVidNoEE(VID, POS)), 0},
    {306, 306, OP(getVidSuperimpose(VID)), F1, OP(setVidSuperimpose(VID, POS)), 0},
    PLAIN(307, VidAnalogMonitorSDType), PLAIN(308, VidAnalogMonitorHDType), PLAIN(309, VidAnalogMonitorMethod),
    PLAIN(310, VidAnalogMonitorUpMode), PLAIN(311, VidAnalogMonitorDownMode),
    BLOCK(312, VidPanScanZoom, F1),
    {400, 400, OP(getVidInSelect(VID, &STA)), F2, OP(setVidInSelect(CHN, POS)), 0},
    CH_START(401, VidInLockType, VID),
    CH_RANGE(402, VidInSetup, VID), CH_RANGE(403, VidInVideo, VID), CH_RANGE(404, VidInHue, VID),
    CH_RANGE(405, VidInChroma, VID), CH_RANGE(406, VidInUChroma, VID), CH_RANGE(407, VidInVChroma, VID),
    CH_START(408, VidInColorKiller, VID), CH_START(409, VidInAGC, VID), CH_START(410, VidInBandwidth, VID),
    CH_START(411, VidInBlack, VID),
    {412, 412, EX((STA = 0, s.getVidInWhite(VID, &STA))), F2, OP(setVidInWhite(VID, POS)), 0},
    CH_START(413, VidInCoring, VID),
    {414, 414, EX((STA = 0, s.getVidInPeaking(VID, &STA))), F2, OP(setVidInPeaking(VID, POS)), 0},
    {415, 415, EX((STA = 0, END_ = 65536, s.getVidInSharpness(VID, &STA))), F5,
     OP(setVidInSharpness(VID, POS)), 0},
    {416, 416, EX((STA = 0, END_ = 65536, POS)), F5, OP(setVidInGamma(VID, POS)), 0},
    {417, 417, EX((STA = 0, s.getVidInSignalFormat(VID, &STA))), F2, OP(setVidInSignalFormat(VID, POS)), 0},
    CH_RANGE(500, VidSetup, VID), CH_RANGE(501, VidVideo, VID), CH_RANGE(502, VidHue, VID),
    CH_RANGE(503, VidChroma, VID), CH_RANGE(504, VidUChroma, VID), CH_RANGE(505, VidVChroma, VID),
    CH_START(506, VidBandwidth, VID), CH_START(507, VidBlackSetup, VID), CH_START(508, VidColor, VID),
    CH_START(600, VidOutSelect, VID), CH_START(601, VidOutGenlock, CHN), CH_START(602, VidOutGenlockSource, CHN),
    CH_START(603, VidOutLockType, VID), CH_PAIR(604, VidOutHPhase, VID), CH_PAIR(605, VidOutSubCarrier, VID),
    CH_START(606, VidOutCoring, VID), CH_START(607, VidOutPeaking, VID),
    CH_PAIR(608, VidOutAdjust1, CHN), CH_PAIR(609, VidOutAdjust2, CHN), CH_PAIR(610, VidOutGenlockDelay, CHN),
    PLAIN(611, VidOutLockSignalFormat), PLAIN(612, VidOutDisableDualLink),
    COMPCH(700, VerticalRes), COMPCH(701, HorizontalRes), COMPCH(702, ChromaFormat), COMPCH(703, DCPrecision),
    COMPCH(704, AspectRatio), COMPCH(705, Standard), COMPCH(706, LanguageCode), COMPCH(707, CCFormat),
    COMPCH(708, ConcealmentVector), COMPCH(709, ClosedGop), COMPCH(710, AdjustGopTC),
    COMPCH(711, AltCoEffTable), COMPCH(712, NonLinearQuant), COMPCH(713, MuxRate), COMPCH(714, AudPacketSize),
    COMPCH(715, VidPacketSize), COMPCH(716, AudioStreamID), COMPCH(717, VideoStreamID),
    COMPCH(718, AudioStreamPID), COMPCH(719, VideoStreamPID),
    {720, 720, OP(getCompChAllowSettings(VID, &STA)), F2, OP(setCompChAllowSettings(VID, POS)), 0},
    {721, 721, OP(getCompChFourCC(VID, STA)), F2, OP(setCompChFourCC(VID, POS)), 0},
    {722, 722, EX(END_ = s.getCompChBitCount(VID, &STA)), F2, OP(setCompChBitCount(CHN, POS)), 0},
    COMPCH(723, ImageSize), COMPCH(724, Rate), COMPCH(725, Scale), COMPCH(726, Pitch),
    CH_START(727, VideoEncodeFormat, VID), CH_START(728, AudioEncodeFormat, VID),
    PLAIN(729, ChannelChangeMs),
    BLOCK(730, AlphaChromaSource, ALONE), BLOCK(731, CompressionType, ALONE), BLOCK(732, VideoStandard, ALONE),
    BLOCK(733, ResetChannel, ALONE), BLOCK(734, EnableHDSDFormat, ALONE), BLOCK(735, VBlankEnable, ALONE),
    BLOCK(736, LUTEnable, ALONE), BLOCK(737, AudioFileType, ALONE), BLOCK(738, AudioBitSize, ALONE),
    BLOCK(739, AudioFrequency, ALONE),
    {900, 900, OP(getSignalFormat(&STA, TXT)), F4, OP(setSignalFormat(POS)), 0},
    {901, 901, OP(getCompType(&STA, &POS)), F2, OP(setCompType(POS)), 0},
    {902, 902, OP(getCompRateSize(&STA, &END_)), F5, OP(setCompRateSize(POS)), 0},
    {903, 903, OP(getCompRateRatio(&STA, &END_)), F5, OP(setCompRateRatio(POS)), 0},
    START(904, CompRatePercent),
    {905, 905, OP(getCompGOPSize(&STA, &END_)), F5, OP(setCompGOPSize(POS)), 0},
    {906, 906, OP(getCompIFactor(&STA, &END_)), F5, OP(setCompIFactor(POS)), 0},
    {907, 907, OP(getCompBFactor(&STA, &END_)), F5, OP(setCompBFactor(POS)), 0},
    {908, 908, OP(getCompPFactor(&STA, &END_)), F5, OP(setCompPFactor(POS)), 0},
    {909, 909, OP(getCompRefPeriod(&STA, &END_)), F5, OP(setCompRefPeriod(POS)), 0},
    PLAIN(910, TotalStorageAvail), PLAIN(911, TotalStorageFree), PLAIN(912, TotalTimeAvail),
    PLAIN(913, TotalTimeFree),
    {914, 914, OP(getVtrType(TXT)), F1, OP(setVtrType(POS)), 0},
    PLAIN(915, HDSDITransferType), START(916, SortMode),
    PLAIN(1000, Local), FILETYPES(1001, SupportedFileTypes), FILETYPES(1002, IgnoreFileTypes),
    PLAIN(1003, RecInhibit),
    {1004, 1004, GetRecDrive, F3, SetRecDrive, 0},
    {1005, 1005, EX((TXT[0] = 0, POS = 1)), F3, EX(POS = 0), 0},
    START(1006, RecRate), FILETYPES(1007, RecFileFormat), FILETYPES(1008, RecAudFileFormat),
    PLAIN(1009, DelInhibit), PLAIN(1010, InsInhibit), FILETYPES(1011, ConvertFileFormat),
    FILETYPES(1012, ConvertAudFileFormat), PLAIN(1013, DefStillLen),
    {1014, 1014, OP(getSysTime(&STA, &END_)), F5, OP(setSysTime(POS, STA, END_)), 0},
    PLAIN(1015, DSyncMs), START(1016, HwPort), PLAIN(1017, PBEE), PLAIN(1018, ServoRefSelect),
    PLAIN(1019, HeadSelect), PLAIN(1020, ColorFrame), PLAIN(1021, VidRefDisable), PLAIN(1022, PlayCountDelay),
    PLAIN(1023, EmulateEditBumping),
    {1028, 1028, OP(getVideoInputValid(&STA)), F2, FAILED, 0},
    {1029, 1029, OP(getGenlockInputValid(&STA)), F2, FAILED, 0},
    ALONE_PLAIN(1030, SerialEditMode),
    {3000, 3009, OP(getUserData(c)), ALONE, OP(setUserData(c)), 0},
    {10000, 10000, OP(getErrorLog(&POS, &STA, &END_)), F5, OP(setErrorLog(POS, STA, END_, TXT)), 0},
    TEXT(10001, ErrorLogName, F3),
    GET_ONLY_SET(10002, ErrorLogStartMs, F1), GET_ONLY_SET(10003, ErrorLogCurrentMs, F1),
    GET_ONLY_SET(10004, ErrorLogLastChange, F1),
    {10005, 10005, OP(getErrorLogMessage(POS, SPD, &POS, &c->dwSubCmd, &AUD, &VID, &INF, &STA, TXT)),
     0x20 | 0x40 | 0x10000, OP(setErrorLogMessage(STA, TXT)), 0},
    {20000, 20000, OP(getSystemBufferLevel(&POS, &STA, &END_, &INF)), 0x20 | 0x40 | 0x100 | 0x400, NOTHING, 0},
    {20001, 20001, OP(getSystemMemoryUsage(&POS, &STA, &END_)), F5, NOTHING, 0},
    {20002, 20002, OP(getSystemCpuUsage(&POS, &STA, &END_)), F5, NOTHING, 0},
    PLAIN(50000, ProxyMode),
    {50001, 50001, OP(getProxyStatus(&c->dwCmd, &c->dwSubCmd, &POS, &END_, &STA, TXT)), F6 | 0x10000,
     OP(setProxyStatus()), 0},
    {50002, 50002, OP(getGetNextProxy(TXT, &POS, &STA, &END_)), F6, OP(setGetNextProxy(TXT)), 0},
    {50003, 50003, OP(getAddProxy(TXT)), F3, OP(setAddProxy(TXT, STA, END_)), 0},
    TEXT(50004, PromoteProxy, F1), TEXT(50005, RemoveProxy, F1),
    GET_ONLY_SET(50006, ProxyCPUUsage, F1),
    PROXYTEXT(50007, TransferToArchive), PROXYTEXT(50008, TransferFromArchive),
    ARCHIVE(50009, NextArchiveClip), ARCHIVE(50010, NextTransferToArchiveClip),
    ARCHIVE(50011, NextTransferFromArchiveClip),
    {60000, 60000, OP(getZorvoVersion(TXT)), F3, OP(setZorvoVersion()), 0},
    {60001, 60001, OP(getMEVersion(TXT)), F3, OP(setMEVersion()), 0},
    {60002, 60002, OP(getZorvoType(TXT)), F3, OP(setZorvoType()), 0},
    {60003, 60003, OP(getZorvoChannelType(TXT)), F3, OP(setZorvoChannelType()), 0},
    {60004, 60004, OP(getZorvoChannelName(TXT, POS)), F3, OP(setZorvoChannelName(TXT)), 0},
    {64000, 64000, OP(getMonitor(&POS, &END_, &STA, &c->dwSubCmd)), F5 | 0x10000,
     OP(setMonitor(POS, END_, STA, 64000)), 0},
    {64001, 64001, OP(getMonitorHwnds(&POS, &END_, &STA)), F5, OP(setMonitorHwnds(POS, END_, STA)), 0},
    {64002, 64002, OP(getMonitorDisplay(&POS)), F1, OP(setMonitorDisplay(POS)), 0},
    {64003, 64003, OP(getMonitorGrab(POS, TXT)), F3, OP(setMonitorGrab(POS, TXT)), 0},
    {64004, 64004, OP(getUtilityMonitorDraw()), F3, OP(setUtilityMonitorDraw(POS)), 0},
    {64005, 64005, OP(getUtilityMonitorDrawSetup()), F3, OP(setUtilityMonitorDrawSetup(POS)), 0},
    {64250, 64250, OP(getDirGetList(TXT, TXT)), F3 | 0x10000, OP(setDirGetList()), 0},
    {64251, 64251, OP(getDirGetInfo(c)), F6 | 0x10000, OP(setDirGetInfo()), 0},
    {64252, 64252, OP(getDirGetFileInfo(c)), F6 | 0x10000, OP(setDirGetFileInfo()), 0},
    {64253, 64253, OP(getDirGetFileGrab(c)), F6 | 0x10000, OP(setDirGetFileGrab()), 0},
    {64256, 64261, OP(get3DDisplaySettings(c)), ALONE, OP(set3DDisplaySettings(c)), 0},
    ALONE_PLAIN(64265, AvailableChannels),
    {65536, 65536, OP(getChannelsExist(&VID, &AUD, &INF)), F7 | 0x10000, OP(setChannelsExist(VID, AUD, INF)), 0},
    {65537, 65537, EX(c->dwCmd == MCMD_GET_VALUE ? s.getClipMode(TXT) : s.getClipModeSupported(POS)), F3,
     OP(setClipMode(POS)), 0},
    PLAIN(65538, RecOffset),
    {65539, 65539, OP(getChanCapabilities()), F1, OP(setChanCapabilities(POS)), 0},
    BLOCK(65540, LastChangeMs, F1),
    {65541, 65541, GetGpiIn, F7, OP(setGPIIn(VID, AUD, INF)), 0},
    {65542, 65542, OP(getGPIOut(&VID, &AUD, &INF)), F7, OP(setGPIOut(VID, AUD, INF)), 0},
    BLOCK(65543, CurrentMs, F1), PLAIN(65544, ClipModePreroll),
    {65545, 65545, OP(getClipModeBackup()), F1, OP(setClipModeBackUp(POS, STA)), 0},
    GET_ONLY_SET(100000, SaveCurrent, F3),
    LOADSPACE(100001, LoadClipSpace, false), LOADSPACE(100002, LoadTCSpace, false),
    LOADSPACE(100003, LoadFilmSpace, false), LOADSPACE(100004, LoadEditSpace, true),
    {100005, 100005, FAILED, ALONE, OP(setSaveClipSpaceToDisk(TXT)), 0},
    {100006, 100006, FAILED, ALONE, OP(setSaveTCSpaceToDisk(TXT)), 0},
    {900000, 900000, OP(getUserLogIn(TXT)), F3, SetUserLogIn, 0},
    GET_ONLY_SET(900001, UserLastChangeMs, F1),
    {900002, 900002, EX(s.getUserList(POS, TXT, NextText(c, TXT), &STA)), F3, OP(setUserList()), 0},
    {900003, 900003, OP(getUserAdd()), F1, EX(s.setUserAdd(TXT, NextText(c, TXT), POS)), 0},
    {900004, 900004, OP(getUserDel()), F1, OP(setUserDel(TXT)), 0},
    {900005, 900005, OP(getUserRights(TXT)), F1, OP(setUserRights(TXT, &POS)), 0},
    {900006, 900006, OP(getUserPassword()), F1, OP(setUserPassword(TXT)), 0},
    {1000000, 1000000, GetPicon, ALONE, SetPicon, 0},
    {1000001, 1000001, OP(getPreviewJPEG(TXT, POS)), F1, FAILED, 0},
    TEXT(1000002, ImageDirectory, F1),
    {1000004, 1000004, OP(getRawFrame(POS, BYTES)), F1, OP(setRawFrame(POS, BYTES)), 0},
    {1000005, 1000005, OP(getPreallocateEditFile(&POS, &STA, &END_, TXT)), F1,
     OP(setPreallocateEditFile(POS, STA, END_, TXT)), 0},
    {1000006, 1000006, NOTHING, ALONE, OP(CreateEditFile(POS, STA, END_, TXT)), 0},
    {1000007, 1000007, OP(getPreviewFrame(STA, END_, c->lSpeed, BYTES)), F1, OP(setPreviewFrame(POS, BYTES)), 0},
    {1000008, 1000008, OP(getCurrentFrame(STA, END_, c->lSpeed, BYTES)), F1, OP(setCurrentFrame(POS, BYTES)), 0},
    BLOCK(1100000, ZorvoService, ALONE), BLOCK(1100001, InsertQueue, ALONE), BLOCK(1100002, XlatQueue, ALONE),
    BLOCK(1100003, XMLRateScale, ALONE), BLOCK(1100004, XMLFileProperties, ALONE),
    ALONE_PLAIN(1100006, ApplicationID), ALONE_PLAIN(1100007, InlayEnable),
    {1100008, 1100008, OP(getInlayFile(TXT)), ALONE, OP(setInlayFile(TXT9)), 0},
    {1100009, 1100009, OP(getInlaySourceArea(&STA, &END_, PSPD)), ALONE,
     OP(setInlaySourceArea(POS, END_, STA, SPD)), 0},
    {1100010, 1100010, OP(getInlayDestinationArea(&STA, &END_, PSPD)), ALONE,
     OP(setInlayDestinationArea(POS, END_, STA, SPD)), 0},
    ALONE_PLAIN(1100011, InlayOffset), ALONE_PLAIN(1100012, InlayTcType),
    {1100013, 1100013, OP(getExportProgress(&STA, &END_)), ALONE,
     OP(setExportClip(STA, END_, POS, SPD, TXT9, (c->dwFlags & 1) != 0, VID, AUD, (c->dwFlags >> 14) & 1,
                      (c->dwFlags >> 19) & 1)),
     0},
    {1100014, 1100014, OP(getExportDirectory(TXT9)), ALONE, OP(setExportDirectory(TXT9)), 0},
    {1100015, 1100015, NOTHING, ALONE, OP(setExportAudioSource(TXT9)), 0},
    {1100016, 1100016, OP(getExportFileName(TXT9)), ALONE, OP(setExportFileName(TXT9)), 0},
    {1100017, 1100017, OP(getExportProfileName(TXT9)), ALONE, OP(setExportProfileName(TXT9)), 0},
    ALONE_PLAIN(1100020, FileUpdateFrames),
    {2147418114u, 2147418114u, NOTHING, ALONE, OP(setCleanRecordWipeDrive(STA, END_, POS)), 0},
};

const ValueRow* FindValueRow(uint32_t number) {
    const ValueRow* end = std::end(kRows);
    const ValueRow* row = std::lower_bound(std::begin(kRows), end, number,
                                           [](const ValueRow& r, uint32_t n) { return r.last < n; });
    return row != end && row->first <= number ? row : nullptr;
}

}  // namespace


uint32_t CZorvoSettings::ValueCmd(MEDIACMD* c) {
    if (!(c->dwFlags & 0x20)) VID = AUD = INF = QB_FAIL;
    m_lastCmd[0] = c->dwCmd;
    m_lastCmd[1] = POS;
    m_lastCmd[2] = STA;
    m_lastCmd[3] = END_;
    const bool set = c->dwCmd == MCMD_SET_VALUE;
    const ValueRow* row = FindValueRow(c->dwSubCmd);
    if (!row) return set ? setDefault(c) : getDefault(c);
    uint32_t r;
    if (set) {
        r = row->set(*this, c);
        if (!(row->setForm & KEEP)) POS = r;
    } else {
        r = row->get(*this, c);
        if (!(row->getForm & KEEP)) POS = r;
        if (row->getForm & MARKS) c->dwFlags = (c->dwFlags & ~RELATIVE) | (row->getForm & MARKS);
    }
    if (m_lastCmd[0] == MCMD_VALUE_SUPPORTED) {
        r = r != QB_FAIL ? 1 : 0;
    } else if (c->dwCmd == MCMD_GET_VALUE && r == QB_FAIL) {
        c->dwFlags = 0;
        STA = END_ = QB_FAIL;
        c->arData[0] = 0;
    }
    if (((c->dwSubCmd >= 905 && c->dwSubCmd <= 909) || (c->dwSubCmd >= 700 && c->dwSubCmd <= 719)) &&
        m_mpegAllowSettings == 0)
        STA = END_ = r;
    if (c->dwBlockSize == 0) c->dwBlockSize = sizeof(MEDIACMD);
    return r;
}

bool ZorvoValueCommandKnown(uint32_t number) { return FindValueRow(number) != nullptr; }

std::vector<std::pair<uint32_t, uint32_t>> ZorvoValueCommandRuns() {
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (const ValueRow& r : kRows) runs.emplace_back(r.first, r.last);
    return runs;
}
