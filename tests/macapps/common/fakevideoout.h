// A stand-in video-output component 'vout'/'FAKE'/'VyxV' that answers the
// calls the tools make from a display-mode list the test builds, and records
// what it was asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vyxatoms.h"
#include "vyxicm.h"
#include "vyxvideoout.h"

namespace fakevo {

const OSType kSubType = VyxFourCC("FAKE");
const OSType kMaker = VyxFourCC("VyxV");

struct Mode {
  int32_t width, height;
  Fixed refresh;
  std::vector<std::string> decompressors;
  std::string name;
};

struct State {
  std::vector<Mode> modes;
  bool listFails = false;
  bool noList = false;
  int32_t beginError = 0;
  int32_t gworldError = 0;
  std::vector<int16_t> canDo{12, 14, 15, 16, 257, 258, 259, 262, 537};
  Component soundOutput = 0;
  ComponentInstance clock = 0;
  // What it was asked, in order ("name VyxTV", "mode 3", "begin", ...).
  std::vector<std::string> calls;
  std::string clientName;
  long displayMode = 0;
  bool begun = false;
  CGrafPtr echoPort = nullptr;
  bool timecodeSet = false;
  TimeCodeDef def{};
  TimeCodeRecord rec{};
  int keyerMode = -1;
  long keyerFade = 0;
  int keyerInput = 0;
  uint32_t graphicInfo[8] = {};
  const void* graphicData = nullptr;
  unsigned long frameTime[4] = {0, 0, 0, 0};
  void* captionWords[2] = {nullptr, nullptr};
  int captionSets = 0;
};

// Registers the component once; the state is shared by its instances.
Component Register();
State& Get();
void Reset();

// A display-mode list as the video output publishes it.
QTAtomContainer BuildList(const std::vector<Mode>& modes);

}  // namespace fakevo
