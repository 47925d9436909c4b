// The DNxHD codec library over libavcodec's dnxhd encoder and decoder.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include "vyxavpixels.h"
#include "vyxbytes.h"
#include "vyxdnxhd.h"

namespace {

// Codes and decodes single DNxHD frames through libavcodec, with a table of compression IDs
// deciding what each ID may do. DNX_Initialize has to come first, as the create functions refuse
// to work without it; a created handle then takes frame calls until its own delete call. Encoding
// goes from the source through the converter into a frame, then a packet, then the caller's
// buffer, and decoding goes the other way. Measuring a frame size runs the same encoder path on a
// grey picture and keeps the result. Encoder and decoder handles are one type told apart by a
// flag.
struct CidInfo {
  int id;
  int width, height;  // 0 for the resolution-free IDs
  bool interlaced;
  int depth;
  bool is444;
  int mbps;             // bit rate that makes the encoder pick the ID; 0 when it cannot
  const char* profile;  // encoder profile of the resolution-free IDs
};

// A row with neither bit rate nor profile can only be decoded, as 1244 is. Rows are filled by
// position, so a new field in CidInfo has to go in at the same place here.
const CidInfo kCids[] = {
    {1235, 1920, 1080, false, 10, false, 185, nullptr}, {1237, 1920, 1080, false, 8, false, 145, nullptr},
    {1238, 1920, 1080, false, 8, false, 220, nullptr},  {1241, 1920, 1080, true, 10, false, 220, nullptr},
    {1242, 1920, 1080, true, 8, false, 145, nullptr},   {1243, 1920, 1080, true, 8, false, 220, nullptr},
    {1244, 1440, 1080, true, 8, false, 0, nullptr},     {1250, 1280, 720, false, 10, false, 220, nullptr},
    {1251, 1280, 720, false, 8, false, 220, nullptr},   {1252, 1280, 720, false, 8, false, 145, nullptr},
    {1253, 1920, 1080, false, 8, false, 36, nullptr},   {1256, 1920, 1080, false, 10, true, 0, nullptr},
    {1258, 960, 720, false, 8, false, 0, nullptr},      {1259, 1440, 1080, false, 8, false, 0, nullptr},
    {1260, 1440, 1080, true, 8, false, 0, nullptr},     {1270, 0, 0, false, 10, true, 0, "dnxhr_444"},
    {1271, 0, 0, false, 10, false, 0, "dnxhr_hqx"},     {1272, 0, 0, false, 8, false, 0, "dnxhr_hq"},
    {1273, 0, 0, false, 8, false, 0, "dnxhr_sq"},       {1274, 0, 0, false, 8, false, 0, "dnxhr_lb"},
};

const CidInfo* FindCid(int id) {
  for (const CidInfo& c : kCids)
    if (c.id == id) return &c;
  return nullptr;
}

// Calls of DNX_Initialize not yet undone by DNX_Finalize. The create functions and the size query
// look at it; the frame calls don't.
std::atomic<int> g_initialized{0};

// Maps the caller's three layout numbers to a pixel layout, or to kNone, which the create
// functions reject. The triple 16, 2, 64 depends on direction: big-endian when it is encoder
// input, little-endian when it is decoder output.
vyxav::Layout LayoutOf(int l1, int l2, int l3, bool decoding) {
  if (l1 == 1024 && l2 == 1 && l3 == 2) return vyxav::Layout::kV210;
  if (l1 == 1 && l2 == 2 && l3 == 4) return vyxav::Layout::kArgb;
  if (l1 == 16 && l2 == 2 && l3 == 64) return decoding ? vyxav::Layout::kRgb48Le : vyxav::Layout::kRgb48Be;
  if (l1 == 1 && l2 == 1 && l3 == 2) return vyxav::Layout::kUyvy8;
  return vyxav::Layout::kNone;
}

struct Coder {
  // Handles of both kinds are pointers to Coder, so the frame and delete calls test this to refuse
  // the wrong kind.
  bool encoder = false;
  const CidInfo* cid = nullptr;
  vyxav::Layout layout = vyxav::Layout::kNone;
  int width = 0, height = 0;
  // Set once the first packet has shown the wanted ID; the settings don't change afterwards, so
  // later frames skip the test.
  bool checked = false;
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  vyxav::Converter convert;
  // Held while a frame is coded or decoded, because context, frame and packet are shared by the
  // calls on one handle. Deleting doesn't take it, so no frame call may be running then.
  std::mutex lock;
  ~Coder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

using vyxbytes::Be32;

// Opens libavcodec's encoder for the ID at the size; an error code or 0.
int OpenEncoder(Coder& c, int threads) {
  const CidInfo* cid = c.cid;
  if (cid->mbps == 0 && cid->profile == nullptr) return DNX_ERR_CANNOT_ENCODE;
  // IDs with a size of their own accept only that one: 1235 at 1280x720 stops here, while 1271
  // goes on with any size.
  if (cid->width != 0 && (cid->width != c.width || cid->height != c.height)) return DNX_ERR_ARGUMENT;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DNXHD);
  if (codec == nullptr) return DNX_ERR_CANNOT_ENCODE;
  c.ctx = avcodec_alloc_context3(codec);
  if (c.ctx == nullptr) return DNX_ERR_CODING;
  c.ctx->width = c.width;
  c.ctx->height = c.height;
  c.ctx->time_base = AVRational{1001, 30000};
  c.ctx->framerate = AVRational{30000, 1001};
  c.ctx->thread_count = threads > 0 ? threads : 0;
  // With frame threads the encoder would hold back its first packets, and EncodeInto, which asks
  // for one right after sending, would fail.
  c.ctx->thread_type = FF_THREAD_SLICE;
  // RGB sources stay RGB in a 4:4:4 ID; for the 4:2:2 IDs the frame is YUV whatever the source, so
  // Import has to convert.
  if (cid->is444)
    c.ctx->pix_fmt = vyxav::IsRgb(c.layout) ? AV_PIX_FMT_GBRP10LE : AV_PIX_FMT_YUV444P10LE;
  else
    c.ctx->pix_fmt = cid->depth == 10 ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P;
  if (cid->interlaced) c.ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
  AVDictionary* options = nullptr;
  if (cid->profile) {
    av_dict_set(&options, "profile", cid->profile, 0);
  } else {
    // 1235 gives 185 * 1000000 = 185000000 bits a second, and 1237 gives 145000000. Together with
    // size, depth and interlacing this leads the encoder to its ID.
    c.ctx->bit_rate = static_cast<int64_t>(cid->mbps) * 1000000;
    av_dict_set(&options, "profile", "dnxhd", 0);
  }
  const int opened = avcodec_open2(c.ctx, codec, &options);
  av_dict_free(&options);
  if (opened < 0) return DNX_ERR_CANNOT_ENCODE;
  c.frame = vyxav::NewFrame(c.ctx->pix_fmt, c.width, c.height);
  c.packet = av_packet_alloc();
  return c.frame && c.packet ? 0 : DNX_ERR_CODING;
}

// Codes the frame into the coder's packet; an error code or 0.
int EncodeInto(Coder& c, const uint8_t* source, size_t rowBytes) {
  if (av_frame_make_writable(c.frame) < 0) return DNX_ERR_CODING;
  if (source == nullptr) {
    // A mid-grey picture, for measuring the frame size.
    for (int p = 0; p < 3 && c.frame->data[p]; ++p) {
      // The formats OpenEncoder picks have no vertical chroma subsampling, so each plane has the
      // full height.
      const int h = c.frame->height;
      const int bytes = c.frame->linesize[p] * h;
      if (c.ctx->pix_fmt == AV_PIX_FMT_YUV422P) {
        std::memset(c.frame->data[p], 128, bytes);
      } else {
        uint16_t* q = reinterpret_cast<uint16_t*>(c.frame->data[p]);
        // 512 is the middle of the 10-bit range 0 to 1023, as 128 is for 8 bits. Samples take two
        // bytes, hence half the count.
        for (int i = 0; i < bytes / 2; ++i) q[i] = 512;
      }
    }
  } else if (!c.convert.Import(c.layout, source, rowBytes, c.width, c.height, c.frame)) {
    return DNX_ERR_ARGUMENT;
  }
  c.frame->interlaced_frame = c.cid->interlaced;
  c.frame->top_field_first = 1;
  if (avcodec_send_frame(c.ctx, c.frame) < 0 || avcodec_receive_packet(c.ctx, c.packet) < 0) return DNX_ERR_CODING;
  // The encoder picks its ID from the settings; it must be the one asked for.
  if (!c.checked) {
    // The ID is four big-endian bytes at 0x28, ending at 0x2B, so the packet needs at least 0x2C
    // bytes.
    if (c.packet->size < 0x2C || static_cast<int>(Be32(c.packet->data + 0x28)) != c.cid->id) {
      av_packet_unref(c.packet);
      return DNX_ERR_CANNOT_ENCODE;
    }
    c.checked = true;
  }
  return 0;
}

std::mutex g_sizeLock;
// Keyed by ID, width and height. A 0 is stored too, so a combination that can't be encoded is
// tried once.
std::map<std::tuple<int, int, int>, int> g_sizes;

}  // namespace

