/*
 * Generates the audio that belongs to one video frame, as silence or a sine. Read takes the stored
 * wave and media settings, works out from the frame number which samples the frame covers,
 * describes the block in the caller's data and fills its buffer through one of the build methods.
 * The generated floats then pass through a converter and on to a receiver where these are
 * connected. Open puts the default sample format in place, so a different one is set after it.
 */
#include "streamsaudiopattern.h"

#include <cmath>
#include <cstring>

namespace {

// Fills interleaved float samples from the cycle position of each sample.
template <class Value>
void Fill(float* samples, unsigned int count, unsigned int channels, unsigned long long first, unsigned int cycle,
          Value value) {
  // Reducing the position to one cycle in integers keeps the phase precise however large first
  // grows: with a cycle of 100, sample 1601 has index 1 and phase 0.01. cycle must not be 0.
  unsigned int index = static_cast<unsigned int>(first % cycle);
  for (unsigned int k = 0; k < count; ++k) {
    float v = value(static_cast<float>(index) / static_cast<float>(cycle));
    for (unsigned int c = 0; c < channels; ++c) samples[static_cast<size_t>(k) * channels + c] = v;
    if (++index >= cycle) index = 0;
  }
}

float Clip(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

StreamsAudioPattern::StreamsAudioPattern() : m_open(false) { SetId("StreamsAudioPattern"); }
StreamsAudioPattern::~StreamsAudioPattern() {}

StreamsErr StreamsAudioPattern::Open() {
  StreamsErr r = StreamsAudio::Open();
  // These integer samples suit silence only; Read refuses the other waveforms until a float format
  // is set.
  m_media.SetType(StreamsDataMedia::kAudioFormat, VyxAudioBase(48000, 4, 2, 0, 0, 1));
  m_media.SetType(StreamsDataMedia::kTestPatternFlag, 1LL);
  if (r == 0) m_open = true;
  return r;
}

StreamsErr StreamsAudioPattern::Close() {
  StreamsErr r = StreamsAudio::Close();
  m_open = false;
  return r;
}

bool StreamsAudioPattern::QueryOpen() { return m_open; }

StreamsErr StreamsAudioPattern::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataWave")) {
    VyxAutoLock guard(&m_lock);
    return m_wave.Set(data);
  }
  if (data.IsSameId("StreamsDataMedia")) {
    VyxAutoLock guard(&m_lock);
    return m_media.Set(data);
  }
  return StreamsAudio::Set(data);
}

StreamsErr StreamsAudioPattern::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataWave")) {
    VyxAutoLock guard(&m_lock);
    return m_wave.Query(data);
  }
  if (data.IsSameId("StreamsDataMedia")) {
    VyxAutoLock guard(&m_lock);
    return m_media.Query(data);
  }
  return StreamsAudio::Query(data);
}

// phase counts cycles, not radians: 0.25 gives the full amplitude.
float StreamsAudioPattern::Sine(float phase, float amplitude) {
  return static_cast<float>(std::sin(static_cast<double>(phase) * 6.283185307179586)) * amplitude;
}

StreamsErr StreamsAudioPattern::BuildSine(float* samples, unsigned int, unsigned int count, unsigned int channels,
                                          unsigned long long first, float amplitude, unsigned int period) {
  // The upper 16 bits are whole samples per cycle and the rest is dropped: 0x300000 gives 48, a 1
  // kHz tone at 48 kHz. A period below 65536 gives 0, which Fill cannot divide by, so it becomes
  // 2.
  unsigned int cycle = period >> 16;
  if (cycle == 0) cycle = 2;
  Fill(samples, count, channels, first, cycle, [&](float phase) { return Clip(Sine(phase, amplitude)); });
  return 0;
}

StreamsErr StreamsAudioPattern::BuildSquare(float* samples, unsigned int, unsigned int count, unsigned int channels,
                                            unsigned long long first, float amplitude, unsigned int period) {
  // Also a sine, but limited before the wave is made: an amplitude of 2 gives a full-scale sine
  // here and flattened peaks in BuildSine. The period counts whole samples, without a shift.
  amplitude = Clip(amplitude);
  unsigned int cycle = period < 1 ? 1 : period;
  Fill(samples, count, channels, first, cycle, [&](float phase) { return Sine(phase, amplitude); });
  return 0;
}

