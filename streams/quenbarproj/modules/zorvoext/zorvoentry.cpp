// The engine's entry points: the table of deck channels and the calls that
// open, command and close them.
#include "ext422.h"

#include "qbcfg.h"
#include "qberr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Bit n - 1 stands for port n, so port 3 is 0x4. Zero means no port is known yet, and
// FindAvailableComs then scans again.
uint32_t gdwComsAvailable = 0;
uint32_t gdwPorts = 4;
uint32_t gdwShiftPALOneFrame = 0;

namespace {

// Owns the open channels. One channel may stand in several slots, so extClose and extQuit check
// for that before deleting.
CExt* arCExt[EXT_CHANNELS] = {};
bool gInitialised = false;

// The debug switch: VYX_DEBUG set to anything but "" or "0".
bool DebugLinesOn() {
    const char* value = std::getenv("VYX_DEBUG");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Traces entry and exit of an entry point on the debug output, with the
// debug switch on.
class FUNCENTEREXITMSG {
public:
    // The switch is read once here, so the exit line appears exactly when the entry line did.
    FUNCENTEREXITMSG(const char* module, const char* function) : mOn(DebugLinesOn()) {
        std::snprintf(mModule, sizeof mModule, "%s", module);
        std::snprintf(mFunction, sizeof mFunction, "%s", function);
        if (mOn) _DbgOut("\n\r[%s] %s() ", mModule, mFunction);
    }
    ~FUNCENTEREXITMSG() {
        if (mOn) _DbgOut("Done[%s] %s().\n\r", mModule, mFunction);
    }

private:
    bool mOn;
    char mModule[1024];
    char mFunction[1024];
};

void SectionName(uint32_t index, char* out, size_t size) { std::snprintf(out, size, "Zorvo\\External%u", index); }

// The last argument of qbCFGValueDword is 0 to read and 1 to write; -1 from a read means there is
// no such value.
bool ReadSection(uint32_t index, const char* name, uint32_t* value) {
    char section[64];
    SectionName(index, section, sizeof section);
    return qbCFGValueDword(QBCFG_DEFAULT, section, name, value, 0) != -1;
}

void WriteSection(uint32_t index, const char* name, uint32_t value) {
    char section[64];
    SectionName(index, section, sizeof section);
    qbCFGValueDword(QBCFG_DEFAULT, section, name, &value, 1);
}

// Does not touch arCExt: each caller has to clear the slots that point to the channel.
void Destroy(CExt* channel) {
    if (!channel) return;
    channel->Close();
    delete channel;
}

uint32_t Refuse(uint32_t code) {
    ErrOut("zorvoExt(0x%lX)", static_cast<unsigned long>(code));
    return code;
}

}  // namespace

// Gives null both for an index out of range and for a channel that is not open.
CExt* extChannel(uint32_t index) { return index < EXT_CHANNELS ? arCExt[index] : nullptr; }

uint32_t FindAvailableComs(uint32_t port) {
    if (gdwComsAvailable) return 0;
    gdwComsAvailable = 0;
    std::string unavailable;
    for (uint32_t n = 1; n <= 15; ++n) {
        const QBSERIAL h = qbOSSerialTryOpen(int(n));
        if (h) {
            gdwPorts = n;
            qbOSSerialClose(h);
            gdwComsAvailable |= 1u << (n - 1);
            continue;
        }
        // The port named by the caller counts as available even when it cannot be opened, though
        // it is still listed as unavailable. extInit passes 0xFFFFFFFF, which matches none of 1 to
        // 15.
        if (n == port) {
            gdwPorts = n;
            gdwComsAvailable |= 1u << (n - 1);
        }
        unavailable += (unavailable.empty() ? "" : ", ") + std::to_string(n - 1);
    }
    // One line for the whole scan, and only when it differs from the last
    // one said: a scan that finds nothing runs again at every later query.
    static std::string reported;
    if (!unavailable.empty() && unavailable != reported) {
        std::printf("Unable to open serial ports %s\n", unavailable.c_str());
        std::fflush(stdout);
    }
    // A scan with no failures empties this, so a later failure is printed again.
    reported = unavailable;
    return 0;
}

extern "C" {

int64_t extInit() {
    FUNCENTEREXITMSG trace("Ext", "Init");
    if (gInitialised) return 0;
    FindAvailableComs(0xFFFFFFFFu);
    // Set before the channels are opened; a second call returns 0 without scanning or opening
    // again.
    gInitialised = true;
    if (qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\Config", "ShiftPALOneFrame", &gdwShiftPALOneFrame, 0) == -1) {
        gdwShiftPALOneFrame = 0;
        // Writes the default back so that the setting exists in the configuration from then on.
        qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\Config", "ShiftPALOneFrame", &gdwShiftPALOneFrame, 1);
    }
    for (uint32_t i = 0; i < EXT_CHANNELS; ++i) {
        uint32_t port = 0;
        if (!ReadSection(i, "ComPort", &port)) {
            if (!arCExt[i]) arCExt[i] = nullptr;
            continue;
        }
        uint32_t exportServer = 0, autoStart = 0;
        ReadSection(i, "ExportServer", &exportServer);
        ReadSection(i, "AutoStart", &autoStart);
        // A channel with a port but neither switch waits for an explicit extOpen. A failed open
        // here does not stop the loop.
        if (exportServer || autoStart) extOpen(i);
    }
    return 0;
}

int64_t extStart() {
    FUNCENTEREXITMSG trace("Ext", "Start");
    return 0;
}

uint32_t extConfigure() {
    FUNCENTEREXITMSG trace("Ext", "Configure");
    return 0xFFFFFFFFu;
}

int64_t extOpen(uint32_t index) {
    FUNCENTEREXITMSG trace("Ext", "Open");
    if (index >= EXT_CHANNELS) {
        ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExt): %s\n\r", "Ext Chan Not opened");
        return -1;
    }
    // An open channel is left as it is, so opening it twice is harmless and returns the index both
    // times.
    if (arCExt[index]) return index;
    uint32_t port = 0;
    if (!ReadSection(index, "ComPort", &port)) {
        // Only channel 0 may be opened without a section of its own; it gets one with port 0.
        if (index != 0) return -1;
        WriteSection(0, "ComPort", 0);
    }
    uint32_t protocol = 0;
    if (!ReadSection(index, "Protocol", &protocol)) WriteSection(index, "Protocol", protocol = 0);
    switch (protocol) {
    case 16: case 32: case 128: case 256: case 2048: return -1;
    default: break;
    }
    char section[64];
    SectionName(index, section, sizeof section);
    for (int attempt = 0; attempt < 2; ++attempt) {
        CExt* channel = new CExt422(section);
        // The slot is filled before Open, so extChannel already finds the channel while it opens.
        // On failure the slot is cleared before the object is deleted and never points to a dead
        // one.
        arCExt[index] = channel;
        if (channel->Open(index) == 0) return index;
        arCExt[index] = nullptr;
        Destroy(channel);
        // Protocol 0 gets a single attempt; the other accepted values get a second one with a new
        // object.
        if (protocol == 0) return -1;
    }
    return -1;
}

int64_t extOpenCom(int port) {
    // Stored first because extOpen takes the port from the section. If channel 0 is already open,
    // it stays on its present link.
    WriteSection(0, "ComPort", uint32_t(port));
    return extOpen(0);
}

int64_t extOpenFcn(void* context, EXTOPENFCN open, EXTCLOSEFCN close, EXTFLUSHFCN flush, EXTREADFCN read,
                   EXTWRITEFCN write) {
    // All five callbacks are required, while context may be null. If channel 0 is already open,
    // the call returns 0 and the callbacks are not used.
    if (!open || !close || !flush || !read || !write) return -1;
    if (arCExt[0]) return 0;
    char section[64];
    SectionName(0, section, sizeof section);
    CExt* channel = new CExt422(section);
    arCExt[0] = channel;
    // Has to come before Open, which uses the link.
    channel->SetSerial(context, open, close, flush, read, write);
    // The callbacks are the link whatever port the section names.
    WriteSection(0, "ComPort", 0);
    if (channel->Open(0) == 0) return 0;
    arCExt[0] = nullptr;
    Destroy(channel);
    return -1;
}

uint32_t extCmd(uint64_t index, MEDIACMD* cmd) {
    if (index >= EXT_CHANNELS) return Refuse(EXTERR_NO_CHANNEL);
    CExt* channel = arCExt[index];
    if (!channel) return Refuse(EXTERR_NOT_OPEN);
    return channel->SetMode(cmd);
}

uint32_t extClose(uint64_t index) {
    FUNCENTEREXITMSG trace("Ext", "Close");
    if (index >= EXT_CHANNELS) return Refuse(EXTERR_NO_CHANNEL);
    CExt* channel = arCExt[index];
    if (!channel) return Refuse(EXTERR_NOT_OPEN);
    bool shared = false;
    // The object is deleted only when no other slot holds it; otherwise this slot just lets go of
    // it.
    for (uint32_t i = 0; i < EXT_CHANNELS; ++i) shared = shared || (i != index && arCExt[i] == channel);
    if (!shared) {
        try {
            Destroy(channel);
        } catch (...) {
            ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(vExt): %s\n\r",
                      "Problems Deleting zorvoExt Struct. Possible Memory Leak.");
        }
    }
    // Reached even when the deletion throws, so the slot can be opened again.
    arCExt[index] = nullptr;
    return 0;
}

int64_t extQuit() {
    FUNCENTEREXITMSG trace("Ext", "Quit");
    for (uint32_t i = 0; i < EXT_CHANNELS; ++i) {
        CExt* channel = arCExt[i];
        if (!channel) continue;
        // Clears each slot that shares the channel before deleting it, so it is deleted once.
        // Starting at i is enough because earlier slots are already empty.
        for (uint32_t j = i; j < EXT_CHANNELS; ++j)
            if (arCExt[j] == channel) arCExt[j] = nullptr;
        Destroy(channel);
    }
    return 0;
}

}  // extern "C"
