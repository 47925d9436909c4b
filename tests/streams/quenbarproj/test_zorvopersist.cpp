// Settings kept in the configuration store, the internal-channel count, the
// picture icons and preview picture, and the export folder; files are read
// and folders made only inside the engine's folder.
#include "mediacmd.h"
#include "qbcfg.h"
#include "qbos.h"
#include "vyxtestenv.h"
#include "zorvosettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Returns 0xDEADBEEF when the key cannot be read, so a test can tell a missing key from one stored
// as 0. The last argument, 0, makes the call a read.
uint32_t Cfg(const char* section, const char* name) {
    uint32_t v = 0xDEADBEEF;
    return qbCFGValueDword(QBCFG_DEFAULT, section, name, &v, 0) == -1 ? 0xDEADBEEF : v;
}

// The same store call with a last argument of 1 writes the value.
void SetCfg(const char* section, const char* name, uint32_t v) {
    qbCFGValueDword(QBCFG_DEFAULT, section, name, &v, 1);
}

// File names are appended to the result directly, so the folder has to come back with its trailing
// slash.
std::string Engine() {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    return folder;
}

// The stream is a temporary, closed at the end of the statement, so the file has its full size
// before the next call looks at it. An existing file is replaced.
void Write(const std::string& path, size_t size, char fill = 'j') {
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// The using-declarations make these members public here, so a test can compare the object's own
// state with what the store holds.
class Settings : public CZorvoSettings {
public:
    using CZorvoSettings::m_bits;
    using CZorvoSettings::m_defaultTc;
    using CZorvoSettings::m_lastPosition;
    using CZorvoSettings::m_tcSource;
    using CZorvoSettings::m_tcType;
};

TEST(ZorvoPersist, LoadAndSaveOfTheSettingsSection) {
    const char* section = "Zorvo\\External40";
    SetCfg(section, "DefTCSource", 9);
    SetCfg(section, "DefVitcTC", 1234);
    // Far above the last frame of any day, so the load has to reject it and start from 0.
    SetCfg(section, "LastPosition", 0xFFFFFFF0u);
    SetCfg(section, "Bits", 10);
    Settings s;
    s.SetSettingsSection(section);
    // A second argument of 0 loads the section into the object; 1, further down, saves it.
    EXPECT_EQ(s.m_accessRegSettings(0, 0), 0u);
    EXPECT_EQ(s.m_tcSource, 4u) << "a source above 7 becomes 4";
    // This test writes DefVitcTC but neither DefTC nor DefLtcTC, and the load takes the default
    // time code from it. The save then writes the value to all three keys.
    EXPECT_EQ(s.m_defaultTc, 1234u);
    EXPECT_EQ(s.m_lastPosition, 0u) << "beyond the type's last frame";
    EXPECT_EQ(s.m_bits, 10u);
    s.m_bits = 12;
    s.m_defaultTc = 99;
    EXPECT_EQ(s.m_accessRegSettings(0, 1), 0u);
    // The save writes the corrected source, so the 9 stored at the start is gone.
    EXPECT_EQ(Cfg(section, "DefTCSource"), 4u);
    for (const char* key : {"DefTC", "DefLtcTC", "DefVitcTC"}) EXPECT_EQ(Cfg(section, key), 99u) << key;
    EXPECT_EQ(Cfg(section, "Bits"), 10u) << "load-only keys are not saved";
    // Nothing in this test sets this key; 0 instead of the missing-key marker shows that the save
    // wrote it.
    EXPECT_EQ(Cfg(section, "DefCompRateSize"), 0u);
}

TEST(ZorvoPersist, InternalChannelsAreEnabledUpToTheCount) {
    // The sections start in different states, one enabled and one disabled, and all three must end
    // enabled.
    SetCfg("Zorvo\\Internal2", "Enabled", 1);
    SetCfg("Zorvo\\Internal3", "Enabled", 0);
    CZorvoSettings s;
    EXPECT_EQ(s.setAvailableChannels(3), 3u);
    for (const char* section : {"Zorvo\\Internal1", "Zorvo\\Internal2", "Zorvo\\Internal3"})
        EXPECT_EQ(Cfg(section, "Enabled"), 1u) << section;
    // The section after the last counted channel is not even created.
    EXPECT_EQ(Cfg("Zorvo\\Internal4", "Enabled"), 0xDEADBEEFu);
    EXPECT_EQ(Cfg("Zorvo\\Config", "MaxIntChannels"), 3u);
    // The count is changed in the store behind the object's back: the getter reads it from there
    // and does not answer the 3 set before.
    SetCfg("Zorvo\\Config", "MaxIntChannels", 5);
    EXPECT_EQ(s.getAvailableChannels(), 5u);
}

TEST(ZorvoPersist, PiconNamesAndLookups) {
    CZorvoSettings s;
    // The trailing spaces are cut in the caller's own buffer, so the name must be a writable
    // array.
    char name[32] = "CLIPNAME   ";
    EXPECT_EQ(s.setPiconFrame(name, 0, false), 1u);
    EXPECT_STREQ(name, "CLIPNAME");

    // The block's data area, allocated to its exact size so an overrun shows.
    auto area = std::make_unique<char[]>(MEDIACMD_DATA_SIZE);
    // The area carries the path in and the answer out. Clearing it first supplies the terminator,
    // since only the characters of the text are copied, and removes the previous answer. The text
    // must be shorter than the area.
    auto ask = [&](const std::string& text, uint32_t length) {
        std::memset(area.get(), 0, MEDIACMD_DATA_SIZE);
        std::memcpy(area.get(), text.data(), text.size());
        return s.getPiconFrame(area.get(), length, 0, false);
    };
    EXPECT_EQ(ask("/x/voice.WAV", 0), QB_FAIL);

    const std::string engine = Engine();
    Write(engine + "small.picon.jpg", 100);
    Write(engine + "big.picon.jpg", 5000);
    // An absolute path names the icon itself.
    const std::string small = engine + "small.picon.jpg";
    // Length 0 answers 1 with the icon's path; all ones its size; the size itself reads it.
    EXPECT_EQ(ask(small, 0), 1u);
    EXPECT_EQ(std::string(area.get()), small);
    EXPECT_EQ(ask(small, QB_FAIL), 100u);
    EXPECT_EQ(ask(small, 100), 100u);
    EXPECT_EQ(std::string(area.get(), 100), std::string(100, 'j'));
    EXPECT_EQ(ask(small, 7), 100u) << "a wrong length answers the size";
    // An icon larger than the block is never read into it.
    EXPECT_EQ(ask(engine + "big.picon.jpg", 5000), 5000u);
    // A special clip's icon is looked for in the library folder, then the engine's.
    EXPECT_EQ(ask("::small", QB_FAIL), 100u);
    // A size query also leaves the path it found in the area, which shows that "::small" led to
    // small.picon.jpg in the engine's folder.
    EXPECT_EQ(std::string(area.get()), small);

    // Files outside the engine's folders are not read, whatever the path says.
    const std::string outside = vyxtest::MakeTempFolder("picons");
    // The file really exists, so the failures below come from where it lies and not from its
    // absence.
    Write(outside + "/clip.picon.jpg", 50);
    EXPECT_EQ(ask(outside + "/clip.picon.jpg", QB_FAIL), QB_FAIL);
    // The path starts with the engine's folder and then climbs to the root. Surplus ".." steps
    // stay at the root, so the count only has to be large enough.
    EXPECT_EQ(ask(engine + "../../../../../../../.." + outside + "/clip.picon.jpg", QB_FAIL), QB_FAIL);
    // The link's own name lies inside the folder and only its target is outside, so a check of the
    // path text alone would let it through.
    symlink((outside + "/clip.picon.jpg").c_str(), (engine + "link.picon.jpg").c_str());
    EXPECT_EQ(ask(engine + "link.picon.jpg", QB_FAIL), QB_FAIL) << "a link leading out is not followed";
    EXPECT_EQ(ask("/etc/passwd", QB_FAIL), QB_FAIL);
}

TEST(ZorvoPersist, PreviewPictureIsReadOnlyWhenItFits) {
    CZorvoSettings s;
    const std::string preview = Engine() + "Default.preview.jpg";
    // Removed first so that the missing-file answer does not depend on what ran before.
    unlink(preview.c_str());
    char buffer[MEDIACMD_DATA_SIZE];
    EXPECT_EQ(s.getPreviewJPEG(buffer, QB_FAIL), QB_FAIL);
    Write(preview, 64, 'p');
    EXPECT_EQ(s.getPreviewJPEG(buffer, QB_FAIL), 64u);
    // The buffer is zeroed so that any byte written by the call with the wrong length would show.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(s.getPreviewJPEG(buffer, 10), 64u);
    EXPECT_EQ(buffer[0], 0) << "a wrong length leaves the buffer alone";
    EXPECT_EQ(s.getPreviewJPEG(buffer, 64), 64u);
    EXPECT_EQ(buffer[63], 'p');
    Write(preview, 4000, 'p');
    EXPECT_EQ(s.getPreviewJPEG(buffer, 4000), 4000u) << "too big for the block: only the size";
    unlink(preview.c_str());
}

TEST(ZorvoPersist, ExportFolderStaysInsideTheEngineFolder) {
    CZorvoSettings s;
    char out[ZORVO_TEXT_SIZE];
    // A relative name is taken from the engine's folder, and both missing levels are created.
    char relative[] = "exports/today";
    EXPECT_EQ(s.setExportDirectory(relative), 0u);
    const std::string made = Engine() + "exports/today";
    EXPECT_EQ(qbOSFileIsDir(made.c_str()), 1);
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    // 0002 is the write permission for users other than the owner and the group.
    EXPECT_EQ(st.st_mode & 0002, 0u) << "not writable by everyone";
    s.getExportDirectory(out);
    EXPECT_EQ(std::string(out), made);

    // The temporary folder exists but "made" inside it does not, so the last check can show that a
    // refused call created nothing.
    const std::string outside = vyxtest::MakeTempFolder("export") + "/made";
    // Three ways out: an absolute path elsewhere, one that begins with the engine's folder and
    // climbs, and a relative one that climbs. Each is copied because the setter takes a writable
    // text.
    for (std::string bad : {outside, Engine() + "../../escape", std::string("../../../tmp/x")}) {
        EXPECT_EQ(s.setExportDirectory(bad.data()), QB_FAIL) << bad;
        s.getExportDirectory(out);
        EXPECT_EQ(std::string(out), made) << "the previous folder stays";
    }
    EXPECT_EQ(qbOSFileIsDir(outside.c_str()), 0);
}

TEST(ZorvoPersist, PiconValueCommandKeepsTheBlockSize) {
    CZorvoSettings s;
    const std::string engine = Engine();
    Write(engine + "huge.picon.jpg", 70000);
    MEDIACMD c;
    MediaCmdInit(&c);
    c.dwCmd = MCMD_GET_VALUE;
    c.dwSubCmd = 1000000;
    std::snprintf(reinterpret_cast<char*>(c.arData), sizeof c.arData, "%shuge.picon.jpg", engine.c_str());
    c.dwPosition = 70000;
    c.dwStart = 0;
    s.ValueCmd(&c);
    // A picture-icon answer sets dwBlockSize from its own length. A 70000-byte icon must not push
    // it past the structure, or code that copies dwBlockSize bytes would read beyond the block.
    EXPECT_LE(c.dwBlockSize, MEDIACMD_SIZE);
}

}  // namespace