StreamsErr StreamsAudioPattern::BuildSilence(float* samples, unsigned int, unsigned int count, unsigned int channels,
                                             unsigned long long, float, unsigned int) {
  std::memset(samples, 0, static_cast<size_t>(count) * channels * sizeof(float));
  return 0;
}

StreamsErr StreamsAudioPattern::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBlip")) return StreamsAudio::Read(data);
  StreamsDataWave wave;
  // Copies the settings under the lock, so waveform, level and period belong together even if
  // another thread calls Set meanwhile.
  Query(wave);
  long long waveform = wave.QueryInt64(StreamsDataWave::kWaveform);
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  if (waveform != 0 && (!format.GetFloat() || format.GetBigEndian() || !format.GetInterleaved())) return 3;
  // Float samples are written as 32-bit words whatever the size field says.
  if (format.GetFloat() && format.GetSize() != 4) return 3;

  VyxTimeBase timeBase = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  uint64_t scale = static_cast<uint64_t>(timeBase.GetFrameTimeScale());
  uint64_t duration = static_cast<uint64_t>(timeBase.GetFrameDuration());
  uint64_t rate = format.GetRate();
  uint64_t frame = static_cast<uint32_t>(data.QueryInt64(StreamsDataBlip::kFrameNumber));
  // Both ends are rounded down from the start of frame 0, so each block begins where the one
  // before it ended and no error builds up. At 30000/1001 frames per second and 48 kHz, frame 0
  // covers samples 0 to 1600 and frame 1 samples 1601 to 3202. A time scale of 0 gives an empty
  // block.
  uint64_t first = scale ? frame * duration * rate / scale : 0;
  uint64_t next = scale ? (frame + 1) * duration * rate / scale : 0;
  uint64_t count = next - first;
  uint64_t bytes = count * format.GetChannelCount() * format.GetSize();
  if (bytes > 0xFFFFFFFFu) return 8;

  // Set before the address is looked at, so a caller without a buffer still learns the size. A
  // buffer that is given must hold this many bytes.
  data.SetType(StreamsDataBlip::kDataSize, static_cast<long long>(bytes));
  data.SetType(StreamsDataBlip::kAudioFormat, format);
  data.SetType(StreamsDataBlip::kTimeBase, timeBase);
  unsigned char* samples = static_cast<unsigned char*>(data.QueryPointer(StreamsDataBlip::kSampleAddress));
  // Integer silence ends here and does not reach the converter or the receiver.
  if (waveform == 0 && !format.GetFloat()) {
    if (samples) std::memset(samples, 0, static_cast<size_t>(bytes));
    return 0;
  }
  if (samples == nullptr || count == 0) return 3;

  long long level = wave.QueryInt64(StreamsDataWave::kLevel);
  int32_t period = static_cast<int32_t>(wave.QueryInt64(StreamsDataWave::kPeriod));
  if (period < 2) period = 2;
  // A level of 65536 is full scale; 32768 gives 0.5.
  float amplitude = static_cast<float>(level) / 65536.0f;
  float* out = reinterpret_cast<float*>(samples);
  unsigned int channels = format.GetChannelCount();
  StreamsErr r;
  switch (waveform) {
    case 1: r = BuildSine(out, format.GetRate(), static_cast<unsigned int>(count), channels, first, amplitude, period); break;
    case 2: r = BuildSquare(out, format.GetRate(), static_cast<unsigned int>(count), channels, first, amplitude, period); break;
    default: r = BuildSilence(out, format.GetRate(), static_cast<unsigned int>(count), channels, first, amplitude, period); break;
  }
  if (r != 0) return r;
  if (StreamsLib* converter = QueryConnect(4)) {
    // A fresh block in the default sample format, with the channels and rate
    // of the generated one so that none are dropped.
    StreamsDataBlip converted;
    VyxAudioBase target;
    target.SetRate(format.GetRate());
    target.SetChannelCount(format.GetChannelCount());
    converted.SetType(StreamsDataBlip::kAudioFormat, target);
    r = converter->Do(data, converted);
    // The converted block replaces the generated one only when the conversion returned 0 and data
    // really is a StreamsDataBlip object; otherwise data keeps the floats.
    StreamsDataBlip* block = dynamic_cast<StreamsDataBlip*>(&data);
    if (r == 0 && block) *block = converted;
  }
  if (StreamsLib* receiver = QueryConnect(6)) r = receiver->Write(data);
  return r;
}
