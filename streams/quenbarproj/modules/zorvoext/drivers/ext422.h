// The Sony 9-pin RS-422 driver: the engine's one concrete deck channel.
#pragma once

#include "zorvoext.h"

#include <cstdint>

// Declares the engine's channel for a deck driven by 9-pin serial frames. CExt422 carries out the
// calls it overrides from CExt by patching its own copies of the command templates and passing
// them to m_sendCmd, which adds the checksum, writes the frame and reads the reply. Engine
// commands come in through SetMode, which picks a transport, clip or edit method. Getters such as
// getLocal answer from status bytes kept in the object, while setters such as setPBEE send a frame
// at once. Command names and template bytes come from one list, so an enum value is also the index
// of its template.
enum Ext422Cmd : int {
#define EXT422_TEMPLATE(name, b0, b1, d0) name,
#include "ext422cmds.def"
#undef EXT422_TEMPLATE
    // The list entries are numbered from 0, so this equals their number and sizes both the shared
    // table and a channel's copies. A new command belongs in the list, not behind this value.
    EXT422_CMD_COUNT
};

// Extended frames of HDCAM SR decks.
enum Ext422SrCmd : int {
    cmdSRDeviceType,
    cmdSRDriveStatusSense,
    cmdSRFileListSort,
    cmdSRFileListSortResultSense,
    cmdSRFileInfoPrep,
    cmdSRFileInfoSense,
    cmdSROpenPlay,
    cmdSRStop,
    cmdSRClose,
    cmdSRPlay,
    cmdSRVar,
    cmdSRShuttle,
    cmdSRCue,
    cmdSRModeSelect,
    cmdSRStreamCommand,
    cmdSRPortStatusSense,
    cmdSRTimeCodeSense,
    cmdSRStorageInfoSense,
    cmdSRFileTransferStatusSense,
    EXT422_SR_COUNT
};
constexpr size_t EXT422_SR_ROOM = 32;

// Room of one frame: 18 bytes at most, kept at a round size.
constexpr size_t EXT422_FRAME_ROOM = 24;
// m_sendCmd copies a whole reply, at most 15 data bytes plus 3, without knowing the size of the
// caller's buffer. A reply buffer therefore needs 18 bytes or more, and this constant gives that
// with room to spare.
constexpr size_t EXT422_REPLY_ROOM = 261;

// The stored form of a template (byte 0, byte 1, first data byte).
struct Ext422Template {
    // The enum name as text, made from the same list entry.
    const char* name;
    // The low four bits of byte 0 count the data bytes and so fix the frame length: 0x44 means 4
    // data bytes, 7 bytes with the two command bytes and the checksum.
    uint8_t bytes[3];
};
const Ext422Template* Ext422Templates();
// The index is not checked and has to lie between 0 and EXT422_CMD_COUNT - 1.
inline const uint8_t* kTemplatesBytes(int i) { return Ext422Templates()[i].bytes; }

// The driver's status and warning lines in the error log.
void Ext422Status(const char* text);
void Ext422Warn(const char* text);

// Engine speed of protocol speed byte N (the shtl table).
int32_t Ext422SpeedTable(int index);

// Deck timecode bytes: BCD, frames first.
constexpr uint32_t EXT422_TC = 0x1200;

// Trace bits of the driver's "Debug" word.
constexpr uint32_t EXT422_TRACE_RX = 0x01000000u;
// A sent frame is traced after its checksum is filled in. The receive bit also covers late,
// refused and broken replies, which carry prefixes of their own.
constexpr uint32_t EXT422_TRACE_TX = 0x02000000u;

// Templates are changed in place and keep their last contents, so a method has to set the header
// and data bytes it depends on before it sends. m_sendCmd holds m_cmdLock for a whole exchange,
// which keeps the reply of one command from being read by another thread's command.
class CExt422 : public CExt {
public:
    explicit CExt422(const char* section);
    ~CExt422() override;

