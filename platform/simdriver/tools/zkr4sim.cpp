// zkr4sim: lists, adds, removes, plugs and unplugs the simulated devices and
// sets what their inputs carry.
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "simdevice.h"
#include "simmodels.h"
#include "simuart.h"
#include "vyxsimagent.h"
#include "vyxsimdriver.h"
#include "zkr4card.h"
#include "zkr4utils.h"
#include "zkr4utils_names.h"

using namespace vyxsim;

namespace {

// This is a printf format, not plain text: its one %s takes the path of the device list, and a
// literal percent sign added here must be doubled.
const char kUsage[] =
    "usage: zkr4sim <command> [arguments]\n"
    "\n"
    "Manages the simulated devices that the device SDK finds as installed hardware.\n"
    "\n"
    "commands:\n"
    "  list                          installed devices, in device-index order\n"
    "  models                        models that can be simulated\n"
    "  formats                       video formats an input can carry\n"
    "  add <model> [serial]          installs a device (serial defaults to the next free simN)\n"
    "  remove <serial>               uninstalls a device and deletes its state\n"
    "  unplug <serial>               unplugs a device: its service goes, open connections go offline\n"
    "  plug <serial>                 plugs an unplugged device back in\n"
    "  input <serial> <n> <format>   sets what input n (1-based, or hdmi, analog, ref) carries;\n"
    "                                format \"none\" is no signal\n"
    "  read <serial> <register>      reads a register of a device (decimal or 0x hex)\n"
    "  write <serial> <register> <value>\n"
    "                                writes a register of a device, as another application would\n"
    "  flash <serial>                shows the file that holds a device's flash, its size\n"
    "                                and its write protection\n"
    "  uart <serial> <port> [terminal|none]\n"
    "                                links RS-422 port 1 or 2 to a terminal (a simulated\n"
    "                                deck's), or removes the link; without a terminal\n"
    "                                shows the link\n"
    "  frame <serial> <channel> <file>\n"
    "                                saves the frame output channel 1-4 shows (its ring's\n"
    "                                active frame, raw) and prints its size and format\n"
    "  frames <serial> <channel> <count> <file> [lines]\n"
    "                                saves the next <count> frames the channel shows, one after\n"
    "                                another in one raw file (only their first <lines> lines\n"
    "                                when given); waits up to 30 s for the first and stops\n"
    "                                early when no new frame comes for 5 s\n"
    "  reset                         restores the default devices\n"
    "  agent start|stop|status       starts, stops or shows the devices' every-frame agent\n"
    "                                (it starts by itself when a program opens a device)\n"
    "  help                          shows this text\n"
    "\n"
    "The device list is kept in %s\n";

// Returns the exit status 1, so that a command can print its error and end with one "return
// Fail(...)".
int Fail(const std::string& message) {
    std::fprintf(stderr, "zkr4sim: %s\n", message.c_str());
    return 1;
}

// The stream decides the exit status: help that was asked for goes to stdout and gives 0, while a
// usage error goes to stderr and gives 2.
int Usage(FILE* out) {
    std::fprintf(out, kUsage, ConfigPath().c_str());
    return out == stdout ? 0 : 2;
}

// A number without a known format reads as "none", the word that SetInput() takes for no signal.
std::string FormatName(uint32_t number) {
    const SimFormat* f = FormatByNumber(number);
    return f ? f->name : "none";
}

// The device list, with a warning for each line that is no device.
std::vector<InstalledDevice> Devices() {
    std::vector<std::string> problems;
    std::vector<InstalledDevice> devices = InstalledDevices(false, &problems);
    for (const std::string& p : problems)
        std::fprintf(stderr, "zkr4sim: %s\n", p.c_str());
    return devices;
}

int List() {
    std::vector<InstalledDevice> devices = Devices();
    if (devices.empty()) {
        std::printf("no simulated devices installed\n");
        return 0;
    }
    std::printf("%-5s %-10s %-12s %-7s %-10s %-9s %s\n", "index", "serial", "model", "family", "board ID",
                "state", "inputs");
    // Counts plugged devices only, as FindOutput() does. With sim0 plugged, sim1 unplugged and
    // sim2 plugged, the column shows 0, - and 1.
    int index = 0;
    for (const InstalledDevice& d : devices) {
        const SimModel* m = ModelByID(d.deviceID);
        std::string inputs;
        // Inputs are numbered from 1 here, as the input command takes them, though the vector
        // starts at 0.
        for (size_t i = 0; i < d.inputFormats.size(); i++)
            inputs += (i ? " " : "") + std::to_string(i + 1) + ":" + FormatName(d.inputFormats[i]);
        std::string idx = d.plugged ? std::to_string(index++) : "-";
        std::printf("%-5s %-10s %-12s %-7s 0x%08x %-9s %s\n", idx.c_str(), d.serial.c_str(), m ? m->name : "?",
                    m ? m->family : "?", d.deviceID, d.plugged ? "plugged" : "unplugged",
                    inputs.empty() ? "(none)" : inputs.c_str());
    }
    return 0;
}

int Models() {
    uint32_t count = 0;
    // The namespace is needed: the bare name would find this function, not the library's table.
    const SimModel* models = vyxsim::Models(&count);
    std::printf("%-12s %-7s %-10s %-8s %-6s %s\n", "model", "family", "board ID", "channels", "inputs",
                "frame memory");
    for (uint32_t i = 0; i < count; i++)
        std::printf("%-12s %-7s 0x%08x %-8u %-6u %llu MB\n", models[i].name, models[i].family, models[i].deviceID,
                    models[i].channels, models[i].inputs,
                    static_cast<unsigned long long>(FrameMemorySize(models[i]) >> 20));
    return 0;
}

int Formats() {
    uint32_t count = 0;
    // Qualified for the same reason as in Models().
    const SimFormat* formats = vyxsim::Formats(&count);
    for (uint32_t i = 0; i < count; i++)
        std::printf("%s\n", formats[i].name);
    std::printf("none\n");
    return 0;
}

// Prints the error itself, so callers only return 1 when it fails.
bool Save(const std::vector<InstalledDevice>& devices) {
    std::string error;
    if (!SaveInstalledDevices(devices, &error)) {
        Fail(error);
        return false;
    }
    return true;
}

// The result points into the caller's vector: changes through it are what the next Save() of that
// vector writes, and it is no longer valid once the vector grows or goes away.
InstalledDevice* Find(std::vector<InstalledDevice>& devices, const std::string& serial) {
    for (InstalledDevice& d : devices)
        if (d.serial == serial)
            return &d;
    return nullptr;
}

int Add(const std::string& modelName, std::string serial) {
    const SimModel* m = ModelByName(modelName);
    if (!m)
        return Fail("unknown model '" + modelName + "' (see: zkr4sim models)");
    std::vector<InstalledDevice> devices = Devices();
    if (serial.empty()) {
        // Takes the lowest free number: with sim0 and sim2 installed, the new device becomes sim1.
        // Setting the serial is also what ends the loop.
        for (int n = 0; serial.empty(); n++)
            if (!Find(devices, "sim" + std::to_string(n)))
                serial = "sim" + std::to_string(n);
    }
    if (!ValidSerial(serial))
        return Fail("invalid serial '" + serial + "' (letters, digits, '-' and '_', at most 32)");
    // This check has to stay ahead of DestroyDeviceObjects() below, which would otherwise delete
    // the state of a device that is still installed.
    if (Find(devices, serial))
        return Fail("a device with serial '" + serial + "' is already installed");
    if (devices.size() >= kMaxInstalledDevices)
        return Fail(std::to_string(kMaxInstalledDevices) + " devices are installed already");
    // No state left over from an earlier device of that name; the list is
    // locked, so no other process has installed it meanwhile.
    DestroyDeviceObjects(serial);
    InstalledDevice d;
    d.serial = serial;
    d.deviceID = m->deviceID;
    // One entry per input of the model, each starting without a signal. SetInput() and List() take
    // the number of inputs from this length, not from the model.
    d.inputFormats.assign(m->inputs, 0);
    devices.push_back(d);
    if (!Save(devices))
        return 1;
    std::printf("added %s (%s)\n", serial.c_str(), m->name);
    return 0;
}

// Saves the list twice, first with the device unplugged and then without it, and deletes the state
// last. A failed save returns before the state is touched.
int Remove(const std::string& serial) {
    std::vector<InstalledDevice> devices = Devices();
    InstalledDevice* d = Find(devices, serial);
    if (!d)
        return Fail("no device with serial '" + serial + "' (see: zkr4sim list)");
    // Connections that are open elsewhere go offline before the state goes.
    d->plugged = false;
    if (!Save(devices))
        return 1;
    std::vector<InstalledDevice> rest;
    for (const InstalledDevice& other : devices)
        if (other.serial != serial)
            rest.push_back(other);
    if (!Save(rest))
        return 1;
    DestroyDeviceObjects(serial);
    std::printf("removed %s\n", serial.c_str());
    return 0;
}

// Setting the state a device already has is no error; the list is just saved again. Since only
// plugged devices are counted, a change here shifts the index of every plugged device after this
// one.
int SetPlugged(const std::string& serial, bool plugged) {
    std::vector<InstalledDevice> devices = Devices();
    InstalledDevice* d = Find(devices, serial);
    if (!d)
        return Fail("no device with serial '" + serial + "' (see: zkr4sim list)");
    d->plugged = plugged;
    if (!Save(devices))
        return 1;
    std::printf("%s %s\n", plugged ? "plugged" : "unplugged", serial.c_str());
    return 0;
}

int SetInput(const std::string& serial, const std::string& inputText, const std::string& formatName) {
    std::vector<InstalledDevice> devices = Devices();
    InstalledDevice* d = Find(devices, serial);
    if (!d)
        return Fail("no device with serial '" + serial + "' (see: zkr4sim list)");
    // The format is resolved before the input is looked at, and nothing is saved until both are
    // valid.
    uint32_t number = 0;
    if (formatName != "none") {
        const SimFormat* f = FormatByName(formatName);
        if (!f)
            return Fail("unknown format '" + formatName + "' (see: zkr4sim formats)");
        number = f->number;
    }
    // The three named inputs have fields of their own; a null pointer here means that the text
    // must be an input number.
    uint32_t* other = inputText == "hdmi" ? &d->hdmiFormat
                      : inputText == "analog" ? &d->analogFormat
                      : inputText == "ref" ? &d->referenceFormat
                                           : nullptr;
    if (other) {
        *other = number;
        if (!Save(devices))
            return 1;
        std::printf("%s %s input: %s\n", serial.c_str(), inputText.c_str(), formatName.c_str());
        return 0;
    }
    char* end = nullptr;
    long n = std::strtol(inputText.c_str(), &end, 10);
    // Text such as "2x" is refused because parsing stops at the x, and "0" because numbering
    // starts at 1. The test for n < 1 comes before the cast, so the cast never sees a negative
    // number.
    if (inputText.empty() || *end != 0 || n < 1 || static_cast<size_t>(n) > d->inputFormats.size())
        return Fail("input must be 1 to " + std::to_string(d->inputFormats.size()) + " on " + serial);
    d->inputFormats[static_cast<size_t>(n - 1)] = number;
    if (!Save(devices))
        return 1;
    std::printf("%s input %ld: %s\n", serial.c_str(), n, formatName.c_str());
    return 0;
}

// A 32-bit number in decimal or 0x hex; false for anything else.
bool ParseWord(const std::string& text, unsigned long* value) {
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 0);
    // The whole text must be used up, so "12x" fails. The range is checked because unsigned long
    // can be wider than 32 bits: there, 0x100000000 parses in full and is refused here. The value
    // is stored even when the answer is false, so callers must look at the result first.
    return !text.empty() && *end == 0 && *value <= 0xFFFFFFFFul;
}

