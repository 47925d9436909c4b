// Audio cadence of each frame rate, VariCam repeat counts, copying channels
// out of the record buffer, and synthesised test tones.
#ifndef ZKR4UTILS_AUDIO_H
#define ZKR4UTILS_AUDIO_H

#include <cstdint>

#include "zkr4enums.h"

// Samples in the frame with the given number (its cadence index is the
// number modulo 5); 0 for an unknown rate.
uint32_t GetAudioSamplesPerFrame(ZKR4FrameRate rate, ZKR4AudioRate audioRate, uint32_t cadenceFrame = 0,
                                 bool smpte372 = false);
// Samples in frames 0 to frameNumber - 1.
uint64_t GetTotalAudioSamplesFromFrameNbrZeroUpToFrameNbr(ZKR4FrameRate rate, ZKR4AudioRate audioRate,
                                                          uint32_t frameNumber);
// Transport frames that carry one frame of the sequence; 0 for an unknown pair.
uint32_t GetVaricamRepeatCount(ZKR4FrameRate sequenceRate, ZKR4FrameRate transportRate, uint32_t frame);

// Copies channels [firstChannel, firstChannel + numChannels) of a six-channel
// record buffer whose first word is channel `startPhase`. The source holds
// sourceBytes + 24 bytes (reading starts at its second six-word group); words
// past that end are read as 0. Returns the sample frames copied, 0 for a
// channel range or phase outside the six channels.
int32_t RecordCopyAudio(const uint32_t* source, uint32_t* destination, int32_t startPhase, int32_t sourceBytes,
                        int32_t firstChannel, int32_t numChannels, bool samples32);

// Interleaved sine tones; the sample counter carries the phase between
// calls. Return the bytes written (also when the buffer is null, which
// writes nothing); 0 for a bit depth outside 1-32.
uint32_t AddAudioTone(uint32_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate,
                      double amplitude, double frequency, uint32_t numBits, bool byteSwap, uint32_t numChannels);
uint32_t AddAudioTone(uint16_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate,
                      double amplitude, double frequency, uint32_t numBits, bool byteSwap, uint32_t numChannels);
// One frequency per channel, at most 16 channels (more write nothing and give 0).
uint32_t AddAudioTone(uint32_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, double sampleRate,
                      double amplitude, const double* frequencies, uint32_t numBits, bool byteSwap,
                      uint32_t numChannels);
// A ramp (counter modulo modulus) in the upper 16 bits; modulus 0 writes nothing.
uint32_t AddAudioTestPattern(uint32_t* buffer, uint32_t& sampleCounter, uint32_t numSamples, uint32_t modulus,
                             bool byteSwap, uint32_t numChannels);

#endif // ZKR4UTILS_AUDIO_H