    // ---- framing ----
    // 0 sent and answered, 1 no, short or damaged answer, -1 refused or no frame.
    uint32_t m_sendCmd(uint8_t* command, uint8_t* reply);
    // Sends the channel's copy as it stands, including what an earlier call left in it. With a
    // null reply it returns 0 after the write and reads no answer.
    uint32_t m_sendCmd(Ext422Cmd id, uint8_t* reply) { return m_sendCmd(m_cmd[id], reply); }
    // The channel's own copy of a template.
    uint8_t* Cmd(Ext422Cmd id) { return m_cmd[id]; }
    // Turns the two speed bytes into engine speed: n picks a table entry and fine adds 256ths of
    // the step to the next one. Values of n above 128 count as 128, which keeps the look at entry
    // n + 1 inside the table.
    static int32_t m_convertSpeed(uint8_t n, uint8_t fine);
    // The way back, by binary search in the same table. Normal play, 65520, is entry 64 and gives
    // 0x4000; half speed, 32760, is entry 54 and gives 0x3600. Pass a magnitude, since direction
    // lies in the choice of command and not in the bytes.
    static uint16_t m_convertSpeed(int32_t speed);
    // The caller lends text as scratch room. A row holds 20 bytes at three characters each behind
    // a prefix of at most 7, so 68 characters with the terminator are enough.
    void EXTTRACEBYTES(char* text, const char* prefix, const uint8_t* bytes, uint32_t count);

    // ---- HDCAM SR extended frames ----
    // -1 for no frame, 0 written without a reply buffer, otherwise 1.
    uint32_t m_sendSRCmd(uint8_t* frame, uint8_t* reply);
    uint8_t* SrCmd(Ext422SrCmd id) { return m_srCmd[id]; }
    uint32_t m_getHDCamSRInfo();
    void EXTSRTRACEBYTES(char* text, const char* prefix, const uint8_t* bytes, uint32_t count);

    // ---- object ----
    uint32_t Open(uint32_t index) override;
    uint32_t Close() override;
    uint32_t getLastChangeMs(MEDIACMD*) override { return m_dwLastChangeMs; }
    // The engine's form of the call lets the deck cue itself first. Passing false for seek leaves
    // more of the work to the control thread.
    uint32_t m_pause(uint32_t position) override { return m_pause(position, true); }
    virtual uint32_t m_pause(uint32_t position, bool seek);
    virtual uint32_t m_SeekOffset() { return QB_FAIL; }
    virtual uint32_t m_delete(char* name);
    // Does nothing here and reports success. SetMode calls it before cue, play and record, so a
    // derived class can switch ports at that point.
    virtual uint32_t m_selectPort(uint32_t) { return 0; }
    virtual uint32_t m_ClipNearEnd();
    virtual uint32_t getClipMode();
    uint32_t Port(uint32_t) { return 0; }
    void m_extThreadCallback() {}

    // ---- device, status and time ----
    uint32_t m_checkDevice(bool quick);
    uint32_t m_getVTRTcType();
    uint32_t m_getVTRInfo();
    uint32_t m_getMode() override;
    uint32_t m_getTime(uint32_t* uncertainty) override;
    uint32_t m_getState(MEDIACMD* cmd) override;
    uint32_t m_getTCUB(uint32_t source) override;
    bool m_isSony();
    bool m_isPanasonic();

    // ---- record and edits ----
    uint32_t m_setEdit(uint32_t video, uint32_t audio, uint32_t info) override;
    uint32_t m_record(uint32_t in, uint32_t out) override;
    uint32_t m_edit(uint32_t in, uint32_t out, uint32_t preview) override;
    uint32_t m_prepRecord(char* name, uint32_t in, uint32_t out) override;
    uint32_t m_preroll(uint32_t frames) override;
    uint32_t m_EditOn() override;
    uint32_t m_EditOff() override;

    // ---- dispatch and transport ----
    uint32_t SetMode(MEDIACMD* cmd) override;
    uint32_t m_play(int32_t speed, uint32_t in, uint32_t out) override;
    uint32_t m_stop(uint32_t position) override;
    uint32_t m_load(char* name, uint32_t in, uint32_t out, uint32_t) override;
    uint32_t m_playDeferred(int32_t speed, uint32_t in, uint32_t out, char* name) override;
    int64_t m_clipList(char* buffer, uint32_t first) override;
    uint32_t m_ChanSelect(MEDIACMD* cmd);
    uint32_t m_transfer(MEDIACMD* cmd);
    uint32_t m_transferFromTape(MEDIACMD* cmd);
    uint32_t m_transferToTape(MEDIACMD* cmd);

