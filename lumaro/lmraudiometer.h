// Levels of one audio block, as they travel from the video screen to the
// meters through a queued signal.
#pragma once

#include <QMetaType>

#include <cstdint>

struct AudioMeterData {
  int32_t count = 0;
  float level[16] = {};
};
Q_DECLARE_METATYPE(AudioMeterData)
