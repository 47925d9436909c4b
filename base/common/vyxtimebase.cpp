/*
 * Holds a frame rate as a scale/duration pair beside an audio rate and a tick rate, and converts
 * counts between frames, samples, ticks, microseconds and seconds. The integer conversions express
 * their units as a ratio in Convert and end in ConvertRatio, which handles rounding and wide
 * products; seconds enter as whole nanoseconds first, except on the direct route to microseconds.
 * Conversions that yield seconds are plain double divisions. VyxFrameRateTable links the pair to
 * the enum: setting a rate looks up the exact enum value, while reading it back accepts a near
 * match.
 */
#include "vyxtimebase.h"

#include "vyxsystemtime.h"

// The rate is frameTimeScale / frameDuration, so 30000/1001 is 29.97 and 25000/1000 is 25.
// Neighbouring rows differ by at least 0.1%, ten times the tolerance of IsCloseTo, so a rate
// cannot match two rows. A new row closer than that would make the result depend on table order.
const VyxFrameRateEntry VyxFrameRateTable[] = {
    {Vyx_FrameRate1498, 15000, 1001},   {Vyx_FrameRate1500, 15000, 1000},
    {Vyx_FrameRate1798, 18000, 1001},   {Vyx_FrameRate1800, 18000, 1000},
    {Vyx_FrameRate1898, 19000, 1001},   {Vyx_FrameRate1900, 19000, 1000},
    {Vyx_FrameRate2398, 24000, 1001},   {Vyx_FrameRate2400, 24000, 1000},
    {Vyx_FrameRate2500, 25000, 1000},   {Vyx_FrameRate2997, 30000, 1001},
    {Vyx_FrameRate3000, 30000, 1000},   {Vyx_FrameRate4795, 48000, 1001},
    {Vyx_FrameRate4800, 48000, 1000},   {Vyx_FrameRate5000, 50000, 1000},
    {Vyx_FrameRate5994, 60000, 1001},   {Vyx_FrameRate6000, 60000, 1000},
    {Vyx_FrameRate10000, 100000, 1000}, {Vyx_FrameRate11988, 120000, 1001},
    {Vyx_FrameRate12000, 120000, 1000},
};
// Has to be computed here, where the initializer gives the array its length; the header declares
// it without a bound.
const int VyxFrameRateTableSize = sizeof(VyxFrameRateTable) / sizeof(VyxFrameRateTable[0]);

namespace {

// Start values of a default time base, and also the frame rate used when an enum value is not in
// the table.
const int64_t kDefaultScale = 30000;
const int64_t kDefaultDuration = 1001;
const int64_t kDefaultAudioRate = 48000;
const int64_t kNanosecondsPerSecond = 1000000000LL;
const int64_t kMicrosecondsPerSecond = 1000000LL;

// Made signed so that it mixes with the int64_t rates without unsigned arithmetic.
int64_t SystemFrequency() { return static_cast<int64_t>(VyxTime::GetSystemFrequency()); }

// Seconds as whole nanoseconds, truncated toward zero.
int64_t SecondsToNanoseconds(double seconds) {
    // An int64_t holds about 9.2e9 seconds of nanoseconds, which bounds the argument.
    return static_cast<int64_t>(seconds * static_cast<double>(kNanosecondsPerSecond));
}

// Computes value * n / d, truncated toward zero. Both forms give the same quotient, because value
// / d and value % d carry the same sign and add up to the exact value.
int64_t ConvertRatio(int64_t value, int64_t n, int64_t d, bool round, bool split) {
    if (d == 0) return 0;
    // Truncation becomes rounding by first moving the value half an output unit away from zero,
    // counted in whole input units. Samples at 48000 to frames at 30000/1001 have n = 30000 and d
    // = 48048000, so the offset is 800: 1000 samples become 1800 and give frame 1 instead of 0.
    // The test on n keeps the offset from dividing by zero.
    if (round && n != 0) {
        const int64_t offset = d / (2 * n);
        value = value > 0 ? value + offset : value - offset;
    }
    // With d = 1000000000 and n = 90000, a value of 2500000000 gives 2 * 90000 = 180000 from the
    // whole part and 45000 from the remainder, 225000 together.
    if (split) {
        // The remainder product is taken wide so long spans cannot overflow it.
        const __int128 rem = static_cast<__int128>(value % d) * n / d;
        return (value / d) * n + static_cast<int64_t>(rem);
    }
    return static_cast<int64_t>(static_cast<__int128>(value) * n / d);
}

}  // namespace

