/*
 * Routes images, audio blocks and ancillary records between a caller and the file modules of one
 * clip. Open gathers the process-wide capability table if needed, then tries the rows for the
 * path's extension until a module opens; Read and Write pick their target from the genre bits
 * worked out there. Movies and stills keep a main module open, while a sequence opens a module and
 * an endpoint for each frame. Set must supply the file record before Open, and an open clip needs
 * Close before it can be opened again. Modules are deleted before the endpoints they are connected
 * to.
 */
#include "streamsclip.h"

#include <dirent.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "streamsaudio.h"
#include "streamsdataancillary.h"
#include "streamsdatavideoimage.h"
#include "streamsdynlibplugin.h"
#include "streamsfileseqmark.h"
#include "streamsregistry.h"
#include "vyxsystemtime.h"
#include "vyxvideoformat.h"

namespace {

// One registered plug-in library and the class id it is found by. AddMediaPlugin cuts an id to the
// 255 characters that fit, and MediaFactory2 compares against the cut form.
struct MediaDllTableEntry {
  StreamsPath path;
  char id[256];
};

// State shared by all clips of the process. The lock guards the table, the gathered flag and the
// plug-in list alike, so code that needs one of them for longer takes a copy and lets go.
struct Caps {
  std::mutex lock;
  StreamsDataMediaFeatures table;
  bool gathered = false;
  std::vector<MediaDllTableEntry> plugins;  // g_dllInfo
};

// The static is built on the first call, and C++ runs that once even if several threads arrive
// together. Callers therefore don't depend on the order in which other static objects are
// initialised.
Caps& TheCaps() {
  static Caps caps;
  return caps;
}

// The file classes the factory creates by name, in the order it compares them.
const char* const kBuiltIn[] = {"StreamsFileMov", "StreamsFileAvi",  "StreamsFileQt",   "StreamsFileDpx",
                                "StreamsFileDng", "StreamsFileTga",  "StreamsFileBmp",  "StreamsFileWav",
                                "StreamsFileScc", "StreamsFileRawV", "StreamsFileRawA", "StreamsFileCin",
                                "StreamsFileMcRef", "StreamsFileRed"};

// Sets the path and one access key, number 2 when write is true and 3 otherwise, so a record made
// here never asks for both directions.
StreamsDataFile FileRecord(const StreamsPath& path, bool write) {
  StreamsDataFile f;
  StreamsPath p = path;
  f.SetType(StreamsDataFile::kPath, p);
  f.SetType(write ? 2 : 3, 1LL);
  return f;
}

// Closes before deleting and nulls the caller's pointer, so a second call does nothing. The answer
// of Close is dropped; ReleaseModules is the one that keeps it.
void Release(StreamsLib*& module) {
  if (module == nullptr) return;
  module->Close();
  delete module;
  module = nullptr;
}

// The extension of a capability row, without a leading dot.
std::string RowExtension(StreamsPath& ext) {
  std::string s = ext.QueryString();
  if (!s.empty() && s[0] == '.') s.erase(0, 1);
  return s;
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, and a plain char above 0x7F may be
  // negative, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A path without an extension gives an empty string, which MediaOpenPath takes as no match.
std::string ExtensionOf(const StreamsPath& path) {
  StreamsPath ext;
  return path.QueryExtension(ext) ? ext.QueryString() : std::string();
}

// Reads the clock at the start only when on. Elapsed means something only if On answers true:
// otherwise m_start is 0 and the difference would be the whole clock value.
class Timer {
public:
  explicit Timer(bool on) : m_start(on ? VyxTime::GetSystemMicroseconds() : 0), m_on(on) {}
  long long Elapsed() const { return static_cast<long long>(VyxTime::GetSystemMicroseconds() - m_start); }
  bool On() const { return m_on; }

private:
  uint64_t m_start;
  bool m_on;
};

}  // namespace

// The order counts: CacheCapsIfNeeded adds the classes' features to the table one after another in
// this order, and MediaOpenPath walks the table from row 0 and takes the first module that opens.
const char* const StreamsClip::kMediaEntryList[14] = {
    "StreamsFileAvi", "StreamsFileBmp", "StreamsFileCin",  "StreamsFileDpx",  "StreamsFileDng",
    "StreamsFileMov", "StreamsFileTga", "StreamsFileWav",  "StreamsFileQt",   "StreamsFileScc",
    "StreamsFileRawA", "StreamsFileRawV", "StreamsFileMcRef", "StreamsFileRed"};

// Duplicates are kept. MediaFactory2 walks the rows in order of registration, so of two libraries
// under one id the second is tried only when the first one's proxy refuses it. A null path or id
// is ignored.
void StreamsClip::AddMediaPlugin(const char* path, const char* id) {
  if (path == nullptr || id == nullptr) return;
  MediaDllTableEntry row;
  row.path.Set(path);
  // strncpy writes no terminator when the id fills the 255 bytes it may copy, so the last byte is
  // set by hand.
  std::strncpy(row.id, id, sizeof row.id - 1);
  row.id[sizeof row.id - 1] = 0;
  Caps& caps = TheCaps();
  std::lock_guard<std::mutex> guard(caps.lock);
  caps.plugins.push_back(row);
}

StreamsClip::StreamsClip()
    : m_mainIo(nullptr), m_audioIo(nullptr), m_captionIo{nullptr}, m_main(nullptr), m_audio(nullptr),
      m_caption{nullptr}, m_open(false), m_genre(0), m_clipPathRecorded(false), m_captionsIntoMain(false),
      m_missingSideFiles(0) {
  SetId("StreamsClip");
}

// Releases whatever is still held, also after a failed Open. The answer is lost here, so a caller
// who must know whether the files were finished has to call Close itself.
StreamsClip::~StreamsClip() { StreamsClip::Close(); }

bool StreamsClip::QueryOpen() { return m_open; }
uint64_t StreamsClip::QueryGenre() const { return m_genre; }

// The gathering runs entirely under the lock, so a second caller waits and then finds the flag
// set. A std::mutex can't be taken twice by one thread, so a module's Query must not lead back
// here or to AddMediaPlugin.
StreamsErr StreamsClip::CacheCapsIfNeeded() {
  Caps& caps = TheCaps();
  std::lock_guard<std::mutex> guard(caps.lock);
  if (caps.gathered) return 0;
  caps.table.Reset();
  for (const char* name : kMediaEntryList) {
    std::unique_ptr<StreamsLib> module(StreamsCreateModule(name));
    // A class that can't be made, or whose Query fails below, just adds no rows; the rest of the
    // table is still built. The modules are only asked here and never opened.
    if (!module) continue;
    StreamsDataMediaFeatures features;
    if (module->Query(features) == 0) caps.table += features;
  }
  long long rows = caps.table.QueryInt64(StreamsDataMediaFeatures::kExtCount);
  for (long long i = 0; i < rows; ++i) {
    unsigned int row = static_cast<unsigned int>(i);
    StreamsPath ext;
    caps.table.QueryType(StreamsDataMediaFeatures::kExtension, ext, row);
    StreamsPath audio;
    // Names the sound file that goes beside a row: wav for sequence classes, vyxa for vyxv. The
    // vyxv test comes second and so wins if a row meets both. OpenWrite uses the same two
    // extensions for its side file.
    if (caps.table.QueryInt64(StreamsDataMediaFeatures::kExtFlags, row) & kGenreSequence) audio.Set("wav");
    if (RowExtension(ext) == "vyxv") audio.Set("vyxa");
    if (audio.QueryNotEmpty()) caps.table.SetType(StreamsDataMediaFeatures::kSeparateAudioExtension, audio, row);
  }
  caps.gathered = true;
  return 0;
}

// Built-in names are compared first, so a plug-in registered under one of them is never reached.
// Plug-ins count only once the table has been gathered. The caller owns the module it gets.
StreamsLib* StreamsClip::MediaFactory2(const char* className) {
  if (className == nullptr) return nullptr;
  for (const char* name : kBuiltIn)
    if (std::strcmp(name, className) == 0) return StreamsCreateModule(name);
  Caps& caps = TheCaps();
  std::vector<MediaDllTableEntry> plugins;
  {
    // The list is copied and the lock released before a library is set up below, so other threads
    // aren't held up by that work.
    std::lock_guard<std::mutex> guard(caps.lock);
    if (!caps.gathered) return nullptr;
    plugins = caps.plugins;
  }
  for (MediaDllTableEntry& row : plugins) {
    if (std::strcmp(row.id, className) != 0) continue;
    StreamsDataDynlib lib;
    lib.SetType(StreamsDataDynlib::kLibraryPath, row.path);
    auto* proxy = new StreamsLibDynlib;
    // A proxy that refuses its library is closed and deleted, and the search goes on to the next
    // row with the same id.
    if (proxy->Set(lib) == 0) return proxy;
    proxy->Close();
    delete proxy;
  }
  return nullptr;
}

// Takes a module through a fixed sequence: file record, optional media description, endpoint,
// optional sink, Open. A step runs only if the ones before it answered 0. On failure the module is
// closed and deleted and null comes back, which callers turn into their own answer, such as 7. The
// endpoint stays the caller's in both cases.
StreamsLib* StreamsClip::MediaOpen(const char* className, StreamsDataFile& file, StreamsDataMedia* media,
                                   StreamsLib& io, unsigned int slot) {
  StreamsLib* module = MediaFactory2(className);
  if (module == nullptr) return nullptr;
  StreamsErr r = module->Set(file);
  if (r == 0 && media) r = module->Set(*media);
  if (r == 0) r = module->Connect(io, slot);
  // Whatever is connected to the clip at slot 0 is handed on to the module. The module takes over
  // the clip's verbose setting only when there is such a connection.
  StreamsLib* sink = QueryConnect(0);
  if (r == 0 && sink) {
    r = module->Connect(*sink, 0);
    if (r == 0) module->SetVerbose(QueryVerbose());
  }
  if (r == 0) r = module->Open();
  if (r != 0) {
    Release(module);
    return nullptr;
  }
  return module;
}

// Tries the table in two passes, comparing extensions without regard to case or a leading dot. If
// the clip prefers StreamsFileQt for mov, a path ending in MOV first tries only that class's mov
// rows; if none opens, the second pass tries every mov row in table order. Without a preference
// the first pass is skipped. genre is written only on success.
StreamsLib* StreamsClip::MediaOpenPath(const StreamsPath& path, StreamsDataFile& file, StreamsDataMedia* media,
                                       StreamsLib& io, unsigned int slot, uint64_t* genre) {
  const std::string extension = ExtensionOf(path);
  if (extension.empty()) return nullptr;
  std::string preferred;
  long long entries = m_clip.QueryInt64(StreamsDataClip::kPreferredCount);
  for (long long i = 0; i < entries; ++i) {
    StreamsPath ext, cls;
    m_clip.QueryType(StreamsDataClip::kPreferredExtension, ext, static_cast<unsigned int>(i));
    if (Upper(RowExtension(ext)) != Upper(extension)) continue;
    m_clip.QueryType(StreamsDataClip::kPreferredClass, cls, static_cast<unsigned int>(i));
    preferred = cls.QueryString();
    break;
  }
  // The search works on a copy because MediaOpen goes through MediaFactory2, which takes the same
  // mutex for names that aren't built in; holding it here would lock the thread against itself.
  StreamsDataMediaFeatures table;
  {
    Caps& caps = TheCaps();
    std::lock_guard<std::mutex> guard(caps.lock);
    table = caps.table;
  }
  const long long rows = table.QueryInt64(StreamsDataMediaFeatures::kExtCount);
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 1 && preferred.empty()) continue;
    for (long long i = 0; i < rows; ++i) {
      unsigned int row = static_cast<unsigned int>(i);
      StreamsPath ext, cls;
      table.QueryType(StreamsDataMediaFeatures::kExtension, ext, row);
      if (Upper(RowExtension(ext)) != Upper(extension)) continue;
      table.QueryType(StreamsDataMediaFeatures::kExtClass, cls, row);
      std::string name = cls.QueryString();
      if (pass == 1 && name != preferred) continue;
      long long flags = table.QueryInt64(StreamsDataMediaFeatures::kExtFlags, row);
      if (StreamsLib* module = MediaOpen(name.c_str(), file, media, io, slot)) {
        // The flags of the winning row become the clip's genre in OpenWrite. OpenRead passes null
        // and derives its genre from the media instead.
        if (genre) *genre = static_cast<uint64_t>(flags);
        return module;
      }
    }
  }
  return nullptr;
}

