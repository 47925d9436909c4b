// The movie-writing half of the document, run on the save thread.
#include <cstring>

#include "DPXAppLog.h"
#include "DPXMovieFile.h"
#include "MyAppController.h"
#include "qtutilities.h"

namespace {

constexpr Fixed kFixedOne = 0x00010000;

// Writes the high byte first whatever the host's byte order: 0x01020304 becomes 01 02 03 04.
void PutBigEndian32(uint8_t* to, uint32_t v) {
    to[0] = uint8_t(v >> 24);
    to[1] = uint8_t(v >> 16);
    to[2] = uint8_t(v >> 8);
    to[3] = uint8_t(v);
}

}  // namespace

// Builds the movie in a fixed order: storage, video track, timecode track, movie header, close. A
// bad frame does not stop it; the samples added before that frame are still inserted and saved.
int DPXMovieFile::saveMovie() {
    m_totalFrames = m_outFrame - m_inFrame;
    Handle dataRef = nullptr;
    OSType dataRefType = 0;
    OSErr err = VyxNewDataReferenceFromPath(m_saveName.c_str(), &dataRef, &dataRefType);
    if (err != noErr) {
        DPXAppLog("Could not create file for movie! (1) error %d\n", err);
        return 0;
    }
    DataHandler storage = nullptr;
    Movie movie = nullptr;
    err = CreateMovieStorage(dataRef, dataRefType, kMoviePlayerCreator, smSystemScript, createMovieFileDeleteCurFile,
                             &storage, &movie);
    if (err != noErr || movie == nullptr) {
        DPXAppLog("Could not create file for movie! (2) error %d\n", err);
        DisposeHandle(dataRef);
        return 0;
    }
    // Movie and media share one time scale, so durations carry over unscaled: at 2997 units per
    // second, a frame of 100 units gives 29.97 frames per second.
    SetMovieTimeScale(movie, m_movieTimescale);
    Track track = NewMovieTrack(movie, Fixed(m_frameWidth) << 16, Fixed(m_frameHeight) << 16, 0);
    Media media = track ? NewTrackMedia(track, VideoMediaType, m_movieTimescale, nullptr, 0) : nullptr;
    if (media != nullptr) {
        if (m_bMakeReferenceMovie)
            addVideoReferencesToMedia(media);
        else
            addVideoFramesToMedia(media);
        InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne);
    }
    // Has to follow the insertion of the video, since the timecode sample takes its length from
    // the movie's duration and the video track must exist to refer to it.
    addTimecodeTrackToMovie(movie);
    AddMovieToStorage(movie, storage);
    CloseMovieStorage(storage);
    DisposeMovie(movie);
    DisposeHandle(dataRef);
    return 0;
}