VyxTimeBase::VyxTimeBase()
    : mFrameTimeScale(kDefaultScale), mFrameDuration(kDefaultDuration), mAudioRate(kDefaultAudioRate),
      mTickRate(SystemFrequency()) {}

VyxTimeBase::VyxTimeBase(int64_t frameTimeScale, int64_t frameDuration)
    : mFrameTimeScale(frameTimeScale), mFrameDuration(frameDuration), mAudioRate(kDefaultAudioRate),
      mTickRate(SystemFrequency()) {}

VyxTimeBase::VyxTimeBase(int64_t frameTimeScale, int64_t frameDuration, int64_t audioRate)
    : mFrameTimeScale(frameTimeScale), mFrameDuration(frameDuration), mAudioRate(audioRate),
      mTickRate(SystemFrequency()) {}

// The initializers give a complete default time base first, so the lookup only has to replace the
// frame rate.
VyxTimeBase::VyxTimeBase(Vyx_FrameRate vyxFrameRate)
    : mFrameTimeScale(kDefaultScale), mFrameDuration(kDefaultDuration), mAudioRate(kDefaultAudioRate),
      mTickRate(SystemFrequency()) {
    SetVyxFrameRatePrivate(vyxFrameRate);
}

VyxTimeBase::VyxTimeBase(const VyxTimeBase& other) = default;

VyxTimeBase::~VyxTimeBase() {}

VyxTimeBase& VyxTimeBase::operator=(const VyxTimeBase& other) {
    if (this != &other) {
        mFrameTimeScale = other.mFrameTimeScale;
        mFrameDuration = other.mFrameDuration;
        mAudioRate = other.mAudioRate;
        mTickRate = other.mTickRate;
    }
    return *this;
}

// Compares the stored numbers, not the rate they express: 30000/1001 and 60000/2002 are unequal
// here although IsCloseTo accepts them. A different audio or tick rate also makes two time bases
// unequal.
bool VyxTimeBase::operator==(const VyxTimeBase& other) const {
    return mFrameTimeScale == other.mFrameTimeScale && mFrameDuration == other.mFrameDuration &&
           mAudioRate == other.mAudioRate && mTickRate == other.mTickRate;
}

bool VyxTimeBase::operator!=(const VyxTimeBase& other) const { return !(*this == other); }

void VyxTimeBase::SetToDefault() {
    mFrameTimeScale = kDefaultScale;
    mFrameDuration = kDefaultDuration;
    mAudioRate = kDefaultAudioRate;
    mTickRate = SystemFrequency();
}

// The pair is stored as given, neither reduced nor checked; the methods that use it deal with a
// zero duration themselves.
void VyxTimeBase::SetFrameRate(int64_t frameTimeScale, int64_t frameDuration) {
    mFrameTimeScale = frameTimeScale;
    mFrameDuration = frameDuration;
}

void VyxTimeBase::GetFrameRate(int64_t& frameTimeScale, int64_t& frameDuration) const {
    frameTimeScale = mFrameTimeScale;
    frameDuration = mFrameDuration;
}

int64_t VyxTimeBase::GetFrameTimeScale() const { return mFrameTimeScale; }
void VyxTimeBase::SetFrameTimeScale(int64_t frameTimeScale) { mFrameTimeScale = frameTimeScale; }
int64_t VyxTimeBase::GetFrameDuration() const { return mFrameDuration; }
void VyxTimeBase::SetAudioRate(int64_t audioRate) { mAudioRate = audioRate; }
int64_t VyxTimeBase::GetAudioRate() const { return mAudioRate; }
int64_t VyxTimeBase::GetTickRate() const { return mTickRate; }
// Replacing 0 keeps a usable divisor for the tick conversions, and makes GetSystemTicks return the
// counter unscaled as long as the frequency stays the same.
void VyxTimeBase::SetTickRate(int64_t tickRate) { mTickRate = tickRate == 0 ? SystemFrequency() : tickRate; }

