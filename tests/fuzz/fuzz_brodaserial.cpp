// Deck answers of any shape reaching the older card's serial deck control
// through a simulated device's UART: the input is a run of answers, each a
// length byte and that many bytes, and each command block the control sends
// is answered with the next one. The simulated driver runs on a stepped
// clock and the control's sleeps are wrapped by the link, so nothing waits.
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "brodaserialcontrol.h"
#include "fuzzhome.h"
#include "simclock.h"
#include "simuart.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"

extern "C" int __wrap_nanosleep(const struct timespec*, struct timespec*) { return 0; }

namespace {

class Deck : public vyxsim::UartPeer {
public:
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;

  std::vector<uint8_t> Transmitted(const std::string&, uint32_t, uint8_t byte) override {
    // A block is a count byte's low nibble of data bytes, two more and a sum.
    if (mSeen == 0) mLength = (byte & 0x0F) + 3u;
    if (++mSeen < mLength) return {};
    mSeen = 0;
    if (at >= size) return {};
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    std::vector<uint8_t> answer(data + at, data + at + n);
    at += n;
    return answer;
  }

private:
  uint32_t mSeen = 0, mLength = 0;
};

Deck gDeck;
CBrodaSerialControl* gControl = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& home = fuzzhome::Use();
  if (home.empty()) return 0;
  const std::string path = vyxsim::ConfigPath();
  vyxplatform::MakeFolders(path.substr(0, path.rfind('/')), 0755);
  const char line[] = "sim0 pelm3g plugged 1080i5994 none\n";
  fuzztemp::WriteFile(path.substr(home.size() + 1), line, sizeof line - 1);
  static vyxsim::SteppedClock clock;
  vyxsim::SetClock(&clock);
  vyxsim::SetUartPeer(&gDeck);
  gControl = new CBrodaSerialControl(0, ZKR4DeviceType(0), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gControl == nullptr || gControl->Open() != 1) return 0;
  gDeck.data = data;
  gDeck.size = size;
  gDeck.at = 0;
  char text[12];
  gControl->GetTimecodeString(text);
  gControl->Play();
  gControl->AdvanceFrame();
  gControl->BackFrame();
  gControl->GotoFrameByHoursMinutesSeconds(1, 2, 3, 4);
  gControl->Stop();
  return 0;
}
