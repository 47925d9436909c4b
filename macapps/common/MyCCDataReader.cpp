#include "MyCCDataReader.h"

#include <cstring>

namespace {
const OSType kKEYG = VyxFourCC("KEYG");
const OSType kCCCS = VyxFourCC("CCCS");
}  // namespace

MyCCDataReader::MyCCDataReader(ComponentInstance instance) : vout(instance) {
  voutCanOutputCCdata = instance != 0;
}

MyCCDataReader::~MyCCDataReader() { uninstallCallback(); }

bool MyCCDataReader::movieHasCCtrack() const { return false; }

void MyCCDataReader::installCallback() {
  if (voutCanOutputCCdata) SetVoutCCcallback(vout, &MyCCDataReader::MyGetCCDataProc, this);
}

void MyCCDataReader::uninstallCallback() {
  if (voutCanOutputCCdata) SetVoutCCcallback(vout, nullptr, nullptr);
}

OSErr MyCCDataReader::SetVoutCCcallback(ComponentInstance instance, MyCCDataProc callback, void* refcon) {
  // The callback pointer, then the reference constant.
  void* value[2] = {reinterpret_cast<void*>(callback), refcon};
  return OSErr(QTSetComponentProperty(instance, kKEYG, kCCCS, sizeof value, value));
}

void MyCCDataReader::MyGetCCDataProc(ICMFrameTimeRecord* frameTime, CCParams* params, void* refcon) {
  if (refcon) static_cast<MyCCDataReader*>(refcon)->getCCDataWithTime(frameTime, params);
}

void MyCCDataReader::getCCDataWithTime(ICMFrameTimeRecord*, CCParams* params) {
  if (params) params->valid = 0;
}
