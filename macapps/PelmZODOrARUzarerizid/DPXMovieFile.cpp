/*
 * Holds one image sequence opened for conversion to a movie: the current frame file, the marked
 * range, the output settings and the naming rules. Opening a sequence resets the range, which the
 * marks then narrow; m_inFrame is included and m_outFrame is not. Popup choices are stored here
 * and passed to the controller as defaults when there is one. Saving runs saveMovie on a detached
 * thread, and m_bConverting is the flag by which other methods refuse a second save, cancel, or
 * wait for the end.
 */
#include "DPXMovieFile.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "DPXAppLog.h"
#include "MyAppController.h"

namespace {

// Tags 5 and 6 differ only in drop frame; any other tag is 14.985.
const DPXFrameRateItem kFrameRates[] = {
    {1, 3000, 200, 983040, false},   {2, 2997, 125, 1571291, false},  {3, 600, 25, 1572864, false},
    {4, 2500, 100, 1638400, false},  {5, 2997, 100, 1964113, true},   {6, 2997, 100, 1964113, false},
    {7, 3000, 100, 1966080, false},  {8, 4800, 100, 3145728, false},  {9, 5000, 100, 3276800, false},
    {10, 5994, 100, 3928227, false}, {11, 6000, 100, 3932160, false},
};
// The rate is timeScale / frameDuration, and frameRate holds the same value times 65536: 2997 /
// 200 = 14.985, and 14.985 * 65536 rounds to 982057.
const DPXFrameRateItem kOtherFrameRate = {0, 2997, 200, 982057, false};

std::string WithExtension(const std::string& name, const char* extension) {
    const std::string folder = DPXPathWithoutLastComponent(name);
    const std::string last = DPXPathWithoutExtension(DPXPathLastComponent(name));
    // A folder of "/" already ends in a slash, so none is added; a bare name gets no folder at
    // all.
    return (folder.empty() ? std::string() : folder == "/" ? folder : folder + "/") + last + "." + extension;
}

}  // namespace

const DPXFrameRateItem& DPXFrameRateForTag(int tag) {
    for (const DPXFrameRateItem& item : kFrameRates)
        if (item.tag == tag)
            return item;
    return kOtherFrameRate;
}

DPXMovieFile::DPXMovieFile(MyAppController* controller) : m_controller(controller) {}

// The thread is detached and uses this object, so destruction has to wait until it has cleared
// m_bConverting.
DPXMovieFile::~DPXMovieFile() {
    if (m_bConverting)
        cancelTranslation();
    waitForTranslation();
}

// A failed open returns before the range, size and current file change, so an earlier sequence
// stays loaded.
bool DPXMovieFile::openSequence(const std::string& path) {
    int code = kFileCodeNone;
    m_unreadableLayout.clear();
    std::unique_ptr<MyFrameFile> file = openFileAtPath(path, &code, &m_unreadableLayout);
    if (!file) {
        m_openError = "Error: couldn't open file";
        return false;
    }
    m_fileString = path;
    m_currentFileCode = code;
    m_frameWidth = static_cast<int>(file->frameSize().width);
    m_frameHeight = static_cast<int>(file->frameSize().height);
    m_frameBuffer.assign(static_cast<size_t>(file->frameBytes()), 0);
    m_frameCount = countFramesInPath(path);
    m_inFrame = 0;
    m_outFrame = m_frameCount;
    // The cast relies on the code openFileAtPath reported, and the timecode must be read before
    // file is moved from. Other formats get 0xFFFFFFFF.
    m_startTimecode = code == kFileCodeDPX ? static_cast<MyDPXFile*>(file.get())->timecode() : 0xFFFFFFFF;
    m_currentFile = std::move(file);
    // Needs m_inFrame already reset, since the default may come from the in frame's name.
    m_sourceID = getDefaultSourceIDString();
    return true;
}

bool DPXMovieFile::setFileAtIndex(int index) {
    const std::string path = framePath(index);
    if (path.empty())
        return false;
    m_lastSlider = index;
    m_fileString = path;
    int code = kFileCodeNone;
    std::unique_ptr<MyFrameFile> file = openFileAtPath(path, &code);
    if (!file)
        return false;
    // The previous file stays current until the new one has opened.
    m_currentFile = std::move(file);
    m_currentFileCode = code;
    return true;
}

void DPXMovieFile::doFrameRatePopup(int tag) {
    const DPXFrameRateItem& item = DPXFrameRateForTag(tag);
    m_movieTimescale = item.timeScale;
    m_frameDuration = item.frameDuration;
    m_frameRate = item.frameRate;
    m_tcDropFrame = item.dropFrame;
    if (m_controller)
        m_controller->setDefaultFrameRate(tag);
}

void DPXMovieFile::doCodecPopup(int tag) {
    m_codecType = tag == 1 ? kCodecR10g : kCodecR10k;
    if (m_controller)
        m_controller->setDefaultCodec(tag);
}

