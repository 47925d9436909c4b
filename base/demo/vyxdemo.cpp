// Small demonstration of the base library: where the suite keeps its files,
// rate and timecode arithmetic, pixel formats, a test pattern and a settings
// round trip through the persistence store.
#include <cstdio>
#include <string>
#include <vector>

#include "vyxpersistence.h"
#include "vyxpixelformat.h"
#include "vyxplatform.h"
#include "vyxtimebase.h"
#include "vyxtimecode.h"

namespace {

// The first path printed is the folder in which ShowPersistence keeps its store, since that store
// is opened with shared false.
void ShowFolders() {
    std::printf("Per-user preferences: %s\n", vyxplatform::MapFolder("~/Library/Preferences").c_str());
    std::printf("Shared preferences:   %s\n", vyxplatform::MapFolder("/Library/Preferences").c_str());
    std::printf("Firmware folder:      %s\n",
                vyxplatform::MapFolder("/Library/Application Support/Vyx/Firmware").c_str());
    std::printf("Debug log segment:    %s\n\n", vyxplatform::SharedMemoryName("vyxdebuglog").c_str());
}

void ShowTimecode() {
    const Vyx_FrameRate rates[] = {Vyx_FrameRate2398, Vyx_FrameRate2500, Vyx_FrameRate2997, Vyx_FrameRate5994};
    std::printf("%-8s %-12s %-12s %-14s %s\n", "rate", "frame", "timecode", "samples", "one hour of frames");
    for (Vyx_FrameRate rate : rates) {
        const VyxTimeBase tb(rate);
        // Drop-frame counting is used for the 29.97 and 59.94 rates alone; 23.98 and 25 count
        // straight through.
        const bool drop = rate == Vyx_FrameRate2997 || rate == Vyx_FrameRate5994;
        // One hour of 29.97 drop frame: 30 × 3600 = 108000 numbers, less 2 in each of 54 minutes
        // (every tenth is spared), gives 107892. That row should read one hour and repeat the
        // number in its last column.
        const uint32_t frame = 107892;
        // Eleven characters of HH:MM:SS;FF and the terminator fill this exactly.
        char text[12];
        VyxTimeCode(frame).QueryString(text, tb, drop);
        const VyxTimeCode hour("01:00:00;00", tb, drop, true);
        std::printf("%-8.3f %-12u %-12s %-14lld %u\n", tb.GetFramesPerSecondDouble(), frame, text,
                    static_cast<long long>(tb.FramesToSamples(frame)), hour.QueryFrame());
    }
    VyxTimeCode typed;
    const VyxTimeBase ntsc(Vyx_FrameRate2997);
    typed.SetWithCleanup("1000", ntsc, true);
    char text[12];
    typed.QueryString(text, ntsc, true);
    std::printf("Typed \"1000\" at 29.97 drop frame reads as %s (frame %u)\n\n", text, typed.QueryFrame());
}

void ShowPixelFormats() {
    const Vyx_PixelFormat formats[] = {Vyx_PixelFormat_YCbCr10, Vyx_PixelFormat_YCbCr8, Vyx_PixelFormat_ARGB8,
                                       Vyx_PixelFormat_RGB10DPX, Vyx_PixelFormat_HDV8};
    for (Vyx_PixelFormat f : formats) {
        const VyxPixelFormat pf(f);
        const uint32_t c = pf.QueryFourCC();
        // The code prints from its top byte down, each cast keeping the low eight bits: 0x41424344
        // would show as ABCD.
        std::printf("Pixel format %2d '%c%c%c%c' %2d bit %-4s %s\n", f, char(c >> 24), char(c >> 16), char(c >> 8),
                    char(c), pf.QueryBitDepth(), pf.QueryRgb() ? "RGB" : "YUV", pf.QueryDisplayName());
    }
    std::printf("\n");
}

// Returns the process exit status, 0 only when each write and read succeeded; the values read are
// printed, not compared.
int ShowPersistence() {
    VyxPersistence store("com.vyx.demo", "Demo Device", "00000001", false);
    // SetValue reads through a void pointer according to the type tag, so these types must match
    // their tags exactly.
    const int32_t volume = 11;
    const double gain = 0.75;
    const std::string name = "Studio A";
    bool ok = store.SetValue("Volume", &volume, VyxPersistence_Int) &&
              store.SetValue("Gain", &gain, VyxPersistence_Double) &&
              store.SetValue("Name", &name, VyxPersistence_String);
    // These zeros are what gets printed if a write fails, because the reads are then skipped.
    int32_t v = 0;
    double g = 0;
    std::string n;
    ok = ok && store.GetValue("Volume", &v, VyxPersistence_Int) && store.GetValue("Gain", &g, VyxPersistence_Double) &&
         store.GetValue("Name", &n, VyxPersistence_String);
    // Another device of the same type falls back to this one's settings.
    VyxPersistence sibling("com.vyx.demo", "Demo Device", "00000002", false);
    // No row carries number 00000002, so the exact look-up misses and the one by device type finds
    // 11.
    int32_t inherited = 0;
    ok = ok && sibling.GetValue("Volume", &inherited, VyxPersistence_Int);
    std::printf("Settings store %s: Volume %d, Gain %.2f, Name \"%s\"; second device inherits Volume %d\n",
                store.FilePath().c_str(), v, g, n.c_str(), inherited);
    // Runs after a failure too, and removes the whole file, including rows of any other device.
    store.DeletePrefFile();
    std::printf("Settings round trip %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace

int main() {
    ShowFolders();
    ShowTimecode();
    ShowPixelFormats();
    return ShowPersistence();
}
