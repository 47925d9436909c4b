// The capture set-up's settings as a record, and the device formats a
// capture codec asks for.
#pragma once

#include "lmrcapturesettings.h"
#include "streamsvyx.h"
#include "vyxvideoformat.h"

class LmrCaptureSetup {
public:
  // Fills the record from the settings store (group "capture").
  static void getCaptureSettings(LMR::CaptureSettings* settings);
  static Vyx_VideoFormat getPreferredHwVideoFormat(unsigned int fourcc);
  static Vyx_PixelFormat getPreferredHwPixelFormat(unsigned int fourcc, Vyx_PixelFormat current);
  static int getFramePerVertical(unsigned int fourcc);
};
