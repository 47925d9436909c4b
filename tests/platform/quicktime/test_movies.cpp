// Movie files made, read, edited, updated in place and flattened, checked
// against ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "moviesfixture.h"

using namespace moviesfixture;

namespace {

// The folder is made on the first call and shared by the tests in this file, so each test needs
// file names of its own.
std::string Folder() {
  static const std::string f = vyxtest::MakeTempFolder("movies");
  return f;
}

// The raw video frames ffmpeg reads from a movie, in play order.
std::vector<uint8_t> FfmpegFrames(const std::string& path) {
  const std::string out = Folder() + "/frames.raw";
  // Removes the previous result, so a failed ffmpeg run cannot pass off an earlier movie's frames
  // as this one's.
  unlink(out.c_str());
  // The stream is copied, not decoded, so the bytes can be compared directly with those written
  // into the movie.
  Shell("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f rawvideo '" + out + "' 2>&1");
  return ReadFile(out);
}

// The range excludes its end: Frames(50, 125) is 75 frames.
std::vector<uint8_t> Frames(int from, int to) {
  std::vector<uint8_t> all;
  for (int i = from; i < to; ++i) {
    const std::vector<uint8_t> f = Frame(i);
    all.insert(all.end(), f.begin(), f.end());
  }
  return all;
}

// Top-level atom types of a file, in order.
std::vector<std::string> Atoms(const std::string& path) {
  const std::vector<uint8_t> f = ReadFile(path);
  std::vector<std::string> types;
  size_t at = 0;
  // Eight bytes, a size and a type, are the least an atom can have, so shorter leftovers end the
  // walk.
  while (at + 8 <= f.size()) {
    // Atom sizes are big-endian and include the header.
    uint64_t size = uint64_t(f[at]) << 24 | uint64_t(f[at + 1]) << 16 | uint64_t(f[at + 2]) << 8 | f[at + 3];
    // A size of 1 means that the real size is the 64-bit number after the type.
    if (size == 1 && at + 16 <= f.size()) {
      size = 0;
      for (int i = 0; i < 8; ++i) size = size << 8 | f[at + 8 + i];
    }
    types.emplace_back(reinterpret_cast<const char*>(&f[at + 4]), 4);
    // A size below 8, such as 0 for an atom that runs to the end of the file, would not lead past
    // the header, so the walk stops. The type has already been listed.
    if (size < 8) break;
    at += size;
  }
  return types;
}

// Finds the movie's own file through its default data reference and writes the changed movie back
// there. Each step runs only if the ones before it succeeded, the first error is returned, and the
// cleanup runs either way.
OSErr UpdateInPlace(Movie movie) {
  Handle ref = nullptr;
  OSType type = 0;
  OSErr e = GetMovieDefaultDataRef(movie, &ref, &type);
  DataHandler dh = nullptr;
  if (e == noErr) e = OpenMovieStorage(ref, type, kDataHCanRead | kDataHCanWrite, &dh);
  if (e == noErr) e = UpdateMovieInStorage(movie, dh);
  if (dh) CloseMovieStorage(dh);
  DisposeHandle(ref);
  return e;
}

// An existing file at the path is to be replaced, which is why the overwrite test uses this
// helper. The movie pointer may be null when the flags ask for no movie.
OSErr CreateStorage(const std::string& path, uint32_t flags, DataHandler* dh, Movie* movie) {
  Handle ref = Ref(path);
  const OSErr e = CreateMovieStorage(ref, AliasDataHandlerSubType, kMoviePlayerCreator, int32_t(smSystemScript),
                                     createMovieFileDeleteCurFile | flags, dh, movie);
  DisposeHandle(ref);
  return e;
}

// Returns a new movie for the flattened file, which the caller disposes of, or null, with the
// reason in GetMoviesError. The movieFirst flag puts the movie atom ahead of the media data.
Movie Flatten(Movie movie, const std::string& path, bool movieFirst = true) {
  Handle ref = Ref(path);
  Movie flat = FlattenMovieDataToDataRef(
      movie, flattenAddMovieToDataFork | (movieFirst ? long(flattenForceMovieResourceBeforeMovieData) : 0L), ref,
      AliasDataHandlerSubType, kMoviePlayerCreator, int32_t(smSystemScript),
      createMovieFileDeleteCurFile | createMovieFileDontCreateResFile);
  DisposeHandle(ref);
  return flat;
}

}  // namespace

