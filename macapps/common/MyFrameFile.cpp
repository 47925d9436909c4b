/*
 * Opens one frame file, keeps its 2048-byte header in memory and reads the pixel words from disk
 * on demand. The base class does the work; each file kind passes it a table of offsets and
 * expected values, so the same code checks both. Construction reports trouble through the log, not
 * by throwing, and an unread header leaves the queries answering 0, empty or null. Byte order
 * comes from the caller and governs header words and preview alike. Pixel reads need the handle,
 * so they must come before closeFile, while header queries still work after it.
 */
#include "MyFrameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "DPXAppLog.h"
#include "DPXHeader.h"

namespace {

// Caps each side, which bounds an accepted frame at 4096 x 4096 x 4 = 67108864 bytes.
constexpr uint32_t kMaxFrameSide = 4096;
constexpr uint32_t kCineonMagic = 0x802A5FD7;
constexpr size_t kDPXElement0 = offsetof(DPXHeader, imageInfo) + offsetof(DPXImageInfoHeader, imageElement);
static_assert(kDPXElement0 == 780, "the first image element of a DPX header");

// Reads exactly size bytes at offset unless the file ends first; the count read.
size_t ReadAt(int fd, uint8_t* to, size_t size, uint64_t offset) {
    size_t done = 0;
    // pread may deliver less than asked, so the loop continues from what has arrived. It takes an
    // explicit offset, so header and pixel reads do not disturb each other.
    while (done < size) {
        const ssize_t n = pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
        // End of file (0) and an error (-1) both end the loop; callers notice either by comparing
        // the count with the size they wanted.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool IsBcd(uint32_t word) {
    // Tests the eight half-bytes from the lowest up: 0x01595923 passes, 0x0A000000 fails at shift
    // 24.
    for (int shift = 0; shift < 32; shift += 4)
        if ((word >> shift & 0xF) > 9)
            return false;
    return true;
}

}  // namespace

void DPXWordsToRGBA(const uint8_t* from, size_t pixels, bool bigEndian, uint8_t* to) {
    for (size_t p = 0; p < pixels; ++p, from += 4, to += 4) {
        // The whole word is loaded before a byte of to is written, which is what lets from and to
        // be the same buffer.
        const uint32_t word = bigEndian ? uint32_t(from[0]) << 24 | uint32_t(from[1]) << 16 | uint32_t(from[2]) << 8 | from[3]
                                        : uint32_t(from[3]) << 24 | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
        to[0] = static_cast<uint8_t>(word >> 24);
        // Bits 21-14 are the top eight of the middle sample; the cast drops the sample above them.
        // A 10-bit 512 comes out as 128.
        to[1] = static_cast<uint8_t>(word >> 14);
        to[2] = static_cast<uint8_t>(word >> 4);
        to[3] = 255;
    }
}

MyFrameFile::MyFrameFile(const std::string& path, bool isBigEndian, const Layout& layout)
    : m_layout(layout), m_isBigEndian(isBigEndian) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        DPXAppLog("Error: file %s doesn't exist!?\n", path.c_str());
        return;
    }
    m_fileSize = static_cast<uint64_t>(info.st_size);
    m_fileHandle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file of 2048 bytes or fewer has no room for pixels after the header, so its header is not
    // even read.
    if (m_fileHandle < 0 || m_fileSize <= kHeaderBytes) {
        DPXAppLog("Error: couldn't open %s file %s\n", m_layout.kindName, path.c_str());
        return;
    }
    extractHeader();
}

MyFrameFile::~MyFrameFile() { closeFile(); }

