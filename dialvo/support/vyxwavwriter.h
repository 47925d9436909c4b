// Linear PCM into a RIFF/WAVE file, optionally a Broadcast Wave file whose
// "bext" time reference comes from a start time code at the video rate. The
// caller's sample bytes pass through unchanged; close patches the sizes.
#pragma once

#include <cstdint>
#include <string>

#include "vyxfileio.h"

struct VyxWavWriterAudioFormat {
    int32_t channelCount;
    int32_t sampleRate;
    int32_t sampleSize;  // bits
};

struct VyxWavWriterVideoFormat {
    int32_t frameDuration;   // e.g. 1001
    int32_t frameTimeScale;  // e.g. 30000
};

typedef uint32_t VyxWavWriterChunkFlag;
const VyxWavWriterChunkFlag kVyxWavWriterBextChunk = 2;

class VyxWavWriter {
public:
    VyxWavWriter(const std::string& fileName, const VyxWavWriterAudioFormat& audio,
                 const VyxWavWriterVideoFormat& video, const std::string& startTimeCode, VyxWavWriterChunkFlag flags);

    // Creates (or truncates) the file and writes the header; false when the
    // file cannot be opened or the header is not written whole.
    bool open();
    // Appends the bytes; writes nothing once the file would pass 4 GiB (the
    // sizes are 32-bit) and returns the bytes written.
    uint32_t write(const void* bytes, uint32_t length);
    // Patches the sizes and closes; failure when a patch was not written or
    // the data went past what the size fields hold.
    VyxStatus close();

    VyxStatus Open(const std::string& name, uint32_t options, uint32_t properties);
    VyxStatus Close();

    int32_t HeaderSize() const { return mSizeOfHeader; }
    static void getDataAndTimeInBextFormat(char date[11], char time[9]);
    // Samples at the audio rate before the start time code's frame.
    static int64_t TimeReference(const VyxWavWriterAudioFormat& audio, const VyxWavWriterVideoFormat& video,
                                 const std::string& startTimeCode);

private:
    uint32_t writeRawData(const void* bytes, uint32_t length);
    uint32_t writeRaw_uint8_t(uint8_t value, uint32_t count);
    uint32_t writeRaw_uint16_t(uint16_t value, uint32_t count);
    uint32_t writeRaw_uint32_t(uint32_t value, uint32_t count);
    bool writeHeader();

    VyxFileIO mFile;
    std::string mFileName;
    VyxWavWriterAudioFormat mAudioFormat;
    VyxWavWriterVideoFormat mVideoFormat;
    std::string mStartTimeCode;
    VyxWavWriterChunkFlag mChunkFlags;
    int32_t mSizeOfHeader;
    uint64_t mLength = 0;  // bytes in the file
    bool mTooLong = false;
};
