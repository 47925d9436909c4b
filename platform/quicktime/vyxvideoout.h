// The video-output calls of the media framework and its base video-output
// component 'vout'/'base', to which a video-output component delegates: the
// client name, the display mode asked for, Begin/End (one client at a time),
// the echo port and a graphics world over the memory selector 13 reports.
#pragma once

#include "vyxatoms.h"
#include "vyxicm.h"
#include "vyxqttime.h"

typedef ComponentInstance QTVideoOutputComponent;
typedef void* CTabHandle;

enum : int16_t {
  kQTVideoOutputGetDisplayModeListSelect = 1,
  kQTVideoOutputGetCurrentClientNameSelect = 2,
  kQTVideoOutputSetClientNameSelect = 3,
  kQTVideoOutputGetClientNameSelect = 4,
  kQTVideoOutputBeginSelect = 5,
  kQTVideoOutputEndSelect = 6,
  kQTVideoOutputSetDisplayModeSelect = 7,
  kQTVideoOutputGetDisplayModeSelect = 8,
  kQTVideoOutputCustomConfigureDisplaySelect = 9,
  kQTVideoOutputSaveStateSelect = 10,
  kQTVideoOutputRestoreStateSelect = 11,
  kQTVideoOutputGetGWorldSelect = 12,
  kQTVideoOutputGetGWorldParametersSelect = 13,
  kQTVideoOutputGetIndSoundOutputSelect = 14,
  kQTVideoOutputGetClockSelect = 15,
  kQTVideoOutputSetEchoPortSelect = 16,
  kQTVideoOutputGetIndImageDecompressorSelect = 17,
  kQTVideoOutputBaseSetEchoPortSelect = 18,
};

enum : int32_t {
  videoOutputInUseErr = -2090,
};

enum : OSType {
  QTVideoOutputComponentType = VyxFourCC("vout"),
  QTVideoOutputComponentBaseSubType = VyxFourCC("base"),
};

// Sends a call whose parameter words are stored as given: words[0] is
// params[0] (the private selectors that keep their first argument first).
ComponentResult VyxCallComponentWords(ComponentInstance ci, int16_t selector, const intptr_t* words, int n);

ComponentResult QTVideoOutputGetDisplayModeList(QTVideoOutputComponent vo, QTAtomContainer* outDisplayModeList);
ComponentResult QTVideoOutputGetCurrentClientName(QTVideoOutputComponent vo, Str255 name);
ComponentResult QTVideoOutputSetClientName(QTVideoOutputComponent vo, const unsigned char* name);
ComponentResult QTVideoOutputGetClientName(QTVideoOutputComponent vo, Str255 name);
ComponentResult QTVideoOutputBegin(QTVideoOutputComponent vo);
ComponentResult QTVideoOutputEnd(QTVideoOutputComponent vo);
ComponentResult QTVideoOutputSetDisplayMode(QTVideoOutputComponent vo, long displayModeID);
ComponentResult QTVideoOutputGetDisplayMode(QTVideoOutputComponent vo, long* displayModeID);
ComponentResult QTVideoOutputSaveState(QTVideoOutputComponent vo, QTAtomContainer* state);
ComponentResult QTVideoOutputRestoreState(QTVideoOutputComponent vo, QTAtomContainer state);
ComponentResult QTVideoOutputGetGWorld(QTVideoOutputComponent vo, GWorldPtr* gw);
ComponentResult QTVideoOutputGetGWorldParameters(QTVideoOutputComponent vo, Ptr* baseAddr, long* rowBytes,
                                                 CTabHandle* colorTable);
ComponentResult QTVideoOutputGetIndSoundOutput(QTVideoOutputComponent vo, long index, Component* outputComponent);
ComponentResult QTVideoOutputGetClock(QTVideoOutputComponent vo, ComponentInstance* clock);
ComponentResult QTVideoOutputSetEchoPort(QTVideoOutputComponent vo, CGrafPtr echoPort);
ComponentResult QTVideoOutputGetIndImageDecompressor(QTVideoOutputComponent vo, long index, Component* codec);
ComponentResult QTVideoOutputBaseSetEchoPort(QTVideoOutputComponent vo, CGrafPtr echoPort);

// Registers the base component (done by the registry's first use).
void VyxRegisterBaseVideoOutput();

// Timecode definitions and records as the timecode media keeps them.
#pragma pack(push, 2)
struct TimeCodeDef {
  int32_t flags;
  TimeScale fTimeScale;
  int32_t frameDuration;
  uint8_t numFrames;
  uint8_t padding;
};
#pragma pack(pop)
static_assert(sizeof(TimeCodeDef) == 14, "timecode definition");
struct TimeCodeRecord {
  uint8_t hours, minutes, seconds, frames;
};
static_assert(sizeof(TimeCodeRecord) == 4, "timecode record");
