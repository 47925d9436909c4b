// The tools' video-output client on the system's video output, over the
// simulated device's muxer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "MyCCDataReader.h"
#include "MyVideoOut.h"
#include "logcapture.h"
#include "votestutil.h"

namespace {

// Runs MyVideoOut against the registered system video output and a simulated board, so the mode
// list, sound, keyer and caption reader come from the component and not from a test table. The
// fixture first fills in codecs the output needs to see before it lists their formats; a test then
// makes its muxer, sets capabilities and opens the client, in that order. Results are compared by
// mode name or read back through the component's own calls. The stub codec accepts opening and
// closing and refuses other selectors, which is enough for a codec that only has to be found.
ComponentResult FakeCodec(ComponentParameters* p, Handle) {
  return p->what == kComponentOpenSelect || p->what == kComponentCloseSelect ? 0 : badComponentSelector;
}

class ClientOnDevice : public votest::VideoOutputTest {
protected:
  void SetUp() override {
    votest::VideoOutputTest::SetUp();
    // The output lists a code under a mode only when its transfer codec is there.
    for (const char* code : {"2vuy", "v210", "R10k", "R10g", "raw ", "apch", "apcn", "apco", "apcs", "ap4h",
                             "dvc ", "dvcp", "jpeg"}) {
      const ComponentDescription cd{VyxFourCC("imdc"), VyxFourCC(reinterpret_cast<const char(&)[5]>(*code)),
                                    VyxFourCC("VyxV"), 0, 0};
      // A codec that is already registered is left in place, so repeated SetUp calls in one
      // process do not pile up duplicates.
      if (FindNextComponent(0, &cd) == 0) VyxRegisterComponent(cd, FakeCodec, code, "");
    }
  }
  // The output has to be registered before the client is constructed, because the constructor
  // looks it up by these three codes. Tests call MakeMuxer() beforehand so that a board is there
  // to describe the modes.
  std::unique_ptr<MyVideoOut> OpenClient() {
    VyxSetProcessIdentity(VyxFourCC("APPL"), VyxFourCC("VxTV"), "PelmTV");
    QLW::VO::Brisa::RegisterVideoOutput();
    return std::make_unique<MyVideoOut>(VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"));
  }
  // Drops everything up to the first blank, so "Board 720p50   8 Bit" becomes "720p50   8 Bit".
  // This needs a device name without blanks. An unknown mode number gives an empty string, which
  // matches none of the expected names.
  std::string NameOf(const MyVideoOut& vo, int mode) {
    const DisplayModeRecord* m = vo.mode(mode);
    // Named after the device, then the mode.
    const std::string name = m ? m->name : "";
    const size_t space = name.find(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
  }
};

// 257 held in a byte would wrap to 1, and the last mode would be out of reach.
TEST_F(ClientOnDevice, HoldsEveryModeTheOutputOffers) {
  // A board that can do everything offers 257 modes: more than a byte counts.
  MakeMuxer();
  auto vo = OpenClient();
  ASSERT_NE(vo->instance(), 0u);
  ASSERT_EQ(vo->numDisplayModes(), 257);
  EXPECT_EQ(vo->componentName(), "Vyx Video Output");
  QTAtomContainer list = nullptr;
  ASSERT_EQ(QTVideoOutputGetDisplayModeList(vo->instance(), &list), 0);
  // Takes the last entry straight from the component's own list, as an independent source for what
  // the client stored under number 257.
  QTAtom last = QTFindChildByIndex(list, kParentAtomIsContainer, VyxFourCC("qdmi"), 257, nullptr);
  QTAtom name = QTFindChildByID(list, last, VyxFourCC("name"), 1, nullptr);
  long size = 0;
  Ptr data = nullptr;
  ASSERT_EQ(QTGetAtomDataPtr(list, name, &size, &data), 0);
  // The atom gives a length, so the string is built from pointer and size without relying on a
  // terminator.
  EXPECT_EQ(std::string(vo->mode(257)->name), std::string(data, size_t(size)));
  // The pointer leads into the container, so disposal waits until the comparison is done.
  QTDisposeAtomContainer(list);
}

TEST_F(ClientOnDevice, EightBitMoviesTakeThe2vuyModes) {
  MakeMuxer();
  auto vo = OpenClient();
  struct Case {
    const char* format;
    int32_t width, height;
    Fixed fps;
    const char* mode;
  };
  // Names are compared because mode numbers depend on what the board offers. At 720 x 576, "dvcp"
  // goes to the -DV variant and "dvc " to the plain one, while 2vuy at 23.976 lands on 29.97.
  const Case cases[] = {
      {"dvc ", 720, 480, 0x001DF851, "525i29.97   8 Bit"},
      {"2vuy", 720, 486, 0x0017F9DB, "525i29.97   8 Bit"},
      {"dvcp", 720, 576, 0x00190000, "625i25-DV   8 Bit"},
      {"dvc ", 720, 576, 0x00190000, "625i25   8 Bit"},
      {"avc1", 1280, 720, 0x00190000, "720p50   8 Bit"},
      {"apch", 1920, 1080, 0x0017F9DB, "1080psf23.98 10 Bit"},
      {"v210", 720, 486, 0x001DF851, "525i29.97 10 Bit"},
  };
  for (const Case& c : cases) {
    const uint32_t f = VyxFourCC(reinterpret_cast<const char(&)[5]>(*c.format));
    EXPECT_EQ(NameOf(*vo, vo->ChooseBestDisplayModeForFormat(f, c.width, c.height, c.fps)), c.mode) << c.format;
  }
}

TEST_F(ClientOnDevice, BeginsWithTheBoardsSoundAndKeyer) {
  votest::TestMuxer& m = MakeMuxer();
  // Both keyer capabilities are set before the client opens, and videoOutCanDoDSK() is then
  // expected to report them.
  m.SetCapability(QLW::Mux::Brisa::kCapDSK, true);
  m.SetCapability(QLW::Mux::Brisa::kCapGraphicDSK, true);
  auto vo = OpenClient();
  EXPECT_TRUE(vo->videoOutCanDoDSK());
  vo->setDisplayMode(vo->ChooseBestDisplayModeForFormat(VyxFourCC("2vuy"), 720, 486, 0x001DF851));
  ASSERT_EQ(vo->StartVideoOut(), 0);
  EXPECT_TRUE(vo->running());
  EXPECT_TRUE(vo->canDoEchoPort());
  ASSERT_TRUE(vo->hasSoundOutput());
  EXPECT_EQ(vo->soundOutput(), VyxSoundOutputOf(m.SoundDevice()));
  EXPECT_NE(vo->outputGWorld(), nullptr);
  unsigned char client[256] = {0};
  ASSERT_EQ(QTVideoOutputGetCurrentClientName(vo->instance(), client), 0);
  // The name is a Pascal string: the first byte holds the length and the text starts at the
  // second.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(client) + 1, client[0]), "VyxTV");
  long mode = 0;
  QTVideoOutputGetDisplayMode(vo->instance(), &mode);
  EXPECT_EQ(mode, vo->displayMode());

  EXPECT_TRUE(vo->setVideoOutDSKMode(5, 0, 0));
  int keyer = -1;
  EXPECT_EQ(vo->getVideoOutDSKMode(&keyer), 0);
  EXPECT_EQ(keyer, 5);

  // The caption reader answers for this instance.
  ASSERT_NE(vo->ccDataReader(), nullptr);
  vo->ccDataReader()->installCallback();
  void* words[2] = {nullptr, nullptr};
  size_t used = 0;
  // The property holds two pointers, the callback and the reader it is to be called with, so both
  // are checked.
  ASSERT_EQ(QTGetComponentProperty(vo->instance(), VyxFourCC("KEYG"), VyxFourCC("CCCS"), sizeof words, words, &used),
            0);
  EXPECT_EQ(words[0], reinterpret_cast<void*>(&MyCCDataReader::MyGetCCDataProc));
  EXPECT_EQ(words[1], vo->ccDataReader());
  // Removed while the reader still exists; otherwise the component would keep a pointer to a
  // destroyed object.
  vo->ccDataReader()->uninstallCallback();

  vo->StopVideoOut();
  EXPECT_FALSE(vo->running());
  // Another client may begin now.
  ComponentInstance other = 0;
  const ComponentDescription cd{VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
  ASSERT_EQ(OpenAComponent(FindNextComponent(0, &cd), &other), 0);
  EXPECT_EQ(QTVideoOutputBegin(other), 0);
  QTVideoOutputEnd(other);
  CloseComponent(other);
}

}  // namespace
