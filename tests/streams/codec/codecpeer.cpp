/*
 * Drives ffmpeg and ffprobe through the shell and passes pictures and coded frames to them as
 * files in a directory the caller names. A typical round trip makes a picture, codes it on one
 * side, decodes it on the other and compares the two with Psnr. Failed steps give back empty
 * bytes, so callers test for emptiness. File names within the directory are fixed, so calls
 * sharing one directory overwrite each other's files and must not run at the same time. The
 * remaining helpers move bytes in and out of image records and check published capability entries.
 */
#include "codecpeer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace codectest {

namespace {

// The first entry doubles as the fallback in Raw. ffmpeg treats v210 and r10k as codecs rather
// than pixel formats, so those two are read through image2 with a named decoder instead of as
// rawvideo.
const RawFormat kFormats[] = {
    {"2vuy", "-f rawvideo -pix_fmt uyvy422", "-f rawvideo -pix_fmt uyvy422", "uyvy422"},
    {"v210", "-c:v v210 -f rawvideo", "-f image2 -c:v v210", "yuv422p10le"},
    {"BGRA", "-f rawvideo -pix_fmt bgra", "-f rawvideo -pix_fmt bgra", "bgra"},
    {"ARGB", "-f rawvideo -pix_fmt argb", "-f rawvideo -pix_fmt argb", "argb"},
    {"R10k", "-c:v r10k -f rawvideo", "-f image2 -c:v r10k", "gbrp10le"},
    {"b48r", "-f rawvideo -pix_fmt rgb48be", "-f rawvideo -pix_fmt rgb48be", "rgb48be"},
};

// Every component value of a picture, with its full scale.
std::vector<int> Components(const char* fourcc, int width, int height, const Bytes& d, size_t rowBytes, int* peak) {
  // Unpacks the layout into plain integers so that Psnr can compare values instead of packed bits.
  // Padding and alpha are left out.
  const std::string code(fourcc);
  std::vector<int> out;
  if (rowBytes == 0) rowBytes = PackedLineBytes(fourcc, width);
  auto le32 = [&](size_t at) {
    // The top byte is widened before the shift, because 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(d[at]) | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
  };
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | static_cast<uint32_t>(d[at + 3]);
  };
  *peak = 255;
  for (int y = 0; y < height; ++y) {
    const size_t line = static_cast<size_t>(y) * rowBytes;
    // Requires just the packed length of each line, so the last line may lack its row padding. A
    // picture that is too short yields nothing at all rather than a partial list.
    if (line + PackedLineBytes(fourcc, width) > d.size()) return {};
    if (code == "2vuy") {
      for (int i = 0; i < width * 2; ++i) out.push_back(d[line + i]);
    } else if (code == "BGRA" || code == "ARGB") {
      const int skip = code == "BGRA" ? 3 : 0;
      for (int i = 0; i < width * 4; ++i)
        if (i % 4 != skip) out.push_back(d[line + i]);
    } else if (code == "R10k") {
      *peak = 1023;
      for (int x = 0; x < width; ++x) {
        // Three 10-bit components sit at the top of a big-endian word, and the low two bits are
        // unused.
        const uint32_t v = be32(line + 4 * x);
        out.push_back((v >> 22) & 0x3FF);
        out.push_back((v >> 12) & 0x3FF);
        out.push_back((v >> 2) & 0x3FF);
      }
    } else if (code == "v210") {
      *peak = 1023;
      // Components in stream order, stopping at the line's last pixel.
      const int samples = width * 2;
      for (int s = 0; s < samples; ++s) {
        // Each little-endian word holds three components, lowest bits first: component 7 is in
        // word 2, shifted by 10.
        const uint32_t v = le32(line + (s / 3) * 4);
        out.push_back((v >> (10 * (s % 3))) & 0x3FF);
      }
    } else if (code == "b48r") {
      *peak = 65535;
      for (int i = 0; i < width * 3; ++i) out.push_back(d[line + 2 * i] << 8 | d[line + 2 * i + 1]);
    }
  }
  return out;
}

// The suite's matrix: Rec. 601 up to 576 lines, Rec. 709 above.
std::string Matrix(int height, const char* format = nullptr) {
  const char* m = height <= 576 ? "bt601" : "bt709";
  // Input and output name the same matrix, so the scaler does not convert between the two
  // standards. The spaces at both ends let callers join the text directly to other options.
  std::string vf = std::string(" -vf scale=in_color_matrix=") + m + ":out_color_matrix=" + m;
  if (format) vf += std::string(",format=") + format;
  return vf + " ";
}

}  // namespace

bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream o(path, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(o);
}

