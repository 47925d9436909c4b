// Exact-rational frame rate with the audio and tick rates that go with it.
#pragma once

#include <cstdint>

// The names give the rate in hundredths of a frame per second. Values rise with the rate and
// Unknown is lowest, which lets callers test a range, as the time code does with >=
// Vyx_FrameRate4795; a new rate has to keep this order.
enum Vyx_FrameRate : int32_t {
    Vyx_FrameRateUnknown = 0,
    Vyx_FrameRate1498 = 1,
    Vyx_FrameRate1500 = 2,
    Vyx_FrameRate1798 = 3,
    Vyx_FrameRate1800 = 4,
    Vyx_FrameRate1898 = 5,
    Vyx_FrameRate1900 = 6,
    Vyx_FrameRate2398 = 7,
    Vyx_FrameRate2400 = 8,
    Vyx_FrameRate2500 = 9,
    Vyx_FrameRate2997 = 10,
    Vyx_FrameRate3000 = 11,
    Vyx_FrameRate4795 = 12,
    Vyx_FrameRate4800 = 13,
    Vyx_FrameRate5000 = 14,
    Vyx_FrameRate5994 = 15,
    Vyx_FrameRate6000 = 16,
    Vyx_FrameRate10000 = 17,
    Vyx_FrameRate11988 = 18,
    Vyx_FrameRate12000 = 19,
    // Counts Unknown too, so it is 20 while the table has 19 rows.
    Vyx_NumFrameRates
};

// One row ties an enum value to its exact rate; a frame lasts frameDuration / frameTimeScale
// seconds.
struct VyxFrameRateEntry {
    Vyx_FrameRate vyxFrameRate;
    int64_t frameTimeScale;
    int64_t frameDuration;
};

// Searched front to back; the first row that matches wins.
extern const VyxFrameRateEntry VyxFrameRateTable[];
// Needed for looping, since sizeof cannot be applied to the unbounded declaration above.
extern const int VyxFrameRateTableSize;

// A small value type: copies are independent, and the conversions are const and depend on the four
// rates below. Integer results truncate toward zero unless round is passed.
class VyxTimeBase {
public:
    VyxTimeBase();
    VyxTimeBase(int64_t frameTimeScale, int64_t frameDuration);
    VyxTimeBase(int64_t frameTimeScale, int64_t frameDuration, int64_t audioRate);
    // Not explicit, so a bare Vyx_FrameRate can be passed where a VyxTimeBase is expected, for
    // example to IsCloseTo.
    VyxTimeBase(Vyx_FrameRate vyxFrameRate);
    VyxTimeBase(const VyxTimeBase& other);
    virtual ~VyxTimeBase();

    VyxTimeBase& operator=(const VyxTimeBase& other);
    bool operator==(const VyxTimeBase& other) const;
    bool operator!=(const VyxTimeBase& other) const;

    void SetToDefault();

    void SetFrameRate(int64_t frameTimeScale, int64_t frameDuration);
    void GetFrameRate(int64_t& frameTimeScale, int64_t& frameDuration) const;
    int64_t GetFrameTimeScale() const;
    // Changes half of the ratio only; use SetFrameRate to move to a rate with another duration.
    void SetFrameTimeScale(int64_t frameTimeScale);
    int64_t GetFrameDuration() const;
    void SetAudioRate(int64_t audioRate);
    int64_t GetAudioRate() const;
    int64_t GetTickRate() const;
    // 0 stores the system counter frequency.
    void SetTickRate(int64_t tickRate);

    // A value without a table row selects 30000/1001.
    void SetVyxFrameRate(Vyx_FrameRate vyxFrameRate);
    // Returns Vyx_FrameRateUnknown when no table rate lies within the tolerance of IsCloseTo.
    Vyx_FrameRate GetVyxFrameRate() const;
    // Both forms return 0 for a zero duration.
    float GetFramesPerSecond() const;
    double GetFramesPerSecondDouble() const;
    bool IsNonIntegralRatio() const;
    // True when the frame lengths agree within 0.01%; audio and tick rates play no part.
    bool IsCloseTo(const VyxTimeBase& other) const;
    bool IsCloseTo(int64_t frameTimeScale, int64_t frameDuration) const;

    int64_t FramesToSamples(int64_t frames, bool round = false) const;
    int64_t FramesToTicks(int64_t frames, bool round = false) const;
    int64_t FramesToMicroseconds(int64_t frames, bool round = false) const;
    double FramesToSeconds(int64_t frames) const;
    int64_t SamplesToFrames(int64_t samples, bool round = false) const;
    int64_t SamplesToTicks(int64_t samples, bool round = false) const;
    int64_t SamplesToMicroseconds(int64_t samples, bool round = false) const;
    double SamplesToSeconds(int64_t samples) const;
    int64_t TicksToFrames(int64_t ticks, bool round = false) const;
    int64_t TicksToSamples(int64_t ticks, bool round = false) const;
    int64_t TicksToMicroseconds(int64_t ticks, bool round = false) const;
    double TicksToSeconds(int64_t ticks) const;
    int64_t SecondsToFrames(double seconds, bool round = false) const;
    int64_t SecondsToSamples(double seconds, bool round = false) const;
    int64_t SecondsToTicks(double seconds, bool round = false) const;
    int64_t SecondsToMicroseconds(double seconds, bool round = false) const;
    int64_t MicrosecondsToFrames(int64_t microseconds, bool round = false) const;
    int64_t MicrosecondsToSamples(int64_t microseconds, bool round = false) const;
    int64_t MicrosecondsToTicks(int64_t microseconds, bool round = false) const;
    double MicrosecondsToSeconds(int64_t microseconds) const;

    // The system counter in this time base's ticks.
    int64_t GetSystemTicks() const;

    // value × (outRate × inDuration) / (inRate × outDuration). The split form
    // divides whole and remainder separately so long counts do not overflow.
    // A zero divisor gives 0.
    static int64_t Convert(int64_t value, int64_t inRate, int64_t inDuration, int64_t outRate,
                           int64_t outDuration, bool round = false, bool split = true);
    // For units that are plain rates per second: value × outRate / inRate, such as 48000 samples
    // at 48000 Hz to 1000000 microseconds.
    static int64_t Convert(int64_t value, int64_t inRate, int64_t outRate, bool round = false,
                           bool split = true);

private:
    // Shared by the enum constructor and the public setter.
    void SetVyxFrameRatePrivate(Vyx_FrameRate vyxFrameRate);

    // Frames per second is mFrameTimeScale / mFrameDuration; keeping both integers avoids the
    // drift of a rounded 29.97.
    int64_t mFrameTimeScale;
    int64_t mFrameDuration;
    int64_t mAudioRate;
    // Ticks per second, initially the system counter frequency.
    int64_t mTickRate;
};