TEST(Movies, MadeMovieOpensInFfprobeWithItsFramesAndTimecode) {
  const std::string path = Folder() + "/made.mov";
  Spec spec;
  spec.frames = 30;
  spec.startFrame = 3600 * 25 + 61;  // 01:00:02:11 at 25 fps
  spec.reel = "REEL01";
  ASSERT_EQ(MakeMovie(path, spec), noErr);

  const std::string probe =
      Probe(path, "-show_entries stream=codec_tag_string,nb_read_frames,r_frame_rate -show_entries format=duration",
            true);
  EXPECT_EQ(ProbeValue(probe, "codec_tag_string"), "2vuy") << probe;
  EXPECT_EQ(ProbeValue(probe, "nb_read_frames"), "30") << probe;
  EXPECT_EQ(ProbeValue(probe, "r_frame_rate"), "25/1") << probe;
  EXPECT_NEAR(std::stod(ProbeValue(probe, "duration")), 1.2, 1e-6) << probe;
  // ffprobe shows the timecode track as a data stream, so its tags are asked for there and not on
  // the video stream.
  const std::string tags =
      Shell("ffprobe -v error -select_streams d:0 -show_entries stream_tags=timecode,reel_name -of default=nw=1 '" + path +
          "' 2>&1");
  EXPECT_NE(tags.find("timecode=01:00:02:11"), std::string::npos) << tags;
  EXPECT_NE(tags.find("reel_name=REEL01"), std::string::npos) << tags;
  // The probe checks only counts and tags. This compares every frame's bytes and their order.
  EXPECT_EQ(FfmpegFrames(path), Frames(0, 30));
}

TEST(Movies, ReaderGivesBackTracksSamplesAndTimecode) {
  const std::string path = Folder() + "/readback.mov";
  Spec spec;
  spec.frames = 12;
  spec.startFrame = 1000;
  spec.reel = "A001";
  ASSERT_EQ(MakeMovie(path, spec), noErr);
  OSErr e = noErr;
  Movie movie = Open(path, &e);
  ASSERT_EQ(e, noErr);
  EXPECT_EQ(GetMovieTimeScale(movie), 2500);
  EXPECT_EQ(GetMovieDuration(movie), 1200);
  ASSERT_EQ(GetMovieTrackCount(movie), 2);
  Track video = GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType);
  Track tc = GetMovieIndTrackType(movie, 1, TimeCodeMediaType, movieTrackMediaType);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(tc, nullptr);
  // The timecode track is disabled, and the video track finds it through a track reference.
  EXPECT_FALSE(GetTrackEnabled(tc));
  EXPECT_EQ(GetTrackReference(video, kTrackReferenceTimeCode, 1), tc);
  Media media = GetTrackMedia(video);
  EXPECT_EQ(GetMediaSampleCount(media), 12);

  // Both handles start empty and are sized by the call that fills them.
  Handle data = NewHandle(0);
  ImageDescriptionHandle desc = NewHandle(0);
  long size = 0;
  TimeValue sampleTime = -1, duration = 0;
  // Time 750 lies inside frame 7 (700 to 800). The call returns the whole sample along with its
  // real start, not the time asked for.
  ASSERT_EQ(GetMediaSample(media, data, 0, &size, 750, &sampleTime, &duration, desc, nullptr, 1, nullptr, nullptr),
            noErr);
  EXPECT_EQ(size, long(kFrameBytes));
  EXPECT_EQ(sampleTime, 700);
  EXPECT_EQ(duration, 100);
  EXPECT_EQ(std::vector<uint8_t>(data->data, data->data + size), Frame(7));
  EXPECT_EQ(VyxImageDesc(desc)->cType, VyxFourCC("2vuy"));
  EXPECT_EQ(VyxImageDesc(desc)->width, kWidth);
  // 1200 is the end of the media and no longer belongs to a sample.
  EXPECT_EQ(GetMediaSample(media, data, 0, &size, 1200, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr),
            invalidTime);

  TimeCodeDef def;
  TimeCodeRecord rec;
  long frame = 0;
  UserData source = nullptr;
  // Time 500 is 5 frames in, so the frame number is 1000 + 5. At 25 a second, 1005 is 40 seconds
  // and 5 frames.
  ASSERT_EQ(TCGetTimeCodeAtTime(GetMediaHandler(GetTrackMedia(tc)), 500, &frame, &def, &rec, &source), noErr);
  EXPECT_EQ(frame, 1005);
  EXPECT_EQ(def.numFrames, 25);
  EXPECT_EQ(rec.minutes, 0);
  EXPECT_EQ(rec.seconds, 40);
  EXPECT_EQ(rec.frames, 5);
  Handle text = NewHandle(0);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(GetUserDataText(source, text, kUserDataTextName, 1, 0), noErr);
  EXPECT_EQ(std::string(text->data, size_t(text->size)), "A001");
  // The source user data came back as a separate object that has to be disposed of here.
  DisposeUserData(source);
  DisposeHandle(text);
  DisposeHandle(data);
  DisposeHandle(desc);
  DisposeMovie(movie);
}