// Returns 0 or the exit status of Fail(). The message has been printed by then, with the driver's
// reason when it gave one.
int OpenClient(const std::string& serial, std::unique_ptr<UserClient>* client) {
    std::string why;
    Result r = OpenUserClient(serial, client, &why);
    if (r != 0)
        return Fail(why.empty() ? "cannot open device '" + serial + "' (not installed or unplugged)" : why);
    return 0;
}

// Parses the register before opening a connection, so a mistyped number fails without reaching the
// device.
int Read(const std::string& serial, const std::string& regText) {
    unsigned long reg = 0;
    if (!ParseWord(regText, &reg))
        return Fail("invalid register '" + regText + "'");
    std::unique_ptr<UserClient> client;
    if (OpenClient(serial, &client) != 0)
        return 1;
    Result r = 0;
    uint64_t in[2] = {reg, 0xFFFFFFFFu};
    uint64_t out[1] = {0};
    // Room for the one word that the call gives back in out[0].
    uint32_t outCount = 1;
    r = client->Call(0, in, 2, nullptr, 0, out, &outCount, nullptr, nullptr);
    if (r != 0)
        return Fail("register " + regText + " cannot be read");
    std::printf("%lu: 0x%08llx\n", reg, static_cast<unsigned long long>(out[0]));
    return 0;
}

