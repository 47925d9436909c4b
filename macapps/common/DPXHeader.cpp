/*
 * Builds DPX headers for writing and brings headers that were read into host order. For writing,
 * DPXHeaderInitForFrames fills the values shared by a sequence, DPXHeaderSetFrame then completes
 * them for each frame, and DPXHeaderToFileOrder makes a copy in the wanted byte order. The working
 * header stays in host order throughout, so it can be reused for the next frame. For reading,
 * FixDPXHeaderEndianness decides by the magic number whether to flip. Both directions go through
 * FlipDPXHeaderEndianness, which calls one flip function per record.
 */
#include "DPXHeader.h"

#include <time.h>

#include <cstring>

namespace {

// Fields of the packed records may sit anywhere: they are turned in place
// through their bytes.
void FlipBytes(void* field, size_t size) {
    uint8_t* b = static_cast<uint8_t*>(field);
    // Swaps from both ends towards the middle: 12 34 56 78 becomes 78 56 34 12. Floats are turned
    // as bytes too, so a reversed pattern is never loaded as a number.
    for (size_t i = 0; i < size / 2; ++i) {
        const uint8_t t = b[i];
        b[i] = b[size - 1 - i];
        b[size - 1 - i] = t;
    }
}
// The size is fixed by the macro and not taken from the field, so it has to match the field's
// width; Flip16 on a 32-bit field would turn just half of it.
#define Flip16(field) FlipBytes(&(field), 2)
#define Flip32(field) FlipBytes(&(field), 4)
#define FlipFloat(field) FlipBytes(&(field), 4)
// An undefined field has every bit set, R32 fields included.
#define SetUndefined(field) std::memset(&(field), 0xFF, sizeof(field))

// N comes from the array itself. The field is zeroed first and at most N - 1 bytes are copied, so
// it always ends in a zero; a null text leaves it empty.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text != nullptr)
        std::memcpy(field, text, strnlen(text, N - 1));
}

// Keeps a count from a damaged header inside the array of 8 elements: 65535 gives 8.
unsigned ElementsToFlip(uint16_t count) { return count > 8 ? 8u : count; }

}  // namespace

// Text fields are left alone, since single characters have no byte order.
DPXFileInfoHeader* FlipDPXFileInfoHeaderEndians(DPXFileInfoHeader* info) {
    Flip32(info->magicNumber);
    Flip32(info->imageDataOffset);
    Flip32(info->fileSize);
    Flip32(info->dittoKey);
    Flip32(info->genericHeaderLength);
    Flip32(info->industryHeaderLength);
    Flip32(info->userHeaderLength);
    Flip32(info->encryptionKey);
    return info;
}

// Turns numImageElements as well, so a caller that needs the count must know on which side of this
// call it is readable. The elements themselves are not touched.
DPXImageInfoHeader* FlipDPXImageInfoHeaderEndians(DPXImageInfoHeader* info) {
    Flip16(info->orientation);
    Flip16(info->numImageElements);
    Flip32(info->pixelsPerLine);
    Flip32(info->numLines);
    return info;
}

// The descriptor, transfer, colorimetric and bit depth fields are single bytes and stay as they
// are.
DPXImageElementHeader* FlipDPXImageElementHeaderEndians(DPXImageElementHeader* element) {
    Flip32(element->dataSign);
    Flip32(element->referenceLowDataCode);
    FlipFloat(element->referenceLowQuantity);
    Flip32(element->referenceHighDataCode);
    FlipFloat(element->referenceHighQuantity);
    Flip16(element->packing);
    Flip16(element->encoding);
    Flip32(element->offset);
    Flip32(element->lineEndPadding);
    Flip32(element->imageEndPadding);
    return element;
}

