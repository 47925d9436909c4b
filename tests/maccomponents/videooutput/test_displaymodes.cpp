// The display-mode catalogues, the 'qdmi' list hosts get and the selectors
// that apply a mode, on a muxer whose answers each case sets.
#include <cstring>
#include <set>

#include "votestutil.h"
#include "vyxatoms.h"

using namespace votest;
using QLW::Mux::Brisa::kCapBoard56;
using QLW::Mux::Brisa::kCapBoard97;
using QLW::Mux::Brisa::kCapBoard98;
using QLW::Mux::Brisa::kCapProRes;
using QLW::Mux::Brisa::kCapProResModes;
using QLW::Mux::Brisa::kCapRGB10;

namespace {

// The mode names in catalogue order, as the catalogues list them.
const char* const kStandardNames[] = {
    "525i23.98 10 Bit", "525i23.98   8 Bit", "525i23.98-DV 10 Bit", "525i23.98-DV   8 Bit", "525i29.97 10 Bit",
    "525i29.97   8 Bit", "525i29.97-DV 10 Bit", "525i29.97-DV   8 Bit", "625i25 10 Bit", "625i25   8 Bit",
    "625i25-DV 10 Bit", "625i25-DV   8 Bit", "720p23.98 10 Bit", "720p23.98  8 Bit", "720p50 10 Bit",
    "720p50   8 Bit", "720p59.94 10 Bit", "720p59.94   8 Bit", "720p60 10 Bit", "720p60   8 Bit", "1080i25 10 Bit",
    "1080i25   8 Bit", "1080i29.97 10 Bit", "1080i29.97   8 Bit", "1080i30 10 Bit", "1080i30   8 Bit",
    "1080psf23.98 10 Bit", "1080psf23.98   8 Bit", "1080psf24 10 Bit", "1080psf24   8 Bit", "1080psf25 10 Bit",
    "1080psf25   8 Bit", "1080psf29.97 10 Bit", "1080psf29.97   8 Bit", "1080psf30 10 Bit", "1080psf30   8 Bit",
    "1080p23.98 10 Bit", "1080p23.98   8 Bit", "1080p24 10 Bit", "1080p24   8 Bit", "1080p25 10 Bit",
    "1080p25   8 Bit", "1080p29.97 10 Bit", "1080p29.97   8 Bit", "1080p30 10 Bit", "1080p30   8 Bit",
    "1080p50b 10 Bit", "1080p50b  8 Bit", "1080p59.94b 10 Bit", "1080p59.94b  8 Bit", "1080p60b 10 Bit",
    "1080p60b  8 Bit", "1080p50a 10 Bit", "1080p50a  8 Bit", "1080p59.94a 10 Bit", "1080p59.94a  8 Bit",
    "1080p60a 10 Bit", "1080p60a  8 Bit", "1080x2Kpsf23.98 10 Bit", "1080x2Kpsf23.98  8 Bit", "1080x2Kpsf24 10 Bit",
    "1080x2Kpsf24  8 Bit", "1080x2Kpsf25 10 Bit", "1080x2Kpsf25  8 Bit", "1080x2Kp23.98 10 Bit",
    "1080x2Kp23.98  8 Bit", "1080x2Kp24 10 Bit", "1080x2Kp24  8 Bit", "1080x2Kp25 10 Bit", "1080x2Kp25  8 Bit",
    "1080x2Kp29.97 10 Bit", "1080x2Kp29.97  8 Bit", "1080x2Kp30 10 Bit", "1080x2Kp30  8 Bit", "1080x2Kp50 10 Bit",
    "1080x2Kp50  8 Bit", "1080x2Kp59.94 10 Bit", "1080x2Kp59.94  8 Bit", "1080x2Kp60 10 Bit", "1080x2Kp60  8 Bit",
    "512x1024psf23.98 10 Bit (RED)", "512x1024psf23.98  8 Bit RGB (RED)", "512x1024psf24 10 Bit (RED)",
    "512x1024psf24  8 Bit RGB (RED)", "576x1024psf23.98 10 Bit (RED)", "576x1024psf23.98  8 Bit RGB (RED)",
    "576x1024psf24 10 Bit (RED)", "576x1024psf24  8 Bit RGB (RED)", "576x1024psf25 10 Bit (RED)",
    "576x1024psf25  8 Bit RGB (RED)", "768x1536psf23.98 10 Bit (RED)", "768x1536psf23.98  8 Bit RGB (RED)",
    "768x1536psf24 10 Bit (RED)", "768x1536psf24  8 Bit RGB (RED)", "768x1536psf25 10 Bit (RED)",
    "768x1536psf25  8 Bit RGB (RED)", "864x1536psf23.98 10 Bit (RED)", "864x1536psf23.98  8 Bit RGB (RED)",
    "864x1536psf24 10 Bit (RED)", "864x1536psf24  8 Bit RGB (RED)", "864x1536psf25 10 Bit (RED)",
    "864x1536psf25  8 Bit RGB (RED)", "1024x2Kpsf23.98 10 Bit (RED)", "1024x2Kpsf23.98  8 Bit RGB (RED)",
    "1024x2Kpsf24 10 Bit (RED)", "1024x2Kpsf24  8 Bit RGB (RED)", "1024x2Kpsf25 10 Bit (RED)",
    "1024x2Kpsf25  8 Bit RGB (RED)", "1152x2Kpsf23.98 10 Bit (RED)", "1152x2Kpsf23.98  8 Bit RGB (RED)",
    "1152x2Kpsf24 10 Bit (RED)", "1152x2Kpsf24  8 Bit RGB (RED)", "1152x2Kpsf25 10 Bit (RED)",
    "1152x2Kpsf25  8 Bit RGB (RED)", "QuadHDpsf23.98 10 Bit", "QuadHDpsf23.98  8 Bit", "QuadHDpsf24 10 Bit",
    "QuadHDpsf24  8 Bit", "QuadHDpsf25 10 Bit", "QuadHDpsf25  8 Bit", "QuadHDp23.98 10 Bit", "QuadHDp23.98  8 Bit",
    "QuadHDp24 10 Bit", "QuadHDp24  8 Bit", "QuadHDp25 10 Bit", "QuadHDp25  8 Bit", "QuadHDp29.97 10 Bit",
    "QuadHDp29.97  8 Bit", "QuadHDp30 10 Bit", "QuadHDp30  8 Bit", "QuadHDp50 10 Bit", "QuadHDp50  8 Bit",
    "QuadHDp59.94 10 Bit", "QuadHDp59.94  8 Bit", "QuadHDp60 10 Bit", "QuadHDp60  8 Bit", "4Kpsf23.98 10 Bit",
    "4Kpsf23.98  8 Bit", "4Kpsf24 10 Bit", "4Kpsf24  8 Bit", "4Kpsf25 10 Bit", "4Kpsf25  8 Bit", "4Kp23.98 10 Bit",
    "4Kp23.98  8 Bit", "4Kp24 10 Bit", "4Kp24  8 Bit", "4Kp25 10 Bit", "4Kp25  8 Bit", "4Kp29.97 10 Bit",
    "4Kp29.97  8 Bit", "4Kp30 10 Bit", "4Kp30  8 Bit", "4Kp50 10 Bit", "4Kp50  8 Bit", "4Kp59.94 10 Bit",
    "4Kp59.94  8 Bit", "4Kp60 10 Bit", "4Kp60  8 Bit", "720p25   8 Bit DVCProHD", "525i23.98  RGBA",
    "525i23.98-DV  RGBA", "525i29.97  RGBA", "525i29.97-DV  RGBA", "625i25  RGBA", "625i25-DV  RGBA",
    "720p23.98  RGBA", "720p50  RGBA", "720p59.94  RGBA", "720p60  RGBA", "1080i25  RGBA", "1080i25 10 bit RGB",
    "1080i29.97  RGBA", "1080i29.97 10 bit RGB", "1080i30  RGBA", "1080i30 10 bit RGB", "1080psf23.98  RGBA",
    "1080psf23.98 10 bit RGB", "1080psf24  RGBA", "1080psf24 10 bit RGB", "1080psf25  RGBA", "1080psf25 10 bit RGB",
    "1080psf29.97  RGBA", "1080psf29.97 10 bit RGB", "1080psf30  RGBA", "1080psf30 10 bit RGB", "1080p23.98  RGBA",
    "1080p23.98 10 bit RGB", "1080p24  RGBA", "1080p24 10 bit RGB", "1080p25  RGBA", "1080p25 10 Bit RGB",
    "1080p29.97  RGBA", "1080p29.97 10 Bit RGB", "1080p30  RGBA", "1080p30 10 Bit RGB", "1080p50a  RGBA",
    "1080p59.94a  RGBA", "1080p604a  RGBA", "1080x2Kpsf23.98 10 Bit RGB", "1080x2Kpsf23.98 RGBA",
    "1080x2Kpsf24 10 Bit RGB", "1080x2Kpsf24 RGBA", "1080x2Kpsf25 10 Bit RGB", "1080x2Kpsf25 RGBA",
    "1080x2Kp23.98 10 Bit RGB", "1080x2Kp23.98 RGBA", "1080x2Kp24 10 Bit RGB", "1080x2Kp24 RGBA",
    "1080x2Kp25 10 Bit RGB", "1080x2Kp25 RGBA", "1080x2Kp29.97 10 Bit RGB", "1080x2Kp29.97 RGBA",
    "1080x2Kp30 10 Bit RGB", "1080x2Kp30 RGBA", "1080x2Kp50 10 Bit RGB", "1080x2Kp50 RGBA",
    "1080x2Kp59.94 10 Bit RGB", "1080x2Kp59.94 RGBA", "1080x2Kp60 10 Bit RGB", "1080x2Kp60 RGBA",
    "QuadHDpsf23.98 10 Bit RGB", "QuadHDpsf23.98 RGBA", "QuadHDpsf24 10 Bit RGB", "QuadHDpsf24 RGBA",
    "QuadHDpsf25 10 Bit RGB", "QuadHDpsf25 RGBA", "QuadHDp23.98 10 Bit RGB", "QuadHDp23.98 RGBA",
    "QuadHDp24 10 Bit RGB", "QuadHDp24 RGBA", "QuadHDp25 10 Bit RGB", "QuadHDp25 RGBA", "QuadHDp29.97 10 Bit RGB",
    "QuadHDp29.97 RGBA", "QuadHDp30 10 Bit RGB", "QuadHDp30 RGBA", "QuadHDp50 10 Bit RGB", "QuadHDp50 RGBA",
    "QuadHDp59.94 10 Bit RGB", "QuadHDp59.94 RGBA", "QuadHDp60 10 Bit RGB", "QuadHDp60 RGBA",
    "4Kpsf23.98 10 Bit RGB", "4Kpsf23.98 RGBA", "4Kpsf24 10 Bit RGB", "4Kpsf24 RGBA", "4Kpsf25 10 Bit RGB",
    "4Kpsf25 RGBA", "4Kp23.98 10 Bit RGB", "4Kp23.98 RGBA", "4Kp24 10 Bit RGB", "4Kp24 RGBA", "4Kp25 10 Bit RGB",
    "4Kp25 RGBA", "4Kp29.97 10 Bit RGB", "4Kp29.97 RGBA", "4Kp30 10 Bit RGB", "4Kp30 RGBA", "4Kp50 10 Bit RGB",
    "4Kp50 RGBA", "4Kp59.94 10 Bit RGB", "4Kp59.94 RGBA", "4Kp60 10 Bit RGB", "4Kp60 RGBA",
};
// Unlike the standard catalogue, this one keeps the RGBA entry of an SD format next to its 10 and
// 8 bit entries, and its HD formats come as ProRes pairs with HQ first. That makes 18 SD names and
// 34 ProRes names, 52 in all. The tests compare position by position, so the order here matters as
// much as the spelling.
const char* const kProResNames[] = {
    "525i23.98 10 Bit", "525i23.98   8 Bit", "525i23.98  RGBA", "525i23.98-DV 10 Bit", "525i23.98-DV   8 Bit",
    "525i23.98-DV  RGBA", "525i29.97 10 Bit", "525i29.97   8 Bit", "525i29.97  RGBA", "525i29.97-DV 10 Bit",
    "525i29.97-DV   8 Bit", "525i29.97-DV  RGBA", "625i25 10 Bit", "625i25   8 Bit", "625i25  RGBA",
    "625i25-DV 10 Bit", "625i25-DV   8 Bit", "625i25-DV  RGBA", "720p23.98 ProRes 422 (HQ)", "720p23.98 ProRes 422",
    "720p50 ProRes 422 (HQ)", "720p50 ProRes 422", "720p59.94 ProRes 422 (HQ)", "720p59.94 ProRes 422",
    "720p60 ProRes 422 (HQ)", "720p60 ProRes 422", "1080i25 ProRes 422 (HQ)", "1080i25 ProRes 422",
    "1080i29.97 ProRes 422 (HQ)", "1080i29.97 ProRes 422", "1080i30 ProRes 422 (HQ)", "1080i30 ProRes 422",
    "1080psf23.98 ProRes 422 (HQ)", "1080psf23.98 ProRes 422", "1080psf24 ProRes 422 (HQ)", "1080psf24 ProRes 422",
    "1080psf25 ProRes 422 (HQ)", "1080psf25 ProRes 422", "1080psf29.97 ProRes 422 (HQ)", "1080psf29.97 ProRes 422",
    "1080psf30 ProRes 422 (HQ)", "1080psf30 ProRes 422", "1080p23.98 ProRes 422 (HQ)", "1080p23.98 ProRes 422",
    "1080p24 ProRes 422 (HQ)", "1080p24 ProRes 422", "1080p25 ProRes 422 (HQ)", "1080p25 ProRes 422",
    "1080p29.97 ProRes 422 (HQ)", "1080p29.97 ProRes 422", "1080p30 ProRes 422 (HQ)", "1080p30 ProRes 422",
};

// Copies the table in order and leaves out the names in the drop set, so the result can be
// compared directly with the ordered list the component offers. Matching is on the exact string,
// including the runs of two or three spaces; a dropped name that is not in the table has no
// effect.
std::vector<std::string> Without(const char* const* names, size_t n, const std::set<std::string>& drop) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i)
    if (!drop.count(names[i])) out.push_back(names[i]);
  return out;
}

