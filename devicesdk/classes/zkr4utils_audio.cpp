#include "zkr4utils_audio.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Samples of cadence frames 0-4 at 48 kHz and 96 kHz, by frame rate.
struct Cadence {
    uint16_t k48[5];
    uint16_t k96[5];
};

const Cadence kCadence[] = {
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},                                   // 0 unknown
    {{800, 800, 800, 800, 800}, {1600, 1600, 1600, 1600, 1600}},          // 60
    {{800, 801, 801, 801, 801}, {1602, 1601, 1602, 1601, 1602}},          // 59.94
    {{1600, 1600, 1600, 1600, 1600}, {3200, 3200, 3200, 3200, 3200}},     // 30
    {{1602, 1601, 1602, 1601, 1602}, {3204, 3203, 3203, 3203, 3203}},     // 29.97
    {{1920, 1920, 1920, 1920, 1920}, {3840, 3840, 3840, 3840, 3840}},     // 25
    {{2000, 2000, 2000, 2000, 2000}, {4000, 4000, 4000, 4000, 4000}},     // 24
    {{2002, 2002, 2002, 2002, 2002}, {4004, 4004, 4004, 4004, 4004}},     // 23.98
    {{960, 960, 960, 960, 960}, {1920, 1920, 1920, 1920, 1920}},          // 50
    {{1000, 1000, 1000, 1000, 1000}, {2000, 2000, 2000, 2000, 2000}},     // 48
    {{1001, 1001, 1001, 1001, 1001}, {2002, 2002, 2002, 2002, 2002}},     // 47.95
    {{400, 400, 400, 400, 400}, {800, 800, 800, 800, 800}},               // 120
    {{400, 401, 400, 401, 400}, {801, 801, 801, 801, 800}},               // 119.88
    {{3200, 3200, 3200, 3200, 3200}, {6400, 6400, 6400, 6400, 6400}},     // 15
    {{3204, 3203, 3203, 3203, 3203}, {6408, 6406, 6406, 6406, 6406}},     // 14.98
};
const int kCadenceRates = int(sizeof kCadence / sizeof kCadence[0]);

const uint16_t* CadenceOf(ZKR4FrameRate rate, ZKR4AudioRate audioRate) {
    if (rate < 0 || rate >= kCadenceRates) return nullptr;
    if (audioRate == ZKR4_AUDIO_48K) return kCadence[rate].k48;
    if (audioRate == ZKR4_AUDIO_96K) return kCadence[rate].k96;
    return nullptr;
}

inline uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }

// The scaled sample of one tone step; the product is rounded to single
// precision before scaling, and the result kept inside 32 bits.
inline int32_t ToneValue(double phase, double cycle, double amplitude, double scale) {
    const double v = double(float(std::sin(2.0 * 3.14159265358979323846 * phase / cycle) * amplitude)) * scale + 0.5;
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

inline bool ScaleForBits(uint32_t bits, double& scale) {
    if (bits < 1 || bits > 32) return false;
    scale = double((uint32_t(1) << (bits - 1)) - 1);
    return true;
}

}  // namespace

uint32_t GetAudioSamplesPerFrame(ZKR4FrameRate rate, ZKR4AudioRate audioRate, uint32_t cadenceFrame,
                                 bool smpte372) {
    if (smpte372) {
        switch (rate) {
        case ZKR4_FRAMERATE_3000: rate = ZKR4_FRAMERATE_6000; break;
        case ZKR4_FRAMERATE_2997: rate = ZKR4_FRAMERATE_5994; break;
        case ZKR4_FRAMERATE_2500: rate = ZKR4_FRAMERATE_5000; break;
        case ZKR4_FRAMERATE_2400: rate = ZKR4_FRAMERATE_4800; break;
        case ZKR4_FRAMERATE_2398: rate = ZKR4_FRAMERATE_4795; break;
        default: break;
        }
    }
    const uint16_t* cadence = CadenceOf(rate, audioRate);
    return cadence ? cadence[cadenceFrame % 5] : 0;
}

// Exact in 64 bits for every frame number.
uint64_t GetTotalAudioSamplesFromFrameNbrZeroUpToFrameNbr(ZKR4FrameRate rate, ZKR4AudioRate audioRate,
                                                          uint32_t frameNumber) {
    const uint16_t* cadence = CadenceOf(rate, audioRate);
    if (!cadence) return 0;
    uint64_t five = 0;
    for (int k = 0; k < 5; ++k) five += cadence[k];
    uint64_t total = uint64_t(frameNumber / 5) * five;
    for (uint32_t k = 0; k < frameNumber % 5; ++k) total += cadence[k];
    return total;
}

uint32_t GetVaricamRepeatCount(ZKR4FrameRate sequenceRate, ZKR4FrameRate transportRate, uint32_t frame) {
    switch (transportRate) {
    case ZKR4_FRAMERATE_6000:
        switch (sequenceRate) {
        case ZKR4_FRAMERATE_6000: return 1;
        case ZKR4_FRAMERATE_3000: return 2;
        case ZKR4_FRAMERATE_2500: {
            static const uint32_t kPattern[5] = {2, 3, 2, 3, 2};
            return kPattern[frame % 5];
        }
        case ZKR4_FRAMERATE_2400: return (frame & 1) ? 3 : 2;
        case ZKR4_FRAMERATE_5000: return frame % 5 == 0 ? 2 : 1;
        case ZKR4_FRAMERATE_4800: return frame % 4 == 0 ? 2 : 1;
        case ZKR4_FRAMERATE_1500: return 4;
        default: return 0;
        }
    case ZKR4_FRAMERATE_5994:
        switch (sequenceRate) {
        case ZKR4_FRAMERATE_5994: return 1;
        case ZKR4_FRAMERATE_2997: return 2;
        case ZKR4_FRAMERATE_2398: return (frame & 1) ? 3 : 2;
        case ZKR4_FRAMERATE_4795: return frame % 4 == 0 ? 2 : 1;
        case ZKR4_FRAMERATE_1498: return 4;
        default: return 0;
        }
    case ZKR4_FRAMERATE_5000:
        return sequenceRate == ZKR4_FRAMERATE_2500 ? 2 : 0;
    default:
        return 0;
    }
}