    // ---- value overrides ----
    uint32_t getTc() override;
    uint32_t setTc(uint32_t) override { return QB_FAIL; }
    uint32_t getUb() override { return QB_FAIL; }
    uint32_t setUb(uint32_t) override { return QB_FAIL; }
    uint32_t getLtcTc() override;
    uint32_t setLtcTc(uint32_t) override { return QB_FAIL; }
    uint32_t getLtcUb() override { return m_getTCUB(4); }
    uint32_t setLtcUb(uint32_t) override { return setUb(0); }
    uint32_t getVitcTc() override;
    uint32_t setVitcTc(uint32_t v) override { return setLtcTc(v); }
    uint32_t getVitcUb() override { return m_getTCUB(5); }
    uint32_t setVitcUb(uint32_t v) override { return setLtcUb(v); }
    uint32_t getTcSource(uint32_t* mask) override;
    uint32_t setTcSource(uint32_t source) override;
    uint32_t getTcType(uint32_t* mask) override;
    uint32_t setTcType(uint32_t type) override;
    uint32_t getStart(uint32_t*) override { return 0; }
    uint32_t getEnd(uint32_t*) override { return 0; }
    uint32_t getIn() override;
    uint32_t setIn(uint32_t v) override;
    uint32_t getOut() override;
    uint32_t setOut(uint32_t v) override;
    uint32_t getLastOut() override { return 0; }
    uint32_t setLastOut(uint32_t) override { return 0; }
    uint32_t getEditOn() override { return m_dwEditOn; }
    uint32_t setEditOn(uint32_t v) override;
    uint32_t getEditOff() override { return m_dwEditOff; }
    uint32_t setEditOff(uint32_t v) override;
    uint32_t getPreroll() override;
    uint32_t setPreroll(uint32_t seconds) override;
    // The stored value counts thirtieths of a second and the division drops the remainder: 150
    // reads back as 5, 149 as 4.
    uint32_t getPostroll() override { return m_dwPostroll / 30; }
    uint32_t setPostroll(uint32_t seconds) override;
    uint32_t getPlayDelay() override { return m_dwPlayDelay; }
    // The comma stores the value first and then returns 0, not the value.
    uint32_t setPlayDelay(uint32_t v) override { return m_dwPlayDelay = v, 0; }
    uint32_t getAutoMode() override;
    uint32_t setAutoMode(uint32_t m) override;
    uint32_t getAudEdit(uint32_t*) override;
    uint32_t getVidEdit(uint32_t*) override;
    uint32_t setAudEdit(uint32_t a) override;
    uint32_t setVidEdit(uint32_t v) override;
    uint32_t getAudChan() override { return m_dwAudioChannels; }
    uint32_t getChannelsExist(uint32_t* video, uint32_t* audio, uint32_t* info) override;
    uint32_t getEditMode(uint32_t*) override { return m_dwEditMode; }
    uint32_t setEditMode(uint32_t m) override;
    // Reads the status bytes as last stored and sends nothing, so the answer is as old as they
    // are.
    uint32_t getLocal() override { return m_status[0] & 0x01; }
    uint32_t getRecInhibit() override;
    uint32_t setRecInhibit(uint32_t v) override;
    // This setter and its neighbours built on SendByte pass on the low eight bits only: 0x101
    // reaches the deck as 1.
    uint32_t setPBEE(uint32_t v) override { return SendByte(cmdTapeAutoSelect, uint8_t(v)); }
    uint32_t setServoRefSelect(uint32_t v) override { return SendByte(cmdServoRefSelect, uint8_t(v)); }
    uint32_t setHeadSelect(uint32_t v) override { return SendByte(cmdHeadSelect, uint8_t(v)); }
    uint32_t setColorFrame(uint32_t v) override { return SendByte(cmdColorFrameSelect, uint8_t(v)); }
    uint32_t setVidRefDisable(uint32_t v) override;
    uint32_t setVidInSelect(uint32_t input, uint32_t kind) override;
    uint32_t getVidOutSubCarrier(uint32_t, uint32_t*, uint32_t*) override;
    uint32_t setVidOutSubCarrier(uint32_t, uint32_t value) override;
    uint32_t setCompRateRatio(uint32_t r) override;
    uint32_t setCompRateSize(uint32_t n) override;
    uint32_t getSysTime(uint32_t* ms, uint32_t*) override;
    uint32_t getSignalFormat(uint32_t* kind, char*) override;
    uint32_t getVtrType(char* text) override;
    uint32_t getZorvoVersion(char* text) override;
    uint32_t getMEVersion(char* text) override;
    uint32_t getZorvoType(char* text) override;
    uint32_t getZorvoChannelName(char* text, uint32_t) override;
    uint32_t getZorvoChannelType(char* text) override;
    uint32_t getAudInSelect(uint32_t, uint32_t* v) override;
    uint32_t getAudOutSelect(uint32_t, uint32_t* v) override;
    uint32_t getAudInLtcChannel(uint32_t*) override { return 0; }
    uint32_t getAudOutLtcChannel(uint32_t*) override { return 0; }
    uint32_t getGetNextClip(char* text, MEDIACMD* cmd) override;
    uint32_t getFirstClip(char* text, MEDIACMD* cmd) override;
    uint32_t getNextClip(char* text, MEDIACMD* cmd) override;
    uint32_t getClipInfo(char* text, MEDIACMD* cmd) override;
    // The text buffer is left untouched. The call goes to the virtual form without arguments, so
    // overriding that one changes both.
    uint32_t getClipMode(char*) override { return getClipMode(); }
    uint32_t setClipMode(uint32_t m) override;