void VyxTimeBase::SetVyxFrameRate(Vyx_FrameRate vyxFrameRate) { SetVyxFrameRatePrivate(vyxFrameRate); }

// The default goes in first, so Vyx_FrameRateUnknown or any other value without a row leaves
// 30000/1001 rather than the previous rate. Audio and tick rates stay as they are.
void VyxTimeBase::SetVyxFrameRatePrivate(Vyx_FrameRate vyxFrameRate) {
    mFrameTimeScale = kDefaultScale;
    mFrameDuration = kDefaultDuration;
    for (int i = 0; i < VyxFrameRateTableSize; ++i) {
        if (VyxFrameRateTable[i].vyxFrameRate == vyxFrameRate) {
            mFrameTimeScale = VyxFrameRateTable[i].frameTimeScale;
            mFrameDuration = VyxFrameRateTable[i].frameDuration;
            return;
        }
    }
}

// Matches by closeness, so an equivalent or slightly different pair is still recognised: 2997/100
// against 30000/1001 gives a ratio of about 1.000001 and returns Vyx_FrameRate2997.
Vyx_FrameRate VyxTimeBase::GetVyxFrameRate() const {
    for (int i = 0; i < VyxFrameRateTableSize; ++i) {
        if (IsCloseTo(VyxFrameRateTable[i].frameTimeScale, VyxFrameRateTable[i].frameDuration))
            return VyxFrameRateTable[i].vyxFrameRate;
    }
    return Vyx_FrameRateUnknown;
}

float VyxTimeBase::GetFramesPerSecond() const {
    if (mFrameDuration == 0) return 0.0f;
    return static_cast<float>(mFrameTimeScale) / static_cast<float>(mFrameDuration);
}

double VyxTimeBase::GetFramesPerSecondDouble() const {
    if (mFrameDuration == 0) return 0.0;
    return static_cast<double>(mFrameTimeScale) / static_cast<double>(mFrameDuration);
}

bool VyxTimeBase::IsNonIntegralRatio() const {
    if (mFrameDuration == 0) return false;
    // 30000 % 1001 leaves 971, so 29.97 is non-integral, while 25000 % 1000 leaves 0.
    return mFrameTimeScale % mFrameDuration != 0;
}

bool VyxTimeBase::IsCloseTo(const VyxTimeBase& other) const {
    // Compares the lengths of one frame. A zero scale or duration turns the ratio into 0, infinity
    // or NaN, and each of these fails the range test below. The 0.01% band still separates 30 from
    // 29.97, which are 0.1% apart.
    const double ratio = FramesToSeconds(1) / other.FramesToSeconds(1);
    return ratio >= 0.9999 && ratio <= 1.0001;
}

bool VyxTimeBase::IsCloseTo(int64_t frameTimeScale, int64_t frameDuration) const {
    return IsCloseTo(VyxTimeBase(frameTimeScale, frameDuration, mAudioRate));
}

// Each unit is a rate over a duration, and the cross products form the ratio. For 30 frames of
// 30000/1001 to 48000 Hz, n = 48000 * 1001 and d = 30000 * 1, which gives 48048 samples.
int64_t VyxTimeBase::Convert(int64_t value, int64_t inRate, int64_t inDuration, int64_t outRate,
                             int64_t outDuration, bool round, bool split) {
    return ConvertRatio(value, outRate * inDuration, inRate * outDuration, round, split);
}

int64_t VyxTimeBase::Convert(int64_t value, int64_t inRate, int64_t outRate, bool round, bool split) {
    return ConvertRatio(value, outRate, inRate, round, split);
}

