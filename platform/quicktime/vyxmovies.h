// The movie services: movies, tracks, media, samples and sample references,
// edits, timecode media, user data, movie storage, flattening and playback
// (movie controllers are in vyxmoviecontrollers.h).
//
// A movie is held in memory: tracks with their edit lists (lists of
// segments of media time), media with their sample tables, sample
// descriptions and data references. Editing a movie changes only edit
// lists; sample data is never rewritten. A data reference is a handle that
// holds a zero-terminated absolute path ('alis' and 'url ' types, the path of
// a file:// URL for the latter) or, for media without a file, nothing at
// all: such samples stay in memory until the movie is stored or flattened.
//
// Storage writes QuickTime movie files: a movie atom and 'mdat' atoms of
// 64-bit size. UpdateMovieInStorage appends the new movie atom and turns
// the old one into a 'free' atom; flattening can put the movie atom first.
// Times are 32-bit movie or media times unless the call says 64.
#pragma once

#include <cstdint>

#include "vyxcf.h"
#include "vyxclocks.h"
#include "vyxicm.h"
#include "vyxqttime.h"
#include "vyxquicktime.h"
#include "vyxvideoout.h"

typedef int32_t TimeValue;
typedef uint32_t UnsignedFixed;
typedef unsigned char* StringPtr;

typedef struct MovieRecord* Movie;
typedef struct TrackRecord* Track;
typedef struct MediaRecord* Media;
typedef struct MediaHandlerRecord* MediaHandler;
typedef struct DataHandlerRecord* DataHandler;
typedef struct UserDataRecord* UserData;
typedef void* GDHandle;

// More error codes of the movie services.
enum : int32_t {
  dirNFErr = -120,
  writErr = -20,
  fBsyErr = -47,
  dupFNErr = -48,
  wrPermErr = -61,
  couldNotResolveDataRef = -2000,
  badImageDescription = -2001,
  badPublicMovieAtom = -2002,
  cantFindHandler = -2003,
  cantOpenHandler = -2004,
  badComponentType = -2005,
  noMediaHandler = -2006,
  noDataHandler = -2007,
  invalidMedia = -2008,
  invalidTrack = -2009,
  invalidMovie = -2010,
  invalidSampleTable = -2011,
  invalidDataRef = -2012,
  invalidHandler = -2013,
  invalidDuration = -2014,
  invalidTime = -2015,
  cantPutPublicMovieAtom = -2016,
  badEditList = -2017,
  mediaTypesDontMatch = -2018,
  progressProcAborted = -2019,
  movieToolboxUninitialized = -2020,
  noRecordOfApp = movieToolboxUninitialized,
  wfFileNotFound = -2021,
  cantCreateSingleForkFile = -2022,
  invalidEditState = -2023,
  nonMatchingEditState = -2024,
  staleEditState = -2025,
  userDataItemNotFound = -2026,
  maxSizeToGrowTooSmall = -2027,
  badTrackIndex = -2028,
  trackIDNotFound = -2029,
  trackNotInMovie = -2030,
  timeNotInTrack = -2031,
  timeNotInMedia = -2032,
  badEditIndex = -2033,
  internalQuickTimeError = -2034,
  cantEnableTrack = -2035,
  invalidRect = -2036,
  invalidSampleNum = -2037,
  invalidChunkNum = -2038,
  invalidSampleDescIndex = -2039,
  invalidChunkCache = -2040,
  invalidSampleDescription = -2041,
  dataNotOpenForRead = -2042,
  dataNotOpenForWrite = -2043,
  dataAlreadyOpenForWrite = -2044,
  dataAlreadyClosed = -2045,
  endOfDataReached = -2046,
  dataNoDataRef = -2047,
  noMovieFound = -2048,
  invalidDataRefContainer = -2049,
  badDataRefIndex = -2050,
  noDefaultDataRef = -2051,
  couldNotUseAnExistingSample = -2052,
  featureUnsupported = -2053,
  badSelector = -5563,
  notEnoughDataErr = -2149,
  qtActionNotHandledErr = -2157,
};

// --- Types and codes ---------------------------------------------------------------------