TEST(Movies, OpeningFailsCleanlyOnFilesThatAreNoMovies) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    OSErr expected;
  } cases[] = {
      {"empty.mov", {}, noMovieFound},
      {"text.mov", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, noMovieFound},
      // A movie atom claiming more bytes than the file has.
      {"short.mov", {0, 0, 0x10, 0, 'm', 'o', 'o', 'v', 0, 0, 0, 8}, noMovieFound},
      // A movie atom without a movie header.
      {"nohead.mov", {0, 0, 0, 16, 'm', 'o', 'o', 'v', 0, 0, 0, 8, 'f', 'r', 'e', 'e'}, badPublicMovieAtom},
  };
  for (const Case& c : cases) {
    const std::string path = Folder() + "/" + c.name;
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before Open reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    OSErr e = noErr;
    Movie m = Open(path, &e);
    EXPECT_EQ(m, nullptr) << c.name;
    EXPECT_EQ(e, c.expected) << c.name;
  }
  OSErr e = noErr;
  // A missing file gives its own error, distinct from a file that exists but holds no movie.
  EXPECT_EQ(Open(Folder() + "/missing.mov", &e), nullptr);
  EXPECT_EQ(e, fnfErr);
}

// A 10-second movie trimmed to 2 s to 5 s, saved in place and flattened.
TEST(Movies, TrimmedMovieSavedInPlaceAndFlattenedLastsThreeSeconds) {
  const std::string path = Folder() + "/trim.mov";
  Spec spec;
  spec.frames = 250;
  spec.startFrame = 0;
  ASSERT_EQ(MakeMovie(path, spec), noErr);
  const std::vector<uint8_t> before = ReadFile(path);
  Movie movie = Open(path);
  ASSERT_NE(movie, nullptr);
  // The tail goes first. Cutting the head first would move the 5-second mark to 3 seconds and make
  // these times wrong.
  ASSERT_EQ(DeleteMovieSegment(movie, 5 * 2500, 5 * 2500), noErr);
  ASSERT_EQ(DeleteMovieSegment(movie, 0, 2 * 2500), noErr);
  EXPECT_EQ(GetMovieDuration(movie), 3 * 2500);
  EXPECT_TRUE(HasMovieChanged(movie));
  ASSERT_EQ(UpdateInPlace(movie), noErr);

  // The media bytes stay as they were: only a new movie atom is added.
  const std::vector<uint8_t> after = ReadFile(path);
  ASSERT_GT(after.size(), before.size());
  const std::vector<std::string> atoms = Atoms(path);
  // The new movie atom stands last and is the only one left, so a reader cannot pick up the old
  // version.
  ASSERT_GE(atoms.size(), 3u);
  EXPECT_EQ(atoms.back(), "moov");
  EXPECT_EQ(std::count(atoms.begin(), atoms.end(), std::string("moov")), 1);
  size_t differing = 0;
  // Only the length of the old file is compared, as whatever was appended lies beyond it. All four
  // letters differ between 'moov' and 'free', hence 4.
  for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
  EXPECT_EQ(differing, 4u);  // the old movie atom's type, now 'free'

  std::string probe = Probe(path, "-show_entries stream=nb_read_frames -show_entries format=duration", true);
  EXPECT_NEAR(std::stod(ProbeValue(probe, "duration")), 3.0, 1e-6) << probe;
  EXPECT_EQ(ProbeValue(probe, "nb_read_frames"), "75") << probe;
  // Seconds 2 to 5 at 25 frames a second are frames 50 up to, but not including, 125.
  EXPECT_EQ(FfmpegFrames(path), Frames(50, 125));

  const std::string flatPath = Folder() + "/trim-flat.mov";
  Movie flat = Flatten(movie, flatPath);
  ASSERT_NE(flat, nullptr) << GetMoviesError();
  EXPECT_EQ(GetMovieDuration(flat), 3 * 2500);
  // Flattening copies only the samples the edited movie still uses: 75 of the 250.
  EXPECT_EQ(GetMediaSampleCount(GetTrackMedia(GetMovieIndTrackType(flat, 1, VideoMediaType, 0))), 75);
  const std::vector<std::string> flatAtoms = Atoms(flatPath);
  // With the movie atom forced to the front, the media data comes last.
  ASSERT_EQ(flatAtoms.size(), 3u);
  EXPECT_EQ(flatAtoms[1], "moov");
  EXPECT_EQ(flatAtoms[2], "mdat");
  probe = Probe(flatPath, "-show_entries stream=nb_read_frames -show_entries format=duration", true);
  EXPECT_NEAR(std::stod(ProbeValue(probe, "duration")), 3.0, 1e-6) << probe;
  EXPECT_EQ(ProbeValue(probe, "nb_read_frames"), "75") << probe;
  EXPECT_EQ(FfmpegFrames(flatPath), Frames(50, 125));
  DisposeMovie(flat);
  DisposeMovie(movie);

  // Reopened, the updated file holds the trimmed movie.
  movie = Open(path);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(GetMovieDuration(movie), 3 * 2500);
  // A movie just read from its file counts as unchanged, even though the file was edited earlier.
  EXPECT_FALSE(HasMovieChanged(movie));
  DisposeMovie(movie);
}

