// Frame-ring commands of the card: each fills one command block for the
// driver; the stop also waits out the current frame and forces the ring off.
#include <cstring>

#include "zkr4card.h"

namespace {

// Channel and side of each ring, by crosspoint value 0-17.
const int8_t kCrosspointChannel[18] = {0, 1, 0, 1, -1, -1, 2, 3, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7};
const bool kCrosspointIsCapture[18] = {false, false, true,  true,  false, false, false, false, true,
                                       true,  false, false, false, false, true,  true,  true,  true};

AUTOCIRCULATE_DATA Command(AUTO_CIRC_COMMAND command, ZKR4Crosspoint crosspoint) {
    AUTOCIRCULATE_DATA data;
    std::memset(&data, 0, sizeof data);
    data.eCommand = command;
    data.crosspoint = crosspoint;
    return data;
}

uint32_t Flag(bool value) { return value ? 1u : 0u; }

// A request whose DMA offset lies beyond its video buffer would make the
// driver read or write outside the caller's memory.
bool TransferRequestSound(const AUTOCIRCULATE_TRANSFER_STRUCT* transfer) {
    if (transfer == nullptr)
        return false;
    return transfer->videoDmaOffset == 0 || transfer->videoBufferSize >= transfer->videoDmaOffset;
}

}  // namespace

bool CZKR4Card::SendAutoCirculate(AUTOCIRCULATE_DATA& command) {
    if (!_boardOpened)
        return false;
    return AutoCirculate(command);
}

bool CZKR4Card::InitAutoCirculate(ZKR4Crosspoint crosspoint, int32_t startFrame, int32_t endFrame, bool withAudio,
                                  bool withRP188, bool fbfChange, bool fboChange, bool withColorCorrect,
                                  bool withVidProc, bool withCustomAnc, bool withLTC, bool audioSystem2) {
    return InitAutoCirculate(crosspoint, startFrame, endFrame, 1,
                             audioSystem2 ? ZKR4AudioSystem(1) : ZKR4AudioSystem(0), withAudio, withRP188,
                             fbfChange, fboChange, withColorCorrect, withVidProc, withCustomAnc, withLTC);
}

bool CZKR4Card::InitAutoCirculate(ZKR4Crosspoint crosspoint, int32_t startFrame, int32_t endFrame,
                                  int32_t channelCount, ZKR4AudioSystem audioSystem, bool withAudio, bool withRP188,
                                  bool fbfChange, bool fboChange, bool withColorCorrect, bool withVidProc,
                                  bool withCustomAnc, bool withLTC) {
    AUTOCIRCULATE_DATA data = Command(eInitAutoCirc, crosspoint);
    data.value1 = startFrame;
    data.value2 = endFrame < 0 ? 10 : endFrame;
    data.value3 = int32_t(audioSystem);
    data.value4 = channelCount;
    data.flag1 = Flag(withAudio);
    data.flag2 = Flag(withRP188);
    data.flag3 = Flag(fbfChange);
    data.flag4 = Flag(fboChange);
    data.flag5 = Flag(withColorCorrect);
    data.flag6 = Flag(withVidProc);
    data.flag7 = Flag(withCustomAnc);
    data.flag8 = Flag(withLTC);
    return SendAutoCirculate(data);
}

bool CZKR4Card::StartAutoCirculate(ZKR4Crosspoint crosspoint, uint64_t startTime) {
    AUTOCIRCULATE_DATA data = Command(startTime == 0 ? eStartAutoCirc : eStartAutoCircAtTime, crosspoint);
    data.value1 = int32_t(uint32_t(startTime >> 32));
    data.value2 = int32_t(uint32_t(startTime & 0xFFFFFFFFu));
    return SendAutoCirculate(data);
}

bool CZKR4Card::StartAutoCirculateAtTime(ZKR4Crosspoint crosspoint, uint64_t startTime) {
    return StartAutoCirculate(crosspoint, startTime);
}

bool CZKR4Card::StopAutoCirculate(ZKR4Crosspoint crosspoint) {
    AUTOCIRCULATE_DATA data = Command(eStopAutoCirc, crosspoint);
    if (!SendAutoCirculate(data))
        return false;
    bool result = false;
    if (crosspoint >= 0 && crosspoint < 18 && kCrosspointChannel[crosspoint] >= 0) {
        ZKR4Channel channel = ZKR4Channel(kCrosspointChannel[crosspoint]);
        result = kCrosspointIsCapture[crosspoint] ? WaitForInputFieldID(ZKR4_FIELD0, channel)
                                                  : WaitForOutputFieldID(ZKR4_FIELD0, channel);
    }
    AUTOCIRCULATE_STATUS_STRUCT status;
    std::memset(&status, 0, sizeof status);
    GetAutoCirculate(crosspoint, &status);
    if (status.state != ZKR4_AUTOCIRCULATE_DISABLED)
        result = AbortAutoCirculate(crosspoint);
    return result;
}

