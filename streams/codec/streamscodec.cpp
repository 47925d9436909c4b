#include "streamscodec.h"

#include <cstring>

#include "streamsdatacontrol.h"
#include "streamsfourcc.h"

namespace {

void PutHost16(char* at, uint16_t v) { std::memcpy(at, &v, sizeof v); }
void PutHost32(char* at, uint32_t v) { std::memcpy(at, &v, sizeof v); }
void PutBig32(char* at, uint32_t v) {
  at[0] = static_cast<char>(v >> 24);
  at[1] = static_cast<char>(v >> 16);
  at[2] = static_cast<char>(v >> 8);
  at[3] = static_cast<char>(v);
}

// Fields a finished conversion carries from source to target, in copy order.
const int kCarriedKeys[] = {StreamsDataVideoImage::kWidth, StreamsDataVideoImage::kHeight,
                            StreamsDataVideoImage::kFrameNumber, StreamsDataVideoImage::kTimecode,
                            StreamsDataVideoImage::kTimeBase, StreamsDataVideoImage::kAspectRect,
                            StreamsDataVideoImage::kBottomUp, StreamsDataVideoImage::kFieldOrder,
                            StreamsDataVideoImage::kTimeStamp, StreamsDataVideoImage::kDropFrame};

}  // namespace

StreamsCodec::StreamsCodec() : m_media(new StreamsDataMedia), m_features(new StreamsDataCodecFeatures) {
  SetId("StreamsCodec");
}

StreamsCodec::~StreamsCodec() {
  delete m_features;
  delete m_media;
}

StreamsErr StreamsCodec::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataMedia")) return m_media->Query(data);
  if (data.IsSameId("StreamsDataCodecFeatures")) return m_features->Query(data);
  return StreamsLib::Query(data);
}

StreamsErr StreamsCodec::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataMedia")) return m_media->Set(data);
  return StreamsLib::Set(data);
}

StreamsErr StreamsCodec::Open() { return StreamsLib::Open(); }

StreamsErr StreamsCodec::Close() { return StreamsLib::Close(); }

StreamsErr StreamsCodec::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataControl")) return StreamsLib::Write(data);
  long long command = 0, a = 0, b = 0;
  data.QueryType(StreamsDataControl::kCommand, command);
  data.QueryType(StreamsDataControl::kCount, a);
  data.QueryType(StreamsDataControl::kSpeed, b);
  if (command == kCommandConfigure) return ConfigureAbout(a, b, true);
  if (command == kCommandAbout) return ConfigureAbout(a, b, false);
  return 3;
}

StreamsErr StreamsCodec::Do(StreamsData& in, StreamsData& out) {
  StreamsDataVideoImage* source = dynamic_cast<StreamsDataVideoImage*>(&in);
  StreamsDataVideoImage* target = dynamic_cast<StreamsDataVideoImage*>(&out);
  if (source == nullptr || target == nullptr) return StreamsLib::Do(in, out);
  long long code = 0;
  source->QueryType(StreamsDataVideoImage::kFourcc, code);
  StreamsFourcc fourcc(static_cast<unsigned int>(code));
  const bool compress = fourcc.QueryIsRecognized() && fourcc.QueryFamily() == StreamsFourccFamily_Video;
  const StreamsErr result = compress ? Compress(source, target) : Decompress(source, target);
  if (result != 0) return result;
  for (int key : kCarriedKeys) target->CopyTypeViaSetQuery(source, target, key);
  StreamsRect aspect;
  if (source->QueryType(StreamsDataVideoImage::kAspectRect, aspect) == 0) target->SetType(StreamsDataVideoImage::kAspectRect, aspect);
  if (compress) target->SetType(StreamsDataVideoImage::kRowBytes, 0LL);
  return result;
}

StreamsErr StreamsCodec::Compress(StreamsDataVideoImage*, StreamsDataVideoImage*) { return 3; }
StreamsErr StreamsCodec::Decompress(StreamsDataVideoImage*, StreamsDataVideoImage*) { return 3; }
StreamsErr StreamsCodec::Configure(long long, long long) { return 3; }
StreamsErr StreamsCodec::About(long long, long long) { return 3; }

StreamsErr StreamsCodec::ConfigureAbout(long long a, long long b, bool configure) {
  return configure ? Configure(a, b) : About(a, b);
}

unsigned int StreamsCodec::BuildAddlQuicktimeData(bool terminator) {
  return BuildAddlQuicktimeData(nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0, StreamsInterlaceType_Any, 0, 0, 0, terminator);
}