extern "C" {

int DNX_Initialize(void) {
  av_log_set_level(AV_LOG_FATAL);
  g_initialized.fetch_add(1);
  return 0;
}

int DNX_Finalize(void) {
  int n = g_initialized.load();
  // Takes one off without going below 0. A failed exchange reloads n, so the test for 0 is made
  // again on the current count.
  while (n > 0 && !g_initialized.compare_exchange_weak(n, n - 1)) {
  }
  return 0;
}

int DNX_GetVersion(int* major, int* minor, int* patch, int* build, char* text) {
  if (major) *major = 2;
  if (minor) *minor = 0;
  if (patch) *patch = 0;
  if (build) *build = LIBAVCODEC_VERSION_INT;
  if (text) std::snprintf(text, 64, "DNxHD codec over libavcodec %s", AV_STRINGIFY(LIBAVCODEC_VERSION));
  return 0;
}

int DNX_GetCompressedBufferSize(DNX_CompressionID_t id, int width, int height) {
  const CidInfo* cid = FindCid(id);
  if (g_initialized.load() == 0 || cid == nullptr || width <= 0 || height <= 0 || width > 8192 || height > 8192)
    return 0;
  // Held during the probe as well, so threads asking for the same size wait for one result instead
  // of each opening an encoder.
  std::lock_guard<std::mutex> g(g_sizeLock);
  auto key = std::make_tuple(static_cast<int>(id), width, height);
  auto it = g_sizes.find(key);
  if (it != g_sizes.end()) return it->second;
  // Frames of one ID and size all have the same length: code one and keep it.
  Coder probe;
  probe.encoder = true;
  probe.cid = cid;
  probe.layout = vyxav::Layout::kUyvy8;
  probe.width = width;
  probe.height = height;
  int size = 0;
  if (OpenEncoder(probe, 0) == 0 && EncodeInto(probe, nullptr, 0) == 0) size = probe.packet->size;
  g_sizes[key] = size;
  return size;
}

int DNX_CreateEncoder(DNX_CompressionID_t id, int layout1, int layout2, int layout3, int, int frameLayout, int, int,
                      int threads, int width, int height, DNX_Handle* encoder) {
  if (g_initialized.load() == 0) return DNX_ERR_NOT_INITIALIZED;
  if (encoder == nullptr || width <= 0 || height <= 0 || width > 8192 || height > 8192) return DNX_ERR_ARGUMENT;
  if (frameLayout != 1 && frameLayout != 64) return DNX_ERR_ARGUMENT;
  const CidInfo* cid = FindCid(id);
  const vyxav::Layout layout = LayoutOf(layout1, layout2, layout3, false);
  if (cid == nullptr || layout == vyxav::Layout::kNone) return DNX_ERR_ARGUMENT;
  Coder* c = new Coder;
  c->encoder = true;
  c->cid = cid;
  c->layout = layout;
  c->width = width;
  c->height = height;
  const int r = OpenEncoder(*c, threads);
  if (r != 0) {
    delete c;
    return r;
  }
  *encoder = c;
  return 0;
}

int DNX_CreateDecoder(DNX_CompressionID_t id, int layout1, int layout2, int layout3, int, int, int frameLayout, int,
                      int, int threads, int width, int height, DNX_Handle* decoder) {
  if (g_initialized.load() == 0) return DNX_ERR_NOT_INITIALIZED;
  if (decoder == nullptr || width <= 0 || height <= 0 || width > 8192 || height > 8192) return DNX_ERR_ARGUMENT;
  if (frameLayout != 1 && frameLayout != 64) return DNX_ERR_ARGUMENT;
  const CidInfo* cid = FindCid(id);
  const vyxav::Layout layout = LayoutOf(layout1, layout2, layout3, true);
  if (cid == nullptr || layout == vyxav::Layout::kNone) return DNX_ERR_ARGUMENT;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DNXHD);
  if (codec == nullptr) return DNX_ERR_CODING;
  Coder* c = new Coder;
  // The ID only has to be in the table, so those that can't be encoded pass here. It is not handed
  // to libavcodec, whose decoder reads the ID from each frame.
  c->cid = cid;
  c->layout = layout;
  c->width = width;
  c->height = height;
  c->ctx = avcodec_alloc_context3(codec);
  c->frame = av_frame_alloc();
  c->packet = av_packet_alloc();
  if (c->ctx) {
    c->ctx->thread_count = threads > 0 ? threads : 0;
    c->ctx->thread_type = FF_THREAD_SLICE;
  }
  if (c->ctx == nullptr || c->frame == nullptr || c->packet == nullptr || avcodec_open2(c->ctx, codec, nullptr) < 0) {
    delete c;
    return DNX_ERR_CODING;
  }
  *decoder = c;
  return 0;
}