enum : OSType {
  VideoMediaType = VyxFourCC("vide"),
  SoundMediaType = VyxFourCC("soun"),
  TimeCodeMediaType = VyxFourCC("tmcd"),
  ClosedCaptionMediaType = VyxFourCC("clcp"),
  MPEGMediaType = VyxFourCC("MPEG"),
  TextMediaType = VyxFourCC("text"),
  VisualMediaCharacteristic = VyxFourCC("eyes"),
  AudioMediaCharacteristic = VyxFourCC("ears"),
  kCharacteristicIsAnMPEGTrack = VyxFourCC("mpeg"),
  kCharacteristicCanSendVideo = VyxFourCC("vsnd"),
  // Data reference types: both hold an absolute path (see above).
  AliasDataHandlerSubType = VyxFourCC("alis"),
  URLDataHandlerSubType = VyxFourCC("url "),
  HandleDataHandlerSubType = VyxFourCC("hndl"),
  // Track reference to a timecode track.
  kTrackReferenceTimeCode = VyxFourCC("tmcd"),
  kTrackReferenceChapterList = VyxFourCC("chap"),
  // User data.
  kUserDataTextName = VyxFourCC("name"),
  // Media public information: the stream's frame rate, Fixed.
  kMediaPublicInfoFrameRate = VyxFourCC("orat"),
  // Sound output information: available rates (SoundInfoList of
  // UnsignedFixed) and the rate in use (UnsignedFixed in the pointer word).
  siSampleRateAvailable = VyxFourCC("srav"),
  siSampleRate = VyxFourCC("srat"),
  kMoviePlayerCreator = VyxFourCC("TVOD"),
  smSystemScript = static_cast<OSType>(-1),
};

// NewMovie, NewMovieFromDataRef.
enum : long {
  newMovieActive = 1L << 0,
  newMovieDontResolveDataRefs = 1L << 1,
  newMovieDontAskUnresolvedDataRefs = 1L << 2,
  newMovieDontAutoAlternates = 1L << 3,
  newMovieDontUpdateForeBackPointers = 1L << 4,
  newMovieDontAutoUpdateClock = 1L << 5,
  newMovieAsyncOK = 1L << 8,
};

// CreateMovieStorage, FlattenMovieDataToDataRef.
enum : uint32_t {
  createMovieFileDeleteCurFile = 1u << 31,
  createMovieFileDontCreateMovie = 1u << 30,
  createMovieFileDontOpenFile = 1u << 29,
  createMovieFileDontCreateResFile = 1u << 28,
};
enum : long {
  flattenAddMovieToDataFork = 1L << 0,
  flattenActiveTracksOnly = 1L << 2,
  flattenDontInterleaveFlatten = 1L << 3,
  flattenFSSpecPtrIsDataRefRecordPtr = 1L << 4,
  flattenCompressMovieResource = 1L << 5,
  flattenForceMovieResourceBeforeMovieData = 1L << 6,
};
// OpenMovieStorage.
enum : long {
  kDataHCanRead = 1L << 0,
  kDataHSpecialRead = 1L << 1,
  kDataHSpecialReadFile = 1L << 2,
  kDataHCanWrite = 1L << 3,
};

// Path styles of QTNewDataReferenceFromFullPathCFString.
typedef uint32_t QTPathStyle;
enum : QTPathStyle {
  kQTNativeDefaultPathStyle = static_cast<QTPathStyle>(-1),
  kQTPOSIXPathStyle = 0,
};

// GetMovieIndTrackType flags.
enum : long {
  movieTrackMediaType = 1L << 0,
  movieTrackCharacteristic = 1L << 1,
  movieTrackEnabledOnly = 1L << 2,
};

// Interesting-time flags.
enum : int16_t {
  nextTimeMediaSample = 1 << 0,
  nextTimeMediaEdit = 1 << 1,
  nextTimeTrackEdit = 1 << 2,
  nextTimeSyncSample = 1 << 3,
  nextTimeStep = 1 << 4,
  nextTimeEdgeOK = 1 << 14,
  nextTimeIgnoreActiveSegment = static_cast<int16_t>(1 << 15),
};

// Sample flags.
enum : int16_t {
  mediaSampleNotSync = 1 << 0,
  mediaSampleShadowSync = 1 << 1,
};

// MediaDisplayTimeToSampleNum and friends.
enum : int16_t {
  findMediaSampleFlagsNone = 0,
};

