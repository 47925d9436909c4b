// Serial ports: terminal devices reached through numbered links ttyS0,
// ttyS1, ... in the engine's configuration folder.
#include "qbos.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int Descriptor(QBSERIAL h) { return h ? int(h) - 1 : -1; }

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string LinkName(const std::string& folder, int n) { return folder + "ttyS" + std::to_string(n); }

std::string ConfigFolder() {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    return folder;
}

// Turns a plain baud number into the termios constant. A rate missing from the table becomes 38400
// rather than an error.
speed_t Speed(uint32_t baud) {
    switch (baud) {
    case 0: return B0;
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B38400;
    }
}

// Read time-outs set on a port: total = constant + multiplier x bytes asked.
struct ReadTimeouts {
    uint32_t multiplier, constant;
};
// Guards the table below; take it before calling Timeouts(), which does no locking of its own.
std::mutex gTimeoutsLock;
std::map<int, ReadTimeouts>& Timeouts() {
    // Allocated once and never destroyed, so it can still be used while other static objects are
    // being torn down at exit.
    static auto* table = new std::map<int, ReadTimeouts>;
    return *table;
}

// With a constant of 100 and a multiplier of 2, a request for 50 bytes waits up to 200 ms. A port
// without an entry uses the default time-out.
int ReadWaitMs(int fd, uint32_t length) {
    std::lock_guard<std::mutex> g(gTimeoutsLock);
    auto it = Timeouts().find(fd);
    if (it == Timeouts().end()) return QB_SERIAL_READ_TIMEOUT_MS;
    return int(it->second.constant + it->second.multiplier * length);
}

// O_NONBLOCK keeps open from waiting for a carrier signal, and O_NOCTTY keeps the port from
// becoming the process's controlling terminal.
int OpenPort(const std::string& path) { return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }

}  // namespace

int qbOSSerialSetupSystem(int force) {
    const std::string folder = ConfigFolder();
    // Exists follows the link, so a ttyS0 whose device has been unplugged counts as missing and
    // causes a rebuild. While ttyS0 works, newly attached devices get no link unless force is set.
    if (!force && Exists(LinkName(folder, 0))) return 0;
    // Old links go first, because symlink fails if the name is already taken.
    for (int i = 0; i <= 9; ++i) unlink(LinkName(folder, i).c_str());
    int n = 0;
    auto link = [&](const std::string& device) {
        // The number advances only when a link was made, so the links have no gaps: if only
        // cu.serial and cu.usbserial exist, they become ttyS0 and ttyS1. The order of the calls
        // below decides which port gets which number, and devices after the tenth are left out.
        if (n <= 9 && Exists(device) && symlink(device.c_str(), LinkName(folder, n).c_str()) == 0) ++n;
    };
    link("/dev/cu.serial");
    for (int d = 0; d <= 9; ++d) link("/dev/cu.serial" + std::to_string(d));
    for (int d = 0; d <= 9; ++d) link("/dev/cu.pci-serial" + std::to_string(d));
    for (const char* device :
         {"/dev/cu.usbserial-0000203AA", "/dev/cu.usbserial-0000203AB", "/dev/cu.usbserial-0000105DA",
          "/dev/cu.usbserial-0000105DB", "/dev/cu.usbserial-0000101DA", "/dev/cu.usbserial-0000101DB",
          "/dev/cu.usbserial-0000201AA", "/dev/cu.usbserial-0000201AB", "/dev/cu.usbserial-0000103DA",
          "/dev/cu.usbserial-0000103DB"})
        link(device);
    link("/dev/cu.usbserial");
    return 0;
}

namespace {

// Opens a port's own device, its link in the engine's folder; a missing
// link, or port 0, which has none, leaves the port unavailable rather than
// reaching whatever device the machine has. The path tried, if any, in *path.
QBSERIAL OpenSerial(int port, std::string* path) {
    qbOSSerialSetupSystem(0);
    path->clear();
    // Ports count from 1 and links from 0, so port 1 opens ttyS0.
    if (port >= 1) *path = LinkName(ConfigFolder(), port - 1);
    const int fd = path->empty() ? -1 : OpenPort(*path);
    if (fd < 0) return 0;
    // Asks the system to refuse further opens of this device while the port is in use.
    ioctl(fd, TIOCEXCL);
    // Non-blocking mode was needed only for the open; from here on writes may wait for room, and
    // qbOSSerialRead does its own waiting with poll.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QBSERIAL h = QBSERIAL(fd) + 1;
    // Starting values: 38400 baud, 8 data bits, odd parity and one stop bit. The flush after it
    // drops bytes that came in before these settings applied.
    qbOSSerialSetup(h, 38400, 8, 1, 1);
    tcflush(fd, TCIOFLUSH);
    return h;
}

}  // namespace

QBSERIAL qbOSSerialOpen(int port) {
    std::string path;
    const QBSERIAL h = OpenSerial(port, &path);
    if (!h) {
        std::printf("Unable to open serial port %d:\n", port >= 1 ? port - 1 : 0);
        if (!path.empty()) std::printf("(%s) ", path.c_str());
        std::fflush(stdout);
    }
    return h;
}