// Call 1 writes where Read() uses call 0; it takes the value as a second word and gives nothing
// back, hence the null output and the count of 0.
int Write(const std::string& serial, const std::string& regText, const std::string& valueText) {
    unsigned long reg = 0, value = 0;
    if (!ParseWord(regText, &reg))
        return Fail("invalid register '" + regText + "'");
    if (!ParseWord(valueText, &value))
        return Fail("invalid value '" + valueText + "'");
    std::unique_ptr<UserClient> client;
    if (OpenClient(serial, &client) != 0)
        return 1;
    uint64_t in[3] = {reg, value, 0xFFFFFFFFu};
    uint32_t outCount = 0;
    if (client->Call(1, in, 3, nullptr, 0, nullptr, &outCount, nullptr, nullptr) != 0)
        return Fail("register " + regText + " cannot be written");
    // Shows the value that was sent. The register is not read back, so this doesn't prove what it
    // holds now.
    std::printf("%lu: 0x%08lx\n", reg, value);
    return 0;
}

int Flash(const std::string& serial) {
    Result r = 0;
    std::string why;
    std::shared_ptr<Device> d = FindDevice(serial, &r, &why);
    if (!d)
        return Fail(why.empty() ? "cannot open device '" + serial + "' (not installed)" : why);
    uint32_t status = 0;
    {
        // The status is shared with other users of the device, so it is copied under the lock. The
        // block ends the lock before anything is printed.
        DeviceLock lock(*d);
        status = d->Shared()->flash.status;
    }
    std::printf("%s flash: %s\n", serial.c_str(), FlashPath(serial).c_str());
    // Any of the bits 2 to 4 counts as write protection: 0x04 shows as write-protected, 0x03 as
    // writable. Only the low byte of the status is shown.
    std::printf("  size %llu bytes, status 0x%02x (%s)\n", static_cast<unsigned long long>(d->FlashSize()),
                status & 0xFF, (status & 0x1C) ? "write-protected" : "writable");
    return 0;
}