// A failed Set or Open still returns the endpoint, with the reason in err, so callers must check
// err and not only the pointer, and must close and delete the endpoint either way. Null comes back
// only with 5, when the module can't be made.
StreamsLib* StreamsClip::OpenEndpoint(StreamsDataFile& file, StreamsErr& err) {
  StreamsLib* io = StreamsCreateModule("StreamsIoFile");
  if (io == nullptr) {
    err = 5;
    return nullptr;
  }
  err = io->Set(file);
  if (err == 0) err = io->Open();
  return io;
}

// Existence is tested by opening for reading, so a file that is there but can't be opened counts
// as absent. The endpoint can come back together with an error, so the answer needs both checks.
bool StreamsClip::QueryFileExists(const StreamsPath& path) {
  StreamsDataFile file = FileRecord(path, false);
  StreamsErr err = 0;
  std::unique_ptr<StreamsLib> io(OpenEndpoint(file, err));
  if (io) io->Close();
  return io && err == 0;
}

// Adds n to the number at the end of the name: with n = 1, shot12.dpx leads to shot13.dpx. next is
// changed even when the answer is false, so it may be used only after true.
bool StreamsClip::FindNextMatchingFile(const StreamsPath& path, StreamsPath& next, unsigned int n) {
  next = path;
  return next.AddToTrailingNumber(n) && QueryFileExists(next);
}

