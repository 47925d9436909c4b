// The tools' video-output client against a stand-in component that answers
// from a display-mode list the test builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MyVideoOut.h"
#include "fakevideoout.h"
#include "logcapture.h"
#include "vyxsound.h"

namespace {

using fakevo::Mode;

const Fixed k2997 = 0x001DF851, k2398 = 0x0017F9DB, k25 = 0x00190000, k24 = 0x00180000, k30 = 0x001E0000,
            k50 = 0x00320000, k5994 = 0x003BF0A3, k60 = 0x003C0000;

class VideoOutClient : public ::testing::Test {
protected:
  void SetUp() override {
    fakevo::Reset();
    fakevo::Register();
    logs.Start();
  }
  void TearDown() override { logs.Stop(); }

  // The mode list has to be in place before the constructor runs; modes assigned afterwards would
  // not show up in numDisplayModes(). Tests that need another subtype, or a list that fails,
  // construct MyVideoOut themselves.
  std::unique_ptr<MyVideoOut> Open(std::vector<Mode> modes) {
    fakevo::Get().modes = std::move(modes);
    return std::make_unique<MyVideoOut>(VyxFourCC("vout"), fakevo::kSubType, fakevo::kMaker);
  }

  // Captures from SetUp to TearDown, so a test that expects a message from one particular call
  // clears the lines first.
  logcapture::Lines logs;
};

TEST_F(VideoOutClient, ReadsEveryFieldOfEachMode) {
  std::vector<std::string> many;
  // 45 codes overrun the 40 slots, with "2vuy" at even and "v210" at odd indices. Slots 38 and 39
  // therefore show that the first 40 were kept in order.
  for (int i = 0; i < 45; ++i) many.push_back(i % 2 ? "v210" : "2vuy");
  const std::string longName(60, 'n');
  auto vo = Open({{720, 486, k2997, {"2vuy", "R10k"}, "525i29.97   8 Bit"}, {1920, 1080, k2398, many, longName},
                  {1280, 720, k5994, {}, ""}});
  ASSERT_EQ(vo->numDisplayModes(), 3);
  EXPECT_EQ(vo->numVideoOutDevices(), 1);
  EXPECT_EQ(vo->videoOutSelect(), 1);
  const DisplayModeRecord* m = vo->mode(1);
  EXPECT_EQ(m->width, 720);
  EXPECT_EQ(m->height, 486);
  EXPECT_EQ(m->refreshRate, k2997);
  // 72.0 in 16.16 fixed point. The Mode entries built here carry no resolution, so this value does
  // not come from the test's list.
  EXPECT_EQ(m->horizontalResolution, 72 << 16);
  EXPECT_EQ(m->verticalResolution, 72 << 16);
  EXPECT_EQ(m->pixelType, VyxFourCC("PlmX"));
  EXPECT_STREQ(m->name, "525i29.97   8 Bit");
  EXPECT_EQ(m->decompressorTypes[0], VyxFourCC("2vuy"));
  EXPECT_EQ(m->decompressorTypes[1], VyxFourCC("R10k"));
  // The slot after the last codec reads 0, which is how a reader of decompressorTypes finds the
  // end of a list shorter than 40.
  EXPECT_EQ(m->decompressorTypes[2], 0u);
  // 40 decompressors at most; a name is cut to 49 bytes.
  m = vo->mode(2);
  EXPECT_EQ(m->decompressorTypes[38], VyxFourCC("2vuy"));
  EXPECT_EQ(m->decompressorTypes[39], VyxFourCC("v210"));
  EXPECT_EQ(std::string(m->name), std::string(49, 'n'));
  EXPECT_EQ(vo->mode(3)->decompressorTypes[0], 0u);
  // One past the last mode gives null, so callers have to check the result before using it.
  EXPECT_EQ(vo->mode(4), nullptr);
  EXPECT_EQ(vo->componentName(), "Fake Output");
}

// 300 modes kept in a byte would count as 300 - 256 = 44, so the count, the lookup and the choice
// are each checked at the far end of the list.
TEST_F(VideoOutClient, KeepsEveryModeOfALongList) {
  // More modes than fit in a byte: none is lost and the last can be chosen.
  std::vector<Mode> modes(299, Mode{720, 486, k2997, {"v210"}, "filler"});
  // The single entry with this raster and codec sits at position 300, so the choice can succeed
  // only if the search runs through to the end.
  modes.push_back({2048, 1556, k24, {"R10k"}, "last"});
  auto vo = Open(modes);
  ASSERT_EQ(vo->numDisplayModes(), 300);
  EXPECT_STREQ(vo->mode(300)->name, "last");
  EXPECT_EQ(vo->ChooseBestDisplayModeForFormat(VyxFourCC("R10k"), 2048, 1556, k24), 300);
}

TEST_F(VideoOutClient, OpeningFailuresLeaveTheOutputOff) {
  // A row sets exactly one of the four flags, so the logged message can be tied to a single cause.
  struct Case {
    const char* what;
    bool missing, listFails, noList, empty;
    const char* message;
  };
  const Case cases[] = {
      {"no component", true, false, false, false, "Error: could not find QuickTime VideoOut component vout/FAKX/VyxV\n"},
      {"list error", false, true, false, false,
       "Error: could not get Display Mode List from VideoOut component vout/FAKE/VyxV\n"},
      {"no list", false, false, true, false,
       "Error: could not get Display Mode List from VideoOut component vout/FAKE/VyxV\n"},
      {"no modes", false, false, false, true, "Error: VideoOut component vout/FAKE/VyxV has only 0 modes\n"},
  };
  for (const Case& c : cases) {
    // Clears the failure flags and the mode list left by the row before; the "no modes" row relies
    // on this, as it assigns no list of its own.
    fakevo::Reset();
    logs.Clear();
    fakevo::Get().listFails = c.listFails;
    fakevo::Get().noList = c.noList;
    if (!c.empty) fakevo::Get().modes = {{720, 486, k2997, {"2vuy"}, "sd"}};
    // The constructor reports failure through state and log lines alone, so the object stays
    // usable and its menu can still be asked for.
    MyVideoOut vo(VyxFourCC("vout"), c.missing ? VyxFourCC("FAKX") : fakevo::kSubType, fakevo::kMaker);
    EXPECT_EQ(vo.numVideoOutDevices(), 0) << c.what;
    EXPECT_EQ(vo.videoOutSelect(), 0) << c.what;
    EXPECT_FALSE(vo.enabled()) << c.what;
    EXPECT_TRUE(logs.Has(c.message)) << c.what;
    // The "VideoOut" menu offers only "Off", checked and disabled.
    const auto menu = vo.videoOutMenu();
    ASSERT_EQ(menu.size(), 1u) << c.what;
    EXPECT_EQ(menu[0].title, "Off");
    EXPECT_EQ(menu[0].tag, 0);
    EXPECT_TRUE(menu[0].checked);
    EXPECT_FALSE(menu[0].enabled);
  }
  // A code below 64 prints as two blanks and two digits.
  EXPECT_EQ(DPXFourCharText(7), "  07");
  EXPECT_EQ(DPXFourCharText(VyxFourCC("PlmX")), "PlmX");
}

// Display modes named after their raster, rate and codecs, in list order.
std::vector<Mode> Modes() {
  // Positions matter, since tests refer to modes by number. Modes 3 and 4 differ only in name,
  // which lets the PAL cases tell a first match from a second. Mode 12 matches 720 x 486 at 23.976
  // exactly, yet the expected answer for that request is mode 1 at 29.97.
  return {
      {720, 486, k2997, {"2vuy", "raw "}, "sd 2997 8"},          // 1
      {720, 486, k2997, {"v210"}, "sd 2997 10"},                 // 2
      {720, 576, k25, {"2vuy"}, "pal 8 a"},                      // 3
      {720, 576, k25, {"2vuy"}, "pal 8 b"},                      // 4
      {1920, 1080, k2398, {"2vuy"}, "1080 2398 8"},              // 5
      {1920, 1080, k2398, {"v210", "apch"}, "1080 2398 apch"},   // 6
      {1280, 720, k5994, {"2vuy"}, "720 5994"},                  // 7
      {1280, 720, k60, {"2vuy"}, "720 60"},                      // 8
      {1280, 720, k50, {"2vuy"}, "720 50"},                      // 9
      {1920, 1080, k2997, {"2vuy", "R10k"}, "1080 2997 8"},      // 10
      {2048, 1080, k24, {"R10k"}, "2k 24"},                      // 11
      {720, 486, k2398, {"2vuy"}, "sd 2398"},                    // 12
  };
}

TEST_F(VideoOutClient, ChoosesTheModeForAFormat) {
  struct Case {
    const char* what;
    const char* format;
    int32_t width, height;
    Fixed fps;
    int mode;
  };
  // The expected numbers are positions in Modes(). For example, avc1 at 1280 x 720 and 25 is
  // looked up at 50 and gives mode 9, and 1440 x 1080 at 29.97 is widened to 1920 and gives mode
  // 10. The last two rows have no proper match and fall back to mode 1.
  const Case cases[] = {
      {"ProRes 1080 at 23.976", "apch", 1920, 1080, k2398, 6},
      {"DV 480 lines maps to 486 and 8-bit", "dvc ", 720, 480, k2997, 1},
      {"8-bit 2vuy", "2vuy", 720, 486, k2997, 1},
      {"10-bit keeps its code", "v210", 720, 486, k2997, 2},
      {"486 at 23.976 looks for 29.97", "2vuy", 720, 486, k2398, 1},
      {"320 x 240 maps to 486", "jpeg", 320, 240, k2997, 1},
      {"raw codecs share a key", "rle ", 720, 486, k2997, 1},
      {"PAL DVCPRO takes the second mode", "dvcp", 720, 576, k25, 4},
      {"PAL DV other than DVCPRO the first", "dvc ", 720, 576, k25, 3},
      {"720p at 25 looks for 50", "avc1", 1280, 720, k25, 9},
      {"720p at 24 looks for 60", "avc1", 1280, 720, k24, 8},
      {"720p at 23.976 looks for 59.94", "avc1", 1280, 720, k2398, 7},
      {"720p at 29.97 looks for 59.94", "avc1", 1280, 720, k2997, 7},
      {"720p at 30 looks for 60", "avc1", 1280, 720, k30, 8},
      {"720p at 50", "avc1", 1280, 720, k50, 9},
      {"720p at 60", "avc1", 1280, 720, k60, 8},
      {"720p at 59.94", "avc1", 1280, 720, k5994, 7},
      {"720p at 27 looks for 59.94", "avc1", 1280, 720, 27 << 16, 7},
      {"720p above 62 looks for 59.94", "avc1", 1280, 720, 62 << 16, 7},
      {"960 x 720 maps to 720p", "avc1", 960, 720, k2398, 7},
      {"HDV 1440 x 1080 maps to 1920", "hdv3", 1440, 1080, k2997, 10},
      {"1280 x 1080 maps to 1920", "dvhp", 1280, 1080, k2997, 10},
      {"rate 0 takes any refresh", "R10k", 1920, 1080, 0, 10},
      {"camera-raw 2K", "R10k", 2048, 1080, k24, 11},
      {"no 10-bit RGB at 2398: the 8-bit SD mode", "R10k", 1920, 1080, k2398, 1},
      {"nothing at all for yuv2: mode 1", "2vuy", 4096, 2160, k24, 1},
  };
  auto vo = Open(Modes());
  for (const Case& c : cases) {
    // VyxFourCC takes a reference to a five-character array, which a const char* is not, hence the
    // cast. It holds only while each format string has four characters plus its terminator, so the
    // trailing blank in "dvc " must stay.
    const uint32_t f = VyxFourCC(reinterpret_cast<const char(&)[5]>(*c.format));
    EXPECT_EQ(vo->ChooseBestDisplayModeForFormat(f, c.width, c.height, c.fps), c.mode) << c.what;
  }
  // Format 0 takes the description's codec and raster.
  Handle desc = NewHandleClear(sizeof(ImageDescription));
  VyxImageDesc(desc)->cType = VyxFourCC("v210");
  VyxImageDesc(desc)->width = 720;
  VyxImageDesc(desc)->height = 486;
  // The same description gives two answers: format 0 uses its v210 and finds mode 2, while an
  // explicit 2vuy overrides the codec but keeps the 720 x 486 raster and finds mode 1.
  EXPECT_EQ(vo->ChooseBestDisplayModeForImageDescription(desc, 0, k2997), 2);
  EXPECT_EQ(vo->ChooseBestDisplayModeForImageDescription(desc, VyxFourCC("2vuy"), k2997), 1);
  DisposeHandle(desc);
  // The table above already contains requests that fall back, so old lines are dropped to make
  // sure the message comes from the next call.
  logs.Clear();
  // The one mode listing apch is number 6, at 23.976, so a request at 25 has no match.
  vo->ChooseBestDisplayModeForFormat(VyxFourCC("apch"), 1920, 1080, k25);
  EXPECT_TRUE(logs.Has("Couldn't find an appropriate mode - settling for mode #1\n"));
  // Settled for because no output component takes the format: noted for the
  // window. A mode found, or a fallback with the component there, notes nothing.
  const std::string note = vo->missingComponentNote();
  // rfind with position 0 tests for a prefix: it returns 0 only when the note begins with this
  // text.
  EXPECT_EQ(note.rfind("No output component for 'apch' was found in the component folders", 0), 0u) << note;
  EXPECT_NE(note.find("mode #1 (720x486)"), std::string::npos) << note;
  EXPECT_EQ(vo->ChooseBestDisplayModeForFormat(VyxFourCC("R10k"), 2048, 1080, k24), 11);
  EXPECT_EQ(vo->missingComponentNote(), "");
  // Brings the note back after the successful choice emptied it, so that its absence further down
  // is due to the decompressor registered in between.
  vo->ChooseBestDisplayModeForFormat(VyxFourCC("apch"), 1920, 1080, k25);
  EXPECT_NE(vo->missingComponentNote(), "");
  // The identical request now falls back without a note, because a component for 'apch' exists.
  // The callback accepts whatever selector it is given, since only its presence counts here.
  const Component decompressor = VyxRegisterComponent({VyxFourCC("imdc"), VyxFourCC("apch"), VyxFourCC("VyxV"), 0, 0},
                                                      [](ComponentParameters*, Handle) -> ComponentResult { return 0; },
                                                      "Transfer", "");
  ASSERT_NE(decompressor, 0);
  vo->ChooseBestDisplayModeForFormat(VyxFourCC("apch"), 1920, 1080, k25);
  EXPECT_EQ(vo->missingComponentNote(), "");
  // Registration outlasts the client, and a leftover 'apch' component would suppress the note if
  // this test ran again in the same process.
  UnregisterComponent(decompressor);
}

TEST_F(VideoOutClient, BeginsInOrderAndEndsClean) {
  const AudioDeviceID device = VyxAddAudioDevice("Fake Board", "Vyx", "fake-board", true);
  fakevo::Get().soundOutput = VyxSoundOutputOf(device);
  auto vo = Open(Modes());
  vo->setDisplayMode(5);
  ASSERT_EQ(vo->StartVideoOut(), 0);
  // Name and mode must reach the component before begin, and the output port is fetched only after
  // it.
  const std::vector<std::string> begun{"name VyxTV", "mode 5", "begin", "gworld"};
  EXPECT_EQ(fakevo::Get().calls, begun);
  EXPECT_TRUE(vo->running());
  EXPECT_TRUE(vo->canDoEchoPort());
  EXPECT_TRUE(vo->hasSoundOutput());
  EXPECT_FALSE(vo->hasClock());
  EXPECT_NE(vo->outputGWorld(), nullptr);
  EXPECT_EQ(vo->frameRate(), k2398);
  float w = 0, h = 0;
  vo->displaySize(&w, &h);
  EXPECT_EQ(w, 1920.0f);
  EXPECT_EQ(h, 1080.0f);

  // Empties the record so that the next comparison sees the calls made by stopping and nothing
  // from the start.
  fakevo::Get().calls.clear();
  vo->StopVideoOut();
  // Timecode and echo port are detached while the output is still begun; end comes last.
  const std::vector<std::string> ended{"timecode none", "echo none", "end"};
  EXPECT_EQ(fakevo::Get().calls, ended);
  EXPECT_FALSE(vo->running());
  EXPECT_FALSE(vo->hasSoundOutput());
  EXPECT_EQ(vo->outputGWorld(), nullptr);
  EXPECT_EQ(vo->SetEchoPort(nullptr), videoOutputInUseErr);
  EXPECT_EQ(vo->SetSoundDevice(true), videoOutputInUseErr);
  // The client is destroyed before the audio device it was given is removed.
  vo.reset();
  VyxRemoveAudioDevice(device);
}

TEST_F(VideoOutClient, FailuresWhileBeginning) {
  {
    // A refused begin leaves the client open, so a later start tries again.
    auto vo = Open(Modes());
    vo->setDisplayMode(1);
    // The component's error code comes back from StartVideoOut() unchanged and also appears in the
    // log.
    fakevo::Get().beginError = -2090;
    EXPECT_EQ(vo->StartVideoOut(), -2090);
    EXPECT_TRUE(logs.Has("QTVideoOutputBegin() returned error -2090\n"));
    EXPECT_FALSE(vo->running());
    EXPECT_NE(vo->instance(), 0u);
    fakevo::Get().beginError = 0;
    EXPECT_EQ(vo->StartVideoOut(), 0);
  }
  {
    // A missing output port closes the client.
    auto vo = Open(Modes());
    // Here begin succeeds and fetching the port fails, which is treated more severely than a
    // refused begin: the instance drops to 0 and StartVideoOutForMovie() does not reopen it.
    fakevo::Get().gworldError = -108;
    EXPECT_EQ(vo->StartVideoOut(), -108);
    EXPECT_EQ(vo->instance(), 0u);
    // Nothing calls the closed instance any more.
    EXPECT_EQ(vo->ccDataReader(), nullptr);
    EXPECT_EQ(vo->StartVideoOutForMovie(nullptr, nullptr, 0), invalidComponentID);
    // A single-frame start opens the client again.
    fakevo::Get().gworldError = 0;
    EXPECT_EQ(vo->StartVideoOutForFrame(nullptr, nullptr, VyxFourCC("2vuy"), k2997, 0), 0);
    EXPECT_NE(vo->instance(), 0u);
    EXPECT_TRUE(vo->running());
    EXPECT_EQ(vo->displayMode(), 1);
  }
}

TEST_F(VideoOutClient, SingleFramesNeedARunningOutputAndADescription) {
  auto vo = Open(Modes());
  const uint8_t pixels[4] = {};
  // Both the stopped output and the null description are wrong here; -1 shows that the running
  // check comes first.
  EXPECT_EQ(vo->SetVideoOutputFrame(pixels, nullptr), -1);
  EXPECT_TRUE(logs.Has("Error: trying to call SetVideoOutFrame() when VideoOut is not running!\n"));
  vo->setDisplayMode(1);
  ASSERT_EQ(vo->StartVideoOut(), 0);
  EXPECT_EQ(vo->SetVideoOutputFrame(pixels, nullptr), -2);
  // Four bytes cannot hold an ImageDescription, so the handle's size has to be checked before its
  // fields are read.
  Handle tiny = NewHandle(4);
  EXPECT_EQ(vo->SetVideoOutputFrame(pixels, tiny), -2);
  EXPECT_TRUE(logs.Has("Error: invalid ImageDescriptionHandle in SetVideoOutFrame()\n"));
  DisposeHandle(tiny);
}

TEST_F(VideoOutClient, MenusFollowTheOutput) {
  // Declared before the client, so it is destroyed after it and the delegate pointer stays valid
  // for the client's whole life.
  struct Observer : MyVideoOutDelegate {
    void videoOutDidChange(MyVideoOut*) override { ++changes; }
    int changes = 0;
  } observer;
  auto vo = Open(Modes());
  vo->setDelegate(&observer);
  vo->setDisplayMode(3);
  // Idle: every display mode shown, none enabled.
  auto display = vo->displayModeMenu();
  ASSERT_EQ(display.size(), Modes().size());
  EXPECT_EQ(display[2].title, "pal 8 a");
  EXPECT_EQ(display[2].tag, 3);
  for (const auto& item : display) EXPECT_FALSE(item.enabled || item.checked);
  // Changing the mode does nothing while idle.
  vo->changeDisplayMode(5);
  EXPECT_EQ(vo->displayMode(), 3);

  ASSERT_EQ(vo->StartVideoOut(), 0);
  display = vo->displayModeMenu();
  EXPECT_TRUE(display[0].enabled);
  EXPECT_TRUE(display[2].checked);
  EXPECT_FALSE(display[0].checked);
  auto outputs = vo->videoOutMenu();
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].title, "Off");
  EXPECT_TRUE(outputs[0].enabled);
  EXPECT_FALSE(outputs[0].checked);
  EXPECT_EQ(outputs[1].title, "Fake Output");
  EXPECT_TRUE(outputs[1].checked);

  vo->changeDisplayMode(5);
  EXPECT_EQ(vo->displayMode(), 5);
  EXPECT_TRUE(vo->running());
  EXPECT_EQ(fakevo::Get().displayMode, 5);
  // "Off" stops; the output again restarts in the same mode.
  vo->changeVideoOut(0);
  EXPECT_FALSE(vo->running());
  EXPECT_FALSE(vo->enabled());
  EXPECT_TRUE(vo->videoOutMenu()[0].checked);
  EXPECT_TRUE(vo->videoOutMenu()[0].enabled);
  // With the output switched off, a start for a frame returns 0 without starting anything, so
  // callers must ask running() instead of relying on the result.
  EXPECT_EQ(vo->StartVideoOutForFrame(nullptr, nullptr, 0, 0, 0), 0);
  EXPECT_FALSE(vo->running());
  vo->changeVideoOut(1);
  EXPECT_TRUE(vo->running());
  // The mode chosen before "Off" survives the stop and is applied again on the restart.
  EXPECT_EQ(fakevo::Get().displayMode, 5);
  // Tags out of range change nothing.
  vo->changeVideoOut(2);
  EXPECT_TRUE(vo->running());
  EXPECT_EQ(observer.changes, 4);
}

