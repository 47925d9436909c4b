/*
 * Checks a QuickTime-style API through its public calls, from component lookup and instances to
 * image description extensions and compress and decompress sequences. The registry behind these
 * calls is loaded once per process, so the environment that selects its folders has to be set
 * before the first lookup, and tests running in one process share what was loaded. Instances are
 * therefore closed at the end of a test, because instance counts and refcons belong to the shared
 * component. The folder permission test needs a registry that has not loaded yet and runs its body
 * in a process of its own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vyxicm.h"
#include "vyxquicktime.h"
#include "vyxtestenv.h"

namespace {

const OSType kTest = VyxFourCC("tstc");

// The registry loads its folders on first use: point it at the test components.
class Registry : public ::testing::Test {
protected:
  // The final 1 overwrites a value inherited from the caller's shell, so the counts expected below
  // do not depend on it.
  static void SetUpTestSuite() { setenv("VYX_QUICKTIME_COMPONENTS", VYX_TEST_COMPONENT_DIR, 1); }
};

TEST_F(Registry, FindMatchesFieldsAndFlagsUnderTheMask) {
  // A zero type, subtype or manufacturer matches anything, and flags are compared only in the bits
  // the mask selects. With mask 0x30, wanting 0x20 finds one component: the one with flags 0x10
  // yields 0x10 and fails. Wanting 0 under the same mask finds none, because it asks for both bits
  // to be clear.
  struct Case {
    ComponentDescription cd;
    long count;
  } cases[] = {
      {{kTest, 0, 0, 0, 0}, 2},
      {{kTest, VyxFourCC("aaaa"), 0, 0, 0}, 1},
      {{kTest, 0, VyxFourCC("VyxV"), 0x10, 0x10}, 1},
      {{kTest, 0, 0, 0x20, 0x30}, 1},
      {{kTest, 0, 0, 0, 0x30}, 0},
      {{kTest, VyxFourCC("cccc"), 0, 0, 0}, 0},  // refused at registration
      {{kTest, 0, VyxFourCC("appl"), 0, 0}, 0},
      {{VyxFourCC("imco"), VyxFourCC("apch"), VyxFourCC("appl"), 0, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CountComponents(&c.cd), c.count) << c.cd.componentFlagsMask;

  const ComponentDescription any{kTest, 0, 0, 0, 0};
  // Passing 0 starts the search and passing the previous result continues it. A return of 0 marks
  // the end, which is how the third call shows that there are exactly two matches.
  const Component first = FindNextComponent(0, &any);
  const Component second = FindNextComponent(first, &any);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(FindNextComponent(second, &any), 0u);
  ComponentDescription cd{};
  // The handle may start empty because GetComponentInfo resizes it to fit the name.
  Handle name = NewHandle(0);
  ASSERT_EQ(GetComponentInfo(first, &cd, name, nullptr, nullptr), noErr);
  EXPECT_EQ(cd.componentSubType, VyxFourCC("aaaa"));
  EXPECT_EQ(cd.componentFlags, 0x10u);
  // The name is a Pascal string: one length byte and the six characters of "Test A" make 7, so the
  // text starts at offset 1.
  ASSERT_EQ(GetHandleSize(name), 7);
  EXPECT_EQ(std::string(name->data + 1, 6), "Test A");
  DisposeHandle(name);
}

TEST_F(Registry, InstancesKeepTheirStorageAndShareTheComponentsRefcon) {
  const ComponentDescription cd{kTest, VyxFourCC("aaaa"), 0, 0, 0};
  const Component c = FindNextComponent(0, &cd);
  ComponentInstance one = 0, two = 0;
  ASSERT_EQ(OpenAComponent(c, &one), noErr);
  ASSERT_EQ(OpenAComponent(c, &two), noErr);
  EXPECT_NE(one, two);
  EXPECT_EQ(CountComponentInstances(c), 2);
  EXPECT_NE(GetComponentInstanceStorage(one), GetComponentInstanceStorage(two));
  // The results 11, 12 and then 11 show a count kept per instance and added to the argument 10:
  // the second call on one sees its own first call, while two starts afresh.
  EXPECT_EQ(VyxCallComponent(one, 1, 10L), 11);
  EXPECT_EQ(VyxCallComponent(one, 1, 10L), 12);
  EXPECT_EQ(VyxCallComponent(two, 1, 10L), 11);

  // The refcon is a single slot reached by either kind of identifier: set through the component
  // and read through an instance, then the other way round.
  SetComponentRefcon(c, 0x1234);
  EXPECT_EQ(GetComponentRefcon(one), 0x1234);
  SetComponentRefcon(two, 0x5678);
  EXPECT_EQ(GetComponentRefcon(c), 0x5678);

  // Unregistering is refused while instances are open, and the refusal leaves both instances and
  // the component usable, as the calls that follow rely on.
  EXPECT_EQ(UnregisterComponent(c), validInstancesExist);
  EXPECT_EQ(CloseComponent(one), noErr);
  // A closed instance's number must be recognised as stale, both by a second close and by a call
  // through it.
  EXPECT_NE(CloseComponent(one), noErr);
  EXPECT_EQ(VyxCallComponent(one, 1, 10L), badComponentInstance);
  EXPECT_EQ(CloseComponent(two), noErr);
  EXPECT_EQ(CountComponentInstances(c), 0);
  EXPECT_EQ(OpenComponent(0xDEAD), 0u);
}

TEST_F(Registry, SelectorsGetTheirArgumentsInOrderAndCanDoAnswers) {
  ComponentInstance b = OpenDefaultComponent(kTest, VyxFourCC("bbbb"));
  ASSERT_NE(b, 0u);
  // The digits reveal the argument order: 7 and 3 give 73, while swapped arguments would give 37.
  EXPECT_EQ(VyxCallComponent(b, 4, 7L, 3L), 73);
  EXPECT_EQ(CallComponentCanDo(b, 4), 1);
  EXPECT_EQ(CallComponentCanDo(b, 1), 0);
  EXPECT_EQ(VyxCallComponent(b, 9), badComponentSelector);
  CloseComponent(b);
}

TEST_F(Registry, ACallIsDelegatedToTheTarget) {
  ComponentInstance a = OpenDefaultComponent(kTest, VyxFourCC("aaaa"));
  ComponentInstance b = OpenDefaultComponent(kTest, VyxFourCC("bbbb"));
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // The same call is made before and after a target is set, so the change from an error to 1005
  // can only come from the target.
  EXPECT_EQ(VyxCallComponent(a, 3, 5L), badComponentSelector);
  EXPECT_EQ(ComponentSetTarget(a, b), noErr);
  EXPECT_EQ(VyxCallComponent(a, 3, 5L), 1005);
  EXPECT_EQ(GetComponentVersion(a), 0x00020001);
  CloseComponent(b);
  CloseComponent(a);
}

TEST_F(Registry, PropertiesGoThroughTheComponent) {
  ComponentInstance a = OpenDefaultComponent(kTest, VyxFourCC("aaaa"));
  ASSERT_NE(a, 0u);
  ComponentValueType type = 0;
  size_t size = 0;
  UInt32 flags = 0;
  ASSERT_EQ(QTGetComponentPropertyInfo(a, VyxFourCC("KEYG"), VyxFourCC("VcOn"), &type, &size, &flags), noErr);
  EXPECT_EQ(type, VyxFourCC("long"));
  EXPECT_EQ(size, 4u);
  const int32_t on = 1;
  ASSERT_EQ(QTSetComponentProperty(a, VyxFourCC("KEYG"), VyxFourCC("VcOn"), 4, &on), noErr);
  int32_t read = 0;
  size_t used = 0;
  ASSERT_EQ(QTGetComponentProperty(a, VyxFourCC("KEYG"), VyxFourCC("VcOn"), 4, &read, &used), noErr);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(used, 4u);
  // A size that differs from the reported 4 bytes is an error of its own, distinct from the one
  // for a property the component does not have.
  EXPECT_EQ(QTSetComponentProperty(a, VyxFourCC("KEYG"), VyxFourCC("VcOn"), 2, &on), kQTPropertyBadValueSizeErr);
  EXPECT_EQ(QTGetComponentProperty(a, VyxFourCC("KEYG"), VyxFourCC("CCCS"), 4, &read, &used),
            kQTPropertyNotSupportedErr);
  CloseComponent(a);
}

TEST_F(Registry, ResourcesAreCopiedOutByTypeAndNumber) {
  const ComponentDescription cd{kTest, VyxFourCC("aaaa"), 0, 0, 0};
  const Component c = FindNextComponent(0, &cd);
  ASSERT_NE(c, 0u);
  const char info[] = "seventy-two bytes or so";
  // sizeof counts the terminating zero, so 24 bytes are stored for 23 characters, and the size
  // check below expects the same 24.
  ASSERT_EQ(VyxSetComponentResource(c, VyxFourCC("cdci"), 128, info, sizeof info), noErr);
  ComponentInstance ci = OpenComponent(c);
  ASSERT_NE(ci, 0u);
  Handle h = nullptr;
  // The lookup takes an open instance here and the component itself further down; both reach the
  // same resource.
  ASSERT_EQ(GetComponentResource(ci, VyxFourCC("cdci"), 128, &h), noErr);
  ASSERT_EQ(GetHandleSize(h), Size(sizeof info));
  EXPECT_EQ(std::memcmp(h->data, info, sizeof info), 0);
  h->data[0] = 'X';  // a copy: the component's own stays
  Handle again = nullptr;
  ASSERT_EQ(GetComponentResource(c, VyxFourCC("cdci"), 128, &again), noErr);
  EXPECT_EQ(again->data[0], 's');
  DisposeHandle(h);
  DisposeHandle(again);
  // Starting from a non-null value makes the null check meaningful: the failing call has to clear
  // the handle itself.
  Handle none = reinterpret_cast<Handle>(1);
  EXPECT_EQ(GetComponentResource(c, VyxFourCC("cdci"), 129, &none), -192);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(GetComponentResource(c, VyxFourCC("thng"), 128, &none), -192);
  EXPECT_EQ(GetComponentResource(0xDEAD, VyxFourCC("cdci"), 128, &none), invalidComponentID);
  EXPECT_EQ(VyxSetComponentResource(0xDEAD, VyxFourCC("cdci"), 128, info, 4), invalidComponentID);
  CloseComponent(ci);
}

TEST(ProcessIdentity, ProgramsNameThemselves) {
  VyxSetProcessIdentity(VyxFourCC("APPL"), VyxFourCC("VxTV"), "PelmTV");
  ProcessSerialNumber psn{};
  ASSERT_EQ(GetCurrentProcess(&psn), noErr);
  // Room for the longest Pascal string, one length byte and up to 255 characters; name[0] then
  // tells how many of them are valid.
  unsigned char name[256] = {};
  ProcessInfoRec info{};
  info.processInfoLength = sizeof info;
  info.processName = reinterpret_cast<char*>(name);
  ASSERT_EQ(GetProcessInformation(&psn, &info), noErr);
  EXPECT_EQ(info.processType, VyxFourCC("APPL"));
  EXPECT_EQ(info.processSignature, VyxFourCC("VxTV"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1, name[0]), "PelmTV");
  // The fourth argument becomes the result of later queries, even for a process serial number
  // obtained while the identity was still set.
  VyxSetProcessIdentity(0, 0, "", procNotFound);
  EXPECT_EQ(GetProcessInformation(&psn, &info), procNotFound);
  long version = 0;
  EXPECT_EQ(Gestalt(VyxFourCC("qtim"), &version), noErr);
  EXPECT_EQ(version, kVyxQuickTimeVersion);
  EXPECT_EQ(Gestalt(VyxFourCC("zzzz"), &version), gestaltUndefSelectorErr);
}

TEST(ImageDescription, ExtensionsAreStoredAsBigEndianAtoms) {
  ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
  // The handle is cleared, so idSize has to be set by hand: it marks the end of the description,
  // where the first extension is appended.
  VyxImageDesc(desc)->idSize = sizeof(ImageDescription);
  const uint8_t fiel[2] = {2, 14};
  const uint8_t pasp[8] = {0, 0, 0, 10, 0, 0, 0, 11};
  Handle ext = nullptr;
  ASSERT_EQ(PtrToHand(fiel, &ext, 2), noErr);
  ASSERT_EQ(AddImageDescriptionExtension(desc, ext, VyxFourCC("fiel")), noErr);
  DisposeHandle(ext);
  ASSERT_EQ(PtrToHand(pasp, &ext, 8), noErr);
  ASSERT_EQ(AddImageDescriptionExtension(desc, ext, VyxFourCC("pasp")), noErr);
  // Adding a type that is already present appends a second atom and does not replace the first.
  ASSERT_EQ(AddImageDescriptionExtension(desc, ext, VyxFourCC("pasp")), noErr);
  DisposeHandle(ext);

  // An atom costs an 8-byte header, size and type, on top of its data: 2 + 8 = 10 for fiel and 8 +
  // 8 = 16 for each pasp, so 128 bytes with the 86 of the fixed part.
  ASSERT_EQ(VyxImageDesc(desc)->idSize, 86 + 10 + 16 + 16);
  const uint8_t atom[10] = {0, 0, 0, 10, 'f', 'i', 'e', 'l', 2, 14};
  EXPECT_EQ(std::memcmp(desc->data + 86, atom, 10), 0);
  long count = 0;
  ASSERT_EQ(CountImageDescriptionExtensionType(desc, VyxFourCC("pasp"), &count), noErr);
  EXPECT_EQ(count, 2);
  // Indexes count from 1 within one type, so 2 is the second pasp although it is the third atom.
  // The returned handle holds the data without the header, and index 3 fails.
  ASSERT_EQ(GetImageDescriptionExtension(desc, &ext, VyxFourCC("pasp"), 2), noErr);
  ASSERT_EQ(GetHandleSize(ext), 8);
  EXPECT_EQ(std::memcmp(ext->data, pasp, 8), 0);
  DisposeHandle(ext);
  EXPECT_EQ(GetImageDescriptionExtension(desc, &ext, VyxFourCC("pasp"), 3), -1);

  // Removal closes the gap: the 10 bytes of fiel go, and idSize and the handle's size must shrink
  // together to 118.
  ASSERT_EQ(RemoveImageDescriptionExtension(desc, VyxFourCC("fiel"), 1), noErr);
  EXPECT_EQ(VyxImageDesc(desc)->idSize, 86 + 32);
  EXPECT_EQ(GetHandleSize(desc), 86 + 32);
  ASSERT_EQ(CountImageDescriptionExtensionType(desc, VyxFourCC("fiel"), &count), noErr);
  EXPECT_EQ(count, 0);
  // An atom claiming more than the description holds ends the list.
  desc->data[86 + 3] = 100;
  // Only 32 bytes follow offset 86, so the claimed 100 stops the walk at the first pasp, and the
  // intact second one is not counted either.
  ASSERT_EQ(CountImageDescriptionExtensionType(desc, VyxFourCC("pasp"), &count), noErr);
  EXPECT_EQ(count, 0);
  DisposeHandle(desc);
}

// A smooth 4:2:2 picture with some detail.
std::vector<uint8_t> Picture2vuy(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * 2 * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[size_t(y) * size_t(w) * 2 + size_t(x) * 2];
      // In 2vuy the first byte of a pixel is chroma, Cb on even columns and Cr on odd ones, and
      // the second is luma. The waves stay within 60 of the neutral 128, so nothing overflows a
      // byte.
      q[0] = uint8_t((x & 1) ? 128 + 60 * std::sin(y * 0.05) : 128 + 50 * std::cos(x * 0.03));
      // The remainder is at most 219, which keeps luma within 16 to 235; x = 10 and y = 5 give 16
      // + 40 = 56.
      q[1] = uint8_t(16 + (x * 3 + y * 2) % 220);
    }
  return p;
}

// Peak signal-to-noise ratio in decibels over all bytes, chroma and luma alike. b must be at least
// as long as a. Identical input returns 99 because the division by a zero error has no finite
// result; a difference of 1 in every byte gives about 48.1.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (se / double(a.size())));
}

TEST(Sequences, ProResFramesRoundTripThroughTheSystemCodecs) {
  const int w = 320, h = 180;
  std::vector<uint8_t> src = Picture2vuy(w, h);
  // Rect lists top, left, bottom, right, so the height comes before the width.
  const Rect bounds{0, 0, int16_t(h), int16_t(w)};
  GWorldPtr world = nullptr;
  // The world draws on src's own memory with rows of w * 2 = 640 bytes, so the vector has to
  // outlive it and must not be resized meanwhile.
  ASSERT_EQ(QTNewGWorldFromPtr(&world, VyxFourCC("2vuy"), &bounds, nullptr, nullptr, 0, src.data(), w * 2), noErr);
  long maxSize = 0;
  ASSERT_EQ(GetMaxCompressionSize(GetGWorldPixMap(world), &bounds, 16, codecNormalQuality, VyxFourCC("apch"), 0,
                                  &maxSize),
            noErr);
  EXPECT_GE(maxSize, 65536);
  // Four bytes are enough to start with: CompressSequenceBegin resizes the handle and fills in the
  // description, which the decompressor later reads.
  ImageDescriptionHandle desc = NewHandle(4);
  ImageSequence seq = 0;
  ASSERT_EQ(CompressSequenceBegin(&seq, GetGWorldPixMap(world), nullptr, &bounds, nullptr, 16, VyxFourCC("apch"), 0,
                                  codecNormalQuality, 0, 0, nullptr, 0, desc),
            noErr);
  std::vector<char> frame(static_cast<size_t>(maxSize));
  long size = 0;
  ASSERT_EQ(CompressSequenceFrame(seq, GetGWorldPixMap(world), &bounds, 0, frame.data(), &size, nullptr, nullptr),
            noErr);
  EXPECT_GT(size, 1000);
  // A ProRes frame begins with its 4-byte size, followed by the icpf identifier at offset 4.
  EXPECT_EQ(std::memcmp(frame.data() + 4, "icpf", 4), 0);
  EXPECT_EQ(VyxImageDesc(desc)->cType, VyxFourCC("apch"));
  EXPECT_EQ(VyxImageDesc(desc)->vendor, int32_t(VyxFourCC("appl")));
  EXPECT_EQ(VyxImageDesc(desc)->width, w);
  EXPECT_EQ(CDSequenceEnd(seq), noErr);
  // The ended sequence number is used once more to show that it is refused; seq is then reused for
  // the decompressor.
  EXPECT_EQ(CompressSequenceFrame(seq, GetGWorldPixMap(world), &bounds, 0, frame.data(), &size, nullptr, nullptr),
            paramErr);

  std::vector<uint8_t> back(src.size());
  GWorldPtr out = nullptr;
  ASSERT_EQ(QTNewGWorldFromPtr(&out, VyxFourCC("2vuy"), &bounds, nullptr, nullptr, 0, back.data(), w * 2), noErr);
  ASSERT_EQ(DecompressSequenceBegin(&seq, desc, out, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, codecMaxQuality,
                                    bestSpeedCodec),
            noErr);
  // The copy lets the check after decoding prove that the compressed input was left untouched.
  std::vector<char> kept(frame.begin(), frame.begin() + size);
  ASSERT_EQ(DecompressSequenceFrameNow(seq, frame.data(), size, 0, nullptr, nullptr), noErr);
  EXPECT_EQ(std::memcmp(kept.data(), frame.data(), size_t(size)), 0);
  // 40 dB allows a mean squared error of about 6.5 per byte; the zero-filled output could not
  // reach it without a real decode.
  EXPECT_GT(Psnr(src, back), 40.0);
  EXPECT_EQ(DecompressSequenceFrameNow(seq, nullptr, size, 0, nullptr, nullptr), paramErr);
  EXPECT_EQ(CDSequenceEnd(seq), noErr);
  // It draws only the layouts it knows: a device's own world is not taken.
  GWorldPtr device = nullptr;
  ASSERT_EQ(QTNewGWorld(&device, VyxFourCC("PlmX"), &bounds, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(DecompressSequenceBegin(&seq, desc, device, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                    codecMaxQuality, bestSpeedCodec),
            noCodecErr);
  DisposeGWorld(device);
  DisposeGWorld(out);
  DisposeGWorld(world);
  DisposeHandle(desc);
}

TEST(Sequences, ACompressorNeverWritesPastItsRoom) {
  const int w = 64, h = 32;
  std::vector<uint8_t> src = Picture2vuy(w, h);
  ComponentInstance codec = OpenDefaultComponent(VyxFourCC("imco"), VyxFourCC("apcn"));
  ASSERT_NE(codec, 0u);
  // The buffer is larger than the size the codec is told, so a write beyond 100 bytes lands in
  // memory that can be inspected. The loop also covers the first 100, so a refused frame may leave
  // no partial data either.
  std::vector<char> room(300, 'x');
  CodecCompressParams p{};
  p.srcPixMap = PixMap{src.data(), w * 2, Rect{0, 0, int16_t(h), int16_t(w)}, VyxFourCC("2vuy"), 16};
  p.data = room.data();
  p.bufferSize = 100;
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecBandCompressSelect, &p), codecSizeErr);
  for (size_t i = 0; i < room.size(); ++i) ASSERT_EQ(room[i], 'x') << i;
  // An unknown pixel format has no road to the encoder.
  p.srcPixMap.pixelFormat = VyxFourCC("zzzz");
  p.bufferSize = 300;
  EXPECT_EQ(VyxCallComponent(codec, kImageCodecBandCompressSelect, &p), codecUnimpErr);
  const uint8_t fiel[2] = {2, 9};
  EXPECT_EQ(QTSetComponentProperty(codec, VyxFourCC("KeyG"), VyxFourCC("fiel"), 2, fiel), noErr);
  EXPECT_EQ(QTSetComponentProperty(codec, VyxFourCC("KeyG"), VyxFourCC("fiel"), 1, fiel), kQTPropertyBadValueSizeErr);
  CloseComponent(codec);
}

// The target folder must already exist, since an ofstream creates files but not directories.
void CopyComponents(const std::string& to) {
  for (const char* name : {"libvyxtestcomponent_a.so", "libvyxtestcomponent_b.so"}) {
    std::ifstream in(std::string(VYX_TEST_COMPONENT_DIR) + "/" + name, std::ios::binary);
    std::ofstream out(to + "/" + name, std::ios::binary);
    out << in.rdbuf();
  }
}

// Components in a folder the users' group can write are not loaded, and
// each is named; the same files in a folder of the user's own are.
[[noreturn]] void LoadFromAGroupWritableRoot() {
  const std::string root = vyxtest::MakeTempFolder("sharedroot");
  // The mode is set with chmod because a mode given to mkdir is reduced by the umask, which could
  // drop the group write bit the test depends on. The QuickTime folder inside gets 0755, so the
  // refusal has to come from its parent.
  chmod(root.c_str(), 02775);
  mkdir((root + "/QuickTime").c_str(), 0755);
  CopyComponents(root + "/QuickTime");
  const std::string own = vyxtest::MakeTempFolder("own");
  CopyComponents(own);
  setenv("VYX_SHARED_ROOT", root.c_str(), 1);
  setenv("VYX_QUICKTIME_COMPONENTS", own.c_str(), 1);
  const ComponentDescription any{VyxFourCC("tstc"), 0, 0, 0, 0};
  // This is the first use of the registry in the process, so both variables must be set before it.
  const long count = CountComponents(&any);
  // stderr is unbuffered, so the line is out before _exit, which flushes no stdio buffers.
  std::fprintf(stderr, "components: %ld\n", count);
  _exit(count == 2 ? 0 : 1);  // no leak check: the registry keeps its libraries
}

TEST(RegistryFolders, SkipsComponentsOthersCanWrite) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the registry loads once
  // The exit code and the text must both match: 0 means exactly the two components from the user's
  // own folder were counted, and the pattern expects the refusals of a and b, in that order,
  // before the count.
  EXPECT_EXIT(LoadFromAGroupWritableRoot(), testing::ExitedWithCode(0),
              "not loading .*/QuickTime/libvyxtestcomponent_a.so: the folder .*sharedroot.* is writable by its group.*"
              "not loading .*/QuickTime/libvyxtestcomponent_b.so.*components: 2");
}

}  // namespace
