// File URLs, type IDs and bundle information dictionaries read from XML
// property lists (a bundle's Info.plist, or the one an executable embeds).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "vyxcf.h"
#include "vyxbytes.h"
#include "vyxcfobject.h"

namespace {

enum : CFTypeID { kStringType = 7, kNumberType = 22, kDictionaryType = 18, kURLType = 29 };

// Property lists larger than this are not information dictionaries.
const int64_t kMaxPlistBytes = 1 << 20;
// Dictionaries nested deeper than this make the list unreadable.
const int kMaxDepth = 32;
// An array rather than a pointer, so that sizeof gives 13: twelve characters and the NUL.
const char kEmbeddedSection[] = "__info_plist";

// Reads a value of the list at the reader's current start element into
// *value (null for kinds that are not kept). False when the text is bad.
bool ReadValue(QXmlStreamReader& xml, int depth, VyxCFObject** value);

// Expects the reader on the start of a dict element and leaves it at that element's end. On
// failure the partial dictionary is released with its values and *out is not written. The top
// dictionary has depth 0 and ReadValue adds one per level, so depth 32 is still read and 33 fails.
bool ReadDictionary(QXmlStreamReader& xml, int depth, __CFDictionary** out) {
    if (depth > kMaxDepth)
        return false;
    __CFDictionary* dict = new __CFDictionary;
    // This returns false both at the closing tag and on a parse error, which is why the error is
    // checked again after the loop.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            CFRelease(dict);
            return false;
        }
        const std::string key = xml.readElementText().toStdString();
        // A key must be followed by a value element; a key that ends the dictionary makes the
        // whole list unreadable.
        if (xml.hasError() || !xml.readNextStartElement()) {
            CFRelease(dict);
            return false;
        }
        VyxCFObject* value = nullptr;
        if (!ReadValue(xml, depth, &value)) {
            CFRelease(dict);
            return false;
        }
        if (value) {
            // A repeated key keeps its last stored value, and the earlier one is released here.
            // The new object's first reference passes straight to the dictionary, so there is no
            // retain as in CFDictionarySetValue. A later value of a kind that is not kept leaves
            // the earlier one in place.
            auto it = dict->values.find(key);
            if (it != dict->values.end())
                CFRelease(it->second);
            dict->values[key] = value;
        }
    }
    if (xml.hasError()) {
        CFRelease(dict);
        return false;
    }
    *out = dict;
    return true;
}

bool ReadValue(QXmlStreamReader& xml, int depth, VyxCFObject** value) {
    *value = nullptr;
    const auto name = xml.name();
    if (name == QLatin1String("dict")) {
        __CFDictionary* dict = nullptr;
        // Mutual recursion with ReadDictionary; its depth check is what bounds the stack on deeply
        // nested input.
        if (!ReadDictionary(xml, depth + 1, &dict))
            return false;
        *value = dict;
        return true;
    }
    if (name == QLatin1String("string")) {
        const QString text = xml.readElementText();
        if (xml.hasError())
            return false;
        __CFString* s = new __CFString;
        s->text = text.toStdString();
        *value = s;
        return true;
    }
    if (name == QLatin1String("integer")) {
        bool ok = false;
        // Decimal only, with surrounding white space allowed. Empty text, "0x10" or a number
        // beyond 64 bits fails the whole list rather than just this entry.
        const long long n = xml.readElementText().trimmed().toLongLong(&ok);
        if (xml.hasError() || !ok)
            return false;
        __CFNumber* number = new __CFNumber;
        number->value = n;
        *value = number;
        return true;
    }
    // Arrays, reals, booleans, dates and data: read past them.
    xml.skipCurrentElement();
    return !xml.hasError();
}

// Reads length bytes at offset of an image; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, void* out, uint64_t length)>;

using vyxbytes::Le16;
using vyxbytes::Le32;
using vyxbytes::Le64;

bool InImage(uint64_t offset, uint64_t length, uint64_t imageLength) {
    // Subtracting after the first comparison avoids the wrap that offset + length could have. With
    // an image of 100 bytes, offset 90 and length 20, 20 <= 10 fails.
    return offset <= imageLength && length <= imageLength - offset;
}

