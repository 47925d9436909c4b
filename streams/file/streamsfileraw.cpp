/*
 * Stores and fetches uncompressed audio one frame's block at a time, at the byte offset the sample
 * format gives for that frame. OpenWrite copies the clip's settings from m_media into the header,
 * and OpenRead checks the two chunk headers and fills m_media from them. Both leave m_dataPosition
 * at the first sample byte, which FramePosition, Read and Write build on, so one of them must
 * succeed first. Write also tracks in m_nextFrame where the connection stands, to spare seeks in a
 * sequential run. Code 5 reports failed input or output, 18 a header that is not accepted.
 */
#include "streamsfileraw.h"

#include <cstring>

#include "streamsfilebytes.h"

#include "streamsdatablip.h"

using streamsfile::GetLe;
using streamsfile::PutLe;

namespace {

// OpenWrite spells the same tags out as plain characters and OpenRead reads them big-endian for
// the comparison, so a changed tag must change in both places.
constexpr unsigned int kHeaderId = StreamsFourccCode('v', 'y', 'x', 'h');
constexpr unsigned int kDataId = StreamsFourccCode('v', 'y', 'x', 'd');

// The codes form five pairs, one spelled backwards from the other, such as sowt and twos. The
// constructor passes their number, 10, by hand, so a new code needs a new count there.
const unsigned int kRawAudio[] = {
    StreamsFourccCode('s', 'o', 'w', 't'), StreamsFourccCode('t', 'w', 'o', 's'), StreamsFourccCode('4', '2', 'n', 'i'),
    StreamsFourccCode('i', 'n', '2', '4'), StreamsFourccCode('2', '3', 'n', 'i'), StreamsFourccCode('i', 'n', '3', '2'),
    StreamsFourccCode('2', '3', 'l', 'f'), StreamsFourccCode('f', 'l', '3', '2'), StreamsFourccCode('4', '6', 'l', 'f'),
    StreamsFourccCode('f', 'l', '6', '4')};


}  // namespace

StreamsFileRawA::StreamsFileRawA() : m_nextFrame(0), m_dataPosition(0) {
  SetId("StreamsFileRawA");
  AddExtension("vyxa", "Raw Audio File", 0x0B, nullptr);
  AddToolkit("Vyx Raw Audio File Parser");
  AddCaptureList(false, "vyxa", kRawAudio, 10);
}

// Virtual dispatch in a destructor stops at this class, and the qualified name makes that plain.
StreamsFileRawA::~StreamsFileRawA() { StreamsFileRawA::Close(); }

StreamsErr StreamsFileRawA::Open() { return OpenAsConfigured(); }

// The open mark is cleared whatever the base class returns, so a failed close still leaves the
// object closed.
StreamsErr StreamsFileRawA::Close() {
  StreamsErr err = StreamsFile::Close();
  m_open = false;
  return err;
}

// The offset cannot be the frame number times a constant: at 48000 Hz and 30000/1001 frames a
// second, a frame lasts 1601.6 samples, so blocks of whole samples differ in size. The format
// therefore works it out from the time scale and duration.
long long StreamsFileRawA::FramePosition(uint32_t frame) {
  VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  return m_dataPosition + static_cast<long long>(format.GetFrameByteNumber(
                              frame, static_cast<uint32_t>(tb.GetFrameTimeScale()), static_cast<uint32_t>(tb.GetFrameDuration())));
}

