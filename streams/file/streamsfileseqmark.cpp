/*
 * Writes, extends, removes and parses a small text file kept beside an image sequence during
 * recording. Create writes a title, the first frame's name and the sound file's name;
 * NoteFirstFrame appends that frame's size as a fourth line, and Finish deletes the file. The
 * methods share m_fd, where -1 means no mark is held, and m_length, the offset the size line goes
 * to. Parse accepts what Text makes of valid names, plus an unfinished size line.
 */
#include "streamsfileseqmark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "streamsfilefd.h"

namespace {

const char kMarkTitle[] = "Lumaro image sequence 1";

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
  // shot0001.tga passes; shot.tga has no digit before the dot, and "shot1." has no extension.
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size() &&
         name[dot - 1] >= '0' && name[dot - 1] <= '9';
}

// A size as the writer writes it: decimal digits, no leading zero.
bool Size(const std::string& text, uint64_t& size) {
  // Nineteen digits reach at most 9,999,999,999,999,999,999, which 64 bits hold, so the sum below
  // cannot overflow.
  if (text.empty() || text.size() > 19 || text[0] == '0') return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<uint64_t>(c - '0');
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
  const Contents contents{NameOf(firstFrame), audio.empty() ? std::string() : NameOf(audio), 0};
  if (!PlainName(contents.frame) || !NumberedName(contents.frame) ||
      (!contents.audio.empty() && !PlainName(contents.audio)))
    return EINVAL;
  const std::string path = firstFrame + kSuffix;
  const std::string text = Text(contents);
  // Never through a link, never over what is there.
  const int fd = streamsfile::CreateLocked(path, kSuffix, text.data(), text.size(), 0644, true);
  if (fd < 0) return errno;
  // The mark's name in its folder reaches the disk too.
  const int folder = ::open(streamsfile::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: a folder that cannot be opened or synced does not fail Create.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  m_fd = fd;
  m_path = path;
  m_length = text.size();
  m_sized = false;
  return 0;
}

int StreamsSeqMark::NoteFirstFrame() {
  if (m_fd < 0 || m_sized) return 0;
  const std::string frame = m_path.substr(0, m_path.size() - std::char_traits<char>::length(kSuffix));
  struct stat st {};
  // With no frame there yet the result is 0 and m_sized stays false, so the next call looks again.
  if (::lstat(frame.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  // Set before the write, so a failed write is reported once and not tried again.
  m_sized = true;
  const std::string line = std::to_string(st.st_size) + "\n";
  // One write at the end: a mark cut in it keeps its first lines.
  if (!streamsfile::WriteAll(m_fd, line.data(), line.size(), static_cast<off_t>(m_length)) || ::fdatasync(m_fd) != 0)
    return errno;
  m_length += line.size();
  return 0;
}

int StreamsSeqMark::Finish() {
  if (m_fd < 0) return 0;
  int err = 0;
  // The name goes before the descriptor is closed, so the mark stays held until it is gone. A mark
  // already missing counts as finished; after another failure the descriptor is closed all the
  // same.
  if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) err = errno;
  ::close(m_fd);
  m_fd = -1;
  return err;
}

std::string StreamsSeqMark::Text(const Contents& contents) {
  std::string text = std::string(kMarkTitle) + "\n" + contents.frame + "\n" + contents.audio + "\n";
  // Size 0 leaves the line out, which is how Create writes the mark.
  if (contents.frameSize > 0) text += std::to_string(contents.frameSize) + "\n";
  return text;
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
  uint64_t frameSize = 0;
  if (at != text.size()) {
    const std::string rest = text.substr(at);
    // 8294 with its line end gives size 8294; 8294 without it counts as cut, and frameSize stays 0
    // because Size is not called.
    const bool whole = rest.back() == '\n' && Size(rest.substr(0, rest.size() - 1), frameSize);
    // Digits without their line's end: a size the writer did not finish.
    const bool cut = rest.size() <= 19 && rest.find_first_not_of("0123456789") == std::string::npos;
    if (!whole && !cut) return fail("it holds more than a mark");
  }
  if (lines[0] != kMarkTitle) return fail("it is not a mark of an image sequence");
  if (!PlainName(lines[1]) || !NumberedName(lines[1])) return fail("it names no numbered frame");
  if (!lines[2].empty() && !PlainName(lines[2])) return fail("its sound file is no plain file name");
  // Filled in after the last check, so a refused mark leaves contents untouched.
  contents.frame = lines[1];
  contents.audio = lines[2];
  contents.frameSize = frameSize;
  return true;
}
