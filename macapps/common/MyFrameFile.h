// One DPX or Cineon frame file: its header fields, plausibility checks, its
// pixel data copied unchanged into a buffer and an 8-bit preview. Both kinds
// hold 10-bit RGB, three samples packed into one 32-bit word per pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DPXFrameSize {
    float width;
    float height;
};

// readFrameToBuffer results.
enum : int {
    kFrameReadOK = 0,
    kFrameBufferTooSmall = -1,
    kFrameDataShort = -2,  // the file ends before the frame's pixel data does
};

// 8-bit RGBA of 10-bit RGB words (samples in bits 31-22, 21-12, 11-2) in
// the byte order given: the eight most significant bits of each, alpha 255.
// from and to may be the same buffer.
void DPXWordsToRGBA(const uint8_t* from, size_t pixels, bool bigEndian, uint8_t* to);

class MyFrameFile {
public:
    virtual ~MyFrameFile();
    MyFrameFile(const MyFrameFile&) = delete;
    MyFrameFile& operator=(const MyFrameFile&) = delete;

    // Header read whole, magic of the kind, at most 4096 x 4096, a file
    // large enough for width x height x 4 bytes, and 10-bit RGB samples
    // three to a word (headerOK without the last).
    bool fileOK() const;
    bool headerOK() const;
    // The first element's sample layout as the header gives it, and whether
    // it is the one the readers take (DPX: RGB, 10 bits, packing 1; Cineon:
    // 10 bits, packing 5). Both read 0 without a whole header.
    unsigned bitDepth() const;
    unsigned packing() const;
    bool tenBitRGB() const;
    // The first element's layout in words: "10-bit RGBA samples, packing 1"
    // (DPX, with its descriptor), "8-bit samples, packing 5" (Cineon).
    std::string sampleLayout() const;
    bool headerRead() const { return m_headerData.size() == kHeaderBytes; }
    // The header's file-name field ("" without a whole header).
    std::string filename() const;
    uint64_t filesize() const { return m_fileSize; }
    DPXFrameSize frameSize() const { return {m_frameWidth, m_frameHeight}; }
    uint32_t dataOffset() const { return m_dataOffset; }
    bool isBigEndian() const { return m_isBigEndian; }
    // width x height x 4.
    uint64_t frameBytes() const;

    // Copies the pixel data, in the file's byte order, into the block of
    // size bytes (or the vector).
    int readFrameToBuffer(uint8_t* block, uint64_t size);
    int readFrameToBuffer(std::vector<uint8_t>* block) {
        return block ? readFrameToBuffer(block->data(), block->size()) : readFrameToBuffer(nullptr, 0);
    }
    // Builds the RGBA preview (8 bits a sample, width x 4 bytes a row) into
    // buffer on the first call; the kept picture afterwards, null on failure.
    const uint8_t* imageWithFrameBuffer(uint8_t* buffer);

    uint32_t swapIntToHost(uint32_t value) const;
    void closeFile();

protected:
    struct Layout {
        uint32_t magic;
        size_t filenameAt;
        size_t filenameSize;
        size_t widthAt;
        size_t heightAt;
        const char* kindName;  // as the messages name the kind
        size_t bitDepthAt;     // a byte
        size_t packingAt;
        bool wordPacking;      // packing is 16 bits wide, else a byte
        unsigned tenBitPacking;
        size_t descriptorAt;   // a byte, 0: not checked
        unsigned rgbDescriptor;
    };

    MyFrameFile(const std::string& path, bool isBigEndian, const Layout& layout);
    void extractHeader();
    uint32_t headerWord(size_t at) const;
    bool pixelDataInFile() const;

    static constexpr size_t kHeaderBytes = 2048;

    const Layout m_layout;
    int m_fileHandle = -1;
    uint64_t m_fileSize = 0;
    std::vector<uint8_t> m_headerData;
    float m_frameWidth = 0;
    float m_frameHeight = 0;
    uint32_t m_dataOffset = 0;
    bool m_isBigEndian = false;
    const uint8_t* m_image = nullptr;
};

class MyDPXFile : public MyFrameFile {
public:
    MyDPXFile(const std::string& path, bool isBigEndian);
    // The header's BCD timecode in host order; 0xFFFFFFFF without a whole
    // header, when the pixel data starts inside the header (the field then
    // holds pixels) or when a digit is not decimal.
    uint32_t timecode() const;
    void extractDPXHeader() { extractHeader(); }
};

class MyCineonFile : public MyFrameFile {
public:
    MyCineonFile(const std::string& path, bool isBigEndian);
    void extractCineonHeader() { extractHeader(); }
};
