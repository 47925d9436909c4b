/*
 * Produces a WAV file in sequence: open writes a header with zero sizes, write appends sample
 * bytes, and close goes back to fill in the two sizes. All output passes through writeRawData, so
 * mLength counts header and samples together. The capitalised Open and Close only forward to the
 * file object and do none of the header work.
 */
#include "vyxwavwriter.h"

#include <cstring>
#include <ctime>

#include "vyxtimebase.h"
#include "vyxtimecode.h"

namespace {
const uint64_t kLargestFile = 0xFFFFFFFFull;  // the RIFF size counts from byte 8
}

// The plain header is 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk head, 44
// in all. The bext chunk adds 8 + 602, giving 654.
VyxWavWriter::VyxWavWriter(const std::string& fileName, const VyxWavWriterAudioFormat& audio,
                           const VyxWavWriterVideoFormat& video, const std::string& startTimeCode,
                           VyxWavWriterChunkFlag flags)
    : mFileName(fileName),
      mAudioFormat(audio),
      mVideoFormat(video),
      mStartTimeCode(startTimeCode),
      mChunkFlags(flags),
      mSizeOfHeader((flags & kVyxWavWriterBextChunk) ? 654 : 44) {}

VyxStatus VyxWavWriter::Open(const std::string& name, uint32_t options, uint32_t properties) {
    return mFile.Open(name, options, properties);
}

VyxStatus VyxWavWriter::Close() { return mFile.Close(); }

bool VyxWavWriter::open() {
    if (Open(mFileName, 0x11, 1) != VyxStatusSuccess)
        return false;
    // Reset before the header is written, because writeHeader already counts into mLength.
    mLength = 0;
    mTooLong = false;
    if (!writeHeader()) {
        Close();
        return false;
    }
    return true;
}

uint32_t VyxWavWriter::write(const void* bytes, uint32_t length) {
    if (!mFile.IsOpen())
        return 0;
    // A block that would cross the limit is refused whole. The flag stays set, so close reports
    // failure even if smaller blocks fit afterwards.
    if (mLength + length > kLargestFile) {
        mTooLong = true;
        return 0;
    }
    return writeRawData(bytes, length);
}

VyxStatus VyxWavWriter::close() {
    if (!mFile.IsOpen())
        return VyxStatusFailure;
    bool ok = !mTooLong;
    // Copied first, since the patches below also pass through writeRawData and raise mLength.
    uint64_t length = mLength;
    // Keeping ok last in each test lets every step run after a failure, so the file is still
    // closed.
    ok = mFile.Seek(4, eVyxFileFromStart) == VyxStatusSuccess && ok;
    // The RIFF size leaves out its own first 8 bytes. With a 44-byte header and 1000 sample bytes,
    // 1036 goes to offset 4 and 1000 to offset 40, the header's last four bytes.
    ok = writeRaw_uint32_t(uint32_t(length - 8), 1) == 4 && ok;
    ok = mFile.Seek(mSizeOfHeader - 4, eVyxFileFromStart) == VyxStatusSuccess && ok;
    ok = writeRaw_uint32_t(uint32_t(length - uint64_t(mSizeOfHeader)), 1) == 4 && ok;
    VyxStatus status = Close();
    return ok ? status : VyxStatusFailure;
}

uint32_t VyxWavWriter::writeRawData(const void* bytes, uint32_t length) {
    uint32_t n = mFile.Write(bytes, length);
    mLength += n;
    return n;
}

uint32_t VyxWavWriter::writeRaw_uint8_t(uint8_t value, uint32_t count) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; i++)
        n += writeRawData(&value, 1);
    return n;
}

uint32_t VyxWavWriter::writeRaw_uint16_t(uint16_t value, uint32_t count) {
    // Splitting by shifts gives little-endian order on any host: 0x1234 is written as 34 12.
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; i++)
        n += writeRawData(b, 2);
    return n;
}

uint32_t VyxWavWriter::writeRaw_uint32_t(uint32_t value, uint32_t count) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; i++)
        n += writeRawData(b, 4);
    return n;
}

// Uses local time. The arrays hold 10 and 8 characters plus the terminator that strftime adds.
void VyxWavWriter::getDataAndTimeInBextFormat(char date[11], char time[9]) {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(date, 11, "%Y:%m:%d", &local);
    std::strftime(time, 9, "%H:%M:%S", &local);
}

int64_t VyxWavWriter::TimeReference(const VyxWavWriterAudioFormat& audio, const VyxWavWriterVideoFormat& video,
                                    const std::string& startTimeCode) {
    int64_t scale = video.frameTimeScale, duration = video.frameDuration;
    // 24000/1001 becomes 24000/1000, exactly 24 frames a second, before the time base is built.
    if (scale == 24000 && duration == 1001)
        duration = 1000;  // the time code counts 24 frames a second
    if (scale <= 0 || duration <= 0)
        return 0;
    VyxTimeBase timeBase(scale, duration);
    timeBase.SetAudioRate(audio.sampleRate);
    VyxTimeCode timeCode(startTimeCode.c_str(), timeBase);
    return timeBase.FramesToSamples(timeCode.QueryFrame(), false);
}

bool VyxWavWriter::writeHeader() {
    const uint32_t channels = uint32_t(mAudioFormat.channelCount), rate = uint32_t(mAudioFormat.sampleRate),
                   bits = uint32_t(mAudioFormat.sampleSize);
    uint32_t n = 0;
    n += writeRawData("RIFF", 4);
    n += writeRaw_uint32_t(0, 1);
    n += writeRawData("WAVE", 4);
    if (mChunkFlags & kVyxWavWriterBextChunk) {
        uint64_t reference = uint64_t(TimeReference(mAudioFormat, mVideoFormat, mStartTimeCode));
        char date[11] = {}, time[9] = {};
        getDataAndTimeInBextFormat(date, time);
        n += writeRawData("bext", 4);
        // The chunk body adds up to 602: 320 zero bytes of text fields, 10 of date, 8 of time, 8
        // of time reference, 2 of version and 254 more zeros. Changing a field means changing this
        // number and the 654 in the constructor.
        n += writeRaw_uint32_t(602, 1);
        n += writeRaw_uint8_t(0, 256 + 32 + 32);
        // Date and time go out without their terminators, as the fields have fixed widths.
        n += writeRawData(date, 10);
        n += writeRawData(time, 8);
        // The 64-bit sample count is stored low word first.
        n += writeRaw_uint32_t(uint32_t(reference), 1);
        n += writeRaw_uint32_t(uint32_t(reference >> 32), 1);
        n += writeRaw_uint16_t(1, 1);
        n += writeRaw_uint8_t(0, 64 + 190);
    }
    n += writeRawData("fmt ", 4);
    n += writeRaw_uint32_t(16, 1);
    n += writeRaw_uint16_t(1, 1);
    n += writeRaw_uint16_t(uint16_t(channels), 1);
    n += writeRaw_uint32_t(rate, 1);
    // Bytes per second, then bytes per sample frame: 48000 Hz stereo at 16 bits gives 192000 and
    // 4.
    n += writeRaw_uint32_t(rate * channels * bits / 8, 1);
    n += writeRaw_uint16_t(uint16_t(channels * bits / 8), 1);
    n += writeRaw_uint16_t(uint16_t(bits), 1);
    n += writeRawData("data", 4);
    n += writeRaw_uint32_t(0, 1);
    // Both the bytes counted and the file position must match, because close finds the data size
    // field through mSizeOfHeader.
    return n == uint32_t(mSizeOfHeader) && mFile.Tell() == mSizeOfHeader;
}
