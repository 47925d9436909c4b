/*
 * Reads and writes WAV audio chunk by chunk: reading walks the chunk tree for the format and the
 * place of the samples, writing lays down a 46-byte header and appends sample blocks.
 * m_dataPosition changes meaning with direction, a file offset after OpenRead and a running byte
 * count after OpenWrite. CloseWrite rewrites the header with the sizes that count gives, so a file
 * whose close did not run still describes itself as empty. FinishFile completes such a file from
 * its header and length, with FinishedHeader doing the arithmetic.
 */
#include "streamsfilewav.h"
#include "streamsfilebytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "streamsdatablip.h"
#include "vyxbytes.h"

namespace {

// Chunk names hold their first character in the highest byte, so they are read with Be32 and
// written as Big32, while the lengths beside them are little-endian.
constexpr unsigned int kRiff = StreamsFourccCode('R', 'I', 'F', 'F');
constexpr unsigned int kRf64 = StreamsFourccCode('R', 'F', '6', '4');
constexpr unsigned int kList = StreamsFourccCode('L', 'I', 'S', 'T');
constexpr unsigned int kWave = StreamsFourccCode('W', 'A', 'V', 'E');
constexpr unsigned int kFmt = StreamsFourccCode('f', 'm', 't', ' ');
constexpr unsigned int kData = StreamsFourccCode('d', 'a', 't', 'a');
constexpr unsigned int kDs64 = StreamsFourccCode('d', 's', '6', '4');

constexpr unsigned int kTagPcm = 1;
// Recognised only as the sub-format of an extensible header; ParseFormat turns down a "fmt " chunk
// whose own tag is this one.
constexpr unsigned int kTagFloat = 3;
constexpr unsigned int kTagExtensible = 0xFFFE;

// 12 bytes of RIFF header, 8 + 18 of "fmt " and 8 of "data" header make 46. The limit below comes
// to 4294967256 sample bytes, for which the RIFF length is 38 + 4294967256 = 4294967294, still
// within 32 bits.
constexpr long long kHeaderBytes = StreamsFileWav::kHeaderBytes;
// The whole file must stay within what the 32-bit RIFF length describes.
constexpr long long kMaxSampleBytes = 0xFFFFFFFFLL + 8 - kHeaderBytes - 1;

const unsigned int kWavAudio[] = {StreamsFourccCode('s', 'o', 'w', 't'), StreamsFourccCode('4', '2', 'n', 'i'),
                                  StreamsFourccCode('2', '3', 'n', 'i')};

}  // namespace

StreamsFileWav::StreamsFileWav() : m_dataPosition(0), m_dataSize(0), m_ds64DataSize(-1), m_badFormat(false) {
  SetId("StreamsFileWav");
  AddExtension("wav", "WAV File", 0x0B, nullptr);
  AddToolkit("Vyx WAV File Parser");
  // The last argument is the number of entries in kWavAudio and has to change with it.
  AddCaptureList(false, "wav", kWavAudio, 3);
}

StreamsFileWav::~StreamsFileWav() { StreamsFileWav::Close(); }

StreamsErr StreamsFileWav::Open() { return OpenAsConfigured(); }
StreamsErr StreamsFileWav::Close() { return CloseAsConfigured(); }
StreamsErr StreamsFileWav::CloseRead() { return 0; }

// With the count at 0 the header gets a RIFF length of 38 and a data length of 0, and the position
// ends at byte 46, where the first Write puts its samples.
StreamsErr StreamsFileWav::OpenWrite() {
  m_dataPosition = 0;
  if (ConnectionSeek(true, 0) != 0) return 5;
  return AntiParseChunk(kRiff, kWave) ? 0 : 5;
}

// Runs the same header writer again, now with m_dataPosition at the bytes written, so the samples
// are stepped over and both sizes come out right. The format written is the one the latest
// accepted Write stored.
StreamsErr StreamsFileWav::CloseWrite() {
  if (ConnectionSeek(true, 0) != 0) return 5;
  return AntiParseChunk(kRiff, kWave) ? 0 : 5;
}

