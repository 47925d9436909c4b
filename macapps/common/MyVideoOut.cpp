/*
 * Drives one video output component, showing either a movie or single frames on it. Opening the
 * component reads its display modes into a table; a start picks a mode by codec, size and rate,
 * begins the output and then attaches sound, clock, picture and timecode to it. Both start calls
 * meet in StartVideoOut, and the movie pointer decides which steps have an effect: with no movie,
 * the routing, sound, clock and timecode helpers do nothing. StopVideoOut undoes the attachments
 * while the instance is still open, and close relies on that order. Mode numbers count from 1
 * throughout.
 */
#include "MyVideoOut.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "DPXAppLog.h"
#include "MyCCDataReader.h"
#include "zkr4prores.h"

// The video output's exported client functions (private selectors 257 to
// 262 and 537).
extern "C" {
ComponentResult VideoOutSetTimeCode(ComponentInstance ci, TimeCodeDef* def, TimeCodeRecord* rec);
ComponentResult VideoOutSetDownstreamKeyerMode(ComponentInstance ci, int mode, long value, int flag);
ComponentResult VideoOutGetDownstreamKeyerMode(ComponentInstance ci, int* mode, long* value, int* flag);
ComponentResult VideoOutDownloadDSKGraphic(ComponentInstance ci, VideoOutDSKGraphicInfo* info, void* data);
ComponentResult VideoOutGetCurrentFrameTime(ComponentInstance ci, unsigned long* a, unsigned long* b,
                                            unsigned long* c, unsigned long* d);
}