DPXImageSourceInfoHeader* FlipDPXImageSourceInfoHeaderEndians(DPXImageSourceInfoHeader* info) {
    Flip32(info->xOffset);
    Flip32(info->yOffset);
    FlipFloat(info->xCenter);
    FlipFloat(info->yCenter);
    Flip32(info->xOrigSize);
    Flip32(info->yOrigSize);
    Flip16(info->borderXL);
    Flip16(info->borderXR);
    Flip16(info->borderYT);
    Flip16(info->borderYB);
    Flip32(info->hPixelAspect);
    Flip32(info->vPixelAspect);
    FlipFloat(info->xScannedSize);
    FlipFloat(info->yScannedSize);
    return info;
}

DPXFilmInfoHeader* FlipDPXFilmInfoHeaderEndians(DPXFilmInfoHeader* info) {
    Flip32(info->framePosition);
    Flip32(info->sequenceLength);
    Flip32(info->heldCount);
    FlipFloat(info->frameRate);
    FlipFloat(info->shutterAngle);
    return info;
}

DPXVideoInfoHeader* FlipDPXVideoInfoHeaderEndians(DPXVideoInfoHeader* info) {
    Flip32(info->timeCode);
    Flip32(info->userBits);
    // The ten R32 fields from hSampleRate to integrationTime.
    uint8_t* rates = reinterpret_cast<uint8_t*>(info) + offsetof(DPXVideoInfoHeader, hSampleRate);
    for (int i = 0; i < 10; ++i)
        FlipBytes(rates + 4 * i, 4);
    return info;
}

void FlipDPXHeaderEndianness(DPXHeader* header) {
    // The element count is read in host order: before the flip when the
    // header is in host order, after it when it is in the file's order. A
    // header that is neither takes the smaller reading, which keeps two
    // flips an identity.
    const uint32_t magic = header->fileInfo.magicNumber;
    // A count of 1 reads as 256 in the other order. With an unknown magic the smaller reading, 1,
    // is chosen on the first flip and again on the second, so the same elements are turned back.
    const uint16_t before = header->imageInfo.numImageElements;
    FlipDPXFileInfoHeaderEndians(&header->fileInfo);
    FlipDPXImageInfoHeaderEndians(&header->imageInfo);
    const uint16_t after = header->imageInfo.numImageElements;
    unsigned elements;
    if (magic == kDPXMagic)
        elements = ElementsToFlip(before);
    else if (magic == kDPXMagicReversed)
        elements = ElementsToFlip(after);
    else
        elements = ElementsToFlip(before < after ? before : after);
    for (unsigned i = 0; i < elements; ++i)
        FlipDPXImageElementHeaderEndians(&header->imageInfo.imageElement[i]);
    FlipDPXImageSourceInfoHeaderEndians(&header->sourceInfo);
    FlipDPXFilmInfoHeaderEndians(&header->filmInfo);
    FlipDPXVideoInfoHeaderEndians(&header->videoInfo);
}

// Calling it again does no harm: after the flip the magic equals kDPXMagic and the test fails.
void FixDPXHeaderEndianness(DPXHeader* header) {
    if (header->fileInfo.magicNumber == kDPXMagicReversed)
        FlipDPXHeaderEndianness(header);
}

// A little-endian host stores 1 as 01 00, so the first byte is 1 and the result false; a
// big-endian host stores 00 01.
bool DPXHostIsBigEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

float DPXUndefinedFloat() {
    float f;
    // The bits are copied because an assignment would convert the integer to about 4.29 billion.
    // The result is a NaN, which never compares equal, so test for it by its bits.
    std::memcpy(&f, &kDPXUndefined32, 4);
    return f;
}