// The frame side passes its scale and duration while samples, ticks and microseconds pass a
// duration of 1. A zero frame scale makes the divisor zero, so the result is 0.
int64_t VyxTimeBase::FramesToSamples(int64_t frames, bool round) const {
    return Convert(frames, mFrameTimeScale, mFrameDuration, mAudioRate, 1, round);
}
int64_t VyxTimeBase::FramesToTicks(int64_t frames, bool round) const {
    return Convert(frames, mFrameTimeScale, mFrameDuration, mTickRate, 1, round);
}
int64_t VyxTimeBase::FramesToMicroseconds(int64_t frames, bool round) const {
    return Convert(frames, mFrameTimeScale, mFrameDuration, kMicrosecondsPerSecond, 1, round);
}
double VyxTimeBase::FramesToSeconds(int64_t frames) const {
    return static_cast<double>(frames) * static_cast<double>(mFrameDuration) /
           static_cast<double>(mFrameTimeScale);
}
int64_t VyxTimeBase::SamplesToFrames(int64_t samples, bool round) const {
    return Convert(samples, mAudioRate, 1, mFrameTimeScale, mFrameDuration, round);
}
int64_t VyxTimeBase::SamplesToTicks(int64_t samples, bool round) const {
    return Convert(samples, mAudioRate, mTickRate, round);
}
int64_t VyxTimeBase::SamplesToMicroseconds(int64_t samples, bool round) const {
    return Convert(samples, mAudioRate, kMicrosecondsPerSecond, round);
}
double VyxTimeBase::SamplesToSeconds(int64_t samples) const {
    return static_cast<double>(samples) / static_cast<double>(mAudioRate);
}
int64_t VyxTimeBase::TicksToFrames(int64_t ticks, bool round) const {
    return Convert(ticks, mTickRate, 1, mFrameTimeScale, mFrameDuration, round);
}
int64_t VyxTimeBase::TicksToSamples(int64_t ticks, bool round) const {
    return Convert(ticks, mTickRate, mAudioRate, round);
}
int64_t VyxTimeBase::TicksToMicroseconds(int64_t ticks, bool round) const {
    return Convert(ticks, mTickRate, kMicrosecondsPerSecond, round);
}
double VyxTimeBase::TicksToSeconds(int64_t ticks) const {
    return static_cast<double>(ticks) / static_cast<double>(mTickRate);
}
// One second at 30000/1001 is 29.97 frames, so it gives 29 truncated and 30 with round set.
int64_t VyxTimeBase::SecondsToFrames(double seconds, bool round) const {
    return Convert(SecondsToNanoseconds(seconds), kNanosecondsPerSecond, 1, mFrameTimeScale, mFrameDuration,
                   round);
}
int64_t VyxTimeBase::SecondsToSamples(double seconds, bool round) const {
    return Convert(SecondsToNanoseconds(seconds), kNanosecondsPerSecond, mAudioRate, round);
}
int64_t VyxTimeBase::SecondsToTicks(double seconds, bool round) const {
    return Convert(SecondsToNanoseconds(seconds), kNanosecondsPerSecond, mTickRate, round);
}
// Skips the nanosecond step and truncates toward zero whatever the caller passes as the second
// argument.
int64_t VyxTimeBase::SecondsToMicroseconds(double seconds, bool /*round*/) const {
    return static_cast<int64_t>(seconds * static_cast<double>(kMicrosecondsPerSecond));
}
int64_t VyxTimeBase::MicrosecondsToFrames(int64_t microseconds, bool round) const {
    return Convert(microseconds, kMicrosecondsPerSecond, 1, mFrameTimeScale, mFrameDuration, round);
}
int64_t VyxTimeBase::MicrosecondsToSamples(int64_t microseconds, bool round) const {
    return Convert(microseconds, kMicrosecondsPerSecond, mAudioRate, round);
}
int64_t VyxTimeBase::MicrosecondsToTicks(int64_t microseconds, bool round) const {
    return Convert(microseconds, kMicrosecondsPerSecond, mTickRate, round);
}
double VyxTimeBase::MicrosecondsToSeconds(int64_t microseconds) const {
    return static_cast<double>(microseconds) / static_cast<double>(kMicrosecondsPerSecond);
}

// The frequency is read again and compared with mTickRate, so the counter is scaled only when the
// two differ.
int64_t VyxTimeBase::GetSystemTicks() const {
    const int64_t counter = static_cast<int64_t>(VyxTime::GetSystemCounter());
    const int64_t frequency = SystemFrequency();
    if (frequency == mTickRate) return counter;
    return Convert(counter, frequency, mTickRate, false, true);
}