namespace {

const OSErr kBadInstance = -32767;  // the Component Manager's, in 16 bits
const uint32_t kYuv2 = VyxFourCC("yuv2");

// The bytes are read as unsigned, so a byte of 0x80 or more cannot spread its sign into the higher
// ones. The bytes 00 00 07 80 give 0x780, which is 1920, whatever the byte order of the machine.
uint32_t Big32(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The big-endian words of a child atom (ID 1); false when it is missing.
bool ChildWords(QTAtomContainer list, QTAtom parent, QTAtomType type, uint32_t* words, int n) {
  QTAtom a = QTFindChildByID(list, parent, type, 1, nullptr);
  if (a == 0) return false;
  long size = 0;
  Ptr data = nullptr;
  // The size is checked before anything is copied. On false the caller's array keeps its earlier
  // contents, so the words may be used only after a true result.
  if (QTGetAtomDataPtr(list, a, &size, &data) != noErr || data == nullptr || size < 4L * n) return false;
  for (int i = 0; i < n; ++i) words[i] = Big32(data + 4 * i);
  return true;
}

uint32_t CodecKey(uint32_t format) {
  // Reduces a codec to the code that is looked up in a mode's list. The first group is looked up
  // as itself, the second as 'raw ', and everything else, including a format of 0, as 'yuv2'.
  switch (format) {
  case VyxFourCC("v210"):
  case VyxFourCC("R10k"):
  case VyxFourCC("R10g"):
  case VyxFourCC("ap4h"):
  case VyxFourCC("apch"):
  case VyxFourCC("apcn"):
  case VyxFourCC("apco"):
  case VyxFourCC("apcs"):
    return format;
  case VyxFourCC("raw "):
  case VyxFourCC("rle "):
  case VyxFourCC("REDC"):
  case VyxFourCC("AVDJ"):
    return VyxFourCC("raw ");
  default:
    return kYuv2;
  }
}

// The refresh rate a 1280 x 720 mode needs for a movie rate.
Fixed Refresh720p(Fixed fps) {
  // Rates are 16.16 fixed point. The tests have upper bounds only, so their order defines the
  // bands: 23.976 (0x0017F9DB) stops at the bound of 24 and gets 59.94, exactly 24 passes it and
  // gets 60, 25 gets 50, and 29.97 gets 59.94.
  const Fixed k5994 = 0x003BF0A3, k60 = 0x003C0000, k50 = 0x00320000;
  if (fps < 0x000F0000) return k5994;
  if (fps < 0x00110000) return k60;
  if (fps < 0x00180000) return k5994;
  if (fps < 0x00188000) return k60;
  if (fps < 0x001B0000) return k50;
  if (fps < 0x001E0000) return k5994;
  if (fps < 0x00200000) return k60;
  if (fps < 0x00340000) return k50;
  if (fps < 0x003C0000) return k5994;
  if (fps < 0x003E0000) return k60;
  return k5994;
}

// Unused slots of the list are 0, because the table is created zeroed. They cannot match, since
// CodecKey has no result of 0.
bool Lists(const DisplayModeRecord& m, uint32_t key) {
  for (uint32_t code : m.decompressorTypes) {
    if (code == key) return true;
    // No mode lists 'yuv2': 8-bit Y'CbCr movies go to the modes that take '2vuy'.
    if (key == kYuv2 && code == VyxFourCC("2vuy")) return true;
  }
  return false;
}

}  // namespace

// --- Creation and opening ------------------------------------------------------------------

MyVideoOut::MyVideoOut(uint32_t type, uint32_t subType, uint32_t mfgr)
    : m_compType(type), m_compSubType(subType), m_compMfgr(mfgr) {
  // One device is assumed and taken back when opening fails. With both values at 0 the menu offers
  // nothing but "Off", and it is disabled.
  m_numVideoOutDevices = 1;
  m_videoOutSelect = 1;
  if (initVideoOut() != noErr) {
    m_numVideoOutDevices = 0;
    m_videoOutSelect = 0;
  }
}

MyVideoOut::~MyVideoOut() {
  // close comes first because it stops a running output through the instance. It also sets the
  // reader to null, so the delete further down then does nothing.
  close();
  if (m_hComponentName) DisposeHandle(m_hComponentName);
  delete[] m_pModeListData;
  delete m_CCDataReader;
}

void MyVideoOut::logCodes(const char* format) {
  DPXAppLog(format, DPXFourCharText(m_compType).c_str(), DPXFourCharText(m_compSubType).c_str(),
                DPXFourCharText(m_compMfgr).c_str());
}

OSErr MyVideoOut::initVideoOut() {
  const ComponentDescription cd{m_compType, m_compSubType, m_compMfgr, 0, 0};
  m_videoOutComp = FindNextComponent(0, &cd);
  if (m_videoOutComp == 0) {
    logCodes("Error: could not find QuickTime VideoOut component %s/%s/%s\n");
    return -2005;
  }
  OSErr err = OpenAComponent(m_videoOutComp, &m_videoOutInstance);
  if (err != noErr || m_videoOutInstance == 0) {
    logCodes("Error: could not open instance of VideoOut component %s/%s/%s\n");
    m_videoOutInstance = 0;
    return err != noErr ? err : OSErr(invalidComponentID);
  }
  // This method can run again after close, when StartVideoOutForFrame finds no instance. The
  // reader is therefore rebuilt for the instance just opened. Failing to create one is logged but
  // does not stop the opening, which is why users of the pointer test it first.
  delete m_CCDataReader;
  m_CCDataReader = new (std::nothrow) MyCCDataReader(m_videoOutInstance);
  if (m_CCDataReader == nullptr) logCodes("Error: could not create a cc provider object %s/%s/%s\n");

  if (m_hComponentName == nullptr) m_hComponentName = NewHandle(0);
  GetComponentInfo(m_videoOutComp, nullptr, m_hComponentName, nullptr, nullptr);

  QTAtomContainer list = nullptr;
  err = OSErr(QTVideoOutputGetDisplayModeList(m_videoOutInstance, &list));
  if (err != noErr || list == nullptr) {
    logCodes("Error: could not get Display Mode List from VideoOut component %s/%s/%s\n");
    return err != noErr ? err : OSErr(-1);
  }
  // Counted in full: the list may hold more modes than a 16-bit count says.
  int count = 0;
  QTAtom child = 0;
  while (QTNextChildAnyType(list, kParentAtomIsContainer, child, &child) == noErr && child != 0) {
    QTAtomType type = 0;
    QTGetAtomTypeAndID(list, child, &type, nullptr);
    if (type == VyxFourCC("qdmi")) ++count;
  }
  if (count <= 0) {
    DPXAppLog("Error: VideoOut component %s/%s/%s has only %d modes\n", DPXFourCharText(m_compType).c_str(),
                  DPXFourCharText(m_compSubType).c_str(), DPXFourCharText(m_compMfgr).c_str(), count);
    QTDisposeAtomContainer(list);
    return -1;
  }
  delete[] m_pModeListData;
  // The parentheses zero the records. readDisplayModes depends on this: an atom missing from the
  // list leaves its field at 0 instead of at a random value.
  m_pModeListData = new (std::nothrow) DisplayModeRecord[size_t(count)]();
  if (m_pModeListData == nullptr) {
    m_numDisplayModes = 0;
    QTDisposeAtomContainer(list);
    return memFullErr;
  }
  readDisplayModes(list, count);
  QTDisposeAtomContainer(list);
  return noErr;
}

void MyVideoOut::readDisplayModes(QTAtomContainer list, int count) {
  m_numDisplayModes = count;
  int i = 0;
  QTAtom mode = 0;
  // The bound on i keeps the writes inside the table, which was sized by the counting walk.
  // Children of another type are passed over without using up a record, so mode numbers follow the
  // order of the 'qdmi' atoms.
  while (i < count && QTNextChildAnyType(list, kParentAtomIsContainer, mode, &mode) == noErr && mode != 0) {
    QTAtomType type = 0;
    QTGetAtomTypeAndID(list, mode, &type, nullptr);
    if (type != VyxFourCC("qdmi")) continue;
    DisplayModeRecord& r = m_pModeListData[i++];
    uint32_t w[2] = {0, 0};
    if (ChildWords(list, mode, VyxFourCC("dimn"), w, 2)) r.width = int32_t(w[0]), r.height = int32_t(w[1]);
    if (ChildWords(list, mode, VyxFourCC("resl"), w, 2))
      r.horizontalResolution = Fixed(w[0]), r.verticalResolution = Fixed(w[1]);
    if (ChildWords(list, mode, VyxFourCC("refr"), w, 1)) r.refreshRate = Fixed(w[0]);
    if (ChildWords(list, mode, VyxFourCC("pixl"), w, 1)) r.pixelType = w[0];
    QTAtom name = QTFindChildByID(list, mode, VyxFourCC("name"), 1, nullptr);
    long size = 0;
    Ptr data = nullptr;
    if (name != 0 && QTGetAtomDataPtr(list, name, &size, &data) == noErr && data != nullptr && size > 0) {
      // A long name is cut so that one byte remains for the terminating zero.
      const size_t n = size_t(size) < sizeof r.name - 1 ? size_t(size) : sizeof r.name - 1;
      std::memcpy(r.name, data, n);
      r.name[n] = 0;
    }
    int decos = QTCountChildrenOfType(list, mode, VyxFourCC("deco"));
    // At most 40 codec types are kept per mode and later ones are ignored. Atom indexes count from
    // 1 and array slots from 0, hence the k - 1 below.
    if (decos > 40) decos = 40;
    for (int k = 1; k <= decos; ++k) {
      QTAtom deco = QTFindChildByIndex(list, mode, VyxFourCC("deco"), int16_t(k), nullptr);
      if (deco != 0 && ChildWords(list, deco, VyxFourCC("dety"), w, 1)) r.decompressorTypes[k - 1] = w[0];
    }
  }
}

void MyVideoOut::close() {
  // The output must be stopped before the instance goes, because stopping calls into it. Clearing
  // the instance afterwards makes a second close harmless and lets StartVideoOutForFrame see that
  // it has to open the component again.
  if (m_bVideoOutputInUse) StopVideoOut();
  // The reader calls the instance: it goes with it.
  delete m_CCDataReader;
  m_CCDataReader = nullptr;
  if (m_videoOutInstance) CloseComponent(m_videoOutInstance);
  m_videoOutInstance = 0;
}

std::string MyVideoOut::componentName() const {
  if (m_hComponentName == nullptr || m_hComponentName->size < 1) return {};
  // The name is a Pascal string: a length byte, then the characters. The length is limited to what
  // the handle holds, so a length byte of 9 in a 6-byte handle yields 5 characters.
  size_t n = uint8_t(m_hComponentName->data[0]);
  if (n > size_t(m_hComponentName->size - 1)) n = size_t(m_hComponentName->size - 1);
  return std::string(m_hComponentName->data + 1, n);
}

const DisplayModeRecord* MyVideoOut::mode(int number) const {
  // Number 0 or a number past the table gives null, which frameRate and displaySize turn into
  // zeros.
  if (number < 1 || number > m_numDisplayModes || m_pModeListData == nullptr) return nullptr;
  return &m_pModeListData[number - 1];
}

bool MyVideoOut::canDo(int16_t selector) const {
  return m_videoOutInstance != 0 && CallComponentCanDo(m_videoOutInstance, selector) != 0;
}

// --- Display modes -------------------------------------------------------------------------

int MyVideoOut::ChooseBestDisplayModeForImageDescription(ImageDescriptionHandle desc, uint32_t format, Fixed fps) {
  const ImageDescription* d = VyxImageDesc(desc);
  // Without a description the search runs with a size of 0 x 0. With one, a format of 0 means that
  // the description's own codec is used.
  if (d == nullptr) return ChooseBestDisplayModeForFormat(format, 0, 0, fps);
  if (format == 0) format = d->cType;
  return ChooseBestDisplayModeForFormat(format, d->width, d->height, fps);
}

int MyVideoOut::ChooseBestDisplayModeForFormat(uint32_t format, int32_t width, int32_t height, Fixed fps) {
  const uint32_t key = CodecKey(format);
  if (key != kYuv2) m_missingComponentNote.clear();
  int32_t w = width, h = height;
  bool rateStep = true;  // sub-step 3 may apply
  // Movie sizes are mapped to the sizes that modes have: 640 x 480 becomes 720 x 486, 960 x 720
  // becomes 1280 x 720, and 1440 x 1080 becomes 1920 x 1080. Sizes accepted by the RED test are
  // sorted by width, so a width of 1024 goes to 1280 x 720. A size that matches no branch is
  // searched for as it is.
  if ((w == 320 && h == 240) || (w == 640 && h == 480) || (w == 720 && h == 480)) {
    w = 720, h = 486, rateStep = false;
  } else if (w == 960 && h == 720) {
    w = 1280;
  } else if ((w == 1280 || w == 1440) && h == 1080) {
    w = 1920, rateStep = false;
  } else if (w >= 0 && h >= 0 && CZKR4_RED::IsREDGeometry(uint32_t(w), uint32_t(h))) {
    if (w <= 720) w = 720, h = 486, rateStep = false;
    else if (w <= 1280) w = 1280, h = 720;
    else if (w == 2048) h = h <= 1080 ? 1080 : 1556, rateStep = false;
    else w = 1920, h = 1080, rateStep = false;
  }
  Fixed refresh = fps;
  int skip = 1;
  if (rateStep && w == 1280 && h == 720 && fps > 0) {
    refresh = Refresh720p(fps);
  } else {
    // A 23.976 movie in 720 x 486 is shown in a 29.97 mode, so the refresh rate searched for
    // differs from the movie's rate.
    if (w == 720 && h == 486 && fps == 0x0017F9DB) refresh = 0x001DF851;
    // For these DV formats at 720 x 576 the second matching mode is wanted. The first match is
    // remembered in answer, so it is still returned when no second one follows.
    if (w == 720 && h == 576 &&
        (format == VyxFourCC("dv5p") || format == VyxFourCC("dvcp") || format == VyxFourCC("dvpp")))
      skip = 2;
  }
  int answer = 1;
  for (int i = 0; i < m_numDisplayModes; ++i) {
    const DisplayModeRecord& m = m_pModeListData[i];
    if (m.width != w || m.height != h) continue;
    // A refresh rate of 0 means that the rate is unknown, and a mode of any rate is accepted.
    if (refresh != 0 && m.refreshRate != refresh) continue;
    if (!Lists(m, key)) continue;
    if (skip < 2) return i + 1;
    answer = i + 1;
    --skip;
  }
  // A 'yuv2' search ends here, with mode 1 if nothing matched. This also ends the recursion below:
  // the fallback call searches for 'yuv2' and so cannot reach its own fallback.
  if (key == kYuv2) return answer;
  DPXAppLog("Couldn't find an appropriate mode - settling for mode #%d\n", answer);
  const int fallback = ChooseBestDisplayModeForFormat(kYuv2, 720, 486, 0x001DF851);
  // The output takes a format through the transfer decompressor for it, a
  // component module loaded from the component folders.
  ComponentDescription wanted{VyxFourCC("imdc"), format, VyxFourCC("VyxV"), 0, 0};
  // The note is written only when no decompressor is registered for the format. If one is found,
  // the fallback mode is returned without a note.
  if (format != 0 && FindNextComponent(0, &wanted) == 0) {
    const DisplayModeRecord* settled = mode(fallback);
    char text[400];
    std::snprintf(text, sizeof text,
                  "No output component for '%s' was found in the component folders (the transfer decompressor "
                  "Velko): the output settles for mode #%d%s.",
                  DPXFourCharText(format).c_str(), fallback,
                  settled ? (" (" + std::to_string(settled->width) + "x" + std::to_string(settled->height) + ")").c_str()
                          : "");
    m_missingComponentNote = text;
  }
  return fallback;
}

Fixed MyVideoOut::frameRate() const {
  const DisplayModeRecord* m = mode(m_displayMode);
  return m ? m->refreshRate : 0;
}

void MyVideoOut::displaySize(float* width, float* height) const {
  const DisplayModeRecord* m = mode(m_displayMode);
  if (width) *width = m ? float(m->width) : 0.0f;
  if (height) *height = m ? float(m->height) : 0.0f;
}

// --- Beginning and ending ------------------------------------------------------------------

OSErr MyVideoOut::StartVideoOut() {
  // The client name is a Pascal string, so the leading length byte of 5 must change along with the
  // text.
  static const unsigned char kClientName[] = "\x05VyxTV";
  QTVideoOutputSetClientName(m_videoOutInstance, kClientName);
  QTVideoOutputSetDisplayMode(m_videoOutInstance, m_displayMode);
  // The census must precede setSoundOutputRate, which looks for the highest track rate found here.
  // It also collects the media handlers that SetSoundDevice redirects later.
  soundTrackCensus();
  OSErr err = OSErr(QTVideoOutputBegin(m_videoOutInstance));
  if (err != noErr) {
    DPXAppLog("QTVideoOutputBegin() returned error %d\n", int(err));
    return err;
  }
  // Set as soon as the output has begun: SetSoundDevice and SetEchoPort refuse to work without it,
  // and close needs it on the error paths below to end the output before the component is closed.
  m_bVideoOutputInUse = true;
  m_bCanDoEchoPort = canDo(kQTVideoOutputSetEchoPortSelect);
  if (canDo(kQTVideoOutputGetIndSoundOutputSelect)) {
    Component output = 0;
    QTVideoOutputGetIndSoundOutput(m_videoOutInstance, 1, &output);
    if (output != 0) {
      m_soundOutComponent = output;
      m_bHasSoundOutput = true;
      err = setSoundOutputRate(output);
      if (err != noErr) {
        close();
        return err;
      }
    }
  }
  if (canDo(kQTVideoOutputGetClockSelect)) {
    ComponentInstance clock = 0;
    QTVideoOutputGetClock(m_videoOutInstance, &clock);
    m_videoOutputClockInstance = clock;
    m_bHasClock = clock != 0;
  }
  routeMovieToOutput(true);
  err = OSErr(QTVideoOutputGetGWorld(m_videoOutInstance, &m_VOutputGWorld));
  if (err != noErr) {
    close();
    return err;
  }
  SetSoundDevice(m_bHasSoundOutput);
  SetClock(m_bHasClock);
  // This follows the fetch of the output's GWorld because a null window port makes the movie draw
  // there instead.
  SetEchoPort(m_windowGWorld);
  return SetVideoOutTimeCodeZero();
}

void MyVideoOut::StopVideoOut() {
  // The steps inside run while the output is still active, and the flag is cleared after them
  // because SetSoundDevice would otherwise refuse to detach the sound. The resets below run even
  // when nothing was in use, so callers need not test first.
  if (m_bVideoOutputInUse) {
    if (canDo(257)) VideoOutSetTimeCode(m_videoOutInstance, nullptr, nullptr);
    SetSoundDevice(false);
    SetClock(false);
    routeMovieToOutput(false);
    QTVideoOutputSetEchoPort(m_videoOutInstance, nullptr);
    QTVideoOutputEnd(m_videoOutInstance);
    m_bVideoOutputInUse = false;
    if (m_sequenceID != 0) CDSequenceEnd(m_sequenceID);
    m_sequenceID = 0;
  }
  // The movie is pointed back at its window before the output's GWorld is dropped, so it does not
  // keep drawing into a port that has ended.
  drawMovieInto(m_windowGWorld);
  m_VOutputGWorld = nullptr;
  m_soundOutComponent = 0;
  m_videoOutputClockInstance = 0;
  m_bCanDoEchoPort = false;
  m_bHasSoundOutput = false;
  m_bHasClock = false;
  clearSoundTracks();
}

OSErr MyVideoOut::SetEchoPort(CGrafPtr port) {
  if (!m_bVideoOutputInUse) return videoOutputInUseErr;
  if (m_videoOutInstance == 0) return kBadInstance;
  if (!hasMovie()) return noErr;
  OSErr err = noErr;
  // An output without echo support skips this call, yet the movie is still redirected below: to
  // the given port, or to the output's GWorld when the port is null.
  if (m_bCanDoEchoPort) {
    err = OSErr(QTVideoOutputSetEchoPort(m_videoOutInstance, port));
    if (err != noErr) return err;
  }
  drawMovieInto(port ? port : m_VOutputGWorld);
  movieChanged();
  return err;
}

// --- Single frames -------------------------------------------------------------------------

OSErr MyVideoOut::StartVideoOutForFrame(const void* data, ImageDescriptionHandle desc, uint32_t format, Fixed fps,
                                        int mode) {
  // A failed start closes the component, so a later frame finds no instance and tries to open it
  // again here.
  if (m_videoOutInstance == 0) {
    initVideoOut();
    if (m_videoOutInstance == 0) return invalidComponentID;
  }
  // Dropping the movie turns the movie steps of StartVideoOut into no-ops, so that a movie shown
  // earlier is not attached again.
  forgetMovie();
  if (!enabled()) return noErr;
  OSErr err = noErr;
  // The mode is chosen only when the output is not yet running. For later frames the mode argument
  // has no effect until the output has been stopped.
  if (!m_bVideoOutputInUse) {
    m_displayMode = mode != 0 ? mode : ChooseBestDisplayModeForImageDescription(desc, format, fps);
    err = StartVideoOut();
  }
  if (err == noErr && data != nullptr) err = SetVideoOutputFrame(data, desc);
  return err;
}

OSErr MyVideoOut::SetVideoOutputFrame(const void* data, ImageDescriptionHandle desc) {
  if (!m_bVideoOutputInUse) {
    DPXAppLog("Error: trying to call SetVideoOutFrame() when VideoOut is not running!\n");
    return -1;
  }
  const ImageDescription* d = VyxImageDesc(desc);
  if (d == nullptr || GetHandleSize(desc) < Size(sizeof(ImageDescription))) {
    DPXAppLog("Error: invalid ImageDescriptionHandle in SetVideoOutFrame()\n");
    return -2;
  }
  // The sequence is begun with the first frame's description and kept until StopVideoOut. Later
  // descriptions supply only the data size, so frames of another size or codec need a stop and a
  // new start.
  if (m_sequenceID == 0) initDecompressSeqWithFrame(data, desc);
  OSErr err = decompressOneFrame(data, d->dataSize);
  if (err != noErr) DPXAppLog("Error %d returned from decompressOneFrame()\n", int(err));
  return err;
}

OSErr MyVideoOut::initDecompressSeqWithFrame(const void*, ImageDescriptionHandle desc) {
  const ImageDescription* d = VyxImageDesc(desc);
  // A Rect runs top, left, bottom, right, so a 1920 x 1080 frame gives {0, 0, 1080, 1920}.
  const Rect source{0, 0, d->height, d->width};
  OSErr err = DecompressSequenceBegin(&m_sequenceID, desc, m_VOutputGWorld, nullptr, &source, nullptr, srcCopy,
                                      nullptr, 0, 0x300, 0);
  if (err != noErr) {
    m_sequenceID = 0;
    DPXAppLog("Error %d returned from DecompressSequenceBeginS\n", int(err));
  }
  return err;
}

OSErr MyVideoOut::decompressOneFrame(const void* data, long size) {
  CodecFlags out = 0;
  OSErr err = DecompressSequenceFrameNow(m_sequenceID, static_cast<Ptr>(const_cast<void*>(data)), size, 0, &out,
                                         nullptr);
  if (err != noErr) DPXAppLog("Error %d returned from DecompressSequenceFrameS()\n", int(err));
  return err;
}

uint32_t MyVideoOut::GetCurrentFrameTime() {
  // The result is also 0 when the output is stopped, lacks the selector or reports an error, so a
  // caller cannot tell these cases from a time of 0.
  if (!m_bVideoOutputInUse || !canDo(537)) return 0;
  unsigned long words[4] = {0, 0, 0, 0};
  if (VideoOutGetCurrentFrameTime(m_videoOutInstance, &words[0], &words[1], &words[2], &words[3]) != noErr) return 0;
  return uint32_t(words[0]);
}

// --- Menus ---------------------------------------------------------------------------------

std::vector<MyMenuEntry> MyVideoOut::displayModeMenu() const {
  std::vector<MyMenuEntry> items;
  for (int i = 1; i <= m_numDisplayModes; ++i)
    items.push_back({m_pModeListData[i - 1].name, i, m_bVideoOutputInUse, m_bVideoOutputInUse && i == m_displayMode});
  return items;
}

std::vector<MyMenuEntry> MyVideoOut::videoOutMenu() const {
  std::vector<MyMenuEntry> items;
  const bool off = m_videoOutSelect == 0;
  // "Off" is disabled only when it is already chosen and there is no device to switch to. Its tag
  // 0 is the value that m_videoOutSelect has for no output.
  items.push_back({"Off", 0, !(off && m_numVideoOutDevices == 0), off});
  for (int i = 1; i <= m_numVideoOutDevices; ++i) items.push_back({componentName(), i, true, i == m_videoOutSelect});
  return items;
}

void MyVideoOut::notifyDelegate() {
  if (m_delegate) m_delegate->videoOutDidChange(this);
}

void MyVideoOut::changeDisplayMode(int tag) {
  if (!m_bVideoOutputInUse) return;
  if (tag >= 1 && tag <= m_numDisplayModes) {
    // StartVideoOut hands the mode to the component before it begins, so a running output has to
    // be stopped for the change. The movie is kept across the stop and is attached again. A tag
    // out of range changes nothing, but the delegate is still told.
    StopVideoOut();
    m_displayMode = tag;
    if (enabled()) StartVideoOut();
  }
  notifyDelegate();
}

void MyVideoOut::changeVideoOut(int tag) {
  if (tag >= 0 && tag <= m_numVideoOutDevices) {
    // The stop comes before the new choice is stored. Tag 0 leaves the output off, and any other
    // valid tag starts it again with the current display mode.
    StopVideoOut();
    m_videoOutSelect = tag;
    if (tag != 0) StartVideoOut();
  }
  notifyDelegate();
}

// --- Downstream keyer ----------------------------------------------------------------------

bool MyVideoOut::setVideoOutDSKMode(int mode, long fade, int inputSel) {
  if (m_videoOutInstance == 0) return false;
  return VideoOutSetDownstreamKeyerMode(m_videoOutInstance, mode, fade, inputSel) == noErr;
}

bool MyVideoOut::videoOutCanDoDSK() const { return canDo(262); }

bool MyVideoOut::loadVideoOutDSKGraphic(const void* data, uint32_t format, uint32_t width, uint32_t height,
                                        uint32_t rowBytes, uint32_t offsetX, uint32_t offsetY, bool preMult) {
  if (m_videoOutInstance == 0) return false;
  VideoOutDSKGraphicInfo info{0x00010000, format, width, height, rowBytes, offsetX, offsetY, preMult ? 1u : 0u};
  return VideoOutDownloadDSKGraphic(m_videoOutInstance, &info, const_cast<void*>(data)) == noErr;
}

OSErr MyVideoOut::getVideoOutDSKMode(int* mode, long* value, int* flag) {
  // These are the values reported when there is no instance. The result is then noErr, so a mode
  // of -1 is the caller's sign that nothing was read. Each output pointer may be null.
  int m = -1;
  long v = 0;
  int f = 0;
  OSErr err = noErr;
  if (m_videoOutInstance != 0) err = OSErr(VideoOutGetDownstreamKeyerMode(m_videoOutInstance, &m, &v, &f));
  if (mode) *mode = m;
  if (value) *value = v;
  if (flag) *flag = f;
  return err;
}

void MyVideoOut::setCCEnabled(bool on) {
  if (m_CCDataReader) m_CCDataReader->setCCPlaybackEnabled(on);
}

// --- The movie ---------------------------------------------------------------------------

namespace {

// The measured rate snapped to the rates a display mode runs at.
Fixed SnapRate(Fixed r) {
  // Both ends of a row belong to it. A measured 23.98 (0x0017FAE1) falls in the third row and
  // becomes 23.976. The rows leave gaps, and a rate in a gap or outside them all, such as 26 or 0,
  // becomes 29.97.
  struct Row {
    Fixed low, high, rate;
  };
  static const Row rows[] = {
      {0x00098000, 0x000EFD6F, 0x000EFC29}, {0x000EFD70, 0x00137FFF, 0x000F0000},
      {0x00138000, 0x0017FCFF, 0x0017F9DB}, {0x0017FD00, 0x00187FFF, 0x00180000},
      {0x00188000, 0x0019FFFF, 0x00190000}, {0x001D0000, 0x001DFCFF, 0x001DF851},
      {0x001DFD00, 0x001EFFFF, 0x001E0000}, {0x00290000, 0x0030FFFF, 0x00300000},
      {0x00310000, 0x0032FFFF, 0x00320000}, {0x003B0000, 0x003BF7FF, 0x003BF0A3},
      {0x003BF800, 0x003CFFFF, 0x003C0000},
  };
  for (const Row& row : rows)
    if (r >= row.low && r <= row.high) return row.rate;
  return 0x001DF851;
}

}  // namespace

OSErr MyVideoOut::StartVideoOutForMovie(Movie movie, MovieController controller, int mode) {
  if (m_videoOutInstance == 0) return invalidComponentID;
  if (!enabled()) return noErr;
  m_movie = movie;
  m_controller = controller;
  m_windowGWorld = nullptr;
  // The window's own GWorld is saved before the start redirects the movie, because StopVideoOut
  // needs it to give the picture back.
  if (movie) GetMovieGWorld(movie, &m_windowGWorld, nullptr);
  m_displayMode = mode != 0 ? mode : ChooseBestDisplayModeForMovie(movie);
  if (m_CCDataReader) m_CCDataReader->setMovie(movie);
  return StartVideoOut();
}

void MyVideoOut::movieClosed(Movie movie) {
  if (movie == nullptr || movie != m_movie) return;
  // Stopping comes before forgetting: the stop detaches sound, clock and drawing through m_movie,
  // and would skip all of that once the pointer is null.
  if (m_bVideoOutputInUse) StopVideoOut();
  if (m_CCDataReader) m_CCDataReader->setMovie(nullptr);
  forgetMovie();
}

int MyVideoOut::ChooseBestDisplayModeForMovie(Movie movie) {
  MovieSpecs specs{0, 0, 0, 0};
  const OSErr err = GetMovieSpecs(movie, &specs);
  if (err != noErr) {
    DPXAppLog("Error %d getting Movie specs...?\n", int(err));
    return 1;
  }
  return ChooseBestDisplayModeForFormat(specs.codecType, specs.width, specs.height, specs.frameRate);
}

OSErr MyVideoOut::GetMovieSpecs(Movie movie, MovieSpecs* specs) {
  Track track = movie ? GetMovieIndTrackType(movie, 1, VideoMediaType, movieTrackMediaType) : nullptr;
  if (track == nullptr) {
    track = movie ? GetMovieIndTrackType(movie, 1, MPEGMediaType, movieTrackMediaType) : nullptr;
    if (track == nullptr) {
      DPXAppLog("No video track found!\n");
      return -1;
    }
    // MPEG media takes its size from the movie box and the media type as its codec, without asking
    // for an image description.
    Rect box{0, 0, 0, 0};
    GetMovieBox(movie, &box);
    specs->width = box.right - box.left;
    specs->height = box.bottom - box.top;
    specs->codecType = MPEGMediaType;
    return GetTrackFPS(track, &specs->frameRate);
  }
  GetTrackFPS(track, &specs->frameRate);
  // The sample call is made for the description alone, with no handle for the data. The handle is
  // released whether or not the call succeeds. A description that is too short leaves the caller's
  // size and codec unchanged.
  Handle desc = NewHandle(0);
  const OSErr err = GetMediaSample(GetTrackMedia(track), nullptr, 0, nullptr, 0, nullptr, nullptr, desc, nullptr, 1,
                                   nullptr, nullptr);
  if (err == noErr && GetHandleSize(desc) >= Size(sizeof(ImageDescription))) {
    const ImageDescription* d = VyxImageDesc(desc);
    specs->width = d->width;
    specs->height = d->height;
    specs->codecType = d->cType;
  }
  DisposeHandle(desc);
  return err;
}

OSErr MyVideoOut::GetTrackFPS(Track track, Fixed* fps) {
  *fps = 0;
  Media media = GetTrackMedia(track);
  MediaHandler handler = GetMediaHandler(media);
  // The toolbox calls here do not return their errors, so each one that matters is followed by a
  // query before its result is used.
  OSErr err = GetMoviesError();
  if (err != noErr) return err;
  Boolean mpeg = false;
  MediaHasCharacteristic(handler, kCharacteristicIsAnMPEGTrack, &mpeg);
  if (mpeg) {
    MoviesTask(GetTrackMovie(track), 0);
    Fixed rate = 0;
    Size size = 4;
    err = OSErr(MediaGetPublicInfo(handler, kMediaPublicInfoFrameRate, &rate, &size));
    if (err != noErr) {
      *fps = 0x001DF851;
      return err;
    }
    *fps = SnapRate(rate);
    return noErr;
  }
  const long count = GetMediaSampleCount(media);
  if ((err = GetMoviesError()) != noErr) return err;
  if (count <= 0) {
    *fps = 0x001DF851;
    return noErr;
  }
  const TimeScale scale = GetMediaTimeScale(media);
  if ((err = GetMoviesError()) != noErr) return err;
  double rate = 0;
  // With one or two samples the average is used: 2 samples in 50 units at a scale of 600 give 2 *
  // 600 / 50 = 24 frames per second.
  if (count < 3) {
    const TimeValue duration = GetMediaDuration(media);
    if ((err = GetMoviesError()) != noErr) return err;
    rate = duration > 0 ? double(count) * scale / duration : 0;
  } else {
    TimeValue first = -1, firstDuration = 0, second = -1, secondDuration = 0;
    // The edge flag lets a sample that starts at time 0 count as the first. The second search
    // omits it and so moves on to the next sample, whose duration gives the rate: at a scale of
    // 30000, a duration of 1001 gives about 29.97.
    GetMediaNextInterestingTime(media, nextTimeMediaSample | nextTimeEdgeOK, 0, 0x10000, &first, &firstDuration);
    if ((err = GetMoviesError()) != noErr) return err;
    GetMediaNextInterestingTime(media, nextTimeMediaSample, first, 0x10000, &second, &secondDuration);
    if ((err = GetMoviesError()) != noErr) return err;
    rate = secondDuration > 0 ? double(scale) / secondDuration : 0;
  }
  *fps = SnapRate(Fixed(rate * 65536.0));
  return noErr;
}

bool MyVideoOut::hasMovie() const { return m_movie != nullptr; }

void MyVideoOut::forgetMovie() {
  m_movie = nullptr;
  m_controller = nullptr;
}

void MyVideoOut::soundTrackCensus() {
  m_numAudioTracks = 0;
  m_largestTrackRate = 0;
  if (m_movie == nullptr) return;
  const long tracks = GetMovieTrackCount(m_movie);
  Handle desc = NewHandle(0);
  // At most 8 sound tracks are recorded, and the loop ends once that number is reached. One
  // description handle serves all tracks, and its size is checked before it is read as a sound
  // description.
  for (long i = 1; i <= tracks && m_numAudioTracks < 8; ++i) {
    Media media = GetTrackMedia(GetMovieIndTrack(m_movie, i));
    OSType type = 0;
    if (media) GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    if (type != SoundMediaType) continue;
    m_audioMediaHandler[m_numAudioTracks++] = GetMediaHandler(media);
    GetMediaSampleDescription(media, 1, desc);
    if (GetHandleSize(desc) >= Size(sizeof(SoundDescription))) {
      const UnsignedFixed rate = reinterpret_cast<const SoundDescription*>(desc->data)->sampleRate;
      if (rate > m_largestTrackRate) m_largestTrackRate = rate;
    }
  }
  DisposeHandle(desc);
}

OSErr MyVideoOut::setSoundOutputRate(Component output) {
  SoundInfoList rates{0, nullptr};
  OSErr err = GetSoundOutputInfo(output, siSampleRateAvailable, &rates);
  if (err != noErr) return err;
  UnsignedFixed chosen = 0;
  const auto* list = rates.infoHandle ? reinterpret_cast<const UnsignedFixed*>(rates.infoHandle->data) : nullptr;
  // The loop stops at the rate equal to the highest track rate, or else ends on the last entry.
  // With 44100, 48000 and 96000 on offer, a movie at 48000 gets 48000 and one at 32000 gets 96000.
  for (int i = 0; list && i < rates.count; ++i) {
    chosen = list[i];
    if (list[i] == m_largestTrackRate) break;
  }
  if (rates.infoHandle) DisposeHandle(rates.infoHandle);
  return SetSoundOutputInfo(output, siSampleRate, reinterpret_cast<void*>(uintptr_t(chosen)));
}

void MyVideoOut::clearSoundTracks() {
  for (MediaHandler& h : m_audioMediaHandler) h = nullptr;
  m_numAudioTracks = 0;
}

void MyVideoOut::routeMovieToOutput(bool on) {
  if (m_movie) SetMovieVideoOutput(m_movie, on ? m_videoOutInstance : 0);
}

void MyVideoOut::drawMovieInto(CGrafPtr port) {
  if (m_movie) SetMovieGWorld(m_movie, port, nullptr);
}

void MyVideoOut::movieChanged() {
  if (m_controller) MCMovieChanged(m_controller, m_movie);
}

OSErr MyVideoOut::SetSoundDevice(bool on) {
  if (!m_bVideoOutputInUse) return videoOutputInUseErr;
  if (!m_bHasSoundOutput || m_movie == nullptr) return noErr;
  OSErr first = noErr;
  // An error on one track does not keep the others from being switched; the first error is the one
  // returned.
  for (int i = 0; i < m_numAudioTracks; ++i) {
    const OSErr err = OSErr(MediaSetSoundOutputComponent(m_audioMediaHandler[i], on ? m_soundOutComponent : 0));
    if (first == noErr) first = err;
  }
  return first;
}

OSErr MyVideoOut::SetClock(bool on) {
  // Without a clock instance nothing is done in either direction, so StopVideoOut must detach the
  // clock before it clears that field.
  if (m_videoOutputClockInstance == 0 || m_movie == nullptr) return noErr;
  if (on) {
    // The current time is read first because the clock is changed with the movie set to 0. Writing
    // it back keeps the movie at its position.
    const TimeValue now = GetMovieTime(m_movie, nullptr);
    SetMovieTimeValue(m_movie, 0);
    SetMovieMasterClock(m_movie, Component(m_videoOutputClockInstance), nullptr);
    SetMovieTimeValue(m_movie, now);
  } else {
    ChooseMovieClock(m_movie, 0);
  }
  return noErr;
}

OSErr MyVideoOut::SetVideoOutTimeCodeZero() {
  Track track = m_movie ? GetMovieIndTrackType(m_movie, 1, TimeCodeMediaType, movieTrackMediaType) : nullptr;
  if (track == nullptr) return noErr;
  const TimeValue mediaTime = TrackTimeToMediaTime(0, track);
  // A negative media time means that the timecode track has no media at time 0. That is no error,
  // and no timecode is sent.
  if (mediaTime < 0) return noErr;
  TimeCodeDef def{};
  TimeCodeRecord rec{};
  const OSErr err =
      OSErr(TCGetTimeCodeAtTime(GetMediaHandler(GetTrackMedia(track)), mediaTime, nullptr, &def, &rec, nullptr));
  if (err != noErr) return err;
  if (canDo(257)) VideoOutSetTimeCode(m_videoOutInstance, &def, &rec);
  return noErr;
}