StreamsErr StreamsFileWav::OpenRead() {
  m_dataPosition = 0;
  m_dataSize = 0;
  m_ds64DataSize = -1;
  m_badFormat = false;
  m_chunks = streamsfile::ChunkBudget();
  // Only a RIFF or RF64 file is walked: text or zeros would be taken eight
  // bytes at a time as chunks.
  const long long start = ConnectionTell();
  uint8_t first[4];
  // The seek back matters: ParseChunk has to read these four bytes again as part of the chunk
  // header.
  if (!ConnectionRead(first, 4, StreamsByteOrder_Bytes) ||
      (vyxbytes::Be32(first) != kRiff && vyxbytes::Be32(first) != kRf64) || ConnectionSeek(true, start) != 0)
    return 18;
  // Each top-level chunk moves the position on; the walk stops at the first
  // chunk that can't be read or that fails to advance.
  long long last = -1;
  // False also ends ordinary walks, at the end of the file or after RF64, so the verdict comes
  // from m_badFormat and the budget below, not from how the loop stopped.
  while (ParseChunk(0, 0)) {
    const long long here = ConnectionTell();
    if (here <= last) break;
    last = here;
  }
  if (m_badFormat || m_chunks.Spent()) return 18;
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  // One sample across all channels: 16-bit stereo gives 4, so 1000 data bytes count as 250
  // samples. A format without size or channels gives 0, which must not reach the division.
  const long long block = static_cast<long long>(format.GetSize()) * format.GetChannelCount();
  m_media.SetType(StreamsDataMedia::kSampleCount, block ? m_dataSize / block : 0LL);
  m_media.SetType(StreamsDataMedia::kAudioFourcc, static_cast<long long>(AudioFourccFor(format)));
  return 0;
}

// Reads in up to three steps because the contents decide how much follows: 2 bytes, 16 more, then
// 14 for the extensible part. ParseChunk seeks to the chunk's end afterwards, which passes over
// the rest of the sub-format identifier and also corrects the position when the chunk held only 16
// bytes.
bool StreamsFileWav::ParseFormat() {
  // The tag, the fields every format has, then the extensible format's when
  // its extension length says it holds them.
  uint8_t bytes[32];
  if (!ConnectionRead(bytes, 2, StreamsByteOrder_Bytes)) return false;
  const unsigned tag = vyxbytes::Le16(bytes);
  if (tag != kTagPcm && tag != kTagExtensible) return false;
  if (!ConnectionRead(bytes + 2, 16, StreamsByteOrder_Bytes)) return false;
  const bool extensible = tag == kTagExtensible && vyxbytes::Le16(bytes + 16) == 22;
  if (extensible && !ConnectionRead(bytes + 18, 14, StreamsByteOrder_Bytes)) return false;
  vyxbytes::Reader r(bytes, extensible ? 32 : 18);
  r.Skip(2);
  const unsigned channels = r.Le16();
  const uint32_t rate = r.Le32();
  r.Skip(6);  // byte rate and block alignment
  const unsigned bits = r.Le16();
  r.Skip(2);
  bool isFloat = false;
  if (extensible) {
    r.Skip(6);  // valid bits and channel mask
    // The sub-format identifier starts with the plain format tag.
    isFloat = r.Le16() == kTagFloat;
  }
  // The flag is what makes OpenRead answer 18; returning false alone would merely end the walk.
  if (channels == 0 || channels > VyxAudioBase::kMaxChannels || rate > kStreamsFileMaxSampleRate || bits > 64) {
    m_badFormat = true;
    return false;
  }
  m_media.SetType(StreamsDataMedia::kAudioFormat, VyxAudioBase(rate, bits / 8u, channels, 0, isFloat ? 1 : 0, 1));
  return true;
}