// The section "__info_plist" of a 64-bit little-endian ELF image.
bool FindEmbeddedSection(const ReadAt& read, uint64_t imageLength, uint64_t* start, uint64_t* length) {
    uint8_t header[64];
    // The 64-bit ELF header is 64 bytes long, so every fixed offset read from it below lies inside
    // the array.
    if (imageLength < sizeof header || !read(0, header, sizeof header))
        return false;
    // Byte 4 is the class, 2 for 64-bit; byte 5 is the data encoding, 1 for little-endian.
    if (std::memcmp(header, "\x7f" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1)
        return false;
    // The section header table: its file offset, entry size and entry count, then the index of the
    // section that holds the section names.
    const uint64_t tableOffset = Le64(header + 0x28);
    const uint16_t entrySize = Le16(header + 0x3A);
    const uint16_t count = Le16(header + 0x3C);
    const uint16_t namesIndex = Le16(header + 0x3E);
    // Once the whole table is known to lie in the image, any index below count can be read without
    // another range check. The product is taken in 64 bits and cannot overflow with a 16-bit
    // count.
    if (entrySize != 64 || count == 0 || namesIndex >= count || !InImage(tableOffset, uint64_t(count) * 64, imageLength))
        return false;
    auto section = [&](uint16_t index, uint8_t (&entry)[64]) {
        return read(tableOffset + uint64_t(index) * 64, entry, 64);
    };
    uint8_t names[64];
    if (!section(namesIndex, names))
        return false;
    // In a section header, 0x18 holds the file offset and 0x20 the size; the type is at 4 and the
    // name's offset within the name table at 0.
    const uint64_t namesOffset = Le64(names + 0x18);
    const uint64_t namesLength = Le64(names + 0x20);
    if (Le32(names + 4) == 8 || !InImage(namesOffset, namesLength, imageLength))  // 8: no bytes in the file
        return false;
    const uint64_t wanted = sizeof kEmbeddedSection;  // with its NUL
    for (uint16_t i = 0; i < count; i++) {
        uint8_t entry[64];
        if (!section(i, entry))
            return false;
        const uint32_t nameAt = Le32(entry);
        // The first test keeps the subtraction from wrapping. With a table of 100 bytes, a name at
        // 90 leaves 10 bytes, too few for the 13 wanted, so the section is skipped.
        if (nameAt >= namesLength || namesLength - nameAt < wanted)
            continue;
        char name[sizeof kEmbeddedSection];
        // Comparing the NUL as well rejects longer names that merely begin with the wanted one.
        if (!read(namesOffset + nameAt, name, wanted) || std::memcmp(name, kEmbeddedSection, wanted) != 0)
            continue;
        const uint64_t offset = Le64(entry + 0x18);
        const uint64_t size = Le64(entry + 0x20);
        // The first section with the name decides: if it has no bytes in the file or runs past the
        // image, the search ends without trying later ones.
        if (Le32(entry + 4) == 8 || !InImage(offset, size, imageLength))
            return false;
        *start = offset;
        *length = size;
        return true;
    }
    return false;
}

// The whole file when it is a regular file of at most max bytes.
bool ReadSmallFile(const std::string& path, int64_t max, QByteArray* bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size is checked before the buffer is allocated, so a huge file costs no memory.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= max;
    if (ok) {
        bytes->resize(qsizetype(st.st_size));
        // A short read counts as failure. An empty file succeeds with no bytes, and
        // VyxCFInfoDictionaryCreateWithXML then turns it down.
        ok = pread(fd, bytes->data(), size_t(st.st_size), 0) == st.st_size;
    }
    close(fd);
    return ok;
}

CFDictionaryRef DictionaryOfPlistFile(const std::string& path) {
    QByteArray bytes;
    if (!ReadSmallFile(path, kMaxPlistBytes, &bytes))
        return nullptr;
    return VyxCFInfoDictionaryCreateWithXML(bytes.constData(), bytes.size());
}

CFDictionaryRef DictionaryOfExecutable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    CFDictionaryRef result = nullptr;
    uint64_t start = 0, length = 0;
    ReadAt read = [fd](uint64_t offset, void* out, uint64_t n) {
        // Has no range check of its own: FindEmbeddedSection checks offsets against the file size
        // first, and a file that shrank meanwhile shows up as a short read.
        return pread(fd, out, size_t(n), off_t(offset)) == ssize_t(n);
    };
    // The conditions run left to right: length is set by the search, and must pass the limit
    // before a buffer of that size is made.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FindEmbeddedSection(read, uint64_t(st.st_size), &start, &length) &&
        length <= uint64_t(kMaxPlistBytes)) {
        QByteArray bytes(qsizetype(length), '\0');
        if (read(start, bytes.data(), length))
            result = VyxCFInfoDictionaryCreateWithXML(bytes.constData(), bytes.size());
    }
    close(fd);
    return result;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Code page 1252 for U+0080 to U+009F's replacements: the code of a
