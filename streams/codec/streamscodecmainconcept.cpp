/*
 * Encodes '2vuy' pictures to DV frames and decodes them back through two libraries loaded at run
 * time, each behind its own binder object. Open loads both and publishes the table rows of each
 * direction that loaded. Compress looks up its row in that same table, while Decompress goes by
 * the size the source carries and never reads the table. Both need the binder that Open creates
 * and return 0 on success. Close deletes the binders, so no conversion may be running when it is
 * called.
 */
#include "streamscodecmainconcept.h"

#include <cstring>

#include "dynlibmainconcept.h"
#include "streamsbuffer.h"
#include "streamscodecutil.h"

using streamscodec::Fourcc;
using streamscodec::QueryU32;

namespace {

// The first letter sits in the lowest byte: 0x55 is 'U', then 0x59 'Y', 0x56 'V' and 0x59 'Y'.
// Fourcc() packs the first letter highest, so it would give a different number for the same text.
constexpr uint32_t kUYVY = 0x59565955;

constexpr MainConceptTableRow Dec(const char (&s)[5], const char* name, uint32_t w, uint32_t h, uint32_t dw,
                                  uint32_t dh, int field) {
  return MainConceptTableRow{Fourcc(s), Fourcc("2vuy"), true, false, name, w, h, dw, dh, field, kUYVY, 0};
}
constexpr MainConceptTableRow Enc(const char (&t)[5], const char* name, uint32_t w, uint32_t h, uint32_t dw,
                                  uint32_t dh, int field, uint32_t flags) {
  return MainConceptTableRow{Fourcc("2vuy"), Fourcc(t), false, true, name, w, h, dw, dh, field, kUYVY, flags};
}

const char kNtsc[] = "MC DV25 NTSC";
const char kPal[] = "MC DV25 PAL";
const char k50Ntsc[] = "MC DVCPRO50 NTSC";
const char k50Pal[] = "MC DVCPRO50 PAL";
const char kHd1080i50[] = "MC DVCPRO HD 1080i50";
const char kHd1080i60[] = "MC DVCPRO HD 1080i60";
const char kHd720p50[] = "MC DVCPRO HD 720p50";
const char kHd720p60[] = "MC DVCPRO HD 720p60";

// Order counts: features are published in it, and Compress stops at the first match. The first
// size pair is the coded size Compress compares, the second is only published: 'dvc ' is encoded
// from 720 x 480, and 720 x 486 is refused.
const MainConceptTableRow kMainConceptTable[StreamsCodecMainConcept::kRowCount] = {
    Dec("dvc ", kNtsc, 720, 480, 720, 486, 1),
    Dec("dv25", kNtsc, 720, 480, 720, 486, 1),
    Dec("dvsd", kNtsc, 720, 480, 720, 486, 1),
    Enc("dvc ", kNtsc, 720, 480, 720, 486, 1, 10),
    Dec("dvcp", kPal, 720, 576, 720, 576, 1),
    Dec("dvsd", kPal, 720, 576, 720, 576, 1),
    Enc("dvcp", kPal, 720, 576, 720, 576, 1, 10),
    Dec("dv5n", k50Ntsc, 720, 480, 720, 486, 1),
    Enc("dv5n", k50Ntsc, 720, 480, 720, 486, 1, 266),
    Dec("dv5p", k50Pal, 720, 576, 720, 576, 1),
    Enc("dv5p", k50Pal, 720, 576, 720, 576, 1, 266),
    Dec("dvh5", kHd1080i50, 1920, 1080, 1920, 1080, 2),
    Dec("dvh5", kHd1080i50, 1440, 1080, 1920, 1080, 2),
    Enc("dvh5", kHd1080i50, 1440, 1080, 1920, 1080, 2, 1090),
    Dec("dvh6", kHd1080i60, 1920, 1080, 1920, 1080, 2),
    Dec("dvh6", kHd1080i60, 1280, 1080, 1920, 1080, 2),
    Enc("dvh6", kHd1080i60, 1280, 1080, 1920, 1080, 2, 1026),
    Dec("dvhq", kHd720p50, 1280, 720, 1280, 720, 2),
    Dec("dvhq", kHd720p50, 960, 720, 1280, 720, 2),
    Enc("dvhq", kHd720p50, 960, 720, 1280, 720, 2, 1090),
    Dec("dvhp", kHd720p60, 1280, 720, 1280, 720, 2),
    Dec("dvhp", kHd720p60, 960, 720, 1280, 720, 2),
    Enc("dvhp", kHd720p60, 960, 720, 1280, 720, 2, 1026),
};

const char kToolkit[] = "mainconcept";

}  // namespace

const MainConceptTableRow* StreamsCodecMainConcept::Table() { return kMainConceptTable; }

StreamsCodecMainConcept::StreamsCodecMainConcept() : m_encoder(nullptr), m_decoder(nullptr) {
  SetId("StreamsCodecMainConcept");
}

// Names the class because an override in a derived class can no longer run once this destructor
// does.
StreamsCodecMainConcept::~StreamsCodecMainConcept() { StreamsCodecMainConcept::Close(); }