// Tries wav before vyxa beside the path. For a sequence the frame number is taken off the name
// first, in two ways: RemoveTrailingNumber gets false in the first pass and true in the second.
// Other paths keep their name.
bool StreamsClip::FindFirstMatchingAudioFile(const StreamsPath& path, uint64_t genre, StreamsPath& found,
                                             std::string& className) {
  for (int pass = 0; pass < 2; ++pass) {
    StreamsPath base = path;
    if (genre & kGenreSequence) base.RemoveTrailingNumber(pass == 1);
    struct {
      const char* ext;
      const char* cls;
    } const tries[] = {{"wav", "StreamsFileWav"}, {"vyxa", "StreamsFileRawA"}};
    for (const auto& t : tries) {
      StreamsPath candidate = base;
      if (candidate.ReplaceExtension(t.ext) && QueryFileExists(candidate)) {
        found = candidate;
        className = t.cls;
        return true;
      }
    }
  }
  return false;
}

// For a sequence the first wav or vyxa that readdir returns from the frames' folder is taken,
// whatever its name; readdir promises no order. className is then left empty, and OpenRead doesn't
// need it since it picks the class by extension. Other clips need a file of the same name, with
// wav tried before vyxa.
bool StreamsClip::FindFirstMatchingAudioFile2(const StreamsPath& path, uint64_t genre, StreamsPath& found,
                                              std::string& className) {
  if (genre & kGenreSequence) {
    StreamsPath folder, name, ext;
    path.Split(&folder, &name, &ext);
    std::string dir = folder.QueryString();
    if (dir.empty()) return false;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool ok = false;
    while (struct dirent* e = readdir(d)) {
      StreamsPath entry(e->d_name);
      if (entry.QueryIsExtension("wav") || entry.QueryIsExtension("vyxa")) {
        // A folder string that already ends in a slash, such as the root, must not get a second
        // one.
        std::string sep = dir.back() == '/' ? "" : "/";
        found.Set((dir + sep + e->d_name).c_str());
        className.clear();
        ok = true;
        break;
      }
    }
    // The loop is left by break and not by return, so the directory stream is closed whether or
    // not a file was found.
    closedir(d);
    return ok;
  }
  StreamsPath wav = path, raw = path;
  if (wav.ReplaceExtension("wav") && QueryFileExists(wav)) {
    found = wav;
    className = "StreamsFileWav";
    return true;
  }
  if (raw.ReplaceExtension("vyxa") && QueryFileExists(raw)) {
    found = raw;
    className = "StreamsFileRawA";
    return true;
  }
  return false;
}

// A movie clip.mov looks for clip.scc. A sequence drops its frame number first, so that all its
// frames share one caption file.
bool StreamsClip::FindFirstMatchingAncillaryFile(const StreamsPath& path, uint64_t genre, StreamsPath& found,
                                                 std::string& className) {
  StreamsPath scc = path;
  if (genre & kGenreSequence) scc.RemoveTrailingNumber(true);
  if (!scc.ReplaceExtension("scc") || !QueryFileExists(scc)) return false;
  found = scc;
  className = "StreamsFileScc";
  return true;
}

// ---------------------------------------------------------------------------

StreamsErr StreamsClip::Set(StreamsData& data) {
  // The id chooses which stored record takes the data; other ids answer 3. Only the clip's own
  // records change here: modules already open got theirs in MediaOpen and aren't told.
  VyxAutoLock guard(&m_clipLock);
  if (data.IsSameId("StreamsDataClip")) return m_clip.Set(data);
  if (data.IsSameId("StreamsDataMedia")) return m_media.Set(data);
  if (data.IsSameId("StreamsDataFile")) return m_file.Set(data);
  return 3;
}