bool CZKR4Card::AbortAutoCirculate(ZKR4Crosspoint crosspoint) {
    AUTOCIRCULATE_DATA data = Command(eAbortAutoCirc, crosspoint);
    return SendAutoCirculate(data);
}

bool CZKR4Card::PauseAutoCirculate(ZKR4Crosspoint crosspoint, bool pause) {
    AUTOCIRCULATE_DATA data = Command(ePauseAutoCirc, crosspoint);
    data.flag1 = Flag(pause);
    return SendAutoCirculate(data);
}

bool CZKR4Card::GetAutoCirculate(ZKR4Crosspoint crosspoint, AUTOCIRCULATE_STATUS_STRUCT* status) {
    if (status == nullptr || !_boardOpened)
        return false;
    status->crosspoint = crosspoint;
    AUTOCIRCULATE_DATA data = Command(eGetAutoCirc, crosspoint);
    data.pointer1 = status;
    return SendAutoCirculate(data);
}

bool CZKR4Card::GetFrameStamp(ZKR4Crosspoint crosspoint, uint32_t frameNumber, FRAME_STAMP_STRUCT* stamp) {
    return SendFrameStamp(eGetFrameStamp, crosspoint, frameNumber, stamp, nullptr);
}

bool CZKR4Card::GetFrameStampEx2(ZKR4Crosspoint crosspoint, uint32_t frameNumber, FRAME_STAMP_STRUCT* stamp,
                                 AUTOCIRCULATE_TASK_STRUCT* taskList) {
    return SendFrameStamp(eGetFrameStampEx2, crosspoint, frameNumber, stamp, taskList);
}

bool CZKR4Card::SendFrameStamp(uint32_t command, ZKR4Crosspoint crosspoint, uint32_t frameNumber,
                               FRAME_STAMP_STRUCT* stamp, AUTOCIRCULATE_TASK_STRUCT* taskList) {
    if (stamp == nullptr || !_boardOpened)
        return false;
    stamp->crosspoint = crosspoint;
    stamp->frame = frameNumber;
    AUTOCIRCULATE_DATA data = Command(AUTO_CIRC_COMMAND(command), crosspoint);
    data.value1 = int32_t(frameNumber);
    data.pointer1 = stamp;
    data.pointer2 = taskList;
    return SendAutoCirculate(data);
}

bool CZKR4Card::FlushAutoCirculate(ZKR4Crosspoint crosspoint) {
    AUTOCIRCULATE_DATA data = Command(eFlushAutoCirculate, crosspoint);
    return SendAutoCirculate(data);
}

bool CZKR4Card::PrerollAutoCirculate(ZKR4Crosspoint crosspoint, int32_t frameCount) {
    AUTOCIRCULATE_DATA data = Command(ePrerollAutoCirculate, crosspoint);
    data.value1 = frameCount;
    return SendAutoCirculate(data);
}

bool CZKR4Card::SetActiveFrameAutoCirculate(ZKR4Crosspoint crosspoint, uint32_t frameNumber) {
    AUTOCIRCULATE_DATA data = Command(eSetActiveFrame, crosspoint);
    data.value1 = int32_t(frameNumber);
    return SendAutoCirculate(data);
}

bool CZKR4Card::TransferWithAutoCirculate(AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                                          AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result) {
    return SendTransfer(eTransferAutoCirculate, transfer, result, nullptr, nullptr);
}

bool CZKR4Card::TransferWithAutoCirculateEx(AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                                            AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result,
                                            ZKR4RoutingTable* routing) {
    return SendTransfer(eTransferAutoCirculateEx, transfer, result, routing, nullptr);
}

bool CZKR4Card::TransferWithAutoCirculateEx2(AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                                             AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result,
                                             ZKR4RoutingTable* routing, AUTOCIRCULATE_TASK_STRUCT* taskList) {
    return SendTransfer(eTransferAutoCirculateEx2, transfer, result, routing, taskList);
}

bool CZKR4Card::SendTransfer(uint32_t command, AUTOCIRCULATE_TRANSFER_STRUCT* transfer,
                             AUTOCIRCULATE_TRANSFER_STATUS_STRUCT* result, ZKR4RoutingTable* routing,
                             AUTOCIRCULATE_TASK_STRUCT* taskList) {
    if (!TransferRequestSound(transfer))
        return false;
    // The ring travels inside the request; the block's crosspoint stays 0.
    AUTOCIRCULATE_DATA data = Command(AUTO_CIRC_COMMAND(command), ZKR4Crosspoint(0));
    data.pointer1 = transfer;
    data.pointer2 = result;
    data.pointer3 = routing;
    data.pointer4 = taskList;
    return SendAutoCirculate(data);
}

bool CZKR4Card::SetAutoCirculateCaptureTask(ZKR4Crosspoint crosspoint, AUTOCIRCULATE_TASK_STRUCT* taskList) {
    AUTOCIRCULATE_DATA data = Command(eSetCaptureTask, crosspoint);
    data.pointer1 = taskList;
    return SendAutoCirculate(data);
}
