// Movie files: opening, creating, storing, updating in place and flattening.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "moviemodel.h"

using namespace vyxmov;

namespace vyxmov {
// Defined outside this block. The code below uses an empty result as the sign that the reference
// names no usable path, and every caller turns that into invalidDataRef.
std::string RefPath(Handle dataRef, OSType type);
// Takes the media by non-const reference and returns a 1-based position: callers store the result
// in a chunk's desc and later read descs[desc - 1].
long DescriptionIndex(MediaRecord& media, const std::vector<uint8_t>& d);
bool LoadBytes(const MediaRecord& media, const Chunk& chunk, int64_t offset, uint8_t* out, size_t size);
std::vector<Movie> LiveMovieList();
}  // namespace vyxmov

namespace {

constexpr OSType Fcc(const char (&s)[5]) { return VyxFourCC(s); }
// Size of the long atom header: a 32-bit size field, the type and a 64-bit size, 4 + 4 + 8 bytes.
constexpr int64_t kMdatHeader = 16;
// 512 MiB, the largest movie atom body that is read into memory. The size comes from the file, so
// it is checked before the buffer is allocated.
constexpr uint64_t kMaxMovieAtom = 512ull << 20;

// pwrite may store fewer bytes than asked, so the loop goes on from what is done until the whole
// range is written. It takes an explicit position and leaves the descriptor's own file offset
// alone. A size of 0 succeeds without a call.
bool WriteAt(int fd, const void* data, size_t size, int64_t at) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, p + done, size - done, off_t(at + int64_t(done)));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Counterpart of WriteAt: true only when the full range was read. Reaching the end of the file
// early gives n == 0 and counts as failure, so callers never use a half-filled buffer.
bool ReadAt(int fd, void* data, size_t size, int64_t at) {
  uint8_t* p = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, p + done, size - done, off_t(at + int64_t(done)));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::vector<uint8_t> FileType() {
  std::vector<uint8_t> o;
  // The atom's own length: five 32-bit fields, 5 * 4 = 20 bytes. Callers use the vector's size to
  // place what follows.
  Put32(o, 20);
  Put32(o, Fcc("ftyp"));
  Put32(o, Fcc("qt  "));
  Put32(o, 0x20050300);
  Put32(o, Fcc("qt  "));
  return o;
}

// The size argument counts the 16 header bytes too, so an empty mdat is written with size 16.
std::vector<uint8_t> MdatHeader(uint64_t size) {
  std::vector<uint8_t> o;
  // A 32-bit size of 1 means that the real size follows the type as 64 bits. Using this form from
  // the start keeps the header at 16 bytes, so it can be rewritten in place however large the data
  // grows.
  Put32(o, 1);
  Put32(o, Fcc("mdat"));
  Put64(o, size);
  return o;
}

// Compares device and inode as well as text, so two spellings of a path, or two links to one file,
// count as the same file. Equal strings match even when the file doesn't exist; an empty path
// matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A live movie has this file as its own or refers to it.
bool FileInUse(const std::string& path) {
  for (Movie m : LiveMovieList())
    if (VyxMovieUsesFile(m, path.c_str())) return true;
  return false;
}

// Opens a new mdat at the end of the storage unless one is already open. mdatStart is the position
// of the open mdat's header, and a negative value means none is open. The header first claims only
// its own 16 bytes; CloseMdat writes the final size.
bool EnsureMdat(DataHandlerRecord& dh) {
  if (dh.mdatStart >= 0) return true;
  const std::vector<uint8_t> h = MdatHeader(kMdatHeader);
  if (!WriteAt(dh.fd, h.data(), h.size(), dh.end)) return false;
  dh.mdatStart = dh.end;
  dh.end += kMdatHeader;
  return true;
}

