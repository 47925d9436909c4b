#include "streamsfileseq.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

StreamsFileSeq::StreamsFileSeq() : m_fileDataSize(0) {}

StreamsFileSeq::~StreamsFileSeq() { StreamsFileSeq::Close(); }

StreamsErr StreamsFileSeq::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  StreamsErr result = 0;
  if (QueryWriting()) result = OpenWrite();
  if (QueryReading()) result = OpenRead();
  if (result == 0) {
    m_ready = true;
    m_open = true;
  }
  return result;
}

StreamsErr StreamsFileSeq::Close() {
  const StreamsErr result = CloseDirections();
  if (result == 1) return 1;
  m_ready = false;
  m_fileData.reset();
  m_fileDataSize = 0;
  return result;
}

StreamsErr StreamsFileSeq::Read(StreamsData&) { return 3; }
StreamsErr StreamsFileSeq::Write(StreamsData&) { return 3; }
StreamsErr StreamsFileSeq::OpenWrite() { return 0; }
StreamsErr StreamsFileSeq::CloseRead() { return 0; }
StreamsErr StreamsFileSeq::CloseWrite() { return 0; }

StreamsErr StreamsFileSeq::OpenRead() {
  const long long size = ConnectionSize();
  // The file data size is 32 bits: a larger file is no single frame we load.
  if (size < 0 || size > static_cast<long long>(UINT32_MAX)) return 4;
  m_fileData.reset(new (std::nothrow) uint8_t[size > 0 ? static_cast<size_t>(size) : 1]);
  if (!m_fileData) return 4;
  ConnectionSeek(true, 0);
  if (size > 0 && !ConnectionReadWhole(m_fileData.get(), size)) return 5;
  m_fileDataSize = static_cast<uint32_t>(size);
  return 0;
}

// ---------------------------------------------------------------------------

namespace {

const char kMarkTitle[] = "Lumaro image sequence 1";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A plain file name: no folder, no control character.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// A frame's name ends in its number, then the extension.
bool NumberedName(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size() &&
         name[dot - 1] >= '0' && name[dot - 1] <= '9';
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

StreamsSeqMark::StreamsSeqMark() : m_fd(-1) {}

StreamsSeqMark::~StreamsSeqMark() {
  if (m_fd >= 0) ::close(m_fd);
}

int StreamsSeqMark::Create(const std::string& firstFrame, const std::string& audio) {
  if (m_fd >= 0) return EBUSY;
  const Contents contents{NameOf(firstFrame), audio.empty() ? std::string() : NameOf(audio)};
  if (!PlainName(contents.frame) || !NumberedName(contents.frame) ||
      (!contents.audio.empty() && !PlainName(contents.audio)))
    return EINVAL;
  const std::string path = firstFrame + kSuffix;
  // Never through a link, never over what is there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, Text(contents)) || ::fsync(fd) != 0) err = errno ? errno : EIO;
  if (err != 0) {
    ::unlink(path.c_str());
    ::close(fd);
    return err;
  }
  // The mark's name in its folder reaches the disk too.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  m_fd = fd;
  m_path = path;
  return 0;
}

int StreamsSeqMark::Finish() {
  if (m_fd < 0) return 0;
  int err = 0;
  if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) err = errno;
  ::close(m_fd);
  m_fd = -1;
  return err;
}

std::string StreamsSeqMark::Text(const Contents& contents) {
  return std::string(kMarkTitle) + "\n" + contents.frame + "\n" + contents.audio + "\n";
}

bool StreamsSeqMark::Parse(const uint8_t* data, size_t size, Contents& contents, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (size > kMaxSize) return fail("it is far larger than a mark");
  if (data == nullptr || size == 0) return fail("it is empty");
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return fail("it is not text");
  std::string lines[3];
  size_t at = 0;
  for (std::string& line : lines) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return fail("it ends before its last line");
    line = text.substr(at, end - at);
    at = end + 1;
  }
  if (at != text.size()) return fail("it holds more than a mark");
  if (lines[0] != kMarkTitle) return fail("it is not a mark of an image sequence");
  if (!PlainName(lines[1]) || !NumberedName(lines[1])) return fail("it names no numbered frame");
  if (!lines[2].empty() && !PlainName(lines[2])) return fail("its sound file is no plain file name");
  contents.frame = lines[1];
  contents.audio = lines[2];
  return true;
}
