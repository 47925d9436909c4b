/*
 * Moves a device's settings between the register model, a vector of 32-bit values and an INI file.
 * One table drives all of it: each row ties a file key to a getter and a setter, and the row's
 * index is also the index of its value in the vector. A save reads the model into the vector and
 * then writes the file; a load checks and reads the file into the vector and then feeds the
 * setters in table order. The can2K flag must be the same in both halves of a save or load, since
 * rows it leaves out hold a placeholder 0.
 */
#include "presetfile.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSettings>

#include "virtualregistermodel.h"
#include "vyxplatform.h"
#include "vyxregularqfile.h"

#include <climits>
#include <unistd.h>

namespace {

using M = VirtualRegisterModel;
const PresetValueType kInt = PresetValueType::Int;
const PresetValueType kUnsigned = PresetValueType::Unsigned;
const PresetValueType kBool = PresetValueType::Bool;

// A row of the key table. `previous` is the value of the row before, which
// the HDMI channel map needs (its channel count).
struct Row {
    // Both functions are plain pointers, so the lambdas in the table must not capture anything.
    PresetKey key;
    uint32_t (*get)(M& model, uint32_t previous);
    void (*set)(M& model, uint32_t value, uint32_t previous);
};

// Deduces the setter's parameter type and casts the stored 32 bits to it, so one row form serves
// enums, integers and bools. For a bool, a nonzero value becomes true. The overload below does the
// same for setters that take a channel first.
template <class T> void Put(M& model, void (M::*set)(T), uint32_t value) { (model.*set)(static_cast<T>(value)); }
template <class T> void Put(M& model, void (M::*set)(ZKR4Channel, T), ZKR4Channel channel, uint32_t value) {
    (model.*set)(channel, static_cast<T>(value));
}

// Pastes the name onto Get and Set: the row "Vert Timing" with VideoVOffset calls GetVideoVOffset
// and SetVideoVOffset. The model therefore needs both methods under the same suffix. The row
// ignores the previous value.
#define SETTING(key, type, name, only2K)                                               \
    {{key, type, only2K},                                                              \
     [](M& m, uint32_t) { return static_cast<uint32_t>(m.Get##name(true)); },          \
     [](M& m, uint32_t v, uint32_t) { Put(m, &M::Set##name, v); }}
#define PLAIN(key, type, name) SETTING(key, type, name, false)
// Marks the row as 2K only, so Used() drops it on devices without 2K video.
#define PAN(key, type, name) SETTING(key, type, name, true)
#define CHANNEL(key, type, name, channel)                                              \
    {{key, type, false},                                                               \
     [](M& m, uint32_t) { return static_cast<uint32_t>(m.Get##name(channel, true)); }, \
     [](M& m, uint32_t v, uint32_t) { Put(m, &M::Set##name, channel, v); }}

// Constants at namespace scope can be named in a lambda without a capture, which the CHANNEL rows
// rely on.
const ZKR4Channel ch1 = ZKR4_CHANNEL1;
const ZKR4Channel ch2 = ZKR4_CHANNEL2;
const ZKR4Channel ch3 = ZKR4_CHANNEL3;
const ZKR4Channel ch4 = ZKR4_CHANNEL4;

// The keys are those of existing preset files, spelling included.
const Row kRows[] = {
    PLAIN("Video Input Select", kInt, VideoInputSelect),
    PLAIN("Analog In Type", kInt, AnalogInputType),
    PLAIN("Audio Input Select", kInt, AudioInputSelect),
    PLAIN("Audio Map Select", kInt, AudioMapSelect),
    PLAIN("LTC On RefIn Select", kBool, LTCOnRefInSelect),
    CHANNEL("SDI Input1 Format Select", kInt, SDIInputFormatSelect, ch1),
    CHANNEL("SDI Input1 RGB Ranage", kInt, SDIInputRGBRange, ch1),
    CHANNEL("SDI Input1 Stereo 3D Mode", kInt, SDIInputStereo3DMode, ch1),
    CHANNEL("SDI Input2 Format Select", kInt, SDIInputFormatSelect, ch2),
    CHANNEL("SDI Input2 RGB Ranage", kInt, SDIInputRGBRange, ch2),
    CHANNEL("SDI Input2 Stereo 3D Mode", kInt, SDIInputStereo3DMode, ch2),
    PLAIN("Primary Video Format", kInt, VideoFormat),
    PLAIN("Secondary Video Format", kInt, SecondaryVideoFormat),
    PLAIN("Up Convert Mode", kInt, UpConvertMode),
    PLAIN("Plass Line 21", kBool, PassLine21),
    PLAIN("Down Convert Mode", kInt, DownConvertMode),
    PLAIN("Iso Convert Mode", kInt, IsoConvertMode),
    PLAIN("Iso Convert Enable", kBool, IsoConvertEnable),
    PLAIN("VANC Mode", kBool, VANCMode),
    CHANNEL("FrameBuffer RGB Range", kInt, FrameBufferRGBRangeMode, ch1),
    CHANNEL("FrameBuffer Stereo 3D Mode", kInt, FrameBufferStereo3DMode, ch1),
    CHANNEL("Digital Video Out1", kInt, SDIOutputSelect, ch1),
    CHANNEL("Digital Video Out2", kInt, SDIOutputSelect, ch2),
    CHANNEL("Digital Video Out3", kInt, SDIOutputSelect, ch3),
    CHANNEL("Digital Video Out4", kInt, SDIOutputSelect, ch4),
    CHANNEL("SDI Output1 RGB Range", kInt, SDIOutputRGBRange, ch1),
    CHANNEL("SDI Output1 Stereo 3D Mode", kInt, SDIOutputStereo3DMode, ch1),
    CHANNEL("SDI Output2 RGB Range", kInt, SDIOutputRGBRange, ch2),
    CHANNEL("SDI Output2 Stereo 3D Mode", kInt, SDIOutputStereo3DMode, ch2),
    PLAIN("Analog Video Out", kInt, AnalogOutputSelect),
    PLAIN("Analog Type", kInt, AnalogOutputType),
    PLAIN("Analog Black Level", kInt, AnalogOutBlackLevel),
    PLAIN("Monitor Audio", kInt, AnalogMonitorOut),
    PLAIN("Default Pelm Out", kInt, DefaultVideoOutMode),
    PLAIN("Test Pattern", kInt, TestPatternChoice),
    PLAIN("Test Pattern Format", kInt, TestPatternFormat),
    PLAIN("Reference Source", kInt, DisplayReferenceSelect),
    PLAIN("Horiz Timing", kInt, VideoHOffset),
    PLAIN("Vert Timing", kInt, VideoVOffset),
    PLAIN("DSK Mode", kInt, DSKMode),
    PLAIN("DSK Matte Color", kUnsigned, MatteColor),
    PLAIN("DSK Foreground Mode", kInt, DSKForegroundMode),
    PLAIN("DSK Audio Mode", kInt, DSKAudioMode),
    PLAIN("DSK Foreground Fade Mode", kInt, DSKForegroundFade),
    PLAIN("Setup Audio Gain Disable", kBool, AudioGainDisable),
    PLAIN("Setup DBL Audio Enable", kBool, DBLAudioEnable),
    PLAIN("Setup Analog Level", kInt, AudioAnalogLevel),
    PLAIN("Video Limiting", kInt, VideoLimiting),
    PLAIN("Active Video Out Filter", kUnsigned, ActiveVideoOutFilter),
    PLAIN("Audio Intput Delay", kInt, AudioInputDelay),
    PLAIN("Audio Output Delay", kInt, AudioOutputDelay),
    PLAIN("Use Progressive", kBool, UseProgressive),
    PLAIN("Codec Video Out Pause", kInt, VideoOutPauseMode),
    PLAIN("Codec Pulldown Pattern", kInt, PulldownPatternMode),
    PLAIN("Codec Pulldown Offset", kUnsigned, ReversePulldownOffset),
    PLAIN("Codec Color Space", kInt, ColorSpaceMode),
    PLAIN("Codec Gamma", kInt, GammaMode),
    PLAIN("Codec Gamma UI", kInt, GammaModeUI),
    CHANNEL("Codec RGB Range", kInt, FrameBufferRGBRangeMode, ch1),
    PLAIN("HDMI In Range", kInt, HDMIInputRange),
    PLAIN("HDMI In Color Space", kInt, HDMIInColorSpace),
    PLAIN("HDMI In Audio Channels", kInt, HDMIInAudioChannels),
    PLAIN("HDMI In Audio Channel Count", kInt, HDMIInAudioChannelCount),
    PLAIN("HDMI Out Range", kInt, HDMIOutputRange),
    PLAIN("HDMI Out Select", kInt, HDMIOutputSelect),
    PLAIN("HDMI Out Color Space Mode", kInt, HDMIOutColorSpaceModeCtrl),
    PLAIN("HDMI Out Protocol", kInt, HDMIOutProtocol),
    PLAIN("HDMI Out Stereo Select", kInt, HDMIOutStereoSelect),
    PLAIN("HDMI Out Audio Channels", kInt, HDMIOutAudioChannels),
    {{"HDMI Out Audio Channel Map", kUnsigned, false},
     [](M& m, uint32_t channels) { return m.GetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels(channels), true); },
     [](M& m, uint32_t v, uint32_t channels) { m.SetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels(channels), v); }},
    PLAIN("RP188 Source", kInt, RP188Source),
    PLAIN("Timecode Type", kUnsigned, OutputTimecodeType),
    PLAIN("Output Timecode Offset", kUnsigned, OutputTimecodeOffset),
    PLAIN("Use QT Timecode", kBool, UseQTTimecode),
    PLAIN("Timecode Burn In", kInt, TimecodeBurnInMode),
    {{"User Bits", kBool, false},
     [](M& m, uint32_t) { return uint32_t(m.GetTCUserBits()); },
     [](M& m, uint32_t v, uint32_t) { m.SetTCUserBits(v != 0); }},
    PLAIN("Timelapse Enabled", kBool, TimelapseEnable),
    PLAIN("Timelapse Captured Value", kUnsigned, TimelapseCaptureValue),
    PLAIN("Timelapse Captured Units", kInt, TimelapseCaptureUnits),
    PLAIN("Timelapse Interval Value", kUnsigned, TimelapseIntervalValue),
    PLAIN("Timelapse Interval Units", kInt, TimelapseIntervalUnits),
    PAN("Pan Mode", kInt, PanMode),
    PAN("Pan Mode Offset H", kUnsigned, PanModeOffsetH),
    PAN("Pan Mode Offset V", kUnsigned, PanModeOffsetV),
};

#undef SETTING
#undef PLAIN
#undef PAN
#undef CHANNEL

// Each vector of preset values has this length, and a save refuses one of another length.
const size_t kRowCount = sizeof kRows / sizeof kRows[0];
// The test pattern is shown again once the rows up to the vertical timing
// are applied.
const char* const kLastTimingKey = "Vert Timing";

// A device with 2K video uses the whole table; the others skip the rows marked only2K.
bool Used(const Row& row, bool can2K) { return can2K || !row.key.only2K; }

QString Key(const Row& row) { return QString::fromLatin1(row.key.key); }

}  // namespace

std::vector<PresetKey> PresetKeys() {
    std::vector<PresetKey> keys;
    for (const Row& row : kRows)
        keys.push_back(row.key);
    return keys;
}

// Checks only the form of the name. Its length depends on the folder's file system and is tested
// in WritePresetFile.
bool IsPresetName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.'));
}

// The vector has an entry for each row, used or not, so that indexes keep matching the table. A
// skipped row leaves its 0.
PresetValues ReadPresetSettings(VirtualRegisterModel& model, bool can2K) {
    PresetValues values(kRowCount, 0);
    uint32_t previous = 0;
    for (size_t i = 0; i < kRowCount; i++) {
        if (Used(kRows[i], can2K))
            values[i] = kRows[i].get(model, previous);
        // Carried along for each row, but only the HDMI channel map looks at it. That row must
        // stay directly after "HDMI Out Audio Channels", or its getter and setter would take some
        // other setting for the channel count.
        previous = values[i];
    }
    return values;
}

// Table order counts here beyond the channel map. "FrameBuffer RGB Range" and "Codec RGB Range"
// both set the frame buffer range of channel 1, so the later row has the last word.
void ApplyPresetSettings(VirtualRegisterModel& model, const PresetValues& values, bool can2K,
                         const std::function<void()>& afterTiming) {
    uint32_t previous = 0;
    // A vector shorter than the table applies just its leading rows, and an empty one applies
    // nothing.
    for (size_t i = 0; i < kRowCount && i < values.size(); i++) {
        const Row& row = kRows[i];
        if (Used(row, can2K))
            row.set(model, values[i], previous);
        previous = values[i];
        // The callback may be empty. It runs in the middle of the loop, before the keyer, audio,
        // HDMI and timecode rows are applied. Renaming the key in the table without changing
        // kLastTimingKey would stop it from running at all.
        if (afterTiming && qstrcmp(row.key.key, kLastTimingKey) == 0)
            afterTiming();
    }
}

namespace {

// A save makes names beside the file: the settings class's lock
// "<name>.lock", and over an existing file a temporary "<name>.XXXXXX" that
// is then renamed into place. A name must leave room for the longer one.
const int kSaveSuffixBytes = 7;

// Returns false so that a caller can set the reason and leave in one statement; the reason is
// dropped when no pointer was given.
bool Refuse(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return false;
}

}  // namespace

// All checks on the name and on what already stands at the path come before the QSettings object
// is made, so a refusal leaves the path untouched.
bool WritePresetFile(const QString& path, const PresetValues& values, bool can2K, QString* why) {
    if (values.size() != kRowCount)
        return Refuse(why, QObject::tr("the settings are incomplete"));
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Gives -1 when the folder does not exist, for example. The general limit then stands in, and
    // the missing folder is reported after the write has failed.
    long nameMax = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    // Counted after encoding, because the file system's limit is in bytes and an accented letter
    // can take more than one. With a limit of 255, a name of 248 bytes passes and one of 249 is
    // refused.
    const qsizetype bytes = QFile::encodeName(info.fileName()).size();
    const qsizetype limit = qsizetype(nameMax) - kSaveSuffixBytes;
    if (bytes > limit)
        return Refuse(why, QObject::tr("the name is %1 bytes long, and a preset name can have at most %2 bytes")
                               .arg(bytes)
                               .arg(limit));
    // A link could lead out of the preset folder; reading a FIFO would block.
    if (info.isSymLink())
        return Refuse(why, QObject::tr("a symbolic link of that name is in the way"));
    // isDir() follows links, so the link test above has to come first to give a link its own
    // message. It also catches a link whose target is gone, for which exists() is false.
    if (info.isDir())
        return Refuse(why, QObject::tr("a folder of that name is in the way"));
    // The exists() test lets a new name through, as isFile() is false for it too.
    if (info.exists() && !info.isFile())
        return Refuse(why, QObject::tr("a file of that name that is not a regular file is in the way"));
    // Opening an existing preset merges with it. Keys that are not set below stay in the file,
    // such as the pan keys when a device without 2K saves over a preset from one with it.
    QSettings file(path, QSettings::IniFormat);
    for (size_t i = 0; i < kRowCount; i++) {
        const Row& row = kRows[i];
        if (!Used(row, can2K))
            continue;
        switch (row.key.type) {
        case PresetValueType::Int:
            // Written as signed, so the bits 0xFFFFFFFF appear in the file as -1. The same bits in
            // an Unsigned row appear as 4294967295.
            file.setValue(Key(row), int(int32_t(values[i])));
            break;
        case PresetValueType::Unsigned:
            file.setValue(Key(row), uint(values[i]));
            break;
        case PresetValueType::Bool:
            file.setValue(Key(row), values[i] != 0);
            break;
        }
    }
    // Writes the file now. Otherwise the write could wait for the destructor, after the result had
    // already been chosen.
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    // QSettings reports only a coarse error, so the likely cause is looked up afterwards, and only
    // to pick the message.
    const QFileInfo dir(folder);
    if (!dir.isDir())
        return Refuse(why, QObject::tr("the preset folder does not exist"));
    if (!dir.isWritable())
        return Refuse(why, QObject::tr("the preset folder cannot be written to"));
    return Refuse(why, QObject::tr("the file could not be written"));
}

namespace {

// A preset is a few kilobytes: a file far larger is not read at all.
const qint64 kMaxPresetFileBytes = 1 << 20;

// Whether the file's last line ends as every line of a saved preset does.
bool EndsWithLineEnd(const QString& path) {
    // Opened so that a FIFO swapped in after the checks cannot block.
    QFile file;
    if (!OpenRegularQFile(file, path))
        return false;
    // The size test also keeps the seek from going to position -1 in an empty file.
    if (file.size() == 0 || !file.seek(file.size() - 1))
        return false;
    char last = 0;
    return file.getChar(&last) && last == '\n';
}

PresetFileStatus NotAPreset(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return PresetFileStatus::NotAPreset;
}

}  // namespace

// Goes from the cheap checks on the path to those on the content. Every failure returns before the
// caller's vector is touched.
PresetFileStatus ReadPresetFile(const QString& path, bool can2K, PresetValues& values, QString* why) {
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone. The second test makes such
    // a link Unreadable, not Missing.
    if (!info.exists() && !info.isSymLink())
        return PresetFileStatus::Missing;
    if (info.isSymLink() || !info.isFile() || !info.isReadable())
        return PresetFileStatus::Unreadable;
    // Tested before QSettings parses the whole file into memory. A file of exactly 1048576 bytes
    // still passes.
    if (info.size() > kMaxPresetFileBytes)
        return NotAPreset(why, QObject::tr("it is far larger than any preset"));
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return PresetFileStatus::Unreadable;
    bool anyKey = false;
    // Looks at the 2K rows as well, whatever the device can do, so a file with only pan keys still
    // counts as a preset.
    for (const Row& row : kRows)
        anyKey = anyKey || file.contains(Key(row));
    if (!anyKey)
        return NotAPreset(why, QObject::tr("it holds none of the settings of a preset"));
    // A cut inside a number would otherwise go unnoticed: "120" cut to "12" is still a valid
    // value.
    if (!EndsWithLineEnd(path))
        return NotAPreset(why, QObject::tr("it ends in the middle of a line, cut short"));
    PresetValues read(kRowCount, 0);
    for (size_t i = 0; i < kRowCount; i++) {
        const Row& row = kRows[i];
        if (!Used(row, can2K))
            continue;
        // A missing key gives an invalid variant, which converts to false below, or to 0 because
        // ok stays false.
        const QVariant value = file.value(Key(row));
        if (row.key.type == PresetValueType::Bool) {
            // INI values come back as text; toBool() takes an empty text, "0" and "false" as false
            // and other text as true.
            read[i] = value.toBool() ? 1 : 0;
        } else {
            // Unsigned values above 2^31 and negative ints keep their bits.
            bool ok = false;
            // Read as 64 bits because one type must hold both signed and unsigned rows. The texts
            // -1 and 4294967295 both end as 0xFFFFFFFF once the upper half is cut off.
            const qlonglong number = value.toLongLong(&ok);
            read[i] = ok ? uint32_t(quint64(number)) : 0;
        }
    }
    values = std::move(read);
    return PresetFileStatus::Ok;
}