// --- Sample descriptions -----------------------------------------------------------------

#pragma pack(push, 2)
struct SampleDescription {
  int32_t descSize;
  OSType dataFormat;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
};

struct SoundDescription {
  int32_t descSize;
  OSType dataFormat;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int16_t version;
  int16_t revlevel;
  int32_t vendor;
  int16_t numChannels;
  int16_t sampleSize;
  int16_t compressionID;
  int16_t packetSize;
  UnsignedFixed sampleRate;
};

struct TimeCodeDescription {
  int32_t descSize;
  OSType dataFormat;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int32_t flags;
  TimeCodeDef timeCodeDef;
  int32_t srcRef[1];
};
#pragma pack(pop)
static_assert(sizeof(SampleDescription) == 16, "sample description");
static_assert(sizeof(SoundDescription) == 36, "sound description");
static_assert(sizeof(TimeCodeDescription) == 38, "timecode description");

// A handle whose bytes begin with a SampleDescription (host order) and run
// on with the description's own fields; an image description is the 86-byte
// record of vyxicm.h followed by its extension atoms. Descriptions read from
// a movie keep the extension atoms they were stored with.
typedef Handle SampleDescriptionHandle;
typedef Handle SoundDescriptionHandle;
typedef Handle TimeCodeDescriptionHandle;
inline SampleDescription* VyxSampleDesc(SampleDescriptionHandle h) {
  return h && h->size >= Size(sizeof(SampleDescription)) ? reinterpret_cast<SampleDescription*>(h->data) : nullptr;
}

// Timecode definition flags and the timecode media's display flag.
enum : int32_t {
  tcDropFrame = 1 << 0,
  tc24HourMax = 1 << 1,
  tcNegTimesOK = 1 << 2,
  tcCounter = 1 << 3,
  tcdfShowTimeCode = 1 << 0,
  tctNegFlag = 0x80,  // in a record's minutes
};

// --- Starting up and errors --------------------------------------------------------------

OSErr EnterMovies();
void ExitMovies();
// The result of the last movie call on this thread.
OSErr GetMoviesError();
// The first error since the last clear, on this thread.
OSErr GetMoviesStickyError();
void ClearMoviesStickyError();

// --- Data references ---------------------------------------------------------------------

// A new 'alis' data reference for an absolute path (relative paths are
// refused with paramErr).
OSErr QTNewDataReferenceFromFullPathCFString(CFStringRef filePath, QTPathStyle pathStyle, uint32_t flags,
                                             Handle* outDataRef, OSType* outDataRefType);
// The same from a zero-terminated path.
OSErr VyxNewDataReferenceFromPath(const char* path, Handle* outDataRef, OSType* outDataRefType);
// The path a data reference names, into buffer (at most size bytes with the
// terminating zero); false for a reference without a file.
bool VyxDataReferencePath(Handle dataRef, OSType dataRefType, char* buffer, size_t size);

// --- Movies ------------------------------------------------------------------------------

// A new empty movie (time scale 600) without a default data reference.
Movie NewMovie(long flags);
void DisposeMovie(Movie movie);

// Opens a movie file. id and dataRefWasChanged may be null.
OSErr NewMovieFromDataRef(Movie* movie, int16_t flags, int16_t* id, Handle dataRef, OSType dataRefType);
// The movie stored in a handle by PutMovieIntoHandle; its media refer to
// the data references stored with it.
OSErr NewMovieFromHandle(Movie* movie, Handle h, int16_t newMovieFlags, Boolean* dataRefWasChanged);
// The movie atom as it would be stored, into h (resized).
OSErr PutMovieIntoHandle(Movie movie, Handle h);

// The data reference a movie was opened from or created with, as a new
// handle the caller disposes of; noDefaultDataRef without one.
OSErr GetMovieDefaultDataRef(Movie movie, Handle* outDataRef, OSType* outDataRefType);
OSErr SetMovieDefaultDataRef(Movie movie, Handle dataRef, OSType dataRefType);

TimeScale GetMovieTimeScale(Movie movie);
void SetMovieTimeScale(Movie movie, TimeScale scale);
TimeValue GetMovieDuration(Movie movie);
Fixed GetMoviePreferredRate(Movie movie);
void SetMoviePreferredRate(Movie movie, Fixed rate);

