// zorvovtrsim: runs the simulated 9-pin VTR on a pseudo-terminal until
// interrupted, and prints the terminal a deck-control program should open and
// each stretch of tape it records.
#include "vyxvtrsim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// A signal handler may portably write little more than a sig_atomic_t flag, so it does nothing
// else. The loop in main polls the flag, and printing, stopping the deck and removing the link
// happen there.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// Seconds as written (digits with an optional fraction) in microseconds.
bool ParseSeconds(const std::string& text, uint64_t& us) {
    // strtod alone would also take a sign, an exponent, "inf" and "nan"; the character test shuts
    // these out before it runs.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    const double s = std::strtod(text.c_str(), &end);
    // A second point ("1.2.3") or a lone "." passes the character test but leaves end short of the
    // end of the text. The ceiling of 1e9 seconds keeps the product below near 1e15, far inside
    // uint64_t.
    if (end != text.c_str() + text.size() || !(s >= 0) || s > 1e9) return false;
    us = uint64_t(s * 1e6 + 0.5);
    return true;
}

// KIND for the whole run, KIND@FROM from FROM seconds of the deck's clock
// to the end, KIND@FROM+FOR for FOR seconds from FROM.
bool AddFault(vyxvtr::VtrSimulator& deck, const std::string& spec) {
    const size_t at = spec.find('@');
    const std::string kind = spec.substr(0, at);
    vyxvtr::Fault fault;
    if (kind == "nak") fault = vyxvtr::Fault::Nak;
    else if (kind == "checksum") fault = vyxvtr::Fault::BadChecksum;
    else if (kind == "late") fault = vyxvtr::Fault::Late;
    else if (kind == "silence") fault = vyxvtr::Fault::Silence;
    else return false;
    // Two zeros mean from Start to the end of the run, which is what a bare kind gets.
    // "late@5+2.5" yields from 5000000 and length 2500000.
    uint64_t from = 0, length = 0;
    if (at != std::string::npos) {
        const std::string when = spec.substr(at + 1);
        const size_t plus = when.find('+');
        if (!ParseSeconds(when.substr(0, plus), from)) return false;
        // "+0" is refused because AddFaultWindow takes a length of 0 as lasting to the end of the
        // run.
        if (plus != std::string::npos && (!ParseSeconds(when.substr(plus + 1), length) || length == 0)) return false;
    }
    deck.AddFaultWindow(fault, from, length);
    return true;
}

// A frame count in the deck's own form of time code; drop-frame time code
// has ";" before its frames.
std::string Timecode(uint32_t frame, vyxvtr::TcRate rate) {
    uint8_t bcd[4];
    vyxvtr::VtrSimulator::FrameToBcd(frame, rate, bcd);
    const auto digits = [](uint8_t b) { return unsigned(b >> 4 & 0x0F) * 10 + (b & 0x0F); };
    char text[16];
    // FrameToBcd puts frames first and hours last, so the bytes print from index 3 down; a minutes
    // byte of 0x59 prints as 5 * 10 + 9 = 59. The masks drop the top bits, which are no part of
    // the tens digit.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", digits(bcd[3] & 0x3F), digits(bcd[2] & 0x7F),
                  digits(bcd[1] & 0x7F), rate == vyxvtr::TcRate::Df30 ? ';' : ':', digits(bcd[0] & 0x3F));
    return text;
}

// The tape position of HH:MM:SS:FF, or of HH:MM:SS;FF in 29.97 drop-frame
// time code; false for a time no tape of that rate has.
bool ParseTimecode(const char* text, bool pal, vyxvtr::TcRate& rate, uint32_t& frame) {
    unsigned h = 0, m = 0, s = 0, f = 0;
    char separator = 0, end = 0;
    // The last conversion is there to fail: it catches text after the frames, so "01:00:00:00x"
    // gives 6 instead of 5 and is refused.
    if (std::sscanf(text, "%2u:%2u:%2u%c%2u%c", &h, &m, &s, &separator, &f, &end) != 5) return false;
    if (separator != ':' && separator != ';') return false;
    const bool drop = separator == ';';
    if (drop && pal) return false;
    const unsigned fps = pal ? 25 : 30;
    if (h > 23 || m > 59 || s > 59 || f >= fps) return false;
    // Frames 00 and 01 of every minute but each tenth do not exist.
    if (drop && s == 0 && f < 2 && m % 10 != 0) return false;
    // Both outputs are written only after the checks have passed, so a refused time leaves the
    // caller's values alone. A ";" changes the caller's rate from Ndf30 to Df30, and main then
    // runs the deck at that rate.
    rate = drop ? vyxvtr::TcRate::Df30 : pal ? vyxvtr::TcRate::Pal25 : vyxvtr::TcRate::Ndf30;
    const uint8_t bcd[4] = {uint8_t(f / 10 << 4 | f % 10), uint8_t(s / 10 << 4 | s % 10), uint8_t(m / 10 << 4 | m % 10),
                            uint8_t(h / 10 << 4 | h % 10)};
    frame = vyxvtr::VtrSimulator::BcdToFrame(bcd, rate);
    return true;
}

