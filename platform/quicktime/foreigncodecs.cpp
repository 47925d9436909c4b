// The system's decompressors for the camera, mastering and still-image codecs
// ('imdc'/<codec type>/'appl'), over libavcodec, and its uncompressed '2vuy',
// 'v210' and 'raw ' (32-bit ARGB or 24-bit RGB) decompressors. Each draws into
// the destination's pixel format: 32-bit ARGB ('raw '), 'BGRA', '2vuy',
// 'v210', 'R10k' or 'n302'.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "vyxavpixels.h"
#include "vyximagecodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

namespace {

// The array reference accepts exactly four characters plus the terminator, so a code of any other
// length fails to compile. Being constexpr, the result can also serve as a case label, as in
// LayoutOf.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

struct Foreign {
  OSType type;
  AVCodecID codec;
  const char* name;
};

// Each row is registered as a component of its own, and Entry looks the type up here again when
// one is opened. That lookup keeps the last match, so types must stay unique. AV_CODEC_ID_NONE
// routes frames to Decoder::Uncompressed instead of libavcodec, so such a row needs a type that
// LayoutOf can map.
const Foreign kForeign[] = {
    {F("dvc "), AV_CODEC_ID_DVVIDEO, "DV - NTSC"},
    {F("dvcp"), AV_CODEC_ID_DVVIDEO, "DV - PAL"},
    {F("dvpp"), AV_CODEC_ID_DVVIDEO, "DVCPRO - PAL"},
    {F("dv5n"), AV_CODEC_ID_DVVIDEO, "DVCPRO50 - NTSC"},
    {F("dv5p"), AV_CODEC_ID_DVVIDEO, "DVCPRO50 - PAL"},
    {F("dvh5"), AV_CODEC_ID_DVVIDEO, "DVCPRO HD 1080i50"},
    {F("dvh6"), AV_CODEC_ID_DVVIDEO, "DVCPRO HD 1080i60"},
    {F("dvhp"), AV_CODEC_ID_DVVIDEO, "DVCPRO HD 720p60"},
    {F("AVdv"), AV_CODEC_ID_DVVIDEO, "DV (Avid)"},
    {F("jpeg"), AV_CODEC_ID_MJPEG, "Photo - JPEG"},
    {F("mjpa"), AV_CODEC_ID_MJPEG, "Motion JPEG A"},
    {F("AVDJ"), AV_CODEC_ID_MJPEG, "Avid JFIF"},
    {F("mx3n"), AV_CODEC_ID_MPEG2VIDEO, "IMX 525/59.94 (30 Mb/s)"},
    {F("mx3p"), AV_CODEC_ID_MPEG2VIDEO, "IMX 625/50 (30 Mb/s)"},
    {F("mx4n"), AV_CODEC_ID_MPEG2VIDEO, "IMX 525/59.94 (40 Mb/s)"},
    {F("mx4p"), AV_CODEC_ID_MPEG2VIDEO, "IMX 625/50 (40 Mb/s)"},
    {F("mx5n"), AV_CODEC_ID_MPEG2VIDEO, "IMX 525/59.94 (50 Mb/s)"},
    {F("mx5p"), AV_CODEC_ID_MPEG2VIDEO, "IMX 625/50 (50 Mb/s)"},
    {F("ai12"), AV_CODEC_ID_H264, "AVC-Intra 100 1080p25/50"},
    {F("ai13"), AV_CODEC_ID_H264, "AVC-Intra 100 1080p24/30/60"},
    {F("ai15"), AV_CODEC_ID_H264, "AVC-Intra 100 1080i50"},
    {F("ai16"), AV_CODEC_ID_H264, "AVC-Intra 100 1080i60"},
    {F("ai1p"), AV_CODEC_ID_H264, "AVC-Intra 100 720p24/30/60"},
    {F("ai1q"), AV_CODEC_ID_H264, "AVC-Intra 100 720p25/50"},
    {F("ai52"), AV_CODEC_ID_H264, "AVC-Intra 50 1080p25/50"},
    {F("ai53"), AV_CODEC_ID_H264, "AVC-Intra 50 1080p24/30/60"},
    {F("ai55"), AV_CODEC_ID_H264, "AVC-Intra 50 1080i50"},
    {F("ai56"), AV_CODEC_ID_H264, "AVC-Intra 50 1080i60"},
    {F("ai5p"), AV_CODEC_ID_H264, "AVC-Intra 50 720p24/30/60"},
    {F("ai5q"), AV_CODEC_ID_H264, "AVC-Intra 50 720p25/50"},
    {F("AVdn"), AV_CODEC_ID_DNXHD, "Avid DNxHD"},
    {F("CFHD"), AV_CODEC_ID_CFHD, "CineForm HD"},
    {F("rle "), AV_CODEC_ID_QTRLE, "Animation"},
    {F("tga "), AV_CODEC_ID_TARGA, "TGA"},
    {F("tiff"), AV_CODEC_ID_TIFF, "TIFF"},
    {F("Shr3"), AV_CODEC_ID_SHEERVIDEO, "SheerVideo 4:2:2"},
    {F("Shr6"), AV_CODEC_ID_SHEERVIDEO, "SheerVideo 4:2:2 10-bit"},
    // Uncompressed, for drawing into windows.
    {F("2vuy"), AV_CODEC_ID_NONE, "Component Y'CbCr 8-bit 4:2:2"},
    {F("v210"), AV_CODEC_ID_NONE, "Component Y'CbCr 10-bit 4:2:2"},
    {F("raw "), AV_CODEC_ID_NONE, "None"},
};

// 32-bit ARGB arrives under two different codes, the pixel format constant and 'raw ', and both
// must give the same layout. Every other code goes through the shared mapping.
vyxav::Layout LayoutOf(OSType pixelFormat) {
  switch (pixelFormat) {
    case k32ARGBPixelFormat:
    case F("raw "):
      return vyxav::Layout::kArgb;
    default:
      return vyxav::LayoutFromFourcc(pixelFormat);
  }
}

// Rows of 24-bit 'raw ' are padded to an even length; packed rows are read too.
size_t Rgb24RowBytes(const ImageDescription& id, long size) {
  // Width 5 gives 15 packed bytes and 16 padded ones. With height 4, a sample of 64 bytes or more
  // is read with 16-byte rows, while one of 60 bytes falls back to 15.
  const size_t packed = size_t(id.width) * 3, even = (packed + 1) & ~size_t(1);
  return size_t(size) >= even * size_t(id.height) ? even : packed;
}

// Depth 24 is written for every codec by some writers: only a sample too
// short for 32-bit rows holds three bytes a pixel.
bool Is24BitRaw(const ImageDescription& id, long size) {
  if (id.depth != 24 || id.width <= 0 || id.height <= 0) return false;
  // For 4 by 2 pixels, 24 to 31 bytes count as 24-bit rows, and 32 or more are taken as 32-bit
  // ARGB even though the depth says 24.
  const size_t pixels = size_t(id.width) * size_t(id.height);
  return size_t(size) < pixels * 4 && size_t(size) >= pixels * 3;
}

// State of one opened component, held as its instance storage from open to close. The libavcodec
// objects and the intermediate frame are made on first use and then reused from frame to frame, so
// the methods are not meant to run concurrently on one instance.
struct Decoder {
  OSType type = 0;
  AVCodecID codecId = AV_CODEC_ID_NONE;
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* source = nullptr;  // uncompressed frames read into it
  vyxav::Converter converter;
  // Zero-terminated list of pixel formats that PreDecompress lends to its caller. It stays owned
  // here and lives as long as the instance.
  Handle wanted = nullptr;