// The current time in the movie's scale (record filled when not null).
TimeValue GetMovieTime(Movie movie, TimeRecord* currentTime);
void SetMovieTime(Movie movie, const TimeRecord* newTime);
void SetMovieTimeValue(Movie movie, TimeValue newTime);
Fixed GetMovieRate(Movie movie);
void SetMovieRate(Movie movie, Fixed rate);
TimeBase GetMovieTimeBase(Movie movie);
// Pre-rolling does nothing here but answer noErr.
OSErr PrerollMovie(Movie movie, TimeValue time, Fixed rate);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
void GoToBeginningOfMovie(Movie movie);
void GoToEndOfMovie(Movie movie);
Boolean IsMovieDone(Movie movie);

// The stored selection; a duration of 0 is an empty selection.
void GetMovieSelection(Movie movie, TimeValue* selectionTime, TimeValue* selectionDuration);
void SetMovieSelection(Movie movie, TimeValue selectionTime, TimeValue selectionDuration);
// Playback limited to a segment (start -1: the whole movie).
void SetMovieActiveSegment(Movie movie, TimeValue startTime, TimeValue duration);
void GetMovieActiveSegment(Movie movie, TimeValue* startTime, TimeValue* duration);

void GetMovieBox(Movie movie, Rect* boxRect);
void SetMovieBox(Movie movie, const Rect* boxRect);
void GetMovieNaturalBoundsRect(Movie movie, Rect* naturalBounds);

// The port frames are drawn into (a graphics world of vyxicm.h). With a
// video output set, frames go to the output's world instead.
void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* gdh);
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle gdh);

// Called after a frame was drawn into the movie's port (or the output's).
typedef OSErr (*MovieDrawingCompleteUPP)(Movie theMovie, long refCon);
enum : long { movieDrawingCallWhenChanged = 0, movieDrawingCallAlways = 1 };
void SetMovieDrawingCompleteProc(Movie movie, long flags, MovieDrawingCompleteUPP proc, long refCon);

// Routes the movie's frames to a video output's world (0: back to the
// movie's port).
OSErr SetMovieVideoOutput(Movie movie, ComponentInstance vout);
// The clock is the caller's; its time runs the movie's time base.
void SetMovieMasterClock(Movie movie, Component clockMeister, const TimeRecord* slaveZero);
void SetMovieMasterTimeBase(Movie movie, TimeBase master, const TimeRecord* slaveZero);
void ChooseMovieClock(Movie movie, long flags);

// Plays what is due: draws the frame of the current time when it changed,
// writes due sound to the sound outputs of the sound media and stops the
// movie at the end of its (active) segment. A null movie serves every
// active movie.
void MoviesTask(Movie movie, long maxMilliSecToUse);
void SetMovieActive(Movie movie, Boolean active);
Boolean GetMovieActive(Movie movie);
// Draws the frame of the current time now.
OSErr UpdateMovie(Movie movie);

Boolean HasMovieChanged(Movie movie);
void ClearMovieChanged(Movie movie);

long GetMovieTrackCount(Movie movie);
// index counts from 1.
Track GetMovieIndTrack(Movie movie, long index);
// The index-th track (from 1) whose media type or characteristic is
// trackType, enabled tracks only with movieTrackEnabledOnly.
Track GetMovieIndTrackType(Movie movie, long index, OSType trackType, long flags);
Track GetMovieTrack(Movie movie, long trackID);

// The next time something of the media types happens (all media with 0
// types): a sample or an edit starts. Forward for a positive rate, backward
// for a negative one; -1 and duration 0 when nothing follows.
void GetMovieNextInterestingTime(Movie movie, int16_t interestingTimeFlags, int16_t numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);

UserData GetMovieUserData(Movie movie);

// --- Movie editing -----------------------------------------------------------------------