// True means the chunk was handled and the walk may go on; unknown chunks count as handled and are
// skipped. False ends the walk at each level above as well.
bool StreamsFileWav::ParseChunk(unsigned int parentType, unsigned int depth) {
  (void)parentType;
  const long long start = ConnectionTell();
  uint8_t header[8];
  if (!ConnectionRead(header, 8, StreamsByteOrder_Bytes)) return false;
  const uint32_t id = vyxbytes::Be32(header), length = vyxbytes::Le32(header + 4);
  if (!streamsfile::IsChunkId(id)) return false;
  const bool list = id == kRiff || id == kList || id == kRf64;
  // A list's length includes its four-byte form type, which is taken off before the charge to the
  // budget.
  if (!m_chunks.Take(list ? static_cast<long long>(length) - 4 : static_cast<long long>(length))) return false;
  // Chunks are padded to an even length that the length field leaves out: one at 0 with length 5
  // ends at 14, not 13.
  long long end = start + 8 + length + (length & 1);
  bool ok = true;
  auto walk = [&](unsigned int form, bool bounded) {
    // A chunk at depth 15 is still parsed, but a list found there does not have its children
    // opened.
    if (depth + 1 >= kMaxDepth) return false;
    long long last = ConnectionTell();
    while (!bounded || last < end) {
      if (!ParseChunk(form, depth + 1)) return false;
      const long long here = ConnectionTell();
      if (here <= last) return false;  // a child that did not move on would loop for ever
      last = here;
    }
    return true;
  };
  switch (id) {
    case kRiff:
    case kList: {
      uint8_t form[4];
      ok = ConnectionRead(form, 4, StreamsByteOrder_Bytes) && walk(vyxbytes::Be32(form), true);
      break;
    }
    // The walk is unbounded, so the 32-bit length does not limit it and it runs until a child
    // fails. False is returned in either case, since nothing is left for the top-level loop; what
    // the children stored in the members stands.
    case kRf64: {
      uint8_t form[4];
      if (ConnectionRead(form, 4, StreamsByteOrder_Bytes)) walk(vyxbytes::Be32(form), false);
      return false;
    }
    case kDs64: {
      // The RIFF size, then the data size.
      uint8_t sizes[24];
      ok = ConnectionRead(sizes, 24, StreamsByteOrder_Bytes);
      // Clearing the top bit keeps the value from turning negative, so -1 still means that no size
      // was given.
      if (ok) m_ds64DataSize = static_cast<long long>(vyxbytes::Le64(sizes + 8) & 0x7FFFFFFFFFFFFFFFull);
      break;
    }
    case kFmt:
      ok = ParseFormat();
      break;
    case kData:
      m_dataPosition = start + 8;
      m_dataSize = length;
      // Only the all-ones length defers to "ds64", which must therefore come before this chunk.
      // The end moves with the size so that chunks behind the samples are still found.
      if (m_ds64DataSize >= 0 && length == 0xFFFFFFFFu) {
        m_dataSize = m_ds64DataSize;
        end = m_dataPosition + m_dataSize + (m_dataSize & 1);
      }
      break;
    default:
      break;
  }
  ConnectionSeek(true, end);
  return ok;
}

bool StreamsFileWav::WriteFormat() {
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  uint16_t tag = kTagPcm;
  uint16_t channels = static_cast<uint16_t>(format.GetChannelCount());
  uint32_t rate = format.GetRate();
  // For 48000 Hz 16-bit stereo: 48000 * 2 * 2 = 192000 bytes a second, an alignment of 4 and 16
  // bits.
  uint32_t byteRate = rate * format.GetSize() * format.GetChannelCount();
  uint16_t align = static_cast<uint16_t>(format.GetChannelCount() * format.GetSize());
  uint16_t bits = static_cast<uint16_t>(format.GetSize() * 8);
  // This empty extension length brings the chunk to 18 bytes; kHeaderBytes and the offsets in
  // FinishedHeader depend on it.
  uint16_t extension = 0;
  return ConnectionWrite(&tag, 2, StreamsByteOrder_Little16, true) &&
         ConnectionWrite(&channels, 2, StreamsByteOrder_Little16, true) &&
         ConnectionWrite(&rate, 4, StreamsByteOrder_Little32, true) &&
         ConnectionWrite(&byteRate, 4, StreamsByteOrder_Little32, true) &&
         ConnectionWrite(&align, 2, StreamsByteOrder_Little16, true) &&
         ConnectionWrite(&bits, 2, StreamsByteOrder_Little16, true) &&
         ConnectionWrite(&extension, 2, StreamsByteOrder_Little16, true);
}