// Rewrites the header of the open mdat so that it covers everything up to dh.end. With mdatStart
// 20 and end 1036 the size written is 1016. This has to run before anything other than sample data
// is appended, or the mdat would swallow it. With no mdat open it does nothing and succeeds.
bool CloseMdat(DataHandlerRecord& dh) {
  if (dh.mdatStart < 0) return true;
  const std::vector<uint8_t> h = MdatHeader(uint64_t(dh.end - dh.mdatStart));
  const bool ok = WriteAt(dh.fd, h.data(), h.size(), dh.mdatStart);
  // From here on the next sample data starts a fresh mdat at dh.end, behind whatever was appended
  // in between.
  dh.mdatStart = -1;
  return ok;
}

// The data reference of a media for a path (added when missing).
int RefIndexFor(MediaRecord& media, const std::string& path) {
  // Data reference numbers are 1-based, hence i + 1 here and dataRefs[dataRef - 1] when looking
  // one up. Paths are compared as text.
  for (size_t i = 0; i < media.dataRefs.size(); ++i)
    if (media.dataRefs[i].path == path) return int(i + 1);
  media.dataRefs.push_back(DataRef{AliasDataHandlerSubType, path, {}});
  return int(media.dataRefs.size());
}

// Moves the samples waiting in memory into the storage's file.
bool FlushPending(Movie movie, DataHandlerRecord& dh) {
  for (auto& t : movie->tracks) {
    if (!t->media) continue;
    MediaRecord& media = *t->media;
    SampleTable& table = media.table;
    bool any = false;
    for (const Chunk& c : table.chunks) any = any || c.pending;
    // Leaving early keeps a media without waiting samples from gaining a data reference to this
    // file that nothing uses.
    if (!any) continue;
    // Must come before the loop takes a reference into dataRefs: adding an entry can reallocate
    // the vector and would leave that reference dangling.
    const int target = RefIndexFor(media, dh.path);
    for (Chunk& c : table.chunks) {
      if (!c.pending) continue;
      const DataRef& ref = media.dataRefs[c.dataRef - 1];
      int64_t bytes = 0;
      for (uint32_t i = c.firstSample; i < c.firstSample + c.count; ++i) bytes += table.SizeOf(i);
      // While a chunk is pending, its offsets count from the start of the reference's pending
      // buffer, not from the start of a file.
      const int64_t from = table.OffsetOf(c.firstSample);
      // The samples of a chunk lie back to back, so one range check covers the whole copy.
      if (from < 0 || uint64_t(from + bytes) > ref.pending.size()) return false;
      if (!EnsureMdat(dh) || !WriteAt(dh.fd, ref.pending.data() + from, size_t(bytes), dh.end)) return false;
      // Turns buffer offsets into file offsets. A chunk at 100 in the buffer that lands at 1036 in
      // the file gets a shift of 936, added to the chunk and to its samples. It is taken before
      // dh.end moves on.
      const int64_t shift = dh.end - from;
      dh.end += bytes;
      // With a constant sample size only the chunk's offset needs moving; otherwise each sample
      // has an entry of its own in offsets, which must move along with the chunk.
      if (!table.constantSize)
        for (uint32_t i = c.firstSample; i < c.firstSample + c.count; ++i) table.offsets[i] += shift;
      c.offset += shift;
      c.pending = false;
      if (c.dataRef != target) {
        // The sample description holds a data reference index too, as 16 bits at byte 14, so a
        // chunk that changes file needs a description naming the new reference. The work is done
        // on a copy, because other chunks may still use the old description.
        std::vector<uint8_t> desc = media.descs[c.desc - 1];
        const int16_t index = int16_t(target);
        memcpy(desc.data() + 14, &index, 2);
        c.desc = uint16_t(DescriptionIndex(media, desc));
        c.dataRef = uint16_t(target);
      }
    }
    // Cleared only after every chunk of the media has been moved, since the chunks read from these
    // buffers. On a failure above, the buffers stay and the chunks not yet moved remain pending.
    for (DataRef& ref : media.dataRefs) ref.pending.clear();
  }
  return true;
}