// The caller owns the returned handle and gets null when it cannot be allocated. The window also
// calls this for its preview, so it has to work outside a translation.
ImageDescriptionHandle DPXMovieFile::makeVideoImageDescription() {
    ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
    if (desc == nullptr)
        return nullptr;
    ImageDescription* d = VyxImageDesc(desc);
    d->idSize = sizeof(ImageDescription);
    d->cType = m_codecType;
    d->dataRefIndex = 0;
    d->version = 2;
    d->revisionLevel = 0;
    d->vendor = static_cast<int32_t>(VyxFourCC("VyxV"));
    d->temporalQuality = 0;
    d->spatialQuality = 1024;
    d->width = static_cast<int16_t>(m_frameWidth);
    d->height = static_cast<int16_t>(m_frameHeight);
    d->hRes = d->vRes = 0x00480000;
    // The three 10-bit samples of a pixel share four bytes, so 2048 by 1556 pixels take 12746752
    // bytes.
    d->dataSize = m_frameWidth * m_frameHeight * 4;
    d->frameCount = static_cast<int16_t>(m_bMakeReferenceMovie ? 1 : m_totalFrames.load());
    const char* name = m_codecType == kCodecR10g ? "Vyx Pelm Log 10-bit RGB Codec" : "Vyx Pelm 10-bit RGB Codec";
    d->name[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(&d->name[1], name, d->name[0]);
    d->depth = 24;
    d->clutID = -1;
    addImageDescriptionExtension(desc);
    return desc;
}

// Attaches two four-byte big-endian values, m_endian as DpxE and the range tag as Rnge; range 1 is
// stored as 00 00 00 01. When there is a controller, its stored range is used instead of the
// document's own.
OSErr DPXMovieFile::addImageDescriptionExtension(ImageDescriptionHandle desc) {
    uint8_t value[4];
    PutBigEndian32(value, m_endian);
    AddImageDescExtension(desc, VyxFourCC("DpxE"), 4, value);
    const int range = m_controller ? m_controller->defaultColorRange() : m_colorRange;
    PutBigEndian32(value, static_cast<uint32_t>(range));
    AddImageDescExtension(desc, VyxFourCC("Rnge"), 4, value);
    return noErr;
}

OSErr DPXMovieFile::addFrame(int /*frame*/, Media media, Handle block, long size, ImageDescriptionHandle desc) {
    return AddMediaSample(media, block, 0, static_cast<unsigned long>(size), m_frameDuration, desc, 1, 0, nullptr);
}

// Copies the pixels into the movie, reusing one block for the whole run. The range is half open:
// in 10 and out 20 give frames 10 to 19. m_outFrame is read again on each pass, so a change made
// by another thread takes effect once the current frame is done.
OSErr DPXMovieFile::addVideoFramesToMedia(Media media) {
    ImageDescriptionHandle desc = makeVideoImageDescription();
    if (desc == nullptr)
        return memFullErr;
    const long size = long(m_frameWidth) * m_frameHeight * 4;
    Handle block = NewHandleClear(size);
    if (block == nullptr) {
        DisposeHandle(desc);
        return noErr;
    }
    OSErr err = BeginMediaEdits(media);
    if (err != noErr) {
        DisposeHandle(desc);
        DisposeHandle(block);
        return err;
    }
    OSErr result = noErr;
    for (int frame = m_inFrame; frame < m_outFrame; ++frame) {
        m_currentFrame = frame;
        std::string path;
        std::unique_ptr<MyFrameFile> file = openFrame(frame, "addVideoFramesToMedia", path, result);
        if (!file)
            break;
        // A frame whose pixels cannot be read ends the movie there, rather
        // than repeating the frame before it.
        const int read = file->readFrameToBuffer(reinterpret_cast<uint8_t*>(block->data), GetHandleSize(block));
        file->closeFile();
        if (read != kFrameReadOK) {
            DPXAppLog("Error reading pixel data of frame #%d in addVideoFramesToMedia:\n", frame);
            failedFrame(path);
            result = static_cast<OSErr>(read);
            break;
        }
        result = addFrame(frame, media, block, size, desc);
        if (result != noErr)
            break;
    }
    // Reached after a break as well, so the edit session is closed with the samples it has; an
    // error from the loop takes precedence over one from here.
    err = EndMediaEdits(media);
    DisposeHandle(desc);
    DisposeHandle(block);
    return result != noErr ? result : err;
}

// On failure result becomes -2 when the sequence has no name for the frame and -1 when its file
// does not open; on success it is left alone. A frame without a name is reported by its number,
// such as #12.
std::unique_ptr<MyFrameFile> DPXMovieFile::openFrame(int frame, const char* caller, std::string& path,
                                                     OSErr& result) {
    path = framePath(frame);
    if (path.empty()) {
        DPXAppLog("Error finding filename for frame #%d in %s:\n", frame, caller);
        failedFrame("#" + std::to_string(frame));
        result = -2;
        return nullptr;
    }
    int code = kFileCodeNone;
    std::unique_ptr<MyFrameFile> file = openFileAtPath(path, &code);
    if (!file) {
        DPXAppLog("Error creating MyDPXFile #%d in %s:\n", frame, caller);
        failedFrame(path);
        result = -1;
    }
    return file;
}

// Copies no pixels: a sample here is an offset and size inside a frame file, so no media edit
// session is opened.
OSErr DPXMovieFile::addVideoReferencesToMedia(Media media) {
    ImageDescriptionHandle desc = makeVideoImageDescription();
    if (desc == nullptr)
        return memFullErr;
    OSErr result = noErr;
    uint64_t firstSize = 0, firstOffset = 0;
    for (int frame = m_inFrame; frame < m_outFrame; ++frame) {
        m_currentFrame = frame;
        std::string path;
        std::unique_ptr<MyFrameFile> file = openFrame(frame, "addVideoReferencesToMedia", path, result);
        if (!file)
            break;
        // With pixels starting at offset 2048 and taking 8294400 bytes, the file has to hold at
        // least 8296448.
        const uint64_t size = file->frameBytes();
        const uint64_t offset = file->dataOffset();
        // A reference past the end of its file would play nothing.
        if (offset + size > file->filesize()) {
            DPXAppLog("Error: pixel data of frame #%d ends beyond its file in addVideoReferencesToMedia:\n", frame);
            failedFrame(path);
            result = static_cast<OSErr>(kFrameDataShort);
            break;
        }
        Handle fileRef = nullptr;
        OSType fileRefType = 0;
        result = VyxNewDataReferenceFromPath(path.c_str(), &fileRef, &fileRefType);
        if (result != noErr) {
            DPXAppLog("Couldn't make DataRef for file %s\n", path.c_str());
            break;
        }
        int16_t index = 0;
        result = AddMediaDataRef(media, &index, fileRef, fileRefType);
        DisposeHandle(fileRef);
        if (index == -1)
            DPXAppLog("DataRefIndex = %d in addVideoReferencesToMedia: - last possible frame?\n", index);
        if (result != noErr)
            break;
        // The sample's data is found through this index, so the shared description must point at
        // the current frame's file before the reference is added.
        VyxImageDesc(desc)->dataRefIndex = index;
        // The first frame sets the size and offset that later ones are compared with. A difference
        // does not stop the run; it leads to the warning in TimerIRQ.
        if (frame == m_inFrame) {
            firstSize = size;
            firstOffset = offset;
        } else if (size != firstSize || offset != firstOffset) {
            m_bReferenceFramesDiffer = true;
        }
        result = AddMediaSampleReference(media, static_cast<long>(offset), static_cast<unsigned long>(size),
                                         m_frameDuration, desc, 1, 0, nullptr);
        if (result != noErr)
            break;
    }
    DisposeHandle(desc);
    return result;
}

// Adds one timecode sample that spans the whole movie. A start timecode of 0xFFFFFFFF means there
// is none, and no track is made.
OSErr DPXMovieFile::addTimecodeTrackToMovie(Movie movie) {
    if (m_startTimecode == 0xFFFFFFFF)
        return noErr;
    Track track = NewMovieTrack(movie, Fixed(m_frameWidth) << 16, Fixed(20) << 16, 0);
    Media media = track ? NewTrackMedia(track, TimeCodeMediaType, m_movieTimescale, nullptr, 0) : nullptr;
    MediaHandler handler = media ? GetMediaHandler(media) : nullptr;
    if (handler == nullptr)
        return noErr;
    const uint32_t tc = m_startTimecode;
    TimeCodeRecord record;
    // The timecode holds one decimal digit in four bits, hours at the top: 0x10203015 reads as
    // 10:20:30:15.
    record.hours = static_cast<uint8_t>(10 * (tc >> 28 & 0xF) + (tc >> 24 & 0xF));
    record.minutes = static_cast<uint8_t>(10 * (tc >> 20 & 0xF) + (tc >> 16 & 0xF));
    record.seconds = static_cast<uint8_t>(10 * (tc >> 12 & 0xF) + (tc >> 8 & 0xF));
    record.frames = static_cast<uint8_t>(10 * (tc >> 4 & 0xF) + (tc & 0xF));

    const TimeValue duration = GetMovieDuration(movie);
    // Disabled, and with tcdfShowTimeCode cleared, the track carries the timecode without drawing
    // it.
    SetTrackEnabled(track, false);
    TCSetTimeCodeFlags(handler, 0, tcdfShowTimeCode);
    OSErr err = BeginMediaEdits(media);
    if (err != noErr)
        return err;

    TimeCodeDescriptionHandle desc = NewHandleClear(sizeof(TimeCodeDescription));
    if (desc == nullptr)
        return memFullErr;
    TimeCodeDescription* d = reinterpret_cast<TimeCodeDescription*>(desc->data);
    d->descSize = sizeof(TimeCodeDescription);
    d->dataFormat = TimeCodeMediaType;
    d->timeCodeDef.flags = tc24HourMax | (m_tcDropFrame ? tcDropFrame : 0);
    d->timeCodeDef.fTimeScale = m_movieTimescale;
    d->timeCodeDef.frameDuration = m_frameDuration;
    // Rounded to whole frames per second: 2997 / 100 is 29.97, and adding 0.5 before the cut gives
    // 30.
    d->timeCodeDef.numFrames =
        static_cast<uint8_t>(static_cast<int>(float(m_movieTimescale) / float(m_frameDuration) + 0.5f));
    // Copied by value because TCSetSourceRef is handed desc below and may resize it, which could
    // leave d pointing at old memory.
    const TimeCodeDef definition = d->timeCodeDef;

    if (!m_sourceID.empty()) {
        UserData names = nullptr;
        if (NewUserData(&names) == noErr) {
            Handle text = NewHandle(static_cast<Size>(m_sourceID.size()));
            if (text != nullptr) {
                std::memcpy(text->data, m_sourceID.data(), m_sourceID.size());
                AddUserDataText(names, text, kUserDataTextName, 1, 0);
                DisposeHandle(text);
                TCSetSourceRef(handler, desc, names);
            }
            DisposeUserData(names);
        }
    }

    long frameNumber = 0;
    // The sample stores a frame count, not digits: at 30 frames per second 01:00:00:00 is 108000,
    // or 107892 when counted as drop frame.
    TCTimeCodeToFrameNumber(handler, &definition, &record, &frameNumber);
    Handle sample = NewHandleClear(4);
    if (sample != nullptr) {
        PutBigEndian32(reinterpret_cast<uint8_t*>(sample->data), static_cast<uint32_t>(frameNumber));
        AddMediaSample(media, sample, 0, 4, duration, desc, 1, 0, nullptr);
        DisposeHandle(sample);
    }
    DisposeHandle(desc);
    EndMediaEdits(media);
    InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne);
    Track video = GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType);
    if (video == nullptr)
        return noErr;
    // The reference runs from the video track to the timecode track, which is how a player finds
    // the timecode belonging to the picture.
    return AddTrackReference(video, track, kTrackReferenceTimeCode, nullptr);
}