// The selection as a new movie (referring to the same media), or null with
// an empty selection.
Movie CopyMovieSelection(Movie movie);
Movie CutMovieSelection(Movie movie);
// Inserts src at the selection, replacing what is selected; the selection
// becomes the pasted range.
void PasteMovieSelection(Movie movie, Movie src);
void ClearMovieSelection(Movie movie);
// Inserts [srcIn, srcIn + srcDuration) of src at dstIn (the movies' tracks
// are paired by media type in order; missing tracks are made).
OSErr InsertMovieSegment(Movie srcMovie, Movie dstMovie, TimeValue srcIn, TimeValue srcDuration, TimeValue dstIn);
OSErr InsertEmptyMovieSegment(Movie movie, TimeValue dstIn, TimeValue dstDuration);
OSErr DeleteMovieSegment(Movie movie, TimeValue startTime, TimeValue duration);
OSErr ScaleMovieSegment(Movie movie, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration);

// --- Tracks ------------------------------------------------------------------------------

// width and height in 16.16; volume 0 for tracks without sound.
Track NewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t trackVolume);
void DisposeMovieTrack(Track track);
Movie GetTrackMovie(Track track);
Media GetTrackMedia(Track track);
long GetTrackID(Track track);
TimeValue GetTrackDuration(Track track);
TimeValue GetTrackOffset(Track track);
void SetTrackEnabled(Track track, Boolean isEnabled);
Boolean GetTrackEnabled(Track track);
void GetTrackDimensions(Track track, Fixed* width, Fixed* height);
void SetTrackDimensions(Track track, Fixed width, Fixed height);
int16_t GetTrackVolume(Track track);
void SetTrackVolume(Track track, int16_t volume);
int16_t GetTrackLayer(Track track);
void SetTrackLayer(Track track, int16_t layer);

// Inserts media time [mediaTime, mediaTime + mediaDuration) at trackStart
// (movie time; -1 appends), played at mediaRate.
OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate);
OSErr InsertTrackSegment(Track srcTrack, Track dstTrack, TimeValue srcIn, TimeValue srcDuration, TimeValue dstIn);
OSErr InsertEmptyTrackSegment(Track dstTrack, TimeValue dstIn, TimeValue dstDuration);
OSErr DeleteTrackSegment(Track track, TimeValue startTime, TimeValue duration);
// The media time that plays at a movie time; -1 in an empty edit or outside
// the track.
TimeValue TrackTimeToMediaTime(TimeValue value, Track track);
TimeValue64 TrackTimeToMediaDisplayTime(TimeValue64 value, Track track);
void GetTrackNextInterestingTime(Track track, int16_t interestingTimeFlags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);
// Edits: count, and the index-th (from 1) as its track start, duration,
// media time (-1 empty) and rate.
long VyxGetTrackEditCount(Track track);
OSErr VyxGetTrackEdit(Track track, long index, TimeValue* trackStart, TimeValue* trackDuration,
                      TimeValue* mediaTime, Fixed* mediaRate);

// Track references: addedIndex (from 1, may be null) names the new entry.
OSErr AddTrackReference(Track theTrack, Track refTrack, OSType refType, long* addedIndex);
OSErr DeleteTrackReference(Track theTrack, OSType refType, long index);
Track GetTrackReference(Track theTrack, OSType refType, long index);
long GetTrackReferenceCount(Track theTrack, OSType refType);

UserData GetTrackUserData(Track track);

// --- Media -------------------------------------------------------------------------------

// A media for a track; a null data reference means the movie's default
// data reference (its storage), or memory when it has none.
Media NewTrackMedia(Track track, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType);
void DisposeTrackMedia(Media media);
Track GetMediaTrack(Media media);
TimeScale GetMediaTimeScale(Media media);
void SetMediaTimeScale(Media media, TimeScale timeScale);
TimeValue GetMediaDuration(Media media);
TimeValue64 GetMediaDisplayDuration(Media media);
long GetMediaSampleCount(Media media);
MediaHandler GetMediaHandler(Media media);
// The media type ('vide', 'soun', 'tmcd', ...); name (length-prefixed) and
// manufacturer may be null.
void GetMediaHandlerDescription(Media media, OSType* mediaType, Str255 creatorName, OSType* creatorManufacturer);
UserData GetMediaUserData(Media media);

long GetMediaSampleDescriptionCount(Media media);
// A copy of the index-th (from 1) description into descH (resized).
void GetMediaSampleDescription(Media media, long index, SampleDescriptionHandle descH);
OSErr SetMediaSampleDescription(Media media, long index, SampleDescriptionHandle descH);

