// Device modules on the simulated devices, on a stepped clock so that every
// frame wait moves time forward at once: one simulated device per model,
// found by its model's board ID.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "simclock.h"
#include "simmodels.h"
#include "simregs.h"
#include "simuart.h"
#include "streamsdatablip.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "vyxformatzkr4.h"
#include "zkr4card.h"

namespace moduletest {

inline long long Key(StreamsData& record, int key, unsigned int index = ~0u) {
  long long value = -99;
  if (index == ~0u) record.QueryType(key, value);
  else record.QueryType(key, value, index);
  return value;
}

inline long long Framework(ZKR4VideoFormat format) { return VyxVideoFormatZkr4(format).Query(); }

class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    vyxsim::SetClock(&clock);
    // Installs one device per model; a model's device index is its place
    // among the models.
    simtest::ModelDevice first;
    first.deviceID = vyxsim::Models(&modelCount)[0].deviceID;
    ASSERT_TRUE(simtest::SetInputs(first));
  }
  void TearDown() override { vyxsim::SetClock(nullptr); }

  static int IndexOf(uint32_t deviceID) {
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    for (uint32_t i = 0; i < count; ++i)
      if (models[i].deviceID == deviceID) return int(i);
    return -1;
  }
  // Input 1 of the model's device carries the format.
  static void Feed(uint32_t deviceID, ZKR4VideoFormat format) {
    simtest::ModelDevice device;
    device.deviceID = deviceID;
    device.sdiInputs = {uint32_t(format)};
    ASSERT_TRUE(simtest::SetInputs(device));
  }
  static StreamsDataDevice Record(uint32_t deviceID, long long code, long long direction, long long options,
                                  ZKR4VideoFormat format) {
    StreamsDataDevice record;
    record.SetType(1, (long long)IndexOf(deviceID));
    record.SetType(3, code);
    record.SetType(4, direction);
    record.SetType(5, options);
    record.SetType(7, Framework(format));
    return record;
  }
  static StreamsErr Command(StreamsDevice& module, long long command) {
    StreamsDataControl control(1, command);
    return module.Write(control);
  }

  // A card of the test's own on a model's device, beside the module's.
  void Probe(uint32_t deviceID) { ASSERT_TRUE(probe.Open(uint16_t(IndexOf(deviceID)))); }
  AUTOCIRCULATE_STATUS_STRUCT Ring(ZKR4Crosspoint crosspoint) {
    AUTOCIRCULATE_STATUS_STRUCT status;
    std::memset(&status, 0, sizeof status);
    EXPECT_TRUE(probe.GetAutoCirculate(crosspoint, &status));
    return status;
  }

  vyxsim::SteppedClock clock;
  uint32_t modelCount = 0;
  CZKR4Card probe;
};

// The far end of RS-422 port 1: keeps what the device sends.
struct Deck : vyxsim::UartPeer {
  std::vector<uint8_t> sent;
  std::vector<uint8_t> Transmitted(const std::string&, uint32_t port, uint8_t byte) override {
    if (port == 0) sent.push_back(byte);
    return {};
  }
};

const long long kLuma = 0x4C554D41;  // "LUMA"
const long long kAuto = 0x6175746F;  // "auto"

}  // namespace moduletest
