// The device module base and the device factory's count and names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simdevices.h"
#include "streamsdataframe.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "zkr4devicescanner.h"

namespace {

// The start value of -99 stays in place if QueryType writes nothing, so an unanswered key fails
// its comparison instead of passing as a plausible 0.
long long Key(StreamsData& record, int key) {
  long long value = -99;
  record.QueryType(key, value);
  return value;
}

// The values are read back into fresh records, so they can come only from what the module kept.
// Key 5 of the features record is a list: the extra argument 0u is the position in it, for writing
// and for reading.
TEST(StreamsDeviceBase, KeepsDeviceAndFeaturesRecords) {
  StreamsDevice device;
  EXPECT_TRUE(device.IsSameId("StreamsDevice"));

  StreamsDataDevice in;
  in.SetType(1, 3);
  in.SetType(3, 0x4C554D41);
  in.SetType(5, 13);
  EXPECT_EQ(device.Set(in), 0u);
  StreamsDataDevice out;
  EXPECT_EQ(device.Query(out), 0u);
  EXPECT_EQ(Key(out, 1), 3);
  EXPECT_EQ(Key(out, 3), 0x4C554D41);
  EXPECT_EQ(Key(out, 5), 13);

  StreamsDataDeviceFeatures caps;
  caps.SetType(6, 0x43);
  caps.SetType(5, 30LL, 0u);
  EXPECT_EQ(device.Set(caps), 0u);
  StreamsDataDeviceFeatures back;
  EXPECT_EQ(device.Query(back), 0u);
  EXPECT_EQ(Key(back, 6), 0x43);
  long long first = 0;
  back.QueryType(5, first, 0u);
  EXPECT_EQ(first, 30);
}

// What a setter stores is read back twice, through the typed query and through the device record,
// where direction, video format, pixel format and frames per vertical are keys 4, 7, 6 and 20.
TEST(StreamsDeviceBase, SettersGoThroughTheDeviceRecord) {
  StreamsDevice device;
  EXPECT_EQ(device.SetDirection(StreamsDataDeviceMediaDirection_Capture), 0u);
  EXPECT_EQ(device.SetVideoFormat(Vyx_VideoFormat(63)), 0u);
  EXPECT_EQ(device.SetPixelFormat(Vyx_PixelFormat(1)), 0u);
  EXPECT_EQ(device.SetFramesPerVertical(2), 0u);
  EXPECT_EQ(device.QueryDirection(), StreamsDataDeviceMediaDirection_Capture);
  EXPECT_EQ(device.QueryVideoFormat(), 63);
  EXPECT_EQ(device.QueryPixelFormat(), 1);
  EXPECT_EQ(device.QueryFramesPerVertical(), 2u);
  StreamsDataDevice out;
  device.Query(out);
  EXPECT_EQ(Key(out, 4), 2);
  EXPECT_EQ(Key(out, 7), 63);
  EXPECT_EQ(Key(out, 6), 1);
  EXPECT_EQ(Key(out, 20), 2);

  // A format value the record refuses stores 0.
  EXPECT_EQ(device.SetVideoFormat(Vyx_VideoFormat(78)), 8u);
  // The earlier 63 does not survive the refusal: a caller that gets 8 back has lost the previous
  // format too.
  EXPECT_EQ(device.QueryVideoFormat(), 0);
  EXPECT_EQ(device.SetPixelFormat(Vyx_PixelFormat(33)), 8u);
  EXPECT_EQ(device.QueryPixelFormat(), 0);
}

TEST(StreamsDeviceBase, GenericAnswers) {
  StreamsDevice device;
  StreamsDataFrame frame;
  StreamsDataDevice record;
  EXPECT_EQ(device.Read(record), 3u);
  EXPECT_EQ(device.Set(frame), 3u);
  EXPECT_EQ(device.Query(frame), 3u);
  EXPECT_EQ(device.Write(frame), 3u);  // no children
  EXPECT_EQ(device.Write(record), 3u);
  EXPECT_EQ(device.Open(true), 0u);
  EXPECT_EQ(device.Close(), 0u);
  EXPECT_EQ(device.InitForStreaming(), 1u);
  EXPECT_EQ(device.QueryDefaultVideoFormat(), 0);
  EXPECT_EQ(device.QueryDefaultPixelFormat(), 0);
  EXPECT_FALSE(device.QueryDefaultPreferPsf());
  EXPECT_FALSE(device.QueryCanDoVideoFormat(Vyx_VideoFormat(17)));
  EXPECT_FALSE(device.QueryCanDoPixelFormat(Vyx_PixelFormat(1)));
  EXPECT_FALSE(device.QueryIsAcquired());
}

// At least two devices are needed, because the count test unplugs the last device on its own and
// expects others to remain.
class Factory : public ::testing::Test {
protected:
  void SetUp() override {
    simtest::InstallDefaultDevices();
    count = simtest::InstalledDeviceCount();
    ASSERT_GE(count, 2u);
  }
  std::string NameOf(unsigned int index) {
    // The name is taken from the scanner, not from the factory, so the expected text does not
    // depend on the call being tested.
    CZKR4DeviceScanner scanner;
    ZKR4DeviceInfo info;
    EXPECT_TRUE(scanner.GetDeviceInfo(index, info));
    return info.deviceName;
  }
  size_t count = 0;
};

TEST_F(Factory, CountsThePluggedDevices) {
  EXPECT_EQ(StreamsDeviceFactory::QueryZkr4ComponentCount(), count);
  EXPECT_EQ(StreamsDeviceFactory::QueryZkr6ComponentCount(), 0u);
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentCount(), count);
  ASSERT_TRUE(simtest::Unplug(count - 1));
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentCount(), count - 1);
  // The last device is already out, so the loop stops one short of it: with three devices, 2 goes
  // first, then 0 and 1. It relies on a device keeping its index while a lower one is unplugged.
  for (size_t i = 0; i + 1 < count; ++i) ASSERT_TRUE(simtest::Unplug(i));
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentCount(), 0u);
  for (size_t i = 0; i < count; ++i) ASSERT_TRUE(simtest::Replug(i));
  EXPECT_EQ(StreamsDeviceFactory::QueryComponentCount(), count);
}