// Can be run again through the subclasses. After closeFile the read yields nothing, and the header
// held until then is dropped.
void MyFrameFile::extractHeader() {
    m_headerData.assign(kHeaderBytes, 0);
    const size_t got = ReadAt(m_fileHandle, m_headerData.data(), kHeaderBytes, 0);
    if (got < kHeaderBytes) {
        DPXAppLog("Error: %s header size (%d bytes) is larger than file (%d bytes)\n", m_layout.kindName,
                  static_cast<int>(kHeaderBytes), static_cast<int>(m_fileSize));
        // headerRead() goes by the vector's size, so emptying it is what marks the header as
        // missing.
        m_headerData.clear();
        return;
    }
    const uint32_t width = headerWord(m_layout.widthAt);
    const uint32_t height = headerWord(m_layout.heightAt);
    m_frameWidth = static_cast<float>(width);
    m_frameHeight = static_cast<float>(height);
    m_dataOffset = headerWord(4);
    // An excessive size or a wrong magic is just logged here and the fields are kept; headerOK
    // does the refusing.
    if (width > kMaxFrameSide || height > kMaxFrameSide)
        DPXAppLog("WARNING: excessive frame size! %ux%u\n", width, height);
    const uint32_t magic = headerWord(0);
    if (magic != m_layout.magic) {
        const uint8_t* b = m_headerData.data();
        // Joined in file order, so the message shows the characters as stored, while the hex value
        // beside them is the word after any swap.
        const uint32_t bytes = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        DPXAppLog("WARNING: file magic number = '%s' (0x%08x)!\n", DPXFourCharText(bytes).c_str(), magic);
    }
}

uint32_t MyFrameFile::headerWord(size_t at) const {
    uint32_t v;
    // Copied because at need not be aligned for a 32-bit load. The header must have been read,
    // since the vector is empty otherwise.
    std::memcpy(&v, m_headerData.data() + at, 4);
    return swapIntToHost(v);
}

uint32_t MyFrameFile::swapIntToHost(uint32_t value) const {
    return m_isBigEndian == DPXHostIsBigEndian() ? value : __builtin_bswap32(value);
}

uint64_t MyFrameFile::frameBytes() const {
    // A 2048 x 1556 frame gives 12746752 bytes. Floats hold whole numbers exactly up to 2^24, well
    // above the accepted side.
    return static_cast<uint64_t>(m_frameWidth) * static_cast<uint64_t>(m_frameHeight) * 4;
}

bool MyFrameFile::fileOK() const { return headerOK() && tenBitRGB(); }

unsigned MyFrameFile::bitDepth() const { return headerRead() ? m_headerData[m_layout.bitDepthAt] : 0; }

unsigned MyFrameFile::packing() const {
    if (!headerRead())
        return 0;
    const uint8_t* p = m_headerData.data() + m_layout.packingAt;
    if (!m_layout.wordPacking)
        return p[0];
    // headerWord would swap four bytes, but this field has two, so they are joined by hand: 00 01
    // in a big-endian file gives 1.
    return m_isBigEndian ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
}

bool MyFrameFile::tenBitRGB() const {
    if (!headerRead() || bitDepth() != 10 || packing() != m_layout.tenBitPacking)
        return false;
    return m_layout.descriptorAt == 0 || m_headerData[m_layout.descriptorAt] == m_layout.rgbDescriptor;
}

namespace {

// The DPX image element descriptors.
std::string DescriptorName(unsigned descriptor) {
    static const struct {
        unsigned code;
        const char* name;
    } kNames[] = {{0, "user-defined"}, {1, "red"},       {2, "green"},   {3, "blue"},       {4, "alpha"},
                  {6, "luma"},         {7, "chroma"},    {8, "depth"},   {9, "composite"},  {50, "RGB"},
                  {51, "RGBA"},        {52, "ABGR"},     {100, "CbYCrY"}, {101, "CbYACrYA"}, {102, "CbYCr"},
                  {103, "CbYCrA"}};
    for (const auto& n : kNames)
        if (n.code == descriptor)
            return n.name;
    // A code outside the table stays visible as its number, for example "descriptor 5".
    return "descriptor " + std::to_string(descriptor);
}

}  // namespace

std::string MyFrameFile::sampleLayout() const {
    std::string text = std::to_string(bitDepth()) + "-bit ";
    if (m_layout.descriptorAt != 0 && headerRead())
        text += DescriptorName(m_headerData[m_layout.descriptorAt]) + " ";
    return text + "samples, packing " + std::to_string(packing());
}

bool MyFrameFile::headerOK() const {
    if (!headerRead() || headerWord(0) != m_layout.magic)
        return false;
    if (m_frameWidth > kMaxFrameSide || m_frameHeight > kMaxFrameSide)
        return false;
    // Compares the pixel bytes alone, without the data offset; the read methods add that through
    // pixelDataInFile.
    return frameBytes() <= m_fileSize;
}

