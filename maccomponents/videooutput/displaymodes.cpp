// The display-mode catalogues, the display-mode list handed to hosts and the
// display-mode selectors.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "videooutput.h"
#include "zkr4enums.h"

namespace QLW {
namespace VO {
namespace Brisa {

namespace {

// The kind decides which extra modes a row gets. The two SD kinds can gain "-DV" variants, kRED
// rows get two modes marked "(RED)" and take no suffix from the table, and kPlain rows get just
// the modes their suffixes name.
enum FamilyKind { kPlain, kSD525, kSD625, kRED };

// One row is a picture format that the catalogues expand into several modes, one per pixel format.
// The stem is both the start of the mode names and the key FamilyOf searches by, so it must be
// unique in the table.
struct Family {
  const char* stem;
  // These four values are copied unchanged into the mode by Add, and SetDisplayMode later writes
  // them into the settings.
  int32_t videoFormat, rate, geometry, standard;
  // Size of the picture, which can be smaller than the raster named by geometry: "512x1024psf24"
  // is 1024 wide and 512 high on a 1920x1080 geometry.
  int32_t width, height;
  FamilyKind kind;
  // Null in the kRED rows, so the kind must be tested before this is appended to a std::string,
  // which may not be built from a null pointer.
  const char* eightBit;  // suffix of the 8-bit mode
  // Null in the kRED rows and in the three "1080p..b" rows; the loops that read it are bounded so
  // that they pass those rows by.
  const char* rgba;      // suffix of the RGBA mode
  // Set for the 1080-line rows from "1080i25" to "1080p30" and for the 2K, QuadHD and 4K rows that
  // are not kRED; null elsewhere.
  const char* rgb10;     // suffix of the 10-bit RGB mode
  // Equal to standard except in the three "1024x2Kpsf" rows, which are asked about as
  // ZKR4_STANDARD_2K but stored in the mode as ZKR4_STANDARD_1080.
  int32_t askStandard;   // standard the format query names
};

// The two suffixes differ in leading blanks alone, and the blanks become part of the mode name:
// "720p50   8 Bit" has three, "720p23.98  8 Bit" has two.
const char* k3 = "   8 Bit";
const char* k2 = "  8 Bit";

// Fills askStandard by repeating std. A row whose query standard differs from its stored one has
// to be written out in braces, as the "1024x2Kpsf" rows are.
#define F(stem, vf, rate, geo, std, w, h, kind, eight, rgba, rgb10) \
  {stem, vf, rate, geo, std, w, h, kind, eight, rgba, rgb10, std}

// Row order is part of the contract. The catalogue functions walk index ranges (the first 3 rows,
// the first 7, "1080i25" to "1080p30", "1080p50a" to "1080p60a", "1080x2Kpsf23.98" to the end),
// and mode ids are handed out in walking order. A row put in the middle can fall into a range that
// reads a null suffix, and it shifts the ids of the modes added after it.
const Family kFamilies[] = {
    F("525i23.98", ZKR4_FORMAT_525_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_720x486, ZKR4_STANDARD_525, 720, 486, kSD525, k3, "  RGBA", nullptr),
    F("525i29.97", ZKR4_FORMAT_525_5994, ZKR4_FRAMERATE_2997, ZKR4_FG_720x486, ZKR4_STANDARD_525, 720, 486, kSD525, k3, "  RGBA", nullptr),
    F("625i25", ZKR4_FORMAT_625_5000, ZKR4_FRAMERATE_2500, ZKR4_FG_720x576, ZKR4_STANDARD_625, 720, 576, kSD625, k3, "  RGBA", nullptr),
    F("720p23.98", ZKR4_FORMAT_720p_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1280x720, ZKR4_STANDARD_720, 1280, 720, kPlain, k2, "  RGBA", nullptr),
    F("720p50", ZKR4_FORMAT_720p_5000, ZKR4_FRAMERATE_5000, ZKR4_FG_1280x720, ZKR4_STANDARD_720, 1280, 720, kPlain, k3, "  RGBA", nullptr),
    F("720p59.94", ZKR4_FORMAT_720p_5994, ZKR4_FRAMERATE_5994, ZKR4_FG_1280x720, ZKR4_STANDARD_720, 1280, 720, kPlain, k3, "  RGBA", nullptr),
    F("720p60", ZKR4_FORMAT_720p_6000, ZKR4_FRAMERATE_6000, ZKR4_FG_1280x720, ZKR4_STANDARD_720, 1280, 720, kPlain, k3, "  RGBA", nullptr),
    F("1080i25", ZKR4_FORMAT_1080i_5000, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080i29.97", ZKR4_FORMAT_1080i_5994, ZKR4_FRAMERATE_2997, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080i30", ZKR4_FORMAT_1080i_6000, ZKR4_FRAMERATE_3000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080psf23.98", ZKR4_FORMAT_1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080psf24", ZKR4_FORMAT_1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080psf25", ZKR4_FORMAT_1080psf_2500_2, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080psf29.97", ZKR4_FORMAT_1080psf_2997_2, ZKR4_FRAMERATE_2997, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080psf30", ZKR4_FORMAT_1080psf_3000_2, ZKR4_FRAMERATE_3000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080p23.98", ZKR4_FORMAT_1080p_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080p24", ZKR4_FORMAT_1080p_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k3, "  RGBA", " 10 bit RGB"),
    F("1080p25", ZKR4_FORMAT_1080p_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k3, "  RGBA", " 10 Bit RGB"),
    F("1080p29.97", ZKR4_FORMAT_1080p_2997, ZKR4_FRAMERATE_2997, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k3, "  RGBA", " 10 Bit RGB"),
    F("1080p30", ZKR4_FORMAT_1080p_3000, ZKR4_FRAMERATE_3000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k3, "  RGBA", " 10 Bit RGB"),
    F("1080p50b", ZKR4_FORMAT_1080p_5000_B, ZKR4_FRAMERATE_5000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k2, nullptr, nullptr),
    F("1080p59.94b", ZKR4_FORMAT_1080p_5994_B, ZKR4_FRAMERATE_5994, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k2, nullptr, nullptr),
    F("1080p60b", ZKR4_FORMAT_1080p_6000_B, ZKR4_FRAMERATE_6000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1920, 1080, kPlain, k2, nullptr, nullptr),
    F("1080p50a", ZKR4_FORMAT_1080p_5000_A, ZKR4_FRAMERATE_5000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k2, "  RGBA", nullptr),
    F("1080p59.94a", ZKR4_FORMAT_1080p_5994_A, ZKR4_FRAMERATE_5994, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k2, "  RGBA", nullptr),
    F("1080p60a", ZKR4_FORMAT_1080p_6000_A, ZKR4_FRAMERATE_6000, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080p, 1920, 1080, kPlain, k2, "  RGBA", nullptr),
    F("1080x2Kpsf23.98", ZKR4_FORMAT_1080psf_2K_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kpsf24", ZKR4_FORMAT_1080psf_2K_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kpsf25", ZKR4_FORMAT_1080psf_2K_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp23.98", ZKR4_FORMAT_1080p_2K_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp24", ZKR4_FORMAT_1080p_2K_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp25", ZKR4_FORMAT_1080p_2K_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp29.97", ZKR4_FORMAT_1080p_2K_2997, ZKR4_FRAMERATE_2997, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp30", ZKR4_FORMAT_1080p_2K_3000, ZKR4_FRAMERATE_3000, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp50", ZKR4_FORMAT_1080p_2K_5000, ZKR4_FRAMERATE_5000, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp59.94", ZKR4_FORMAT_1080p_2K_5994, ZKR4_FRAMERATE_5994, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("1080x2Kp60", ZKR4_FORMAT_1080p_2K_6000, ZKR4_FRAMERATE_6000, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080p, 2048, 1080, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("512x1024psf23.98", ZKR4_FORMAT_1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1024, 512, kRED, nullptr, nullptr, nullptr),
    F("512x1024psf24", ZKR4_FORMAT_1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1024, 512, kRED, nullptr, nullptr, nullptr),
    F("576x1024psf23.98", ZKR4_FORMAT_1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1024, 576, kRED, nullptr, nullptr, nullptr),
    F("576x1024psf24", ZKR4_FORMAT_1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1024, 576, kRED, nullptr, nullptr, nullptr),
    F("576x1024psf25", ZKR4_FORMAT_1080i_5000, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1024, 576, kRED, nullptr, nullptr, nullptr),
    F("768x1536psf23.98", ZKR4_FORMAT_1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1536, 768, kRED, nullptr, nullptr, nullptr),
    F("768x1536psf24", ZKR4_FORMAT_1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1536, 768, kRED, nullptr, nullptr, nullptr),
    F("768x1536psf25", ZKR4_FORMAT_1080i_5000, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1536, 768, kRED, nullptr, nullptr, nullptr),
    F("864x1536psf23.98", ZKR4_FORMAT_1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1536, 864, kRED, nullptr, nullptr, nullptr),
    F("864x1536psf24", ZKR4_FORMAT_1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1536, 864, kRED, nullptr, nullptr, nullptr),
    F("864x1536psf25", ZKR4_FORMAT_1080i_5000, ZKR4_FRAMERATE_2500, ZKR4_FG_1920x1080, ZKR4_STANDARD_1080, 1536, 864, kRED, nullptr, nullptr, nullptr),
    {"1024x2Kpsf23.98", ZKR4_FORMAT_1080psf_2K_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080, 2048, 1024, kRED, nullptr, nullptr, nullptr, ZKR4_STANDARD_2K},
    {"1024x2Kpsf24", ZKR4_FORMAT_1080psf_2K_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080, 2048, 1024, kRED, nullptr, nullptr, nullptr, ZKR4_STANDARD_2K},
    {"1024x2Kpsf25", ZKR4_FORMAT_1080psf_2K_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_2048x1080, ZKR4_STANDARD_1080, 2048, 1024, kRED, nullptr, nullptr, nullptr, ZKR4_STANDARD_2K},
    F("1152x2Kpsf23.98", ZKR4_FORMAT_2K_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_2048x1556, ZKR4_STANDARD_2K, 2048, 1152, kRED, nullptr, nullptr, nullptr),
    F("1152x2Kpsf24", ZKR4_FORMAT_2K_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_2048x1556, ZKR4_STANDARD_2K, 2048, 1152, kRED, nullptr, nullptr, nullptr),
    F("1152x2Kpsf25", ZKR4_FORMAT_2K_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_2048x1556, ZKR4_STANDARD_2K, 2048, 1152, kRED, nullptr, nullptr, nullptr),
    F("QuadHDpsf23.98", ZKR4_FORMAT_4x1920x1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDpsf24", ZKR4_FORMAT_4x1920x1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDpsf25", ZKR4_FORMAT_4x1920x1080psf_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp23.98", ZKR4_FORMAT_4x1920x1080p_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp24", ZKR4_FORMAT_4x1920x1080p_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp25", ZKR4_FORMAT_4x1920x1080p_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp29.97", ZKR4_FORMAT_4x1920x1080p_2997, ZKR4_FRAMERATE_2997, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp30", ZKR4_FORMAT_4x1920x1080p_3000, ZKR4_FRAMERATE_3000, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp50", ZKR4_FORMAT_4x1920x1080p_5000, ZKR4_FRAMERATE_5000, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp59.94", ZKR4_FORMAT_4x1920x1080p_5994, ZKR4_FRAMERATE_5994, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("QuadHDp60", ZKR4_FORMAT_4x1920x1080p_6000, ZKR4_FRAMERATE_6000, ZKR4_FG_4x1920x1080, ZKR4_STANDARD_1080p, 3840, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kpsf23.98", ZKR4_FORMAT_4x2048x1080psf_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kpsf24", ZKR4_FORMAT_4x2048x1080psf_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kpsf25", ZKR4_FORMAT_4x2048x1080psf_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp23.98", ZKR4_FORMAT_4x2048x1080p_2398, ZKR4_FRAMERATE_2398, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp24", ZKR4_FORMAT_4x2048x1080p_2400, ZKR4_FRAMERATE_2400, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp25", ZKR4_FORMAT_4x2048x1080p_2500, ZKR4_FRAMERATE_2500, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp29.97", ZKR4_FORMAT_4x2048x1080p_2997, ZKR4_FRAMERATE_2997, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp30", ZKR4_FORMAT_4x2048x1080p_3000, ZKR4_FRAMERATE_3000, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp50", ZKR4_FORMAT_4x2048x1080p_5000, ZKR4_FRAMERATE_5000, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp59.94", ZKR4_FORMAT_4x2048x1080p_5994, ZKR4_FRAMERATE_5994, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
    F("4Kp60", ZKR4_FORMAT_4x2048x1080p_6000, ZKR4_FRAMERATE_6000, ZKR4_FG_4x2048x1080, ZKR4_STANDARD_1080p, 4096, 2160, kPlain, k2, " RGBA", " 10 Bit RGB"),
};
#undef F

const size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

// Linear search by exact stem. The result refers into kFamilies itself and is not a copy, which
// IndexOf depends on.
const Family& FamilyOf(const char* stem) {
  for (const Family& f : kFamilies)
    if (std::strcmp(f.stem, stem) == 0) return f;
  // An unknown stem yields row 0, "525i23.98", without any error. A stem renamed in the table must
  // therefore be renamed in the IndexOf and FamilyOf calls too, or a range would silently start or
  // end at row 0.
  return kFamilies[0];
}

// Subtracting the start of the array from the row's address gives its index, for example 7 for
// "1080i25".
size_t IndexOf(const char* stem) { return size_t(&FamilyOf(stem) - kFamilies); }

// Gives the refresh rate as 16.16 fixed point, the form the "refr" atom and the log line in
// SetDisplayMode expect. 0x0017F9DB is 1571291, and 1571291 / 65536 is about 23.976.
int32_t RefreshOf(const Family& f) {
  // This row carries a value three units above the one its frame rate would give below
  // (0x001DF851), so the stem has to be tested before the switch.
  if (std::strcmp(f.stem, "1080psf29.97") == 0) return 0x001DF854;
  switch (f.rate) {
  case ZKR4_FRAMERATE_2398: return 0x0017F9DB;
  case ZKR4_FRAMERATE_2400: return 0x00180000;
  case ZKR4_FRAMERATE_2500: return 0x00190000;
  case ZKR4_FRAMERATE_2997: return 0x001DF851;
  case ZKR4_FRAMERATE_3000: return 0x001E0000;
  case ZKR4_FRAMERATE_5000: return 0x00320000;
  case ZKR4_FRAMERATE_5994: return 0x003BF0A3;
  case ZKR4_FRAMERATE_6000: return 0x003C0000;
  // A frame rate without a case here gives a refresh rate of zero.
  default: return 0;
  }
}

// Mode names live as long as the program (the table does not own them).
const char* Name(const std::string& text) {
  // The deque is allocated once and not freed, so the names survive static destruction at exit. A
  // deque also leaves its elements in place when it grows at the end, which keeps earlier c_str()
  // pointers valid; a vector could move the strings and break them.
  static std::deque<std::string>* names = new std::deque<std::string>;
  // An equal name already stored is reused, so building a catalogue again does not make the store
  // grow.
  for (const std::string& n : *names)
    if (n == text) return n.c_str();
  names->push_back(text);
  return names->back().c_str();
}

// Hosts that are offered the "-DV" variants of the 525 families. The ProRes catalogue applies the
// same test to 625i25 as well.
bool IsDVHost(OSType host) {
  return host == VyxFourCC("Cbst") || host == VyxFourCC("FXTC") || host == VyxFourCC("motn");
}

// Adds modes of one family under the next ids.
class Builder {
public:
  // Keeps references to both arguments, so the table and the muxer have to outlive the builder.
  // The catalogue functions hold it as a local for that reason.
  Builder(std::map<int, VideoOutputInfo>& table, QLW::Mux::Brisa::Muxer& muxer) : table_(table), muxer_(muxer) {}

  // Asks the muxer whether it can run this family. The question uses askStandard, not standard,
  // and tells the muxer through the last argument whether the row is a kRED one.
  bool Query(const Family& f) {
    const int32_t red = f.kind == kRED ? 1 : 0;
    // The low bit of the answer is the yes or no; the capability calls in the catalogue functions
    // are read the same way.
    return (muxer_.CanDoVideoFormat(f.rate, f.geometry, f.videoFormat, f.askStandard, red) & 1) != 0;
  }

  // Turns a row plus one pixel format into a mode and stores it under the next free id. It does
  // not query the muxer, so callers run Query first.
  void Add(const Family& f, int32_t frameFormat, uint32_t fourCC, const std::string& name, bool dv = false,
           uint32_t flags = 0) {
    VideoOutputInfo m;
    m.videoFormat = f.videoFormat;
    m.frameRate = f.rate;
    m.frameGeometry = f.geometry;
    m.frameFormat = frameFormat;
    m.standard = f.standard;
    m.width = m.displayWidth = f.width;
    m.height = m.displayHeight = f.height;
    m.flags = flags;
    // In a 525 DV mode the host is shown 480 lines, while height stays at the row's 486.
    if (dv && f.kind == kSD525) m.displayHeight = 480;
    // Bit 0 marks a 625 DV mode; SetDisplayMode copies it to dvLineShift. Bit 1 comes in through
    // the flags argument and marks the HQ ProRes modes.
    if (dv && f.kind == kSD625) m.flags |= 1;
    m.refreshRate = RefreshOf(f);
    m.fourCC = fourCC;
    // The mode keeps a bare pointer, and the string passed in is often a temporary, so the text
    // has to go through Name to stay alive.
    m.name = Name(name);
    // Ids run from 1 without gaps: with four modes in the table the next gets id 5. This holds as
    // long as nothing is erased, since after an erase size() + 1 could hit an id in use and
    // overwrite that mode.
    table_[int(table_.size()) + 1] = m;
  }

private:
  std::map<int, VideoOutputInfo>& table_;
  QLW::Mux::Brisa::Muxer& muxer_;
};

// These codes end up in the mode's fourCC, which AddDisplayMode uses to choose the decompressors
// it lists.
const uint32_t kV210 = VyxFourCC("v210");
const uint32_t k2vuy = VyxFourCC("2vuy");
const uint32_t kRaw = VyxFourCC("raw ");
const uint32_t kR10k = VyxFourCC("R10k");

}  // namespace

// Builds the catalogue of uncompressed modes in passes: YCbCr modes of all families, one extra
// mode for a particular host, then the RGB modes by index range. A family the muxer refuses takes
// no id, so the id of a given mode depends on the board and the host as well as on the order of
// the passes.
void VideoOutput::InitOutputInfoList() {
  Builder b(outputInfoList, *muxer_);
  const bool cap97 = muxer_->GetBoardCapability97(0) & 1;
  // The second capability is asked for only when the first is present.
  const bool cap56 = cap97 && (muxer_->GetBoardCapability56() & 1);
  const bool cap98 = muxer_->GetBoardCapability98(0) & 1;
  const bool rgb10 = muxer_->CanDoRGB10() & 1;
  const bool rgbGate = cap97 && cap56;
  const bool yuvGate = cap98;
  // The 10-bit RGB modes are open when the muxer reports RGB10, and also on a board that has the
  // RGB gate but not the YCbCr one. With rgb10 false, yuvGate true and rgbGate true the gate stays
  // shut; with yuvGate false it opens.
  const bool rgb10Gate = rgb10 || (!yuvGate && rgbGate);
  const bool dvHost = IsDVHost(hostApp_);

  if (yuvGate) {
    for (const Family& f : kFamilies) {
      if (!b.Query(f)) continue;
      const std::string stem = f.stem;
      // The kRED rows have to leave here, because the code below appends eightBit, which is null
      // for them.
      if (f.kind == kRED) {
        b.Add(f, ZKR4_FBF_10BIT_YCBCR, kV210, stem + " 10 Bit (RED)");
        b.Add(f, ZKR4_FBF_RGBA, kRaw, stem + "  8 Bit RGB (RED)");
        continue;
      }
      b.Add(f, ZKR4_FBF_10BIT_YCBCR, kV210, stem + " 10 Bit");
      b.Add(f, ZKR4_FBF_8BIT_YCBCR, k2vuy, stem + f.eightBit);
      // 625i25 gets its DV pair in any host, the 525 rows just in a DV host. So 625i25 adds four
      // modes here, and 525i29.97 adds two or four.
      if ((f.kind == kSD525 && dvHost) || f.kind == kSD625) {
        b.Add(f, ZKR4_FBF_10BIT_YCBCR, kV210, stem + "-DV 10 Bit", true);
        b.Add(f, ZKR4_FBF_8BIT_YCBCR, k2vuy, stem + "-DV   8 Bit", true);
      }
    }
  }
  // This mode does not depend on the YCbCr gate, only on the host and on the 720p60 query.
  if (hostApp_ == VyxFourCC("KeyG")) {
    Family dvcpro = FamilyOf("720p60");
    if (b.Query(dvcpro)) {
      b.Add(dvcpro, ZKR4_FBF_8BIT_YCBCR, k2vuy, "720p25   8 Bit DVCProHD");
      // The mode just added has the highest id, so it is the last entry of the map. Its refresh
      // rate is changed from the 60 of its row to 0x00190000, which is 25.0, to agree with its
      // name; the frame rate and video format sent to the device remain those of 720p60.
      outputInfoList.rbegin()->second.refreshRate = 0x00190000;
    }
  }
  if (rgbGate) {
    // The first seven rows are the three SD and the four 720p families, all with an RGBA suffix.
    for (size_t i = 0; i < 7; ++i) {
      const Family& f = kFamilies[i];
      if (!b.Query(f)) continue;
      b.Add(f, ZKR4_FBF_RGBA, kRaw, std::string(f.stem) + f.rgba);
      if ((f.kind == kSD525 && dvHost) || f.kind == kSD625)
        b.Add(f, ZKR4_FBF_RGBA, kRaw, std::string(f.stem) + "-DV  RGBA", true);
    }
  }
  // Both ends are included, which makes rows 7 to 19. Each of these has an RGBA and a 10-bit RGB
  // suffix, so neither append can meet a null pointer.
  for (size_t i = IndexOf("1080i25"); i <= IndexOf("1080p30"); ++i) {
    const Family& f = kFamilies[i];
    if (!b.Query(f)) continue;
    if (rgbGate) b.Add(f, ZKR4_FBF_RGBA, kRaw, std::string(f.stem) + f.rgba);
    // This gate can be open while rgbGate is closed, which is why the early return for rgbGate
    // comes after this loop and not before it.
    if (rgb10Gate) b.Add(f, ZKR4_FBF_10BIT_DPX, kR10k, std::string(f.stem) + f.rgb10);
  }
  if (!rgbGate) return;
  // Starts behind the "1080p..b" rows, whose RGBA suffix is null.
  for (size_t i = IndexOf("1080p50a"); i <= IndexOf("1080p60a"); ++i) {
    const Family& f = kFamilies[i];
    if (!b.Query(f)) continue;
    // The 1080p60a RGBA mode has carried this name since it was added.
    const std::string name = i == IndexOf("1080p60a") ? "1080p604a  RGBA" : std::string(f.stem) + f.rgba;
    b.Add(f, ZKR4_FBF_RGBA, kRaw, name);
  }
  // Runs to the end of the table, so a row appended there is picked up without a change here,
  // provided it is kRED or has both RGB suffixes.
  for (size_t i = IndexOf("1080x2Kpsf23.98"); i < kFamilyCount; ++i) {
    const Family& f = kFamilies[i];
    // The kRED rows lie in the middle of this range and have null suffixes.
    if (f.kind == kRED) continue;
    if (!b.Query(f)) continue;
    // The 10-bit mode comes before the RGBA one here, the reverse of the 1080 loop, and the ids
    // follow that order. Both depend on rgbGate; rgb10Gate plays no part in this range.
    b.Add(f, ZKR4_FBF_10BIT_DPX, kR10k, std::string(f.stem) + f.rgb10);
    b.Add(f, ZKR4_FBF_RGBA, kRaw, std::string(f.stem) + f.rgba);
  }
}

// Builds the catalogue with ProRes modes into the same table, numbering on from what is already
// there. The SD rows get uncompressed modes according to the board's capabilities; the rows from
// 720p23.98 to 1080p30 get two ProRes modes each. Without ProRes support it adds nothing.
void VideoOutput::InitOutputInfoListProRes() {
  Builder b(outputInfoList, *muxer_);
  if (!(muxer_->CanDoProResModes() & 1)) return;
  const bool cap97 = muxer_->GetBoardCapability97(0) & 1;
  const bool cap98 = muxer_->GetBoardCapability98(0) & 1;
  // On a board with capability 97 but not 98 the ProRes modes are listed under 'raw '.
  // SetDisplayMode recognises them by their ProRes frame format and puts the ProRes code back
  // before the settings go to the device.
  const bool rawCodes = cap97 && !cap98;
  const uint32_t hq = rawCodes ? kRaw : VyxFourCC("apch");
  const uint32_t standard = rawCodes ? kRaw : VyxFourCC("apcn");
  const bool dvHost = IsDVHost(hostApp_);
  // The first three rows are the SD families.
  for (size_t i = 0; i < 3; ++i) {
    const Family& f = kFamilies[i];
    if (!b.Query(f)) continue;
    const std::string stem = f.stem;
    if (cap98) {
      b.Add(f, ZKR4_FBF_10BIT_YCBCR, kV210, stem + " 10 Bit");
      b.Add(f, ZKR4_FBF_8BIT_YCBCR, k2vuy, stem + "   8 Bit");
    }
    if (cap97) b.Add(f, ZKR4_FBF_8BIT_YCBCR, kRaw, stem + "  RGBA");
    // In this catalogue the DV variants of 625i25 also need a DV host, unlike in
    // InitOutputInfoList.
    if (dvHost) {
      if (cap98) {
        b.Add(f, ZKR4_FBF_10BIT_YCBCR, kV210, stem + "-DV 10 Bit", true);
        b.Add(f, ZKR4_FBF_8BIT_YCBCR, k2vuy, stem + "-DV   8 Bit", true);
      }
      if (cap97) b.Add(f, ZKR4_FBF_8BIT_YCBCR, kRaw, stem + "-DV  RGBA", true);
    }
  }
  // Rows 3 to 19, both ends included.
  for (size_t i = IndexOf("720p23.98"); i <= IndexOf("1080p30"); ++i) {
    const Family& f = kFamilies[i];
    if (!b.Query(f)) continue;
    // The flag value 2 tells the HQ mode from the plain one. It is needed when both are listed as
    // 'raw ': SetDisplayMode then turns the flagged mode into 'apch' and the other into 'apcn'.
    b.Add(f, ZKR4_FBF_PRORES, hq, std::string(f.stem) + " ProRes 422 (HQ)", false, 2);
    b.Add(f, ZKR4_FBF_PRORES, standard, std::string(f.stem) + " ProRes 422");
  }
}

// --- The display-mode list -----------------------------------------------------------------

namespace {

// Writes the most significant byte first whatever the byte order of the processor, as QuickTime
// atom data requires. 0x00480000 becomes 00 48 00 00.
void PutBig32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Codecs that can feed a '2vuy' mode, each listed only if the muxer accepts it. The order here is
// the order in which they enter the mode's atom. Codes shorter than four letters are padded with a
// blank, since Code reads four characters.
const char* const kDeco2vuy[] = {"apcn", "apch", "apco", "apcs", "ap4h", "dvc ", "dvcp", "dvpp", "dv5n", "dv5p",
                                 "jpeg", "dvh6", "dvh5", "dvhp", "Shr3", "Shr6", "mjpa", "mx5n", "mx5p", "mx4n",
                                 "mx4p", "mx3n", "mx3p", "AVdv", "AVdn", "REDC", "CFHD", "ai12", "ai13", "ai15",
                                 "ai16", "ai1p", "ai1q", "ai52", "ai53", "ai55", "ai56", "ai5p", "ai5q"};
const char* const kDecoV210[] = {"apcn", "apch", "REDC", "apco", "apcs", "ap4h", "CFHD", "ai12", "ai13", "ai15",
                                 "ai16", "ai1p", "ai1q", "ai52", "ai53", "ai55", "ai56", "ai5p", "ai5q"};
const char* const kDecoRaw[] = {"rle ", "tga ", "tiff", "AVDJ", "REDC", "ap4h", "CFHD", "AVdn"};
// Listed for a ProRes mode after its own code, without asking the muxer.
const char* const kDecoProResTail[] = {"apco", "apcs", "ap4h", "v210", "2vuy", "raw ", "R10k", "R10g"};

// Packs four characters into a code, the first in the top byte, so "raw " gives 0x72617720. The
// casts to uint8_t keep a character above 127 from being sign-extended into the other bytes. The
// string must have at least four characters.
uint32_t Code(const char* s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

}  // namespace

// Lists one decompressor under a display mode. The transfer codec for the format must be
// registered as a component of type 'imdc' with this code as its subtype; if it is not, the mode
// is left untouched and noCodecErr is returned.
OSErr VideoOutput::addDecompressorToDisplayMode(QTAtomContainer list, QTAtom mode, int, uint32_t code) {
  const Component codec = FindSpecifiedComponent(VyxFourCC("imdc"), code, VyxFourCC("VyxV"));
  if (codec == 0) {
    Log(4, "Could not find PlmX xfer codec for format '%s'!\n", FourChars(code).text);
    return noCodecErr;
  }
  QTAtom deco = 0;
  // Id 0 lets QuickTime choose a free id and index 0 puts the atom last, so a mode can hold many
  // "deco" atoms in the order they were added. This atom has no data of its own, as it is the
  // parent of the three below.
  OSErr err = QTInsertChild(list, mode, VyxFourCC("deco"), 0, 0, 0, nullptr, &deco);
  if (err) return err;
  uint8_t word[4];
  PutBig32(word, code);
  err = QTInsertChild(list, deco, VyxFourCC("dety"), 1, 0, 4, word, nullptr);
  const uint8_t one = 1;
  err = QTInsertChild(list, deco, VyxFourCC("cont"), 1, 0, 1, &one, nullptr);
  // The buffer can be used again because QTInsertChild has already copied the earlier bytes into
  // the container.
  PutBig32(word, codec);
  err = QTInsertChild(list, deco, VyxFourCC("cmpt"), 1, 0, 4, word, nullptr);
  return err;
}

// Writes one mode as a "qdmi" atom with its size, resolution, refresh rate, pixel type and name,
// followed by the decompressors that suit its pixel format. The atom id is the catalogue id, so
// the id a host picks from the list can be looked up directly in SetDisplayMode.
OSErr VideoOutput::AddDisplayMode(QTAtomContainer list, long id, long width, long height, long hRes, long vRes,
                                  long refresh, uint32_t pixelType, const char* name, uint32_t fourCC) {
  QTAtom mode = 0;
  OSErr err = QTInsertChild(list, kParentAtomIsContainer, VyxFourCC("qdmi"), QTAtomID(id), 0, 0, nullptr, &mode);
  if (err) return err;
  uint8_t words[8];
  PutBig32(words, uint32_t(width));
  PutBig32(words + 4, uint32_t(height));
  QTInsertChild(list, mode, VyxFourCC("dimn"), 1, 0, 8, words, nullptr);
  PutBig32(words, uint32_t(hRes));
  PutBig32(words + 4, uint32_t(vRes));
  QTInsertChild(list, mode, VyxFourCC("resl"), 1, 0, 8, words, nullptr);
  PutBig32(words, uint32_t(refresh));
  QTInsertChild(list, mode, VyxFourCC("refr"), 1, 0, 4, words, nullptr);
  PutBig32(words, pixelType);
  QTInsertChild(list, mode, VyxFourCC("pixl"), 1, 0, 4, words, nullptr);
  char text[256];
  // A null name becomes an empty one. The atom holds the text without its terminating zero, and
  // its length comes from the atom size.
  std::snprintf(text, sizeof text, "%s", name ? name : "");
  err = QTInsertChild(list, mode, VyxFourCC("name"), 1, 0, long(std::strlen(text)), text, nullptr);

  auto always = [&](const char* code) { err = addDecompressorToDisplayMode(list, mode, 0, Code(code)); };
  // When the muxer declines the codec, nothing is added and err keeps its earlier value.
  auto asked = [&](const char* code) {
    if (muxer_->CanDoCodec(Code(code), 0) & 1) err = addDecompressorToDisplayMode(list, mode, 0, Code(code));
  };
  // The codec for the mode's own format is listed first, so a host that takes the first match gets
  // the direct path.
  switch (fourCC) {
  case VyxFourCC("2vuy"):
    always("2vuy"), always("R10k"), always("R10g");
    for (const char* c : kDeco2vuy) asked(c);
    always("raw ");
    break;
  case VyxFourCC("v210"):
    always("v210"), always("R10k"), always("R10g");
    for (const char* c : kDecoV210) asked(c);
    break;
  case VyxFourCC("R10k"):
    always("R10k"), always("R10g"), asked("ap4h");
    break;
  case VyxFourCC("raw "):
    always("raw ");
    for (const char* c : kDecoRaw) asked(c);
    break;
  case VyxFourCC("apch"):
  case VyxFourCC("apcn"):
    // The mode lists its own ProRes code and then the shared tail, so an 'apch' mode does not list
    // 'apcn', nor the other way round.
    err = addDecompressorToDisplayMode(list, mode, 0, fourCC);
    for (const char* c : kDecoProResTail) always(c);
    break;
  // The mode stays in the list with no decompressor under it.
  default:
    Log(7, "VideoOutput::AddDisplayModeProRes error - format not supported (%s)\n", FourChars(fourCC).text);
    break;
  }
  return err;
}

// Builds the list on the first call and keeps it in displayModeList; later calls copy the kept
// list, so modes added to the catalogue afterwards do not show up. The caller receives a container
// of its own to dispose of. Failures are thrown, not returned.
void VideoOutput::GetDisplayModeList(QTAtomContainer* out) {
  if (displayModeList == nullptr) {
    QTAtomContainer list = nullptr;
    OSErr err = QTNewAtomContainer(&list);
    if (err) throw LWE::OSErr{err};
    displayModeList = list;
    const char* device = muxer_->GetDeviceName();
    // The map is walked by rising id, so the list shows the modes in the order the catalogue added
    // them.
    for (const auto& entry : outputInfoList) {
      const VideoOutputInfo& m = entry.second;
      char name[256];
      // Cut to the 255 characters the buffer holds.
      std::snprintf(name, sizeof name, "%s %s", device ? device : "", m.name);
      // The host sees the display size, so a 525 DV mode appears with 480 lines. 0x00480000 is
      // 72.0 in 16.16 fixed point, used for both resolutions.
      AddDisplayMode(displayModeList, entry.first, m.displayWidth, m.displayHeight, 0x00480000, 0x00480000,
                     m.refreshRate, VyxFourCC("PlmX"), name, m.fourCC);
    }
  }
  // Tested after the list is built, so even a call with a null pointer leaves the kept list in
  // place before it throws.
  if (out == nullptr) throw LWE::OSErr{paramErr};
  QTAtomContainer copy = nullptr;
  // Copying from the container root takes the whole tree, so whatever the host does to its copy
  // leaves the kept list unchanged.
  OSErr err = QTCopyAtom(displayModeList, kParentAtomIsContainer, &copy);
  if (err) {
    if (copy) QTDisposeAtomContainer(copy);
    throw LWE::OSErr{err};
  }
  *out = copy;
}

// Selects a mode by catalogue id and sends its settings to the device. During construction the
// delegate is not called and a device error is not thrown.
void VideoOutput::SetDisplayMode(long id, bool fromConstructor) {
  Log(7, "VideoOutput::SetDisplayMode %d\n", int(id));
  // Must come before the mode's values are written, so that settings a mode does not define keep
  // the device's current values.
  muxer_->GetSettings(&settings);
  if (!fromConstructor) QTVideoOutputSetDisplayMode(delegate_, id);
  displayMode = int32_t(id);
  auto it = outputInfoList.find(int(id));
  // An id that is not in the catalogue selects the settings of the lowest id, while displayMode
  // keeps the id that was asked for.
  if (it == outputInfoList.end()) {
    Log(4, "VideoOutputSetDisplayMode:unknown mode!\n");
    it = outputInfoList.begin();
  }
  // No mode at all: the settings stay as the device gave them.
  if (it == outputInfoList.end()) return;
  const VideoOutputInfo& m = it->second;
  Log(7, "   '%s' %dx%d, %2.2f fps\n", FourChars(m.fourCC).text, m.width, m.height, m.refreshRate / 65536.0);
  Log(7, "   standard = %d\n", m.standard);
  settings.videoOutFormat = m.frameFormat;
  settings.frameRate = m.frameRate;
  settings.frameGeometry = m.frameGeometry;
  settings.standard = m.standard;
  settings.videoFormat = m.videoFormat;
  settings.fourCC = m.fourCC;
  dvLineShift = uint8_t(m.flags & 1);
  // Applies to ProRes modes listed under another code. "1080p24 ProRes 422 (HQ)" listed as 'raw '
  // has flags 2 and becomes 'apch'; the plain mode has flags 0 and becomes 'apcn'.
  if (m.frameFormat == ZKR4_FBF_PRORES && m.fourCC != VyxFourCC("apch") && m.fourCC != VyxFourCC("apcn") &&
      m.fourCC != VyxFourCC("apco") && m.fourCC != VyxFourCC("apcs"))
    settings.fourCC = (m.flags & 2) ? VyxFourCC("apch") : VyxFourCC("apcn");
  const int32_t result = muxer_->SetSettings(streamIndex_, 0, &settings);
  if (result != 0) {
    Log(4, "VideoOutput::SetDisplayMode - Muxer SetSettings returned error %d\n", int(result));
    if (!fromConstructor) throw LWE::OSStatus{result};
  }
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