TEST_F(Factory, NamesFitOrLeaveTheBufferEmpty) {
  for (unsigned int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    std::string name = NameOf(i);
    ASSERT_FALSE(name.empty());
    char buffer[128];
    // The fill of 'x' shows that the terminator, and the empty string of a refused call, were
    // written by the call itself.
    std::memset(buffer, 'x', sizeof buffer);
    StreamsDeviceFactory::QueryComponentName(buffer, name.size() + 1, i);
    EXPECT_EQ(std::string(buffer), name);
    std::memset(buffer, 'x', sizeof buffer);
    // One byte short of the name and its terminator gives an empty string, not a cut-off name: a
    // name of 10 characters needs a size of 11, and 10 yields "".
    StreamsDeviceFactory::QueryComponentName(buffer, name.size(), i);
    EXPECT_STREQ(buffer, "");
  }
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  // Valid indexes run from 0 to count - 1, so count itself is the first one past the end.
  StreamsDeviceFactory::QueryComponentName(buffer, sizeof buffer, (unsigned int)count);
  EXPECT_STREQ(buffer, "");
  // A null buffer or size 0 leaves everything alone.
  StreamsDeviceFactory::QueryComponentName(nullptr, 64, 0);
  std::memset(buffer, 'x', sizeof buffer);
  StreamsDeviceFactory::QueryComponentName(buffer, 0, 0);
  // With size 0 not even a terminator may be written, so the first 'x' must still be there.
  EXPECT_EQ(buffer[0], 'x');
}

}  // namespace