void DPXHeaderInitForFrames(DPXHeader* header, uint32_t width, uint32_t height) {
    // Fields not set below, such as creator and the reserved areas, stay zero.
    std::memset(header, 0, sizeof *header);

    DPXFileInfoHeader& file = header->fileInfo;
    file.magicNumber = kDPXMagic;
    file.imageDataOffset = kDPXHeaderSize;
    CopyText(file.headerVersion, "v1.0");
    file.dittoKey = 1;
    // 768 + 640 + 256 bytes for the file, image and source records; the 384 below are 256 + 128
    // for film and television. Together they make up kDPXHeaderSize.
    file.genericHeaderLength = 1664;
    file.industryHeaderLength = 384;
    file.userHeaderLength = 0;
    file.encryptionKey = kDPXUndefined32;

    DPXImageInfoHeader& image = header->imageInfo;
    image.orientation = 0;
    image.numImageElements = 1;
    image.pixelsPerLine = width;
    image.numLines = height;
    // The seven unused elements are marked undefined up to their description, which stays an empty
    // string. All-ones fields read the same in either byte order, so it doesn't matter that the
    // flip skips them.
    for (int i = 1; i < 8; ++i)
        std::memset(&image.imageElement[i], 0xFF, offsetof(DPXImageElementHeader, description));
    DPXImageElementHeader& element = image.imageElement[0];
    element.dataSign = 0;
    element.referenceLowDataCode = 0;
    element.referenceLowQuantity = 0.0f;
    // The highest code of a 10-bit sample, 2^10 - 1; it goes with bitDepth below.
    element.referenceHighDataCode = 1023;
    element.referenceHighQuantity = 0.7f;
    element.descriptor = 50;
    element.transferCharacteristic = 0;
    element.colorimetricSpec = 0;
    element.bitDepth = 10;
    element.packing = 1;
    element.encoding = 0;
    element.offset = kDPXHeaderSize;
    element.lineEndPadding = 0;
    element.imageEndPadding = 0;

    DPXImageSourceInfoHeader& source = header->sourceInfo;
    // Left at zero, these would read as real measurements of 0.
    SetUndefined(source.xCenter);
    SetUndefined(source.yCenter);
    source.xOrigSize = width;
    source.yOrigSize = height;
    source.hPixelAspect = source.vPixelAspect = kDPXUndefined32;
    SetUndefined(source.xScannedSize);
    SetUndefined(source.yScannedSize);

    DPXFilmInfoHeader& film = header->filmInfo;
    film.framePosition = film.sequenceLength = film.heldCount = kDPXUndefined32;
    SetUndefined(film.frameRate);
    SetUndefined(film.shutterAngle);

    DPXVideoInfoHeader& video = header->videoInfo;
    video.timeCode = kDPXUndefined32;
    video.userBits = kDPXUndefined32;
    video.interlace = 1;
    video.fieldNum = 0;
    video.videoStandard = 255;
    video.zero = 0;
    // 40 bytes are the ten 4-byte floats up to integrationTime.
    std::memset(reinterpret_cast<uint8_t*>(&video) + offsetof(DPXVideoInfoHeader, hSampleRate), 0xFF, 40);
}

// Expects a header already filled by DPXHeaderInitForFrames and still in host order. The file size
// is a 32-bit sum, so dataSize may be at most 4294965247.
void DPXHeaderSetFrame(DPXHeader* header, const char* path, uint32_t dataSize, uint32_t timeCode, int64_t now) {
    header->fileInfo.fileSize = kDPXHeaderSize + dataSize;
    CopyText(header->fileInfo.filename, path);
    const time_t when = static_cast<time_t>(now);
    struct tm local;
    // Zeroed so that a failing localtime_r leaves an empty date. Date and time take 19 characters,
    // so a zone abbreviation of up to four fits the 24-byte field; CopyText cuts anything longer.
    char stamp[64] = {};
    if (localtime_r(&when, &local) != nullptr)
        strftime(stamp, sizeof stamp, "%Y:%m:%d:%H:%M:%S%Z", &local);
    CopyText(header->fileInfo.creationDateTime, stamp);
    header->videoInfo.timeCode = timeCode;
}

void DPXHeaderToFileOrder(const DPXHeader& header, bool bigEndian, DPXHeader* out) {
    // The flip works on the copy, whose magic is still in host order at that point, so the element
    // count is read correctly. out must not overlap header.
    std::memcpy(out, &header, sizeof header);
    if (bigEndian != DPXHostIsBigEndian())
        FlipDPXHeaderEndianness(out);
}
