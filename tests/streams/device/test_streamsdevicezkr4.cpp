// The first-generation card module and its streaming components on the
// simulated devices: the object set key 2 selects, stream ownership, device
// queries, ring set-up, frames with audio and timecode, wide bottom-up
// pictures, control commands and RS-422 bytes.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "simuart.h"
#include "streamsdataancillary.h"
#include "streamsdevicefactory.h"
#include "streamsdevicezkr4.h"
#include "zkr4cardcomponent.h"
#include "zkr4devicefeatures.h"
#include "zkr4moduletest.h"
#include "zkr4utils_audio.h"

using namespace moduletest;

namespace {

// Fixture shared by the tests below. Each test describes a device in a record, builds a module
// from it through Module(), and checks the results through the module's return codes and the
// simulated card's state.
class Device1 : public ModuleTest {
protected:
  // Writes the object set into key 2 of the caller's own record, then hands the record to Set. The
  // module comes back unopened, so a test can check what Open itself returns.
  std::unique_ptr<StreamsDeviceZkr4> Module(StreamsDataDevice& record, long long objects) {
    record.SetType(2, objects);
    auto module = std::make_unique<StreamsDeviceZkr4>();
    module->Set(record);
    return module;
  }
};

TEST_F(Device1, KeyTwoSelectsTheObjects) {
  Probe(DEVICE_ID_TULQ4K);
  struct Case {
    long long objects;
    bool answersQueries;
  };
  // The values are bit masks: 8 is the capabilities object, 0x10 the streaming objects, and 0x18
  // both. The first three have neither, so their queries must answer 7 although Open succeeds.
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {8, true}, {0x18, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5994);
    auto module = Module(record, c.objects);
    ASSERT_EQ(module->Open(true), 0u);
    StreamsDataDevice device;
    StreamsDataDevice bufferInfo;
    // The id tells Query which kind of answer is wanted, so this record takes a different path
    // from the plain one of the same type.
    bufferInfo.SetId("StreamsDataDeviceBufferInfoOnly");
    StreamsDataStamp stamp;
    StreamsErr expected = c.answersQueries ? 0 : 7;
    EXPECT_EQ(module->Query(device), expected);
    EXPECT_EQ(module->Query(bufferInfo), expected);
    EXPECT_EQ(module->Query(stamp), expected);
    // Only the capabilities card fills the features.
    StreamsDataDeviceFeatures features;
    module->Query(features);
    EXPECT_EQ(Key(features, 6) != 0, (c.objects & 8) != 0);
    if (c.objects & 8) {
      EXPECT_EQ(Key(features, 6) & 0x200, 0);  // the second generation's flag only
    }
    // The stream objects exist only with bit 4.
    StreamsDataFrame frame;
    frame.AddData(new StreamsDataVideoImage(), false);
    // Only success or failure is compared, because the point is whether a stream object exists to
    // take the frame, not which code a missing one gives.
    EXPECT_EQ(module->Prepare(frame) == 0, (c.objects & 0x10) != 0);
    if (c.objects & 0x10) {
      EXPECT_EQ(Ring(ZKR4CROSSPOINT_INPUT1).state, ZKR4_AUTOCIRCULATE_INIT);
      // Crosspoint 0's ring, whatever the direction: the unused output ring,
      // not the 8-frame capture ring.
      EXPECT_EQ(Key(device, 11), 1);
    }
    EXPECT_EQ(module->Close(), 0u);
    // Closing twice must succeed. After that the queries answer 7 as if the object had never been
    // selected, while Prepare and Transfer answer 3.
    EXPECT_EQ(module->Close(), 0u);
    EXPECT_EQ(module->Query(device), 7u);
    EXPECT_EQ(module->Prepare(frame), 3u);
    EXPECT_EQ(module->Transfer(frame, true), 3u);
  }
}