OSErr WriteMovie(Movie movie, DataHandlerRecord& dh) {
  // The order matters: flushing settles the final sample offsets, closing the mdat fixes its size,
  // and only then can the movie atom be built from those offsets and appended behind the data.
  if (!FlushPending(movie, dh) || !CloseMdat(dh)) return writErr;
  const std::vector<uint8_t> moov = WriteMovieAtom(*movie, dh.path);
  if (!WriteAt(dh.fd, moov.data(), moov.size(), dh.end)) return writErr;
  const int64_t at = dh.end;
  dh.end += int64_t(moov.size());
  // Only a movie that belongs to this very file has an old atom here to retire. When a movie is
  // added to some other file, its moovOffset still describes its own file and must not change.
  if (movie->hasDefault && SameFile(movie->defaultRef.path, dh.path)) {
    // The old movie atom becomes free space once the new one is written.
    if (movie->moovOffset >= 0 && movie->moovOffset != at) {
      uint8_t type[4] = {'f', 'r', 'e', 'e'};
      uint8_t old[4];
      // Bytes 4 to 7 of an atom are its type. Changing only these leaves the size intact, so a
      // reader steps over the old atom. FindMovieAtom returns the first moov it meets, so an old
      // one left in place would hide the new one. The type is read back first so that nothing but
      // a movie atom is overwritten.
      if (ReadAt(dh.fd, old, 4, movie->moovOffset + 4) && memcmp(old, "moov", 4) == 0)
        WriteAt(dh.fd, type, 4, movie->moovOffset + 4);
    }
    movie->moovOffset = at;
    movie->moovSize = int64_t(moov.size());
  }
  fsync(dh.fd);
  return noErr;
}

// The movie atom's place in a file, or -1.
int64_t FindMovieAtom(int fd, int64_t fileSize, uint64_t* bodySize, int64_t* bodyAt) {
  // Walks the top-level atoms from the start of the file. An ftyp of 20 bytes followed by an mdat
  // of 1016 bytes leads to the next atom at 1036. Fewer than 8 bytes left at the end stop the
  // search.
  int64_t at = 0;
  while (fileSize - at >= 8) {
    uint8_t h[16];
    if (!ReadAt(fd, h, 8, at)) return -1;
    uint64_t size = Get32(h);
    const OSType type = Get32(h + 4);
    int64_t header = 8;
    // Size 1 puts the real size in the 8 bytes after the type; size 0 means the atom runs to the
    // end of the file.
    if (size == 1) {
      if (fileSize - at < 16 || !ReadAt(fd, h + 8, 8, at + 8)) return -1;
      size = (uint64_t(Get32(h + 8)) << 32) | Get32(h + 12);
      header = 16;
    } else if (size == 0) {
      size = uint64_t(fileSize - at);
    }
    // Rejects atoms smaller than their header or reaching past the file. It also ensures that each
    // step moves forward by at least 8 bytes, so the loop ends.
    if (size < uint64_t(header) || size > uint64_t(fileSize - at)) return -1;
    if (type == Fcc("moov")) {
      *bodySize = size - uint64_t(header);
      *bodyAt = at + header;
      return at;
    }
    at += int64_t(size);
  }
  return -1;
}

}  // namespace

namespace vyxmov {
void RegisterMovie(Movie m);
}

