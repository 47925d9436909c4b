/*
 * Opens a movie and writes its frames as numbered DPX files into one folder, on a detached thread.
 * After openMovie succeeds, savePanelDidEnd fills in the output name and counters, raises
 * m_bConverting and starts the thread, which runs saveMovie and, through it, saveFrame for one
 * frame after another. Atomics carry progress, cancellation and the result between the threads,
 * while the mutex guards the list of skipped frames. The thread works on this object, so the
 * destructor has to wait for it.
 */
#include "QTMovieFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "DPXAppLog.h"
#include "DPXSequenceFiles.h"

namespace {

constexpr uint32_t kR10k = 0x5231306B;  // 'R10k'
constexpr uint32_t kR10g = 0x52313067;  // 'R10g'

// Writes the bytes as the file at path, replacing what was there: into a
// new file beside it first, renamed over the old one once complete.
bool ReplaceFile(const std::string& path, const uint8_t* header, size_t headerSize, const uint8_t* data,
                 size_t size) {
    // The same directory keeps both names on one file system, where rename swaps the files in one
    // step; mkstemp fills in the X's in place.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner alone, so others get read access here.
    bool ok = fchmod(fd, 0644) == 0;
    // A write may take fewer bytes than asked, so each part goes on from done. Any failure other
    // than an interrupted call clears ok, which also keeps the second part from being written.
    for (const auto& part : {std::make_pair(header, headerSize), std::make_pair(data, size)}) {
        size_t done = 0;
        while (ok && done < part.second) {
            const ssize_t n = write(fd, part.first + done, part.second - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<size_t>(n);
        }
    }
    // close comes first in the expression, so the descriptor is released after a failed write too,
    // and an error reported at close counts as a failure.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace

QTMovieFile::QTMovieFile() { std::memset(&m_dpxHeader, 0, sizeof m_dpxHeader); }

QTMovieFile::~QTMovieFile() {
    // Lowering the total first keeps the wait down to the frame in hand; clearing m_bConverting is
    // the thread's last use of this object.
    cancelTranslation();
    waitForTranslation();
}

bool QTMovieFile::openMovie(const std::string& path) {
    m_movieFileString = path;
    if (path.empty() || path[0] != '/') {
        DPXAppLog("Bad file name?!");
        return false;
    }
    // Built in a local, so a failed open leaves the movie already held, and m_qtMovie with it, in
    // place.
    std::unique_ptr<MyMovie> movie(new MyMovie);
    if (!movie->initWithURL(path, true) || movie->QTMovie() == nullptr) {
        m_description = "Error: couldn't open movie file";
        return false;
    }
    m_myMovie = std::move(movie);
    m_qtMovie = m_myMovie->QTMovie();
    const MyMovieSize size = m_myMovie->frameSize();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    const int frames = static_cast<int>(m_myMovie->frameCount());
    char text[1024];
    // The estimate takes 4 bytes per pixel plus 2048 per frame: 100 frames of 1920x1080 give
    // 829644800 bytes, shown as 791.2 MBytes.
    std::snprintf(text, sizeof text, "%s  (%s)\n%dx%d, %d frame%c  (~%3.1f MBytes)", m_myMovie->codecString().c_str(),
                  DPXFourCharText(m_myMovie->codecType()).c_str(), width, height, frames, frames > 1 ? 's' : ' ',
                  double(frames) * (double(width) * height * 4 + 2048) / 1048576.0);
    m_description = text;
    return true;
}

bool QTMovieFile::isPelm10BitRGB() const {
    return m_myMovie && (m_myMovie->codecType() == kR10g || m_myMovie->codecType() == kR10k);
}

std::string QTMovieFile::suggestedSaveName() const {
    return DPXPathWithoutExtension(DPXPathLastComponent(m_movieFileString)) + ".dpx";
}

bool QTMovieFile::savePanelDidEnd(const std::string& path) {
    if (m_bConverting || !m_myMovie)
        return false;
    const std::string folder = DPXPathWithoutLastComponent(path);
    const std::string name = DPXPathWithoutExtension(DPXPathLastComponent(path));
    // Folder "/Movies" and name "clip" give "/Movies/clip", which becomes the folder for the
    // frames as well as the stem of their names. The root case avoids a doubled slash.
    m_saveName = folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
    m_saveExtension = ".dpx";
    DPXAppLog("Let's go Save %s_#####%s!!\n", m_saveName.c_str(), m_saveExtension.c_str());
    {
        std::lock_guard<std::mutex> hold(m_skippedLock);
        m_skippedFrames.clear();
    }
    m_saveResult = 0;
    m_currentFrame = 0;
    m_totalFrames = static_cast<int>(m_myMovie->frameCount());
    // Raised before the thread exists, so a caller polling converting() straight away does not
    // take the translation for finished, and an early cancel is not ignored.
    m_bConverting = true;
    std::thread([this] { doSaveInSeparateThread(); }).detach();
    return true;
}

void QTMovieFile::cancelTranslation() {
    if (!m_bConverting)
        return;
    DPXAppLog("Cancelling at frame %d\n", m_currentFrame.load());
    // The loop in saveMovie tests the total before each frame: cancelled at frame 7, the total
    // becomes 8, frame 7 is completed and the loop ends. A cancel before the first frame still
    // lets frame 0 through.
    m_totalFrames = m_currentFrame + 1;
}

void QTMovieFile::waitForTranslation() const {
    while (m_bConverting)
        usleep(2000);
}

void QTMovieFile::doSaveInSeparateThread() {
    m_bConverting = true;
    m_saveResult = saveMovie();
    // Cleared after the result is stored, so whoever sees the flag down reads the final
    // m_saveResult.
    m_bConverting = false;
}

int16_t QTMovieFile::saveMovie() {
    // A cancel before the thread got here has lowered the total already.
    const int frames = static_cast<int>(m_myMovie->frameCount());
    if (m_totalFrames > frames || m_totalFrames == 0)
        m_totalFrames = frames;
    initDpxHeader();
    // The result is not tested, since the folder may exist already; if it could not be made,
    // creating a file in it fails and saveFrame returns -20.
    mkdir(m_saveName.c_str(), 0755);
    // The offset must be parsed before the first framePath call, which adds it to the frame index.
    frameOffsetText(m_frameOffsetText);
    for (int i = 0; i < m_totalFrames; ++i) {
        m_currentFrame = i;
        const int16_t result = saveFrame(i);
        if (result != 0)
            return result;
    }
    return 0;
}

void QTMovieFile::initDpxHeader() {
    const MyMovieSize size = m_myMovie->frameSize();
    DPXHeaderInitForFrames(&m_dpxHeader, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height));
    DPXAppLog("Total DPX Header size = %d bytes\n", static_cast<int>(sizeof(DPXHeader)));
    DPXAppLog("  FileInfo size   = %d bytes\n", static_cast<int>(sizeof(DPXFileInfoHeader)));
    DPXAppLog("  ImageInfo size  = %d bytes\n", static_cast<int>(sizeof(DPXImageInfoHeader)));
    DPXAppLog("  SourceInfo size = %d bytes\n", static_cast<int>(sizeof(DPXImageSourceInfoHeader)));
    DPXAppLog("  FilmInfo size   = %d bytes\n", static_cast<int>(sizeof(DPXFilmInfoHeader)));
    DPXAppLog("  VideoInfo size  = %d bytes\n", static_cast<int>(sizeof(DPXVideoInfoHeader)));
}

void QTMovieFile::frameOffsetText(const std::string& text) {
    // As a text field's integer value: the leading number, 0 without one.
    m_frameCountOffset = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    DPXAppLog("Frame Count Offset = %d\n", m_frameCountOffset);
}

bool QTMovieFile::isRuntimeBigEndian() { return DPXHostIsBigEndian(); }

std::string QTMovieFile::framePath(int frame) const {
    char number[32];
    // Frame 12 with an offset of 100 becomes "_00112"; five digits are a minimum, so larger
    // numbers simply grow longer.
    std::snprintf(number, sizeof number, "_%05d", frame + m_frameCountOffset);
    return m_saveName + "/" + DPXPathLastComponent(m_saveName) + number + m_saveExtension;
}

int16_t QTMovieFile::saveFrame(int frame) {
    const std::string path = framePath(frame);
    DPXAppLog("Frame %d: %s\n", frame, path.c_str());
    uint32_t size = 0;
    Handle data = m_myMovie->pixelDataForFrame(frame, &size);
    if (data == nullptr || size == 0) {
        DPXAppLog("Error: could not get frame data for frame %d!\n", frame);
        std::lock_guard<std::mutex> hold(m_skippedLock);
        // The number is stored with its offset, as it would have stood in the file name. Returning
        // 0 lets the translation go on and leaves a gap in the numbering.
        m_skippedFrames.push_back(frame + m_frameCountOffset);
        return 0;
    }
    DPXHeaderSetFrame(&m_dpxHeader, path.c_str(), size, m_myMovie->dpxTimecodeForFrame(frame),
                      static_cast<int64_t>(std::time(nullptr)));
    const bool bigEndianData = !m_myMovie->littleEndianMovieData();
    // The reordered header goes into a separate copy, so m_dpxHeader can be filled in again for
    // the next frame.
    DPXHeader file;
    DPXHeaderToFileOrder(m_dpxHeader, bigEndianData, &file);
    if (!ReplaceFile(path, reinterpret_cast<const uint8_t*>(&file), sizeof file,
                     reinterpret_cast<const uint8_t*>(data->data), size)) {
        DPXAppLog("Error: could not create file for frame %d!\n", frame);
        // A nonzero result makes saveMovie stop, so one failed file ends the whole translation.
        return -20;
    }
    return 0;
}

std::vector<int> QTMovieFile::skippedFrames() const {
    // Returns a copy made under the lock, because the save thread may be appending meanwhile.
    std::lock_guard<std::mutex> hold(m_skippedLock);
    return m_skippedFrames;
}