// The length is unknown until the body is written, so a 0 goes out first and is overwritten
// afterwards. The position is left at the chunk's end, where the parent carries on.
bool StreamsFileWav::AntiParseChunk(unsigned int identifier, unsigned int formType) {
  uint32_t id = identifier, zero = 0;
  if (!ConnectionWrite(&id, 4, StreamsByteOrder_Big32, true) || !ConnectionWrite(&zero, 4, StreamsByteOrder_Little32, true))
    return false;
  const long long body = ConnectionTell();
  bool ok = true;
  if (identifier == kRiff || identifier == kList) {
    uint32_t form = formType;
    ok = ConnectionWrite(&form, 4, StreamsByteOrder_Big32, true);
  }
  if (ok) {
    switch (identifier) {
      case kRiff: ok = AntiParseChunk(kFmt, 0) && AntiParseChunk(kData, 0); break;
      case kList: break;
      case kFmt: ok = WriteFormat(); break;
      case kData: ok = ConnectionSeek(true, body + m_dataPosition) == 0; break;
      default: ok = false; break;
    }
  }
  // With 3 sample bytes the data body runs from 46 to 49: length 3, a pad byte at 49, end 50. The
  // RIFF length then counts that pad: 50 - 8 = 42.
  long long end = ConnectionTell();
  uint32_t length = static_cast<uint32_t>(end - body);
  if (end & 1) {
    uint8_t pad = 0;
    ok = ConnectionWrite(&pad, 1, StreamsByteOrder_Bytes, true) && ok;
    ++end;
  }
  // The calls stand left of "&& ok" so that each one is still tried after a failure, while the
  // result stays false.
  ok = ConnectionSeek(true, body - 4) == 0 && ok;
  ok = ConnectionWrite(&length, 4, StreamsByteOrder_Little32, true) && ok;
  ok = ConnectionSeek(true, end) == 0 && ok;
  return ok;
}

StreamsErr StreamsFileWav::Write(StreamsData& data) {
  auto* blip = dynamic_cast<StreamsDataBlip*>(&data);
  if (blip == nullptr) return 3;
  void* buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(blip->QueryInt64(StreamsDataBlip::kSampleAddress)));
  const long long size = static_cast<uint32_t>(blip->QueryInt64(StreamsDataBlip::kDataSize));
  VyxAudioBase format = blip->QueryAudioBase(StreamsDataBlip::kAudioFormat);
  // The header can only describe little-endian integer samples within 4 GiB.
  if (format.GetBigEndian() || format.GetFloat() || m_dataPosition + size > kMaxSampleBytes) return 3;
  m_media.SetType(StreamsDataMedia::kAudioFormat, format);
  if (size == 0) return 0;
  if (buffer == nullptr || !ConnectionWrite(buffer, size, StreamsByteOrder_Bytes, true)) return 3;
  // Moved on only after a successful write, so the header written at close counts no failed block.
  m_dataPosition += size;
  return 0;
}

// Can be called first with a null sample address to learn the format and block size, then with a
// buffer of at least that size, which is filled completely.
StreamsErr StreamsFileWav::Read(StreamsData& data) {
  auto* blip = dynamic_cast<StreamsDataBlip*>(&data);
  if (blip == nullptr) return 3;
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  blip->SetType(StreamsDataBlip::kAudioFormat, format);
  VyxTimeBase timeBase = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  const uint32_t frame = static_cast<uint32_t>(blip->QueryInt64(StreamsDataBlip::kFrameNumber));
  const uint32_t scale = static_cast<uint32_t>(timeBase.GetFrameTimeScale());
  const uint32_t duration = static_cast<uint32_t>(timeBase.GetFrameDuration());
  const long long offset = static_cast<long long>(format.GetFrameByteNumber(frame, scale, duration));
  const long long size = format.GetFrameRequiredBufferSize(frame, scale, duration);
  blip->SetType(StreamsDataBlip::kDataSize, size);
  void* buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(blip->QueryInt64(StreamsDataBlip::kSampleAddress)));
  if (buffer == nullptr) return 0;
  // Only the data chunk is audio: the part of a block past its end is silence,
  // and a block that starts past it has nothing to read.
  if (offset >= m_dataSize) return 3;
  // With 1680 bytes left for a block of 7680, 1680 are read and the other 6000 are zeroed.
  const long long inside = size < m_dataSize - offset ? size : m_dataSize - offset;
  std::memset(static_cast<char*>(buffer) + inside, 0, static_cast<size_t>(size - inside));
  if (ConnectionSeek(true, m_dataPosition + offset) != 0) return 3;
  return ConnectionRead(buffer, inside, StreamsByteOrder_Bytes) ? 0 : 3;
}