TEST_F(Device1, StreamingNeedsVideoAndADirection) {
  struct Case {
    long long direction, options;
    StreamsErr result;
  };
  // Options 12 and 13 differ only in bit 0, the video bit, so the first row is refused for lacking
  // video. Direction is a value and not a mask: 1 and 2 are accepted, while 0 and 3, which would
  // be "neither" and "both", are refused.
  const Case cases[] = {{2, 12, 3}, {0, 13, 3}, {3, 13, 3}, {1, 13, 0}, {2, 13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.options);
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, c.direction, c.options, ZKR4_FORMAT_1080i_5994);
    auto module = Module(record, 0x10);
    EXPECT_EQ(module->Open(true), c.result);
    StreamsDataFrame frame;
    frame.AddData(new StreamsDataVideoImage(), false);
    EXPECT_EQ(module->Prepare(frame) == 0, c.result == 0);  // no stream component after a refusal
  }
  StreamsDataDevice none;
  // Key 1 is the device index. Both ends are tried: -1 below the first model, and modelCount,
  // which is one past the last. The same module takes the second record after its first Open has
  // failed.
  none.SetType(1, -1LL);
  StreamsDeviceZkr4 module;
  module.Set(none);
  EXPECT_EQ(module.Open(true), 3u);
  none.SetType(1, (long long)modelCount);
  module.Set(none);
  EXPECT_EQ(module.Open(true), 3u);
}

TEST_F(Device1, OwnershipIsClaimedAndReleasedWithTheRealProcessId) {
  Probe(DEVICE_ID_TULQ4K);
  // Both codes must behave alike: Open writes the code and this process's id to the card, and
  // Close clears the code again.
  for (long long code : {kLuma, kAuto}) {
    SCOPED_TRACE(code);
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, code, 2, 13, ZKR4_FORMAT_1080i_5994);
    auto module = Module(record, 4);
    ASSERT_EQ(module->Open(true), 0u);
    uint32_t owner = 0;
    int32_t pid = 0;
    ASSERT_TRUE(probe.GetStreamingApplication(&owner, &pid));
    EXPECT_EQ(owner, uint32_t(code));
    EXPECT_EQ(pid, int32_t(getpid()));
    module->Close();
    ASSERT_TRUE(probe.GetStreamingApplication(&owner, &pid));
    EXPECT_EQ(owner, 0u);  // nothing stays held
  }
}

TEST_F(Device1, TheDefaultsOfTheDevice) {
  Probe(DEVICE_ID_TULQ4K);
  // The registers are written before the module opens. The level B format put here comes back
  // split in two: key 14 reports the matching level A format and key 16 carries the level, 2 for
  // B.
  ASSERT_TRUE(probe.WriteRegister(10273, ZKR4_FORMAT_1080p_5994_B));
  ASSERT_TRUE(probe.WriteRegister(10169, 1));
  ASSERT_TRUE(probe.WriteRegister(10121, 1));
  ASSERT_TRUE(probe.WriteRegister(10269, 2));
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, 0, 0, 0, ZKR4_FORMAT_UNKNOWN);
  auto module = Module(record, 8);
  ASSERT_EQ(module->Open(true), 0u);
  StreamsDataDevice out;
  ASSERT_EQ(module->Query(out), 0u);
  EXPECT_EQ(Key(out, 14), Framework(ZKR4_FORMAT_1080p_5994_A));
  EXPECT_EQ(Key(out, 16), 2);  // level B
  EXPECT_EQ(Key(out, 15), 1);
  EXPECT_EQ(Key(out, 17), 1);
  EXPECT_EQ(Key(out, 13), 1);
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentDefault(false), IndexOf(DEVICE_ID_TULQ4K));
}