OSErr NewMovieFromDataRef(Movie* movie, int16_t, int16_t* id, Handle dataRef, OSType dataRefType) {
  if (movie) *movie = nullptr;
  if (id) *id = 0;
  if (movie == nullptr) return Fail(paramErr);
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) return Fail(invalidDataRef);
  struct stat named;
  if (stat(path.c_str(), &named) != 0) return Fail(fnfErr);
  // Checked before opening, because opening a pipe or a device can block or have side effects.
  // O_NONBLOCK and the fstat below cover a path that changes between the two calls.
  if (!S_ISREG(named.st_mode)) return Fail(noMovieFound);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Fail(fnfErr);
  struct stat st;
  uint64_t bodySize = 0;
  int64_t bodyAt = 0;
  int64_t moovAt = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) moovAt = FindMovieAtom(fd, st.st_size, &bodySize, &bodyAt);
  if (moovAt < 0 || bodySize > kMaxMovieAtom) {
    close(fd);
    return Fail(moovAt < 0 ? OSErr(noMovieFound) : OSErr(badPublicMovieAtom));
  }
  std::vector<uint8_t> body(static_cast<size_t>(bodySize));
  const bool read = ReadAt(fd, body.data(), body.size(), bodyAt);
  close(fd);
  if (!read) return Fail(readErr);
  Movie m = NewMovie(0);
  // The parser gets the body without its atom header, together with the path of the file it came
  // from.
  if (!ParseMovieAtom(body.data(), body.size(), path, *m)) {
    DisposeMovie(m);
    return Fail(badPublicMovieAtom);
  }
  m->hasDefault = true;
  m->defaultRef = DataRef{AliasDataHandlerSubType, path, {}};
  m->moovOffset = moovAt;
  // bodySize leaves out the header, so its 8 or 16 bytes (bodyAt - moovAt) are added back to give
  // the whole atom's size, as WriteMovie also stores it.
  m->moovSize = int64_t(bodySize) + (bodyAt - moovAt);
  m->changed = false;
  *movie = m;
  return Fail(noErr);
}

OSErr PutMovieIntoHandle(Movie movie, Handle h) {
  if (movie == nullptr || h == nullptr) return Fail(paramErr);
  const std::vector<uint8_t> moov = WriteMovieAtom(*movie, movie->hasDefault ? movie->defaultRef.path : std::string());
  SetHandleSize(h, Size(moov.size()));
  // The size is read back to detect a failed resize before anything is copied into the handle.
  if (GetHandleSize(h) != Size(moov.size())) return Fail(memFullErr);
  memcpy(h->data, moov.data(), moov.size());
  return Fail(noErr);
}

OSErr NewMovieFromHandle(Movie* movie, Handle h, int16_t, Boolean* dataRefWasChanged) {
  if (movie) *movie = nullptr;
  if (dataRefWasChanged) *dataRefWasChanged = false;
  // 8 bytes are the least that can hold an atom's size and type, which are read next.
  if (movie == nullptr || h == nullptr || h->size < 8) return Fail(paramErr);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(h->data);
  const uint32_t size = Get32(p);
  // Only the 32-bit size form is accepted here: the special sizes 0 and 1 fall under size < 8. The
  // handle may be larger than the atom, and the bytes after it are ignored.
  if (Get32(p + 4) != Fcc("moov") || size < 8 || size > uint64_t(h->size)) return Fail(badPublicMovieAtom);
  Movie m = NewMovie(0);
  // A handle has no file behind it, so the path is empty, and unlike a movie opened from a file
  // this one gets no default data reference.
  if (!ParseMovieAtom(p + 8, size - 8, std::string(), *m)) {
    DisposeMovie(m);
    return Fail(badPublicMovieAtom);
  }
  m->changed = false;
  *movie = m;
  return Fail(noErr);
}

// True when the file is the movie's default one or is named by a data reference of one of its
// media. Files are matched by device and inode, so a path that doesn't exist is never in use.
bool VyxMovieUsesFile(Movie movie, const char* path) {
  if (movie == nullptr || path == nullptr) return false;
  struct stat st;
  if (stat(path, &st) != 0) return false;
  auto same = [&](const std::string& other) {
    struct stat so;
    return !other.empty() && stat(other.c_str(), &so) == 0 && so.st_dev == st.st_dev && so.st_ino == st.st_ino;
  };
  if (movie->hasDefault && same(movie->defaultRef.path)) return true;
  for (const auto& t : movie->tracks) {
    if (!t->media) continue;
    for (const DataRef& ref : t->media->dataRefs)
      if (same(ref.path)) return true;
  }
  return false;
}

