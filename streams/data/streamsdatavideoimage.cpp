#include "streamsdatavideoimage.h"

#include <cstring>

StreamsDataVideoImageState::StreamsDataVideoImageState()
    : rowBytes(0), frameNumber(0), timecode(0), bottomUp(false), interlace(0), general13(0), general14(0),
      aspect(0, 0, 1, 1), timeStamp(0), extraTopLines(0), dropFrame(false), dataOffset(0), threads(0),
      framesPerVertical(0), general26(0) {}

namespace {
long long U32(uint32_t v) { return static_cast<long long>(v); }
uint32_t Low32(long long v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
}  // namespace

StreamsErr StreamsDataCopyBlock(StreamsData* from, StreamsData* to, int addressKey, int sizeKey, int offsetKey) {
  StreamsErr r = to->SetType(sizeKey, from->QueryInt64(sizeKey));
  if (r != 0) return r;
  unsigned char* src = static_cast<unsigned char*>(from->QueryPointer(addressKey));
  unsigned char* dst = static_cast<unsigned char*>(to->QueryPointer(addressKey));
  if (src == nullptr || dst == nullptr) return 0;
  long long srcAvail = from->QueryInt64(sizeKey) - (offsetKey ? from->QueryInt64(offsetKey) : 0);
  long long dstAvail = to->QueryInt64(sizeKey) - (offsetKey ? to->QueryInt64(offsetKey) : 0);
  long long n = srcAvail < dstAvail ? srcAvail : dstAvail;
  if (n > 0 && src != dst) std::memmove(dst, src, static_cast<size_t>(n));
  return 0;
}

StreamsDataVideoImage::StreamsDataVideoImage() : m_state(new StreamsDataVideoImageState) {
  SetId("StreamsDataVideoImage");
  Reset();
}

StreamsDataVideoImage::StreamsDataVideoImage(const StreamsDataVideoImage& other) : StreamsDataVideoImage() {
  *this = other;
}

StreamsDataVideoImage::~StreamsDataVideoImage() { delete m_state; }

StreamsDataVideoImage& StreamsDataVideoImage::operator=(const StreamsDataVideoImage& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

bool StreamsDataVideoImage::operator==(const StreamsDataVideoImage& o) const {
  const StreamsDataVideoImageState &a = *m_state, &b = *o.m_state;
  bool bytesEqual = (a.image.GetSize() == 0 && b.image.GetSize() == 0) || a.image == b.image;
  return a.rect == b.rect && a.fourcc == b.fourcc && a.rowBytes == b.rowBytes && a.image.GetSize() == b.image.GetSize() &&
         a.frameNumber == b.frameNumber && a.timecode == b.timecode && a.bottomUp == b.bottomUp &&
         a.timeBase == b.timeBase && a.interlace == b.interlace && bytesEqual &&
         a.extra.GetSize() == b.extra.GetSize() && a.aspect == b.aspect && a.dropFrame == b.dropFrame &&
         a.dataOffset == b.dataOffset && a.threads == b.threads && a.framesPerVertical == b.framesPerVertical &&
         a.general26 == b.general26;
}

bool StreamsDataVideoImage::operator!=(const StreamsDataVideoImage& o) const { return !(*this == o); }

void StreamsDataVideoImage::Reset() {
  StreamsDataVideoImageState& s = *m_state;
  s.image.SetSizeWithReuse(0);
  s.extra.SetSizeWithReuse(0);
  s.rect.Reset();
  s.fourcc.Set(0);
  s.rowBytes = 0;
  s.frameNumber = 0;
  s.timecode = 0;
  s.bottomUp = false;
  s.timeBase = VyxTimeBase();
  s.interlace = 0;
  s.general13 = 0;
  s.general14 = 0;
  s.aspect.Set(0, 0, 1, 1);
  s.timeStamp = 0;
  s.extraTopLines = 0;
  s.dropFrame = false;
  s.dataOffset = 0;
  s.threads = 0;
  s.framesPerVertical = 0;
  s.general26 = 0;
}

StreamsErr StreamsDataVideoImage::SetType(int key, long long value) {
  StreamsDataVideoImageState& s = *m_state;
  switch (key) {
    case 1: s.rect.SetX(0LL, value); return 0;
    case 2: s.rect.SetY(0LL, value); return 0;
    case 4: s.fourcc.Set(Low32(value)); return 0;
    case 5: s.rowBytes = static_cast<int32_t>(Low32(value)); return 0;
    case 6: s.frameNumber = value; return 0;
    case 7: s.bottomUp = value != 0; return 0;
    case 10:
      if (value < 0) return 8;
      if (value > kMaxImageBytes) return 4;
      s.image.SetSizeWithReuse(static_cast<uint32_t>(value));
      s.dataOffset = 0;
      return (value > 0 && s.image.GetBuffer() == nullptr) ? 4 : 0;
    case 11:
      if (value < 0 || value > 2) {
        s.interlace = 0;
        return 8;
      }
      s.interlace = static_cast<int32_t>(value);
      return 0;
    case 12: s.timecode = value; return 0;
    case 13: s.general13 = static_cast<int32_t>(Low32(value)); return 0;
    case 14: s.general14 = value; return 0;
    case 15:
      if (value < 0) return 8;
      if (value > kMaxExtraBytes) return 4;
      s.extra.SetSizeWithReuse(static_cast<uint32_t>(value));
      return (value > 0 && s.extra.GetBuffer() == nullptr) ? 4 : 0;
    case 18: s.timeStamp = value; return 0;
    case 19: s.extraTopLines = Low32(value); return 0;
    case 20: s.dropFrame = value != 0; return 0;
    case 22: s.dataOffset = value; return 0;
    case 24: s.threads = Low32(value); return 0;
    case 25: s.framesPerVertical = Low32(value); return 0;
    case 26: s.general26 = Low32(value); return 0;
    case 3:
    case 9:
    case 17:
      return 3;
    case 8:
    case 16:
    case 21:
    case 23:
      return 3;  // read only
    default:
      return StreamsData::SetType(key, value);
  }
}

StreamsErr StreamsDataVideoImage::SetType(int key, VyxTimeBase value) {
  if (key != 9) return StreamsData::SetType(key, value);
  m_state->timeBase = value;
  return 0;
}

StreamsErr StreamsDataVideoImage::SetType(int key, StreamsRect value) {
  if (key == 3) {
    m_state->rect = value;
    return 0;
  }
  if (key == 17) {
    m_state->aspect = value;
    return 0;
  }
  return StreamsData::SetType(key, value);
}

StreamsErr StreamsDataVideoImage::QueryType(int key, long long& value) {
  const StreamsDataVideoImageState& s = *m_state;
  switch (key) {
    case 1: value = s.rect.QueryWidth64(); return 0;
    case 2: value = s.rect.QueryHeight64(); return 0;
    case 4: value = U32(const_cast<StreamsFourcc&>(s.fourcc).Query()); return 0;
    case 5: value = s.rowBytes; return 0;
    case 6: value = s.frameNumber; return 0;
    case 7: value = s.bottomUp ? 1 : 0; return 0;
    case 8: {
      // The picture address only while the offset lies inside the bytes in use.
      const long long size = s.image.GetSize();
      if (size == 0 || s.image.GetBuffer() == nullptr || s.dataOffset < 0 || s.dataOffset >= size)
        value = 0;
      else
        value = static_cast<long long>(reinterpret_cast<intptr_t>(static_cast<unsigned char*>(s.image.GetBuffer()) + s.dataOffset));
      return 0;
    }
    case 10: value = s.image.GetSize(); return 0;
    case 11: value = s.interlace; return 0;
    case 12: value = s.timecode; return 0;
    case 13: value = s.general13; return 0;
    case 14: value = s.general14; return 0;
    case 15: value = s.extra.GetSize(); return 0;
    case 16:
      value = s.extra.GetSize() ? static_cast<long long>(reinterpret_cast<intptr_t>(s.extra.GetBuffer())) : 0;
      return 0;
    case 18: value = s.timeStamp; return 0;
    case 19: value = U32(s.extraTopLines); return 0;
    case 20: value = s.dropFrame ? 1 : 0; return 0;
    case 21:
      value = s.image.GetSize() ? static_cast<long long>(reinterpret_cast<intptr_t>(s.image.GetBuffer())) : 0;
      return 0;
    case 22: value = s.dataOffset; return 0;
    case 23: value = s.image.GetActualSize(); return 0;
    case 24: value = U32(s.threads); return 0;
    case 25: value = U32(s.framesPerVertical); return 0;
    case 26: value = U32(s.general26); return 0;
    case 3:
    case 9:
    case 17:
      return 3;
    default:
      return StreamsData::QueryType(key, value);
  }
}

StreamsErr StreamsDataVideoImage::QueryType(int key, StreamsRect& value) {
  if (key == 3) {
    value = m_state->rect;
    return 0;
  }
  if (key == 17) {
    value = m_state->aspect;
    return 0;
  }
  return StreamsData::QueryType(key, value);
}

StreamsErr StreamsDataVideoImage::QueryType(int key, VyxTimeBase& value) {
  if (key != 9) return StreamsData::QueryType(key, value);
  value = m_state->timeBase;
  return 0;
}

StreamsErr StreamsDataVideoImage::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr) return 3;
  switch (key) {
    case 3:
    case 17: {
      StreamsRect r;
      StreamsErr q = from->QueryType(key, r);
      if (q != 0) return q;
      return to->SetType(key, r);
    }
    case 8: return StreamsDataCopyBlock(from, to, 8, 10, 22);
    case 9: {
      VyxTimeBase tb;
      StreamsErr q = from->QueryType(key, tb);
      if (q != 0) return q;
      return to->SetType(key, tb);
    }
    case 16: return StreamsDataCopyBlock(from, to, 16, 15, 0);
    case 21: return 0;
    default:
      if (key == 0 || key == 23 || key < 1 || key > 26) return StreamsData::CopyTypeViaSetQuery(from, to, key);
      return to->SetType(key, from->QueryInt64(key));
  }
}

void StreamsDataVideoImage::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) {
  for (int key = 1; key <= 26; ++key) CopyTypeViaSetQuery(from, to, key);
  StreamsData::CopyTypeViaSetQuery(from, to, 0);
}

void StreamsDataVideoImage::CopyPriorViaSetQuery(StreamsData* from, StreamsData* to) { CopyTypeViaSetQuery(from, to, StreamsDataVideoImage::kFrameNumber); }

StreamsErr StreamsDataVideoImage::ResetAllTypes() {
  StreamsData::ResetAllTypes();
  Reset();
  return 0;
}

StreamsErr StreamsDataVideoImage::Copy(StreamsData& from, StreamsData& to) { return CopyRecord<StreamsDataVideoImage>(from, to); }