StreamsErr StreamsCodecMainConcept::Open() {
  StreamsErr result = StreamsCodec::Open();
  if (result != 0) return result;
  const bool wide = Is64BitProgram();
  SetFamilyName("MainConcept Codec found");
  // One index runs through both passes, so the numbers have no gap: with both libraries the 15
  // decode rows take 0 to 14 and the 8 encode rows 15 to 22. With the encoder alone, those 8 take
  // 0 to 7.
  unsigned int index = 0;
  auto publish = [&](bool decode) {
    for (const MainConceptTableRow& row : kMainConceptTable)
      if (decode ? row.decode : row.encode)
        AddFeature(index++, row.source, row.target, row.width, row.height, row.displayWidth, row.displayHeight,
                   row.fieldOrder, row.name, decode ? 2 : 1, kToolkit);
  };
  m_decoder = new DynlibMainConcept;
  if (m_decoder->Open(wide ? kMainConceptDecoder64 : kMainConceptDecoder32)) publish(true);
  m_encoder = new DynlibMainConcept;
  if (m_encoder->Open(wide ? kMainConceptEncoder64 : kMainConceptEncoder32)) publish(false);
  // One library is enough to stay open. With neither, Close deletes both binders and closes the
  // base class before the error is returned.
  if (index == 0) {
    Close();
    return 3;
  }
  return result;
}

StreamsErr StreamsCodecMainConcept::Close() {
  // Clearing each pointer makes later conversions return 3, and a second Close, such as the
  // destructor's, finds nothing to delete.
  for (DynlibMainConcept** binder : {&m_encoder, &m_decoder}) {
    if (*binder) {
      (*binder)->Close();
      delete *binder;
      *binder = nullptr;
    }
  }
  return StreamsCodec::Close();
}

StreamsErr StreamsCodecMainConcept::Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  if (m_encoder == nullptr) return 3;
  const void* data = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  const uint32_t width = QueryU32(source, 1);
  const uint32_t height = QueryU32(source, 2);
  // Checked below against two bytes a pixel: a row 1440 pixels wide needs at least 2880 bytes, and
  // a larger value passes as padding.
  const uint32_t rowBytes = QueryU32(source, 5);
  const uint32_t fourcc = QueryU32(source, 4);
  const uint32_t targetCode = QueryU32(target, 4);
  const MainConceptTableRow* row = nullptr;
  for (const MainConceptTableRow& r : kMainConceptTable)
    if (r.encode && r.source == fourcc && r.width == width && r.height == height && r.target == targetCode) {
      row = &r;
      break;
    }
  if (row == nullptr) return 3;
  // The framework reads every row it is told of.
  if (data == nullptr || rowBytes < width * 2 || !streamscodec::HoldsBytes(source, uint64_t{rowBytes} * height))
    return 3;
  // The coded size is known only after encoding, so the frame goes to a scratch buffer first. The
  // target stays untouched until the encoder has succeeded.
  StreamsBuffer work(kWorkBytes);
  if (work.GetBuffer() == nullptr) return 4;
  const uint32_t n = m_encoder->DVCompressBuffer(data, static_cast<int>(rowBytes), work.GetBuffer(), kWorkBytes,
                                                 static_cast<int>(width), static_cast<int>(height), 0,
                                                 row->formatFlags, row->pixelFormat, 0, nullptr);
  // The return value is the coded size in bytes and 0 means failure. It is checked against the
  // scratch size because memcpy below reads that many bytes.
  if (n == 0 || n > kWorkBytes) return 3;
  if (target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(n)) != 0 || !streamscodec::HoldsBytes(target, n)) return 4;
  std::memcpy(target->QueryPointer(StreamsDataVideoImage::kPictureAddress), work.GetBuffer(), n);
  target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
  target->SetType(StreamsDataVideoImage::kRowBytes, 0LL);
  streamscodec::CopyKeys(source, target, streamscodec::kConvertedKeys);
  if (AttachAddlQuicktimeData(source, target, Fourcc("appl"), row->name, targetCode, 1024) != 0) return 4;
  return 0;
}

StreamsErr StreamsCodecMainConcept::Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  const void* data = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  if (m_decoder == nullptr || data == nullptr) return 3;
  const uint32_t size = QueryU32(source, 10);
  const uint32_t width = QueryU32(source, 1);
  const uint32_t height = QueryU32(source, 2);
  StreamsFourcc uyvy(Fourcc("2vuy"));
  const uint64_t rowBytes = uyvy.QueryBufferSize(width);
  // The product is formed in 64 bits, so large pictures cannot wrap it: 3840 bytes a row and 1080
  // rows give 4147200.
  const uint64_t bytes = rowBytes * height;
  // Shorter than kConvertedKeys: 11, 13 and 18 are not copied when decoding.
  static const int kCopied[] = {1, 2, 6, 9, 12, 14};
  streamscodec::CopyKeys(source, target, kCopied);
  target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
  target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(Fourcc("2vuy")));
  target->SetType(StreamsDataVideoImage::kRowBytes, static_cast<long long>(rowBytes));
  // The result is not looked at here, since the HoldsBytes test below catches a target that did
  // not get the room.
  target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(bytes));
  target->SetType(StreamsDataVideoImage::kFieldOrder, 1LL);
  // The framework writes every line: the target must hold them all.
  if (bytes == 0 || !streamscodec::HoldsBytes(target, bytes)) return 3;
  // Nonzero from the decoder means success and becomes 0. The target's keys are already set by
  // now, so after a failure they describe a picture that was not decoded.
  return m_decoder->DVDecompressBuffer(data, size, target->QueryPointer(StreamsDataVideoImage::kPictureAddress), static_cast<int>(rowBytes),
                                       static_cast<int>(width), static_cast<int>(height), 0, kUYVY, 0, nullptr)
             ? 0
             : 3;
}
