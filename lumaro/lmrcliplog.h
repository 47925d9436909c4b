// The bin's record of a captured or logged clip, built from the capture
// settings and the capture mode's marks, and the checks made before a clip
// is logged.
#pragma once

#include <QVariantMap>

#include "vyxtimebase.h"

#include "lmrcapturesettings.h"

class LmrViewerState;
class QWidget;

namespace LMR {

// Fills the record of the clip just recorded (existing keys are overwritten,
// others kept); its rate is the one the recording gave the media.
void buildClipRecord(LmrViewerState* state, QVariantMap& map);
// The same from a given settings record, at the capture mode's rate.
void buildClipRecord(LmrViewerState* state, CaptureSettings settings, QVariantMap& map);

// Checks the capture folder and the file name, asking the user where needed
// (message boxes parented to the given widget); true with the record filled
// when a clip is to be logged.
bool makeLoggedClip(QWidget* parent, LmrViewerState* state, QVariantMap& map);
bool makeLoggedClip(QWidget* parent, LmrViewerState* state, const CaptureSettings& settings, QVariantMap& map);

// The record's frame rate text of a time base.
QString clipRateText(const VyxTimeBase& timeBase);

}  // namespace LMR