TEST_F(Device1, LevelsOfTheHighRate1080pFormats) {
  struct Case {
    int format, normal, variant, asA, asB;
  };
  // Level B formats 18 to 20 pair with level A formats 23 to 25, five apart. Format 18 normalizes
  // to 23 with variant 2, and denormalizing 23 to level B gives 18 again. Formats 2 and 101 have
  // no levels, so they report variant 0 and pass through unchanged.
  const Case cases[] = {{18, 23, 2, 23, 18}, {19, 24, 2, 24, 19}, {20, 25, 2, 25, 20}, {23, 23, 1, 23, 18},
                        {24, 24, 1, 24, 19}, {25, 25, 1, 25, 20}, {2, 2, 0, 2, 2},     {101, 101, 0, 101, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Starts as level A so that the rows expecting 0 or 2 show that the call really writes its
    // output argument.
    StreamsDataDeviceMediaVideoVariant variant = StreamsDataDeviceMediaVideoVariant_LevelA;
    EXPECT_EQ(CZKR4CardComponent::NormalizeVideoFormatAndGetVariant(ZKR4VideoFormat(c.format), variant), c.normal);
    EXPECT_EQ(variant, c.variant);
    EXPECT_EQ(CZKR4CardComponent::DenormalizeVideoFormat(ZKR4VideoFormat(c.format),
                                                          StreamsDataDeviceMediaVideoVariant_LevelA),
              c.asA);
    EXPECT_EQ(CZKR4CardComponent::DenormalizeVideoFormat(ZKR4VideoFormat(c.format),
                                                          StreamsDataDeviceMediaVideoVariant_LevelB),
              c.asB);
    // Without a level the format is returned as given, so even level B format 18 stays 18 and is
    // not normalized.
    EXPECT_EQ(CZKR4CardComponent::DenormalizeVideoFormat(ZKR4VideoFormat(c.format),
                                                          StreamsDataDeviceMediaVideoVariant_None),
              c.format);
  }
}

TEST_F(Device1, FixedUpFormatsFillWhatTheRecordLeavesOpen) {
  CZKR4CardComponent component(uint16_t(IndexOf(DEVICE_ID_TULQ4K)), false, 256, nullptr);
  ASSERT_TRUE(component.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4FrameBufferFormat(2)));  // 8-bit ARGB on the card
  ASSERT_TRUE(component.SetVideoFormat(ZKR4_FORMAT_1080p_5000_B));
  // An empty record leaves the formats open, so the component takes them from the card and writes
  // them back into keys 6 and 7.
  StreamsDataDevice record;
  EXPECT_EQ(component.GetFixedUpNativePixelFormat(record), 2);
  EXPECT_EQ(Key(record, 6), VyxPixelFormatZkr4(ZKR4FrameBufferFormat(2)).Query());
  StreamsDataDevice scaled;
  // A value in key 18 overrides the card's ARGB format: 1 gives pixel format 10 and 4 gives 12.
  // Key 6 stays 0 here, so this choice is not written back to the record.
  scaled.SetType(18, 1LL);
  EXPECT_EQ(component.GetFixedUpNativePixelFormat(scaled), VyxPixelFormatZkr4(Vyx_PixelFormat(10)).QueryZkr4());
  EXPECT_EQ(Key(scaled, 6), 0);
  scaled.SetType(18, 4LL);
  EXPECT_EQ(component.GetFixedUpNativePixelFormat(scaled), VyxPixelFormatZkr4(Vyx_PixelFormat(12)).QueryZkr4());

  // The returned value keeps the card's level B format, while the record receives the level A
  // format in key 7 and the level in key 16.
  EXPECT_EQ(component.GetFixedUpNativeVideoFormat(record), ZKR4_FORMAT_1080p_5000_B);
  EXPECT_EQ(Key(record, 7), Framework(ZKR4_FORMAT_1080p_5000_A));
  EXPECT_EQ(Key(record, 16), 2);
  // The record still holds key 7 from the call before. Changing only the level to 1 now yields the
  // level A format, although the card itself is set to level B.
  record.SetType(16, 1LL);
  EXPECT_EQ(component.GetFixedUpNativeVideoFormat(record), ZKR4_FORMAT_1080p_5000_A);
}