// Expects args as main() passes them, with the command at 0, the serial at 1, the port at 2 and
// perhaps a terminal at 3. Three entries show the link, four change it.
int Uart(const std::vector<std::string>& args) {
    std::vector<InstalledDevice> devices = Devices();
    if (!Find(devices, args[1]))
        return Fail("no device with serial '" + args[1] + "' (see: zkr4sim list)");
    if (args[2] != "1" && args[2] != "2")
        return Fail("port must be 1 or 2");
    // The text is known to be "1" or "2" here, so its one character gives port 0 or 1.
    uint32_t port = uint32_t(args[2][0] - '1');
    if (args.size() == 3) {
        std::string terminal = UartTerminal(args[1], port);
        std::printf("%s port %s: %s\n", args[1].c_str(), args[2].c_str(), terminal.empty() ? "none" : terminal.c_str());
        return 0;
    }
    // The word "none" becomes an empty terminal, the same value that is shown as "none" when the
    // link is read above.
    std::string terminal = args[3] == "none" ? "" : args[3], error;
    if (!SetUartTerminal(args[1], port, terminal, &error))
        return Fail(error);
    std::printf("%s port %s: %s\n", args[1].c_str(), args[2].c_str(), args[3].c_str());
    return 0;
}

// Indexed by the channel counted from 0. FindOutput() admits only 1 to 4, which keeps the index
// within these four entries.
const ZKR4Crosspoint kOutputRings[4] = {ZKR4CROSSPOINT_CHANNEL1, ZKR4CROSSPOINT_CHANNEL2, ZKR4CROSSPOINT_CHANNEL3,
                                         ZKR4CROSSPOINT_CHANNEL4};