StreamsErr StreamsClip::Query(StreamsData& data) {
  VyxAutoLock guard(&m_clipLock);
  if (data.IsSameId("StreamsDataClip")) return m_clip.Query(data);
  if (data.IsSameId("StreamsDataFile")) return m_file.Query(data);
  if (data.IsSameId("StreamsDataMediaFeatures")) {
    // This takes and releases the caps lock itself, so it has to come before capsGuard.
    CacheCapsIfNeeded();
    Caps& caps = TheCaps();
    std::lock_guard<std::mutex> capsGuard(caps.lock);
    return caps.table.Query(data);
  }
  if (!data.IsSameId("StreamsDataMedia")) return 3;
  StreamsErr r = m_media.Query(data);
  // While reading, a module in m_audio means that the main file had no channels, so the sound
  // format and its code are taken from the sound file.
  if (m_audio && m_file.QueryBool(StreamsDataFile::kRead)) {
    StreamsDataMedia audio;
    r = m_audio->Query(audio);
    data.SetType(StreamsDataMedia::kAudioFormat, audio.QueryAudioBase(StreamsDataMedia::kAudioFormat));
    data.SetType(StreamsDataMedia::kAudioFourcc, audio.QueryInt64(StreamsDataMedia::kAudioFourcc));
  }
  // The bits are 2 for the frame rate, 4 for the field order and 8 for the aspect rectangle: a
  // value of 6 replaces rate and field order and leaves the aspect alone. They go on last and only
  // into the answer, so m_media keeps what the file reported. Bit 1 concerns images and is handled
  // in ReadImage.
  long long flags = m_clip.QueryInt64(StreamsDataClip::kOverrideFlags);
  if (flags & 2) data.SetType(StreamsDataMedia::kFrameRate, m_clip.QueryTimeBase(StreamsDataClip::kTimeBaseOverride));
  if (flags & 4) data.SetType(StreamsDataMedia::kFieldOrder, m_clip.QueryInt64(StreamsDataClip::kFieldOrderOverride));
  if (flags & 8) data.SetType(StreamsDataMedia::kAspectRect, m_clip.QueryRect(StreamsDataClip::kAspectOverride));
  return r;
}

StreamsErr StreamsClip::Open() {
  VyxAutoLock guard(&m_clipLock);
  if (m_file.QueryPath(StreamsDataFile::kPath).QueryEmpty()) return 5;
  m_clipPathRecorded = false;
  m_genre = 0;
  StreamsErr r = StreamsLib::Open();
  if (r != 0) return r;
  if (m_open) return 2;
  ReleaseModules();  // what a failed attempt left behind
  CacheCapsIfNeeded();
  // With both keys set the two calls run in this order, and the answer of OpenRead is the one that
  // counts.
  if (m_file.QueryBool(StreamsDataFile::kWrite)) r = OpenWrite();
  if (m_file.QueryBool(StreamsDataFile::kRead)) r = OpenRead();
  // After a failure m_open stays false and the modules opened so far remain until the next Open or
  // Close releases them.
  if (r == 0) m_open = true;
  return r;
}

// The main module is opened first because the row that served it supplies the genre, which decides
// about the side files. Answers 7 when no module opens or its row lacks kGenreWrites. A side file
// that can't be made only sets a bit in m_missingSideFiles and is logged.
StreamsErr StreamsClip::OpenWrite() {
  StreamsPath path = m_file.QueryPath(StreamsDataFile::kPath);
  m_missingSideFiles = 0;
  m_seqAudio.clear();
  // Whether the main path is a file of the user's already: a sequence never
  // deletes it when it drops the main endpoint again.
  const bool existed = QueryFileExists(path);
  StreamsErr r = 0;
  // Opening for writing can create the file, so whether it existed has to be known before this
  // point.
  m_mainIo = OpenEndpoint(m_file, r);
  if (r != 0) return r;
  m_mainIo->Query(m_file);
  uint64_t genre = 0;
  m_main = MediaOpenPath(path, m_file, &m_media, *m_mainIo, 1, &genre);
  if (m_main == nullptr) return 7;
  m_genre = genre;
  if (!(m_genre & kGenreWrites)) return 7;
  if (m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat).GetChannelCount() > 0) m_genre |= kGenreAudio;
  // For a sequence the path was opened only to find a class that can write it; WriteImage opens an
  // endpoint and a module for each numbered frame. The endpoint's file is set to be deleted on
  // close only if it wasn't there before. The module goes first because it is connected to the
  // endpoint.
  if (m_genre & kGenreSequence) {
    Release(m_main);
    StreamsDataFile record;
    m_mainIo->Query(record);
    if (!existed) {
      record.SetType(StreamsDataFile::kDeleteOnClose, 1LL);
      m_mainIo->Set(record);
    }
    Release(m_mainIo);
  }
  // A sequence has no main endpoint left here; its clip path is recorded by WriteImage from the
  // first frame's name.
  if (m_mainIo) {
    m_clip.SetType(StreamsDataClip::kClipPath, path);
    m_clipPathRecorded = true;
  }
  // A separate sound file needs sound, audio enabled, and a class that keeps sound outside its
  // file. Genre 0x89 (writes, audio, sequence) has bit 0x80 and gets a wav; 0x0D (writes, movie,
  // audio) has neither 0x80 nor 0x10, so its sound goes to the main module.
  if ((m_genre & kGenreAudio) && m_clip.QueryBool(StreamsDataClip::kAudioEnabled) && (m_genre & (kGenreSequence | kGenreAudioFile))) {
    StreamsPath audioPath = path;
    audioPath.ReplaceExtension((m_genre & kGenreSequence) ? "wav" : "vyxa");
    StreamsDataFile record = FileRecord(audioPath, true);
    StreamsErr err = 0;
    m_audioIo = OpenEndpoint(record, err);
    if (err == 0) m_audio = MediaOpenPath(audioPath, record, &m_media, *m_audioIo, 1, nullptr);
    // Kept for the sequence's mark, which is told the sound file's name when the first frame is
    // written. It stays empty if there is no such file.
    if (m_audio != nullptr && (m_genre & kGenreSequence)) m_seqAudio = audioPath.QueryString();
    // Covers both a failed endpoint and an endpoint that opened but found no module; in the second
    // case the err logged is 0.
    if (m_audio == nullptr) {
      m_missingSideFiles |= kMissingAudioFile;
      Log("StreamsClip: no audio file %s (%u); the clip is written without it\n", audioPath.QueryString().c_str(), err);
    }
  }
  if (m_clip.QueryBool(StreamsDataClip::kAncillaryEnabled)) {
    // Has to be read before the bit is set for every clip with ancillary data below; after that it
    // no longer tells whether the class itself takes captions.
    if (m_genre & kGenreCaptions) m_captionsIntoMain = true;
    VyxTimeBase rate = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
    VyxVideoFormat format(static_cast<int>(m_media.QueryInt64(StreamsDataMedia::kWidth)), static_cast<int>(m_media.QueryInt64(StreamsDataMedia::kHeight)),
                          static_cast<int>(rate.GetFrameTimeScale()), static_cast<int>(rate.GetFrameDuration()));
    // The scc file is made only for standard-definition size and rate. For other formats none is
    // tried, so no missing-file bit is set either.
    if (format.QueryIsSD()) {
      StreamsPath captionPath = path;
      captionPath.ReplaceExtension("scc");
      StreamsDataFile record = FileRecord(captionPath, true);
      StreamsErr err = 0;
      m_captionIo[0] = OpenEndpoint(record, err);
      if (err == 0) m_caption[0] = MediaOpenPath(captionPath, record, &m_media, *m_captionIo[0], 1, nullptr);
      if (m_caption[0] == nullptr) {
        m_missingSideFiles |= kMissingCaptionFile;
        Log("StreamsClip: no caption file %s (%u); the clip is written without it\n",
            captionPath.QueryString().c_str(), err);
      }
    }
    // Set whether or not a caption file was made, because WriteAncillary turns records away with 3
    // without this bit and chooses the target itself.
    m_genre |= kGenreCaptions;
  }
  return 0;
}

