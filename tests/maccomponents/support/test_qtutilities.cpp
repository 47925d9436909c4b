/*
 * Checks the helpers that identify the host application, find components and manage the extensions
 * of an image description. The host tests set a process identity first and then see which code
 * GetCurrentAppID derives from it. The extension tests build a description with NewDesc, add
 * values, many of them swapped to big-endian beforehand, and read them back through the getters.
 * When an extension is absent, the getters for gamma, fields, byte order and range return -1 but
 * still fill in defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "appnames.h"
#include "qtutilities.h"

namespace {

// The handle starts zeroed, so fields not set here read as 0. The caller owns it and must dispose
// of it.
ImageDescriptionHandle NewDesc(int height) {
  ImageDescriptionHandle d = NewHandleClear(sizeof(ImageDescription));
  VyxImageDesc(d)->idSize = sizeof(ImageDescription);
  VyxImageDesc(d)->height = int16_t(height);
  return d;
}

TEST(HostIdentity, CreatorCodesOfHostProcesses) {
  struct Case {
    OSType type, creator;
    const char* name;
    OSType expected;
  } cases[] = {
      {VyxFourCC("APPL"), VyxFourCC("KeyG"), "Final Cut Pro", VyxFourCC("KeyG")},
      {VyxFourCC("APPL"), VyxFourCC("QT32"), "", VyxFourCC("FXTC")},
      {VyxFourCC("APPL"), VyxFourCC("????"), "Adobe QT32 Server", VyxFourCC("FXTC")},
      {VyxFourCC("APPL"), VyxFourCC("????"), "Other", VyxFourCC("????")},
      {VyxFourCC("FNDR"), VyxFourCC("MACS"), "Finder", VyxFourCC("FNDR")},
      {VyxFourCC("XPC!"), VyxFourCC("abcd"), "Adobe QT32 Server", VyxFourCC("FXTC")},
      {VyxFourCC("XPC!"), VyxFourCC("abcd"), "Adobe QT32 Serve", VyxFourCC("????")},
  };
  for (const Case& c : cases) {
    VyxSetProcessIdentity(c.type, c.creator, c.name);
    EXPECT_EQ(GetCurrentAppID(), c.expected) << c.name;
  }
  VyxSetProcessIdentity(0, 0, "", -600);
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetCurrentAppID(), VyxFourCC("????"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error -600 returned from GetProcessInformation()!\n");
  uint32_t version = 0;
  EXPECT_EQ(GetQuickTimeVersion(&version), noErr);
  EXPECT_NE(version, 0u);
  EXPECT_EQ(GetQuickTimeVersion(nullptr), noErr);
  EXPECT_TRUE(IsHostLittleEndian());
}

TEST(HostIdentity, ApplicationNames) {
  EXPECT_STREQ(GetApplicationString(VyxFourCC("KeyG")), "Final Cut Pro");
  EXPECT_STREQ(GetApplicationString(VyxFourCC("cinw")), "ClonWerk");
  // An unknown code is wrapped in a general text instead of giving null, and 7, which has no
  // printable characters, appears as two blanks and 07.
  EXPECT_STREQ(GetApplicationString(VyxFourCC("zzzz")), "App (zzzz)");
  EXPECT_STREQ(GetApplicationString(7), "App (  07)");
  testing::internal::CaptureStdout();
  printCodecConditions(0x3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "   Codec Condition Flags: 0x00000003\n         LastBand, FirstBand\n");
}

// A zero field matches anything, while a nonzero one has to agree. The open check expects that no
// such encoder is open at the start, so the instance must be closed again for the test to pass
// when repeated.
TEST(Components, FindSpecifiedComponentMatchesAnyZeroField) {
  EXPECT_NE(FindSpecifiedComponent(VyxFourCC("imco"), VyxFourCC("apch"), VyxFourCC("appl")), 0u);
  EXPECT_NE(FindSpecifiedComponent(VyxFourCC("imdc"), 0, 0), 0u);
  EXPECT_EQ(FindSpecifiedComponent(VyxFourCC("imdc"), VyxFourCC("2vuy"), VyxFourCC("KeyG")), 0u);
  EXPECT_FALSE(ComponentHasOpenInstance(VyxFourCC("imco"), VyxFourCC("apch"), 0));
  ComponentInstance ci = OpenDefaultComponent(VyxFourCC("imco"), VyxFourCC("apch"));
  EXPECT_TRUE(ComponentHasOpenInstance(VyxFourCC("imco"), VyxFourCC("apch"), 0));
  CloseComponent(ci);
}

TEST(Extensions, OneExtensionOfEachTypeAndBigEndianStorage) {
  ImageDescriptionHandle d = NewDesc(486);
  PixelAspectRatioImageDescriptionExtension pasp = kImAspectNTSC;
  EndianSwapPASP(pasp);
  ASSERT_EQ(AddImageDescExtension(d, VyxFourCC("pasp"), sizeof pasp, &pasp), noErr);
  const uint8_t stored[8] = {0, 0, 0, 10, 0, 0, 0, 11};
  // The first extension follows the 86 bytes of the description, and its own size and type take 8
  // more, so the payload starts at 94. The swap before adding is what puts 10 and 11 there high
  // byte first.
  EXPECT_EQ(std::memcmp(d->data + 86 + 8, stored, 8), 0);
  FieldInfoImageDescriptionExtension fiel = kImFieldsPAL;
  ASSERT_EQ(AddImageDescExtension(d, VyxFourCC("fiel"), 2, &fiel), noErr);
  fiel = kImFieldsProg;
  // A second extension of the same type is refused and the first one stays, which is why the
  // values read next are still the PAL pair 2 and 9.
  EXPECT_EQ(AddImageDescExtension(d, VyxFourCC("fiel"), 2, &fiel), -1);
  uint8_t count = 0, detail = 0;
  EXPECT_EQ(GetFieldExtData(d, &count, &detail), noErr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(detail, 9);
  Handle data = nullptr;
  ASSERT_EQ(GetImageDescriptionExtensionData(d, VyxFourCC("pasp"), &data), noErr);
  EXPECT_EQ(GetHandleSize(data), 8);
  DisposeHandle(data);
  EXPECT_EQ(GetImageDescriptionExtensionData(d, VyxFourCC("clap"), &data), -1);
  DisposeHandle(d);
}

TEST(Extensions, GammaAndMatrixOfADescription) {
  ImageDescriptionHandle d = NewDesc(1080);
  Fixed gamma = 0;
  int16_t matrix = 0;
  EXPECT_EQ(GetImageInfo(d, &gamma, &matrix), -1);
  // The defaults are 2.2 * 65536 = 144179 and matrix 6, even for a height of 1080.
  EXPECT_EQ(gamma, 144179);
  EXPECT_EQ(matrix, 6);

  Fixed g = 0x00018000;
  EndianSwapGAMA(g);
  ASSERT_EQ(AddImageDescExtension(d, VyxFourCC("gama"), 4, &g), noErr);
  EXPECT_EQ(GetImageInfo(d, &gamma, &matrix), noErr);
  EXPECT_EQ(gamma, 0x00018000);
  EXPECT_EQ(matrix, 6);

  NCLCColorInfoImageDescriptionExtension nclc = kImColorParamsHD;
  EndianSwapNCLC(nclc);
  ASSERT_EQ(AddImageDescExtension(d, VyxFourCC("colr"), 10, &nclc), noErr);
  EXPECT_EQ(GetImageInfo(d, &gamma, &matrix), noErr);
  // Now both extensions are present and the color one wins over the stored gamma of 1.5: 20 / 9 *
  // 65536 rounds to 145636.
  EXPECT_EQ(gamma, 145636);
  EXPECT_EQ(matrix, 1);
  DisposeHandle(d);
}

// Without an extension the field layout follows from the height. The 529 row shows that heights a
// little above 486 still get detail 14, while 576 gets 9 and 720 counts as one field.
TEST(Extensions, FieldRangeAndByteOrderDefaults) {
  struct Case {
    int height;
    uint8_t count, detail;
  } cases[] = {{486, 2, 14}, {529, 2, 14}, {576, 2, 9}, {720, 1, 0}, {1080, 2, 9}};
  for (const Case& c : cases) {
    ImageDescriptionHandle d = NewDesc(c.height);
    uint8_t count = 0, detail = 0;
    EXPECT_EQ(GetFieldExtData(d, &count, &detail), -1);
    EXPECT_EQ(count, c.count) << c.height;
    EXPECT_EQ(detail, c.detail) << c.height;
    DisposeHandle(d);
  }
  ImageDescriptionHandle d = NewDesc(1080);
  // Starting at 7, a value that is neither default, proves that the getters write their outputs
  // even when they return -1.
  uint32_t order = 7, range = 7;
  EXPECT_EQ(GetDpxEExtData(d, &order), -1);
  EXPECT_EQ(order, 1u);
  EXPECT_EQ(GetRangeExtData(d, &range), -1);
  EXPECT_EQ(range, 0u);
  DpxEImageDescriptionExtension little = kDpxELittleEndian;
  ASSERT_EQ(AddImageDescExtension(d, VyxFourCC("DpxE"), 4, &little), noErr);
  RangeImageDescriptionExtension r = 1;
  EndianSwapRNGE(r);
  ASSERT_EQ(AddImageDescExtension(d, VyxFourCC("Rnge"), 4, &r), noErr);
  EXPECT_EQ(GetDpxEExtData(d, &order), noErr);
  EXPECT_EQ(order, 0u);
  EXPECT_EQ(GetRangeExtData(d, &range), noErr);
  EXPECT_EQ(range, 1u);
  DisposeHandle(d);
}

// Positions count from 1. Of the values 1, 2, 3, index 0 removes all, -1 the last and 2 the middle
// one; 9, beyond the three present, removes the first and leaves 2 and 3.
TEST(Extensions, RemovalByIndex) {
  struct Case {
    long index;
    Fixed left[2];
    long remaining;
  } cases[] = {{0, {}, 0}, {-1, {1, 2}, 2}, {2, {1, 3}, 2}, {9, {2, 3}, 2}};
  for (const Case& c : cases) {
    ImageDescriptionHandle d = NewDesc(1080);
    for (Fixed g = 1; g <= 3; ++g) {
      Handle h = nullptr;
      PtrToHand(&g, &h, 4);
      AddImageDescriptionExtension(d, h, long(VyxFourCC("gama")));
      // The handle can go at once, since the description keeps its own copy of the four bytes, as
      // the later reads show.
      DisposeHandle(h);
    }
    EXPECT_EQ(RemoveImageDescExtension(d, VyxFourCC("gama"), c.index), noErr);
    // Starting at -1 makes a count that was never written differ from a true zero.
    long n = -1;
    CountImageDescriptionExtensionType(d, long(VyxFourCC("gama")), &n);
    EXPECT_EQ(n, c.remaining) << c.index;
    for (long k = 0; k < n; ++k) {
      Handle h = nullptr;
      ASSERT_EQ(GetImageDescriptionExtension(d, &h, long(VyxFourCC("gama")), k + 1), noErr);
      Fixed v;
      std::memcpy(&v, h->data, 4);
      EXPECT_EQ(v, c.left[k]) << c.index;
      DisposeHandle(h);
    }
    DisposeHandle(d);
  }
  // An empty handle has no description to search and is an error, whereas a description without
  // extensions has nothing to remove and succeeds.
  ImageDescriptionHandle empty = NewHandle(0);
  EXPECT_EQ(RemoveImageDescExtension(empty, VyxFourCC("gama"), 0), paramErr);
  DisposeHandle(empty);
  ImageDescriptionHandle none = NewDesc(10);
  EXPECT_EQ(RemoveImageDescExtension(none, VyxFourCC("gama"), 0), noErr);
  DisposeHandle(none);
}

// Numbers without a name give a fixed text and not null, so callers can print the result directly.
TEST(Extensions, ConstantNames) {
  EXPECT_STREQ(GetNclcMatrixString(7), "kQTMatrix_SMPTE_240M_1995");
  EXPECT_STREQ(GetNclcMatrixString(3), "Unknown matrix");
  EXPECT_STREQ(GetNclcPrimariesString(5), "kQTPrimaries_EBU_3213");
  EXPECT_STREQ(GetNclcTransferFunctionString(9), "Unknown transfer function");
}

}  // namespace