// Same as qbOSSerialOpen but prints nothing on failure, which suits probing for ports.
QBSERIAL qbOSSerialTryOpen(int port) {
    std::string path;
    return OpenSerial(port, &path);
}

int qbOSSerialSetup(QBSERIAL h, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits) {
    const int fd = Descriptor(h);
    termios tio {};
    tcgetattr(fd, &tio);
    // Starting from zero gives a raw line: no echo, no line editing, no character translation and
    // no flow control. It has to come before the speeds are set, as those are stored in the same
    // structure.
    std::memset(&tio, 0, sizeof tio);
    cfsetispeed(&tio, Speed(baud));
    cfsetospeed(&tio, Speed(baud));
    switch (dataBits) {
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    case 8: tio.c_cflag |= CS8; break;
    default: tio.c_cflag |= CS5; break;
    }
    // Parity 0 is none, 2 is even, and any other value is odd.
    if (parity == 2) tio.c_cflag |= PARENB;
    else if (parity != 0) tio.c_cflag |= PARENB | PARODD;
    if (stopBits == 2) tio.c_cflag |= CSTOPB;
    // CREAD turns the receiver on, and CLOCAL makes the driver ignore the modem status lines, so a
    // three-wire cable works.
    tio.c_cflag |= CREAD | CLOCAL;
    // Reads never block in the driver: qbOSSerialRead waits with a time-out.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &dtr);
    return 0;
}

// Keeps only the two read values, for ReadWaitMs; the other time-outs are ignored. The entry lasts
// until qbOSSerialClose.
int qbOSSerialSetTimeOuts(QBSERIAL h, uint32_t, uint32_t readMultiplier, uint32_t readConstant, uint32_t, uint32_t) {
    if (!h) return 0;
    std::lock_guard<std::mutex> g(gTimeoutsLock);
    Timeouts()[Descriptor(h)] = {readMultiplier, readConstant};
    return 0;
}

// Discards queued bytes rather than waiting for them to be sent. The output queue is chosen unless
// receive alone is set.
int qbOSSerialFlush(QBSERIAL h, int receive, int transmit) {
    int queue = TCOFLUSH;
    if (receive && transmit) queue = TCIOFLUSH;
    else if (receive) queue = TCIFLUSH;
    return tcflush(Descriptor(h), queue);
}

// Returns 1 as soon as some bytes were accepted, which may be fewer than length; callers check
// count and send the rest themselves.
int qbOSSerialWrite(QBSERIAL h, const void* bytes, uint32_t length, uint32_t* count) {
    if (!bytes || !count || length == 0) return 0;
    const ssize_t n = write(Descriptor(h), bytes, length);
    *count = n > 0 ? uint32_t(n) : 0;
    return *count != 0;
}

// Waits for the first bytes, then returns whatever one read delivers, so count may be less than
// length. A time-out, a hang-up without data and an error all give 0 with count 0.
int qbOSSerialRead(QBSERIAL h, void* buffer, uint32_t length, uint32_t* count) {
    if (!buffer || !count || length == 0) return 0;
    *count = 0;
    const int fd = Descriptor(h);
    using Clock = std::chrono::steady_clock;
    // Fixed once before the loop, so that interrupted waits do not lengthen the total.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ReadWaitMs(fd, length));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The cast rounds toward zero, so with a time-out of 0 a few microseconds past the
        // deadline still count as 0, and poll gets one look at the port.
        if (left < 0) return 0;
        pollfd p {fd, POLLIN, 0};
        const int rc = poll(&p, 1, int(left));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0 || !(p.revents & POLLIN)) return 0;
        const ssize_t n = read(fd, buffer, length);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return 0;
        *count = uint32_t(n);
        return 1;
    }
}

// Request 1 gives the number of received bytes waiting to be read; any other request gives 0, as
// does a failed query.
uint32_t qbOSSerialGetStat(QBSERIAL h, uint32_t what) {
    if (what != 1) return 0;
    int waiting = 0;
    return ioctl(Descriptor(h), FIONREAD, &waiting) == 0 ? uint32_t(waiting) : 0;
}

// Request 5 raises the DTR line for a nonzero value and lowers it for zero. Other requests are
// refused with 0xFFFFFFFF.
uint32_t qbOSSerialSetStat(QBSERIAL h, uint32_t what, uint32_t value) {
    if (what != 5) return 0xFFFFFFFFu;
    int dtr = TIOCM_DTR;
    ioctl(Descriptor(h), value ? TIOCMBIS : TIOCMBIC, &dtr);
    return 0;
}

uint32_t qbOSSerialDirection(QBSERIAL, uint32_t) { return 0xFFFFFFFFu; }

int qbOSSerialClose(QBSERIAL h) {
    if (!h) return 0;
    {
        std::lock_guard<std::mutex> g(gTimeoutsLock);
        // Done before close, because the system may give the same descriptor number to the next
        // port opened. That port would otherwise inherit these time-outs, or lose its own to a
        // late erase.
        Timeouts().erase(Descriptor(h));
    }
    close(Descriptor(h));
    return 0;
}