// Data references of a media, counted from 1; index 1 is the one the media
// was made with.
OSErr AddMediaDataRef(Media media, int16_t* index, Handle dataRef, OSType dataRefType);
OSErr GetMediaDataRef(Media media, int16_t index, Handle* dataRef, OSType* dataRefType, long* dataRefAttributes);
OSErr GetMediaDataRefCount(Media media, int16_t* count);

OSErr BeginMediaEdits(Media media);
OSErr EndMediaEdits(Media media);
// Adds samples whose data are the bytes [inOffset, inOffset + size) of
// dataIn, written to the media's data reference (its index in the
// description; 0 counts as 1). size covers all numberOfSamples samples.
OSErr AddMediaSample(Media media, Handle dataIn, long inOffset, unsigned long size, TimeValue durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, long numberOfSamples, int16_t sampleFlags,
                     TimeValue* sampleTime);
// Adds samples that stay where they are: dataOffset and size in the file of
// the description's data reference.
OSErr AddMediaSampleReference(Media media, long dataOffset, unsigned long size, TimeValue durationPerSample,
                              SampleDescriptionHandle sampleDescriptionH, long numberOfSamples,
                              int16_t sampleFlags, TimeValue* sampleTime);
// The sample at a media time: its bytes into dataOut (resized; null asks
// only for the rest), at most maxNumberOfSamples samples of one chunk (0:
// one), maxSizeToGrow 0 for no limit. Any out argument may be null.
OSErr GetMediaSample(Media media, Handle dataOut, long maxSizeToGrow, long* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     long* sampleDescriptionIndex, long maxNumberOfSamples, long* numberOfSamples,
                     int16_t* sampleFlags);
// Samples are numbered from 1.
void MediaTimeToSampleNum(Media media, TimeValue time, long* sampleNum, TimeValue* sampleTime,
                          TimeValue* sampleDuration);
void SampleNumToMediaTime(Media media, long logicalSampleNum, TimeValue* sampleTime, TimeValue* sampleDuration);
void MediaDisplayTimeToSampleNum(Media media, TimeValue64 displayTime, int16_t findFlags, int64_t* sampleNum,
                                 TimeValue64* sampleDisplayStartTime, TimeValue64* sampleDisplayDuration);
void GetMediaNextInterestingTime(Media media, int16_t interestingTimeFlags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);
// Where a sample lies: its data reference index, file offset and size.
OSErr VyxGetMediaSampleReference(Media media, long sampleNum, int16_t* dataRefIndex, int64_t* dataOffset,
                                 long* size);

// --- Media handlers ----------------------------------------------------------------------

Media VyxMediaOfHandler(MediaHandler mh);
ComponentResult MediaHasCharacteristic(MediaHandler mh, OSType characteristic, Boolean* hasIt);
// 'orat' of MPEG media; badSelector for others.
ComponentResult MediaGetPublicInfo(MediaHandler mh, OSType infoSelector, void* infoDataPtr, Size* ioDataSize);
// Sound media: the sound output its sound is written to (0: none).
ComponentResult MediaSetSoundOutputComponent(MediaHandler mh, Component outputComponent);
ComponentResult MediaGetSoundOutputComponent(MediaHandler mh, Component* outputComponent);
// The bytes of a sample (numbered from 1), valid until released.
ComponentResult MediaGetSampleDataPointer(MediaHandler mh, long sampleNum, Ptr* dataPtr, long* dataSize,
                                          long* sampleDescIndex);
ComponentResult MediaReleaseSampleDataPointer(MediaHandler mh, long sampleNum);

// --- Timecode media ----------------------------------------------------------------------

// The definition and record at a media time of a timecode media (frame
// number, definition, record and source reference may be null; the source
// reference is a new user data list the caller disposes of).
ComponentResult TCGetTimeCodeAtTime(MediaHandler mh, TimeValue mediaTime, long* frameNum, TimeCodeDef* tcdef,
                                    TimeCodeRecord* tcrec, UserData* srcRefH);
// "HH:MM:SS:FF", ";" before the frames with drop frame, "-" first for a
// negative record, as a length-prefixed string.
ComponentResult TCTimeCodeToString(MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                   StringPtr tcStr);
ComponentResult TCFrameNumberToTimeCode(MediaHandler mh, long frameNumber, const TimeCodeDef* tcdef,
                                        TimeCodeRecord* tcrec);
