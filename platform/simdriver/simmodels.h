// What the simulator can be: the device models it simulates and the video
// formats its inputs can carry.
#pragma once

#include <cstdint>
#include <string>

namespace vyxsim {

struct SimModel {
    const char* name;       // compact model name, also the tool's spelling (lower case)
    const char* family;
    uint32_t deviceID;      // the board ID register's value
    uint32_t channels;      // frame stores / output channels
    uint32_t inputs;        // SDI inputs
    uint32_t frameBuffers;  // 8 MB frame buffers of frame memory
    uint32_t dmaEngines;
    uint32_t firmwareRevision;
};

// The models, in the order of their board IDs; null when the ID is unknown.
const SimModel* ModelByID(uint32_t deviceID);
const SimModel* ModelByName(const std::string& name);  // case-insensitive
const SimModel* Models(uint32_t* count);

const uint64_t kFrameBufferUnit = 8ull * 1024 * 1024;
uint64_t FrameMemorySize(const SimModel& model);

// A video format an input can carry.
struct SimFormat {
    uint32_t number;    // the SDK's video-format number
    const char* name;   // tool spelling, e.g. "1080i5994"
    uint32_t standard;  // global control fields
    uint32_t rate;      // frame-rate code
    uint32_t geometry;
    bool interlaced;    // two fields, two vertical interrupts per frame
};

const SimFormat* FormatByNumber(uint32_t number);
const SimFormat* FormatByName(const std::string& name);
const SimFormat* Formats(uint32_t* count);

// Frames per second of a frame-rate code as num/den; false for unknown codes.
bool FrameRate(uint32_t rateCode, uint64_t* num, uint64_t* den);

// Timecode frames per second (the rate rounded up): 30 for 29.97.
uint32_t TimecodeBase(uint32_t rateCode);

// Audio samples of frame n at 48 kHz (five-frame cadence at 1000/1001 rates).
uint32_t AudioSamplesForFrame(uint32_t rateCode, uint64_t frame);

}  // namespace vyxsim
