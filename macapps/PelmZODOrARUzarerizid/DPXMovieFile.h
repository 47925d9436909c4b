// The sequence-to-movie document: one opened DPX or Cineon sequence, its
// options, and its translation into a movie of 10-bit RGB samples (or of
// references into the frame files) with a timecode track, written on a
// detached save thread while the window follows its progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DPXSequenceFiles.h"
#include "vyxmovies.h"

class MyAppController;

// One item of the frame-rate popup.
struct DPXFrameRateItem {
    int tag;
    int32_t timeScale;
    int32_t frameDuration;
    Fixed frameRate;
    bool dropFrame;
};
const DPXFrameRateItem& DPXFrameRateForTag(int tag);

enum : OSType {
    kCodecR10k = VyxFourCC("R10k"),
    kCodecR10g = VyxFourCC("R10g"),
};

class DPXMovieFile : public DPXSequenceFiles {
public:
    explicit DPXMovieFile(MyAppController* controller);
    ~DPXMovieFile();
    DPXMovieFile(const DPXMovieFile&) = delete;
    DPXMovieFile& operator=(const DPXMovieFile&) = delete;

    // Opening: identifies the file, scans its sequence, takes the start
    // timecode; false (with m_openError) when the file is not usable.
    bool openSequence(const std::string& path);
    // Makes the file at a position of the sequence the current one.
    bool setFileAtIndex(int index);

    // Options, by popup tag (each stores the default).
    void doFrameRatePopup(int tag);
    void doCodecPopup(int tag);
    void doColorRangePopup(int tag);
    void setSourceID(const std::string& name);

    void markIn(int position);
    void markOut(int position);
    std::string descriptionText() const;

    std::string getDefaultFileNameString() const;
    std::string getDefaultSourceIDString() const;

    // Starts the save thread for the chosen path; saveOptionTag 1 makes a
    // reference movie. False when a translation runs already.
    bool savePanelDidEnd(const std::string& path, int saveOptionTag);
    // Ends a running translation after the frame being translated.
    void cancelTranslation();
    bool converting() const { return m_bConverting; }
    // Runs a whole translation on the caller's thread (the save thread's work).
    void doSaveInSeparateThread();
    // Waits for a running translation to end (tests, closing).
    void waitForTranslation() const;

    // The writer (on the save thread).
    int saveMovie();
    OSErr addVideoFramesToMedia(Media media);
    OSErr addVideoReferencesToMedia(Media media);
    ImageDescriptionHandle makeVideoImageDescription();
    OSErr addImageDescriptionExtension(ImageDescriptionHandle desc);
    OSErr addFrame(int frame, Media media, Handle block, long size, ImageDescriptionHandle desc);
    OSErr addTimecodeTrackToMovie(Movie movie);

    // The frame file that ended the last translation early ("" when none).
    std::string failedFrameFile() const;

    MyAppController* m_controller;
    std::string m_openError;
    // Set when the opened file was refused for its samples alone.
    std::string m_unreadableLayout;

    int m_frameCount = 0;
    std::atomic<int> m_inFrame{0};
    std::atomic<int> m_outFrame{0};
    std::string m_fileString;
    std::unique_ptr<MyFrameFile> m_currentFile;
    int m_currentFileCode = kFileCodeNone;
    std::vector<uint8_t> m_frameBuffer;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    std::string m_saveName;
    std::atomic<bool> m_bConverting{false};
    std::atomic<int> m_currentFrame{0};
    std::atomic<int> m_totalFrames{0};
    uint32_t m_startTimecode = 0xFFFFFFFF;
    bool m_tcDropFrame = false;
    std::string m_sourceID;
    bool m_bMakeReferenceMovie = false;
    std::atomic<bool> m_bReferenceFramesDiffer{false};
    int32_t m_movieTimescale = 2997;
    int32_t m_frameDuration = 100;
    Fixed m_frameRate = 0;
    OSType m_codecType = kCodecR10g;
    int m_colorRange = 0;

private:
    void failedFrame(const std::string& path);
    // Finds and opens frame N of the sequence; on failure logs it under the
    // caller's name, names it for the end alert and sets result.
    std::unique_ptr<MyFrameFile> openFrame(int frame, const char* caller, std::string& path, OSErr& result);

    mutable std::mutex m_failedLock;
    std::string m_failedFrameFile;
};