TEST_F(Device1, RingLengthsOfOneAndTwoChannels) {
  Probe(DEVICE_ID_TULQ4K);
  struct Case {
    ZKR4Mode mode;
    uint64_t options;
    uint32_t frames;
    int32_t first1, last1, first2, last2;
  };
  // Options 15 adds bit 1 to 13 and so splits the ring over two channels. Capture uses 8 frames
  // whatever is asked: 3 gives 0 to 7, and 20 on two channels gives 0 to 3 and 4 to 7. Display
  // follows the request: 5 gives 0 to 4, and 6 on two channels gives 0 to 2 and 3 to 5. A first2
  // of -1 means there is no second channel.
  const Case cases[] = {
      {ZKR4_MODE_CAPTURE, 13, 3, 0, 7, -1, -1}, {ZKR4_MODE_CAPTURE, 15, 20, 0, 3, 4, 7},
      {ZKR4_MODE_DISPLAY, 13, 5, 0, 4, -1, -1}, {ZKR4_MODE_DISPLAY, 15, 6, 0, 2, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.options << " " << c.frames);
    CZKR4CardComponent one(uint16_t(IndexOf(DEVICE_ID_TULQ4K)), false, 256, nullptr);
    CZKR4CardComponent two(uint16_t(IndexOf(DEVICE_ID_TULQ4K)), false, 256, nullptr);
    ASSERT_TRUE(one.OpenMedia(c.options, false, ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, c.mode, c.frames));
    EXPECT_EQ(one.FirstFrame(), c.first1);
    EXPECT_EQ(one.LastFrame(), c.last1);
    AUTOCIRCULATE_STATUS_STRUCT status = Ring(one.Crosspoint());
    EXPECT_EQ(status.state, ZKR4_AUTOCIRCULATE_INIT);
    EXPECT_EQ(status.endFrame, c.last1);
    if (c.first2 >= 0) {
      // The second channel opens while the first is still open, with the same options and frame
      // count. Only the flag tells it to take the upper half of the frames.
      ASSERT_TRUE(two.OpenMedia(c.options, true, ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, c.mode, c.frames));
      EXPECT_EQ(two.FirstFrame(), c.first2);
      EXPECT_EQ(two.LastFrame(), c.last2);
      EXPECT_EQ(two.Crosspoint(), c.mode == ZKR4_MODE_CAPTURE ? ZKR4CROSSPOINT_INPUT2 : ZKR4CROSSPOINT_CHANNEL2);
      two.CloseMedia();
    }
    one.CloseMedia();
  }
  // Output asks for at most 14 frames, and no more than the device's frame
  // buffers leave room for.
  CZKR4CardComponent output(uint16_t(IndexOf(DEVICE_ID_TULQ4K)), false, 256, nullptr);
  ASSERT_TRUE(output.OpenMedia(13, false, ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR, ZKR4_MODE_DISPLAY, 20));
  // This is the highest usable frame number, so the count is one more. With 24 frame buffers it
  // would be (23 >> 1) - 1 = 10, leaving 11 frames instead of 14. The audio buffer's position
  // lowers the limit further if it comes first.
  uint32_t limit = ((ZKR4DeviceGetNumberFrameBuffers(DEVICE_ID_TULQ4K) - 1) >> 1) - 1;
  if (ZKR4DeviceGetAudioFrameBuffer2(DEVICE_ID_TULQ4K) < limit) limit = ZKR4DeviceGetAudioFrameBuffer2(DEVICE_ID_TULQ4K);
  EXPECT_EQ(uint32_t(output.LastFrame() + 1), std::min<uint32_t>(14, limit + 1));
  output.CloseMedia();
}