Bytes ReadFile(const std::string& path) {
  // A file that cannot be opened gives empty bytes, the same as an empty file.
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Run(const std::string& command, std::string* log) {
  // The log receives the command line; what the command prints as errors goes to the test's own
  // stderr.
  if (log) *log += command + "\n";
  return std::system((command + " 2>>/dev/stderr").c_str()) == 0;
}

const RawFormat& Raw(const char* fourcc) {
  for (const RawFormat& f : kFormats)
    if (std::strcmp(f.fourcc, fourcc) == 0) return f;
  return kFormats[0];
}

size_t PackedLineBytes(const char* fourcc, int width) {
  const std::string code(fourcc);
  const size_t w = static_cast<size_t>(width);
  if (code == "2vuy") return w * 2;
  // Lines are padded to groups of 48 pixels in 128 bytes: 1920 pixels take 40 groups, 5120 bytes,
  // and 1280 take 27 groups, 3456 bytes.
  if (code == "v210") return (w + 47) / 48 * 128;
  if (code == "b48r") return w * 6;
  return w * 4;
}

Bytes MakePicture(const char* fourcc, int width, int height, const std::string& dir) {
  const std::string out = dir + "/picture." + fourcc;
  const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=s=" + std::to_string(width) + "x" +
                          std::to_string(height) + " -frames:v 1 " + Raw(fourcc).ffmpegOut + " '" + out + "'";
  if (!Run(cmd, nullptr)) return {};
  return ReadFile(out);
}

Bytes FfmpegEncode(const Bytes& picture, const char* fourcc, int width, int height, const std::string& encoder,
                   const std::string& dir, std::string* log) {
  const std::string in = dir + "/source." + fourcc;
  const std::string out = dir + "/coded.bin";
  // Removes an earlier result first, so that a run which writes nothing cannot pass off the old
  // file as its output.
  std::remove(out.c_str());
  if (!WriteFile(in, picture)) return {};
  // Option order matters to ffmpeg: the layout and -s stand before -i and describe the raw input,
  // which carries no size itself, while the filter and encoder options after it apply to the
  // output.
  const std::string cmd = "ffmpeg -v error -y " + std::string(Raw(fourcc).ffmpegIn) + " -s " + std::to_string(width) +
                          "x" + std::to_string(height) +  " -i '" + in + "' -frames:v 1 " + Matrix(height) + encoder +
                          " -f image2 -update 1 '" + out + "'";
  if (!Run(cmd, log)) return {};
  return ReadFile(out);
}

Bytes FfmpegDecode(const Bytes& frame, const char* decoder, const char* fourcc, int width, int height,
                   const std::string& dir, std::string* log) {
  const std::string in = dir + "/frame.bin";
  const std::string out = dir + "/decoded." + fourcc;
  std::remove(out.c_str());
  if (!WriteFile(in, frame)) return {};
  (void)width;
  // The picture size comes from the coded frame; height serves to choose the matrix.
  const std::string cmd = "ffmpeg -v error -y -f image2 -c:v " + std::string(decoder) + " -i '" + in + "'" +
                          Matrix(height, Raw(fourcc).pixFmt) + Raw(fourcc).ffmpegOut + " '" + out + "'";
  if (!Run(cmd, log)) return {};
  return ReadFile(out);
}

std::string ProbeCodec(const std::string& path) {
  const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 '" + path +
                          "' > '" + path + ".probe'";
  if (std::system(cmd.c_str()) != 0) return {};
  Bytes b = ReadFile(path + ".probe");
  std::string s(b.begin(), b.end());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Pictures that cannot be compared score 0 and so fail a quality threshold, while identical ones
// score 99 in place of infinity. An error of one step in every 8-bit component gives 20
// log10(255), about 48.1 dB.
double Psnr(const char* fourcc, int width, int height, const Bytes& a, size_t rowA, const Bytes& b, size_t rowB) {
  int peak = 255;
  const std::vector<int> ca = Components(fourcc, width, height, a, rowA, &peak);
  const std::vector<int> cb = Components(fourcc, width, height, b, rowB, &peak);
  if (ca.empty() || ca.size() != cb.size()) return 0;
  double sum = 0;
  // The first factor becomes a double before multiplying, since the square of a 16-bit difference
  // can exceed an int.
  for (size_t i = 0; i < ca.size(); ++i) sum += static_cast<double>(ca[i] - cb[i]) * (ca[i] - cb[i]);
  if (sum == 0) return 99;
  return 10 * std::log10(static_cast<double>(peak) * peak * ca.size() / sum);
}

void ExpectEntry(StreamsDataCodecFeatures& caps, const Entry& e, const char* toolkit) {
  // Adds the entry index to failure messages. The checks below do not stop at the first mismatch,
  // so one run shows every wrong field.
  SCOPED_TRACE(e.index);
  long long v = 0;
  caps.QueryType(1, v, e.index);
  EXPECT_EQ(v, Code(e.source));
  caps.QueryType(2, v, e.index);
  EXPECT_EQ(v, Code(e.target));
  caps.QueryType(3, v, e.index);
  EXPECT_EQ(v, e.width);
  caps.QueryType(6, v, e.index);
  EXPECT_EQ(v, e.rasterHeight);
  if (e.field >= 0) {
    caps.QueryType(7, v, e.index);
    EXPECT_EQ(v, e.field);
  }
  caps.QueryType(9, v, e.index);
  EXPECT_EQ(v, e.direction);
  StreamsPath name, kit;
  caps.QueryType(8, name, e.index);
  caps.QueryType(15, kit, e.index);
  EXPECT_EQ(name, StreamsPath(e.name));
  EXPECT_EQ(kit, StreamsPath(toolkit));
}

void Fill(StreamsDataVideoImage& image, const Bytes& bytes, uint32_t fourcc, int width, int height, size_t rowBytes) {
  image.SetType(1, static_cast<long long>(width));
  image.SetType(2, static_cast<long long>(height));
  image.SetType(4, static_cast<long long>(fourcc));
  image.SetType(5, static_cast<long long>(rowBytes));
  // The byte size is set before the pointer is requested, because the copy needs a buffer of that
  // length.
  image.SetType(10, static_cast<long long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(image.QueryPointer(8), bytes.data(), bytes.size());
}

Bytes Contents(StreamsDataVideoImage& image) {
  const uint8_t* p = static_cast<const uint8_t*>(image.QueryPointer(8));
  if (p == nullptr) return {};
  return Bytes(p, p + image.QueryInt64(10));
}

uint32_t Code(const char* s) {
  // The first character lands in the top byte, so "v210" becomes 0x76323130. Going through
  // unsigned char keeps characters above 0x7F from spreading sign bits over the others.
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

}  // namespace codectest