OSErr CreateMovieStorage(Handle dataRef, OSType dataRefType, OSType, int32_t, uint32_t createMovieFileFlags,
                         DataHandler* outDataHandler, Movie* newmovie) {
  if (outDataHandler) *outDataHandler = nullptr;
  if (newmovie) *newmovie = nullptr;
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) return Fail(invalidDataRef);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Fail(paramErr);
    // An existing file is replaced only when the caller asks for it with the flag. All these
    // checks come before the open below, whose O_TRUNC empties the file at once.
    if (!(createMovieFileFlags & createMovieFileDeleteCurFile)) return Fail(dupFNErr);
    // Replacing a file that an open movie plays from would destroy its media.
    if (FileInUse(path)) return Fail(fBsyErr);
  }
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(errno == ENOENT ? OSErr(dirNFErr) : OSErr(wrPermErr));
  auto* dh = new DataHandlerRecord;
  dh->fd = fd;
  dh->path = path;
  dh->writable = true;
  const std::vector<uint8_t> ftyp = FileType();
  const std::vector<uint8_t> mdat = MdatHeader(kMdatHeader);
  if (!WriteAt(fd, ftyp.data(), ftyp.size(), 0) || !WriteAt(fd, mdat.data(), mdat.size(), int64_t(ftyp.size()))) {
    close(fd);
    delete dh;
    return Fail(writErr);
  }
  // The file now holds 20 bytes of ftyp and an empty mdat of 16, so the mdat starts at 20 and the
  // first sample will be written at 36.
  dh->mdatStart = int64_t(ftyp.size());
  dh->end = dh->mdatStart + kMdatHeader;
  // The movie is made only if the caller passed a place for it and didn't forbid it. Movie and
  // storage then point at each other; CloseMovieStorage undoes the movie's side.
  if (!(createMovieFileFlags & createMovieFileDontCreateMovie) && newmovie) {
    Movie m = NewMovie(0);
    m->hasDefault = true;
    m->defaultRef = DataRef{AliasDataHandlerSubType, path, {}};
    m->storage = dh;
    dh->movie = m;
    *newmovie = m;
  }
  if (outDataHandler) *outDataHandler = dh;
  else {
    // Without a handler the storage closes when its movie is stored.
    CloseMdat(*dh);
  }
  return Fail(noErr);
}

OSErr OpenMovieStorage(Handle dataRef, OSType dataRefType, long flags, DataHandler* outDataHandler) {
  if (outDataHandler) *outDataHandler = nullptr;
  if (outDataHandler == nullptr) return Fail(paramErr);
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) return Fail(invalidDataRef);
  const bool write = flags & kDataHCanWrite;
  struct stat named;
  if (stat(path.c_str(), &named) != 0) return Fail(fnfErr);
  if (!S_ISREG(named.st_mode)) return Fail(openErr);
  const int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return Fail(errno == ENOENT ? OSErr(fnfErr) : OSErr(wrPermErr));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(openErr);
  }
  auto* dh = new DataHandlerRecord;
  dh->fd = fd;
  dh->path = path;
  dh->writable = write;
  // Appending starts at the present end of the file, so existing media data and the old movie atom
  // are not overwritten by new data.
  dh->end = st.st_size;
  *outDataHandler = dh;
  return Fail(noErr);
}

// Closes the open mdat, detaches the movie, closes the descriptor and frees the record, which the
// caller must not use again. This happens even if the mdat header can't be written; the error is
// then reported after the clean-up. The movie itself is not stored here.
OSErr CloseMovieStorage(DataHandler dh) {
  if (dh == nullptr) return Fail(paramErr);
  OSErr e = noErr;
  if (dh->writable && !CloseMdat(*dh)) e = writErr;
  // The movie may outlive its storage, so its pointer is cleared before the record goes. The
  // comparison leaves a movie alone that has since been given another storage.
  if (dh->movie && dh->movie->storage == dh) dh->movie->storage = nullptr;
  if (dh->fd >= 0) close(dh->fd);
  delete dh;
  return Fail(e);
}