// An output channel of a plugged device and the layout of its frames.
struct OutputChannel {
    // The position among the plugged devices, with which the card is opened; -1 until FindOutput()
    // has found the serial.
    int index = -1;
    // Counted from 0, while the command line and the messages count from 1.
    int channel = 0;
    // This field and the two below are set anew by each ReadRing() that finds the ring on, so they
    // follow a change of format between two looks.
    ZKR4FrameBufferFormat pixels = ZKR4_FBF_10BIT_YCBCR;
    ZKR4FormatDescriptor layout = {0, 0, 0, 0};
    // The size of one whole frame; callers treat 0 as an unknown layout.
    uint32_t bytes = 0;
};

// Finds the channel; an empty answer is fine, otherwise it says what is wrong.
std::string FindOutput(const std::string& serial, const std::string& channel, OutputChannel* out) {
    std::vector<InstalledDevice> devices = Devices();
    int plugged = 0;
    for (const InstalledDevice& d : devices) {
        // The index is the number of plugged devices that come before this one, so it is taken
        // before the count goes up. An unplugged device of that serial is not matched.
        if (d.serial == serial && d.plugged)
            out->index = plugged;
        if (d.plugged)
            ++plugged;
    }
    if (out->index < 0)
        return "no plugged device with serial '" + serial + "' (see: zkr4sim list)";
    // The length is tested first, so neither an empty text nor "10" gets through.
    if (channel.size() != 1 || channel[0] < '1' || channel[0] > '4')
        return "channel must be 1 to 4";
    out->channel = channel[0] - '1';
    return "";
}

// The ring's state and the layout of the frames it plays; false when it is off.
bool ReadRing(CZKR4Card& card, OutputChannel& out, AUTOCIRCULATE_STATUS_STRUCT* status) {
    std::memset(status, 0, sizeof *status);
    if (!card.GetAutoCirculate(kOutputRings[out.channel], status) || status->state == ZKR4_AUTOCIRCULATE_DISABLED)
        return false;
    // Stays unknown if the query below sets nothing, since its result is not looked at.
    ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
    card.GetVideoFormat(&format, ZKR4Channel(out.channel));
    card.GetFrameBufferFormat(ZKR4Channel(out.channel), &out.pixels);
    out.layout = GetFormatDescriptor(format, out.pixels, false, false);
    // Words are 4 bytes: 1080 lines of 1280 words make 1080 * 1280 * 4 = 5529600 bytes.
    out.bytes = out.layout.lineCount * out.layout.wordsPerLine * 4;
    return true;
}