// A 4-second movie with two copies of itself pasted after it.
TEST(Movies, MovieRepeatedTwiceLastsTwelveSeconds) {
  const std::string path = Folder() + "/repeat.mov";
  Spec spec;
  spec.frames = 100;
  spec.startFrame = 25;
  ASSERT_EQ(MakeMovie(path, spec), noErr);
  Movie movie = Open(path);
  ASSERT_NE(movie, nullptr);
  const long samplesBefore = GetMediaSampleCount(GetTrackMedia(GetMovieIndTrack(movie, 1)));
  // Selects the whole movie, so the copy holds all 4 seconds.
  SetMovieSelection(movie, 0, GetMovieDuration(movie));
  Movie copy = CopyMovieSelection(movie);
  ASSERT_NE(copy, nullptr);
  for (int i = 0; i < 2; ++i) {
    // An empty selection at the end makes the paste append. The duration is read again each time
    // round because it grows from 10000 to 20000 units after the first paste.
    SetMovieSelection(movie, GetMovieDuration(movie), 0);
    PasteMovieSelection(movie, copy);
    ASSERT_EQ(GetMoviesError(), noErr);
  }
  DisposeMovie(copy);
  EXPECT_EQ(GetMovieDuration(movie), 12 * 2500);
  // The pastes refer to the samples already there.
  EXPECT_EQ(GetMediaSampleCount(GetTrackMedia(GetMovieIndTrack(movie, 1))), samplesBefore);
  Track tc = GetMovieIndTrackType(movie, 1, TimeCodeMediaType, 0);
  // The timecode track must grow with the video, or the repeated parts would have no timecode.
  EXPECT_EQ(GetTrackDuration(tc), 12 * 2500);
  ASSERT_EQ(UpdateInPlace(movie), noErr);

  std::vector<uint8_t> expected = Frames(0, 100);
  // A separate copy is needed because a vector may not insert a range of its own elements into
  // itself.
  const std::vector<uint8_t> once = expected;
  expected.insert(expected.end(), once.begin(), once.end());
  expected.insert(expected.end(), once.begin(), once.end());
  std::string probe = Probe(path, "-show_entries stream=nb_read_frames -show_entries format=duration", true);
  EXPECT_NEAR(std::stod(ProbeValue(probe, "duration")), 12.0, 1e-6) << probe;
  EXPECT_EQ(ProbeValue(probe, "nb_read_frames"), "300") << probe;

  const std::string flatPath = Folder() + "/repeat-flat.mov";
  Movie flat = Flatten(movie, flatPath, false);
  ASSERT_NE(flat, nullptr) << GetMoviesError();
  // Without the movie-first flag the movie atom is written after the media data.
  EXPECT_EQ(Atoms(flatPath).back(), "moov");
  probe = Probe(flatPath, "-show_entries stream=nb_read_frames -show_entries format=duration", true);
  EXPECT_NEAR(std::stod(ProbeValue(probe, "duration")), 12.0, 1e-6) << probe;
  EXPECT_EQ(ProbeValue(probe, "nb_read_frames"), "300") << probe;
  // The flattened file plays the frames three times over, in order.
  EXPECT_EQ(FfmpegFrames(flatPath), expected);
  DisposeMovie(flat);
  DisposeMovie(movie);
}