  ~Decoder() {
    avcodec_free_context(&ctx);
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&source);
    DisposeHandle(wanted);
  }

  bool Open(ImageDescriptionHandle desc) {
    const ImageDescription& id = *VyxImageDesc(desc);
    // An open context is kept while the dimensions match, so the usual per-frame call costs only
    // this comparison. A change of size rebuilds it from scratch; other changes in the description
    // are not looked at.
    if (ctx != nullptr) {
      if (ctx->width == id.width && ctx->height == id.height) return true;
      avcodec_free_context(&ctx);
    }
    const AVCodec* codec = avcodec_find_decoder(codecId);
    if (codec == nullptr) return false;
    ctx = avcodec_alloc_context3(codec);
    if (ctx == nullptr) return false;
    ctx->width = id.width;
    ctx->height = id.height;
    // libavcodec keeps the first character of a tag in the lowest byte, while an OSType has it in
    // the highest, so the bytes are reversed: 'dvcp' is 0x64766370 here and becomes 0x70637664.
    ctx->codec_tag = (type & 0xFF) << 24 | ((type >> 8) & 0xFF) << 16 | ((type >> 16) & 0xFF) << 8 | (type >> 24);
    ctx->bits_per_coded_sample = id.depth > 0 ? id.depth : 24;
    // Parameter sets stored with the description.
    for (OSType ext : {F("avcC"), F("glbl")}) {
      Handle h = nullptr;
      // Index 1 is the first extension of that type. The loop stops after the first one found, so
      // 'avcC' takes precedence over 'glbl'.
      if (GetImageDescriptionExtension(desc, &h, long(ext), 1) != noErr) continue;
      // libavcodec requires zeroed padding after extradata because its bit readers may run past
      // the end. The buffer must come from the av_malloc family, since avcodec_free_context
      // releases it together with the context.
      ctx->extradata = static_cast<uint8_t*>(av_mallocz(size_t(h->size) + AV_INPUT_BUFFER_PADDING_SIZE));
      if (ctx->extradata) {
        std::memcpy(ctx->extradata, h->data, size_t(h->size));
        ctx->extradata_size = int(h->size);
      }
      DisposeHandle(h);
      break;
    }
    // Frame threading would hold pictures back by several packets, but each call here has to yield
    // the picture for the packet it was given.
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return false;
    }
    return true;
  }

  // Decodes one intra frame into frame.
  ComponentResult Decode(const uint8_t* data, long size) {
    if (packet == nullptr) packet = av_packet_alloc();
    if (frame == nullptr) frame = av_frame_alloc();
    if (packet == nullptr || frame == nullptr) return memFullErr;
    av_packet_unref(packet);
    // The bound is tested before the narrowing to int, and leaves room for the padding that
    // av_new_packet adds after the payload.
    if (size > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE || av_new_packet(packet, int(size)) < 0) return memFullErr;
    std::memcpy(packet->data, data, size_t(size));
    packet->flags |= AV_PKT_FLAG_KEY;
    if (avcodec_send_packet(ctx, packet) < 0) return codecBadDataErr;
    int r = avcodec_receive_frame(ctx, frame);
    // EAGAIN means the decoder wants more input before it gives out a picture. The null packet
    // starts draining, which releases this one; the flush afterwards is essential, because a
    // drained decoder refuses further packets until it is reset.
    if (r == AVERROR(EAGAIN)) {
      // A decoder that holds frames back gives this one up when drained.
      avcodec_send_packet(ctx, nullptr);
      r = avcodec_receive_frame(ctx, frame);
      avcodec_flush_buffers(ctx);
    }
    return r < 0 ? ComponentResult(codecBadDataErr) : ComponentResult(noErr);
  }

  ComponentResult Uncompressed(const ImageDescription& id, const uint8_t* data, long size, const PixMap& dst) {
    // As a codec type 'raw ' starts out as 32-bit ARGB, and the sample's length may then switch it
    // to three bytes a pixel.
    vyxav::Layout layout = LayoutOf(type == F("raw ") ? OSType(k32ARGBPixelFormat) : type);
    size_t rowBytes = vyxav::LineBytes(layout, id.width);
    if (type == F("raw ") && Is24BitRaw(id, size)) {
      layout = vyxav::Layout::kRgb24;
      rowBytes = Rgb24RowBytes(id, size);
    }
    // Import reads height full rows from data, so a short sample has to be turned away first. A
    // zero row size is refused as well, since it would let any sample pass the length test.
    if (rowBytes == 0 || size_t(size) < rowBytes * size_t(id.height)) return codecBadDataErr;
    if (source == nullptr || source->width != id.width || source->height != id.height) {
      av_frame_free(&source);
      // The intermediate frame is RGB for RGB destinations and 10-bit 4:2:2 for the others. A
      // 'v210' sample drawn to a 'v210' destination thus keeps its ten bits and does not pass
      // through RGB.
      source = vyxav::NewFrame(vyxav::IsRgb(LayoutOf(dst.pixelFormat)) ? AV_PIX_FMT_ARGB : AV_PIX_FMT_YUV422P10LE,
                               id.width, id.height);
      if (source == nullptr) return memFullErr;
    }
    if (!converter.Import(layout, data, rowBytes, id.width, id.height, source)) return codecBadDataErr;
    return Draw(source, dst);
  }

  // IMX frames carry the lines of the vertical interval above the picture the
  // description gives: those are left out.
  ComponentResult DrawPicture(AVFrame* picture, int height, const PixMap& dst) {
    // The upper half of the type is compared with 'mx', which covers all six IMX rows of the
    // table. Other codecs are drawn whole, even if the decoded picture is taller than described.
    const bool imx = (type >> 16) == ((OSType('m') << 8) | 'x');
    if (!imx || picture->height <= height || height <= 0) return Draw(picture, dst);
    // The clone shares the pixel buffers but has its own plane pointers and height, so cropping it
    // leaves the decoder's frame as it was.
    AVFrame* view = av_frame_clone(picture);
    if (view == nullptr) return memFullErr;
    const AVPixFmtDescriptor* pd = av_pix_fmt_desc_get(AVPixelFormat(view->format));
    const int skip = view->height - height;
    for (int i = 0; i < AV_NUM_DATA_POINTERS && view->data[i]; ++i) {
      // Planes 1 and 2 hold chroma and may have fewer rows. With a 512-line picture described as
      // 480, skip is 32: 4:2:2 chroma moves down 32 rows too, whereas 4:2:0 chroma would move 16.
      const int rows = (i == 1 || i == 2) && pd ? skip >> pd->log2_chroma_h : skip;
      view->data[i] += ptrdiff_t(rows) * view->linesize[i];
    }
    view->height = height;
    const ComponentResult e = Draw(view, dst);
    av_frame_free(&view);
    return e;
  }

  ComponentResult Draw(const AVFrame* picture, const PixMap& dst) {
    // The target size comes from the destination bounds and not from the picture, so the converter
    // is handed both sizes; PreDecompress advertises codecCanScale accordingly.
    const int w = dst.bounds.right - dst.bounds.left, h = dst.bounds.bottom - dst.bounds.top;
    const bool ok = converter.Export(picture, LayoutOf(dst.pixelFormat), static_cast<uint8_t*>(dst.baseAddr),
                                     size_t(dst.rowBytes), w, h);
    return ok ? ComponentResult(noErr) : ComponentResult(codecErr);
  }
};

