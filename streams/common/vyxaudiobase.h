// Layout of a block of PCM audio, with the audio-per-video-frame arithmetic.
#pragma once

#include <cstdint>

// Each sample kind takes two consecutive values, little endian on the odd one and big endian on
// the even one after it: 3 and 4 are both 24-bit integer. 0 stands for no type.
typedef enum {
  VyxAudioBaseType_None = 0,
  VyxAudioBaseType_Int16LE = 1,
  VyxAudioBaseType_Int16BE = 2,
  VyxAudioBaseType_Int24LE = 3,
  VyxAudioBaseType_Int24BE = 4,
  VyxAudioBaseType_Int32LE = 5,
  VyxAudioBaseType_Int32BE = 6,
  VyxAudioBaseType_Float32LE = 7,
  VyxAudioBaseType_Float32BE = 8,
} VyxAudioBaseType;

class VyxAudioBase {
public:
  // Sets the length of m_channel and is also the ceiling that SetChannelCount applies, so the two
  // stay in step when it changes.
  enum { kMaxChannels = 16 };

  VyxAudioBase();
  VyxAudioBase(uint32_t rate, uint32_t size, uint32_t channels, uint32_t bigEndian, uint32_t isFloat,
               uint32_t interleaved);
  VyxAudioBase(const VyxAudioBase& other) = default;
  virtual ~VyxAudioBase();
  VyxAudioBase& operator=(const VyxAudioBase& other);
  bool operator==(const VyxAudioBase& other) const;
  bool operator!=(const VyxAudioBase& other) const;

  void SetRate(uint32_t v) { m_rate = v; }
  void SetSize(uint32_t v) { m_size = v; }
  // Clamps instead of failing: 20 is stored as 16, while 0 passes through. A loop up to m_channels
  // therefore stays inside m_channel after this call.
  void SetChannelCount(uint32_t v) { m_channels = v > static_cast<uint32_t>(kMaxChannels) ? static_cast<uint32_t>(kMaxChannels) : v; }
  // Any non-zero argument is stored as 1. The flag setters all normalise this way, so comparisons
  // such as IsSameFloat can use plain equality: 4 and 1 both mean true.
  void SetBigEndian(uint32_t v) { m_bigEndian = v ? 1 : 0; }
  // Writes the same field as SetBigEndian with the sense reversed, so whichever of the two is
  // called last decides the byte order.
  void SetLittleEndian(uint32_t v) { m_bigEndian = v ? 0 : 1; }
  void SetFloat(uint32_t v) { m_float = v ? 1 : 0; }
  void SetInterleaved(uint32_t v) { m_interleaved = v ? 1 : 0; }
  uint32_t GetRate() const { return m_rate; }
  uint32_t GetSize() const { return m_size; }
  uint32_t GetChannelCount() const { return m_channels; }
  uint32_t GetBigEndian() const { return m_bigEndian; }
  uint32_t GetLittleEndian() const { return m_bigEndian ? 0 : 1; }
  uint32_t GetFloat() const { return m_float; }
  uint32_t GetInterleaved() const { return m_interleaved; }
  bool IsSameSampleRate(const VyxAudioBase& o) const { return m_rate == o.m_rate; }
  bool IsSameInterleaved(const VyxAudioBase& o) const { return m_interleaved == o.m_interleaved; }
  bool IsSameFloat(const VyxAudioBase& o) const { return m_float == o.m_float; }
  bool IsSameChannelCount(const VyxAudioBase& o) const { return m_channels == o.m_channels; }

  void SetChannelEnabled(uint32_t channel, bool enabled);
  void SetChannelPaired(uint32_t channel, bool paired);
  void SetChannelMapped(uint32_t channel, int mapped);
  uint32_t IsChannelEnabled(uint32_t channel) const;
  uint32_t IsChannelPaired(uint32_t channel) const;
  int GetChannelMap(uint32_t channel) const;

  VyxAudioBaseType GetType() const;
  // Types outside 0..8 change nothing.
  void SetType(VyxAudioBaseType type);

  // Sizes saturate at 0xFFFFFFFF instead of wrapping, so that a size too
  // large for 32 bits can never come back as a small one.
  uint32_t GetRequiredBufferSize(uint32_t samples) const;
  uint32_t GetRequiredChannelSize(uint32_t samples) const;
  uint32_t GetBufferSampleCount(uint32_t bytes) const;
  uint64_t GetFrameSampleNumber(uint32_t frame, uint32_t rate, uint32_t scale) const;
  uint64_t GetFrameByteNumber(uint32_t frame, uint32_t rate, uint32_t scale) const;
  // A video frame need not last a whole number of samples: 48000 Hz at 30000/1001 gives 48000 *
  // 1001 / 30000 = 1601.6. That is why the frame's number is an argument and not just the rate.
  uint32_t GetFrameSampleCount(uint32_t frame, uint32_t rate, uint32_t scale) const;
  uint32_t GetFrameRequiredBufferSize(uint32_t frame, uint32_t rate, uint32_t scale) const;
  uint32_t GetFrameCountFromSamples(long long samples, uint32_t rate, uint32_t scale) const;

private:
  struct Channel {
    uint32_t enabled;
    uint32_t paired;
    int32_t mapped;
  };
  uint32_t m_rate;
  uint32_t m_size;
  uint32_t m_channels;
  uint32_t m_bigEndian;
  uint32_t m_float;
  uint32_t m_interleaved;
  // Held inside the object, so the defaulted copy constructor copies all 16 entries, whatever
  // m_channels says.
  Channel m_channel[kMaxChannels];
};