TEST(Movies, SamplesReferToOtherFilesAndStayThere) {
  // Two frame files, each a 100-byte header and one frame.
  std::vector<std::string> files;
  for (int i = 0; i < 2; ++i) {
    files.push_back(Folder() + "/frame" + std::to_string(i) + ".raw");
    // The filler header makes the offset matter: a read from the start of the file would return
    // 0xEE bytes instead of the frame.
    std::vector<uint8_t> bytes(100, 0xEE);
    const std::vector<uint8_t> f = Frame(40 + i);
    bytes.insert(bytes.end(), f.begin(), f.end());
    std::ofstream(files.back(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  const std::string path = Folder() + "/refs.mov";
  DataHandler dh = nullptr;
  Movie movie = nullptr;
  ASSERT_EQ(CreateStorage(path, 0, &dh, &movie), noErr);
  Track track = NewMovieTrack(movie, kWidth << 16, kHeight << 16, 0);
  Media media = NewTrackMedia(track, VideoMediaType, 600, nullptr, 0);
  ImageDescriptionHandle desc = ImageDesc();
  for (const std::string& file : files) {
    Handle fileRef = Ref(file);
    int16_t index = 0;
    ASSERT_EQ(AddMediaDataRef(media, &index, fileRef, AliasDataHandlerSubType), noErr);
    DisposeHandle(fileRef);
    // The description says which file a sample is in, so the index has to be set before the sample
    // is added. The two indexes also make two descriptions, which is why two are counted after
    // reopening.
    VyxImageDesc(desc)->dataRefIndex = index;
    // Records an offset of 100, a size and a duration of 20. No frame data is handed over.
    ASSERT_EQ(AddMediaSampleReference(media, 100, kFrameBytes, 20, desc, 1, 0, nullptr), noErr);
  }
  DisposeHandle(desc);
  ASSERT_EQ(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), 0x10000), noErr);
  ASSERT_EQ(AddMovieToStorage(movie, dh), noErr);
  CloseMovieStorage(dh);
  DisposeMovie(movie);

  movie = Open(path);
  ASSERT_NE(movie, nullptr);
  media = GetTrackMedia(GetMovieIndTrack(movie, 1));
  EXPECT_EQ(GetMediaSampleDescriptionCount(media), 2);
  Handle data = NewHandle(0);
  for (int i = 0; i < 2; ++i) {
    // Sample i starts at 20 * i in the media's time. Reading it takes the bytes from the file that
    // the sample's description refers to.
    ASSERT_EQ(GetMediaSample(media, data, 0, nullptr, 20 * i, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr),
              noErr);
    EXPECT_EQ(std::vector<uint8_t>(data->data, data->data + data->size), Frame(40 + i));
    int16_t refIndex = 0;
    int64_t offset = -1;
    // Sample numbers count from 1, unlike i.
    ASSERT_EQ(VyxGetMediaSampleReference(media, i + 1, &refIndex, &offset, nullptr), noErr);
    EXPECT_EQ(offset, 100);
    Handle h = nullptr;
    OSType type = 0;
    ASSERT_EQ(GetMediaDataRef(media, refIndex, &h, &type, nullptr), noErr);
    char p[4096];
    ASSERT_TRUE(VyxDataReferencePath(h, type, p, sizeof p));
    EXPECT_TRUE(VyxMovieUsesFile(movie, files[size_t(i)].c_str()));
    // GetMediaDataRef gives the caller a handle to dispose of.
    DisposeHandle(h);
  }
  DisposeHandle(data);
  // The movie file holds no frame data: only references.
  EXPECT_LT(ReadFile(path).size(), 2000u);
  DisposeMovie(movie);
}

// A reference save or a flatten never replaces the movie's own file or a
// file its samples are in.
TEST(Movies, SavingOverTheMoviesOwnOrReferencedFilesIsRefused) {
  const std::string source = Folder() + "/source.mov";
  Spec spec;
  spec.frames = 10;
  ASSERT_EQ(MakeMovie(source, spec), noErr);
  const std::vector<uint8_t> original = ReadFile(source);
  // The inode taken here shows later whether the file was replaced, even by one with the same
  // contents.
  struct stat st0;
  ASSERT_EQ(stat(source.c_str(), &st0), 0);
  Movie movie = Open(source);
  ASSERT_NE(movie, nullptr);

  // The same file under another name.
  const std::string link = Folder() + "/source-link.mov";
  // A hard link has another path but the same inode, so comparing names alone would not recognise
  // the open movie's file.
  ASSERT_EQ(::link(source.c_str(), link.c_str()), 0);
  for (const std::string& target : {source, link}) {
    DataHandler dh = nullptr;
    Movie made = nullptr;
    // The helper asks for the current file to be deleted, so the refusal has to come before the
    // deletion.
    EXPECT_EQ(CreateStorage(target, 0, &dh, &made), fBsyErr) << target;
    EXPECT_EQ(dh, nullptr);
    // Flattening onto the file would overwrite the samples it is reading, and is refused with the
    // same error.
    EXPECT_EQ(Flatten(movie, target), nullptr) << target;
    EXPECT_EQ(GetMoviesError(), fBsyErr);
  }
  EXPECT_EQ(ReadFile(source), original);
  struct stat st1;
  ASSERT_EQ(stat(source.c_str(), &st1), 0);
  EXPECT_EQ(st1.st_ino, st0.st_ino);

  // Once the movie is closed the file may be replaced.
  DisposeMovie(movie);
  DataHandler dh = nullptr;
  Movie made = nullptr;
  EXPECT_EQ(CreateStorage(source, 0, &dh, &made), noErr);
  CloseMovieStorage(dh);
  DisposeMovie(made);
}

TEST(Movies, ReferenceSaveKeepsSamplesInTheOriginalFile) {
  const std::string source = Folder() + "/refsave-src.mov";
  Spec spec;
  spec.frames = 20;
  ASSERT_EQ(MakeMovie(source, spec), noErr);
  Movie movie = Open(source);
  ASSERT_NE(movie, nullptr);
  // Removes the first 5 frames, leaving 1500 of 2000 units.
  DeleteMovieSegment(movie, 0, 500);
  const std::string saved = Folder() + "/refsave.mov";
  DataHandler dh = nullptr;
  // Only the storage is wanted, as the movie already exists, so no movie pointer is passed.
  ASSERT_EQ(CreateStorage(saved, createMovieFileDontCreateMovie, &dh, nullptr), noErr);
  ASSERT_EQ(AddMovieToStorage(movie, dh), noErr);
  CloseMovieStorage(dh);
  DisposeMovie(movie);
  // The 20 frames alone take 5120 bytes, so a file below 2000 cannot contain them.
  EXPECT_LT(ReadFile(saved).size(), 2000u);
  movie = Open(saved);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(GetMovieDuration(movie), 1500);
  EXPECT_TRUE(VyxMovieUsesFile(movie, source.c_str()));
  DisposeMovie(movie);
}

// Times of a movie whose media (scale 2997, frames of 100) plays in a
// movie of scale 600, with an empty edit of 60 first.
TEST(Movies, InterestingTimesAndMediaTimesFollowTheEdits) {
  Movie movie = NewMovie(0);
  Track track = NewMovieTrack(movie, kWidth << 16, kHeight << 16, 0);
  Media media = NewTrackMedia(track, VideoMediaType, 2997, nullptr, 0);
  ImageDescriptionHandle desc = ImageDesc();
  const std::vector<uint8_t> f = Frame(0);
  Handle data = nullptr;
  PtrToHand(f.data(), &data, Size(f.size()));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(AddMediaSample(media, data, 0, f.size(), 100, desc, 1, 0, nullptr), noErr);
  DisposeHandle(data);
  DisposeHandle(desc);
  // Goes in before the media, so the video starts at movie time 60.
  ASSERT_EQ(InsertEmptyTrackSegment(track, 0, 60), noErr);
  ASSERT_EQ(InsertMediaIntoTrack(track, 60, 0, 1000, 0x10000), noErr);
  // 1000 media units are 200.2 movie units, cut to 200, which makes 260 in all.
  EXPECT_EQ(GetMovieDuration(movie), 60 + 1000 * 600 / 2997);

  struct TimeCase {
    // Conversion rounds down: movie time 80 is 20 units into the media, 20 * 2997 / 600 = 99.9,
    // hence 99. Times in the empty edit and at or after the end give -1.
    TimeValue movieTime, mediaTime;
  } times[] = {{0, -1}, {59, -1}, {60, 0}, {80, 99}, {81, 104}, {259, 994}, {260, -1}};
  for (const TimeCase& c : times) EXPECT_EQ(TrackTimeToMediaTime(c.movieTime, track), c.mediaTime) << c.movieTime;

  const OSType visual = VisualMediaCharacteristic;
  // The second frame starts at media time 100, which is 20.02 movie units in. Rounded up that is
  // 81, as at 80 the first frame is still showing. A negative rate searches backwards, and without
  // the edge flag a frame starting at the given time does not count.
  struct NextCase {
    int16_t flags;
    TimeValue from;
    Fixed rate;
    TimeValue found;
  } cases[] = {
      {nextTimeMediaSample | nextTimeEdgeOK, 0, 0x10000, 60},   // first frame after the empty edit
      {nextTimeMediaSample | nextTimeEdgeOK, 60, 0x10000, 60},  // edge accepted
      {nextTimeMediaSample, 60, 0x10000, 81},                   // 100 media units later, rounded up
      {nextTimeMediaSample, 81, 0x10000, 101},
      {nextTimeMediaSample | nextTimeEdgeOK, 90, -0x10000, 81},  // start of the frame showing
      {nextTimeMediaSample | nextTimeEdgeOK, 81, -0x10000, 81},
      {nextTimeMediaSample, 81, -0x10000, 60},
      {nextTimeMediaSample | nextTimeEdgeOK, 30, -0x10000, -1},  // nothing shows before 60
      {nextTimeMediaSample, 250, 0x10000, -1},                   // past the last frame start
  };
  for (const NextCase& c : cases) {
    // The starting value -2 tells an untouched result from the -1 that means nothing was found.
    TimeValue found = -2, duration = -2;
    GetMovieNextInterestingTime(movie, c.flags, 1, &visual, c.from, c.rate, &found, &duration);
    EXPECT_EQ(found, c.found) << c.from << " " << c.rate << " " << c.flags;
  }
  TimeValue sound = -2;
  const OSType ears = SoundMediaType;
  // The movie has no sound track, so nothing is found.
  GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeEdgeOK, 1, &ears, 0, 0x10000, &sound, nullptr);
  EXPECT_EQ(sound, -1);
  DisposeMovie(movie);
}