ComponentResult PreDecompress(Decoder& d, CodecDecompressParams* p) {
  if (p == nullptr) return paramErr;
  static const OSType kDrawn[] = {k32ARGBPixelFormat, F("raw "), F("BGRA"), F("2vuy"), F("v210"), F("R10k"), F("n302")};
  if (d.wanted == nullptr) {
    // One more entry than the table needs is allocated and left zero: seven formats take 28 bytes,
    // the handle 32. ListHolds in icm.cpp stops at that zero.
    d.wanted = NewHandleClear(Size(sizeof kDrawn + sizeof(OSType)));
    if (d.wanted == nullptr) return memFullErr;
    std::memcpy(d.wanted->data, kDrawn, sizeof kDrawn);
  }
  p->wantedDestinationPixelTypes = d.wanted;
  if (p->capabilities) {
    // A band as high as the image tells the caller to hand over whole frames, which is all
    // BandDecompress can take.
    p->capabilities->bandMin = p->capabilities->bandInc = VyxImageDesc(p->imageDescription)->height;
    p->capabilities->flags |= codecCanScale;
  }
  return noErr;
}

ComponentResult BandDecompress(Decoder& d, CodecDecompressParams* p) {
  if (p == nullptr || p->data == nullptr || p->bufferSize <= 0 || p->dstPixMap.baseAddr == nullptr) return paramErr;
  const ImageDescription* id = VyxImageDesc(p->imageDescription);
  if (id == nullptr || id->width <= 0 || id->height <= 0) return paramErr;
  ComponentResult e;
  if (d.codecId == AV_CODEC_ID_NONE) {
    e = d.Uncompressed(*id, reinterpret_cast<const uint8_t*>(p->data), p->bufferSize, p->dstPixMap);
  } else if (!d.Open(p->imageDescription)) {
    e = noCodecErr;
  } else {
    e = d.Decode(reinterpret_cast<const uint8_t*>(p->data), p->bufferSize);
    if (e == noErr) e = d.DrawPicture(d.frame, id->height, p->dstPixMap);
  }
  // Decoding errors are reported through the completion as well as the return value.
  // ICMDecompressComplete may free the sequence's copy of the frame, so p->data must not be read
  // after this call.
  if (p->completionProcRecord)
    ICMDecompressComplete(p->sequence, OSErr(e), codecCompletionSource | codecCompletionDest, p->completionProcRecord);
  return e;
}

