// The movie atom serialiser: each atom is written with a placeholder size
// and patched by seeking back once its subtree is out.
#include <cstring>

#include "streamsfilemov.h"
#include "streamsfourcc.h"

namespace {

// Taking an array of exactly five chars lets only a four-character literal with its terminator
// through; a literal of any other length does not compile.
constexpr uint32_t Fcc(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

constexpr uint32_t kMoov = Fcc("moov"), kMvhd = Fcc("mvhd"), kTrak = Fcc("trak"), kTkhd = Fcc("tkhd"),
                   kEdts = Fcc("edts"), kElst = Fcc("elst"), kTref = Fcc("tref"), kTmcd = Fcc("tmcd"),
                   kMdia = Fcc("mdia"), kMdhd = Fcc("mdhd"), kHdlr = Fcc("hdlr"), kMinf = Fcc("minf"),
                   kVmhd = Fcc("vmhd"), kSmhd = Fcc("smhd"), kGmhd = Fcc("gmhd"), kGmin = Fcc("gmin"),
                   kTcmi = Fcc("tcmi"), kDinf = Fcc("dinf"), kDref = Fcc("dref"), kAlis = Fcc("alis"),
                   kStbl = Fcc("stbl"), kStsd = Fcc("stsd"), kStts = Fcc("stts"), kStsc = Fcc("stsc"),
                   kStsz = Fcc("stsz"), kStco = Fcc("stco"), kCo64 = Fcc("co64"), kName = Fcc("name"),
                   kWave = Fcc("wave"), kFrma = Fcc("frma"), kEnda = Fcc("enda"), kFiel = Fcc("fiel"),
                   kPasp = Fcc("pasp"), kC608 = Fcc("c608"), kC708 = Fcc("c708"), kLpcm = Fcc("lpcm");

// The version sits in the top byte of an atom's version-and-flags word. It is tested as a mask, so
// flags in the low 24 bits do not disturb the test.
constexpr uint32_t kVersion1 = 0x01000000u;

// Host-order fields at the front of a codec's image description, by width.
const int kImageDescriptionWidths[] = {4, 4, 4, 2, 2, 2, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2};

// Flags of a linear PCM description: float, big-endian, signed integer, packed.
uint32_t LpcmFlags(bool isFloat, bool bigEndian) { return 8u | (isFloat ? 1u : 4u) | (bigEndian ? 2u : 0u); }

}  // namespace

// Writes one atom and, through itself, its subtree. The type picks the body; the parent tells
// apart types that occur in several places (tmcd, hdlr, name). A type that matches no branch, or
// whose header or track is null, still goes out as a bare 8-byte atom.
bool StreamsFileMov::AntiParseAtom(uint32_t type, int depth, CMovTrack* track, uint32_t parent) {
  const long long start = ConnectionTell();
  // The number writers take their value as a parameter, so ConnectionWrite gets the address of a
  // copy and the track's own fields stay in host order.
  auto w64 = [this](uint64_t v) { return ConnectionWrite(&v, 8, StreamsByteOrder_Big64, false); };
  auto w32 = [this](uint32_t v) { return ConnectionWrite(&v, 4, StreamsByteOrder_Big32, false); };
  auto w16 = [this](uint16_t v) { return ConnectionWrite(&v, 2, StreamsByteOrder_Big16, false); };
  auto w8 = [this](uint8_t v) { return ConnectionWrite(&v, 1, StreamsByteOrder_Bytes, false); };
  // For bytes that have no order to convert: character data, reserved fields and the matrices,
  // which must therefore already lie as the file wants them. Zero bytes count as success without a
  // write.
  auto raw = [this](const void* p, size_t n) {
    return n == 0 || ConnectionWrite(const_cast<void*>(p), static_cast<long long>(n), StreamsByteOrder_Bytes, false);
  };
  // Sends a whole table in one call instead of one per word. The vector is handed over as a
  // writable buffer, so callers pass a local one and do not read it afterwards.
  auto table = [this](std::vector<uint32_t>& words) {
    return words.empty() ||
           ConnectionWrite(words.data(), static_cast<long long>(words.size() * 4), StreamsByteOrder_Big32, true);
  };
  // Times and durations take 8 bytes in version 1 and 4 otherwise. The word given here must be the
  // one written at the front of the same atom, or a reader would misplace the fields that follow.
  auto time = [&](uint32_t versionFlags, uint64_t v) { return versionFlags & kVersion1 ? w64(v) : w32(static_cast<uint32_t>(v)); };
  // A length byte, then the characters without a terminator. The length has to fit the byte, so a
  // name of 300 characters keeps its first 255; "Apple Alias Data Handler" becomes 24 and 24
  // characters, 25 bytes.
  auto counted = [&](const char* text) {
    const size_t n = std::strlen(text) > 255 ? 255 : std::strlen(text);
    w8(static_cast<uint8_t>(n));
    raw(text, n);
  };
  auto child = [&](uint32_t t) { return AntiParseAtom(t, depth + 1, track, type); };

  // The size is not known until the children are written, so four bytes are held for it. It counts
  // these 8 header bytes too.
  w32(0);
  w32(type);
  CMovHeader* h = m_header;
  if (type == kMoov) {
    // The movie header comes before the tracks. Null tracks are passed over, and the first track
    // that fails ends the list.
    if (child(kMvhd))
      for (CMovTrack* t : m_tracks)
        if (t != nullptr && !AntiParseAtom(kTrak, depth + 1, t, type)) break;
  } else if (type == kMvhd && h != nullptr) {
    // Has to run before anything is written: the version word and the width of the times below are
    // both taken from versionFlags.
    h->UpdateVersion();
    w32(h->versionFlags);
    time(h->versionFlags, h->creationTime);
    time(h->versionFlags, h->modificationTime);
    w32(h->timeScale);
    time(h->versionFlags, h->duration);
    w32(h->preferredRate);
    w16(h->preferredVolume);
    raw(h->reserved, sizeof h->reserved);
    raw(h->matrix, sizeof h->matrix);
    for (uint32_t v : {h->previewTime, h->previewDuration, h->posterTime, h->selectionTime, h->selectionDuration,
                       h->currentTime, h->nextTrackId})
      w32(v);
  } else if (type == kTrak && track != nullptr) {
    if (child(kTkhd)) {
      bool ok = child(kEdts);
      // Only a video track refers to the timecode track, and only where there is one; an empty
      // reference is not written.
      if (ok && track->IsVideo() && GetTrackBySubtype(0, kTmcd) != nullptr) ok = child(kTref);
      if (ok) child(kMdia);
    }
  } else if (type == kTkhd && track != nullptr) {
    CMovTrackTkhd& k = track->tkhd;
    k.UpdateVersion();
    w32(k.versionFlags);
    time(k.versionFlags, k.creationTime);
    time(k.versionFlags, k.modificationTime);
    w32(k.trackId);
    w32(k.reserved1);
    time(k.versionFlags, k.duration);
    raw(k.reserved2, sizeof k.reserved2);
    w16(k.layer);
    w16(k.alternateGroup);
    w16(k.volume);
    w16(k.reserved3);
    raw(k.matrix, sizeof k.matrix);
    w32(k.trackWidth);
    w32(k.trackHeight);
  } else if (type == kEdts) {
    child(kElst);
  } else if (type == kElst && h != nullptr) {
    // One edit that plays the track from its start: the movie's duration, media time 0 and a rate
    // of 1.0, which is 0x10000 in 16.16 fixed point.
    w32(0);
    w32(1);
    w32(static_cast<uint32_t>(h->duration));
    w32(0);
    w32(0x10000);
  } else if (type == kTref) {
    child(kTmcd);
  } else if (type == kTmcd && parent == kTref) {
    // Under tref a tmcd atom is just a list of track ids, here one. Under stsd the same type is a
    // sample description, and under gmhd a container.
    const CMovTrack* tc = GetTrackBySubtype(0, kTmcd);
    w32(tc ? tc->tkhd.trackId : 0);
  } else if (type == kTmcd && parent == kStsd && track != nullptr && !track->stsd.timecodes.empty()) {
    const MovTimecodeDescriptionEntry& e = track->stsd.timecodes[0];
    w32(e.reserved1);
    w32(e.reservedAndDataReference);
    w32(e.reserved2);
    w32(e.flags);
    w32(e.timeScale);
    w32(e.frameDuration);
    w8(e.numberOfFrames);
    w8(e.reserved3);
    child(kName);
  } else if (type == kTmcd && parent == kGmhd) {
    child(kTcmi);
  } else if (type == kName && parent == kTmcd && track != nullptr && !track->stsd.timecodes.empty()) {
    const std::string& name = track->stsd.timecodes[0].name;
    w16(static_cast<uint16_t>(name.size()));
    w16(0);
    raw(name.data(), name.size());
  } else if (type == kMdia) {
    if (child(kMdhd) && child(kHdlr)) child(kMinf);
  } else if (type == kMdhd && track != nullptr) {
    CMovTrackMdhd& m = track->mdhd;
    m.UpdateVersion();
    w32(m.versionFlags);
    time(m.versionFlags, m.creationTime);
    time(m.versionFlags, m.modificationTime);
    w32(m.timeScale);
    time(m.versionFlags, m.duration);
    w16(m.language);
    w16(m.quality);
  } else if (type == kHdlr && parent == kMdia && track != nullptr) {
    const CMovTrackHdlr& d = track->hdlr;
    w32(d.versionFlags);
    w32(d.componentType);
    w32(d.componentSubtype);
    w32(d.componentManufacturer);
    w32(d.componentFlags);
    w16(d.componentFlagsMask[0]);
    w16(d.componentFlagsMask[1]);
    counted(d.componentName);
  } else if (type == kHdlr && parent == kMinf) {
    // The data handler, the same for each track but for its flags word. The media handler under
    // mdia comes from the track's own fields instead.
    w32(0);
    w32(Fcc("dhlr"));
    w32(Fcc("alis"));
    w32(Fcc("appl"));
    w32(track && track->IsClosed() ? 0x10000001u : 1u);
    w16(1);
    w16(0);
    counted("Apple Alias Data Handler");
  } else if (type == kMinf && track != nullptr) {
    // Whatever is neither video nor sound, so timecode and captions, gets the generic header; the
    // gmhd branch then adds a tmcd atom for timecode alone.
    const uint32_t header = track->IsVideo() ? kVmhd : track->IsAudio() ? kSmhd : kGmhd;
    if (child(header) && child(kHdlr) && child(kDinf)) child(kStbl);
  } else if (type == kVmhd && track != nullptr) {
    w32(track->vmhd.versionFlags);
    w16(track->vmhd.graphicsMode);
    for (uint16_t c : track->vmhd.opcolor) w16(c);
  } else if (type == kSmhd) {
    w32(0);
    w16(0);
    w16(0);
  } else if (type == kGmhd && track != nullptr) {
    if (child(kGmin) && track->IsTimecode()) child(kTmcd);
  } else if (type == kGmin && track != nullptr) {
    const CMovTrackGmin& g = track->gmin;
    w32(g.versionFlags);
    w16(g.graphicsMode);
    for (uint16_t c : g.opcolor) w16(c);
    w16(g.balance);
    w16(g.reserved);
  } else if (type == kTcmi && track != nullptr) {
    const CMovTrackTcmi& c = track->tcmi;
    w32(c.versionFlags);
    for (uint16_t v : {c.textFont, c.textFace, c.textSize, c.reserved}) w16(v);
    for (uint16_t v : c.textColor) w16(v);
    for (uint16_t v : c.backgroundColor) w16(v);
    counted(c.fontName);
  } else if (type == kDinf) {
    child(kDref);
  } else if (type == kDref) {
    // One data reference whose flag 1 says that the media lies in this same file, so no alias
    // follows. The alis atom is 12 bytes, which makes dref 28 and dinf 36.
    w32(0);
    w32(1);
    child(kAlis);
  } else if (type == kAlis) {
    w32(1);
  } else if (type == kStbl && track != nullptr) {
    // Without chunks no offset table is written. Otherwise the last offset alone decides its
    // width, which relies on the chunks being in ascending order: 0xFFFFFFFF still fits stco,
    // 0x100000000 needs co64.
    if (child(kStsd) && child(kStts) && child(kStsc) && child(kStsz) && !track->co64.entries.empty())
      child(track->co64.entries.back().offset > 0xFFFFFFFFull ? kCo64 : kStco);
  } else if (type == kStsd && track != nullptr) {
    w32(0);
    w32(1);
    WriteSampleDescription(track);
  } else if (type == kStts && track != nullptr) {
    w32(track->stts.versionFlags);
    std::vector<uint32_t> words;
    // The entry count leads the table in the same buffer. Entries of 100 samples of 1001 and 1 of
    // 2002 give the words 2, 100, 1001, 1, 2002.
    words.push_back(static_cast<uint32_t>(track->stts.entries.size()));
    for (const auto& e : track->stts.entries) words.insert(words.end(), {e.sampleCount, e.sampleDuration});
    table(words);
  } else if (type == kStsc && track != nullptr) {
    // A track without chunks maps none: readers refuse a map to chunks that do not exist.
    w32(track->stsc.versionFlags);
    std::vector<uint32_t> words;
    // Holds the place of the count, which is known only after the entries have been filtered.
    words.push_back(0);
    for (const auto& e : track->stsc.entries)
      if (e.firstChunk <= track->co64.entries.size())
        words.insert(words.end(), {e.firstChunk, e.samplesPerChunk, e.sampleDescriptionId});
    // Each kept entry is three words: with two kept there are 7 words, and (7 - 1) / 3 = 2.
    words[0] = static_cast<uint32_t>((words.size() - 1) / 3);
    table(words);
  } else if (type == kStsz && track != nullptr) {
    const CMovTrackStsz& z = track->stsz;
    w32(z.versionFlags);
    std::vector<uint32_t> words;
    // A common size of 0 means that the samples differ, so the count and each size follow. With a
    // common size no list follows, and the second word is the sample count, for which
    // entries[0].size is used here.
    if (z.sampleSize == 0) {
      words.push_back(0);
      words.push_back(static_cast<uint32_t>(z.entries.size()));
      for (const auto& e : z.entries) words.push_back(e.size);
    } else {
      words.push_back(z.sampleSize);
      words.push_back(track->IsTimecode() ? 1u : (z.entries.empty() ? 0u : z.entries[0].size));
    }
    table(words);
  } else if ((type == kStco || type == kCo64) && track != nullptr) {
    w32(track->co64.versionFlags);
    w32(static_cast<uint32_t>(track->co64.entries.size()));
    // Both tables are made from the same 64-bit entries. Narrowing them for stco loses nothing as
    // long as the choice made under stbl holds.
    if (type == kCo64) {
      std::vector<uint64_t> offsets;
      for (const auto& e : track->co64.entries) offsets.push_back(e.offset);
      if (!offsets.empty()) ConnectionWrite(offsets.data(), static_cast<long long>(offsets.size() * 8), StreamsByteOrder_Big64, true);
    } else {
      std::vector<uint32_t> offsets;
      for (const auto& e : track->co64.entries) offsets.push_back(static_cast<uint32_t>(e.offset));
      table(offsets);
    }
  } else if (type == kWave) {
    // The list ends with an atom of type 0, which matches no branch and so is just its 8-byte
    // header. With frma at 12 bytes and enda at 10, wave comes to 38.
    if (child(kFrma) && child(kEnda)) child(0);
  } else if (type == kFrma && track != nullptr) {
    w32(track->stsd.frmaFormat);
  } else if (type == kEnda && track != nullptr) {
    // 1 marks little-endian samples, for which byteOrderMark is 2; any other mark is written as
    // big-endian.
    w16(track->stsd.byteOrderMark == 2 ? 1 : 0);
  } else if (type == kC608 || type == kC708) {
    // Six reserved bytes and the 16-bit data reference index 1, written as two words. The entry is
    // 16 bytes with its header.
    w32(0);
    w32(1);
  }
  // An atom from 1000 to 1012 gets size 12. The second seek is needed as much as the first:
  // without it the next atom would overwrite this one's body.
  const long long end = ConnectionTell();
  ConnectionSeek(true, start);
  const bool ok = w32(static_cast<uint32_t>(end - start));
  ConnectionSeek(true, end);
  return ok;
}

// The one sample description entry of a track, its size patched afterwards.
bool StreamsFileMov::WriteSampleDescription(CMovTrack* track) {
  auto w64 = [this](uint64_t v) { return ConnectionWrite(&v, 8, StreamsByteOrder_Big64, false); };
  auto w32 = [this](uint32_t v) { return ConnectionWrite(&v, 4, StreamsByteOrder_Big32, false); };
  auto w16 = [this](uint16_t v) { return ConnectionWrite(&v, 2, StreamsByteOrder_Big16, false); };
  auto w8 = [this](uint8_t v) { return ConnectionWrite(&v, 1, StreamsByteOrder_Bytes, false); };
  const long long start = ConnectionTell();
  const CMovTrackStsd& d = track->stsd;
  // Size placeholder, format, reserved bytes, data reference, version, revision and vendor.
  auto common = [&](uint32_t format, uint16_t version) {
    // These fields come to 24 bytes, the part that the video and sound entries below have in
    // common.
    w32(0);
    w32(format);
    ConnectionWrite(const_cast<uint8_t*>(d.reserved), 6, StreamsByteOrder_Bytes, false);
    w16(d.dataReferenceIndex);
    w16(version);
    w16(d.revisionLevel);
    w32(d.vendor);
  };
  if (track->IsTimecode()) {
    // This call writes a complete entry, size included. The patch at the end of this method then
    // puts the same size in the same place again.
    AntiParseAtom(kTmcd, 5, track, kStsd);
  } else if (track->IsClosed()) {
    AntiParseAtom(track->cea708 ? kC708 : kC608, 5, track, kStsd);
  } else if (track->IsVideo() && track->codecDescription.size() >= 86) {
    // A codec's own description is taken over whole. Its fixed part is 86 bytes: 50 of numbers by
    // the width table, a 32-byte name and two 16-bit fields. The numbers are in host order and go
    // out big-endian; the size it starts with is replaced by the patch below.
    const std::vector<uint8_t>& c = track->codecDescription;
    size_t at = 0;
    for (int width : kImageDescriptionWidths) {
      if (width == 4) {
        uint32_t v;
        // Copied out rather than read through a cast pointer, as the bytes need not be aligned for
        // the type.
        std::memcpy(&v, c.data() + at, 4);
        w32(v);
      } else {
        uint16_t v;
        std::memcpy(&v, c.data() + at, 2);
        w16(v);
      }
      at += static_cast<size_t>(width);
    }
    ConnectionWrite(const_cast<uint8_t*>(c.data() + at), 32, StreamsByteOrder_Bytes, false);
    at += 32;
    for (int i = 0; i < 2; ++i, at += 2) {
      uint16_t v;
      std::memcpy(&v, c.data() + at, 2);
      w16(v);
    }
    // Extensions behind the fixed part are copied unchanged, so they must already be in file
    // order.
    if (c.size() > 86) ConnectionWrite(const_cast<uint8_t*>(c.data() + 86), static_cast<long long>(c.size() - 86), StreamsByteOrder_Bytes, false);
  } else if (track->IsVideo()) {
    // Used when the codec gave no description, or one shorter than 86 bytes.
    common(d.dataFormat, d.version);
    w32(d.temporalQuality);
    w32(d.spatialQuality);
    w16(d.width);
    w16(d.height);
    w32(d.horizontalResolution);
    w32(d.verticalResolution);
    w32(d.dataSize);
    w16(d.frameCount);
    ConnectionWrite(const_cast<uint8_t*>(d.compressorName), 32, StreamsByteOrder_Bytes, false);
    w16(d.depth);
    w16(static_cast<uint16_t>(d.colorTableId));
    // The two extensions have fixed sizes, so these are written directly: 10 is the header and two
    // bytes, 16 the header and two words. The zero word after them ends the list.
    w32(10);
    w32(kFiel);
    w8(d.fieldCount);
    w8(d.fieldOrdering);
    w32(16);
    w32(kPasp);
    w32(d.horizontalSpacing);
    w32(d.verticalSpacing);
    w32(0);
  } else if (track->IsAudio() && d.version == 2) {
    // As other writers lay out rates the 16.16 field cannot hold.
    common(kLpcm, 2);
    // Fixed values that a version 2 description carries in the older fields; the real channel
    // count, rate and sample width follow further down.
    w16(3);
    w16(16);
    w16(0xFFFE);
    w16(0);
    w32(0x10000);
    // The length of the description itself: 24 common bytes, 12 of fixed values, this word, the
    // 8-byte rate and six more words make 72.
    w32(72);
    double rate = static_cast<double>(track->mdhd.timeScale);
    uint64_t bits;
    // The rate is a 64-bit float. Its bits are moved into an integer so that they go out
    // big-endian like other numbers.
    std::memcpy(&bits, &rate, 8);
    w64(bits);
    w32(d.numberOfChannels);
    w32(0x7F000000u);
    w32(StreamsFourcc(d.dataFormat).QueryBitsPerSample());
    // Big-endian integer samples give 8 + 4 + 2 = 14, little-endian float ones 8 + 1 = 9.
    w32(LpcmFlags(StreamsFourcc(d.dataFormat).QueryFloat(), d.byteOrderMark != 2));
    w32(d.bytesPerFrame);
    w32(1);
  } else if (track->IsAudio()) {
    common(d.dataFormat, d.version);
    w16(d.numberOfChannels);
    w16(d.sampleSize);
    w16(static_cast<uint16_t>(d.compressionId));
    w16(d.packetSize);
    w32(d.sampleRate);
    // Version 0 ends here at 36 bytes. Version 1 adds four words and the 38-byte wave atom, 90 in
    // all.
    if (d.version == 1) {
      if (!w32(d.samplesPerPacket) || !w32(d.bytesPerPacket) || !w32(d.bytesPerFrame) || !w32(d.bytesPerSample))
        return false;
      AntiParseAtom(kWave, 5, track, kStsd);
    }
  }
  // Measured after any nested atoms, so the entry's size covers them. The stream is left at the
  // entry's end, from where the enclosing stsd takes its own size.
  const long long end = ConnectionTell();
  ConnectionSeek(true, start);
  const bool ok = w32(static_cast<uint32_t>(end - start));
  ConnectionSeek(true, end);
  return ok;
}