TEST(Movies, TimecodeFramesAndTextFollowTheDefinition) {
  Movie movie = NewMovie(0);
  Track track = NewMovieTrack(movie, 0, 0, 0);
  Media media = NewTrackMedia(track, TimeCodeMediaType, 3000, nullptr, 0);
  MediaHandler mh = GetMediaHandler(media);
  // Drop-frame skips labels, not frames: at 30 a second, ;00 and ;01 are left out each minute
  // except every tenth. Frame 1800 thus reads 00:01:00;02, and ten minutes take 18000 - 18 = 17982
  // frames. At 60 a second four labels are skipped.
  struct Case {
    int fps;
    bool drop;
    long frame;
    const char* text;
  } cases[] = {
      {30, true, 1800, "00:01:00;02"},      {30, true, 17982, "00:10:00;00"}, {30, true, 1799, "00:00:59;29"},
      {30, false, 1800, "00:01:00:00"},     {25, false, 90000, "01:00:00:00"}, {25, false, 25 * 86400, "00:00:00:00"},
      {60, true, 3600, "00:01:00;04"},      {24, false, 24 * 3661 + 5, "01:01:01:05"},
  };
  for (const Case& c : cases) {
    // 3000 divides evenly by each rate used, for instance into 120 units a frame at 25 and 125 at
    // 24.
    TimeCodeDef def{tc24HourMax | (c.drop ? tcDropFrame : 0), 3000, 3000 / c.fps, uint8_t(c.fps), 0};
    TimeCodeRecord rec;
    ASSERT_EQ(TCFrameNumberToTimeCode(mh, c.frame, &def, &rec), noErr);
    Str255 text;
    ASSERT_EQ(TCTimeCodeToString(mh, &def, &rec, text), noErr);
    // A Str255 keeps its length in the first byte, and the characters start at index 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text) << c.frame;
    long back = -1;
    ASSERT_EQ(TCTimeCodeToFrameNumber(mh, &def, &rec, &back), noErr);
    // With the 24-hour flag the count wraps after a day: 25 * 86400 frames read as 00:00:00:00 and
    // come back as 0.
    EXPECT_EQ(back, c.frame % (long(c.fps) * 86400)) << c.text;
  }
  TimeCodeDef def{0, 3000, 100, 30, 0};
  TimeCodeRecord rec;
  // This definition does not allow negative times, so frame -5 is refused.
  EXPECT_EQ(TCFrameNumberToTimeCode(mh, -5, &def, &rec), invalidTime);
  EXPECT_EQ(TCFrameNumberToTimeCode(GetMediaHandler(nullptr), 5, &def, &rec), invalidHandler);
  long flags = 0;
  TCGetTimeCodeFlags(mh, &flags);
  EXPECT_EQ(flags, tcdfShowTimeCode);
  // The last argument is a mask of the flags to change, and the one before it holds their new
  // values. Here the show flag is turned off.
  TCSetTimeCodeFlags(mh, 0, tcdfShowTimeCode);
  TCGetTimeCodeFlags(mh, &flags);
  EXPECT_EQ(flags, 0);
  DisposeMovie(movie);
}