// One line per stretch of tape the deck has finished writing.
void PrintRecorded(const vyxvtr::RecordedSegment& r, vyxvtr::TcRate rate) {
    // The insert flag outranks the 0x20 assemble bit. Since end is the frame after the last, the
    // difference is the exact count, and the second time printed is the first frame not written.
    std::string what = r.insert ? " insert" : (r.selection & 0x20) ? " assemble" : "";
    const uint8_t tracks = r.Tracks();
    if (tracks & 0x10) what += " video";
    if (tracks & 0x01) what += " audio1";
    if (tracks & 0x02) what += " audio2";
    std::printf("recorded %s-%s (%u frames:%s)\n", Timecode(r.start, rate).c_str(), Timecode(r.end, rate).c_str(),
                r.end - r.start, what.empty() ? " nothing selected" : what.c_str());
}

void Usage() {
    std::fprintf(stderr,
                 "usage: zorvovtrsim [--link PATH] [--type HEX] [--tc HH:MM:SS:FF|HH:MM:SS;FF] [--pal]\n"
                 "                   [--speedup N] [--fault nak|checksum|late|silence[@FROM[+FOR]]]... [--verbose]\n"
                 "       a fault lasts the whole run, or from FROM seconds of the deck's clock\n"
                 "       (--speedup N runs it N times faster) to the end or for FOR seconds\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string link;
    std::vector<std::string> faults;
    uint16_t type = 0x2025;
    double speedup = 1.0;
    bool pal = false, verbose = false;
    const char* tc = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the option's value and moves i past it, so that the loop does not read the value
        // as an option.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--link") link = next();
        else if (a == "--type") type = uint16_t(std::strtoul(next(), nullptr, 16));
        else if (a == "--tc") tc = next();
        else if (a == "--pal") pal = true;
        else if (a == "--speedup") speedup = std::strtod(next(), nullptr);
        else if (a == "--fault") faults.push_back(next());
        else if (a == "--verbose") verbose = true;
        else {
            Usage();
            return a == "--help" ? 0 : 2;
        }
    }
    // strtod gives 0 for text that is no number, so such a value falls back to real time.
    if (speedup <= 0) speedup = 1.0;
    vyxvtr::TcRate rate = pal ? vyxvtr::TcRate::Pal25 : vyxvtr::TcRate::Ndf30;
    uint32_t start = 0;
    // Parsed after the whole command line, because --pal may stand after --tc and decides which
    // frame numbers are allowed.
    if (tc != nullptr && !ParseTimecode(tc, pal, rate, start)) {
        std::fprintf(stderr, "zorvovtrsim: --tc %s is no time code of a %s tape\n", tc,
                     pal ? "25 frame" : "30 frame (HH:MM:SS:FF) or 29.97 drop-frame (HH:MM:SS;FF)");
        Usage();
        return 2;
    }

    vyxvtr::VtrSimulator deck;
    deck.SetClock(std::make_shared<vyxvtr::SteadyClock>(speedup));
    deck.SetDeviceType(pal ? uint16_t(type | 0x0100) : type);
    deck.SetTcRate(rate);
    if (tc != nullptr) deck.SetPosition(start);
    for (const std::string& fault : faults)
        if (!AddFault(deck, fault)) {
            std::fprintf(stderr, "zorvovtrsim: bad fault \"%s\"\n", fault.c_str());
            Usage();
            return 2;
        }
    if (!deck.Start()) {
        std::perror("zorvovtrsim: cannot open a pseudo-terminal");
        return 1;
    }
    if (!link.empty()) {
        // symlink fails if the path exists, so a link left by an earlier run is removed first. The
        // result is ignored, as there may be nothing to remove.
        unlink(link.c_str());
        if (symlink(deck.DevicePath().c_str(), link.c_str()) != 0) {
            std::perror("zorvovtrsim: cannot make the link");
            return 1;
        }
    }
    std::printf("zorvovtrsim: deck on %s\n", deck.DevicePath().c_str());
    // On a pipe stdout is fully buffered, and a script waiting for the terminal's name would not
    // see it without the flush.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    size_t seen = 0, printed = 0;
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto recorded = deck.Recorded();
        // printed counts the stretches already shown, so a poll prints what was added to the list
        // since the last one.
        for (; printed < recorded.size(); ++printed) PrintRecorded(recorded[printed], rate);
        std::fflush(stdout);
        if (!verbose) continue;
        const auto got = deck.Received();
        for (; seen < got.size(); ++seen) {
            std::printf("rx %02X %02X", got[seen].cmd1, got[seen].cmd2);
            for (uint8_t b : got[seen].data) std::printf(" %02X", b);
            // The position is read when the line is printed, so it can be later than where the
            // tape stood when the command came in.
            std::printf("   tape %u\n", deck.Position());
        }
        std::fflush(stdout);
    }
    deck.Stop();
    // Read once more after Stop, so that stretches finished since the last poll are still printed.
    const auto recorded = deck.Recorded();
    for (; printed < recorded.size(); ++printed) PrintRecorded(recorded[printed], rate);
    if (!link.empty()) unlink(link.c_str());
    return 0;
}
