// The base image decompressor 'imdc'/'base': it takes the frame calls of a
// sequence and drives the sub-codec it is targeted at through preflight,
// initialize, begin-band, draw-band and end-band.
#include <thread>
#include <vector>

#include "vyximagecodec.h"

namespace {

// State of one open instance, kept as its component storage. Sub-codec calls go to `target`, which
// is the instance itself until another is set.
struct BaseCodec {
  ComponentInstance self = 0;
  ComponentInstance target = 0;
  bool initialized = false;
  // The sub-codec's answer to initialize, asked for once and then reused for every frame.
  ImageSubCodecDecompressCapabilities subCaps{};
  ImageCodecDrawBandUPP drawProc = nullptr;
  void* drawRefCon = nullptr;
};

// The arguments of one draw call. It only points at the record, so whoever makes it must wait
// until the draw has returned.
struct WorkItem {
  ImageCodecDrawBandUPP proc;
  void* refCon;
  ImageSubCodecDecompressRecord* drp;
};

ComponentResult Work(void* globals, void* header) {
  auto* item = static_cast<WorkItem*>(header);
  (void)globals;
  return item->proc(item->refCon, item->drp);
}

// Asks the target for its capabilities on first use. After an error `initialized` stays false, so
// the next frame call asks again.
ComponentResult Initialize(BaseCodec& b) {
  if (b.initialized) return noErr;
  b.subCaps = ImageSubCodecDecompressCapabilities{};
  b.subCaps.recordSize = sizeof b.subCaps;
  const ComponentResult e = VyxCallComponent(b.target, kImageCodecInitializeSelect, &b.subCaps);
  if (e != noErr) return e;
  // A negative size would turn into a huge count when BandDecompress sizes its buffer.
  if (b.subCaps.decompressRecordSize < 0) b.subCaps.decompressRecordSize = 0;
  b.initialized = true;
  return noErr;
}

ComponentResult PreDecompress(BaseCodec& b, CodecDecompressParams* p) {
  if (p == nullptr) return paramErr;
  const ComponentResult e = Initialize(b);
  if (e != noErr) return e;
  return VyxCallComponent(b.target, kImageCodecPreflightSelect, p);
}

// Runs one band through begin, draw and end. The first error is carried in `e` and skips the later
// begin and draw steps, but end-band and the completion call still happen.
ComponentResult BandDecompress(BaseCodec& b, CodecDecompressParams* p) {
  if (p == nullptr) return paramErr;
  ComponentResult e = Initialize(b);
  // Zeroed scratch memory for the sub-codec, of the size it asked for. It lasts for this call
  // only, so nothing in it carries over to the next band.
  std::vector<char> user(size_t(b.subCaps.decompressRecordSize), 0);
  ImageSubCodecDecompressRecord drp{};
  drp.baseAddr = static_cast<Ptr>(p->dstPixMap.baseAddr);
  drp.rowBytes = p->dstPixMap.rowBytes;
  drp.codecData = p->data;
  drp.progressProcRecord = p->progressProcRecord;
  drp.dataProcRecord = p->dataProcRecord;
  drp.userDecompressRecord = user.empty() ? nullptr : user.data();
  if (e == noErr) e = VyxCallComponent(b.target, kImageCodecBeginBandSelect, p, &drp, 0L);
  if (e == noErr) {
    // Draws through the registered procedure only when there is one and the sub-codec allows
    // asynchronous drawing; otherwise the target gets a draw-band call.
    if (b.drawProc != nullptr && b.subCaps.canAsync) {
      WorkItem item{b.drawProc, b.drawRefCon, &drp};
      ComponentResult drawn = noErr;
      std::thread worker([&] { drawn = Work(nullptr, &item); });
      // Joined at once: the worker uses `item`, `drp` and `drawn` on this stack frame, and the
      // result may be read only after it ends.
      worker.join();
      e = drawn;
    } else {
      e = VyxCallComponent(b.target, kImageCodecDrawBandSelect, &drp);
    }
  }
  const ComponentResult ended = VyxCallComponent(b.target, kImageCodecEndBandSelect, &drp, OSErr(e), 0L);
  // An earlier error wins over that of end-band. A sub-codec that does not implement end-band is
  // no failure.
  if (e == noErr && ended != badComponentSelector) e = ended;
  // Reported on failure too, with the error. Source and destination are released together, since
  // the band is finished with both.
  if (p->completionProcRecord != nullptr)
    ICMDecompressComplete(p->sequence, OSErr(e), codecCompletionSource | codecCompletionDest, p->completionProcRecord);
  return e;
}

// Storage is null until open has set it, so only the cases after a successful open may use `b`.
ComponentResult Entry(ComponentParameters* params, Handle storage) {
  auto* b = reinterpret_cast<BaseCodec*>(storage);
  const ComponentInstance self = vyxqt::Self(params);
  switch (params->what) {
    case kComponentOpenSelect: {
      auto* fresh = new BaseCodec;
      fresh->self = fresh->target = self;
      SetComponentInstanceStorage(self, reinterpret_cast<Handle>(fresh));
      return noErr;
    }
    case kComponentCloseSelect:
      // A close without storage is harmless, as deleting null does nothing.
      delete b;
      SetComponentInstanceStorage(self, nullptr);
      return noErr;
    case kComponentVersionSelect:
      return 0x00010000;
    case kComponentCanDoSelect: {
      const auto s = vyxqt::Arg<int16_t>(params, 0);
      return s == kComponentOpenSelect || s == kComponentCloseSelect || s == kComponentVersionSelect ||
             s == kComponentCanDoSelect || s == kComponentTargetSelect || s == kImageCodecPreDecompressSelect ||
             s == kImageCodecBandDecompressSelect || s == kImageCodecBusySelect || s == kImageCodecFlushSelect ||
             s == kImageCodecGetBaseMPWorkFunctionSelect;
    }
    case kComponentTargetSelect:
      b->target = vyxqt::Arg<ComponentInstance>(params, 0);
      // Target 0 puts the instance back to calling itself.
      if (b->target == 0) b->target = self;
      return noErr;
    case kImageCodecPreDecompressSelect:
      return PreDecompress(*b, vyxqt::Arg<CodecDecompressParams*>(params, 0));
    case kImageCodecBandDecompressSelect:
      return BandDecompress(*b, vyxqt::Arg<CodecDecompressParams*>(params, 0));
    // BandDecompress returns only after drawing has ended, so no work is ever pending here.
    case kImageCodecBusySelect:
    case kImageCodecFlushSelect:
      return noErr;
    case kImageCodecGetBaseMPWorkFunctionSelect: {
      auto* fn = vyxqt::Arg<ComponentMPWorkFunctionUPP*>(params, 0);
      auto* refCon = vyxqt::Arg<void**>(params, 1);
      // Kept for later BandDecompress calls on this instance; a new call replaces the pair.
      b->drawProc = vyxqt::Arg<ImageCodecDrawBandUPP>(params, 2);
      b->drawRefCon = vyxqt::Arg<void*>(params, 3);
      if (fn) *fn = Work;
      if (refCon) *refCon = b;
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}

}  // namespace

// The order of the arguments is the order in which Entry reads them, 0 to 3.
ComponentResult ImageCodecGetBaseMPWorkFunction(ComponentInstance base, ComponentMPWorkFunctionUPP* workFunction,
                                                void** workFunctionGlobals, ImageCodecDrawBandUPP drawProc,
                                                void* drawProcRefCon) {
  return VyxCallComponent(base, kImageCodecGetBaseMPWorkFunctionSelect, workFunction, workFunctionGlobals, drawProc,
                          drawProcRefCon);
}

void VyxRegisterBaseCodec() {
  VyxRegisterComponent({decompressorComponentType, VyxFourCC("base"), VyxFourCC("appl"), 0, 0}, Entry,
                       "Base image decompressor", "");
}