TEST(Movies, MovieHandleRoundTripAndSelectionAndBox) {
  const std::string path = Folder() + "/box.mov";
  Spec spec;
  spec.frames = 5;
  ASSERT_EQ(MakeMovie(path, spec), noErr);
  Movie movie = Open(path);
  ASSERT_NE(movie, nullptr);
  Rect box;
  GetMovieBox(movie, &box);
  EXPECT_EQ(box.right, kWidth);
  EXPECT_EQ(box.bottom, kHeight);
  // A Rect lists top, left, bottom, right, so the height comes before the width.
  const Rect half{0, 0, kHeight / 2, kWidth / 2};
  SetMovieBox(movie, &half);
  SetMovieSelection(movie, 100, 200);
  Handle h = NewHandle(0);
  // The box and the selection were changed only in memory, so finding them in the second movie
  // shows that the handle carries them.
  ASSERT_EQ(PutMovieIntoHandle(movie, h), noErr);
  Movie again = nullptr;
  ASSERT_EQ(NewMovieFromHandle(&again, h, 0, nullptr), noErr);
  GetMovieBox(again, &box);
  EXPECT_EQ(box.right, kWidth / 2);
  EXPECT_EQ(box.bottom, kHeight / 2);
  TimeValue start = 0, duration = 0;
  GetMovieSelection(again, &start, &duration);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(duration, 200);
  EXPECT_EQ(GetMovieDuration(again), GetMovieDuration(movie));
  // The two movies are independent and are disposed of separately.
  DisposeMovie(again);
  DisposeHandle(h);
  DisposeMovie(movie);
}