// ---------------------------------------------------------------------------

StreamsFileWav::FinishResult StreamsFileWav::FinishedHeader(const uint8_t* head, size_t count, long long fileSize,
                                                            uint8_t header[kHeaderBytes], long long& dataBytes) {
  dataBytes = 0;
  if (head == nullptr || count < static_cast<size_t>(kHeaderBytes) || fileSize < kHeaderBytes) return kNotUnfinished;
  // The layout OpenWrite writes: RIFF, WAVE, an 18-byte "fmt " of integer
  // PCM, then "data"; the two sizes as it leaves them before CloseWrite.
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEfmt ", 8) != 0 ||
      vyxbytes::Le32(head + 16) != 18 || std::memcmp(head + 38, "data", 4) != 0)
    return kNotUnfinished;
  // The sizes OpenWrite leaves: 38 for RIFF and 0 for data.
  const bool begun = vyxbytes::Le32(head + 4) == kHeaderBytes - 8 && vyxbytes::Le32(head + 42) == 0;
  const unsigned tag = vyxbytes::Le16(head + 20), channels = vyxbytes::Le16(head + 22),
                 align = vyxbytes::Le16(head + 32), bits = vyxbytes::Le16(head + 34);
  // Also guarantees that align is not 0, which the remainder below divides by.
  if (tag != kTagPcm || channels == 0 || channels > VyxAudioBase::kMaxChannels || bits == 0 || bits % 8 != 0 ||
      align != channels * (bits / 8))
    return kNotUnfinished;
  // Its close has given it its sizes: whole as it is.
  if (!begun) return kAlreadyWhole;
  long long data = fileSize - kHeaderBytes;
  if (data > kMaxSampleBytes) data = kMaxSampleBytes;
  // For 24-bit mono, align 3, a file of 1047 bytes has 1001 behind the header, cut to 999; with
  // its pad that ends at 1046 and fits. In a file of 1045 the pad does not fit, so one more block
  // goes, leaving 996.
  data -= data % align;
  // An odd count needs its pad byte inside the file.
  if ((data & 1) && kHeaderBytes + data + 1 > fileSize) data -= align;
  std::memcpy(header, head, kHeaderBytes);
  if (data <= 0) return kAlreadyWhole;
  vyxbytes::PutLe32(header + 4, static_cast<uint32_t>(kHeaderBytes - 8 + data + (data & 1)));
  vyxbytes::PutLe32(header + 42, static_cast<uint32_t>(data));
  dataBytes = data;
  return kFinished;
}

StreamsFileWav::FinishResult StreamsFileWav::FinishFile(const std::string& path, long long& dataBytes,
                                                        long long& bytesPerSecond, std::string& error) {
  dataBytes = 0;
  bytesPerSecond = 0;
  // O_NONBLOCK keeps the open from waiting on a FIFO, so that the file type test below gets to
  // refuse it.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ELOOP ? "it is a link" : std::strerror(errno);
    return kFinishFailed;
  }
  FinishResult result = kFinishFailed;
  struct stat st {};
  uint8_t head[kHeaderBytes], header[kHeaderBytes];
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "it is not a regular file";
  } else {
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got < 0) {
      error = std::strerror(errno);
    } else {
      // A short read needs no test of its own: fewer than 46 bytes give kNotUnfinished before head
      // is looked at.
      result = FinishedHeader(head, static_cast<size_t>(got), st.st_size, header, dataBytes);
      if (result != kNotUnfinished)
        bytesPerSecond = static_cast<long long>(vyxbytes::Le32(head + 24)) * vyxbytes::Le16(head + 32);
      if (result == kNotUnfinished) error = "its header is not one this writer left unfinished";
      if (result == kFinished &&
          (::pwrite(fd, header + 4, 4, 4) != 4 || ::pwrite(fd, header + 42, 4, 42) != 4 || ::fsync(fd) != 0)) {
        // A short write need not set errno, so EIO stands in when it is 0.
        error = std::strerror(errno ? errno : EIO);
        result = kFinishFailed;
      }
    }
  }
  ::close(fd);
  return result;
}