bool MyFrameFile::pixelDataInFile() const {
    // Widened before the addition, so a large 32-bit offset cannot wrap round and pass.
    return static_cast<uint64_t>(m_dataOffset) + frameBytes() <= m_fileSize;
}

std::string MyFrameFile::filename() const {
    if (!headerRead())
        return std::string();
    const char* field = reinterpret_cast<const char*>(m_headerData.data() + m_layout.filenameAt);
    // A name that fills the field has no terminating zero, so the length is bounded by the field.
    return std::string(field, strnlen(field, m_layout.filenameSize));
}

int MyFrameFile::readFrameToBuffer(uint8_t* block, uint64_t size) {
    const uint64_t bytes = frameBytes();
    // Tested before the header, so a null block reports the buffer error even when no header was
    // read. A larger block is fine; the rest of it stays untouched.
    if (block == nullptr || size == 0 || size < bytes) {
        DPXAppLog("Error in readFrameToBuffer: - frameBuffer missing or too small\n");
        return kFrameBufferTooSmall;
    }
    if (!headerRead() || !pixelDataInFile())
        return kFrameDataShort;
    if (ReadAt(m_fileHandle, block, static_cast<size_t>(bytes), m_dataOffset) < bytes) {
        DPXAppLog("Error trying to read pixel data in readFrameToBuffer:\n");
        return kFrameDataShort;
    }
    return kFrameReadOK;
}

// The buffer stays the caller's: it must hold frameBytes() bytes and outlive the use of the kept
// pointer. Once a picture exists, later calls ignore their argument.
const uint8_t* MyFrameFile::imageWithFrameBuffer(uint8_t* buffer) {
    if (m_image != nullptr)
        return m_image;
    if (buffer == nullptr || !headerRead() || !pixelDataInFile())
        return nullptr;
    const size_t bytes = static_cast<size_t>(frameBytes());
    if (ReadAt(m_fileHandle, buffer, bytes, m_dataOffset) < bytes) {
        DPXAppLog("Error reading pixel data in imageWithFrameBuffer:\n");
        return nullptr;
    }
    // Converts in place, four bytes in and four out, so the raw words are gone afterwards. A
    // failed read returns earlier with m_image still null, and the next call tries again.
    DPXWordsToRGBA(buffer, bytes / 4, m_isBigEndian, buffer);
    m_image = buffer;
    return m_image;
}

void MyFrameFile::closeFile() {
    if (m_fileHandle >= 0)
        close(m_fileHandle);
    // Resetting the handle makes a second close harmless, as when the destructor follows an
    // explicit closeFile.
    m_fileHandle = -1;
}

// The initialiser is positional and must follow the order of Layout's fields.
MyDPXFile::MyDPXFile(const std::string& path, bool isBigEndian)
    : MyFrameFile(path, isBigEndian,
                  Layout{kDPXMagic, offsetof(DPXFileInfoHeader, filename), sizeof(DPXFileInfoHeader::filename),
                         offsetof(DPXHeader, imageInfo) + offsetof(DPXImageInfoHeader, pixelsPerLine),
                         offsetof(DPXHeader, imageInfo) + offsetof(DPXImageInfoHeader, numLines), "dpx",
                         kDPXElement0 + offsetof(DPXImageElementHeader, bitDepth),
                         kDPXElement0 + offsetof(DPXImageElementHeader, packing), true, 1,
                         kDPXElement0 + offsetof(DPXImageElementHeader, descriptor), 50}) {}

uint32_t MyDPXFile::timecode() const {
    if (!headerRead() || m_dataOffset < kHeaderBytes)
        return kDPXUndefined32;
    const uint32_t word = headerWord(offsetof(DPXHeader, videoInfo) + offsetof(DPXVideoInfoHeader, timeCode));
    // An all-ones field fails the decimal test too, so an unset timecode and a damaged one give
    // the same answer.
    return IsBcd(word) ? word : kDPXUndefined32;
}

// The closing zeros switch the descriptor test off, so for this kind tenBitRGB rests on depth and
// packing alone.
MyCineonFile::MyCineonFile(const std::string& path, bool isBigEndian)
    : MyFrameFile(path, isBigEndian, Layout{kCineonMagic, 32, 100, 200, 204, "Cineon", 198, 681, false, 5, 0, 0}) {}