ComponentResult TCTimeCodeToFrameNumber(MediaHandler mh, const TimeCodeDef* tcdef, const TimeCodeRecord* tcrec,
                                        long* frameNumber);
ComponentResult TCSetTimeCodeFlags(MediaHandler mh, long flags, long flagsMask);
ComponentResult TCGetTimeCodeFlags(MediaHandler mh, long* flags);
// The source reference of a timecode description: a user data list stored
// after the description (srcRef holds its size).
ComponentResult TCSetSourceRef(MediaHandler mh, TimeCodeDescriptionHandle tcdH, UserData srefH);
ComponentResult TCGetSourceRef(MediaHandler mh, TimeCodeDescriptionHandle tcdH, UserData* srefH);

// --- User data ---------------------------------------------------------------------------

OSErr NewUserData(UserData* theUserData);
OSErr DisposeUserData(UserData theUserData);
// Items of a type are counted from 1.
OSErr AddUserData(UserData theUserData, Handle data, OSType udType);
OSErr GetUserData(UserData theUserData, Handle data, OSType udType, long index);
OSErr RemoveUserData(UserData theUserData, OSType udType, long index);
int16_t CountUserDataType(UserData theUserData, OSType udType);
// Text items (language code regionTag) as QuickTime stores them.
OSErr AddUserDataText(UserData theUserData, Handle data, OSType udType, long index, int16_t itlRegionTag);
OSErr GetUserDataText(UserData theUserData, Handle data, OSType udType, long index, int16_t itlRegionTag);
// The list as stored in a movie, and back.
OSErr PutUserDataIntoHandle(UserData theUserData, Handle h);
OSErr NewUserDataFromHandle(Handle h, UserData* theUserData);

// --- Storage -----------------------------------------------------------------------------

// Creates a movie file and a new empty movie whose default data reference
// it is; samples added to its media go into the file at once. Without
// createMovieFileDeleteCurFile an existing file gives dupFNErr.
OSErr CreateMovieStorage(Handle dataRef, OSType dataRefType, OSType creator, int32_t scriptTag,
                         uint32_t createMovieFileFlags, DataHandler* outDataHandler, Movie* newmovie);
// Opens an existing movie file (kDataHCanRead, kDataHCanWrite).
OSErr OpenMovieStorage(Handle dataRef, OSType dataRefType, long flags, DataHandler* outDataHandler);
OSErr CloseMovieStorage(DataHandler dh);
OSErr DeleteMovieStorage(Handle dataRef, OSType dataRefType);
// Writes the movie atom at the end of the storage (after any samples added
// in memory, written first).
OSErr AddMovieToStorage(Movie movie, DataHandler dh);
// Rewrites the movie atom of the storage the movie came from: the new atom
// goes at the end and the old one becomes free space.
OSErr UpdateMovieInStorage(Movie movie, DataHandler dh);
// A self-contained copy: the samples the movie plays, in play order, into a
// new file with the movie atom (before the data with
// flattenForceMovieResourceBeforeMovieData); the new movie opened from it
// is answered (null on failure, see GetMoviesError).
Movie FlattenMovieDataToDataRef(Movie theMovie, long movieFlattenFlags, Handle dataRef, OSType dataRefType,
                                OSType creator, int32_t scriptTag, uint32_t createMovieFileFlags);

// True when the file at path is the movie's own file or one its media
// refer to (same device and inode).
bool VyxMovieUsesFile(Movie movie, const char* path);

// --- Sound output information --------------------------------------------------------------

// A count and a handle of entries.
#pragma pack(push, 2)
struct SoundInfoList {
  int16_t count;
  Handle infoHandle;
};
#pragma pack(pop)
// 'srav': a SoundInfoList of UnsignedFixed rates (the handle is the
// caller's); 'srat': the rate in use, written to *(UnsignedFixed*)infoPtr.
OSErr GetSoundOutputInfo(Component outputDevice, OSType selector, void* infoPtr);
// 'srat': the rate, passed as the pointer's value.
OSErr SetSoundOutputInfo(Component outputDevice, OSType selector, void* infoPtr);
// The rates an output offers (stand-in control; default 44.1 and 48 kHz).
void VyxSetSoundOutputRates(Component outputDevice, const UnsignedFixed* rates, int count);