OSErr DeleteMovieStorage(Handle dataRef, OSType dataRefType) {
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) return Fail(invalidDataRef);
  // A file that an open movie plays from is refused with fBsyErr, as it is when creating or
  // flattening over it.
  if (FileInUse(path)) return Fail(fBsyErr);
  return Fail(unlink(path.c_str()) == 0 ? OSErr(noErr) : OSErr(fnfErr));
}

OSErr AddMovieToStorage(Movie movie, DataHandler dh) {
  if (movie == nullptr) return Fail(invalidMovie);
  if (dh == nullptr || !dh->writable) return Fail(dataNotOpenForWrite);
  return Fail(WriteMovie(movie, *dh));
}

// Does the same as AddMovieToStorage. Whether an older atom is retired is decided in WriteMovie,
// by whether the storage is the movie's own file.
OSErr UpdateMovieInStorage(Movie movie, DataHandler dh) {
  if (movie == nullptr) return Fail(invalidMovie);
  if (dh == nullptr || !dh->writable) return Fail(dataNotOpenForWrite);
  return Fail(WriteMovie(movie, *dh));
}

// --- Flattening --------------------------------------------------------------------------------

namespace {

// One continuous run of source bytes to copy. The jobs are written in list order without gaps, so
// their order must match the growth of cursor in FlattenTrack. The chunk is a copy that tells
// LoadBytes where the source lies; media is borrowed, so the source movie must stay alive until
// the copy is done.
struct CopyJob {
  const MediaRecord* media;
  Chunk chunk;
  int64_t offset;
  int64_t size;
};

// Builds the flat track: the samples each edit plays, in play order, with
// edits into the new media.
void FlattenTrack(const TrackRecord& src, TrackRecord& dst, std::vector<CopyJob>& jobs, int64_t& cursor) {
  const MediaRecord& sm = *src.media;
  MediaRecord& dm = *dst.media;
  const SampleTable& t = sm.table;
  int64_t lastEnd = -1;  // media time in the new media where the previous edit ended
  for (const TrackRecord::Edit& e : src.edits) {
    // An edit that plays nothing becomes an empty edit, marked by media time -1. It keeps its
    // duration, so later edits don't slide forward.
    if (e.mediaTime < 0 || t.count == 0 || e.mediaTime >= t.duration) {
      dst.edits.push_back({e.duration, -1, 0x10000});
      lastEnd = -1;
      continue;
    }
    // The edit's length in media time units. 1200 units at movie scale 600 and rate 0x10000, with
    // a media scale of 30000, give 60000. The product is taken in 128 bits because it can exceed
    // 64, and the minimum of 1 makes even a tiny edit cover a sample.
    const int64_t span = std::max<int64_t>(
        1, static_cast<int64_t>(static_cast<__int128>(e.duration) * sm.scale * e.rate /
                                (int64_t(src.movie->scale) * 65536)));
    const uint32_t first = t.SampleAt(e.mediaTime);
    // The end is exclusive, hence - 1. With samples of 100 units, an edit from 250 with a span of
    // 300 ends at 549 and takes samples 2 to 5.
    uint32_t last = t.SampleAt(std::min(e.mediaTime + span, t.duration) - 1);
    if (last >= t.count) last = t.count - 1;
    const int64_t base = dm.table.duration;
    // Whole samples are copied, so an edit that starts inside one keeps its distance from that
    // sample's start. If the new media already lasts 500 and the edit starts at 250 in a sample
    // beginning at 200, the new start is 550.
    const int64_t start = base + (e.mediaTime - t.TimeOf(first));
    for (uint32_t i = first; i <= last; ++i) {
      const Chunk* c = t.ChunkOf(i);
      if (c == nullptr) break;
      std::vector<uint8_t> desc = sm.descs[c->desc - 1];
      // The flat media has a single data reference, the new file, so every copied description must
      // name index 1, matching where.dataRef.
      const int16_t one = 1;
      memcpy(desc.data() + 14, &one, 2);
      Chunk where;
      where.dataRef = 1;
      where.desc = uint16_t(DescriptionIndex(dm, desc));
      where.offset = cursor;
      const uint32_t size = t.SizeOf(i);
      dm.table.Append(where, 1, nullptr, size, t.DurationOf(i), t.IsSync(i));
      const int64_t from = t.OffsetOf(i);
      // Samples that follow each other in the same source are joined into one job, which turns
      // many small reads into a few large ones. Pending and stored data are kept apart because
      // their offsets count from different places.
      if (!jobs.empty() && jobs.back().media == &sm && jobs.back().chunk.dataRef == c->dataRef &&
          jobs.back().chunk.pending == c->pending && jobs.back().offset + jobs.back().size == from)
        jobs.back().size += size;
      else
        jobs.push_back({&sm, *c, from, size});
      cursor += size;
    }
    // When the previous edit ended exactly where this one begins in the new media, at the same
    // rate, the two become one longer edit. They needn't have been neighbours in the source, since
    // the copying has put their samples side by side.
    if (lastEnd >= 0 && lastEnd == start && dst.edits.back().rate == e.rate && dst.edits.back().mediaTime >= 0)
      dst.edits.back().duration += e.duration;
    else
      dst.edits.push_back({e.duration, start, e.rate});
    lastEnd = start + span;
  }
}

// Turns offsets counted from the start of the data into file offsets. It must be applied exactly
// once, before the final movie atom is built.
void ShiftOffsets(MovieRecord& m, int64_t by) {
  for (auto& t : m.tracks) {
    SampleTable& table = t->media->table;
    for (Chunk& c : table.chunks) c.offset += by;
    for (int64_t& o : table.offsets) o += by;
  }
}

}  // namespace