// The genre comes from what the main file reports, not from the table's flags. A main file that
// can't be opened, or that has neither frames nor sound, ends the call at once. Later failures are
// noted while the remaining steps still run, and the first one is returned.
StreamsErr StreamsClip::OpenRead() {
  ReleaseModules();  // with both keys the writing side opened first and makes way
  StreamsPath path = m_file.QueryPath(StreamsDataFile::kPath);
  StreamsErr r = 0;
  m_mainIo = OpenEndpoint(m_file, r);
  if (r != 0) return r;
  m_mainIo->Query(m_file);
  m_main = MediaOpenPath(path, m_file, nullptr, *m_mainIo, 1, nullptr);
  if (m_main == nullptr) return 7;
  // The first step that fails decides the answer.
  StreamsErr result = m_main->Query(m_media);
  auto note = [&result](StreamsErr step) {
    if (result == 0) result = step;
  };
  long long frames = m_media.QueryInt64(StreamsDataMedia::kFrameCount);
  // One frame counts as a sequence for now, so that the side-file searches below use the sequence
  // rules. The count at the end turns a lone image into a still.
  if (frames == 1) m_genre |= kGenreSequence;
  if (frames > 1) m_genre |= kGenreMovie;
  VyxAudioBase audioFormat = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  const unsigned int channels = audioFormat.GetChannelCount();
  if (channels == 0 && frames == 0) return 3;
  // Sound alone is given a nominal picture of 720 by 486 at 30000/1001, so it has a length in
  // frames. At 48000 Hz a frame lasts 1601.6 samples, so 48048 samples make 30 frames. The local
  // frames stays 0, so the clip gets no movie or sequence bit and ReadAudio reads the main module
  // through the audio bit.
  if (channels > 0 && frames == 0) {
    m_media.SetType(StreamsDataMedia::kFrameCount, static_cast<long long>(audioFormat.GetFrameCountFromSamples(m_media.QueryInt64(StreamsDataMedia::kSampleCount), 30000, 1001)));
    m_media.SetType(StreamsDataMedia::kFrameRate, VyxTimeBase(30000, 1001));
    m_media.SetType(StreamsDataMedia::kWidth, 720LL);
    m_media.SetType(StreamsDataMedia::kHeight, 486LL);
  }
  // Sound inside the main file rules out a search beside it, so m_audio stays null in that case.
  if (channels > 0) {
    m_genre |= kGenreAudio;
  } else {
    StreamsPath found;
    std::string cls;
    if (FindFirstMatchingAudioFile2(path, m_genre, found, cls)) {
      StreamsDataFile record = FileRecord(found, false);
      StreamsErr err = 0;
      m_audioIo = OpenEndpoint(record, err);
      // A sound file that was found but whose endpoint can't be opened fails the whole Open,
      // whereas OpenWrite carries on without its side file.
      note(err);
      if (err == 0) m_audio = MediaOpenPath(found, record, &m_media, *m_audioIo, 1, nullptr);
      if (m_audio) {
        StreamsDataMedia audio;
        note(m_audio->Query(audio));
        if (audio.QueryAudioBase(StreamsDataMedia::kAudioFormat).GetChannelCount() > 0) m_genre |= kGenreAudioFile;
      }
    }
  }
  if (m_media.QueryBool(StreamsDataMedia::kCaptionsEmbedded)) {
    m_genre |= kGenreCaptions;
  } else {
    StreamsPath found;
    std::string cls;
    if (FindFirstMatchingAncillaryFile(path, m_genre, found, cls)) {
      StreamsDataFile record = FileRecord(found, false);
      StreamsErr err = 0;
      m_captionIo[0] = OpenEndpoint(record, err);
      note(err);
      // The caption file's time codes count at the movie's rate.
      if (err == 0) m_caption[0] = MediaOpenPath(found, record, &m_media, *m_captionIo[0], 1, nullptr);
      if (m_caption[0]) m_genre |= kGenreCaptions;
    }
  }
  // Counts upwards from the given path until a number is absent: opening shot12.dpx with
  // shot13.dpx and shot14.dpx beside it gives 3, and lower numbers aren't counted. A count of 1
  // replaces the sequence bit 0x80 with the still bit 0x40.
  if (frames == 1) {
    long long count = 1;
    StreamsPath current = path, next;
    while (FindNextMatchingFile(current, next, 1)) {
      current = next;
      ++count;
    }
    if ((m_genre & kGenreSequence) && count == 1) m_genre = (m_genre & ~kGenreSequence) | kGenreStill;
    m_media.SetType(StreamsDataMedia::kFrameCount, count);
  }
  return result;
}

