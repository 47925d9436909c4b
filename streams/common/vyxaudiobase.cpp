/*
 * Describes an audio layout (rate, bytes per sample, channels, byte order, float and interleave
 * flags) and converts between video frames, samples and bytes. Sample counts are per channel, and
 * a video rate is the fraction rate/scale, such as 30000/1001. GetFrameSampleNumber is the base of
 * the frame arithmetic: counts per frame are differences of two such positions, and buffer sizes
 * follow from those counts.
 */
#include "vyxaudiobase.h"

#include <cmath>

namespace {
struct TypeRow {
  uint32_t bigEndian, size, isFloat;
};
// The row index is the type number, so the order must match VyxAudioBaseType. Size is in bytes.
const TypeRow kTypes[9] = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}, {1, 3, 0},
                           {0, 4, 0}, {1, 4, 0}, {0, 4, 1}, {1, 4, 1}};

uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }
}  // namespace

VyxAudioBase::VyxAudioBase() : VyxAudioBase(48000, 2, 0, 0, 0, 0) {}

VyxAudioBase::VyxAudioBase(uint32_t rate, uint32_t size, uint32_t channels, uint32_t bigEndian, uint32_t isFloat,
                           uint32_t interleaved)
    : m_rate(rate), m_size(size), m_channels(0), m_bigEndian(0), m_float(0), m_interleaved(0) {
  SetChannelCount(channels);
  SetBigEndian(bigEndian);
  SetFloat(isFloat);
  SetInterleaved(interleaved);
  // Every slot gets start values, not just those below the channel count, so raising the count
  // later finds them set.
  for (Channel& c : m_channel) c = Channel{1, 0, -1};
}

VyxAudioBase::~VyxAudioBase() {}

VyxAudioBase& VyxAudioBase::operator=(const VyxAudioBase& o) {
  if (this != &o) {
    m_rate = o.m_rate;
    m_size = o.m_size;
    m_bigEndian = o.m_bigEndian;
    m_float = o.m_float;
    m_interleaved = o.m_interleaved;
    // The count has to be assigned before the loop it bounds. Slots beyond it keep their old
    // settings, and operator== ignores them too.
    m_channels = o.m_channels;
    for (uint32_t i = 0; i < m_channels && i < kMaxChannels; ++i) m_channel[i] = o.m_channel[i];
  }
  return *this;
}

bool VyxAudioBase::operator==(const VyxAudioBase& o) const {
  if (m_rate != o.m_rate || m_size != o.m_size || m_channels != o.m_channels || m_bigEndian != o.m_bigEndian ||
      m_float != o.m_float || m_interleaved != o.m_interleaved)
    return false;
  for (uint32_t i = 0; i < m_channels && i < kMaxChannels; ++i) {
    const Channel &a = m_channel[i], &b = o.m_channel[i];
    if (a.enabled != b.enabled || a.paired != b.paired || a.mapped != b.mapped) return false;
  }
  return true;
}

bool VyxAudioBase::operator!=(const VyxAudioBase& o) const { return !(*this == o); }

void VyxAudioBase::SetChannelEnabled(uint32_t channel, bool enabled) {
  if (channel < kMaxChannels) m_channel[channel].enabled = enabled ? 1 : 0;
}

void VyxAudioBase::SetChannelPaired(uint32_t channel, bool paired) {
  if (channel < kMaxChannels) m_channel[channel].paired = paired ? 1 : 0;
}

void VyxAudioBase::SetChannelMapped(uint32_t channel, int mapped) {
  // Too large a target becomes -1, while negative values are stored as given.
  if (channel < kMaxChannels) m_channel[channel].mapped = mapped < static_cast<int>(kMaxChannels) ? mapped : -1;
}

uint32_t VyxAudioBase::IsChannelEnabled(uint32_t channel) const {
  return channel < kMaxChannels ? m_channel[channel].enabled : 0;
}

uint32_t VyxAudioBase::IsChannelPaired(uint32_t channel) const {
  return channel < kMaxChannels ? m_channel[channel].paired : 0;
}

int VyxAudioBase::GetChannelMap(uint32_t channel) const { return channel < kMaxChannels ? m_channel[channel].mapped : -1; }