Movie FlattenMovieDataToDataRef(Movie theMovie, long movieFlattenFlags, Handle dataRef, OSType dataRefType, OSType,
                                int32_t, uint32_t createMovieFileFlags) {
  if (theMovie == nullptr) {
    SetError(invalidMovie);
    return nullptr;
  }
  const std::string path = RefPath(dataRef, dataRefType);
  if (path.empty()) {
    SetError(invalidDataRef);
    return nullptr;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(createMovieFileFlags & createMovieFileDeleteCurFile)) {
      SetError(S_ISREG(st.st_mode) ? OSErr(dupFNErr) : OSErr(paramErr));
      return nullptr;
    }
    // The file is emptied later on, so it must not be a source of this movie or of another live
    // one, or the samples would be lost before they were copied.
    if (VyxMovieUsesFile(theMovie, path.c_str()) || FileInUse(path)) {
      SetError(fBsyErr);
      return nullptr;
    }
  }
  // The flat movie, its samples at offsets from the start of the data.
  std::unique_ptr<MovieRecord> flat(NewMovieRecord());
  flat->scale = theMovie->scale;
  flat->preferredRate = theMovie->preferredRate;
  flat->preferredVolume = theMovie->preferredVolume;
  memcpy(flat->matrix, theMovie->matrix, 36);
  flat->selectionTime = theMovie->selectionTime;
  flat->selectionDuration = theMovie->selectionDuration;
  flat->posterTime = theMovie->posterTime;
  flat->userData = theMovie->userData;
  flat->nextTrackId = theMovie->nextTrackId;
  // One job list and one cursor serve all tracks, so the data of each track follows that of the
  // track before it.
  std::vector<CopyJob> jobs;
  int64_t cursor = 0;
  for (const auto& t : theMovie->tracks) {
    if (!t->media) continue;
    if ((movieFlattenFlags & flattenActiveTracksOnly) && !t->enabled) continue;
    std::unique_ptr<TrackRecord> n = CopyTrackShell(*t, flat.get());
    Media media = NewMediaRecord(n.get(), t->media->type, t->media->scale);
    media->language = t->media->language;
    media->quality = t->media->quality;
    media->handlerName = t->media->handlerName;
    media->userData = t->media->userData;
    // Added before FlattenTrack runs, as the media's reference number 1, which the copied chunks
    // and descriptions refer to.
    media->dataRefs.push_back(DataRef{AliasDataHandlerSubType, path, {}});
    FlattenTrack(*t, *n, jobs, cursor);
    flat->tracks.push_back(std::move(n));
  }
  const bool movieFirst = movieFlattenFlags & flattenForceMovieResourceBeforeMovieData;
  const std::vector<uint8_t> ftyp = FileType();
  int64_t dataStart;
  std::vector<uint8_t> moov;
  if (movieFirst) {
    // Chunk offsets are 64-bit, so the atom's size does not depend on them.
    const size_t moovSize = WriteMovieAtom(*flat, path).size();
    // With an ftyp of 20 bytes and a movie atom of 1000, the data starts at 20 + 1000 + 16 = 1036.
    // When the movie comes last it starts at 36.
    dataStart = int64_t(ftyp.size() + moovSize) + kMdatHeader;
    ShiftOffsets(*flat, dataStart);
    moov = WriteMovieAtom(*flat, path);
  } else {
    dataStart = int64_t(ftyp.size()) + kMdatHeader;
    ShiftOffsets(*flat, dataStart);
    moov = WriteMovieAtom(*flat, path);
  }
  // The target is touched only now, after the tables and the movie atom are complete, so the
  // earlier error returns leave an existing file as it was.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(errno == ENOENT ? OSErr(dirNFErr) : OSErr(wrPermErr));
    return nullptr;
  }
  bool ok = WriteAt(fd, ftyp.data(), ftyp.size(), 0);
  int64_t at = int64_t(ftyp.size());
  if (ok && movieFirst) {
    ok = WriteAt(fd, moov.data(), moov.size(), at);
    at += int64_t(moov.size());
  }
  // The total is already known from cursor, so the header gets its final size at once and needs no
  // later rewrite.
  const std::vector<uint8_t> mdat = MdatHeader(uint64_t(kMdatHeader + cursor));
  ok = ok && WriteAt(fd, mdat.data(), mdat.size(), at);
  at += kMdatHeader;
  std::vector<uint8_t> buffer;
  for (const CopyJob& job : jobs) {
    int64_t done = 0;
    while (ok && done < job.size) {
      // Copies at most 8 MiB at a time to bound the memory used: a job of 20 MiB goes in pieces of
      // 8, 8 and 4.
      const size_t piece = size_t(std::min<int64_t>(job.size - done, 8 << 20));
      buffer.resize(piece);
      ok = LoadBytes(*job.media, job.chunk, job.offset + done, buffer.data(), piece) &&
           WriteAt(fd, buffer.data(), piece, at);
      at += int64_t(piece);
      done += int64_t(piece);
    }
    if (!ok) break;
  }
  // Here at stands just behind the sample data, so the atom lands after the mdat.
  if (ok && !movieFirst) ok = WriteAt(fd, moov.data(), moov.size(), at);
  if (ok) fsync(fd);
  close(fd);
  if (!ok) {
    // Removes the partly written file, so a failed flatten leaves no broken movie behind. A file
    // it was replacing is gone by then as well.
    unlink(path.c_str());
    SetError(writErr);
    return nullptr;
  }
  Movie result = nullptr;
  // The caller gets a new movie read back from the finished file, not the flat record, which is
  // freed on return. The source movie keeps its own tables and references.
  const OSErr e = NewMovieFromDataRef(&result, 0, nullptr, dataRef, dataRefType);
  SetError(e);
  return result;
}
