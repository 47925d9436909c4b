/*
 * Encodes and decodes CineForm frames in the 2vuy format through two library instances, a decoder
 * and an encoder, that modules share. The first Open loads them, later ones raise the use
 * counters, and the Close that brings a counter to zero unloads that instance. For encoding,
 * loading is not enough: Open also sends a test frame through Compress. One lock covers loading,
 * unloading and each conversion from start to end.
 */
#include "streamscodeccineform.h"

#include <cstring>
#include <vector>

#include "dynlibcineform.h"
#include "streamscodecutil.h"
#include "vyxlock.h"

using streamscodec::Fourcc;
using streamscodec::QueryU32;

DynlibCineform* StreamsCodecCineform::m_pDllDecode = nullptr;
DynlibCineform* StreamsCodecCineform::m_pDllEncode = nullptr;
int StreamsCodecCineform::m_decodeCounter = 0;
int StreamsCodecCineform::m_encodeCounter = 0;
bool StreamsCodecCineform::m_decodeOk = false;
bool StreamsCodecCineform::m_encodeOk = false;

namespace {
const char kToolkit[] = "cineform";
}  // namespace

// Never destroyed: modules that outlive static destruction still close under it.
VyxLock& StreamsCodecCineform::m_dllCritSec() {
  static VyxLock* lock = new VyxLock;
  return *lock;
}

StreamsCodecCineform::StreamsCodecCineform() : m_open(false) { SetId("StreamsCodecCineform"); }

StreamsCodecCineform::~StreamsCodecCineform() { StreamsCodecCineform::Close(); }

StreamsErr StreamsCodecCineform::Open() {
  StreamsErr base = StreamsCodec::Open();
  if (base != 0) return base;
  if (m_open) return 0;
  // The mark is set before loading, and both counters go up whatever the loads give, so Close has
  // matching counts to lower even after an Open that answered 3. A second Open of the same module
  // stops above and is not counted twice.
  m_open = true;
  const bool wide = Is64BitProgram();
  const CineformPluginType decoderType = wide ? kCineformDecoder64 : kCineformDecoder32;
  const CineformPluginType encoderType = wide ? kCineformEncoder64 : kCineformEncoder32;
  {
    VyxAutoLock guard(&m_dllCritSec());
    if (m_decodeCounter == 0) {
      m_pDllDecode = new DynlibCineform;
      if (m_pDllDecode->Open(decoderType)) m_decodeOk = true;
    }
    ++m_decodeCounter;
  }
  SetFamilyName("CineForm codec\nencodes and decodes CineForm video");
  // The index moves only for an entry that is offered, so an encoder without a decoder becomes
  // entry 0.
  unsigned int index = 0;
  if (m_decodeOk) AddFeature(index++, Fourcc("CFHD"), Fourcc("2vuy"), 0, 0, 0, 0, -1, "Cineform Decoder", 2, kToolkit);
  {
    VyxAutoLock guard(&m_dllCritSec());
    if (m_encodeCounter == 0) {
      m_pDllEncode = new DynlibCineform;
      if (m_pDllEncode->Open(encoderType)) {
        // One mid-grey UHD frame must code before the encoder is offered.
        const long long w = 3840, h = 2160;
        // At two bytes a pixel a row takes 7680 bytes and the frame 7680 * 2160 = 16588800.
        // Without a picture buffer the test does not run and m_encodeOk is not set.
        StreamsDataVideoImage test, out;
        test.SetType(StreamsDataVideoImage::kWidth, w);
        test.SetType(StreamsDataVideoImage::kHeight, h);
        test.SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(Fourcc("2vuy")));
        test.SetType(StreamsDataVideoImage::kRowBytes, w * 2);
        test.SetType(StreamsDataVideoImage::kBufferSize, w * 2 * h);
        if (void* p = test.QueryPointer(StreamsDataVideoImage::kPictureAddress)) {
          std::memset(p, 0x80, static_cast<size_t>(w * 2 * h));
          // Compress takes the lock that this block already holds, so the lock must let its own
          // thread in again.
          if (Compress(&test, &out) == 0) m_encodeOk = true;
        }
      }
    }
    ++m_encodeCounter;
  }
  if (m_encodeOk) AddFeature(index++, Fourcc("2vuy"), Fourcc("CFHD"), 0, 0, 0, 0, -1, "Cineform Encoder", 1, kToolkit);
  return (m_decodeOk || m_encodeOk) ? 0 : 3;
}

StreamsErr StreamsCodecCineform::Close() {
  // A module lowers the counters once for its own Open; without this test a repeated Close, as
  // from the destructor, could unload the library under other modules.
  if (m_open) {
    VyxAutoLock guard(&m_dllCritSec());
    if (--m_decodeCounter == 0 && m_pDllDecode) {
      m_pDllDecode->Close();
      delete m_pDllDecode;
      m_pDllDecode = nullptr;
    }
    if (--m_encodeCounter == 0 && m_pDllEncode) {
      m_pDllEncode->Close();
      delete m_pDllEncode;
      m_pDllEncode = nullptr;
    }
    m_open = false;
  }
  return StreamsCodec::Close();
}