TEST_F(Device1, CapturesFramesWithTimecodeAndAudio) {
  Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_1080i_5994);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5994);
  record.SetType(6, 1LL);
  // Bits 2, 4, 8 and 0x10 together: the wait component for command 21, ownership, the capabilities
  // object that answers the buffer query at the end, and the streaming objects.
  auto module = Module(record, 0x1E);
  ASSERT_EQ(module->Open(true), 0u);
  StreamsDataFrame frame;
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  StreamsDataBlip* blip = new StreamsDataBlip();
  StreamsDataAncillary* ancillary = new StreamsDataAncillary();
  frame.AddData(image, false);
  frame.AddData(blip, false);
  frame.AddData(ancillary, false);
  EXPECT_EQ(module->Read(frame), 13u);  // initialised: nothing captured yet
  ASSERT_EQ(Command(*module, 7), 0u);
  std::vector<long long> timecodes;
  int waits = 0;
  // Read answers 13 while no frame is ready; the loop then waits with command 21 and tries again.
  // The limit of 500 waits keeps a stalled ring from hanging the test.
  while (timecodes.size() < 60 && waits < 500) {
    // The frame number chooses the audio length. At 29.97 frames a second and 48 kHz a frame
    // averages 1601.6 samples, so the whole-number count has to vary from frame to frame. A retry
    // after 13 keeps the same number, because nothing was added to the list.
    blip->SetType(3, (long long)timecodes.size());
    StreamsErr result = module->Read(frame);
    if (result == 13) {
      ASSERT_EQ(Command(*module, 21), 0u);
      ++waits;
      continue;
    }
    ASSERT_EQ(result, 0u);
    SCOPED_TRACE(timecodes.size());
    EXPECT_EQ(Key(*image, 7), 0);
    // The size covers all 1080 lines, so an interlaced picture arrives as one whole frame and not
    // as a single field.
    EXPECT_EQ(Key(*image, 10), Key(*image, 5) * 1080);
    EXPECT_EQ(Key(*ancillary, 11), Key(*image, 12));
    long long channels = Key(*blip, 8);
    ASSERT_GT(channels, 0);
    // Four bytes for each sample of each channel.
    EXPECT_EQ(Key(*blip, 2), 4 * channels *
                                 GetAudioSamplesPerFrame(ZKR4_FRAMERATE_2997, ZKR4_AUDIO_48K,
                                                         uint32_t(timecodes.size())));
    timecodes.push_back(Key(*image, 12));
  }
  ASSERT_EQ(timecodes.size(), 60u);
  // Steps of exactly one show that no captured frame was dropped, repeated or delivered out of
  // order.
  for (size_t i = 1; i < timecodes.size(); ++i) EXPECT_EQ(timecodes[i], timecodes[i - 1] + 1) << i;
  StreamsDataDevice bufferInfo;
  bufferInfo.SetId("StreamsDataDeviceBufferInfoOnly");
  module->Query(bufferInfo);
  EXPECT_EQ(Key(bufferInfo, 11), 1);  // crosspoint 0's ring: the output ring is not open
  ASSERT_EQ(Command(*module, 12), 0u);
}

TEST_F(Device1, CaptureWithoutTimecodeOnTheInput) {
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080p_2997);
  record.SetType(6, 1LL);
  auto module = Module(record, 0x12);
  ASSERT_EQ(module->Open(true), 0u);
  ASSERT_EQ(Command(*module, 7), 0u);
  ASSERT_EQ(Command(*module, 21), 0u);
  ASSERT_EQ(Command(*module, 21), 0u);
  StreamsDataVideoImage image;
  // Both keys are filled beforehand, so the zeros below prove that Read clears old timecode values
  // instead of leaving them in a reused image.
  image.SetType(12, 55LL);
  image.SetType(20, 1LL);
  ASSERT_EQ(module->Read(image), 0u);
  EXPECT_EQ(Key(image, 12), 0);
  EXPECT_EQ(Key(image, 20), 0);
}

