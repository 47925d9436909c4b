// The CineForm encoder or decoder library (VYX_CFHD_ENCODER picks which)
// over libavcodec's cfhd encoder and decoder.
#include <cstring>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include "vyxavpixels.h"
#include "vyxcfhd.h"

namespace {

// Codes 2vuy pictures to CineForm samples or back through libavcodec, behind C functions whose
// opaque handles are heap objects living from an open call to the matching close call. An encoder
// must be prepared with a size before it encodes, and the coded sample then stays in its packet
// for CFHD_GetSampleData to hand out. A decoder decodes during CFHD_PrepareToDecode to learn the
// picture size and keeps that picture, so the CFHD_DecodeSample that follows only converts it.
// Metadata handles are plain tag stores that the coders don't read.
constexpr CFHD_PixelFormat k2vuy = 0x32767579;

// Byte strings by tag. The map makes CFHD_ReadMetadata go in ascending tag order, and its
// iterators survive the adding of other tags, so cursor stays valid while a read is under way.
struct Metadata {
  std::map<uint32_t, std::vector<uint8_t>> tags;
  std::map<uint32_t, std::vector<uint8_t>>::iterator cursor;
  // False until CFHD_InitSampleMetadata sets cursor; before that cursor points nowhere and must
  // not be compared or read.
  bool reading = false;
};

void Quiet() { av_log_set_level(AV_LOG_FATAL); }

}  // namespace