// Only the 525-line DV modes are listed, in their 10 bit, 8 bit and RGBA forms. The 625i25-DV
// modes are left out on purpose: the standard catalogue keeps them for the hosts that lose these
// six.
const std::set<std::string> k525DV = {"525i23.98-DV 10 Bit", "525i23.98-DV   8 Bit", "525i29.97-DV 10 Bit",
                                      "525i29.97-DV   8 Bit", "525i23.98-DV  RGBA", "525i29.97-DV  RGBA"};

// Reads four bytes as a big-endian number whatever the byte order or alignment of the machine, so
// it serves for atom data as well as for four-character codes. The characters "v210" give
// 0x76323130. Going through uint8_t keeps a byte of 0x80 or more from being sign-extended into the
// higher bytes. The caller must supply at least four bytes.
uint32_t Big32(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

class DisplayModes : public VideoOutputTest {};

// Compares the whole ordered list for each host, so an extra, missing or misplaced mode fails as
// surely as a misspelt one.
TEST_F(DisplayModes, StandardCatalogueByHost) {
  const size_t n = sizeof kStandardNames / sizeof kStandardNames[0];
  struct Case {
    const char* host;
    std::set<std::string> missing;
  };
  // Two independent rules show up here. Cbst, FXTC and motn lose the DVCProHD mode but keep the
  // 525 DV modes, KeyG is the reverse, and TVOD loses both, which is why its set is built by
  // adding one name to the shared one.
  const Case cases[] = {
      {"Cbst", {"720p25   8 Bit DVCProHD"}},
      {"FXTC", {"720p25   8 Bit DVCProHD"}},
      {"motn", {"720p25   8 Bit DVCProHD"}},
      {"KeyG", k525DV},
      {"TVOD", [] {
         std::set<std::string> s = k525DV;
         s.insert("720p25   8 Bit DVCProHD");
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    MakeMuxer();
    // VyxFourCC takes a reference to a five-character array, which a plain pointer cannot bind to,
    // hence the cast. It holds only for strings of exactly four characters plus the terminator, so
    // a host code added to the table must keep that length.
    ASSERT_EQ(Open(VyxFourCC(reinterpret_cast<const char(&)[5]>(*c.host))), 0);
    const std::vector<std::string> expected = Without(kStandardNames, n, c.missing);
    EXPECT_EQ(ModeNames(), expected);
    // Ids run from 1 without gaps.
    int id = 1;
    for (const auto& m : Object().outputInfoList) EXPECT_EQ(m.first, id++);
    // Each round closes its instance and unregisters its muxer before the next MakeMuxer, so that
    // no host is tested against the catalogue built for the one before.
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
}

// The ProRes catalogue treats DV more strictly than the standard one: for KeyG and TVOD the
// 625i25-DV modes go as well as the 525 ones, so the names to drop are found by their "-DV" part
// and not taken from k525DV.
TEST_F(DisplayModes, ProResCatalogueByHost) {
  const size_t n = sizeof kProResNames / sizeof kProResNames[0];
  for (const char* host : {"Cbst", "FXTC", "motn", "KeyG", "TVOD"}) {
    SCOPED_TRACE(host);
    TestMuxer& m = MakeMuxer();
    m.SetCapability(kCapProRes, true);
    m.SetCapability(kCapProResModes, true);
    ASSERT_EQ(Open(VyxFourCC(reinterpret_cast<const char(&)[5]>(*host))), 0);
    const bool dv = std::string(host) != "KeyG" && std::string(host) != "TVOD";
    std::set<std::string> drop;
    if (!dv)
      for (size_t i = 0; i < n; ++i)
        if (std::strstr(kProResNames[i], "-DV")) drop.insert(kProResNames[i]);
    EXPECT_EQ(ModeNames(), Without(kProResNames, n, drop));
    // Three DV formats with three entries each make nine names, so 52 shrinks to 43 where DV is
    // dropped. The literal counts also guard the name table itself, since the comparison above
    // would still pass if a name were missing from both sides.
    EXPECT_EQ(Object().outputInfoList.size(), dv ? 52u : 43u);
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
}

// Checks the full record of a few modes whose values are not what their neighbours would suggest,
// such as a display height that differs from the frame height or a refresh rate a few units off.
TEST_F(DisplayModes, TellingModesInFull) {
  // One expected record. The w and h fields are the frame size, dw and dh the display size; they
  // differ for 525i23.98-DV, which is 486 lines high and displayed as 480. The proRes field says
  // which catalogue the row belongs to, because a name like "525i29.97  RGBA" occurs in both.
  struct Row {
    bool proRes;
    const char* name;
    int32_t videoFormat, rate, geometry, frameFormat, standard, w, h, dw, dh;
    uint32_t flags;
    int32_t refresh;
    const char* fourCC;
  };
  // The refresh rate is 16.16 fixed point: 0x0017F9DB is 23 + 63963/65536, about 23.976. The
  // 1080psf29.97 row ends in F854 while 1080i29.97 and 1080p29.97 end in F851, and the comparison
  // is exact, so these must not be evened out. Names such as 576x1024 give the height first, so
  // that row has width 1024 and height 576. Flag 1 is set on the 625i25-DV row and flag 2 on the
  // ProRes HQ row.
  const Row rows[] = {
      {false, "525i23.98 10 Bit", 34, 7, 2, 0, 2, 720, 486, 720, 486, 0, 0x0017F9DB, "v210"},
      {false, "525i23.98-DV   8 Bit", 34, 7, 2, 1, 2, 720, 486, 720, 480, 0, 0x0017F9DB, "2vuy"},
      {false, "625i25-DV 10 Bit", 33, 5, 3, 0, 3, 720, 576, 720, 576, 1, 0x00190000, "v210"},
      {false, "720p50   8 Bit", 17, 8, 1, 1, 1, 1280, 720, 1280, 720, 0, 0x00320000, "2vuy"},
      {false, "1080psf29.97 10 Bit", 29, 4, 0, 0, 0, 1920, 1080, 1920, 1080, 0, 0x001DF854, "v210"},
      {false, "1080i29.97 10 Bit", 2, 4, 0, 0, 0, 1920, 1080, 1920, 1080, 0, 0x001DF851, "v210"},
      {false, "1080p29.97 10 Bit", 8, 4, 0, 0, 4, 1920, 1080, 1920, 1080, 0, 0x001DF851, "v210"},
      {false, "576x1024psf25  8 Bit RGB (RED)", 1, 5, 0, 3, 0, 1024, 576, 1024, 576, 0, 0x00190000, "raw "},
      {false, "1024x2Kpsf23.98 10 Bit (RED)", 15, 7, 10, 0, 0, 2048, 1024, 2048, 1024, 0, 0x0017F9DB, "v210"},
      {false, "1152x2Kpsf24  8 Bit RGB (RED)", 67, 6, 11, 3, 5, 2048, 1152, 2048, 1152, 0, 0x00180000, "raw "},
      {false, "1080i25 10 bit RGB", 1, 5, 0, 7, 0, 1920, 1080, 1920, 1080, 0, 0x00190000, "R10k"},
      {false, "QuadHDp60 RGBA", 102, 1, 16, 3, 4, 3840, 2160, 3840, 2160, 0, 0x003C0000, "raw "},
      {false, "4Kpsf23.98 10 Bit", 86, 7, 17, 0, 0, 4096, 2160, 4096, 2160, 0, 0x0017F9DB, "v210"},
      {true, "525i29.97  RGBA", 32, 4, 2, 1, 2, 720, 486, 720, 486, 0, 0x001DF851, "raw "},
      {true, "1080psf25 ProRes 422 (HQ)", 28, 5, 0, 17, 0, 1920, 1080, 1920, 1080, 2, 0x00190000, "apch"},
      {true, "1080psf25 ProRes 422", 28, 5, 0, 17, 0, 1920, 1080, 1920, 1080, 0, 0x00190000, "apcn"},
  };
  // One pass for each catalogue. The two capabilities are set before Open because the mode table
  // is already filled when Open returns.
  for (bool proRes : {false, true}) {
    TestMuxer& m = MakeMuxer();
    m.SetCapability(kCapProRes, proRes);
    m.SetCapability(kCapProResModes, proRes);
    ASSERT_EQ(Open(VyxFourCC("Cbst")), 0);
    for (const Row& r : rows) {
      if (r.proRes != proRes) continue;
      SCOPED_TRACE(r.name);
      // Points into the component's own table, so it may be used only until CloseComponent at the
      // end of the pass.
      const QLW::VO::Brisa::VideoOutputInfo* found = nullptr;
      for (const auto& e : Object().outputInfoList)
        if (std::string(e.second.name) == r.name) found = &e.second;
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->frameRate, r.rate);
      EXPECT_EQ(found->frameGeometry, r.geometry);
      EXPECT_EQ(found->frameFormat, r.frameFormat);
      EXPECT_EQ(found->standard, r.standard);
      EXPECT_EQ(found->width, r.w);
      EXPECT_EQ(found->height, r.h);
      EXPECT_EQ(found->displayWidth, r.dw);
      EXPECT_EQ(found->displayHeight, r.dh);
      EXPECT_EQ(found->flags, r.flags);
      EXPECT_EQ(found->refreshRate, r.refresh);
      // The table stores the code as a number, so the row's characters are packed in the same
      // big-endian order. The blank in "raw " is part of the code.
      EXPECT_EQ(found->fourCC, Big32(r.fourCC));
      EXPECT_EQ(found->videoFormat, r.videoFormat);
    }
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
}

// Closes the capabilities in different combinations and checks both the resulting modes and how
// many format questions the device was asked, since a closed gate should save the questions of its
// whole section.
TEST_F(DisplayModes, CapabilityGates) {
  // The c97, c56 and c98 fields and rgb10 are the muxer's answers to the capability questions. The
  // queries field is the exact number of format questions, and asks56 says whether kCapBoard56 was
  // asked about at all. The present and absent lists are samples, not the full catalogue.
  struct Case {
    const char* what;
    bool c97, c56, c98, rgb10;
    size_t queries;
    bool asks56;
    std::vector<std::string> present, absent;
    size_t modes;  // 0: not checked
  };
  // The sums follow the catalogue's sections. The Y'CbCr section has 76 families. The RGB part has
  // 7 SD and 720p families, 13 from 1080i25 to 1080p30 that can give both RGBA and 10 bit RGB, and
  // 36 for 1080p50a and up, 2K, QuadHD and 4K. The 13 are asked in every case, even when nothing
  // comes of them. With 97 closed they yield 10 bit RGB only if RGB10 is there; with 97 and 56
  // open the first case gets 10 bit RGB without it.
  const Case cases[] = {
      {"no Y'CbCr, RGB open, no RGB10", true, true, false, false, 7 + 13 + 36, true,
       {"1080i25 10 bit RGB", "1080p30 10 Bit RGB", "720p50  RGBA"}, {"1080i25 10 Bit", "525i29.97   8 Bit"}, 0},
      {"97 no", false, true, true, true, 76 + 13, false,
       {"1080i25 10 bit RGB", "1080i25 10 Bit"}, {"1080i25  RGBA", "720p50  RGBA", "QuadHDp60 RGBA"}, 0},
      {"97 no, no RGB10", false, true, true, false, 76 + 13, false, {"1080i25 10 Bit"}, {"1080i25 10 bit RGB"}, 0},
      {"all gates closed", false, false, false, false, 13, false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMuxer& m = MakeMuxer();
    m.SetCapability(kCapBoard97, c.c97);
    m.SetCapability(kCapBoard56, c.c56);
    m.SetCapability(kCapBoard98, c.c98);
    m.SetCapability(kCapRGB10, c.rgb10);
    ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
    EXPECT_EQ(m.queries.size(), c.queries);
    // The answer for 56 matters only once 97 has said yes. In the second and third cases 56 would
    // say yes too, yet it is expected not to be asked.
    EXPECT_EQ(m.asked56, c.asks56);
    const std::vector<std::string> names = ModeNames();
    const std::set<std::string> have(names.begin(), names.end());
    for (const std::string& n : c.present) EXPECT_TRUE(have.count(n)) << n;
    for (const std::string& n : c.absent) EXPECT_FALSE(have.count(n)) << n;
    // 13 questions alone mark the case with all gates closed. Questions are still asked there, but
    // no mode may come out of them.
    if (c.queries == 13) {
      EXPECT_TRUE(names.empty());
    }
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
}

TEST_F(DisplayModes, QueriesCarryTheFamilyAndTheRedFlag) {
  TestMuxer& m = MakeMuxer();
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  // Fatal on purpose: the loop below indexes the first 76 questions and must not run past a
  // shorter list.
  ASSERT_GE(m.queries.size(), 76u);
  // Section 1 in family order: 525i23.98 first, the RED families with flag 1,
  // the 1024x2K ones asking the 2K standard while recording 1080.
  EXPECT_EQ(m.queries[0].format, ZKR4_FORMAT_525_2398);
  EXPECT_EQ(m.queries[0].rate, ZKR4_FRAMERATE_2398);
  EXPECT_EQ(m.queries[0].geometry, ZKR4_FG_720x486);
  EXPECT_EQ(m.queries[0].standard, ZKR4_STANDARD_525);
  int red = 0, twoK = 0;
  for (size_t i = 0; i < 76; ++i) {
    // Adding the flags counts the RED families, as a flagged question carries 1. The catalogue
    // gives 2 for 512x1024 and 3 each for 576x1024, 768x1536, 864x1536, 1024x2K and 1152x2K, which
    // is 17.
    red += m.queries[i].flag;
    if (m.queries[i].flag && m.queries[i].format == ZKR4_FORMAT_1080psf_2K_2398) {
      EXPECT_EQ(m.queries[i].standard, ZKR4_STANDARD_2K);
      ++twoK;
    }
  }
  EXPECT_EQ(red, 17);
  EXPECT_EQ(twoK, 1);
  for (const auto& e : Object().outputInfoList)
    if (std::string(e.second.name) == "1024x2Kpsf23.98 10 Bit (RED)") {
      // The stored record deliberately differs from the question: the device is asked about the 2K
      // standard, but the mode is kept with the 1080 one.
      EXPECT_EQ(e.second.standard, ZKR4_STANDARD_1080);
    }
}

// Ids are given out only to modes that are really added, so when a family is refused the following
// modes move up and leave no hole. An id is therefore no fixed name for a mode; it depends on the
// host and the device.
TEST_F(DisplayModes, ARefusedFamilyCostsNoIds) {
  TestMuxer& m = MakeMuxer();
  int asked1080i25 = 0;
  // Questions with the RED flag are let through uncounted. A RED family can use the same video
  // format, as 576x1024psf25 does, and would otherwise upset the count of the two questions this
  // test is about.
  m.SetVideoFormatFilter([&](int32_t, int32_t, int32_t format, int32_t, int32_t red) {
    if (format != ZKR4_FORMAT_1080i_5000 || red) return true;
    // Refused the first time only; the 10-bit RGB section asks again.
    return ++asked1080i25 > 1;
  });
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  const auto& table = Object().outputInfoList;
  // Returns 0 for a name that is not in the table. That cannot be mistaken for a mode, because ids
  // start at 1.
  auto idOf = [&](const std::string& name) {
    for (const auto& e : table)
      if (name == e.second.name) return e.first;
    return 0;
  };
  EXPECT_EQ(idOf("1080i25 10 Bit"), 0);
  // 525 2 + 2, 625 4, 720p 8: 1080i29.97 would be 19 after 1080i25's two.
  EXPECT_EQ(idOf("1080i29.97 10 Bit"), 17);
  EXPECT_NE(idOf("1080i25 10 bit RGB"), 0);
  // The answer is not remembered between sections: the format is asked once for the Y'CbCr modes
  // and once more for the RGB ones. This is why the 10 bit RGB mode exists although the 10 bit
  // Y'CbCr mode was refused.
  EXPECT_EQ(asked1080i25, 2);
}

// Covers two reduced ProRes set-ups: first with kCapBoard98 off, where modes remain but carry
// another code, then with ProRes present but its modes switched off, where the catalogue is empty.
TEST_F(DisplayModes, ProResCatalogueCodesAndRefusals) {
  {
    TestMuxer& m = MakeMuxer();
    m.SetCapability(kCapProRes, true);
    m.SetCapability(kCapProResModes, true);
    m.SetCapability(kCapBoard98, false);
    ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
    const auto& table = Object().outputInfoList;
    size_t proRes = 0;
    for (const auto& e : table) {
      const std::string name = e.second.name;
      EXPECT_EQ(name.find(" Bit"), std::string::npos) << name;  // no 10- or 8-bit SD modes
      if (e.second.frameFormat == ZKR4_FBF_PRORES) {
        ++proRes;
        // With kCapBoard98 off the table lists both kinds of ProRes mode under 'raw '. The code no
        // longer tells HQ from plain ProRes, so flag 2 is what keeps them apart.
        EXPECT_EQ(e.second.fourCC, VyxFourCC("raw ")) << name;
        EXPECT_EQ((e.second.flags & 2) != 0, name.find("(HQ)") != std::string::npos) << name;
      }
    }
    EXPECT_EQ(proRes, 34u);
    // One question covers a whole family: 17 for the 34 ProRes modes, which come in HQ and plain
    // pairs, and 3 for the SD formats 525i23.98, 525i29.97 and 625i25.
    EXPECT_EQ(m.queries.size(), 20u);

    // The HQ mode whose code is 'raw ' reaches the device as 'apch', the other as 'apcn'.
    for (const auto& e : table) {
      const std::string name = e.second.name;
      if (name != "1080i25 ProRes 422 (HQ)" && name != "1080i25 ProRes 422") continue;
      // Applies the mode by its table id through the raw selector number; the settings read on the
      // next line are the result of this call.
      EXPECT_EQ(VyxCallComponent(vo, 7, long(e.first)), 0);
      EXPECT_EQ(Object().settings.fourCC, VyxFourCC(name.find("HQ") != std::string::npos ? "apch" : "apcn"));
    }
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
  TestMuxer& m = MakeMuxer();
  m.SetCapability(kCapProRes, true);
  m.SetCapability(kCapProResModes, false);
  ASSERT_EQ(Open(VyxFourCC("Cbst")), 0);
  EXPECT_TRUE(Object().outputInfoList.empty());
  // The catalogue is given up before the device is asked about any format, and Open still
  // succeeds.
  EXPECT_TRUE(m.queries.empty());
  // No mode to apply: the settings stay as the device gave them.
  EXPECT_EQ(m.setSettingsCalls, 0);
  QTAtomContainer list = nullptr;
  // An empty catalogue is not an error. The host gets a real container without children, which it
  // has to dispose of like any other. Type 0 in the count below stands for children of any type.
  EXPECT_EQ(QTVideoOutputGetDisplayModeList(vo, &list), 0);
  EXPECT_EQ(QTCountChildrenOfType(list, kParentAtomIsContainer, 0), 0);
  QTDisposeAtomContainer(list);
}

class ModeList : public VideoOutputTest {};

// Checks the container a host receives, mode by mode, against the component's own table, and that
// asking for it twice does the device questions only once.
TEST_F(ModeList, AtomTreeOfEachMode) {
  TestMuxer& m = MakeMuxer();
  m.SetDeviceName("Pelm4");
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  QTAtomContainer list = nullptr, again = nullptr;
  const int namesBefore = m.nameQuestions;
  ASSERT_EQ(QTVideoOutputGetDisplayModeList(vo, &list), 0);
  const size_t asked = m.codecQuestions.size();
  ASSERT_EQ(QTVideoOutputGetDisplayModeList(vo, &again), 0);
  // Each call hands out a container of its own, so a host may dispose of one without harming the
  // other. Both are disposed of at the end of the test.
  EXPECT_NE(list, again);
  EXPECT_EQ(m.codecQuestions.size(), asked);  // asked only while building
  EXPECT_EQ(m.nameQuestions, namesBefore + 1);

  const auto& table = Object().outputInfoList;
  // The atom toolbox counts in 16 bits, so the table size is narrowed to match.
  ASSERT_EQ(QTCountChildrenOfType(list, kParentAtomIsContainer, VyxFourCC("qdmi")), int16_t(table.size()));
  for (const auto& e : table) {
    SCOPED_TRACE(e.second.name);
    int16_t index = 0;
    // The atom's id is the mode id, which a host can hand back to select the mode. Its index has
    // the same value, because the ids have no gaps and the atoms are in table order.
    QTAtom mode = QTFindChildByID(list, kParentAtomIsContainer, VyxFourCC("qdmi"), e.first, &index);
    ASSERT_NE(mode, 0);
    EXPECT_EQ(index, int16_t(e.first));
    // No transfer decompressors are registered: the five data atoms only.
    EXPECT_EQ(QTCountChildrenOfType(list, mode, 0), 5);
    // The order of the children is checked as well as their presence, so they are fetched by index
    // with type 0, meaning any type. Atom indexes start at 1, hence the i + 1.
    const char* order[] = {"dimn", "resl", "refr", "pixl", "name"};
    for (int i = 0; i < 5; ++i) {
      QTAtomID id = 0;
      QTAtom a = QTFindChildByIndex(list, mode, 0, int16_t(i + 1), &id);
      QTAtomType type = 0;
      QTGetAtomTypeAndID(list, a, &type, &id);
      EXPECT_EQ(type, VyxFourCC(reinterpret_cast<const char(&)[5]>(*order[i])));
      EXPECT_EQ(id, 1);
    }
    long size = 0;
    Ptr data = nullptr;
    QTGetAtomDataPtr(list, QTFindChildByID(list, mode, VyxFourCC("dimn"), 1, nullptr), &size, &data);
    ASSERT_EQ(size, 8);
    // Atom data is big-endian. The size given to hosts is the display size, which for some modes
    // is smaller than the frame.
    EXPECT_EQ(Big32(data), uint32_t(e.second.displayWidth));
    EXPECT_EQ(Big32(data + 4), uint32_t(e.second.displayHeight));
    QTGetAtomDataPtr(list, QTFindChildByID(list, mode, VyxFourCC("resl"), 1, nullptr), &size, &data);
    // 0x00480000 is 72.0 in 16.16 fixed point, horizontally and then vertically.
    EXPECT_EQ(Big32(data), 0x00480000u);
    EXPECT_EQ(Big32(data + 4), 0x00480000u);
    QTGetAtomDataPtr(list, QTFindChildByID(list, mode, VyxFourCC("refr"), 1, nullptr), &size, &data);
    EXPECT_EQ(Big32(data), uint32_t(e.second.refreshRate));
    QTGetAtomDataPtr(list, QTFindChildByID(list, mode, VyxFourCC("pixl"), 1, nullptr), &size, &data);
    EXPECT_EQ(Big32(data), VyxFourCC("PlmX"));
    QTGetAtomDataPtr(list, QTFindChildByID(list, mode, VyxFourCC("name"), 1, nullptr), &size, &data);
    // The name is the device name, a space and the mode name. The atom holds the bare characters
    // without a length byte or terminator, so the string has to be built from the atom's size.
    // "Pelm4 " has 6 characters and "1080i25 10 Bit" has 14, which gives the 20 checked below.
    EXPECT_EQ(std::string(data, size_t(size)), std::string("Pelm4 ") + e.second.name);
    if (std::string(e.second.name) == "1080i25 10 Bit") {
      EXPECT_EQ(size, 20);
    }
  }
  QTDisposeAtomContainer(list);
  QTDisposeAtomContainer(again);
}

// Does just enough to be a registered component that can be found, opened and closed. Any other
// request is answered with badComponentSelector.
ComponentResult FakeCodec(ComponentParameters* p, Handle) {
  return p->what == kComponentOpenSelect || p->what == kComponentCloseSelect ? 0 : badComponentSelector;
}

TEST_F(ModeList, DecompressorEntriesByCode) {
  // Transfer decompressors for every code a list can name.
  std::vector<Component> codecs;
  for (const char* code : {"2vuy", "v210", "R10k", "R10g", "raw ", "apch", "apcn", "apco", "apcs", "ap4h", "dvc ",
                           "REDC", "CFHD", "tiff"})
    codecs.push_back(VyxRegisterComponent(
        {VyxFourCC("imdc"), VyxFourCC(reinterpret_cast<const char(&)[5]>(*code)), VyxFourCC("VyxV"), 0, 0},
        FakeCodec, code, ""));
  TestMuxer& m = MakeMuxer();
  m.SetCapability(kCapProRes, true);
  m.SetCapability(kCapProResModes, true);
  // Nothing bracketed is taken.
  std::vector<uint32_t> all;
  // The codes left out here, 2vuy, v210, R10k, R10g and 'raw ', are the ones still expected for
  // the SD modes below. AVdn is refused although no decompressor is registered for it.
  for (const char* code : {"apcn", "apch", "apco", "apcs", "ap4h", "dvc ", "REDC", "CFHD", "tiff", "AVdn"})
    all.push_back(VyxFourCC(reinterpret_cast<const char(&)[5]>(*code)));
  m.SetRefusedCodecs(all);
  ASSERT_EQ(Open(VyxFourCC("Cbst")), 0);
  QTAtomContainer list = nullptr;
  ASSERT_EQ(QTVideoOutputGetDisplayModeList(vo, &list), 0);
  // Collects the codes of a mode's 'deco' atoms in index order and checks the other two children
  // of each on the way. An unknown name and a mode without entries both give an empty list, which
  // matches none of the expectations below.
  auto entries = [&](const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : Object().outputInfoList) {
      if (name != e.second.name) continue;
      QTAtom mode = QTFindChildByID(list, kParentAtomIsContainer, VyxFourCC("qdmi"), e.first, nullptr);
      for (int16_t i = 1; i <= QTCountChildrenOfType(list, mode, VyxFourCC("deco")); ++i) {
        QTAtom deco = QTFindChildByIndex(list, mode, VyxFourCC("deco"), i, nullptr);
        long size = 0;
        Ptr data = nullptr;
        QTGetAtomDataPtr(list, QTFindChildByID(list, deco, VyxFourCC("dety"), 1, nullptr), &size, &data);
        // The code is stored big-endian, so its four bytes already read as characters in the right
        // order.
        out.push_back(std::string(data, 4));
        QTGetAtomDataPtr(list, QTFindChildByID(list, deco, VyxFourCC("cont"), 1, nullptr), &size, &data);
        EXPECT_EQ(size, 1);
        EXPECT_EQ(data[0], 1);
        QTGetAtomDataPtr(list, QTFindChildByID(list, deco, VyxFourCC("cmpt"), 1, nullptr), &size, &data);
        // The atom must name the very component registered for this code. The code just collected
        // is packed back into a number to look it up by type, subtype and manufacturer.
        EXPECT_EQ(Big32(data), FindSpecifiedComponent(VyxFourCC("imdc"), Big32(out.back().c_str()), VyxFourCC("VyxV")));
      }
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(entries("525i29.97   8 Bit"), (V{"2vuy", "R10k", "R10g", "raw "}));
  EXPECT_EQ(entries("525i29.97 10 Bit"), (V{"v210", "R10k", "R10g"}));
  EXPECT_EQ(entries("525i29.97  RGBA"), (V{"raw "}));
  // The refusals do not thin out this list: apco, apcs and ap4h stay although the device refuses
  // them. A ProRes mode puts its own code first and leaves out its counterpart, so apcn is missing
  // here and apch in the plain mode below.
  EXPECT_EQ(entries("1080i25 ProRes 422 (HQ)"), (V{"apch", "apco", "apcs", "ap4h", "v210", "2vuy", "raw ", "R10k", "R10g"}));
  EXPECT_EQ(entries("1080i25 ProRes 422"), (V{"apcn", "apco", "apcs", "ap4h", "v210", "2vuy", "raw ", "R10k", "R10g"}));
  // The questions for a '2vuy' mode come in list order.
  ASSERT_GE(m.codecQuestions.size(), 3u);
  EXPECT_EQ(m.codecQuestions[0], VyxFourCC("apcn"));
  EXPECT_EQ(m.codecQuestions[1], VyxFourCC("apch"));
  QTDisposeAtomContainer(list);
  CloseComponent(vo);
  vo = 0;
  for (Component c : codecs) UnregisterComponent(c);
}

// The limit applies to the joined text, not to the device name alone. With 300 characters of
// device name, the space and the mode name are cut off completely and 255 times 'D' remains.
TEST_F(ModeList, LongNamesAreCutTo255Characters) {
  TestMuxer& m = MakeMuxer();
  m.SetDeviceName(std::string(300, 'D'));
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  QTAtomContainer list = nullptr;
  ASSERT_EQ(QTVideoOutputGetDisplayModeList(vo, &list), 0);
  QTAtom mode = QTFindChildByID(list, kParentAtomIsContainer, VyxFourCC("qdmi"), 1, nullptr);
  long size = 0;
  Ptr data = nullptr;
  QTGetAtomDataPtr(list, QTFindChildByID(list, mode, VyxFourCC("name"), 1, nullptr), &size, &data);
  EXPECT_EQ(size, 255);
  EXPECT_EQ(std::string(data, size_t(size)), std::string(255, 'D'));
  QTDisposeAtomContainer(list);
}

class ModeSelectors : public VideoOutputTest {
protected:
  // Looks the id up by name, because ids shift with the host and the capabilities. 0 means the
  // mode is not offered.
  int IdOf(const std::string& name) {
    for (const auto& e : Object().outputInfoList)
      if (name == e.second.name) return e.first;
    return 0;
  }
};

TEST_F(ModeSelectors, SetAndGetDisplayMode) {
  MakeMuxer();
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  const int dv = IdOf("625i25-DV 10 Bit");
  // Stops here if the mode is missing. Selecting an unknown id still succeeds by applying the
  // first mode, so the checks below would fail for a misleading reason.
  ASSERT_NE(dv, 0);
  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, dv), 0);
  // The line shift goes with flag 1, which the 625i25-DV mode carries. Selecting plain 625i25
  // further down has to bring it back to 0, so the shift must be written on every change and not
  // just when it is set.
  EXPECT_EQ(Object().dvLineShift, 1);
  EXPECT_EQ(Object().settings.videoFormat, ZKR4_FORMAT_625_5000);
  EXPECT_EQ(Object().settings.videoOutFormat, ZKR4_FBF_10BIT_YCBCR);
  EXPECT_EQ(Object().settings.fourCC, VyxFourCC("v210"));
  long mode = 0;
  EXPECT_EQ(QTVideoOutputGetDisplayMode(vo, &mode), 0);
  EXPECT_EQ(mode, dv);
  // The base component was told the mode too.
  long told = 0;
  // Asks the base component directly, since the answer from vo alone would not show whether the
  // mode was passed on.
  QTVideoOutputGetDisplayMode(Object().delegate_, &told);
  EXPECT_EQ(told, dv);

  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, IdOf("625i25 10 Bit")), 0);
  EXPECT_EQ(Object().dvLineShift, 0);

  // An unknown id applies the first mode; the id asked for is kept.
  muxer->TakeLog();
  // An unknown id is logged but not reported as an error, so the caller sees 0 and cannot tell
  // from the result that another mode is running.
  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, 9999), 0);
  EXPECT_TRUE(Logged("VideoOutputSetDisplayMode:unknown mode!"));
  QTVideoOutputGetDisplayMode(vo, &mode);
  EXPECT_EQ(mode, 9999);
  // The first TVOD mode is "525i23.98 10 Bit". The settings follow this mode while the reported id
  // stays 9999, so the two may disagree after such a call.
  EXPECT_EQ(Object().settings.videoFormat, ZKR4_FORMAT_525_2398);
}

TEST_F(ModeSelectors, AFailedSettingsChangeIsTheSelectorsResult) {
  TestMuxer& m = MakeMuxer();
  m.setSettingsAnswer = -50;
  // At construction the failure is only logged.
  ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
  EXPECT_TRUE(Logged("SetSettings"));
  // The device's answer comes back unchanged as the result of the selector. Id 3 is an ordinary
  // mode of this host, so the error does not come from the id.
  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, 3), -50);
  m.setSettingsAnswer = 0;
  // The same id works as soon as the device accepts it; the earlier failures leave nothing behind
  // that would need the component to be opened again.
  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, 3), 0);
}