// The frame an output channel shows, read from frame memory as the device's
// DMA engine would.
int SaveFrame(const std::vector<std::string>& args) {
    OutputChannel out;
    const std::string wrong = FindOutput(args[1], args[2], &out);
    if (!wrong.empty())
        return Fail(wrong);
    CZKR4Card card{uint16_t(out.index)};
    AUTOCIRCULATE_STATUS_STRUCT status;
    if (!ReadRing(card, out, &status))
        return Fail("output channel " + args[2] + " of '" + args[1] + "' plays no frames");
    const uint32_t bytes = out.bytes;
    if (bytes == 0)
        return Fail("unknown frame layout");
    // The size is a multiple of 4, so the division loses nothing.
    std::vector<uint32_t> frame(bytes / 4);
    if (!card.DmaRead(ZKR4DMAEngine(0), uint32_t(status.activeFrame), frame.data(), 0, bytes))
        return Fail("cannot read frame " + std::to_string(status.activeFrame));
    // Opened only after the frame has been read, so a failed read leaves an existing file of that
    // name as it was.
    FILE* file = std::fopen(args[3].c_str(), "wb");
    if (file == nullptr)
        return Fail("cannot write '" + args[3] + "'");
    const bool written = std::fwrite(frame.data(), 1, bytes, file) == bytes;
    // The close comes first in the test so that it happens even after a short write. Its result
    // counts too, because buffered data may reach the disk only then.
    if (std::fclose(file) != 0 || !written)
        return Fail("cannot write '" + args[3] + "'");
    std::printf("%s channel %d frame %d: %ux%u %s, %u bytes per line, %u bytes\n", args[1].c_str(), out.channel + 1,
                status.activeFrame, out.layout.pixelsPerLine, out.layout.lineCount,
                ZKR4FrameBufferFormatToString(out.pixels).c_str(), out.layout.wordsPerLine * 4, bytes);
    return 0;
}

