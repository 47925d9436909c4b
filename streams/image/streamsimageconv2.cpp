/*
 * Converts video images with routines picked from a fixed list by source code, target code and
 * picture height. Open sorts the list into groups by source, and Do finds an entry, checks the
 * source, lays out the target and runs the entry. Do needs Open first: with an empty table every
 * image pair answers 3.
 */
#include "streamsimageconv2.h"

#include "streamsdatavideoimage.h"
#include "vyxsystemtime.h"

namespace {

// Kind 2 fits any height, kind 0 only up to 576 lines, and other kinds only above that. At 1080
// lines kind 0 is refused and kind 1 accepted.
bool MatrixFits(int32_t matrix, int height) { return matrix == 2 || (matrix == 0) == (height <= 576); }

}  // namespace

StreamsImageConv2::StreamsImageConv2() : m_state(new StreamsImageConv2State) { SetId("StreamsImageConv2"); }

StreamsImageConv2::~StreamsImageConv2() { delete m_state; }

StreamsErr StreamsImageConv2::Open() {
  StreamsErr result = StreamsImage::Open();
  // Filled once, so opening again does not add the entries twice.
  if (m_state->table.empty()) {
    for (const ImageConvEntry& e : ImageConvList) {
      auto group = m_state->table.begin();
      while (group != m_state->table.end() && group->front().srcFourCC != e.srcFourCC) ++group;
      // Groups are never empty, which lets the searches read front() unchecked.
      if (group == m_state->table.end())
        m_state->table.push_back({e});
      else
        group->push_back(e);
    }
    SSE_Initialize();
  }
  return result;
}

StreamsErr StreamsImageConv2::Close() { return StreamsImage::Close(); }

const ImageConvEntry* StreamsImageConv2::FindEntry(uint32_t source, uint32_t target, int height) const {
  for (const auto& group : m_state->table) {
    if (group.front().srcFourCC != source) continue;
    for (const ImageConvEntry& e : group)
      if (e.dstFourCC == target && MatrixFits(e.kind, height)) return &e;
    // Each source has a single group, so looking further is pointless.
    return nullptr;
  }
  return nullptr;
}

StreamsErr StreamsImageConv2::Do(StreamsData& in, StreamsData& out) {
  const bool verbose = QueryVerbose();
  const uint64_t start = verbose ? VyxTime::GetSystemMicroseconds() : 0;
  StreamsErr result = 3;
  if (in.IsSameId("StreamsDataVideoImage") && out.IsSameId("StreamsDataVideoImage")) {
    const uint32_t source = static_cast<uint32_t>(in.QueryInt64(StreamsDataVideoImage::kFourcc));
    const void* src = in.QueryPointer(StreamsDataVideoImage::kPictureAddress);
    const int srcRowBytes = in.QueryInt32(StreamsDataVideoImage::kRowBytes);
    const int width = in.QueryInt32(StreamsDataVideoImage::kWidth), height = in.QueryInt32(StreamsDataVideoImage::kHeight);
    StreamsFourcc target(static_cast<unsigned int>(out.QueryInt64(StreamsDataVideoImage::kFourcc)));
    const ImageConvEntry* entry = FindEntry(source, target.Query(), height);
    if (entry) {
      const uint32_t srcSize = static_cast<uint32_t>(in.QueryInt64(StreamsDataVideoImage::kBufferSize));
      // Computed in 64 bits so that a large height and row length cannot wrap and pass.
      if (srcSize < static_cast<uint64_t>(static_cast<uint32_t>(height)) * static_cast<uint32_t>(srcRowBytes))
        return 4;
      if (!src) return 4;
      const unsigned int dstRowBytes = target.QueryBufferSize(static_cast<unsigned int>(width));
      if (!StreamsImageLayoutTarget(in, out, dstRowBytes, height)) return 4;
      void* dst = out.QueryPointer(StreamsDataVideoImage::kPictureAddress);
      // A null target is accepted only when there is nothing to write.
      if (!dst && height > 0 && dstRowBytes > 0) return 4;
      result = ImageConvFrame(entry, dst, static_cast<int>(dstRowBytes), static_cast<size_t>(out.QueryInt64(StreamsDataVideoImage::kBufferSize)), src,
                              srcRowBytes, srcSize, width, height);
    }
  } else {
    // Other kinds of data go to the base class.
    result = StreamsLib::Do(in, out);
  }
  if (verbose)
    LogWithTimeAndData("Do Performance:", static_cast<long long>(VyxTime::GetSystemMicroseconds() - start), in);
  return result;
}