// All the registered components share this dispatcher. Opening creates the Decoder and stores it
// as instance storage, from which later calls receive it; closing deletes it.
ComponentResult Entry(ComponentParameters* params, Handle storage) {
  auto* d = reinterpret_cast<Decoder*>(storage);
  const ComponentInstance self = vyxqt::Self(params);
  switch (params->what) {
    case kComponentOpenSelect: {
      ComponentDescription cd{};
      // The subtype is what tells the instances apart, as it holds the codec type given at
      // registration.
      GetComponentInfo(VyxComponentOfInstance(self), &cd, nullptr, nullptr, nullptr);
      auto* fresh = new (std::nothrow) Decoder;
      if (fresh == nullptr) return memFullErr;
      fresh->type = cd.componentSubType;
      for (const Foreign& f : kForeign)
        if (f.type == fresh->type) fresh->codecId = f.codec;
      SetComponentInstanceStorage(self, reinterpret_cast<Handle>(fresh));
      return noErr;
    }
    case kComponentCloseSelect:
      delete d;
      SetComponentInstanceStorage(self, nullptr);
      return noErr;
    case kComponentVersionSelect:
      return 0x00010000;
    case kComponentCanDoSelect: {
      const auto s = vyxqt::Arg<int16_t>(params, 0);
      // This list has to match the cases of the switch: a selector claimed here but not handled
      // would end in badComponentSelector.
      return s == kComponentOpenSelect || s == kComponentCloseSelect || s == kComponentVersionSelect ||
             s == kComponentCanDoSelect || s == kImageCodecPreDecompressSelect || s == kImageCodecBandDecompressSelect;
    }
    case kImageCodecPreDecompressSelect:
      return PreDecompress(*d, vyxqt::Arg<CodecDecompressParams*>(params, 0));
    case kImageCodecBandDecompressSelect:
      return BandDecompress(*d, vyxqt::Arg<CodecDecompressParams*>(params, 0));
    default:
      return badComponentSelector;
  }
}

}  // namespace

void VyxRegisterForeignDecompressors() {
  for (const Foreign& f : kForeign)
    VyxRegisterComponent({decompressorComponentType, f.type, F("appl"), 0, 0}, Entry, f.name, "");
}