TEST_F(Device1, PlayoutRingRoomAndWideBottomUpPictures) {
  Probe(DEVICE_ID_TULQ4K);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 1, 13, ZKR4_FORMAT_4x2048x1080p_2400);
  record.SetType(6, 1LL);
  record.SetType(19, 8LL);
  auto module = Module(record, 0x12);
  ASSERT_EQ(module->Open(true), 0u);

  // The 10-bit format packs 48 pixels into 128 bytes, and a partly filled group takes a whole one.
  // For 4096 pixels that is 86 groups, or 11008 bytes a row.
  const uint32_t width = 4096, height = 2160, rowBytes = (width + 47) / 48 * 128;
  StreamsDataFrame frame;
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  frame.AddData(image, false);
  image->SetType(1, (long long)width);
  image->SetType(2, (long long)height);
  image->SetType(4, (long long)StreamsFourcc(Vyx_PixelFormat(1)).Query());
  image->SetType(5, (long long)rowBytes);
  // Marks the picture as stored bottom row first; captured pictures carry 0 here.
  image->SetType(7, 1LL);
  image->SetType(10, (long long)rowBytes * height);
  uint8_t* pixels = static_cast<uint8_t*>(image->QueryPointer(8));
  ASSERT_NE(pixels, nullptr);
  // Stored last row first: host row r holds picture row height - 1 - r.
  for (uint32_t r = 0; r < height; ++r) {
    uint32_t pictureRow = height - 1 - r;
    // Only the first four bytes of each row are tagged, with the number of the picture row it
    // holds: host row 0 gets 2159 and host row 2159 gets 0.
    std::memcpy(pixels + uint64_t(r) * rowBytes, &pictureRow, 4);
  }
  // An initialised ring takes frames before it starts.
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).state, ZKR4_AUTOCIRCULATE_INIT);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).endFrame, 7);
  // Key 19 asked for eight frames, and nothing drains the ring before it is started. It accepts
  // seven and refuses the eighth with 13, so one frame always stays free here.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(module->Write(frame), 0u) << i;
  EXPECT_EQ(module->Write(frame), 13u);  // seven of eight frames queued

  // The card frame holds the picture top row first.
  uint32_t cardFrame = 6;  // the seventh transfer's
  // The rows cover both edges and the end of the upper half, where an error in reversing the row
  // order would show.
  for (uint32_t row : {0u, 1u, 1079u, 2158u, 2159u}) {
    // No row has this number, so a read that leaves the word untouched cannot pass.
    uint32_t word = 0xFFFFFFFF;
    ASSERT_TRUE(probe.DmaRead(0, cardFrame, &word, row * rowBytes, 4)) << row;
    EXPECT_EQ(word, row) << row;
  }
}

TEST_F(Device1, FramesWithoutPicturesAndCommands) {
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 1, 15, ZKR4_FORMAT_1080p_2997);
  record.SetType(6, 1LL);
  // Six frames over the two channels of options 15, three for each; command 41 below returns to
  // this length.
  record.SetType(19, 6LL);
  auto module = Module(record, 0x10);
  ASSERT_EQ(module->Open(true), 0u);
  Probe(DEVICE_ID_TULQ4K);
  StreamsDataFrame empty;
  EXPECT_EQ(module->Transfer(empty, true), 3u);
  StreamsDataFrame blips;
  blips.AddData(new StreamsDataBlip(), false);
  // A frame with data but no picture is told apart from an empty one: 11 here, 3 above.
  EXPECT_EQ(module->Transfer(blips, true), 11u);
  // One picture with two channels goes to both rings.
  StreamsDataFrame one;
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  one.AddData(image, false);
  image->SetType(10, 4096LL);
  EXPECT_EQ(module->Write(one), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).bufferLevel, 1u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL2).bufferLevel, 1u);

  // Bit 2 is absent from the object set 0x10, so the wait command has nothing to act on.
  EXPECT_EQ(Command(*module, 21), 7u);  // no wait component
  EXPECT_EQ(Command(*module, 31), 7u);
  EXPECT_EQ(Command(*module, 34), 3u);
  EXPECT_EQ(Command(*module, 7), 0u);
  // The second channel is checked here and the first one below, since one command has to drive
  // both rings.
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL2).state, ZKR4_AUTOCIRCULATE_STARTING);
  EXPECT_EQ(Command(*module, 29), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).state, ZKR4_AUTOCIRCULATE_PAUSED);
  EXPECT_EQ(Command(*module, 28), 0u);
  EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).state, ZKR4_AUTOCIRCULATE_RUNNING);
  EXPECT_EQ(Command(*module, 12), 0u);
  // Re-opened rings of two, three and key 19's frames, split over the two
  // channels, stopped.
  struct Reopen {
    long long command;
    int32_t lastFrame;
  };
  // The total is halved for each channel and rounded down: two frames give 1 and three also give
  // 1, so the last frame is 0 in both cases. Key 19's six frames give 3, with last frame 2.
  for (Reopen r : {Reopen{39, 0}, Reopen{40, 0}, Reopen{41, 2}}) {
    SCOPED_TRACE(r.command);
    EXPECT_EQ(Command(*module, r.command), 0u);
    EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).state, ZKR4_AUTOCIRCULATE_INIT);
    EXPECT_EQ(Ring(ZKR4CROSSPOINT_CHANNEL1).endFrame, r.lastFrame);
  }
}

