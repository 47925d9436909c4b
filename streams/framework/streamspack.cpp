/*
 * Runs a group of codec modules as one module. Open creates and opens the codecs, then gathers
 * their feature entries into m_state, each marked with the position of its codec in the codecs
 * vector. Conversions, lookups and control records search that table and use the position to reach
 * the codec. Preferences are kept apart in m_preferred under their own lock and survive Close,
 * which deletes the codecs and the table; until the next Open, operations that need the table
 * answer 3.
 */
#include "streamspack.h"

#include <mutex>

#include "streamsdatacontrol.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "streamsregistry.h"
#include "vyxsystemtime.h"

const char* const StreamsPack::kCodecClasses[kKinds] = {
    "StreamsCodecMainConcept", "StreamsCodecCineform", "StreamsCodecVt", "StreamsCodecAvi", "StreamsCodecAvidDnx",
};

StreamsLib* StreamsPack::Factory(unsigned int kind) {
  return kind < kKinds ? StreamsCreateModule(kCodecClasses[kind]) : nullptr;
}

StreamsPack::StreamsPack() : m_state(new StreamsPackState) { SetId("StreamsPack"); }

// Names the class explicitly because virtual dispatch no longer reaches a derived override during
// destruction. Close does nothing if it has already run.
StreamsPack::~StreamsPack() { StreamsPack::Close(); }

StreamsErr StreamsPack::Open() {
  StreamsErr r = StreamsLib::Open();
  if (r != 0) return r;
  // Close leaves m_state null, so reopening needs a new one.
  if (m_state == nullptr) m_state = new StreamsPackState;
  StreamsLib* sink = QueryConnect(0);
  for (unsigned int kind = 0; kind < kKinds; ++kind) {
    StreamsLib* codec = Factory(kind);
    if (codec == nullptr) continue;
    // The sink is connected before Open so that what the codec logs while opening gets through. It
    // is read once here, so a sink connected to the pack later is not passed on to the codecs.
    if (sink) codec->Connect(*sink, 0);
    if (codec->Open() != 0) {
      codec->Disconnect(0);
      delete codec;
      continue;
    }
    // Positions count only the codecs that opened: if kind 1 fails, kind 2 takes position 1. A
    // position is therefore not a kind.
    m_state->codecs.push_back(codec);
  }
  for (size_t position = 0; position < m_state->codecs.size(); ++position) {
    StreamsDataCodecFeatures table;
    if (m_state->codecs[position]->Query(table) != 0) continue;
    unsigned int count = static_cast<unsigned int>(table.QueryInt64(StreamsDataCodecFeatures::kEntryCount));
    // Marks every entry with its codec before the merge, since afterwards the entry index no
    // longer tells which codec it came from.
    for (unsigned int i = 0; i < count; ++i) table.SetType(StreamsDataCodecFeatures::kCodecPosition, static_cast<long long>(position), i);
    *m_state += table;
  }
  return r;
}

StreamsErr StreamsPack::Close() {
  if (m_state == nullptr) return 0;
  for (StreamsLib* codec : m_state->codecs) {
    codec->Close();
    delete codec;
  }
  delete m_state;
  m_state = nullptr;
  return 0;
}

StreamsErr StreamsPack::Set(StreamsData& data) {
  if (!data.IsSameId("StreamsDataPack")) return 3;
  // Exclusive here, shared in Query and Convert, so readers do not block one another and never see
  // a half-changed preference table.
  std::unique_lock<std::shared_mutex> guard(m_preferredLock);
  return m_preferred.Set(data);
}

StreamsErr StreamsPack::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataCodecFeatures")) {
    if (m_state == nullptr) return 3;
    return m_state->StreamsDataCodecFeatures::Query(data);
  }
  if (data.IsSameId("StreamsDataPack")) {
    std::shared_lock<std::shared_mutex> guard(m_preferredLock);
    return m_preferred.Query(data);
  }
  return 3;
}

StreamsLib* StreamsPack::Codec(long long position) const {
  // Rejecting negative positions lets callers pass -1 for "no codec" and get null back.
  if (m_state == nullptr || position < 0 || position >= static_cast<long long>(m_state->codecs.size())) return nullptr;
  return m_state->codecs[static_cast<size_t>(position)];
}

StreamsErr StreamsPack::Write(StreamsData& data) {
  // A frame goes to the base Write, which sends each child back through this method, so control
  // records inside a frame are routed too.
  if (!data.IsSameId("StreamsDataControl")) return StreamsLib::Write(data);
  if (m_state == nullptr) return 3;
  long long wanted = data.QueryInt64(StreamsDataControl::kValue);
  unsigned int count = static_cast<unsigned int>(m_state->QueryInt64(StreamsDataCodecFeatures::kEntryCount));
  for (unsigned int i = 0; i < count; ++i) {
    // The wanted position must appear in the table, so an open codec that contributed no entries
    // cannot be reached by a control record.
    if (m_state->QueryInt64(StreamsDataCodecFeatures::kCodecPosition, i) != wanted) continue;
    if (StreamsLib* codec = Codec(wanted)) return codec->Write(data);
  }
  return 3;
}