    // Views for tests and the value commands.
    const uint8_t* StatusBytes() const { return m_status; }
    uint16_t DeviceType() const { return m_wDeviceType; }
    uint32_t LineErrors() const { return m_dwLineErrors; }
    uint32_t MaxLineErrors() const { return m_dwMaxLineErrors; }
    bool Online() const { return m_bOnline; }
    uint32_t TcType() const { return m_tcType; }
    uint32_t FrameUs() const { return m_dwFrameUs; }
    // Forgets the process-wide device check state.
    static void ResetCheckState();

protected:
    uint32_t SendByte(Ext422Cmd id, uint8_t value);
    uint32_t SendTc(Ext422Cmd id, uint32_t frame, uint8_t* reply);
    void DropInput(uint32_t count);
    void LineError();
    uint32_t PollModes(uint32_t mode);
    void QueueJob(int index, uint32_t state, int64_t speed, uint32_t target, uint32_t end, int64_t count,
                  uint32_t flag = 0, uint64_t value = 0, bool last = true);
    void SetStatusMode(uint32_t mode);
    uint32_t ReplyFrames(const uint8_t* reply, uint32_t flags);
    void SeekLog(uint32_t position);
    uint32_t SeekToTc(uint32_t position);
    bool EditPresetSense(uint8_t* reply);
    uint32_t SelectEdit(uint32_t video, uint32_t audio);

    void ResetSrTemplates();

    // Working copies, one row per command. A row has to hold the largest frame with its checksum,
    // 18 bytes, because m_sendCmd writes the sum behind the data.
    uint8_t m_cmd[EXT422_CMD_COUNT][EXT422_FRAME_ROOM];
    uint8_t m_srCmd[EXT422_SR_COUNT][EXT422_SR_ROOM];
    uint8_t m_bDisableProlink = 1, m_bDisableLouth = 0, m_bDisableOdetics = 0;
    uint32_t m_dwDisableAutoEdit = 0;
    uint32_t m_dwEditFrames = 8;
    // At 2, m_record sends another edit preset and also presets the deck's timecode from the in
    // point.
    uint32_t m_dwEditMode = 1;
    uint32_t m_dwUseVtrEditPreset = 0;
    uint16_t m_wDeviceType = 0x2025;
    uint32_t m_dwMaxLineErrors = 13;
    uint32_t m_dwLineErrors = 14;
    uint32_t m_dwStatusPolls = 0;
    uint32_t m_dwLastTimeRead = 0xFFFFFFFFu;
    // Stamped by m_sendCmd just before it writes a frame, and again when it repeats a refused one.
    uint32_t m_dwLastSendMs = 0xFFFFFFFFu;
    uint32_t m_dwLastTcChangeMs = 0xFFFFFFFFu;
    // Bits read by the transport and edit code: in byte 3, 0x01 and 0x02 say that an in or out
    // point is set and 0x80 that auto mode is on; in byte 5, the low five bits hold the edit
    // selection.
    uint8_t m_status[16] = {}, m_prevStatus[16] = {};
    uint32_t m_dwDebug = 0;
    // Eight characters of clip name and a terminator. m_playDeferred fills this and the two points
    // below after the deck has taken both preset frames.
    char m_deferredClip[9] = {};
    uint32_t m_dwDeferredIn = 0xFFFFFFFFu, m_dwDeferredOut = 0xFFFFFFFFu;
    uint32_t m_dwLastChangeMs = 0;
    bool m_bOnline = false;
    // Both start out hopeful. m_play clears m_bVarSpeed when the deck refuses a variable speed
    // frame and uses shuttle frames from then on; an eject sets both again.
    bool m_bVarSpeed = true, m_bSpeedSense = true;
    uint8_t m_bClipCapable = 1;
    // Gates m_load, lets m_play hand a bounded play to the deck, and makes m_record send a plain
    // record command.
    bool m_bClipCommands = true;
    // Shared scratch text for status lines, overwritten by the next message.
    char m_text[EXT422_REPLY_ROOM] = {};
    // Frame-edge estimate.
    uint32_t m_dwLastSteadyMs = 0;
    uint32_t m_dwBestHalfWindow = 0xFFFFFFFFu;
    uint64_t m_qwLastEdgeUs = 0, m_qwPrevEstimateUs = 0;
};