TEST_F(Device1, SerialCardCarriesRs422Bytes) {
  Deck deck;
  vyxsim::SetUartPeer(&deck);
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, 0, 0, 0, ZKR4_FORMAT_UNKNOWN);
  auto module = Module(record, 1);
  ASSERT_EQ(module->Open(true), 0u);
  const uint8_t out[] = {0x20, 0x01, 0x21};
  StreamsDataBuffer buffer;
  // Key 2 carries the plain address of the caller's memory, key 3 its length, and key 4 returns
  // the number of bytes moved. The array must therefore outlive the calls.
  buffer.SetType(2, (long long)(intptr_t)out);
  buffer.SetType(3, 3LL);
  EXPECT_EQ(module->Write(buffer), 0u);
  EXPECT_EQ(Key(buffer, 4), 3);
  EXPECT_EQ(deck.sent, std::vector<uint8_t>(out, out + 3));
  // A write of no bytes succeeds and must replace the 3 left in key 4 by the previous call.
  buffer.SetType(3, 0LL);
  EXPECT_EQ(module->Write(buffer), 0u);
  EXPECT_EQ(Key(buffer, 4), 0);

  uint8_t in[4];
  // The filler shows which bytes Read touches: after two bytes arrive, the third must still be
  // 0xEE.
  std::memset(in, 0xEE, sizeof in);
  StreamsDataBuffer reply;
  reply.SetType(2, (long long)(intptr_t)in);
  reply.SetType(3, 4LL);
  // With nothing received, Read still succeeds and reports zero bytes, unlike a video read, which
  // answers 13. It does not wait for the buffer to fill.
  EXPECT_EQ(module->Read(reply), 0u);
  EXPECT_EQ(Key(reply, 4), 0);
  ASSERT_TRUE(vyxsim::UartReceive(simtest::SerialOf(DEVICE_ID_TULQ4K), 0, {0x10, 0x01}));
  EXPECT_EQ(module->Read(reply), 0u);
  EXPECT_EQ(Key(reply, 4), 2);
  EXPECT_EQ(in[1], 0x01);
  EXPECT_EQ(in[2], 0xEE);

  StreamsDataDevice noSerial = Record(DEVICE_ID_TULQ4K, 0, 0, 0, ZKR4_FORMAT_UNKNOWN);
  // Object set 8 lacks bit 1, the serial object, so the same buffers that worked above now get 7.
  auto other = Module(noSerial, 8);
  ASSERT_EQ(other->Open(true), 0u);
  EXPECT_EQ(other->Write(buffer), 7u);
  EXPECT_EQ(other->Read(reply), 7u);
  // A buffer with no address set is refused with 18 even though the serial object exists.
  StreamsDataBuffer null;
  EXPECT_EQ(module->Write(null), 18u);
  // The deck is a local variable, so the simulator must let go of its address before the test
  // returns.
  vyxsim::SetUartPeer(nullptr);
}

TEST_F(Device1, TheFactoryMakesTheFirstGenerationWhenAskedFor) {
  std::unique_ptr<StreamsDevice> module(StreamsDeviceFactory::CreateComponent(0, false));
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->IsSameId("StreamsDeviceZkr4"));
  // Valid indexes end at modelCount - 1, and the factory answers an index beyond them with a null
  // pointer.
  EXPECT_EQ(StreamsDeviceFactory::CreateComponent(modelCount, false), nullptr);
  // -1 means that no default device was found; with a simulated card set up, the same call
  // returned that card's index in an earlier test.
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentDefault(false), -1);
}

}  // namespace
