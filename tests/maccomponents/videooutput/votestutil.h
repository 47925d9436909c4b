// The video output on a simulated device: the muxer of the device (or a
// test's muxer with some answers changed) registered in this process, the
// video-output component registered beside it, and a stepped driver clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "decompressrecord.h"
#include "simclock.h"
#include "simmodels.h"
#include "simregs.h"
#include "videooutput.h"
#include "vyxmuxer.h"

namespace votest {

using QLW::Brisa::DecompressRecord;
using QLW::Mux::Brisa::Muxer;
using QLW::VO::Brisa::VideoOutput;

// Gives -1 for an unknown device. MakeMuxer casts the result to uint16_t, so its deviceID has to
// be one of the simulator's models.
inline int IndexOf(uint32_t deviceID) {
  uint32_t count = 0;
  const vyxsim::SimModel* models = vyxsim::Models(&count);
  for (uint32_t i = 0; i < count; ++i)
    if (models[i].deviceID == deviceID) return int(i);
  return -1;
}

// A muxer whose answers a test may change.
class TestMuxer : public Muxer {
public:
  explicit TestMuxer(uint16_t index) : Muxer(index) {}
  // A negative acquireAnswer means no override, so 0 can be imposed as an answer; for startAnswer
  // and setSettingsAnswer it is 0 that means no override.
  int32_t AcquireStream(uint32_t x) override { return acquireAnswer >= 0 ? acquireAnswer : Muxer::AcquireStream(x); }
  int32_t StartStream(uint32_t s) override {
    if (startThrows) throw 1;
    return startAnswer != 0 ? startAnswer : Muxer::StartStream(s);
  }
  int32_t SetSettings(uint32_t s, uint32_t x, const QLW::Brisa::Settings* settings) override {
    // Counted before an answer is chosen, so refused calls count too. With the default fields the
    // call reports success and passes no settings to the simulated device.
    ++setSettingsCalls;
    if (setSettingsAnswer != 0) return setSettingsAnswer;
    return applySettings ? Muxer::SetSettings(s, x, settings) : 0;
  }
  bool CanDoVideoFormat(int32_t rate, int32_t geometry, int32_t format, int32_t standard, int32_t flag) override {
    queries.push_back({rate, geometry, format, standard, flag});
    return Muxer::CanDoVideoFormat(rate, geometry, format, standard, flag);
  }
  bool GetBoardCapability56() override {
    asked56 = true;
    return Muxer::GetBoardCapability56();
  }
  bool CanDoCodec(uint32_t code, uint32_t x) override {
    codecQuestions.push_back(code);
    return Muxer::CanDoCodec(code, x);
  }
  const char* GetDeviceName() override {
    ++nameQuestions;
    return Muxer::GetDeviceName();
  }

  struct Query {
    int32_t rate, geometry, format, standard, flag;
  };
  int32_t acquireAnswer = -1;
  int32_t startAnswer = 0;
  bool startThrows = false;
  int32_t setSettingsAnswer = 0;
  bool applySettings = false;  // to the simulated device
  int setSettingsCalls = 0;
  bool asked56 = false;
  int nameQuestions = 0;
  std::vector<Query> queries;
  std::vector<uint32_t> codecQuestions;
};

class VideoOutputTest : public ::testing::Test {
protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, which is why that checks vo
  // before closing it.
  void SetUp() override {
    vyxsim::SetClock(&clock);
    uint32_t count = 0;
    simtest::ModelDevice first;
    first.deviceID = vyxsim::Models(&count)[0].deviceID;
    ASSERT_TRUE(simtest::SetInputs(first));
    VyxSetProcessIdentity(VyxFourCC("APPL"), VyxFourCC("test"), "votest");
  }
  // The component is closed while its muxer is still registered. The clock is taken out last
  // because the simulator was given a pointer into this fixture, which is about to be destroyed.
  void TearDown() override {
    if (vo) CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
    vyxsim::SetClock(nullptr);
  }

  // Registers a muxer of the model's device; the test configures it before
  // the video output opens.
  TestMuxer& MakeMuxer(uint32_t deviceID = DEVICE_ID_PELM4, bool everything = true) {
    auto* m = new TestMuxer(uint16_t(IndexOf(deviceID)));
    if (everything) {
      // Clears all capabilities before granting four, so the order matters, and then installs a
      // filter that says yes to every format. With everything = false the muxer keeps its own
      // answers.
      for (int c = 0; c < QLW::Mux::Brisa::kCapCount; ++c) m->SetCapability(QLW::Mux::Brisa::MuxerCapability(c), false);
      m->SetCapability(QLW::Mux::Brisa::kCapBoard97, true);
      m->SetCapability(QLW::Mux::Brisa::kCapBoard98, true);
      m->SetCapability(QLW::Mux::Brisa::kCapBoard56, true);
      m->SetCapability(QLW::Mux::Brisa::kCapRGB10, true);
      m->SetVideoFormatFilter([](int32_t, int32_t, int32_t, int32_t, int32_t) { return true; });
    }
    // With the frame thread off, a test calls FrameNew and FrameComplete itself at the points it
    // chooses.
    m->SetFrameThreadEnabled(false);
    m->SetLogLevel(7);
    VyxRegisterMuxer(m);
    muxer = m;
    return *m;
  }

  // The host identity is set before the component opens and replaces the one from SetUp.
  ComponentResult Open(OSType host = VyxFourCC("test")) {
    VyxSetProcessIdentity(VyxFourCC("APPL"), host, "votest");
    QLW::VO::Brisa::RegisterVideoOutput();
    const ComponentDescription cd{VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
    Component c = FindNextComponent(0, &cd);
    return OpenAComponent(c, &vo);
  }
  // Usable only between a successful Open and the close in TearDown: the component's storage is
  // taken to be the VideoOutput itself.
  VideoOutput& Object() { return *reinterpret_cast<VideoOutput*>(GetComponentInstanceStorage(vo)); }

  std::vector<std::string> ModeNames() {
    std::vector<std::string> names;
    for (const auto& m : Object().outputInfoList) names.push_back(m.second.name);
    return names;
  }
  // Looks at what TakeLog hands over and drops it on return. Any part of a line matches, so text
  // that varies, such as an address, can be left out.
  bool Logged(const std::string& text) {
    for (const auto& line : muxer->TakeLog())
      if (line.second.find(text) != std::string::npos) return true;
    return false;
  }

  vyxsim::SteppedClock clock;
  TestMuxer* muxer = nullptr;
  ComponentInstance vo = 0;
};

}  // namespace votest
