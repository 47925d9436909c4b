#include "zkr4bitfile.h"

#include "zkr4utils.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vyxplatform.h"

const uint8_t CZKR4Bitfile::Head13[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                                          0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
const uint8_t CZKR4Bitfile::SyncWord[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99};

namespace {

// The sync sequence must end within this many bytes of the file start.
constexpr size_t kMaxHeaderBytes = 183;
constexpr ZKR4DeviceID kNoDevice = static_cast<ZKR4DeviceID>(0xFFFFFFFF);

struct DesignNameRow {
    ZKR4DeviceID id;
    const char* designName;
};

const DesignNameRow kPrimaryDesignNames[] = {
    {DEVICE_ID_FENWY1, "fenwy1pcie"},
    {DEVICE_ID_WIV, "top_sarn"},
    {DEVICE_ID_TULQEXPRESS, "torvel_00_pcie"},
    {DEVICE_ID_FENWY22, "top_f22"},
    {DEVICE_ID_PELM3G, "P3G_top"},
    {DEVICE_ID_FENWY3G, "fenwy1_3Gpcie"},
    {DEVICE_ID_PELM3GQUAD, "P3G_quad"},
    {DEVICE_ID_WOV_PLUS, "wov_12_pcie"},
    {DEVICE_ID_TULQXT, "top_TULQ_TX"},
    {DEVICE_ID_FENWY24, "fenwy24_quad"},
    {DEVICE_ID_PLINQ, "plinq_top"},
    {DEVICE_ID_TULQ4K, "TULQ_XT_4K"},
    {DEVICE_ID_TULQ4KUFC, "TULQ_XT_4K_UFC"},
    {DEVICE_ID_PELM4, "pelm_4_quad"},
    {DEVICE_ID_PELM4UFC, "pelm_4_ufc"},
    {DEVICE_ID_FENWY88, "fenwy_88"},
    {DEVICE_ID_FENWY44, "fenwy_44"},
};

// Models that accept each other's designs, plus the point-to-point variants.
struct AlternativeRow {
    ZKR4DeviceID id;
    ZKR4DeviceID otherModel;
    const char* extraDesignName;  // may be null
};

const AlternativeRow kAlternatives[] = {
    {DEVICE_ID_PELM3G, DEVICE_ID_PELM3GQUAD, "P3G_p2p"},
    {DEVICE_ID_PELM3GQUAD, DEVICE_ID_PELM3G, "P3G_quad_p2p"},
    {DEVICE_ID_TULQ4K, DEVICE_ID_TULQ4KUFC, nullptr},
    {DEVICE_ID_TULQ4KUFC, DEVICE_ID_TULQ4K, nullptr},
    {DEVICE_ID_PELM4, DEVICE_ID_PELM4UFC, nullptr},
    {DEVICE_ID_PELM4UFC, DEVICE_ID_PELM4, nullptr},
};

bool IsDesignNameChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

std::map<std::string, ZKR4DeviceID>& DesignNamesToIDs() {
    static std::map<std::string, ZKR4DeviceID> sDesignNamesToIDs;
    return sDesignNamesToIDs;
}

std::once_flag gDesignMapOnce;

void FillDesignNameMap() {
    std::call_once(gDesignMapOnce, [] {
        auto& map = DesignNamesToIDs();
        for (ZKR4DeviceID id : ZKR4GetSupportedDevices()) {
            const std::string name = ZKR4GetPrimaryHardwareDesignName(id);
            map.emplace(name, id);  // an existing name keeps its first ID
        }
        map.emplace("P3G_quad_p2p", DEVICE_ID_PELM3GQUAD);
        map.emplace("P3G_p2p", DEVICE_ID_PELM3G);
    });
}

// Bounds-checked reader over the header bytes. `counter` follows the
// position rule of the error texts: prefix, length words and field texts
// count, the one-byte keys do not.
struct HeaderCursor {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    uint32_t counter = 0;

    bool Has(size_t n) const { return pos <= bytes.size() && bytes.size() - pos >= n; }
};

std::string KeyError(uint32_t counter, char expected, int got) {
    std::string text = "ParseHeader failed at or near byte offset " + std::to_string(counter) +
                       ", expected '";
    text += expected;
    text += "', instead got '";
    if (got >= 0) text += static_cast<char>(got);
    text += "'";
    return text;
}

std::string TruncatedError(uint32_t counter, char key) {
    std::string text = "ParseHeader failed at or near byte offset " + std::to_string(counter) +
                       ", field '";
    text += key;
    text += "' runs past the header";
    return text;
}

}  // namespace

std::string ZKR4GetPrimaryHardwareDesignName(ZKR4DeviceID deviceID) {
    for (const auto& row : kPrimaryDesignNames)
        if (row.id == deviceID) return row.designName;
    return std::string();
}

CDesignNameToDeviceIDMapMaker::CDesignNameToDeviceIDMapMaker() { FillDesignNameMap(); }

CDesignNameToDeviceIDMapMaker::~CDesignNameToDeviceIDMapMaker() = default;

ZKR4DeviceID CDesignNameToDeviceIDMapMaker::DesignNameToDeviceID(const std::string& designName) {
    FillDesignNameMap();
    const auto& map = DesignNamesToIDs();
    const auto it = map.find(designName);
    return it == map.end() ? kNoDevice : it->second;
}

namespace {
const CDesignNameToDeviceIDMapMaker sDesignNameToIDMapMaker;
}

CZKR4Bitfile::CZKR4Bitfile() { Init(); }

CZKR4Bitfile::~CZKR4Bitfile() { Close(); }

void CZKR4Bitfile::Init() {
    mIsOpen = false;
    Close();
}

void CZKR4Bitfile::Close() {
    if (mFd >= 0) close(mFd);
    mFd = -1;
    mIsOpen = false;
    mOpenFailure.clear();
    mProgramBytesDelivered = 0;
    mFileBytesDelivered = 0;
    mProgramOffset = 0;
    mConfigDataStart = 0;
    mHeaderBytes.clear();
    mDate.clear();
    mTime.clear();
    mDesignName.clear();
    mPartName.clear();
    mLastError.clear();
}

bool CZKR4Bitfile::Open(const char* path) { return Open(std::string(path ? path : "")); }

bool CZKR4Bitfile::Open(const std::string& path) {
    Close();

    // A FIFO or a device named as a bit file would block the open or every
    // read: only a regular file is read, checked on what was opened.
    std::string why;
    mFd = vyxplatform::OpenRegularFile(path, &why);
    if (mFd < 0) {
        mLastError = "Unable to open bitfile";
        mOpenFailure = why;
        return false;
    }
    struct stat st {};
    mFileLength = (fstat(mFd, &st) == 0 && st.st_size <= 0xFFFFFFFFLL) ? static_cast<uint32_t>(st.st_size) : 0;

    uint8_t head[kMaxHeaderBytes];
    size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = pread(mFd, head + got, sizeof head - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    size_t used = got < 5 ? got : 5;
    mHeaderBytes.assign(head, head + used);
    while (!FindSyncWord() && mHeaderBytes.size() < kMaxHeaderBytes && used < got)
        mHeaderBytes.push_back(head[used++]);
    if (!FindSyncWord()) {
        mLastError = "Couldn't find bit file sync word";
        return false;
    }

    uint32_t remainder = 0;
    mLastError = ParseHeader(remainder);
    if (!mLastError.empty()) return false;

    mProgramOffset = static_cast<uint32_t>(mHeaderBytes.size()) - remainder;
    mIsOpen = true;
    return true;
}

void CZKR4Bitfile::SetDesignName(const char* text) {
    if (!text) return;
    for (const char* p = text; *p && IsDesignNameChar(static_cast<unsigned char>(*p)); ++p)
        mDesignName += *p;
}

bool CZKR4Bitfile::FindSyncWord() const {
    const size_t n = mHeaderBytes.size();
    if (n < sizeof SyncWord) return false;
    for (size_t i = 0; i < sizeof SyncWord; ++i)
        if (mHeaderBytes[n - sizeof SyncWord + i] != SyncWord[i]) return false;
    return true;
}

std::string CZKR4Bitfile::ParseHeader(uint32_t& remainder) {
    remainder = 0;
    HeaderCursor cur{mHeaderBytes};
    if (!cur.Has(sizeof Head13)) return "ParseHeader failed, byte mismatch in first 13 bytes";
    for (size_t i = 0; i < sizeof Head13; ++i)
        if (mHeaderBytes[i] != Head13[i]) return "ParseHeader failed, byte mismatch in first 13 bytes";
    cur.pos = sizeof Head13;
    cur.counter = sizeof Head13;

    // Text fields 'a' to 'd': key, 16-bit length, text.
    const char keys[] = {'a', 'b', 'c', 'd'};
    for (char key : keys) {
        if (!cur.Has(1)) return KeyError(cur.counter, key, -1);
        const uint8_t got = mHeaderBytes[cur.pos];
        if (got != static_cast<uint8_t>(key)) return KeyError(cur.counter, key, got);
        cur.pos += 1;
        if (!cur.Has(2)) return TruncatedError(cur.counter, key);
        const uint32_t length = (uint32_t(mHeaderBytes[cur.pos]) << 8) | mHeaderBytes[cur.pos + 1];
        cur.pos += 2;
        cur.counter += 2;
        if (!cur.Has(length)) return TruncatedError(cur.counter, key);
        // The field's text stops at its NUL or at the field's end.
        const char* begin = reinterpret_cast<const char*>(&mHeaderBytes[cur.pos]);
        size_t textLength = 0;
        while (textLength < length && begin[textLength] != '\0') ++textLength;
        const std::string text(begin, textLength);
        switch (key) {
            case 'a': SetDesignName(text.c_str()); break;
            case 'b': mPartName = text; break;
            case 'c': mDate = text; break;
            case 'd': mTime = text; break;
        }
        cur.pos += length;
        cur.counter += length;
    }

    if (!cur.Has(1)) return KeyError(cur.counter, 'e', -1);
    if (mHeaderBytes[cur.pos] != 'e') return KeyError(cur.counter, 'e', mHeaderBytes[cur.pos]);
    cur.pos += 1;
    if (!cur.Has(4)) return TruncatedError(cur.counter, 'e');
    mProgramStreamLength = (uint32_t(mHeaderBytes[cur.pos]) << 24) |
                           (uint32_t(mHeaderBytes[cur.pos + 1]) << 16) |
                           (uint32_t(mHeaderBytes[cur.pos + 2]) << 8) | mHeaderBytes[cur.pos + 3];
    cur.pos += 4;
    mConfigDataStart = static_cast<uint32_t>(cur.pos);

    uint32_t counter = cur.counter;
    if (mPartName.empty() || (mPartName[0] != '5' && mPartName[0] != '6'))
        counter += 4;
    else if (mPartName[0] == '5')
        counter += 48;
    else if (mPartName.size() > 1 && mPartName[1] == 'v')
        counter += 48;
    else
        counter += 16;

    const uint32_t size = static_cast<uint32_t>(mHeaderBytes.size());
    remainder = size > counter ? size - counter : 0;
    return std::string();
}

bool CZKR4Bitfile::CanFlashDevice(ZKR4DeviceID deviceID) const {
    // A file without a design name belongs to no device.
    if (mDesignName.empty()) return false;
    if (mDesignName == ZKR4GetPrimaryHardwareDesignName(deviceID)) return true;
    for (const auto& row : kAlternatives) {
        if (row.id != deviceID) continue;
        if (mDesignName == ZKR4GetPrimaryHardwareDesignName(row.otherModel)) return true;
        if (row.extraDesignName && mDesignName == row.extraDesignName) return true;
    }
    return false;
}

ZKR4DeviceID CZKR4Bitfile::GetDeviceID() const {
    return CDesignNameToDeviceIDMapMaker::DesignNameToDeviceID(mDesignName);
}

uint32_t CZKR4Bitfile::GetProgramStreamLength() const {
    return mIsOpen ? mProgramStreamLength : 0xFFFFFFFF;
}

uint32_t CZKR4Bitfile::GetFileStreamLength() const { return mIsOpen ? mFileLength : 0xFFFFFFFF; }

namespace {
// Reads up to `want` bytes from `offset + delivered`, stopping at `length`.
// Returns the bytes stored, or -1 when the file ends early.
int32_t StreamBytes(int fd, uint32_t offset, uint32_t length, uint32_t& delivered, uint8_t* buffer,
                    uint32_t bufferSize) {
    const uint32_t left = length > delivered ? length - delivered : 0;
    const uint32_t want = left < bufferSize ? left : bufferSize;
    if (want == 0) return 0;
    uint32_t got = 0;
    while (got < want) {
        const ssize_t n = pread(fd, buffer + got, want - got, static_cast<off_t>(offset) + delivered + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    delivered += got;
    return got == want ? static_cast<int32_t>(got) : -1;
}
}  // namespace

int32_t CZKR4Bitfile::GetProgramByteStream(uint8_t* buffer, uint32_t bufferSize) {
    const uint32_t length = GetProgramStreamLength();
    if (!mIsOpen || (!buffer && bufferSize)) return -1;
    const int32_t n = StreamBytes(mFd, mConfigDataStart, length, mProgramBytesDelivered, buffer,
                                  bufferSize);
    if (n < 0) std::printf("Unexpected EOF at %u bytes!\n", mProgramBytesDelivered);
    return n;
}

int32_t CZKR4Bitfile::GetFileByteStream(uint8_t* buffer, uint32_t bufferSize) {
    const uint32_t length = GetFileStreamLength();
    if (!mIsOpen || (!buffer && bufferSize)) return -1;
    const int32_t n = StreamBytes(mFd, 0, length, mFileBytesDelivered, buffer, bufferSize);
    if (n < 0) mLastError = "Unexpected EOF at " + std::to_string(mFileBytesDelivered) + "bytes";
    return n;
}
