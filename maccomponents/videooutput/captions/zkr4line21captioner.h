// Line-21 (CEA-608) data signal: draws and reads one 720-pixel 2vuy line and
// converts such lines between the 8-bit 2vuy and 10-bit v210 packings.
#ifndef ZKR4LINE21CAPTIONER_H
#define ZKR4LINE21CAPTIONER_H

#include <cstdint>

class CZKR4Line21Captioner {
public:
    static const unsigned int kLinePixels = 720;
    static const unsigned int kLineBytes = kLinePixels * 2;

    CZKR4Line21Captioner();
    virtual ~CZKR4Line21Captioner();

    // Draws c1 and c2 (parity already in bit 7), bit 0 first; the result is
    // this object's buffer, valid until the next call.
    virtual const unsigned char* EncodeLine(char c1, char c2);
    virtual void InitEncodeBuffer();
    virtual unsigned char* EncodeCharacter(unsigned char* p, char c);
    virtual unsigned char* EncodeTransition(unsigned char* p, int from, int to);

    bool DecodeLine(const unsigned char* line, unsigned char& c1, unsigned char& c2);

    static bool ConvertLineData8BitTo10BitYCbCr(const unsigned char* src, uint32_t* dst, unsigned int numPixels);
    static bool ConvertLineData10BitTo8BitYCbCr(const uint32_t* src, unsigned char* dst, unsigned int numPixels);

    // "00" to "ff".
    static const char* const gHex[256];

    uint32_t StartOffset() const { return _startOffset; }
    uint32_t DataStart() const { return _dataStart; }
    bool Initialised() const { return _initialised; }

private:
    unsigned char _line[kLineBytes];
    bool _initialised;
    uint32_t _startOffset;
    uint32_t _dataStart;
};

#endif