extern "C" {

CFHD_Error CFHD_OpenMetadata(CFHD_MetadataRef* metadata) {
  if (metadata == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  *metadata = new Metadata;
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_AddMetadata(CFHD_MetadataRef metadata, uint32_t tag, uint32_t, size_t size, void* data, int) {
  Metadata* m = static_cast<Metadata*>(metadata);
  if (m == nullptr || (data == nullptr && size > 0) || size > (1u << 20)) return CFHD_ERROR_INVALID_ARGUMENT;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Copies the bytes, so the caller keeps its buffer. A tag added twice holds the last value, and
  // pointers handed out earlier for that tag no longer hold.
  m->tags[tag].assign(p, p + size);
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_CloseMetadata(CFHD_MetadataRef metadata) {
  delete static_cast<Metadata*>(metadata);
  return CFHD_ERROR_OKAY;
}

// Samples carry no metadata of ours: reading one finds nothing.
CFHD_Error CFHD_InitSampleMetadata(CFHD_MetadataRef metadata, uint32_t, void* sample, size_t size) {
  Metadata* m = static_cast<Metadata*>(metadata);
  if (m == nullptr || sample == nullptr || size == 0) return CFHD_ERROR_INVALID_ARGUMENT;
  m->reading = true;
  m->cursor = m->tags.begin();
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_ReadMetadataFromSample(CFHD_MetadataRef metadata, void** data, size_t* size) {
  if (metadata == nullptr || data == nullptr || size == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  return CFHD_ERROR_METADATA_END;
}

CFHD_Error CFHD_ReadMetadata(CFHD_MetadataRef metadata, uint32_t* tag, uint32_t* type, void** data, size_t* size) {
  Metadata* m = static_cast<Metadata*>(metadata);
  if (m == nullptr || tag == nullptr || data == nullptr || size == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  // Returned both for a read that was never started and for one that has passed the last tag. With
  // tags 5 and 9 stored, two calls succeed and the third ends here.
  if (!m->reading || m->cursor == m->tags.end()) return CFHD_ERROR_METADATA_END;
  *tag = m->cursor->first;
  if (type) *type = 0;
  *data = m->cursor->second.data();
  *size = m->cursor->second.size();
  ++m->cursor;
  return CFHD_ERROR_OKAY;
}

// Looks a tag up without moving cursor, so it may be mixed into a CFHD_ReadMetadata loop. The data
// pointer leads into the store, good until the tag is set again or the handle is closed.
CFHD_Error CFHD_FindMetadata(CFHD_MetadataRef metadata, uint32_t tag, uint32_t* type, void** data, size_t* size) {
  Metadata* m = static_cast<Metadata*>(metadata);
  if (m == nullptr || data == nullptr || size == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  auto it = m->tags.find(tag);
  if (it == m->tags.end()) return CFHD_ERROR_NOT_FOUND;
  if (type) *type = 0;
  *data = it->second.data();
  *size = it->second.size();
  return CFHD_ERROR_OKAY;
}

}  // extern "C"

#ifdef VYX_CFHD_ENCODER

namespace {

struct Encoder {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  vyxav::Converter convert;
  int width = 0, height = 0;
  bool haveSample = false;
  ~Encoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

}  // namespace

extern "C" {

CFHD_Error CFHD_OpenEncoder(CFHD_EncoderRef* encoder, void*) {
  if (encoder == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  Quiet();
  // Only tests that libavcodec was built with the encoder; the context waits for
  // CFHD_PrepareToEncode, which knows the size.
  if (avcodec_find_encoder(AV_CODEC_ID_CFHD) == nullptr) return CFHD_ERROR_UNEXPECTED;
  Encoder* e = new Encoder;
  e->packet = av_packet_alloc();
  *encoder = e;
  return e->packet ? CFHD_ERROR_OKAY : CFHD_ERROR_OUTOFMEMORY;
}

CFHD_Error CFHD_GetInputFormats(CFHD_EncoderRef encoder, CFHD_PixelFormat* formats, int capacity, int* count) {
  if (encoder == nullptr || formats == nullptr || count == nullptr || capacity < 1) return CFHD_ERROR_INVALID_ARGUMENT;
  formats[0] = k2vuy;
  *count = 1;
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_PrepareToEncode(CFHD_EncoderRef encoder, int width, int height, CFHD_PixelFormat format,
                                int encodedFormat, int, int quality) {
  Encoder* e = static_cast<Encoder*>(encoder);
  if (e == nullptr || format != k2vuy || encodedFormat != 0) return CFHD_ERROR_BADFORMAT;
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return CFHD_ERROR_INVALID_ARGUMENT;
  if (e->ctx && e->width == width && e->height == height) return CFHD_ERROR_OKAY;
  avcodec_free_context(&e->ctx);
  av_frame_free(&e->frame);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_CFHD);
  e->ctx = avcodec_alloc_context3(codec);
  if (e->ctx == nullptr) return CFHD_ERROR_OUTOFMEMORY;
  e->ctx->width = width;
  e->ctx->height = height;
  e->ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
  e->ctx->time_base = AVRational{1001, 30000};
  e->ctx->thread_count = 0;
  e->ctx->thread_type = FF_THREAD_SLICE;  // frames come back from the call that codes them
  AVDictionary* options = nullptr;
  // Limits the value to 0 to 12, the range of the encoder's option, as a value outside it would
  // make the open fail: 15 becomes 12 and -1 becomes 0.
  av_dict_set_int(&options, "quality", quality < 0 ? 0 : quality > 12 ? 12 : quality, 0);
  const int opened = avcodec_open2(e->ctx, codec, &options);
  av_dict_free(&options);
  if (opened < 0) {
    avcodec_free_context(&e->ctx);
    return CFHD_ERROR_BADFORMAT;
  }
  e->frame = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
  e->width = width;
  e->height = height;
  return e->frame ? CFHD_ERROR_OKAY : CFHD_ERROR_OUTOFMEMORY;
}

CFHD_Error CFHD_EncodeSample(CFHD_EncoderRef encoder, void* frame, int pitch) {
  Encoder* e = static_cast<Encoder*>(encoder);
  if (e == nullptr || e->ctx == nullptr || frame == nullptr || pitch <= 0) return CFHD_ERROR_INVALID_ARGUMENT;
  // Cleared before anything can fail, so a failed encode can't hand out the previous sample.
  e->haveSample = false;
  av_packet_unref(e->packet);
  // The encoder may still hold a reference to the buffers of the last frame; this gives the frame
  // buffers of its own before Import overwrites them.
  if (av_frame_make_writable(e->frame) < 0) return CFHD_ERROR_OUTOFMEMORY;
  if (!e->convert.Import(vyxav::Layout::kUyvy8, static_cast<const uint8_t*>(frame), static_cast<size_t>(pitch),
                         e->width, e->height, e->frame))
    return CFHD_ERROR_INVALID_ARGUMENT;
  if (avcodec_send_frame(e->ctx, e->frame) < 0 || avcodec_receive_packet(e->ctx, e->packet) < 0)
    return CFHD_ERROR_UNEXPECTED;
  e->haveSample = true;
  return CFHD_ERROR_OKAY;
}

// Gives out the packet's own memory, not a copy: it holds until the next CFHD_EncodeSample or the
// closing of the encoder.
CFHD_Error CFHD_GetSampleData(CFHD_EncoderRef encoder, void** sample, size_t* size) {
  Encoder* e = static_cast<Encoder*>(encoder);
  if (e == nullptr || sample == nullptr || size == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  if (!e->haveSample) return CFHD_ERROR_UNEXPECTED;
  *sample = e->packet->data;
  *size = static_cast<size_t>(e->packet->size);
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_AttachMetadata(CFHD_EncoderRef encoder, CFHD_MetadataRef metadata) {
  return encoder && metadata ? CFHD_ERROR_OKAY : CFHD_ERROR_INVALID_ARGUMENT;
}

CFHD_Error CFHD_CloseEncoder(CFHD_EncoderRef encoder) {
  delete static_cast<Encoder*>(encoder);
  return CFHD_ERROR_OKAY;
}

}  // extern "C"

#else

namespace {

struct Decoder {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  vyxav::Converter convert;
  // The picture PrepareToDecode decoded, kept for the DecodeSample of the same sample that follows.
  std::vector<uint8_t> decodedFrom;
  // True only while frame holds the picture decoded from the bytes in decodedFrom.
  bool haveFrame = false;
  ~Decoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // Leaves the picture of the sample in frame, decoding only when it isn't there already. Bytes
  // are compared rather than the pointer, since a caller may reuse one buffer for different
  // samples.
  CFHD_Error Decode(const void* sample, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(sample);
    if (haveFrame && decodedFrom.size() == size && std::memcmp(decodedFrom.data(), p, size) == 0)
      return CFHD_ERROR_OKAY;
    haveFrame = false;
    av_frame_unref(frame);
    // av_new_packet takes an int and adds padding after the data, so the two together must fit in
    // an int.
    if (size == 0 || size > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return CFHD_ERROR_BADSAMPLE;
    if (av_new_packet(packet, static_cast<int>(size)) < 0) return CFHD_ERROR_OUTOFMEMORY;
    // libavcodec may read a little past the end of its input, so the sample is copied into a
    // padded packet instead of being passed on in place.
    std::memcpy(packet->data, p, size);
    const int sent = avcodec_send_packet(ctx, packet);
    av_packet_unref(packet);
    if (sent < 0 || avcodec_receive_frame(ctx, frame) < 0) {
      // Drops whatever the bad sample left in the decoder, so the next sample starts fresh.
      avcodec_flush_buffers(ctx);
      return CFHD_ERROR_BADSAMPLE;
    }
    decodedFrom.assign(p, p + size);
    haveFrame = true;
    return CFHD_ERROR_OKAY;
  }
};

}  // namespace

extern "C" {

CFHD_Error CFHD_OpenDecoder(CFHD_DecoderRef* decoder, void*) {
  if (decoder == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  Quiet();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_CFHD);
  if (codec == nullptr) return CFHD_ERROR_UNEXPECTED;
  Decoder* d = new Decoder;
  d->ctx = avcodec_alloc_context3(codec);
  d->frame = av_frame_alloc();
  d->packet = av_packet_alloc();
  if (d->ctx) {
    d->ctx->thread_count = 0;
    // With frame threads the decoder would hold pictures back, and Decode, which expects its
    // picture right after sending, would report a bad sample.
    d->ctx->thread_type = FF_THREAD_SLICE;
  }
  if (d->ctx == nullptr || d->frame == nullptr || d->packet == nullptr || avcodec_open2(d->ctx, codec, nullptr) < 0) {
    delete d;
    return CFHD_ERROR_UNEXPECTED;
  }
  *decoder = d;
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_GetOutputFormats(CFHD_DecoderRef decoder, void*, size_t, CFHD_PixelFormat* formats, int capacity,
                                 int* count) {
  if (decoder == nullptr || formats == nullptr || count == nullptr || capacity < 1) return CFHD_ERROR_INVALID_ARGUMENT;
  formats[0] = k2vuy;
  *count = 1;
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_PrepareToDecode(CFHD_DecoderRef decoder, int, int, CFHD_PixelFormat format, int, int, void* sample,
                                size_t size, int* decodedWidth, int* decodedHeight, CFHD_PixelFormat* decodedFormat) {
  Decoder* d = static_cast<Decoder*>(decoder);
  if (d == nullptr || sample == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  if (format != k2vuy) return CFHD_ERROR_BADFORMAT;
  d->haveFrame = false;
  const CFHD_Error r = d->Decode(sample, size);
  if (r != CFHD_ERROR_OKAY) return r;
  if (decodedWidth) *decodedWidth = d->frame->width;
  if (decodedHeight) *decodedHeight = d->frame->height;
  if (decodedFormat) *decodedFormat = k2vuy;
  return CFHD_ERROR_OKAY;
}

// Writes the picture at its own size, so output must have room for the height that
// CFHD_PrepareToDecode reported, at pitch bytes a row.
CFHD_Error CFHD_DecodeSample(CFHD_DecoderRef decoder, void* sample, size_t size, void* output, int pitch) {
  Decoder* d = static_cast<Decoder*>(decoder);
  if (d == nullptr || sample == nullptr || output == nullptr || pitch <= 0) return CFHD_ERROR_INVALID_ARGUMENT;
  const CFHD_Error r = d->Decode(sample, size);
  // The kept picture serves one call: preparing and then decoding a sample decodes once, while a
  // second CFHD_DecodeSample of it decodes again.
  d->haveFrame = false;
  if (r != CFHD_ERROR_OKAY) return r;
  if (!d->convert.Export(d->frame, vyxav::Layout::kUyvy8, static_cast<uint8_t*>(output), static_cast<size_t>(pitch),
                         d->frame->width, d->frame->height))
    return CFHD_ERROR_INVALID_ARGUMENT;
  return CFHD_ERROR_OKAY;
}

CFHD_Error CFHD_SetActiveMetadata(CFHD_DecoderRef decoder, CFHD_MetadataRef metadata, uint32_t track, uint32_t type,
                                  void* data, size_t size) {
  if (decoder == nullptr || metadata == nullptr) return CFHD_ERROR_INVALID_ARGUMENT;
  // Stores the value in the metadata handle, with the limits and copying of CFHD_AddMetadata; the
  // decoder keeps no link to it.
  return CFHD_AddMetadata(metadata, track, type, size, data, 0);
}

CFHD_Error CFHD_ClearActiveMetadata(CFHD_DecoderRef decoder, void*) {
  return decoder ? CFHD_ERROR_OKAY : CFHD_ERROR_INVALID_ARGUMENT;
}

CFHD_Error CFHD_CloseDecoder(CFHD_DecoderRef decoder) {
  delete static_cast<Decoder*>(decoder);
  return CFHD_ERROR_OKAY;
}

}  // extern "C"

#endif
