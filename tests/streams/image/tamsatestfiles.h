// Copies of Tamsa placed where the binder looks, and calls that show which
// primitives a binder reaches.
#pragma once

#include "dynlibipp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tamsatest {

inline void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  ASSERT_TRUE(out.good()) << to;
}

inline std::string Home() { return std::getenv("HOME"); }

inline void InstallInHome(const char* lib) {
  mkdir((Home() + "/lib").c_str(), 0755);
  CopyFile(lib, Home() + "/lib/libtamsa.so");
}

// Tamsa in the private home for one scope, removed afterwards.
struct TamsaInHome {
  TamsaInHome() { InstallInHome(VYX_TAMSA_PATH); }
  ~TamsaInHome() { unlink((Home() + "/lib/libtamsa.so").c_str()); }
};

// A copy in the program's bundle resources, removed again at the end.
class BundleCopy {
public:
  explicit BundleCopy(const char* lib) {
    m_dir = StreamsProgramFolder() + "/Contents";
    mkdir(m_dir.c_str(), 0755);
    mkdir((m_dir + "/Resources").c_str(), 0755);
    CopyFile(lib, m_dir + "/Resources/libtamsa.so");
  }
  ~BundleCopy() {
    unlink((m_dir + "/Resources/libtamsa.so").c_str());
    rmdir((m_dir + "/Resources").c_str());
    rmdir(m_dir.c_str());
  }

private:
  std::string m_dir;
};

// Calls that need no more than a few bytes; each answers its status.
inline IppStatus CallMirror(DynlibIpp& b) {
  Ipp8u px[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8];
  return b.Mirror_8u_C4R(px, 8, out, 8, {2, 1}, ippAxsVertical);
}
inline IppStatus CallResizeC4(DynlibIpp& b) {
  Ipp8u px[4] = {1, 2, 3, 4}, out[16], buf[64];
  return b.ResizeSqrPixel_8u_C4R(px, {1, 1}, 4, {0, 0, 1, 1}, out, 8, {0, 0, 2, 2}, 2, 2, 0, 0, IPPI_INTER_NN, buf);
}
inline IppStatus CallResizeC3(DynlibIpp& b) {
  Ipp8u px[3] = {1, 2, 3}, out[12], buf[64];
  return b.ResizeSqrPixel_8u_C3R(px, {1, 1}, 3, {0, 0, 1, 1}, out, 6, {0, 0, 2, 2}, 2, 2, 0, 0, IPPI_INTER_NN, buf);
}
inline IppStatus CallJaehne(DynlibIpp& b) {
  Ipp8u out[16];
  return b.ImageJaehne_8u_AC4R(out, 8, {2, 2});
}

}  // namespace tamsatest