TEST(Movies, MoviesThatFfmpegWritesOpenInTheReader) {
  const std::string path = Folder() + "/ffmpeg.mov";
  Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=16x8:rate=25 -f lavfi -i sine=r=8000 -t 0.2 -c:v rawvideo "
      "-pix_fmt uyvy422 -c:a pcm_s16le -timecode 01:00:00:10 '" + path + "' 2>&1");
  const std::vector<uint8_t> frames = FfmpegFrames(path);
  // 0.2 seconds at 25 frames a second is 5 frames. Checking it here also stops the test early if
  // ffmpeg produced nothing.
  ASSERT_EQ(frames.size(), 5 * kFrameBytes);
  const std::string pcmPath = Folder() + "/ffmpeg.pcm";
  // The sound is extracted as raw bytes too, to be compared with what the reader returns.
  Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a -c copy -f s16le '" + pcmPath + "' 2>&1");
  const std::vector<uint8_t> pcm = ReadFile(pcmPath);
  ASSERT_FALSE(pcm.empty());

  Movie movie = Open(path);
  ASSERT_NE(movie, nullptr);
  Media video = GetTrackMedia(GetMovieIndTrackType(movie, 1, VideoMediaType, 0));
  Media sound = GetTrackMedia(GetMovieIndTrackType(movie, 1, SoundMediaType, 0));
  Media tc = GetTrackMedia(GetMovieIndTrackType(movie, 1, TimeCodeMediaType, 0));
  ASSERT_NE(video, nullptr);
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(tc, nullptr);
  ASSERT_EQ(GetMediaSampleCount(video), 5);
  Handle data = NewHandle(0);
  std::vector<uint8_t> read;
  for (long n = 1; n <= 5; ++n) {
    TimeValue at = -1;
    // Turns a sample number, counted from 1, into the time that GetMediaSample expects.
    SampleNumToMediaTime(video, n, &at, nullptr);
    ASSERT_EQ(GetMediaSample(video, data, 0, nullptr, at, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr),
              noErr);
    read.insert(read.end(), data->data, data->data + data->size);
  }
  EXPECT_EQ(read, frames);

  SoundDescriptionHandle desc = NewHandle(0);
  GetMediaSampleDescription(sound, 1, desc);
  EXPECT_EQ(reinterpret_cast<SoundDescription*>(desc->data)->sampleRate, 8000u << 16);
  DisposeHandle(desc);
  // The sound samples, chunk by chunk.
  read.clear();
  // Each call may return fewer samples than the limit of 1 << 20, so the loop continues from the
  // returned start plus the number received. This counts one unit of media time for each sample.
  for (TimeValue at = 0; at < GetMediaDuration(sound);) {
    long got = 0;
    TimeValue start = 0;
    ASSERT_EQ(GetMediaSample(sound, data, 0, nullptr, at, &start, nullptr, nullptr, nullptr, 1 << 20, &got, nullptr),
              noErr);
    read.insert(read.end(), data->data, data->data + data->size);
    at = start + TimeValue(got);
  }
  EXPECT_EQ(read, pcm);

  TimeCodeDef def;
  TimeCodeRecord rec;
  // The frame number and source are not wanted, so null is passed for them.
  ASSERT_EQ(TCGetTimeCodeAtTime(GetMediaHandler(tc), 0, nullptr, &def, &rec, nullptr), noErr);
  Str255 text;
  TCTimeCodeToString(GetMediaHandler(tc), &def, &rec, text);
  // Time 0 must show the timecode that ffmpeg was told to start with.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "01:00:00:10");
  DisposeHandle(data);
  DisposeMovie(movie);
}