// The first failure of a close is the clip's: a movie that could not be
// finished says so before its endpoint closes.
StreamsErr StreamsClip::ReleaseModules() {
  // The list names the modules before the endpoints, since a module may still need its endpoint
  // while it closes. A failure doesn't stop the loop, so all pointers end up null and a second
  // call answers 0.
  StreamsErr r = 0;
  for (StreamsLib** m : {&m_main, &m_audio, &m_caption[0], &m_mainIo, &m_audioIo, &m_captionIo[0]}) {
    if (*m == nullptr) continue;
    const StreamsErr closed = (*m)->Close();
    if (r == 0) r = closed;
    delete *m;
    *m = nullptr;
  }
  return r;
}

StreamsErr StreamsClip::Close() {
  VyxAutoLock guard(&m_clipLock);
  m_open = false;
  // The modules close first because their answer decides whether the mark may be finished. The
  // file, media and clip records and the genre are kept, so they can still be queried after Close.
  StreamsErr r = ReleaseModules();
  // A sequence whose sound file could not be finished keeps its mark: the
  // next start finishes it.
  if (m_seqMark && r == 0) m_seqMark->Finish();
  m_seqMark.reset();
  m_clipPathRecorded = false;
  m_captionsIntoMain = false;
  return r;
}

// ---------------------------------------------------------------------------

StreamsErr StreamsClip::Read(StreamsData& data) {
  // The time logged includes any wait for a module's lock. An unknown type returns 3 before the
  // log line.
  Timer timer(QueryVerbose());
  StreamsErr r = 3;
  if (data.IsSameId("StreamsDataVideoImage"))
    r = ReadImage(data);
  else if (data.IsSameId("StreamsDataBlip"))
    r = ReadAudio(data);
  else if (data.IsSameId("StreamsDataAncillary"))
    r = ReadAncillary(data);
  else
    return 3;
  if (timer.On()) LogWithTimeAndData("Read Performance:", timer.Elapsed(), data);
  return r;
}

// Movies and stills are read from the open main module. A sequence opens, reads and closes one
// file per call, and its frame numbers count from the opened path: with shot12.dpx opened, frame 3
// is shot15.dpx. A frame whose file isn't there answers 3.
StreamsErr StreamsClip::ReadImage(StreamsData& image) {
  StreamsErr r = 3;
  if (m_genre & (kGenreMovie | kGenreStill)) {
    VyxAutoLock guard(&m_mainLock);
    if (m_main) r = m_main->Read(image);
  } else if (m_genre & kGenreSequence) {
    StreamsPath framePath;
    unsigned int n = static_cast<unsigned int>(image.QueryInt64(StreamsDataVideoImage::kFrameNumber));
    if (FindNextMatchingFile(m_file.QueryPath(StreamsDataFile::kPath), framePath, n)) {
      StreamsDataFile record = FileRecord(framePath, false);
      std::unique_ptr<StreamsLib> io(OpenEndpoint(record, r));
      if (io && r == 0) r = io->Query(record);
      if (io && r == 0) {
        StreamsLib* module = MediaOpenPath(framePath, record, nullptr, *io, 1, nullptr);
        r = module ? module->Read(image) : 7;
        // The module has to go before io is closed and freed, because it is connected to it.
        Release(module);
      }
      if (io) io->Close();
    }
  }
  // The same overrides as in Query, with bit 1 added for bottom-up: a value of 5 sets bottom-up
  // and field order.
  long long flags = m_clip.QueryInt64(StreamsDataClip::kOverrideFlags);
  if (flags & 1) image.SetType(StreamsDataVideoImage::kBottomUp, m_clip.QueryInt64(StreamsDataClip::kBottomUpOverride));
  if (flags & 2) image.SetType(StreamsDataVideoImage::kTimeBase, m_clip.QueryTimeBase(StreamsDataClip::kTimeBaseOverride));
  if (flags & 4) image.SetType(StreamsDataVideoImage::kFieldOrder, m_clip.QueryInt64(StreamsDataClip::kFieldOrderOverride));
  if (flags & 8) image.SetType(StreamsDataVideoImage::kAspectRect, m_clip.QueryRect(StreamsDataClip::kAspectOverride));
  return r;
}