// A combination found in no row yields VyxAudioBaseType_None. Size 3, big-endian, integer is row
// 4.
VyxAudioBaseType VyxAudioBase::GetType() const {
  for (int t = 0; t < 9; ++t)
    if (kTypes[t].size == m_size && kTypes[t].isFloat == m_float && kTypes[t].bigEndian == m_bigEndian)
      return static_cast<VyxAudioBaseType>(t);
  return VyxAudioBaseType_None;
}

void VyxAudioBase::SetType(VyxAudioBaseType type) {
  int t = static_cast<int>(type);
  if (t < 0 || t > 8) return;
  m_size = kTypes[t].size;
  m_bigEndian = kTypes[t].bigEndian;
  m_float = kTypes[t].isFloat;
}

uint32_t VyxAudioBase::GetRequiredBufferSize(uint32_t samples) const {
  // Widening the first factor makes the whole product 64-bit; Saturate then caps it instead of
  // letting it wrap to a small size.
  return Saturate(static_cast<uint64_t>(m_size) * m_channels * samples);
}

uint32_t VyxAudioBase::GetRequiredChannelSize(uint32_t samples) const {
  return Saturate(static_cast<uint64_t>(samples) * m_size);
}

uint32_t VyxAudioBase::GetBufferSampleCount(uint32_t bytes) const {
  uint64_t frame = static_cast<uint64_t>(m_size) * m_channels;
  // A partial frame is dropped: 4103 bytes of 2-byte stereo give 1025 samples. A zero size or
  // channel count would otherwise divide by zero.
  return frame == 0 ? 0 : static_cast<uint32_t>(bytes / frame);
}

uint64_t VyxAudioBase::GetFrameSampleNumber(uint32_t frame, uint32_t rate, uint32_t scale) const {
  if (rate == 0) return 0;
  // Three 32-bit factors need up to 96 bits before the division.
  unsigned __int128 p = static_cast<unsigned __int128>(frame) * scale * m_rate;
  p /= rate;
  return p > ~0ull ? ~0ull : static_cast<uint64_t>(p);
}

uint64_t VyxAudioBase::GetFrameByteNumber(uint32_t frame, uint32_t rate, uint32_t scale) const {
  // Rounding down to a whole sample happens before the multiplication, so the offset never falls
  // inside a sample.
  return GetFrameSampleNumber(frame, rate, scale) * m_size * m_channels;
}

// Subtracting rounded start positions spreads the remainder without drift: at 48000 Hz and
// 30000/1001, frames 0 to 4 hold 1601, 1602, 1601, 1602 and 1602 samples, 8008 in all.
uint32_t VyxAudioBase::GetFrameSampleCount(uint32_t frame, uint32_t rate, uint32_t scale) const {
  if (rate == 0) return 0;
  uint64_t a = GetFrameSampleNumber(frame, rate, scale);
  // For the highest frame number, frame + 1 would wrap to 0, so the sum is done in 128 bits.
  uint64_t b = frame == 0xFFFFFFFFu
                   ? static_cast<uint64_t>((static_cast<unsigned __int128>(frame) + 1) * scale * m_rate / rate)
                   : GetFrameSampleNumber(frame + 1, rate, scale);
  return static_cast<uint32_t>(b - a);
}

uint32_t VyxAudioBase::GetFrameRequiredBufferSize(uint32_t frame, uint32_t rate, uint32_t scale) const {
  return GetRequiredBufferSize(GetFrameSampleCount(frame, rate, scale));
}

uint32_t VyxAudioBase::GetFrameCountFromSamples(long long samples, uint32_t rate, uint32_t scale) const {
  if (scale == 0 || m_rate == 0) return 0;
  double frames = (static_cast<double>(samples) / m_rate) * (static_cast<double>(rate) / scale);
  // Written as a negated test so that NaN is rejected too; the limit lies just below 2 to the
  // power 63, which keeps the cast to long long defined.
  if (!(std::fabs(frames) < 9.2e18)) return 0;
  // Truncates to whole frames: 4000 samples at 48000 Hz and 25/1 are 2.08 frames, so 2.
  long long whole = static_cast<long long>(frames);
  return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}
