// The 2048-byte DPX file header (SMPTE 268M, version "v1.0") as the
// translators lay it out, and its byte-order conversion. Numeric fields are
// held in whatever byte order the record was last put into.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct DPXFileInfoHeader {
    uint32_t magicNumber;
    uint32_t imageDataOffset;
    char headerVersion[8];
    uint32_t fileSize;
    uint32_t dittoKey;
    uint32_t genericHeaderLength;
    uint32_t industryHeaderLength;
    uint32_t userHeaderLength;
    char filename[100];
    char creationDateTime[24];
    char creator[100];
    char projectName[200];
    char copyright[200];
    uint32_t encryptionKey;
    char reserved[104];
};

struct DPXImageElementHeader {
    uint32_t dataSign;
    uint32_t referenceLowDataCode;
    float referenceLowQuantity;
    uint32_t referenceHighDataCode;
    float referenceHighQuantity;
    uint8_t descriptor;
    uint8_t transferCharacteristic;
    uint8_t colorimetricSpec;
    uint8_t bitDepth;
    uint16_t packing;
    uint16_t encoding;
    uint32_t offset;
    uint32_t lineEndPadding;
    uint32_t imageEndPadding;
    char description[32];
};

struct DPXImageInfoHeader {
    uint16_t orientation;
    uint16_t numImageElements;
    uint32_t pixelsPerLine;
    uint32_t numLines;
    DPXImageElementHeader imageElement[8];
    char reserved[52];
};

struct DPXImageSourceInfoHeader {
    uint32_t xOffset;
    uint32_t yOffset;
    float xCenter;
    float yCenter;
    uint32_t xOrigSize;
    uint32_t yOrigSize;
    char sourceFilename[100];
    char sourceDateTime[24];
    char inputDeviceName[32];
    char inputDeviceSN[32];
    uint16_t borderXL;
    uint16_t borderXR;
    uint16_t borderYT;
    uint16_t borderYB;
    uint32_t hPixelAspect;
    uint32_t vPixelAspect;
    float xScannedSize;
    float yScannedSize;
    char reserved[20];
};

struct DPXFilmInfoHeader {
    char filmMfgrID[2];
    char filmType[2];
    char perfOffset[2];
    char prefix[6];
    char count[4];
    char format[32];
    uint32_t framePosition;
    uint32_t sequenceLength;
    uint32_t heldCount;
    float frameRate;
    float shutterAngle;
    char frameID[32];
    char slate[100];
    char reserved[56];
};

struct DPXVideoInfoHeader {
    uint32_t timeCode;
    uint32_t userBits;
    uint8_t interlace;
    uint8_t fieldNum;
    uint8_t videoStandard;
    uint8_t zero;
    float hSampleRate;
    float vSampleRate;
    float tSampleRate;
    float timeOffset;
    float gamma;
    float blackLevel;
    float blackGain;
    float breakpoint;
    float whiteLevel;
    float integrationTime;
    char reserved[76];
};

struct DPXHeader {
    DPXFileInfoHeader fileInfo;
    DPXImageInfoHeader imageInfo;
    DPXImageSourceInfoHeader sourceInfo;
    DPXFilmInfoHeader filmInfo;
    DPXVideoInfoHeader videoInfo;
};

#pragma pack(pop)

static_assert(sizeof(DPXFileInfoHeader) == 768, "file information is 768 bytes");
static_assert(sizeof(DPXImageElementHeader) == 72, "an image element is 72 bytes");
static_assert(sizeof(DPXImageInfoHeader) == 640, "image information is 640 bytes");
static_assert(sizeof(DPXImageSourceInfoHeader) == 256, "source information is 256 bytes");
static_assert(sizeof(DPXFilmInfoHeader) == 256, "film information is 256 bytes");
static_assert(sizeof(DPXVideoInfoHeader) == 128, "television information is 128 bytes");
static_assert(sizeof(DPXHeader) == 2048, "the header is 2048 bytes");

constexpr uint32_t kDPXMagic = 0x53445058;         // "SDPX" read in the header's own order
constexpr uint32_t kDPXMagicReversed = 0x58504453;  // the same bytes read in the other order
constexpr uint32_t kDPXHeaderSize = 2048;
constexpr uint32_t kDPXUndefined32 = 0xFFFFFFFF;

// Each reverses the numeric fields of its record in place and returns it.
DPXFileInfoHeader* FlipDPXFileInfoHeaderEndians(DPXFileInfoHeader* info);
DPXImageInfoHeader* FlipDPXImageInfoHeaderEndians(DPXImageInfoHeader* info);  // the fields before the elements
DPXImageElementHeader* FlipDPXImageElementHeaderEndians(DPXImageElementHeader* element);
DPXImageSourceInfoHeader* FlipDPXImageSourceInfoHeaderEndians(DPXImageSourceInfoHeader* info);
DPXFilmInfoHeader* FlipDPXFilmInfoHeaderEndians(DPXFilmInfoHeader* info);
DPXVideoInfoHeader* FlipDPXVideoInfoHeaderEndians(DPXVideoInfoHeader* info);

// Reverses every numeric field of the header, the used image elements
// included (never more than 8). Applying it twice gives back the header.
void FlipDPXHeaderEndianness(DPXHeader* header);

// Brings a header read from a file into the host's byte order: flips it when
// its magic reads byte-reversed, else leaves it alone.
void FixDPXHeaderEndianness(DPXHeader* header);

// Whether the host stores numbers big-endian.
bool DPXHostIsBigEndian();

// Undefined (all bits set) value of an R32 field.
float DPXUndefinedFloat();

// Fills a cleared header with the values every frame of one translation
// shares: 10-bit RGB (packing 1) at offset 2048, width by height pixels.
void DPXHeaderInitForFrames(DPXHeader* header, uint32_t width, uint32_t height);

// Completes the per-frame fields: file size (2048 plus the pixel data), the
// frame file's path (at most 99 bytes), the local time of writing with its
// zone's abbreviation (at most 23 bytes) and the BCD timecode.
void DPXHeaderSetFrame(DPXHeader* header, const char* path, uint32_t dataSize, uint32_t timeCode, int64_t now);

// Copies a host-order header into out in the byte order given.
void DPXHeaderToFileOrder(const DPXHeader& header, bool bigEndian, DPXHeader* out);