unsigned int StreamsCodec::BuildAddlQuicktimeData(char* buffer, unsigned int entrySize, unsigned int vendor, char* name,
                                                  unsigned int codecType, unsigned int width, unsigned int height,
                                                  unsigned int hSpacing, unsigned int vSpacing,
                                                  StreamsInterlaceType interlace, unsigned int temporalQuality,
                                                  unsigned int spatialQuality, unsigned int depth, bool terminator) {
  const unsigned int length = kFragmentBytes + (terminator ? kTerminatorBytes : 0);
  if (buffer == nullptr) return length;
  std::memset(buffer, 0, length);
  PutHost32(buffer + 0, entrySize);
  PutHost32(buffer + 4, codecType);
  PutHost16(buffer + 16, 1);
  PutHost16(buffer + 18, 1);
  PutHost32(buffer + 20, vendor);
  PutHost32(buffer + 24, temporalQuality);
  PutHost32(buffer + 28, spatialQuality);
  PutHost16(buffer + 32, static_cast<uint16_t>(width));
  PutHost16(buffer + 34, static_cast<uint16_t>(height));
  PutHost32(buffer + 36, 0x00480000u);
  PutHost32(buffer + 40, 0x00480000u);
  PutHost16(buffer + 48, 1);
  if (name != nullptr) {
    const size_t n = strnlen(name, 32);
    if (n < 32) {
      buffer[50] = static_cast<char>(n);
      std::memcpy(buffer + 51, name, n);
    }
  }
  PutHost16(buffer + 82, static_cast<uint16_t>(depth));
  PutHost16(buffer + 84, 0xFFFF);
  PutBig32(buffer + 86, 16);
  std::memcpy(buffer + 90, "pasp", 4);
  PutBig32(buffer + 94, hSpacing);
  PutBig32(buffer + 98, vSpacing);
  PutBig32(buffer + 102, 10);
  std::memcpy(buffer + 106, "fiel", 4);
  const bool interlaced = interlace == StreamsInterlaceType_LowerFirst || interlace == StreamsInterlaceType_UpperFirst;
  buffer[110] = interlaced ? 2 : 1;
  buffer[111] = interlace == StreamsInterlaceType_LowerFirst ? 14 : interlace == StreamsInterlaceType_UpperFirst ? 9 : 0;
  return length;
}

StreamsErr StreamsCodec::AttachAddlQuicktimeData(StreamsDataVideoImage* source, StreamsDataVideoImage* target,
                                                 unsigned int vendor, const char* name, unsigned int codecType,
                                                 unsigned int spatialQuality) {
  const unsigned int length = BuildAddlQuicktimeData(true);
  if (target->SetType(StreamsDataVideoImage::kExtraSize, static_cast<long long>(length)) != 0) return 4;
  char* extra = static_cast<char*>(target->QueryPointer(StreamsDataVideoImage::kExtraAddress));
  if (extra == nullptr || static_cast<unsigned long long>(target->QueryInt64(StreamsDataVideoImage::kExtraSize)) < length) return 4;
  StreamsRect aspect;
  source->QueryType(StreamsDataVideoImage::kAspectRect, aspect);
  long long interlace = 0;
  source->QueryType(StreamsDataVideoImage::kFieldOrder, interlace);
  BuildAddlQuicktimeData(extra, length, vendor, const_cast<char*>(name), codecType,
                         static_cast<unsigned int>(source->QueryInt64(StreamsDataVideoImage::kWidth)), static_cast<unsigned int>(source->QueryInt64(StreamsDataVideoImage::kHeight)),
                         static_cast<unsigned int>(aspect.QueryWidth()), static_cast<unsigned int>(aspect.QueryHeight()),
                         static_cast<StreamsInterlaceType>(interlace), 0, spatialQuality, 24, true);
  return 0;
}

void StreamsCodec::AddFeature(unsigned int index, unsigned int source, unsigned int target, unsigned int width,
                              unsigned int height, unsigned int rasterWidth, unsigned int rasterHeight, int fieldOrder,
                              const char* name, unsigned int direction, const char* toolkit) {
  m_features->SetType(StreamsDataCodecFeatures::kSourceFourcc, static_cast<long long>(source), index);
  m_features->SetType(StreamsDataCodecFeatures::kDestinationFourcc, static_cast<long long>(target), index);
  m_features->SetType(StreamsDataCodecFeatures::kWidth, static_cast<long long>(width), index);
  m_features->SetType(StreamsDataCodecFeatures::kHeight, static_cast<long long>(height), index);
  m_features->SetType(StreamsDataCodecFeatures::kRasterWidth, static_cast<long long>(rasterWidth), index);
  m_features->SetType(StreamsDataCodecFeatures::kRasterHeight, static_cast<long long>(rasterHeight), index);
  if (fieldOrder >= 0) m_features->SetType(StreamsDataCodecFeatures::kFieldOrder, static_cast<long long>(fieldOrder), index);
  StreamsPath entryName(name);
  m_features->SetType(StreamsDataCodecFeatures::kEntryName, entryName, index);
  m_features->SetType(StreamsDataCodecFeatures::kDirection, static_cast<long long>(direction), index);
  StreamsPath toolkitName(toolkit);
  m_features->SetType(StreamsDataCodecFeatures::kToolkitName, toolkitName, index);
}

void StreamsCodec::SetFamilyName(const char* text) {
  StreamsPath family(text);
  m_features->SetType(StreamsDataCodecFeatures::kCodecText, family, 0);
}