// The frames an output channel shows from now on, each once, in the order
// shown; a channel that plays nothing yet is waited for. The ring is polled;
// frames shown since the last look are read from their slots, which stay
// intact until the free slots fill again.
int SaveFrames(const std::vector<std::string>& args) {
    OutputChannel out;
    const std::string wrong = FindOutput(args[1], args[2], &out);
    if (!wrong.empty())
        return Fail(wrong);
    char* end = nullptr;
    const unsigned long count = std::strtoul(args[3].c_str(), &end, 10);
    // The end pointer refuses text with anything after the digits, and the upper limit also
    // catches a negative number, which strtoul turns into a huge one.
    if (args[3].empty() || *end != '\0' || count == 0 || count > 100000)
        return Fail("count must be 1 to 100000");
    // 0 stands for whole frames. It can't be confused with an argument, because a given 0 is
    // refused below.
    unsigned long lines = 0;
    if (args.size() == 6) {
        lines = std::strtoul(args[5].c_str(), &end, 10);
        if (args[5].empty() || *end != '\0' || lines == 0)
            return Fail("lines must be a positive number");
    }
    // An existing file is emptied here, before the wait, so it is lost even when no frame comes.
    FILE* file = std::fopen(args[4].c_str(), "wb");
    if (file == nullptr)
        return Fail("cannot write '" + args[4] + "'");
    // The count to save from is read before the wait is announced: frames
    // shown after the announcement are all saved.
    CZKR4Card card{uint16_t(out.index)};
    AUTOCIRCULATE_STATUS_STRUCT now;
    // Frames counted up to now are not saved. With 500 processed at this point, the first one
    // saved is number 501; a ring that is off starts from 0.
    uint32_t seen = ReadRing(card, out, &now) ? now.framesProcessed : 0;
    std::printf("waiting for frames\n");
    // Without the flush, a program that reads this output through a pipe could get the line only
    // at the end.
    std::fflush(stdout);
    uint32_t bytes = 0, lineBytes = 0;
    std::vector<uint32_t> frame;
    unsigned long saved = 0, missed = 0;
    int idleMs = 0;
    bool ok = true;
    // Idle time is counted in polls of at least 1 ms each, so the real wait can be somewhat longer
    // than 30 s or 5 s. A new frame sets it back to 0.
    while (ok && saved < count && idleMs < (saved == 0 ? 30000 : 5000)) {
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
        if (!ReadRing(card, out, &now)) {
            seen = 0;  // a ring that starts counts from 0
            ++idleMs;
            continue;
        }
        // The count never falls while a ring runs on, so a lower one means a new start: with 500
        // seen and 3 now, all 3 frames are new.
        if (now.framesProcessed < seen)
            seen = 0;  // started again meanwhile
        const uint32_t shown = now.framesProcessed - seen;
        if (shown == 0) {
            ++idleMs;
            continue;
        }
        idleMs = 0;
        seen = now.framesProcessed;
        // The size is fixed by the first frame and kept for the rest, so every frame takes the
        // same space in the file.
        if (bytes == 0) {
            lineBytes = out.layout.wordsPerLine * 4;
            // A limit of 100 lines at 5120 bytes gives 512000 bytes per frame; a limit at or above
            // the frame's height saves the whole frame.
            bytes = lines != 0 && lines < out.layout.lineCount ? uint32_t(lines) * lineBytes : out.bytes;
            if (bytes == 0) {
                std::fclose(file);
                return Fail("unknown frame layout");
            }
            frame.resize(bytes / 4);
        }
        // Both ends belong to the ring: frames 0 to 6 are 7 slots.
        const int64_t ring = int64_t(now.endFrame) - now.startFrame + 1;
        // Slots behind the one on air that no queued frame holds yet, less
        // the one a transfer may be filling.
        const int64_t intact = std::max<int64_t>(1, ring - int64_t(now.bufferLevel) - 1);
        // How far the oldest new frame lies behind the one on air: 0 is the frame on air, and 3
        // new frames start 2 back.
        int64_t first = int64_t(shown) - 1;
        // Frames further back may have been overwritten. In a ring of 7 with 2 queued, 7 - 2 - 1 =
        // 4 slots are intact; after 6 new frames first is 5, so 2 are counted as missed and the
        // remaining 4 are saved, starting 3 back.
        if (first >= intact) {
            missed += uint32_t(first - intact + 1);
            first = intact - 1;
        }
        // Counts down to the frame on air, so the file gets the oldest first. It stops at the
        // requested count even if newer frames are there.
        for (int64_t back = first; back >= 0 && saved < count; --back) {
            // Wraps backwards past the start of the ring. With 7 slots from 0, frame 1 on air and
            // 3 back, the difference is -2; the remainder in C++ keeps that sign, so adding 7 and
            // taking it again gives slot 5.
            const int64_t slot = ((now.activeFrame - now.startFrame - back) % ring + ring) % ring;
            if (!card.DmaRead(ZKR4DMAEngine(0), uint32_t(now.startFrame + slot), frame.data(), 0, bytes) ||
                std::fwrite(frame.data(), 1, bytes, file) != bytes) {
                // Ends both loops: the break leaves this one, and the flag stops the polling.
                ok = false;
                break;
            }
            ++saved;
        }
    }
    // Closes the file whatever happened, and counts a failed close as a failed save. The frames
    // written so far stay in the file.
    if (std::fclose(file) != 0 || !ok)
        return Fail("cannot save the frames to '" + args[4] + "'");
    if (saved == 0)
        return Fail("output channel " + args[2] + " of '" + args[1] + "' showed no frames");
    // The height shown is the number of lines saved, not that of the whole frame. lineBytes can't
    // be 0 here, because at least one frame was saved.
    std::printf("%s channel %d: %lu frames of %ux%u %s, %u bytes each\n", args[1].c_str(), out.channel + 1, saved,
                out.layout.pixelsPerLine, bytes / lineBytes, ZKR4FrameBufferFormatToString(out.pixels).c_str(),
                bytes);
    // The frames that were saved stay in the file and are reported above, but a gap still makes
    // the exit status 1.
    if (missed != 0)
        return Fail(std::to_string(missed) + " frames were shown and replaced before they could be saved");
    return 0;
}

// The list names the devices whose state has to go, so it is read first and removed last. List()
// then reads it afresh and shows what is installed now.
int Reset() {
    std::vector<InstalledDevice> devices = Devices();
    for (const InstalledDevice& d : devices)
        DestroyDeviceObjects(d.serial);
    RemoveDeviceList();
    std::printf("default devices restored\n");
    return List();
}