StreamsErr StreamsFileRawA::OpenWrite() {
  // The connection ends behind both headers, at 1024 + 12 = 1036 when it starts from 0. That is
  // the place of frame 0, so a first Write of frame 0 needs no seek.
  m_nextFrame = 0;
  if (ConnectionSeek(true, 0) != 0) return 5;
  // The fields end at offset 56, and the zero fill gives the rest of the header a fixed content.
  uint8_t header[kHeaderSize] = {0};
  VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  std::memcpy(header, "vyxh", 4);
  PutLe<uint64_t>(header, 4, kHeaderSize);
  PutLe<uint64_t>(header, 12, static_cast<uint32_t>(tb.GetFrameTimeScale()));
  PutLe<uint64_t>(header, 20, static_cast<uint32_t>(tb.GetFrameDuration()));
  PutLe<int64_t>(header, 28, m_media.QueryInt64(StreamsDataMedia::kStartTimecode));
  PutLe<uint32_t>(header, 36, format.GetRate());
  PutLe<uint32_t>(header, 40, format.GetChannelCount());
  PutLe<uint32_t>(header, 44, format.GetBigEndian() ? 1 : 0);
  PutLe<uint32_t>(header, 48, format.GetSize());
  PutLe<uint32_t>(header, 52, format.GetFloat() ? 1 : 0);
  if (!ConnectionWrite(header, kHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  // The length stays 0 and OpenRead accepts no other value; the extent of the samples comes from
  // the file size instead.
  uint8_t data[kDataHeaderSize] = {'v', 'y', 'x', 'd', 0, 0, 0, 0, 0, 0, 0, 0};
  if (!ConnectionWrite(data, kDataHeaderSize, StreamsByteOrder_Bytes, true)) return 5;
  m_dataPosition = ConnectionTell();
  return 0;
}

StreamsErr StreamsFileRawA::OpenRead() {
  if (ConnectionSeek(true, 0) != 0) return 5;
  uint32_t id = 0;
  uint64_t length = 0;
  if (!ConnectionRead(&id, 4, StreamsByteOrder_Big32) || !ConnectionRead(&length, 8, StreamsByteOrder_Little64)) return 5;
  // The upper limit keeps the length positive when it is cast to a signed seek position below.
  if (id != kHeaderId || length < kHeaderSize || length > static_cast<uint64_t>(INT64_MAX)) return 18;
  uint8_t header[kHeaderSize];
  if (ConnectionSeek(true, 0) != 0 || !ConnectionRead(header, kHeaderSize, StreamsByteOrder_Bytes)) return 5;
  uint64_t dataLength = 0;
  // The data chunk is looked for at the stored length, so a longer header still opens: with a
  // length of 2048 the samples start at 2060.
  if (ConnectionSeek(true, static_cast<long long>(length)) != 0 || !ConnectionRead(&id, 4, StreamsByteOrder_Big32) ||
      !ConnectionRead(&dataLength, 8, StreamsByteOrder_Little64))
    return 5;
  if (id != kDataId || dataLength != 0) return 18;
  m_dataPosition = ConnectionTell();
  // Samples of 16 to 64 bits, as the audio family has them.
  const uint64_t bytes = GetLe(header, 48, 4), channels = GetLe(header, 40, 4), rate = GetLe(header, 36, 4);
  // Zero channels would give a block of zero bytes, and the upper limits keep a damaged header out
  // of the format's arithmetic.
  if (bytes < 2 || bytes > 8 || channels == 0 || channels > VyxAudioBase::kMaxChannels || rate > kStreamsFileMaxSampleRate)
    return 18;

  VyxAudioBase format(static_cast<uint32_t>(GetLe(header, 36, 4)), static_cast<uint32_t>(GetLe(header, 48, 4)),
                      static_cast<uint32_t>(GetLe(header, 40, 4)), GetLe(header, 44, 4) ? 1 : 0, GetLe(header, 52, 4) ? 1 : 0, 1);
  VyxTimeBase tb;
  tb.SetFrameRate(static_cast<uint32_t>(GetLe(header, 12, 8)), static_cast<uint32_t>(GetLe(header, 20, 8)));
  const long long block = static_cast<long long>(format.GetSize()) * format.GetChannelCount();
  const long long size = m_file.QueryInt64(StreamsDataFile::kSize);
  // A block is one sample for all channels, and a partial one at the end is dropped. Stereo of 2
  // bytes has blocks of 4, so a file of 193036 bytes with data at 1036 holds 48000 samples.
  const long long samples = block && size > m_dataPosition ? (size - m_dataPosition) / block : 0;
  m_media.SetType(StreamsDataMedia::kAudioFourcc, static_cast<long long>(AudioFourccFor(format)));
  m_media.SetType(StreamsDataMedia::kFrameCount, static_cast<long long>(format.GetFrameCountFromSamples(
                         samples, static_cast<uint32_t>(tb.GetFrameTimeScale()), static_cast<uint32_t>(tb.GetFrameDuration()))));
  m_media.SetType(StreamsDataMedia::kFrameRate, tb);
  m_media.SetType(StreamsDataMedia::kAudioFormat, format);
  m_media.SetType(StreamsDataMedia::kStartTimecode, static_cast<long long>(GetLe(header, 28, 8)));
  m_media.SetType(StreamsDataMedia::kCreationTime, m_file.QueryInt64(StreamsDataFile::kStatusChangeTime));
  return 0;
}

StreamsErr StreamsFileRawA::Write(StreamsData& data) {
  auto* blip = dynamic_cast<StreamsDataBlip*>(&data);
  if (blip == nullptr) return 3;
  const int32_t frame = static_cast<int32_t>(blip->QueryInt64(StreamsDataBlip::kFrameNumber));
  // Blocks in sequence follow each other without a seek, so each must have exactly the size of its
  // frame.
  if (frame != m_nextFrame) {
    if (ConnectionSeek(true, FramePosition(static_cast<uint32_t>(frame))) != 0) return 5;
    // Set as soon as the seek succeeds, so that the null buffer return below leaves counter and
    // connection in step.
    m_nextFrame = frame;
  }
  void* buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(blip->QueryInt64(StreamsDataBlip::kSampleAddress)));
  const long long size = static_cast<uint32_t>(blip->QueryInt64(StreamsDataBlip::kDataSize));
  if (buffer == nullptr) return 4;
  if (!ConnectionWrite(buffer, size, StreamsByteOrder_Bytes, true)) return 5;
  ++m_nextFrame;
  return 0;
}

StreamsErr StreamsFileRawA::Read(StreamsData& data) {
  auto* blip = dynamic_cast<StreamsDataBlip*>(&data);
  if (blip == nullptr) return 3;
  const uint32_t frame = static_cast<uint32_t>(blip->QueryInt64(StreamsDataBlip::kFrameNumber));
  // The reset comes after the frame number has been taken out, and the number is then put back for
  // the caller.
  blip->ResetAllTypes();
  blip->SetType(StreamsDataBlip::kFrameNumber, static_cast<long long>(frame));
  const long long position = FramePosition(frame);
  if (ConnectionSeek(true, position) != 0) return 5;
  VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  const long long bytes = format.GetFrameRequiredBufferSize(frame, static_cast<uint32_t>(tb.GetFrameTimeScale()),
                                                            static_cast<uint32_t>(tb.GetFrameDuration()));
  // A block past the end of the file is never sized.
  const long long fileSize = ConnectionSize();
  // A position past the end makes the difference negative, so that case fails here too; a block
  // ending exactly at the end passes. Without a known file size the read itself has to fail.
  if (fileSize > 0 && bytes > fileSize - position) return 5;
  blip->SetType(StreamsDataBlip::kDataSize, bytes);
  blip->SetType(StreamsDataBlip::kAudioFormat, format);
  blip->SetType(StreamsDataBlip::kTimeBase, tb);
  void* buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(blip->QueryInt64(StreamsDataBlip::kSampleAddress)));
  const long long size = blip->QueryInt64(StreamsDataBlip::kDataSize);
  if (size == 0) return 0;
  return ConnectionRead(buffer, size, StreamsByteOrder_Bytes) ? 0 : 5;
}