// Puts the card into a known state and checks which catalogue entry the component picks as its
// current mode when it opens.
TEST_F(ModeSelectors, TheInitialModeMatchesWhatTheDeviceRuns) {
  struct Case {
    ZKR4VideoFormat running;
    ZKR4FrameBufferFormat frames;
    const char* expected;
  };
  // The video format plays no part: 1080psf25 finds the 1080i25 mode.
  const Case cases[] = {{ZKR4_FORMAT_625_5000, ZKR4_FBF_10BIT_YCBCR, "625i25 10 Bit"},
                        {ZKR4_FORMAT_1080psf_2500_2, ZKR4_FBF_10BIT_YCBCR, "1080i25 10 Bit"},
                        {ZKR4_FORMAT_720p_5994, ZKR4_FBF_8BIT_YCBCR, "720p59.94   8 Bit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TestMuxer& m = MakeMuxer();
    // The card has to be set up before Open, because the initial mode is chosen while the
    // component is being constructed.
    ASSERT_TRUE(m.Card()->SetVideoFormat(c.running, false, false, ZKR4_CHANNEL1));
    ASSERT_TRUE(m.Card()->SetFrameBufferFormat(ZKR4_CHANNEL1, c.frames, true));
    ASSERT_EQ(Open(VyxFourCC("TVOD")), 0);
    EXPECT_EQ(Object().displayMode, IdOf(c.expected));
    CloseComponent(vo);
    vo = 0;
    VyxUnregisterMuxer();
  }
}

}  // namespace
