/*
 * Measures the loudness of each channel of an audio block, by its loudest 64-sample window or by
 * its largest absolute sample. The block's description is first turned into byte steps, so the
 * same loops read interleaved and planar samples, and each sample is decoded to float by its type
 * number before it counts. Write keeps its result in a list that Query hands out later, both under
 * the lock, while Do measures into the caller's list and touches no shared state.
 */
#include "streamsaudioanalyze.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "streamsdatablip.h"

namespace {

// Sample j of channel c starts at data + j * sampleStep + c * channelStep in both layouts.
struct Layout {
  const unsigned char* data;
  unsigned int channels;
  uint64_t samples;
  size_t sampleStep;
  size_t channelStep;
  VyxAudioBaseType type;
};

// False when the block cannot be measured.
bool Measurable(StreamsData& block, Layout& l) {
  VyxAudioBase f = block.QueryAudioBase(StreamsDataBlip::kAudioFormat);
  uint64_t size = static_cast<uint64_t>(block.QueryInt64(StreamsDataBlip::kDataSize));
  l.data = static_cast<const unsigned char*>(block.QueryPointer(StreamsDataBlip::kSampleAddress));
  l.channels = f.GetChannelCount();
  l.type = f.GetType();
  if (size == 0 || l.data == nullptr || f.GetSize() == 0 || l.channels == 0 || l.type == 0) return false;
  l.samples = size / (static_cast<uint64_t>(l.channels) * f.GetSize());
  if (f.GetInterleaved()) {
    l.sampleStep = static_cast<size_t>(l.channels) * f.GetSize();
    l.channelStep = f.GetSize();
  } else {
    // Planar: 8000 bytes of two 4-byte channels hold 1000 samples each, so samples are 4 bytes
    // apart and the second channel starts at byte 4000.
    l.sampleStep = f.GetSize();
    l.channelStep = static_cast<size_t>(l.samples) * f.GetSize();
  }
  return true;
}

void Store(StreamsData& list, const std::vector<float>& levels) {
  list.SetType(StreamsDataAnalyze::kLevelCount, static_cast<long long>(levels.size()));
  for (unsigned int i = 0; i < levels.size(); ++i) list.SetType(StreamsDataAnalyze::kLevel, levels[i], i);
}

// The left shift puts bit 23 in the sign position and the right shift copies it down: 0xFFFFFF
// becomes 0xFFFFFF00 and then -1.
int32_t Signed24(uint32_t v) { return static_cast<int32_t>(v << 8) >> 8; }

}  // namespace

StreamsAudioAnalyze::StreamsAudioAnalyze() { SetId("StreamsAudioAnalyze"); }
StreamsAudioAnalyze::~StreamsAudioAnalyze() {}
StreamsErr StreamsAudioAnalyze::Open() { return StreamsAudio::Open(); }
StreamsErr StreamsAudioAnalyze::Close() { return StreamsAudio::Close(); }

StreamsErr StreamsAudioAnalyze::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBlip")) return StreamsAudio::Write(data);
  StreamsDataAnalyze levels;
  // Measured before the lock is taken, so a Query on another thread waits only for the copy.
  StreamsErr r = GetPeakRMSValue(data, levels);
  VyxAutoLock guard(&m_lock);
  m_latest = levels;
  return r;
}

StreamsErr StreamsAudioAnalyze::Query(StreamsData& data) {
  if (!data.IsSameId("StreamsDataAnalyze")) return StreamsAudio::Query(data);
  VyxAutoLock guard(&m_lock);
  m_latest.Query(data);
  return 0;
}

StreamsErr StreamsAudioAnalyze::Do(StreamsData& in, StreamsData& out) {
  if (in.IsSameId("StreamsDataBlip") && out.IsSameId("StreamsDataAnalyze")) return GetPeakRMSValue(in, out);
  return StreamsAudio::Do(in, out);
}

float StreamsAudioAnalyze::GetSampleValue(char* sample, VyxAudioBaseType type) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(sample);
  switch (type) {
    case 1: return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) * 1.5259022e-05f;
    case 2: return static_cast<float>(static_cast<int16_t>((p[0] << 8) | p[1])) * 1.5259022e-05f;
    case 3: return static_cast<float>(Signed24(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16))) * 1.1920930e-07f;
    case 4: return static_cast<float>(Signed24((static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2])) * 1.1920930e-07f;
    case 5: {
      uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      return static_cast<float>(static_cast<int32_t>(u)) * 4.656613e-10f;
    }
    case 6: {
      uint32_t u = (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
      return static_cast<float>(static_cast<int32_t>(u)) * 4.656613e-10f;
    }
    case 7:
    case 8: {
      uint32_t u;
      std::memcpy(&u, p, 4);
      if (type == 8) u = __builtin_bswap32(u);
      float f;
      std::memcpy(&f, &u, 4);
      return f;
    }
    default: return 0.0f;
  }
}

StreamsErr StreamsAudioAnalyze::GetPeakRMSValue(StreamsData& block, StreamsData& list) {
  Layout l;
  if (!Measurable(block, l)) return 3;
  std::vector<float> peak(l.channels, 0.0f);
  uint64_t remaining = l.samples;
  uint64_t start = 0;
  // Windows do not overlap, and one is measured only while more than 64 samples remain: 1000
  // samples give 15 windows and the last 40 do not count.
  while (remaining > 64) {
    for (unsigned int c = 0; c < l.channels; ++c) {
      float sum = 0.0f;
      for (uint64_t j = start; j < start + 64; ++j) {
        float v = GetSampleValue(const_cast<char*>(reinterpret_cast<const char*>(l.data + j * l.sampleStep + c * l.channelStep)), l.type);
        sum += v * v;
      }
      // The largest sum is also the largest mean, so the division by 64 can wait until the end. A
      // NaN sum fails the comparison and leaves the peak as it was.
      if (sum > peak[c]) peak[c] = sum;
    }
    start += 64;
    remaining -= 64;
  }
  // A sine of amplitude 1 sums to about 32 over whole cycles: mean 0.5, RMS 0.707, -3.01 dB,
  // stored as about 0. A silent channel takes the logarithm of 0 and stores minus infinity.
  for (float& m : peak) m = 20.0f * std::log10(std::sqrt(m / 64.0f)) + 3.0f;
  Store(list, peak);
  return 0;
}

// Covers each sample, the tail included, and stores linear magnitudes, not decibels: -0.5 counts
// as 0.5 and silence gives 0.
StreamsErr StreamsAudioAnalyze::GetPeakValue(StreamsData& block, StreamsData& list) {
  Layout l;
  if (!Measurable(block, l)) return 3;
  std::vector<float> peak(l.channels, 0.0f);
  for (unsigned int c = 0; c < l.channels; ++c)
    for (uint64_t j = 0; j < l.samples; ++j) {
      float v = std::fabs(GetSampleValue(const_cast<char*>(reinterpret_cast<const char*>(l.data + j * l.sampleStep + c * l.channelStep)), l.type));
      if (v > peak[c]) peak[c] = v;
    }
  Store(list, peak);
  return 0;
}