// With nothing connected at slot 4 the block stays as it is and the answer is 0. The converted
// copy replaces the block only when the converter answered 0.
StreamsErr StreamsClip::ConvertAudio(StreamsData& block) {
  StreamsLib* converter = QueryConnect(4);
  if (converter == nullptr) return 0;
  // A fresh block in the default sample format with the block's channels
  // and rate, so the conversion keeps every channel.
  VyxAudioBase source = block.QueryAudioBase(StreamsDataBlip::kAudioFormat);
  VyxAudioBase target;
  target.SetRate(source.GetRate());
  target.SetChannelCount(source.GetChannelCount());
  StreamsDataBlip converted;
  converted.SetType(StreamsDataBlip::kAudioFormat, target);
  StreamsErr r = converter->Do(block, converted);
  // Replacing the whole record needs its concrete type; dynamic_cast gives null for any other kind
  // of data.
  StreamsDataBlip* own = dynamic_cast<StreamsDataBlip*>(&block);
  if (r == 0 && own) *own = converted;
  return r;
}

// The genre picks the module. 0x0C (movie, audio) reads the main file, 0x14 (movie, audio file)
// reads m_audio, and 0x08 alone, a pure sound file, reads the main module. Each module has its own
// lock, so separate sound doesn't wait for pictures.
StreamsErr StreamsClip::ReadAudio(StreamsData& block) {
  StreamsErr r = 3;
  if (!(m_genre & kGenreMovie) || (m_genre & kGenreAudioFile)) {
    if (m_genre & kGenreAudio) {
      VyxAutoLock guard(&m_mainLock);
      if (m_main) r = m_main->Read(block);
    } else if ((m_genre & (kGenreAudioFile | kGenreSequence)) && m_audio) {
      VyxAutoLock guard(&m_audioLock);
      r = m_audio->Read(block);
    }
  } else {
    VyxAutoLock guard(&m_mainLock);
    if (m_main) r = m_main->Read(block);
  }
  // Conversion comes first, so that the receiver at slot 6 gets the converted block.
  if (QueryConnect(4)) r = ConvertAudio(block);
  if (StreamsLib* receiver = QueryConnect(6)) r = receiver->Write(block);
  return r;
}

// Embedded captions come out of the main file and so share its lock with the pictures. A separate
// caption file has a lock of its own and can be read meanwhile.
StreamsErr StreamsClip::ReadAncillary(StreamsData& record) {
  if (!(m_genre & kGenreCaptions)) return 3;
  if (m_media.QueryBool(StreamsDataMedia::kCaptionsEmbedded)) {
    VyxAutoLock guard(&m_mainLock);
    return m_main ? m_main->Read(record) : 3;
  }
  VyxAutoLock guard(&m_captionLock);
  return m_caption[0] ? m_caption[0]->Read(record) : 3;
}

// Types other than the three handled here go to the base class, whereas Read answers 3 for them.
StreamsErr StreamsClip::Write(StreamsData& data) {
  Timer timer(QueryVerbose());
  StreamsErr r;
  if (data.IsSameId("StreamsDataVideoImage"))
    r = WriteImage(data);
  else if (data.IsSameId("StreamsDataBlip"))
    r = WriteAudio(data);
  else if (data.IsSameId("StreamsDataAncillary"))
    r = WriteAncillary(data);
  else
    r = StreamsLib::Write(data);
  if (timer.On()) LogWithTimeAndData("Write Performance:", timer.Elapsed(), data);
  return r;
}

// With video disabled a frame is dropped and answered with 0; only frame 0 is looked at, for its
// time code. That call takes the main lock itself, which is why the lock is taken here only
// afterwards.
StreamsErr StreamsClip::WriteImage(StreamsData& image) {
  if (!m_clip.QueryBool(StreamsDataClip::kVideoEnabled)) {
    if (image.QueryInt64(StreamsDataVideoImage::kFrameNumber) == 0) WriteTimecodeAlone(image);
    return 0;
  }
  VyxAutoLock guard(&m_mainLock);
  const long long n = image.QueryInt64(StreamsDataVideoImage::kFrameNumber);
  // The time code of frame 0 is the start of the clip. It is stored before the sequence branch, so
  // the media copies made for the frames carry it too.
  if (n == 0) {
    m_media.SetType(StreamsDataMedia::kStartTimecode, image.QueryInt64(StreamsDataVideoImage::kTimecode));
    m_media.SetType(StreamsDataMedia::kDropFrame, image.QueryInt64(StreamsDataVideoImage::kDropFrame));
  }
  if (m_genre & kGenreSequence) {
    // Each name is built from the clip's path, not from the previous frame. With 4 digits, frame
    // 12 first gets the number 0000 and then 0012; without a digit setting 8 are used. A name that
    // can't be numbered answers 8.
    StreamsPath framePath = m_file.QueryPath(StreamsDataFile::kPath);
    long long digits = m_clip.QueryInt64(StreamsDataClip::kSequenceDigits);
    if (digits <= 0) digits = 8;
    if (!framePath.AppendTrailingNumber(0, static_cast<unsigned int>(digits), false) ||
        !framePath.AddToTrailingNumber(static_cast<unsigned int>(n)))
      return 8;
    if (!m_clipPathRecorded) {
      m_clip.SetType(StreamsDataClip::kClipPath, framePath);
      m_clipPathRecorded = true;
    }
    if (!m_seqMark) {
      // Marked from its first frame on, so that a crash leaves it findable.
      auto mark = std::make_unique<StreamsSeqMark>();
      // The mark must exist before the frame's file is opened, and without it the frame isn't
      // written. m_seqMark takes it over only after Create succeeded, so the next frame tries
      // again after a failure.
      const int err = mark->Create(framePath.QueryString(), m_seqAudio);
      if (err != 0) {
        Log("StreamsClip: the sequence's mark %s%s cannot be made: %s\n", framePath.QueryString().c_str(),
            StreamsSeqMark::kSuffix, std::strerror(err));
        return 5;
      }
      m_seqMark = std::move(mark);
    }
    // The module gets a copy, so that the frame number placed in kFrameCount for this one file
    // doesn't reach m_media.
    StreamsDataMedia media(m_media);
    media.SetType(StreamsDataMedia::kFrameCount, n);
    StreamsDataFile record = FileRecord(framePath, true);
    StreamsErr r = 0;
    std::unique_ptr<StreamsLib> io(OpenEndpoint(record, r));
    if (io && r == 0) r = io->Query(record);
    if (io && r == 0) {
      StreamsLib* module = MediaOpenPath(framePath, record, &media, *io, 1, nullptr);
      r = module ? module->Write(image) : 7;
      delete module;  // a single-image module completes its file in Write
    }
    if (io) io->Close();
    // The first frame's size, so that a rescue can tell a frame cut short.
    if (r == 0) m_seqMark->NoteFirstFrame();
    return r;
  }
  if ((m_genre & (kGenreMovie | kGenreStill)) && m_main) return m_main->Write(image);
  return 3;
}