void DPXMovieFile::doColorRangePopup(int tag) {
    m_colorRange = tag == 0 || tag == 1 ? tag : 0;
    if (m_controller)
        m_controller->setDefaultColorRange(m_colorRange);
}

void DPXMovieFile::setSourceID(const std::string& name) {
    m_sourceID = name;
    if (m_controller)
        m_controller->setDefaultSourceID(name);
}

// Keeps at least one frame in the range: with out at 20, marking in at 30 moves out to 31.
void DPXMovieFile::markIn(int position) {
    m_inFrame = position;
    if (position >= m_outFrame)
        m_outFrame = position + 1;
}

// The marked frame is included, hence the + 1. With in at 10, marking out at 5 gives in 5 and out
// 6, a single frame.
void DPXMovieFile::markOut(int position) {
    m_outFrame = position + 1;
    if (position < m_inFrame)
        m_inFrame = position;
}

std::string DPXMovieFile::descriptionText() const {
    const int in = m_inFrame, out = m_outFrame, frames = out - in;
    const std::string name = m_currentFile ? m_currentFile->filename() : std::string();
    char text[1024];
    std::snprintf(text, sizeof text, "%s\n%dx%d\n%d frame%s: %d-%d,  ~%3.1f MBytes", name.c_str(), m_frameWidth,
                  m_frameHeight, frames, frames > 1 ? "s" : "", in, out - 1,
                  double(frames) * m_frameWidth * m_frameHeight * 4 / 1048576.0);
    return text;
}

// Without a controller, rule 1 applies and no extension is added. An unknown rule leaves the name
// empty, which becomes ".mov" when the extension is wanted.
std::string DPXMovieFile::getDefaultFileNameString() const {
    const int rule = m_controller ? m_controller->defaultQTFileNameType() : 1;
    std::string name;
    const std::string inPointName = DPXPathWithoutExtension(DPXPathLastComponent(framePath(m_inFrame)));
    switch (rule) {
    case 1:
        name = m_fileBaseName.empty() ? inPointName : m_fileBaseName;
        break;
    case 2:
        name = inPointName;
        break;
    case 3:
        name = DPXPathLastComponent(m_directoryPath);
        break;
    case 4:
        name = m_controller ? m_controller->defaultFileName() : std::string();
        break;
    default:
        break;
    }
    if (m_controller && m_controller->defaultQTFileExtension())
        name = name.empty() ? ".mov" : WithExtension(name, "mov");
    return name;
}

// Uses the same numbering as the file name rules, but without a controller the result is empty.
std::string DPXMovieFile::getDefaultSourceIDString() const {
    const int rule = m_controller ? m_controller->defaultSourceIDType() : 0;
    const std::string inPointName = DPXPathWithoutExtension(DPXPathLastComponent(framePath(m_inFrame)));
    switch (rule) {
    case 1:
        return m_fileBaseName.empty() ? inPointName : m_fileBaseName;
    case 2:
        return inPointName;
    case 3:
        return DPXPathLastComponent(m_directoryPath);
    case 4:
        return m_controller ? m_controller->defaultSourceID() : std::string();
    default:
        return std::string();
    }
}

bool DPXMovieFile::savePanelDidEnd(const std::string& path, int saveOptionTag) {
    if (m_bConverting)
        return false;
    m_bMakeReferenceMovie = saveOptionTag == 1;
    m_saveName = m_controller && m_controller->defaultQTFileExtension() ? WithExtension(path, "mov") : path;
    if (m_controller)
        m_controller->setDefaultFileName(DPXPathLastComponent(m_saveName));
    {
        std::lock_guard<std::mutex> hold(m_failedLock);
        m_failedFrameFile.clear();
    }
    m_currentFrame = m_inFrame.load();
    m_totalFrames = m_outFrame - m_inFrame;
    // Set before the thread starts, so that a second save or a wait issued right away already sees
    // the conversion running.
    m_bConverting = true;
    std::thread([this] { doSaveInSeparateThread(); }).detach();
    return true;
}

// Does not stop the thread but pulls the end of the range to just after the current frame: at
// frame 40 of 0 to 100, m_outFrame becomes 41. The range stays shortened afterwards.
void DPXMovieFile::cancelTranslation() {
    if (m_bConverting)
        m_outFrame = m_currentFrame + 1;
}

void DPXMovieFile::doSaveInSeparateThread() {
    m_bConverting = true;
    saveMovie();
    // Has to be the last access to the object, because the destructor may finish as soon as it
    // reads false.
    m_bConverting = false;
}

void DPXMovieFile::waitForTranslation() const {
    while (m_bConverting)
        usleep(2000);
}

// Returns a copy made under the lock, so the caller's string is unaffected by a later failedFrame
// or a new save.
std::string DPXMovieFile::failedFrameFile() const {
    std::lock_guard<std::mutex> hold(m_failedLock);
    return m_failedFrameFile;
}

void DPXMovieFile::failedFrame(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_failedLock);
    m_failedFrameFile = path;
}