// character there, or 0.
unsigned char Windows1252Code(char16_t c) {
    // The index plus 0x80 is the code: 0x2122 stands at index 25 and gives 0x99. Zeros mark codes
    // without a character; they cannot match, since U+0000 returns before the search.
    static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // These characters have the same number in the code page. U+0080 to U+009F go on to the table,
    // are not found there and give 0.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (int i = 0; i < 32; i++)
        if (kHigh[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

}  // namespace

// Used by CFStringGetCString: the text in code page 1252, false when a
// character has no code there (or the text is not UTF-8).
bool VyxCFToWindowsLatin1(const std::string& utf8, std::string* out) {
    // Borrows the string's bytes without copying, which holds because utf8 outlives this local.
    const QByteArray bytes = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    const QString text = QString::fromUtf8(bytes);
    // Decoding replaces malformed sequences with U+FFFD, so bad input no longer matches once
    // encoded back.
    if (text.toUtf8() != bytes)
        return false;
    out->clear();
    // Goes by UTF-16 units; a character above U+FFFF arrives as two surrogates, which have no
    // code, and so fails.
    for (QChar c : text) {
        const unsigned char code = Windows1252Code(c.unicode());
        // 0 means "no code" except for the NUL character, whose own code it is.
        if (code == 0 && c.unicode() != 0)
            return false;
        out->push_back(static_cast<char>(code));
    }
    return true;
}

extern "C" {

CFTypeID CFGetTypeID(CFTypeRef object) {
    // The pointer must come from this library: the cast is unchecked, and the dynamic casts below
    // read the object's run-time type.
    const VyxCFObject* o = static_cast<const VyxCFObject*>(object);
    if (!o)
        return 0;
    if (dynamic_cast<const __CFString*>(o))
        return kStringType;
    if (dynamic_cast<const __CFNumber*>(o))
        return kNumberType;
    if (dynamic_cast<const __CFDictionary*>(o))
        return kDictionaryType;
    if (dynamic_cast<const __CFURL*>(o))
        return kURLType;
    // Objects of other kinds share this ID.
    return 1;
}

CFTypeID CFStringGetTypeID(void) { return kStringType; }
CFTypeID CFNumberGetTypeID(void) { return kNumberType; }
CFTypeID CFDictionaryGetTypeID(void) { return kDictionaryType; }
CFTypeID CFURLGetTypeID(void) { return kURLType; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle || filePath->text.empty())
        return nullptr;
    __CFURL* url = new __CFURL;
    url->path = filePath->text;
    url->directory = isDirectory != 0;
    return url;
}

CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL) {
    if (!bundleURL || !IsFolder(bundleURL->path))
        return nullptr;
    for (const char* place : {"/Contents/Info.plist", "/Info.plist"}) {
        const std::string path = bundleURL->path + place;
        struct stat st {};
        // The first place that exists decides; if that list cannot be read the result is null, and
        // the second place is not tried.
        if (stat(path.c_str(), &st) == 0)
            return DictionaryOfPlistFile(path);
    }
    return nullptr;
}

CFDictionaryRef CFBundleCopyInfoDictionaryForURL(CFURLRef url) {
    if (!url)
        return nullptr;
    // What is on disk decides here, not the directory flag given when the URL was created.
    if (IsFolder(url->path))
        return CFBundleCopyInfoDictionaryInDirectory(url);
    return DictionaryOfExecutable(url->path);
}

CFDictionaryRef VyxCFInfoDictionaryCreateWithXML(const void* bytes, CFIndex length) {
    if (!bytes || length <= 0 || length > kMaxPlistBytes)
        return nullptr;
    // The reader borrows the caller's bytes; the values built from them are copies, so the bytes
    // are free once this returns.
    QXmlStreamReader xml(QByteArray::fromRawData(static_cast<const char*>(bytes), qsizetype(length)));
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist") || !xml.readNextStartElement() ||
        xml.name() != QLatin1String("dict"))
        return nullptr;
    __CFDictionary* dict = nullptr;
    if (!ReadDictionary(xml, 0, &dict))
        return nullptr;
    // Nothing but the end of the list may follow.
    if (xml.readNextStartElement() || xml.hasError()) {
        CFRelease(dict);
        return nullptr;
    }
    return dict;
}

Boolean VyxCFFindEmbeddedInfoPlist(const void* image, CFIndex imageLength, CFIndex* start, CFIndex* length) {
    if (!image || imageLength <= 0)
        return false;
    const uint8_t* base = static_cast<const uint8_t*>(image);
    const uint64_t size = uint64_t(imageLength);
    ReadAt read = [base, size](uint64_t offset, void* out, uint64_t n) {
        if (!InImage(offset, n, size))
            return false;
        std::memcpy(out, base + offset, size_t(n));
        return true;
    };
    uint64_t s = 0, n = 0;
    // Offset and length were checked against the image, so both fit a CFIndex. The outputs are
    // written on success only, and either may be null.
    if (!FindEmbeddedSection(read, size, &s, &n))
        return false;
    if (start)
        *start = CFIndex(s);
    if (length)
        *length = CFIndex(n);
    return true;
}

}  // extern "C"
