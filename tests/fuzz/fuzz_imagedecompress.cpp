// Arbitrary bytes as one compressed frame with its image description, as a
// movie hands them to the image decompressors: the description's extension
// atoms are walked, edited and handed on, then the frame is decoded into a
// graphics world of one of the formats the decompressors draw.
//
// Input: codec (1 byte, an index into kCodecs), destination (1 byte, its top
// bit choosing a depth of 32 rather than 24), width and height (2 bytes each,
// little-endian), the extension atoms' length (2 bytes), the extension atoms,
// then the frame.
#include <cstdint>
#include <cstring>
#include <vector>

#include "vyxicm.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

const OSType kCodecs[] = {
    F("apch"), F("apcn"), F("apcs"), F("apco"), F("ap4h"), F("ap4x"), F("dvc "), F("dvcp"), F("dvpp"),
    F("dv5n"), F("dv5p"), F("dvh5"), F("dvh6"), F("dvhp"), F("AVdv"), F("jpeg"), F("mjpa"), F("AVDJ"),
    F("mx3n"), F("mx5p"), F("ai12"), F("ai5q"), F("AVdn"), F("CFHD"), F("rle "), F("tga "), F("tiff"),
    F("Shr3"), F("Shr6"), F("2vuy"), F("v210"), F("raw "),
};
const OSType kDestinations[] = {k32ARGBPixelFormat, F("BGRA"), F("2vuy"), F("v210"), F("R10k"), F("n302")};
const long kExtensionTypes[] = {long(F("avcC")), long(F("glbl")), long(F("fiel")), long(F("colr")),
                                long(F("pasp")), long(F("clap")), long(F("gama"))};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void WalkExtensions(ImageDescriptionHandle desc) {
  for (long type : kExtensionTypes) {
    long count = 0;
    if (CountImageDescriptionExtensionType(desc, type, &count) != noErr) return;
    for (long i = 1; i <= count + 1 && i <= 4; ++i) {
      Handle ext = nullptr;
      if (GetImageDescriptionExtension(desc, &ext, type, i) == noErr && ext) DisposeHandle(ext);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const OSType codec = kCodecs[data[0] % (sizeof kCodecs / sizeof kCodecs[0])];
  const OSType destination = kDestinations[(data[1] & 0x7F) % (sizeof kDestinations / sizeof kDestinations[0])];
  const int width = 1 + Le16(data + 2) % 1920, height = 1 + Le16(data + 4) % 1088;
  const size_t extBytes = std::min<size_t>(Le16(data + 6), size - 8);
  const uint8_t* ext = data + 8;
  const uint8_t* frame = ext + extBytes;
  const size_t frameBytes = size - 8 - extBytes;

  ImageDescriptionHandle desc = NewHandleClear(Size(sizeof(ImageDescription) + extBytes));
  if (desc == nullptr) return 0;
  ImageDescription* id = VyxImageDesc(desc);
  id->idSize = int32_t(sizeof(ImageDescription) + extBytes);
  id->cType = codec;
  id->width = int16_t(width);
  id->height = int16_t(height);
  id->depth = data[1] & 0x80 ? 32 : 24;
  id->clutID = -1;
  if (extBytes > 0) std::memcpy(desc->data + sizeof(ImageDescription), ext, extBytes);

  WalkExtensions(desc);

  const Rect bounds{0, 0, int16_t(height), int16_t(width)};
  GWorldPtr world = nullptr;
  if (QTNewGWorld(&world, destination, &bounds, nullptr, nullptr, 0) == noErr) {
    ImageSequence seq = 0;
    if (DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, codecMaxQuality,
                                0) == noErr) {
      std::vector<char> bytes(frame, frame + frameBytes);
      DecompressSequenceFrameNow(seq, bytes.data(), long(bytes.size()), 0, nullptr, nullptr);
      // A second frame through the same sequence, as a movie plays on.
      DecompressSequenceFrameNow(seq, bytes.data(), long(bytes.size() / 2), 0, nullptr, nullptr);
      CDSequenceEnd(seq);
    }
    DisposeGWorld(world);
  }

  // Edits of the extension list: remove the first atom of a type it holds,
  // then append one.
  long count = 0;
  for (long type : kExtensionTypes)
    if (CountImageDescriptionExtensionType(desc, type, &count) == noErr && count > 0) {
      RemoveImageDescriptionExtension(desc, type, 1);
      break;
    }
  Handle added = NewHandleClear(Size(frameBytes % 64));
  if (added) {
    AddImageDescriptionExtension(desc, added, long(F("glbl")));
    WalkExtensions(desc);
    DisposeHandle(added);
  }
  DisposeHandle(desc);
  return 0;
}
