/*
 * Picks playback formats by filtering and ranking what the device lists against a clip's rate,
 * size and field order. Set stores the device features and the clip's media record in m_state, and
 * both need to be there before Do, which fills in the formats the caller left at 0. Do tries a
 * series of ever looser video searches, then chooses a pixel format for the resulting video
 * format. A table of special pairings can override the normal rate and size rules.
 */
#include "streamsautosettings.h"

#include <cstdlib>
#include <limits>

#include "streamsfourcc.h"
#include "vyxpixelformat.h"

namespace {

// Each row pairs a clip's raster and rate with a device format that would otherwise lose on rate
// or size, or sets a preference outright. The 720-line rows lead 24, 25 and 30 frame clips to 50
// or 60 frame formats and let 960 wide clips use 1280; the last three put 2304-line clips on
// 2160-line rasters, which cannot hold them whole.
const StreamsAutoSettingsSpecialCaseEntry kSpecialCases[19] = {
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(25, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(50, 1), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(25, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(50, 1), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(50, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(50, 1), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(50, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(50, 1), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(30000, 1001), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(30000, 1001), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(60000, 1001), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(30, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(30, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(60, 1), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(24000, 1001), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(24000, 1001), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60000, 1001), false},
    {StreamsRect(0, 0, 1280, 720), VyxTimeBase(24000, 1000), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), false},
    {StreamsRect(0, 0, 960, 720), VyxTimeBase(24000, 1000), StreamsRect(0, 0, 1280, 720), VyxTimeBase(60, 1), false},
    {StreamsRect(0, 0, 4096, 2304), VyxTimeBase(24000, 1001), StreamsRect(0, 0, 4096, 2160), VyxTimeBase(24000, 1001), true},
    {StreamsRect(0, 0, 4096, 2304), VyxTimeBase(24000, 1000), StreamsRect(0, 0, 4096, 2160), VyxTimeBase(24000, 1000), true},
    {StreamsRect(0, 0, 4096, 2304), VyxTimeBase(25000, 1000), StreamsRect(0, 0, 4096, 2160), VyxTimeBase(25000, 1000), true},
};

// Compares copies, so the callers' const rates stay as they are.
bool RatesClose(const VyxTimeBase& a, const VyxTimeBase& b) {
  VyxTimeBase x = a, y = b;
  return x.IsCloseTo(y);
}

// A rate of 1/1 in a table row acts as a wildcard for the clip rate.
bool IsAnyRate(const VyxTimeBase& t) { return t.GetFrameTimeScale() == 1 && t.GetFrameDuration() == 1; }

// True when the PsF kind of a progressive format is the one the hint asks for.
bool PsfMatches(const VyxVideoFormat& f, int32_t hint) { return f.QueryIsPSF() == (hint == 1); }

}  // namespace

StreamsAutoSettings::StreamsAutoSettings() : m_state(new StreamsAutoSettingsState) { SetId("StreamsAutoSettings"); }

StreamsAutoSettings::~StreamsAutoSettings() { StreamsAutoSettings::Close(); }

StreamsErr StreamsAutoSettings::Open() { return StreamsLib::Open(); }

// Frees the state, after which Set, Query and Do fall through to StreamsLib. The null test makes a
// repeated call harmless, including the destructor's after an explicit Close.
StreamsErr StreamsAutoSettings::Close() {
  if (m_state == nullptr) return 0;
  delete m_state;
  m_state = nullptr;
  return StreamsLib::Close();
}

StreamsErr StreamsAutoSettings::Set(StreamsData& data) {
  if (m_state && data.IsSameId("StreamsDataDeviceFeatures")) return m_state->features.Set(data);
  if (m_state && data.IsSameId("StreamsDataMedia")) return m_state->media.Set(data);
  return StreamsLib::Set(data);
}

StreamsErr StreamsAutoSettings::Query(StreamsData& data) {
  if (m_state && data.IsSameId("StreamsDataDeviceFeatures")) return m_state->features.Query(data);
  if (m_state && data.IsSameId("StreamsDataMedia")) return m_state->media.Query(data);
  return StreamsLib::Query(data);
}

// Expects two device records and a live state; anything else goes to the base class. Formats
// already set in the input are kept, because out starts as a copy of it.
StreamsErr StreamsAutoSettings::Do(StreamsData& in, StreamsData& out) {
  if (m_state == nullptr || !in.IsSameId("StreamsDataDevice") || !out.IsSameId("StreamsDataDevice"))
    return StreamsLib::Do(in, out);
  const int32_t hint = in.QueryInt32(StreamsDataDevice::kPsfPreference);
  StreamsErr r = out.Set(in);
  if (r != 0) return r;
  StreamsErr answer = 0;
  if (in.QueryInt64(StreamsDataDevice::kVideoFormat) == 0) {
    StreamsDataMedia& media = m_state->media;
    VyxTimeBase rate = media.QueryTimeBase(StreamsDataMedia::kFrameRate);
    StreamsRect clip = media.QueryRect(StreamsDataMedia::kImageRect);
    StreamsInterlace order;
    order.Set(static_cast<StreamsInterlaceType>(media.QueryInt64(StreamsDataMedia::kFieldOrder)));
    const StreamsInterlaceType any = StreamsInterlaceType_Any;
    const VyxTimeBase ntsc(30000, 1001);
    struct Search {
      VyxTimeBase rate;
      StreamsInterlaceType order;
      bool mustHold;
    };
    // Ordered from strict to loose: the clip's own rate and field order, then any field order,
    // then rasters too small for the clip, and finally the last two steps again at 30000/1001. The
    // first hit wins, so a raster that holds the clip is preferred to a smaller one at the same
    // rate.
    const Search searches[] = {{rate, order.Query(), true}, {rate, any, true}, {rate, any, false},
                               {ntsc, any, true},           {ntsc, any, false}};
    Vyx_VideoFormat found = Vyx_VideoFormat_None;
    for (const Search& s : searches) {
      found = FindBestMatchingVideoFormat(m_state->features, s.rate, clip, s.order, s.mustHold, 4, 5, hint);
      if (found != Vyx_VideoFormat_None) break;
    }
    out.SetType(StreamsDataDevice::kVideoFormat, static_cast<long long>(found));
    // The failure is only remembered here, so a pixel format is still chosen below before 3 is
    // returned.
    if (found == Vyx_VideoFormat_None) answer = 3;
  }
  if (in.QueryInt64(StreamsDataDevice::kPixelFormat) == 0) {
    // Taken from out rather than in, so that a video format chosen just above is the one used.
    Vyx_VideoFormat format = static_cast<Vyx_VideoFormat>(out.QueryInt64(StreamsDataDevice::kVideoFormat));
    out.SetType(StreamsDataDevice::kPixelFormat, static_cast<long long>(FindBestMatchingPixelFormat(m_state->features, m_state->media, format)));
  }
  return answer;
}

// Goes through the device's list once. A special case returns at once, so there the list order
// decides; otherwise the entry with the smallest width and height differences is kept. countKey
// and listKey name the feature fields that hold the list's length and its entries.
Vyx_VideoFormat StreamsAutoSettings::FindBestMatchingVideoFormat(StreamsDataDeviceFeatures& features,
                                                                 const VyxTimeBase& rate, const StreamsRect& clip,
                                                                 StreamsInterlaceType fieldOrder, bool mustHold,
                                                                 int countKey, int listKey, int32_t psfHint) {
  Vyx_VideoFormat best = Vyx_VideoFormat_None;
  long long bestW = std::numeric_limits<int32_t>::max(), bestH = std::numeric_limits<int32_t>::max();
  const long long count = features.QueryInt64(countKey);
  for (long long i = 0; i < count; ++i) {
    long long code = features.QueryInt64(listKey, static_cast<unsigned int>(i));
    // The list comes from outside this class, so codes beyond the known range are passed over
    // before the cast.
    if (code <= 0 || code > Vyx_VideoFormat_Last) continue;
    VyxVideoFormat format(static_cast<Vyx_VideoFormat>(code));
    StreamsInterlaceType order = format.QueryInterlace();
    // Comes before the table, so a special case cannot get round a requested field order.
    if (fieldOrder != StreamsInterlaceType_Any && order != fieldOrder) continue;
    VyxTimeBase formatRate = format.QueryTimebase();
    StreamsRect raster(0, 0, format.QueryWidth(), format.QueryHeight());
    const bool progressive = order == 0;

    for (const StreamsAutoSettingsSpecialCaseEntry& row : kSpecialCases) {
      // A 1280x720 clip at 25 with a listed 1280x720 format at 50 matches the first row and is
      // returned here; the rate test after the table would have rejected it.
      if (!(IsAnyRate(row.clipRate) || RatesClose(rate, row.clipRate))) continue;
      if (!RatesClose(formatRate, row.formatRate)) continue;
      if (!(clip == row.clipRaster) || !(raster == row.formatRaster)) continue;
      // The hint concerns progressive formats only. When the PsF kind differs, a psfMustMatch row
      // is passed over, while other rows still return the format.
      if (progressive && psfHint != -1) {
        if (PsfMatches(format, psfHint)) return format.Query();
        if (row.psfMustMatch) continue;
        return format.Query();
      }
      return format.Query();
    }

    StreamsRect holder = raster;
    // With mustHold set, a raster that cannot contain the clip is dropped; without it only the
    // rate has to agree.
    if (!RatesClose(rate, formatRate) || !(holder.QueryWithin(clip) || !mustHold)) continue;
    long long dw = std::llabs(static_cast<long long>(format.QueryWidth()) - clip.QueryWidth());
    long long dh = std::llabs(static_cast<long long>(format.QueryHeight()) - clip.QueryHeight());
    bool better;
    // Without a hint both differences must shrink, so an equal fit keeps the earlier entry. For a
    // 1280x720 clip, 1920x1080 scores 640 and 360 and a later 1280x720 replaces it with 0 and 0.
    // With a hint the PsF kind must match, and a later equal fit wins.
    if (!progressive || psfHint == -1)
      better = dw < bestW && dh < bestH;
    else
      better = PsfMatches(format, psfHint) && dw <= bestW && dh <= bestH;
    if (better) {
      best = format.Query();
      bestW = dw;
      bestH = dh;
    }
  }
  return best;
}

// Tries three answers in turn: a scaled format for the clip and raster widths, the clip's own
// format if the device lists it, and a fixed fallback.
Vyx_PixelFormat StreamsAutoSettings::FindBestMatchingPixelFormat(StreamsDataDeviceFeatures& features,
                                                                 StreamsDataMedia& media, Vyx_VideoFormat format) {
  StreamsRect clip = media.QueryRect(StreamsDataMedia::kImageRect);
  StreamsRect aspect = media.QueryRect(StreamsDataMedia::kAspectRect);
  VyxVideoFormat video(format);
  // Both start at 0 so that the test of scaled below can tell whether a scaled format was given.
  Vyx_PixelFormat primary = static_cast<Vyx_PixelFormat>(0), scaled = static_cast<Vyx_PixelFormat>(0);
  if (VyxPixelFormat::QueryIsScalable(static_cast<uint32_t>(clip.QueryWidth()), static_cast<uint32_t>(video.QueryWidth()),
                                      static_cast<uint32_t>(aspect.QueryWidth()),
                                      static_cast<uint32_t>(aspect.QueryHeight()), &primary, &scaled) &&
      scaled != 0)
    return scaled;
  Vyx_PixelFormat wanted = StreamsFourcc::ConvertFourccToVyxPixelFormat(static_cast<unsigned int>(media.QueryInt64(StreamsDataMedia::kVideoFourcc)));
  if (wanted != 0) {
    const long long count = features.QueryInt64(StreamsDataDeviceFeatures::kPixelFormatCount);
    for (long long i = 0; i < count; ++i)
      if (features.QueryInt64(StreamsDataDeviceFeatures::kPixelFormat, static_cast<unsigned int>(i)) == wanted) return wanted;
  }
  // Returned without looking at the device's list.
  return static_cast<Vyx_PixelFormat>(2);
}
