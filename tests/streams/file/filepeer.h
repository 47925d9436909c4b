// Files and outside tools for the file-module tests: whole-file reads and
// writes, and commands (ffmpeg, ffprobe) run through the shell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace filetest {

// Loads and saves whole files as byte vectors, runs shell commands for their output, and reads or
// builds little-endian fields in such vectors. HaveFfmpeg and Probe both work through Shell. The
// Put functions append, while Set32 overwrites four bytes that must already exist, as when a
// length is known only later. A file that can't be opened loads as an empty vector, just like an
// empty file.
inline std::vector<uint8_t> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Standard output of the command; *ok tells whether it exited with 0.
inline std::string Shell(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    if (ok) *ok = false;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  // pclose returns the wait status, so an exit code other than 0 and an end by a signal both give
  // false.
  if (ok) *ok = status == 0;
  return out;
}

inline bool HaveFfmpeg() {
  bool ok = false;
  // The && makes the status 0 only when both tools start, and the output is dropped because just
  // the status matters.
  Shell("ffmpeg -hide_banner -version >/dev/null 2>&1 && ffprobe -hide_banner -version >/dev/null 2>&1", &ok);
  return ok;
}

// One ffprobe entry ("stream=codec_name" and the like) of the first stream of a kind.
inline std::string Probe(const std::string& path, const char* select, const char* entry) {
  // nw=1 and nk=1 strip the section wrapper and the key name, which leaves the bare value and a
  // line end for the loop below to trim.
  std::string out = Shell(std::string("ffprobe -v error -select_streams ") + select + " -show_entries " + entry +
                        " -of default=nw=1:nk=1 '" + path + "' 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Bounds are the caller's duty: at + 3 must lie inside b. Bytes 1, 2, 0, 0 give 0x0201, or 513.
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters and no terminator, so id needs at least four.
inline void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

}  // namespace filetest
