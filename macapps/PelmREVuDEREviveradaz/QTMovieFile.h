// The movie-to-DPX document: one opened movie of 10-bit RGB samples and its
// translation into a folder of numbered DPX files (the header in the byte
// order of the samples, then each sample unchanged), written on a detached
// save thread while the window follows its progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DPXHeader.h"
#include "MyMovie.h"

class QTMovieFile {
public:
    QTMovieFile();
    ~QTMovieFile();
    QTMovieFile(const QTMovieFile&) = delete;
    QTMovieFile& operator=(const QTMovieFile&) = delete;

    // Opens the movie by reference; false with the description set to the
    // failure when it cannot be opened.
    bool openMovie(const std::string& path);
    std::string descriptionText() const { return m_description; }
    // Whether the movie holds 'R10k' or 'R10g' samples.
    bool isPelm10BitRGB() const;
    // The name the save panel suggests: the movie's name with ".dpx".
    std::string suggestedSaveName() const;

    // Starts the save thread for the chosen path; false while one runs.
    bool savePanelDidEnd(const std::string& path);
    void cancelTranslation();
    bool converting() const { return m_bConverting; }
    void waitForTranslation() const;
    void doSaveInSeparateThread();

    int16_t saveMovie();
    int16_t saveFrame(int frame);
    void initDpxHeader();
    void frameOffsetText(const std::string& text);
    static bool isRuntimeBigEndian();
    // The file frame i goes to.
    std::string framePath(int frame) const;

    // Frames skipped for want of data in the last translation.
    std::vector<int> skippedFrames() const;

    std::string m_movieFileString;
    std::unique_ptr<MyMovie> m_myMovie;
    Movie m_qtMovie = nullptr;
    std::string m_saveName;
    std::string m_saveExtension = ".dpx";
    DPXHeader m_dpxHeader;
    std::atomic<bool> m_bConverting{false};
    std::atomic<int> m_currentFrame{0};
    std::atomic<int> m_totalFrames{0};
    int m_frameCountOffset = 0;
    std::string m_frameOffsetText;
    std::atomic<int> m_saveResult{0};
    int m_tabMode = 0;

private:
    std::string m_description;
    mutable std::mutex m_skippedLock;
    std::vector<int> m_skippedFrames;
};