int DNX_EncodeFrame(DNX_Handle encoder, const void* source, void* target, uint32_t sourceBytes, uint32_t capacity,
                    uint32_t* compressedBytes) {
  Coder* c = static_cast<Coder*>(encoder);
  if (c == nullptr || !c->encoder || source == nullptr || target == nullptr) return DNX_ERR_ARGUMENT;
  const size_t line = vyxav::LineBytes(c->layout, c->width);
  if (sourceBytes < line * static_cast<size_t>(c->height)) return DNX_ERR_ARGUMENT;
  std::lock_guard<std::mutex> g(c->lock);
  int r = EncodeInto(*c, static_cast<const uint8_t*>(source), line);
  if (r != 0) return r;
  const uint32_t size = static_cast<uint32_t>(c->packet->size);
  // A frame that doesn't fit is thrown away with the packet, and compressedBytes keeps its old
  // value.
  if (size > capacity) r = DNX_ERR_BUFFER_TOO_SMALL;
  else std::memcpy(target, c->packet->data, size);
  if (r == 0 && compressedBytes) *compressedBytes = size;
  av_packet_unref(c->packet);
  return r;
}

int DNX_DecodeFrame(DNX_Handle decoder, const void* source, void* target, uint32_t sourceBytes, uint32_t capacity) {
  Coder* c = static_cast<Coder*>(decoder);
  if (c == nullptr || c->encoder || source == nullptr || target == nullptr || sourceBytes == 0 ||
      sourceBytes > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
    return DNX_ERR_ARGUMENT;
  const size_t line = vyxav::LineBytes(c->layout, c->width);
  if (static_cast<uint64_t>(line) * c->height > capacity) return DNX_ERR_BUFFER_TOO_SMALL;
  std::lock_guard<std::mutex> g(c->lock);
  if (av_new_packet(c->packet, static_cast<int>(sourceBytes)) < 0) return DNX_ERR_CODING;
  std::memcpy(c->packet->data, source, sourceBytes);
  const int sent = avcodec_send_packet(c->ctx, c->packet);
  av_packet_unref(c->packet);
  if (sent < 0 || avcodec_receive_frame(c->ctx, c->frame) < 0) {
    // Clears what the bad frame left behind, so the next one is decoded on its own.
    avcodec_flush_buffers(c->ctx);
    return DNX_ERR_BAD_FRAME;
  }
  const bool ok = c->convert.Export(c->frame, c->layout, static_cast<uint8_t*>(target), line, c->width, c->height);
  av_frame_unref(c->frame);
  return ok ? 0 : DNX_ERR_CODING;
}

int DNX_GetInfoFromCompressedFrame(const void* source, uint32_t sourceBytes, DNX_CompressionID_t* id, int* width,
                                   int* lines, int* fields, int* bitDepth, int* is444) {
  const uint8_t* p = static_cast<const uint8_t*>(source);
  // The last byte read is 0x2C, which takes 0x2D bytes. No handle or DNX_Initialize is needed, and
  // null outputs are skipped.
  if (p == nullptr || sourceBytes < 0x2D) return DNX_ERR_BAD_FRAME;
  if (p[0] != 0 || p[1] != 0 || p[2] != 2 || p[3] != 0x80 || p[4] < 1 || p[4] > 3) return DNX_ERR_BAD_FRAME;
  if (id) *id = static_cast<DNX_CompressionID_t>(Be32(p + 0x28));
  // Big-endian, lines before width: 04 38 gives 4 * 256 + 56 = 1080 and 07 80 gives 7 * 256 + 128
  // = 1920.
  if (lines) *lines = p[0x18] << 8 | p[0x19];
  if (width) *width = p[0x1A] << 8 | p[0x1B];
  if (fields) *fields = (p[5] & 2) ? 2 : 1;
  if (bitDepth) {
    // The depth code is in the top three bits: 0x58 >> 5 is 2, so 10 bits. An unknown code gives
    // 0.
    const int code = p[0x21] >> 5;
    *bitDepth = code == 1 ? 8 : code == 2 ? 10 : code == 3 ? 12 : 0;
  }
  if (is444) *is444 = (p[0x2C] >> 6) & 1;
  return 0;
}

int DNX_GetErrorString(int code, char* text) {
  if (text == nullptr) return DNX_ERR_ARGUMENT;
  const char* why;
  switch (code) {
    case 0: why = "no error"; break;
    case DNX_ERR_NOT_INITIALIZED: why = "the library is not initialised"; break;
    case DNX_ERR_ARGUMENT: why = "invalid argument: unknown compression ID, layout or size"; break;
    case DNX_ERR_CANNOT_ENCODE: why = "this library cannot encode the compression ID at this size"; break;
    case DNX_ERR_BUFFER_TOO_SMALL: why = "the target buffer is too small for the frame"; break;
    case DNX_ERR_BAD_FRAME: why = "the compressed frame is damaged or not a DNxHD frame"; break;
    case DNX_ERR_CODING: why = "the coder failed"; break;
    default: why = "unknown error"; break;
  }
  std::snprintf(text, 256, "%s", why);
  return 0;
}

int DNX_DeleteEncoder(DNX_Handle encoder) {
  Coder* c = static_cast<Coder*>(encoder);
  // A decoder handle or null is refused and nothing is freed.
  if (c == nullptr || !c->encoder) return DNX_ERR_ARGUMENT;
  delete c;
  return 0;
}

int DNX_DeleteDecoder(DNX_Handle decoder) {
  Coder* c = static_cast<Coder*>(decoder);
  if (c == nullptr || c->encoder) return DNX_ERR_ARGUMENT;
  delete c;
  return 0;
}

}  // extern "C"