TEST_F(VideoOutClient, KeyerAndFrameTime) {
  auto vo = Open(Modes());
  EXPECT_TRUE(vo->videoOutCanDoDSK());
  EXPECT_TRUE(vo->setVideoOutDSKMode(5, 3, 1));
  EXPECT_EQ(fakevo::Get().keyerMode, 5);
  EXPECT_EQ(fakevo::Get().keyerFade, 3);
  EXPECT_EQ(fakevo::Get().keyerInput, 1);
  int mode = 0;
  long fade = 0;
  int input = 0;
  EXPECT_EQ(vo->getVideoOutDSKMode(&mode, &fade, &input), 0);
  EXPECT_EQ(mode, 5);
  const uint8_t pixels[16] = {};
  EXPECT_TRUE(vo->loadVideoOutDSKGraphic(pixels, VyxFourCC("ARGB"), 2, 2, 8, 10, 20, false));
  // The arguments arrive as 32-bit words in call order after a leading word the caller does not
  // supply: format, width 2, height 2, 8 bytes per row (2 pixels of 4 bytes), position 10 and 20,
  // then 0 for the false flag.
  const uint32_t expected[8] = {0x00010000, VyxFourCC("ARGB"), 2, 2, 8, 10, 20, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(fakevo::Get().graphicInfo[i], expected[i]) << i;
  // The pointer itself is passed through, with no copy made by the client on the way.
  EXPECT_EQ(fakevo::Get().graphicData, pixels);

  // The frame time only while running.
  fakevo::Get().frameTime[0] = 1234;
  EXPECT_EQ(vo->GetCurrentFrameTime(), 0u);
  vo->setDisplayMode(1);
  ASSERT_EQ(vo->StartVideoOut(), 0);
  EXPECT_EQ(vo->GetCurrentFrameTime(), 1234u);

  // Without the graphic selector the keyer cannot take graphics.
  fakevo::Get().canDo = {12, 258};
  EXPECT_FALSE(vo->videoOutCanDoDSK());
  EXPECT_EQ(vo->GetCurrentFrameTime(), 0u);
  // Once closed, the keyer calls answer false instead of passing an error code on.
  vo->close();
  EXPECT_FALSE(vo->setVideoOutDSKMode(5, 0, 0));
  EXPECT_FALSE(vo->loadVideoOutDSKGraphic(pixels, VyxFourCC("ARGB"), 2, 2, 8, 0, 0, false));
  EXPECT_FALSE(vo->videoOutCanDoDSK());
}

}  // namespace