// The every-frame agent: its state, or started or stopped.
int Agent(const std::string& action) {
    std::string why;
    if (action == "status") {
        // A process number of 0 means that no agent runs.
        int32_t pid = RunningAgentPid();
        if (pid == 0)
            std::printf("agent: not running\n");
        else
            std::printf("agent: running (process %d)\n", pid);
        return 0;
    }
    if (action == "start") {
        if (!StartAgent(&why))
            return Fail(why);
        std::printf("agent: running (process %d)\n", RunningAgentPid());
        return 0;
    }
    if (action == "stop") {
        // Asked before stopping, because afterwards there is no telling whether an agent had been
        // running.
        const bool ran = RunningAgentPid() != 0;
        if (!StopAgent(5000, &why))
            return Fail(why);
        std::printf(ran ? "agent: stopped\n" : "agent: none was running\n");
        return 0;
    }
    // The result of Fail() is dropped on purpose: a wrong action is a usage error and ends with 2,
    // not 1.
    Fail("unknown agent action '" + action + "' (start, stop or status)");
    return Usage(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Reading or writing a register leaves the agent as it is.
    DisableAgentAutoStart();
    if (args.empty())
        return Usage(stderr);
    const std::string& cmd = args[0];
    // The number of arguments after the command. The list is known not to be empty here, so the
    // subtraction can't wrap.
    size_t n = args.size() - 1;
    if (cmd == "help" || cmd == "-h" || cmd == "--help")
        return Usage(stdout);
    // Commands that change the list hold it from reading to writing, so
    // that tools run at once neither lose nor destroy each other's devices.
    std::unique_ptr<DeviceListLock> lock;
    if (cmd == "add" || cmd == "remove" || cmd == "unplug" || cmd == "plug" || cmd == "input" || cmd == "reset") {
        // Held by main() until it returns, so it covers the whole command, including each save and
        // the deletion of state.
        lock.reset(new DeviceListLock);
        if (!lock->Locked())
            return Fail(lock->Error());
    }
    // Each command is matched by name and argument count together, which is why the functions
    // index args without checking its size. A known name with a wrong count falls through to the
    // list at the end.
    if (cmd == "list" && n == 0)
        return List();
    if (cmd == "models" && n == 0)
        return Models();
    if (cmd == "formats" && n == 0)
        return Formats();
    if (cmd == "add" && (n == 1 || n == 2))
        return Add(args[1], n == 2 ? args[2] : "");
    if (cmd == "remove" && n == 1)
        return Remove(args[1]);
    if (cmd == "unplug" && n == 1)
        return SetPlugged(args[1], false);
    if (cmd == "plug" && n == 1)
        return SetPlugged(args[1], true);
    if (cmd == "input" && n == 3)
        return SetInput(args[1], args[2], args[3]);
    if (cmd == "read" && n == 2)
        return Read(args[1], args[2]);
    if (cmd == "write" && n == 3)
        return Write(args[1], args[2], args[3]);
    if (cmd == "flash" && n == 1)
        return Flash(args[1]);
    if (cmd == "reset" && n == 0)
        return Reset();
    if (cmd == "agent" && n == 1)
        return Agent(args[1]);
    if (cmd == "uart" && (n == 2 || n == 3))
        return Uart(args);
    if (cmd == "frame" && n == 3)
        return SaveFrame(args);
    // With 5 arguments args has 6 entries, which is how SaveFrames() knows that a number of lines
    // was given.
    if (cmd == "frames" && (n == 4 || n == 5))
        return SaveFrames(args);
    // A new command must be added here as well as above, or a wrong number of arguments for it is
    // reported as an unknown command. The help command is absent because it has returned by now
    // with any number of arguments.
    static const char* kCommands[] = {"list", "models", "formats", "add", "remove", "unplug", "plug",
                                      "input", "read", "write", "flash", "reset", "agent", "uart",
                                      "frame", "frames"};
    for (const char* known : kCommands)
        if (cmd == known) {
            // Prints the reason only; the exit status is the 2 from Usage().
            Fail("wrong number of arguments for '" + cmd + "'");
            return Usage(stderr);
        }
    Fail("unknown command '" + cmd + "'");
    return Usage(stderr);
}