StreamsErr StreamsCodecCineform::Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  // The encoder is shared, so the lock is held until the sample has been copied out and no other
  // module's frame can come between.
  VyxAutoLock guard(&m_dllCritSec());
  if (m_pDllEncode == nullptr) return 3;
  void* data = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  const int width = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kWidth));
  const int height = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kHeight));
  const int rowBytes = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kRowBytes));
  if (QueryU32(source, 4) != Fourcc("2vuy") || data == nullptr || width <= 0 || height <= 0 || rowBytes <= 0)
    return 3;
  // The library reads every row it is told of.
  if (rowBytes < width * 2 || !streamscodec::HoldsBytes(source, static_cast<uint64_t>(rowBytes) * height)) return 3;
  const long long field = source->QueryInt64(StreamsDataVideoImage::kFieldOrder);
  // Field order 1 or 2 adds 1 and a height up to 625 adds 4: an interlaced 576-line frame gets 5,
  // a progressive 1080-line frame 0.
  int flags = (field == 1 || field == 2) ? 1 : 0;
  if (height <= 625) flags += 4;
  if (!m_pDllEncode->PrepareToEncode(width, height, Fourcc("2vuy"), 0, flags, 3)) return 12;
  if (!m_pDllEncode->EncodeSample(data, rowBytes)) return 12;
  void* sample = nullptr;
  size_t size = 0;
  if (!m_pDllEncode->GetSampleData(&sample, &size)) return 12;
  target->SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(size));
  // The answer to the size request is not looked at; this test of the real room stops the copy
  // when the target could not grow.
  if (sample == nullptr || size == 0 || !streamscodec::HoldsBytes(target, size)) return 3;
  std::memcpy(target->QueryPointer(StreamsDataVideoImage::kPictureAddress), sample, size);
  if (AttachAddlQuicktimeData(source, target, Fourcc("cine"), "GoPro-CineForm Codec", Fourcc("CFHD"), 1024) != 0)
    return 4;
  return 0;
}

StreamsErr StreamsCodecCineform::Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  VyxAutoLock guard(&m_dllCritSec());
  if (m_pDllDecode == nullptr) return 3;
  void* data = source->QueryPointer(StreamsDataVideoImage::kPictureAddress);
  const size_t size = static_cast<size_t>(source->QueryInt64(StreamsDataVideoImage::kBufferSize));
  const int width = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kWidth));
  const int height = static_cast<int>(source->QueryInt64(StreamsDataVideoImage::kHeight));
  VyxTimeBase timeBase;
  source->QueryType(StreamsDataVideoImage::kTimeBase, timeBase);
  const long long frame = source->QueryInt64(StreamsDataVideoImage::kFrameNumber);
  int decodedWidth = 0, decodedHeight = 0;
  CFHD_PixelFormat decodedFormat = 0;
  if (!m_pDllDecode->PrepareToDecode(width, height, Fourcc("2vuy"), 1, 0, data, size, &decodedWidth, &decodedHeight,
                                     &decodedFormat))
    return 12;
  if (!m_pDllDecode->InitSampleMetadata(2, data, size)) return 12;
  if (decodedWidth <= 0 || decodedHeight <= 0) return 12;
  // The library's own decoded size, not the source's, decides the target: 1920x1080 needs 3840
  // bytes a row and 4147200 in all. The arithmetic is in long long, so large sizes do not overflow
  // an int.
  const long long rowBytes = static_cast<long long>(decodedWidth) * 2;
  const long long bytes = rowBytes * decodedHeight;
  // The buffer comes first, so a target that cannot be sized is given no new dimensions, format or
  // frame number.
  if (target->SetType(StreamsDataVideoImage::kBufferSize, bytes) != 0) return 4;
  target->SetType(StreamsDataVideoImage::kWidth, static_cast<long long>(decodedWidth));
  target->SetType(StreamsDataVideoImage::kHeight, static_cast<long long>(decodedHeight));
  target->SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(Fourcc("2vuy")));
  target->SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  target->SetType(StreamsDataVideoImage::kFrameNumber, frame);
  target->SetType(StreamsDataVideoImage::kBottomUp, 0LL);
  target->SetType(StreamsDataVideoImage::kTimeBase, timeBase);
  static const int kCopied[] = {12, 14, 18};
  streamscodec::CopyKeys(source, target, kCopied);
  // The library writes every decoded line: the target must hold them all.
  if (!streamscodec::HoldsBytes(target, static_cast<uint64_t>(bytes))) return 4;
  return m_pDllDecode->DecodeSample(data, size, target->QueryPointer(StreamsDataVideoImage::kPictureAddress), static_cast<int>(rowBytes)) ? 0 : 12;
}