int32_t RecordCopyAudio(const uint32_t* source, uint32_t* destination, int32_t startPhase, int32_t sourceBytes,
                        int32_t firstChannel, int32_t numChannels, bool samples32) {
    if (!source || !destination || sourceBytes < 0) return 0;
    if (startPhase < 0 || startPhase > 5 || firstChannel < 0 || numChannels <= 0 || numChannels > 6) return 0;
    if (startPhase != 0) firstChannel += 6 - startPhase;
    int32_t groups = sourceBytes / 24;
    const int32_t rest = (sourceBytes % 24) / 4;
    if (rest > firstChannel) {
        groups += 1;
    } else if (rest != 0 && firstChannel >= 6) {
        groups += 1;
        firstChannel -= 6;
    } else if (firstChannel >= 6) {
        firstChannel -= 6;
    }
    if (firstChannel + numChannels > 6) return 0;

    // Words the caller provides: one leading group plus the given bytes.
    const int64_t available = int64_t(sourceBytes / 4) + 6;
    const uint32_t* group = source + 6;
    uint32_t* dst32 = destination;
    uint16_t* dst16 = reinterpret_cast<uint16_t*>(destination);
    int64_t at = 6;
    for (int32_t g = 0; g < groups; ++g, group += 6, at += 6) {
        for (int32_t c = firstChannel; c < firstChannel + numChannels; ++c) {
            const uint32_t word = at + c < available ? group[c] : 0;
            if (samples32) *dst32++ = word;
            else *dst16++ = uint16_t(word >> 16);
        }
    }
    return groups;
}

namespace {

template <typename Sample>
uint32_t AddTone(Sample* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate, double amplitude,
                 double frequency, uint32_t numBits, bool byteSwap, uint32_t numChannels) {
    double scale;
    if (!ScaleForBits(numBits, scale)) return 0;
    const double cycle = sampleRate / frequency;
    double phase = sampleCounter;
    if (buffer) {
        for (uint32_t s = 0; s < numSamples; ++s) {
            Sample value = Sample(ToneValue(phase, cycle, amplitude, scale));
            if (byteSwap) value = sizeof(Sample) == 4 ? Sample(Swap32(uint32_t(value))) : Sample(Swap16(uint16_t(value)));
            for (uint32_t c = 0; c < numChannels; ++c) *buffer++ = value;
            phase += 1.0;
            if (phase > cycle) phase -= cycle;
            ++sampleCounter;
        }
    }
    return numSamples * numChannels * uint32_t(sizeof(Sample));
}

}  // namespace

uint32_t AddAudioTone(uint32_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate,
                      double amplitude, double frequency, uint32_t numBits, bool byteSwap, uint32_t numChannels) {
    return AddTone(buffer, sampleCounter, numSamples, sampleRate, amplitude, frequency, numBits, byteSwap,
                   numChannels);
}

uint32_t AddAudioTone(uint16_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate,
                      double amplitude, double frequency, uint32_t numBits, bool byteSwap, uint32_t numChannels) {
    return AddTone(buffer, sampleCounter, numSamples, sampleRate, amplitude, frequency, numBits, byteSwap,
                   numChannels);
}

uint32_t AddAudioTone(uint32_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate,
                      double amplitude, const double* frequencies, uint32_t numBits, bool byteSwap,
                      uint32_t numChannels) {
    enum { kMaxChannels = 16 };
    double scale;
    if (!ScaleForBits(numBits, scale) || numChannels > kMaxChannels) return 0;
    if (!buffer || !frequencies) return numSamples * numChannels * 4;
    double cycle[kMaxChannels], phase[kMaxChannels];
    for (uint32_t c = 0; c < numChannels; ++c) {
        cycle[c] = sampleRate / frequencies[c];
        phase[c] = sampleCounter;
    }
    for (uint32_t s = 0; s < numSamples; ++s) {
        for (uint32_t c = 0; c < numChannels; ++c) {
            uint32_t value = uint32_t(ToneValue(phase[c], cycle[c], amplitude, scale));
            if (byteSwap) value = Swap32(value);
            *buffer++ = value;
            phase[c] += 1.0;
            if (phase[c] > cycle[c]) phase[c] -= cycle[c];
        }
        ++sampleCounter;
    }
    return numSamples * numChannels * 4;
}

uint32_t AddAudioTestPattern(uint32_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, uint32_t modulus,
                             bool byteSwap, uint32_t numChannels) {
    if (modulus == 0) return 0;
    if (!buffer) return numSamples * numChannels * 4;
    for (uint32_t s = 0; s < numSamples; ++s) {
        uint32_t value = (sampleCounter % modulus) << 16;
        if (byteSwap) value = Swap32(value);
        for (uint32_t c = 0; c < numChannels; ++c) *buffer++ = value;
        ++sampleCounter;
    }
    return numSamples * numChannels * 4;
}