StreamsErr StreamsPack::Do(StreamsData& in, StreamsData& out) {
  if (!in.IsSameId("StreamsDataVideoImage")) return 3;
  uint64_t start = QueryVerbose() ? VyxTime::GetSystemMicroseconds() : 0;
  StreamsErr r = 3;
  if (out.IsSameId("StreamsDataVideoImage"))
    r = Convert(in, out);
  else if (out.IsSameId("StreamsDataCodecFeatures"))
    r = Lookup(in, out);
  if (QueryVerbose())
    LogWithTimeAndData("Do Performance:", static_cast<long long>(VyxTime::GetSystemMicroseconds() - start), in);
  return r;
}

StreamsErr StreamsPack::Convert(StreamsData& in, StreamsData& out) {
  if (m_state == nullptr) return 3;
  const long long source = in.QueryInt64(StreamsDataVideoImage::kFourcc);
  const long long target = out.QueryInt64(StreamsDataVideoImage::kFourcc);
  const long long width = in.QueryInt64(StreamsDataVideoImage::kWidth);
  const long long height = in.QueryInt64(StreamsDataVideoImage::kHeight);
  StreamsFourcc code;
  code.Set(static_cast<uint32_t>(source));
  const bool compress = code.QueryFamily() == 1;
  // Preferences are looked up by the target code when the source belongs to family 1, and by the
  // source code otherwise.
  const long long search = compress ? target : source;

  long long preferred = -1;
  {
    std::shared_lock<std::shared_mutex> guard(m_preferredLock);
    unsigned int n = static_cast<unsigned int>(m_preferred.QueryInt64(StreamsDataPack::kEntryCount));
    for (unsigned int i = 0; i < n; ++i)
      if (m_preferred.QueryInt64(StreamsDataPack::kFourcc, i) == search) {
        preferred = m_preferred.QueryInt64(StreamsDataPack::kCodecPosition, i);
        break;
      }
  }

  long long fallback = -1;
  unsigned int count = static_cast<unsigned int>(m_state->QueryInt64(StreamsDataCodecFeatures::kEntryCount));
  for (unsigned int i = 0; i < count; ++i) {
    // The target is compared only when compressing; in the other direction an entry is accepted by
    // its source code and size alone.
    if (compress && m_state->QueryInt64(StreamsDataCodecFeatures::kDestinationFourcc, i) != target) continue;
    if (m_state->QueryInt64(StreamsDataCodecFeatures::kSourceFourcc, i) != source) continue;
    long long w = m_state->QueryInt64(StreamsDataCodecFeatures::kWidth, i), h = m_state->QueryInt64(StreamsDataCodecFeatures::kHeight, i);
    // A zero in the entry accepts any size: an entry of 1920 by 0 takes 1920 by 1080 and 1920 by
    // 720, but not 1280 by 720.
    if ((w != 0 && w != width) || (h != 0 && h != height)) continue;
    long long position = -1;
    if (m_state->QueryType(StreamsDataCodecFeatures::kCodecPosition, position, i) != 0 || position == -1) continue;
    // Without a preference the first match wins. The codec's answer is final, so a failed
    // conversion is not tried again on another codec.
    if (preferred == -1 || preferred == position) {
      StreamsLib* codec = Codec(position);
      return codec ? codec->Do(in, out) : 3;
    }
    // Each further match overwrites the last: with position 2 preferred and matches at 0, 1 and 3,
    // the conversion goes to 3. With no match at all it stays -1 and the method answers 3.
    fallback = position;
  }
  if (StreamsLib* codec = Codec(fallback)) return codec->Do(in, out);
  return 3;
}

StreamsErr StreamsPack::Lookup(StreamsData& in, StreamsData& out) {
  if (m_state == nullptr) return 3;
  const long long width = in.QueryInt64(StreamsDataVideoImage::kWidth), height = in.QueryInt64(StreamsDataVideoImage::kHeight), code = in.QueryInt64(StreamsDataVideoImage::kFourcc);
  unsigned int count = static_cast<unsigned int>(m_state->QueryInt64(StreamsDataCodecFeatures::kEntryCount));
  for (unsigned int i = 0; i < count; ++i) {
    long long w = m_state->QueryInt64(StreamsDataCodecFeatures::kWidth, i), h = m_state->QueryInt64(StreamsDataCodecFeatures::kHeight, i);
    // Unlike in Convert, a zero in the image also accepts any size: an image of 0 by 1080 matches
    // an entry of 1920 by 1080, but not one of 1280 by 720.
    if (w != 0 && w != width && width != 0) continue;
    if (h != 0 && h != height && height != 0) continue;
    if (m_state->QueryInt64(StreamsDataCodecFeatures::kDestinationFourcc, i) != code) continue;
    // Copied to index 0 whatever the entry's own index was, because the answer is a single entry.
    // The codec position it carries can then serve as the value of a control record for Write.
    for (int key : {StreamsDataCodecFeatures::kSourceFourcc, StreamsDataCodecFeatures::kDestinationFourcc,
                    StreamsDataCodecFeatures::kWidth, StreamsDataCodecFeatures::kHeight,
                    StreamsDataCodecFeatures::kRasterWidth, StreamsDataCodecFeatures::kRasterHeight,
                    StreamsDataCodecFeatures::kDirection, StreamsDataCodecFeatures::kCodecPosition})
      out.SetType(key, m_state->QueryInt64(key, i), 0);
    // The name is a path, not an integer, so it cannot go through the loop above.
    StreamsPath name;
    m_state->QueryType(StreamsDataCodecFeatures::kEntryName, name, i);
    out.SetType(StreamsDataCodecFeatures::kEntryName, name, 0);
    return 0;
  }
  return 3;
}