// Sound written without its pictures still takes the time code of their
// first frame: the movie writer is given a frame without picture, which
// makes its time-code track alone, at the picture's rate.
void StreamsClip::WriteTimecodeAlone(StreamsData& image) {
  VyxAutoLock guard(&m_mainLock);
  // Applies only when StreamsFileMov is the main module and the sound goes into that same file. A
  // module in m_audio means the sound is written elsewhere, so there is nothing to do.
  if (m_main == nullptr || (m_genre & kGenreSequence) || !m_main->IsSameId("StreamsFileMov")) return;
  if (!m_clip.QueryBool(StreamsDataClip::kAudioEnabled) || !(m_genre & kGenreAudio) || m_audio != nullptr) return;
  m_media.SetType(StreamsDataMedia::kStartTimecode, image.QueryInt64(StreamsDataVideoImage::kTimecode));
  m_media.SetType(StreamsDataMedia::kDropFrame, image.QueryInt64(StreamsDataVideoImage::kDropFrame));
  VyxTimeBase rate;
  image.QueryType(StreamsDataVideoImage::kTimeBase, rate);
  // Both parts of the rate must be above zero, as in 30000/1001. Otherwise the time code is left
  // out with a log line, and the sound is still written.
  if (rate.GetFrameTimeScale() <= 0 || rate.GetFrameDuration() <= 0) {
    Log("StreamsClip: the frame rate of the input is not known: %s has no time-code track\n",
        m_file.QueryPath(StreamsDataFile::kPath).QueryString().c_str());
    return;
  }
  // A new record is filled in and not copied from the image, so no picture data comes along: only
  // size, rate, field order and time code.
  StreamsDataVideoImage mark;
  mark.SetType(StreamsDataVideoImage::kWidth, image.QueryInt64(StreamsDataVideoImage::kWidth));
  mark.SetType(StreamsDataVideoImage::kHeight, image.QueryInt64(StreamsDataVideoImage::kHeight));
  mark.SetType(StreamsDataVideoImage::kFrameNumber, 0LL);
  mark.SetType(StreamsDataVideoImage::kTimeBase, rate);
  mark.SetType(StreamsDataVideoImage::kFieldOrder, image.QueryInt64(StreamsDataVideoImage::kFieldOrder));
  mark.SetType(StreamsDataVideoImage::kTimecode, image.QueryInt64(StreamsDataVideoImage::kTimecode));
  mark.SetType(StreamsDataVideoImage::kDropFrame, image.QueryInt64(StreamsDataVideoImage::kDropFrame));
  m_main->Write(mark);
}

// The block is converted first and then offered to the receiver at slot 6, also when the clip
// itself has no sound to write. The file comes last: the separate sound module if there is one,
// otherwise the main module.
StreamsErr StreamsClip::WriteAudio(StreamsData& block) {
  if (!m_clip.QueryBool(StreamsDataClip::kAudioEnabled)) return 0;
  if (QueryConnect(4)) ConvertAudio(block);
  if (StreamsLib* receiver = QueryConnect(6)) receiver->Write(block);
  if (!(m_genre & kGenreAudio)) return 0;
  if (m_audio) {
    VyxAutoLock guard(&m_audioLock);
    return m_audio->Write(block);
  }
  VyxAutoLock guard(&m_mainLock);
  return m_main ? m_main->Write(block) : 3;
}

StreamsErr StreamsClip::WriteAncillary(StreamsData& record) {
  if (!m_clip.QueryBool(StreamsDataClip::kAncillaryEnabled)) return 0;
  if (!(m_genre & kGenreCaptions)) return 3;
  StreamsErr r = 3;
  if (m_captionsIntoMain) {
    // The only place where two of the module locks are held together: captions first, then main.
    // Any other code that needs both has to keep this order, or two threads could block each
    // other. Both are released at the end of the block, before the caption lock is taken again
    // below.
    VyxAutoLock captions(&m_captionLock);
    VyxAutoLock main(&m_mainLock);
    if (m_main) r = m_main->Write(record);
  }
  // Only a record with a data size of 0 goes to the caption file; one that carries data can go
  // only to the main module.
  if (record.QueryInt64(StreamsDataAncillary::kDataSize) == 0) {
    VyxAutoLock captions(&m_captionLock);
    if (m_caption[0]) r = m_caption[0]->Write(record);
  }
  return r;
}

// The copy keeps the samples and their old layout as the source, while the block itself is given
// the non-interleaved format and serves as the target. Data that isn't a StreamsDataBlip can't be
// copied this way and answers 3.
StreamsErr StreamsClip::AudioDeinterleave(StreamsData& block) {
  StreamsDataBlip* own = dynamic_cast<StreamsDataBlip*>(&block);
  if (own == nullptr) return 3;
  StreamsDataBlip copy(*own);
  VyxAudioBase format = block.QueryAudioBase(StreamsDataBlip::kAudioFormat);
  format.SetInterleaved(0);
  block.SetType(StreamsDataBlip::kAudioFormat, format);
  StreamsAudioConv conv;
  StreamsErr r = conv.Open();
  if (r != 0) return r;
  r = conv.Do(copy, block);
  conv.Close();
  return r;
}
