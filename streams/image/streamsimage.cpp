/*
 * Holds the module base that keeps Tamsa loaded between Open and Close, and the converter that
 * changes a video image from one pixel format to another. Do reads both images' formats, lays out
 * the target and passes the two buffers to Convert. Convert asks FindConversion for a direct
 * routine and, when there is none, goes through one intermediate format in a work buffer. The
 * routines get the binder as an argument, which is null when Tamsa is not loaded. Results are
 * numeric: 0 is success, 3 no conversion, 4 unusable buffers and 12 no primitives.
 */
#include "streamsimage.h"

#include <cstring>
#include <string>

#include "streamsbuffer.h"
#include "streamsdatavideoimage.h"
#include "vyxsystemtime.h"

// ---- Image module base ------------------------------------------------------

StreamsImage::StreamsImage() : m_binder(nullptr), m_primitivesWanted(false) {}

// Frees the binder of a module destroyed without Close. Close leaves the pointer null, so the
// binder is not freed twice.
StreamsImage::~StreamsImage() {
  if (m_binder) {
    m_binder->Close();
    delete m_binder;
  }
}

StreamsErr StreamsImage::Query(StreamsData& data) { return StreamsLib::Query(data); }
StreamsErr StreamsImage::Set(StreamsData& data) { return StreamsLib::Set(data); }
StreamsErr StreamsImage::Read(StreamsData& data) { return StreamsLib::Read(data); }
StreamsErr StreamsImage::Write(StreamsData& data) { return StreamsLib::Write(data); }
StreamsErr StreamsImage::Do(StreamsData& in, StreamsData& out) { return StreamsLib::Do(in, out); }

StreamsErr StreamsImage::Open() {
  StreamsErr result = StreamsLib::Open();
  // A second Open keeps the binder it has, and a module that did not ask for the primitives never
  // loads Tamsa. Both answer with the base class's result.
  if (m_binder || !m_primitivesWanted) return result;
  m_binder = new DynlibIpp();
  // The program's own width picks the kind, since a process can only load libraries of its own
  // width. The argument has the enum type, which selects the overload that sets up Tamsa's tables.
  if (m_binder->Open(Is64BitProgram() ? kIppPlugin64 : kIppPlugin32)) return 0;
  // A binder that failed to open is not kept, so a non-null m_binder means Tamsa was loaded, and a
  // later Open makes a fresh attempt.
  m_binder->Close();
  delete m_binder;
  m_binder = nullptr;
  return 12;
}

StreamsErr StreamsImage::Close() {
  if (m_binder) {
    m_binder->Close();
    delete m_binder;
    m_binder = nullptr;
  }
  return StreamsLib::Close();
}

// ---- Conversion table ----------------------------------------------------------

namespace {

// One direct conversion out of a source format. The routines share one signature, so ConvertDirect
// can call any of them without knowing the formats.
struct FormatConvRow {
  uint32_t target;
  ConvFrameRoutine routine;
};

// Reads exactly four characters, so the text must have at least four. Case counts: R10k and r10k
// are different formats.
constexpr uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// 2vuy and YUY2 hold the same samples with the two bytes of each 16-bit pair exchanged, so one
// swap routine serves both directions: bytes 80 10 become 10 80.
const FormatConvRow FormatConvTable_2vuy[] = {{C("BGRA"), Conv_Frame_Copy_CbYCrY8_To_BGRA8},
                                              {C("YUY2"), Conv_Frame_Copy_Endian16},
                                              {C("YV12"), Conv_Frame_Copy_CbYCrY8_To_YV12},
                                              {C("yuv2"), Conv_Frame_Copy_CbYCrY8_To_yuv2},
                                              {C("v210"), Conv_Frame_Copy_CbYCrY8_To_v210}};
const FormatConvRow FormatConvTable_YUY2[] = {{C("BGRA"), Conv_Frame_Copy_YCbYCr8_To_BGRA8},
                                              {C("2vuy"), Conv_Frame_Copy_Endian16},
                                              {C("yuv2"), Conv_Frame_Copy_YCbYCr8_To_yuv2},
                                              {C("YV12"), Conv_Frame_Copy_YCbYCr8_To_YV12},
                                              {C("v210"), Conv_Frame_Copy_YCbYCr8_To_v210}};
// The four 10-bit RGB codes form two pairs. R10g and R10k are treated as the same big-endian
// layout and r10g and r10k as the same little-endian one. Within a pair a plain copy is enough;
// across pairs the four bytes of each word are reversed, so 12 34 56 78 becomes 78 56 34 12.
const FormatConvRow FormatConvTable_R10g[] = {{C("R10k"), Conv_Frame_Copy},
                                              {C("BGRA"), Conv_Frame_Copy_DpxBE_To_BGRA8},
                                              {C("r10k"), Conv_Frame_Copy_Endian32},
                                              {C("r10g"), Conv_Frame_Copy_Endian32}};
const FormatConvRow FormatConvTable_r10g[] = {{C("r10k"), Conv_Frame_Copy},
                                              {C("BGRA"), Conv_Frame_Copy_DpxLE_To_BGRA8},
                                              {C("R10k"), Conv_Frame_Copy_Endian32},
                                              {C("R10g"), Conv_Frame_Copy_Endian32}};
const FormatConvRow FormatConvTable_R10k[] = {{C("R10g"), Conv_Frame_Copy},
                                              {C("BGRA"), Conv_Frame_Copy_DpxBE_To_BGRA8},
                                              {C("r10k"), Conv_Frame_Copy_Endian32},
                                              {C("r10g"), Conv_Frame_Copy_Endian32}};
const FormatConvRow FormatConvTable_r10k[] = {{C("r10g"), Conv_Frame_Copy},
                                              {C("BGRA"), Conv_Frame_Copy_DpxLE_To_BGRA8},
                                              {C("R10k"), Conv_Frame_Copy_Endian32},
                                              {C("R10g"), Conv_Frame_Copy_Endian32}};
const FormatConvRow FormatConvTable_v210[] = {{C("BGRA"), Conv_Frame_Copy_v210_To_BGRA8},
                                              {C("YUY2"), Conv_Frame_Copy_v210_To_YCbYCr8},
                                              {C("2vuy"), Conv_Frame_Copy_v210_To_CbYCrY8}};
const FormatConvRow FormatConvTable_YV12[] = {{C("BGRA"), Conv_Frame_Copy_YV12_To_BGRA8},
                                              {C("2vuy"), Conv_Frame_Copy_YV12_To_CbYCrY8}};
// The widest set of targets. Every other table has a BGRA row, so a source without a direct row
// can still reach these formats in two steps. Removing a BGRA row elsewhere can cut that source
// off from most targets.
const FormatConvRow FormatConvTable_BGRA[] = {
    {C("2vuy"), Conv_Frame_Copy_BGRA8_To_CbYCrY8}, {C("YUY2"), Conv_Frame_Copy_BGRA8_To_YCbYCr8},
    {C("YV12"), Conv_Frame_Copy_BGRA8_To_YV12},    {C("TEXT"), Conv_Frame_Copy_BGRA8_To_Text},
    {C("R10g"), Conv_Frame_Copy_BGRA8_To_DpxBE},   {C("r10g"), Conv_Frame_Copy_BGRA8_To_DpxLE},
    {C("R10k"), Conv_Frame_Copy_BGRA8_To_DpxBE},   {C("r10k"), Conv_Frame_Copy_BGRA8_To_DpxLE},
    {C("yuv2"), Conv_Frame_Copy_BGRA8_To_yuv2},    {C("v210"), Conv_Frame_Copy_BGRA8_To_v210},
    {C("b48r"), Conv_Frame_Copy_BGRA8_To_RGB48_LE}, {C("BGRF"), Conv_Frame_Copy_BGRA8_To_BGRF},
    {C("FRGB"), Conv_Frame_Copy_BGRA8_To_FRGB},    {C("B64A"), Conv_Frame_Copy_BGRA8_To_B64A},
    {C("A64B"), Conv_Frame_Copy_BGRA8_To_A64B}};
const FormatConvRow FormatConvTable_yuv2[] = {{C("BGRA"), Conv_Frame_Copy_yuv2_To_BGRA8},
                                              {C("2vuy"), Conv_Frame_Copy_yuv2_To_CbYCrY8},
                                              {C("YUY2"), Conv_Frame_Copy_yuv2_To_YCbYCr8}};
const FormatConvRow FormatConvTable_RGB48_LE[] = {{C("BGRA"), Conv_Frame_Copy_RGB48_LE_To_BGRA8}};
// This table and the three after it offer r10k besides BGRA, which keeps ten bits a component
// where BGRA keeps eight.
const FormatConvRow FormatConvTable_BGRF[] = {{C("r10k"), Conv_Frame_Copy_BGRF_To_DpxLE},
                                              {C("BGRA"), Conv_Frame_Copy_BGRF_To_BGRA8}};
const FormatConvRow FormatConvTable_FRGB[] = {{C("r10k"), Conv_Frame_Copy_FRGB_To_DpxLE},
                                              {C("BGRA"), Conv_Frame_Copy_FRGB_To_BGRA8}};
const FormatConvRow FormatConvTable_B64A[] = {{C("r10k"), Conv_Frame_Copy_B64A_To_DpxLE},
                                              {C("BGRA"), Conv_Frame_Copy_B64A_To_BGRA8}};
const FormatConvRow FormatConvTable_A64B[] = {{C("r10k"), Conv_Frame_Copy_A64B_To_DpxLE},
                                              {C("BGRA"), Conv_Frame_Copy_A64B_To_BGRA8}};
// Shared by the two source codes C10h and C10s in kTables.
const FormatConvRow FormatConvTable_rw10[] = {{C("R10k"), Conv_Frame_Copy_rw10_To_DpxBE},
                                              {C("BGRA"), Conv_Frame_Copy_rw10_To_BGRA8}};
// The 12-bit preview debayers the 12-bit packing itself.
const FormatConvRow FormatConvTable_rw12[] = {{C("BGRA"), Conv_Frame_Copy_rw12_To_BGRA8},
                                              {C("r10k"), Conv_Frame_Copy_rw12BE_To_DpxLE},
                                              {C("R10k"), Conv_Frame_Copy_rw12BE_To_DpxBE}};

// The rows of one source format. The search stops at the first entry with a matching source, so a
// second entry for the same code would never be read.
struct FormatConvTable {
  uint32_t source;
  const FormatConvRow* rows;
  size_t count;
};
// The row count comes from sizeof, which is right only while t is a real array and not a pointer.
#define TABLE(code, t) {C(code), t, sizeof(t) / sizeof(t[0])}
const FormatConvTable kTables[] = {
    TABLE("2vuy", FormatConvTable_2vuy), TABLE("YUY2", FormatConvTable_YUY2), TABLE("R10g", FormatConvTable_R10g),
    TABLE("r10g", FormatConvTable_r10g), TABLE("R10k", FormatConvTable_R10k), TABLE("r10k", FormatConvTable_r10k),
    TABLE("v210", FormatConvTable_v210), TABLE("YV12", FormatConvTable_YV12), TABLE("BGRA", FormatConvTable_BGRA),
    TABLE("yuv2", FormatConvTable_yuv2), TABLE("b48r", FormatConvTable_RGB48_LE), TABLE("BGRF", FormatConvTable_BGRF),
    TABLE("FRGB", FormatConvTable_FRGB), TABLE("B64A", FormatConvTable_B64A), TABLE("A64B", FormatConvTable_A64B),
    TABLE("C10h", FormatConvTable_rw10), TABLE("C10s", FormatConvTable_rw10), TABLE("C12s", FormatConvTable_rw12)};
#undef TABLE

// Used for the log line only. The buffer starts zeroed, so the text is terminated even if nothing
// is written to it.
std::string FourccText(unsigned int code) {
  char text[16] = {};
  StreamsFourcc::QueryFourccString(code, text, sizeof(text));
  return text;
}

}  // namespace

// Tries three ways in order: a plain copy for equal formats, a row of the tables, then a byte
// reorder between 8-bit RGB layouts. On success exactly one of frameOut and swapOut is set. Order
// and swapType are written only for the reorder, so a caller must not read them otherwise.
bool FindConversion(StreamsFourcc& target, StreamsFourcc& source, ConvFrameRoutine& frameOut, ConvSwapRoutine& swapOut,
                    int order[4], int& swapType) {
  frameOut = nullptr;
  swapOut = nullptr;
  // Primary codes are compared, so two codes with the same primary count as one format and get the
  // plain copy.
  const uint32_t s = source.QueryPrimary(), t = target.QueryPrimary();
  if (s == t) {
    frameOut = Conv_Frame_Copy;
    return true;
  }
  for (const FormatConvTable& table : kTables) {
    if (table.source != s) continue;
    for (size_t i = 0; i < table.count; ++i)
      if (table.rows[i].target == t) {
        frameOut = table.rows[i].routine;
        return true;
      }
    // The source is known but has no row for this target. Leaving the loop instead of returning
    // false lets the byte reorder below have its turn.
    break;
  }
  if (source.QueryColorSpace() == 1 && target.QueryColorSpace() == 1 && source.QueryBitsPerComponent() == 8 &&
      target.QueryBitsPerComponent() == 8) {
    const bool s32 = source.QueryBitsPerSample() == 32, t32 = target.QueryBitsPerSample() == 32;
    // Anything that is not 32 bits a sample is taken as three bytes. A 32-bit source with a 24-bit
    // target gives kSwap4To3.
    swapType = s32 && t32 ? kSwap4To4 : s32 ? kSwap4To3 : t32 ? kSwap3To4 : kSwap3To3;
    unsigned int so[4], to[4];
    source.QueryRGBOffset(so[0], so[1], so[2], so[3]);
    target.QueryRGBOffset(to[0], to[1], to[2], to[3]);
    // Order is indexed by target byte and holds the source byte to take. If a component sits at
    // byte 2 in the source and byte 0 in the target, order[0] becomes 2. A target byte that no
    // component claims stays 4 and is filled with the 255 that ConvertDirect passes.
    for (int k = 0; k < 4; ++k) order[k] = 4;  // nothing: the alpha value
    for (int c = 0; c < 4; ++c)
      if (to[c] < 4) order[to[c]] = static_cast<int>(so[c]);
    swapOut = Conv_Frame_Swap8;
    return true;
  }
  return false;
}

bool StreamsImageLayoutTarget(StreamsData& source, StreamsData& target, unsigned int rowBytes, int height) {
  // Row bytes come from the caller and not from the source, because the target's pixel format has
  // its own row length.
  target.SetType(StreamsDataVideoImage::kRowBytes, static_cast<long long>(rowBytes));
  for (int key : {StreamsDataVideoImage::kWidth, StreamsDataVideoImage::kHeight, StreamsDataVideoImage::kBottomUp,
                  StreamsDataVideoImage::kFieldOrder, StreamsDataVideoImage::kFrameNumber,
                  StreamsDataVideoImage::kTimecode, StreamsDataVideoImage::kTimeBase,
                  StreamsDataVideoImage::kAspectRect, StreamsDataVideoImage::kTimeStamp,
                  StreamsDataVideoImage::kDropFrame})
    target.CopyType(&source, key);
  // The height is widened before the multiplication so that the product cannot wrap at 32 bits:
  // 1080 rows of 3840 bytes ask for 4,147,200. The size is set last, and its result alone decides
  // the answer.
  return target.SetType(StreamsDataVideoImage::kBufferSize, static_cast<long long>(height) * rowBytes) == 0;
}

// ---- Converter ----------------------------------------------------------------------

StreamsImageConv::StreamsImageConv() {
  // Has to be set before Open, which reads it to decide whether to load Tamsa; the base
  // constructor leaves it false.
  m_primitivesWanted = true;
  SetId("StreamsImageConv");
}

StreamsImageConv::~StreamsImageConv() {}

StreamsErr StreamsImageConv::Open() {
  StreamsErr result = StreamsImage::Open();
  // Built whatever the base Open answered, so the tables exist even when it returned 12.
  StreamsImageConvBuildTables();
  return result;
}

StreamsErr StreamsImageConv::Close() { return StreamsImage::Close(); }

void StreamsImageConv::BuildTable(bool toSmpte, float black, float white, unsigned char* table8, unsigned int* table10,
                                  unsigned int* table10To8, unsigned int* table8To10) {
  StreamsImageBuildLevels(toSmpte, black, white, table8, table10, table10To8, table8To10);
}

StreamsErr StreamsImageConv::ConvertDirect(void* dst, int dstRowBytes, StreamsFourcc& dstFormat, void* src,
                                           int srcRowBytes, StreamsFourcc& srcFormat, int width, int height,
                                           bool& found) {
  ConvFrameRoutine frame;
  ConvSwapRoutine swap;
  int order[4] = {0, 1, 2, 3}, swapType = 0;
  // The found flag lets Convert tell a missing routine, where an intermediate may help, from a
  // routine that ran and failed, where it returns the status.
  found = FindConversion(dstFormat, srcFormat, frame, swap, order, swapType);
  if (!found) return 3;
  // The routines return nothing to this call; their outcome is collected afterwards. The value
  // taken here is dropped so that a status left by earlier work is not reported for this frame.
  ConvFrameTakeStatus();
  if (swap)
    swap(m_binder, dst, dstRowBytes, src, srcRowBytes, width, height, 255, order, static_cast<SwapType>(swapType));
  else
    frame(m_binder, dst, dstRowBytes, src, srcRowBytes, width, height);
  return static_cast<StreamsErr>(ConvFrameTakeStatus());
}

StreamsErr StreamsImageConv::Convert(void* dst, int dstRowBytes, StreamsFourcc& dstFormat, void* src, int srcRowBytes,
                                     StreamsFourcc& srcFormat, int width, int height) {
  if (!dst || !src) return 4;
  bool found = false;
  StreamsErr result = ConvertDirect(dst, dstRowBytes, dstFormat, src, srcRowBytes, srcFormat, width, height, found);
  if (found) return result;
  const unsigned int count = StreamsFourcc::QueryFourccCount(StreamsFourccFamily_Video);
  StreamsBuffer work;
  // Takes the first format in the family's order that has both steps, without weighing quality.
  // From v210 to YV12 there is no direct row, but BGRA, YUY2 and 2vuy would each do, so the order
  // of the list decides. Source and target are never picked themselves, because one of the two
  // steps would be the direct conversion that was just not found.
  for (unsigned int i = 0; i < count; ++i) {
    StreamsFourcc middle(StreamsFourcc::QueryFourccFromOffset(StreamsFourccFamily_Video, i));
    ConvFrameRoutine frame;
    ConvSwapRoutine swap;
    int order[4], swapType = 0;
    if (!FindConversion(middle, srcFormat, frame, swap, order, swapType)) continue;
    if (!FindConversion(dstFormat, middle, frame, swap, order, swapType)) continue;
    const uint64_t rowBytes = middle.QueryBufferSize(static_cast<unsigned int>(width));
    // A zero or negative height gives 0 bytes, so every candidate is passed over and the answer is
    // 3.
    const uint64_t bytes = rowBytes * static_cast<uint64_t>(height > 0 ? height : 0);
    if (bytes == 0) continue;
    // The row length must fit the int that the routines take. A frame too large ends the search
    // with 4; no smaller intermediate is tried.
    if (bytes > StreamsDataVideoImage::kMaxImageBytes || rowBytes > 0x7FFFFFFF) return 4;
    work.SetSizeWithReuse(static_cast<uint32_t>(bytes));
    if (!work.GetBuffer()) return 4;
    bool ok;
    StreamsErr first = ConvertDirect(work.GetBuffer(), static_cast<int>(rowBytes), middle, src, srcRowBytes, srcFormat,
                                     width, height, ok);
    // A failed first step ends the conversion, since the work buffer then holds no complete
    // picture to read from.
    if (first != 0) return first;
    return ConvertDirect(dst, dstRowBytes, dstFormat, work.GetBuffer(), static_cast<int>(rowBytes), middle, width,
                         height, ok);
  }
  return 3;
}

StreamsErr StreamsImageConv::Do(StreamsData& in, StreamsData& out) {
  const bool verbose = QueryVerbose();
  const uint64_t start = verbose ? VyxTime::GetSystemMicroseconds() : 0;
  std::string text = "Do Performance:";
  StreamsErr result = 3;
  if (in.IsSameId("StreamsDataVideoImage") && out.IsSameId("StreamsDataVideoImage")) {
    StreamsFourcc srcFormat(static_cast<unsigned int>(in.QueryInt64(StreamsDataVideoImage::kFourcc)));
    void* src = in.QueryPointer(StreamsDataVideoImage::kPictureAddress);
    const int srcRowBytes = in.QueryInt32(StreamsDataVideoImage::kRowBytes);
    const int width = in.QueryInt32(StreamsDataVideoImage::kWidth), height = in.QueryInt32(StreamsDataVideoImage::kHeight);
    const uint32_t srcSize = static_cast<uint32_t>(in.QueryInt64(StreamsDataVideoImage::kBufferSize));
    StreamsFourcc dstFormat(static_cast<unsigned int>(out.QueryInt64(StreamsDataVideoImage::kFourcc)));
    // The source must hold all its rows: 1080 rows of 3840 bytes need 4,147,200. The product is
    // taken in 64 bits, and a negative height or row length turns into a huge unsigned number that
    // fails the test unless the other factor is 0.
    if (static_cast<uint64_t>(srcSize) <
        static_cast<uint64_t>(static_cast<uint32_t>(height)) * static_cast<uint32_t>(srcRowBytes))
      return 4;
    const unsigned int dstRowBytes = dstFormat.QueryBufferSize(static_cast<unsigned int>(width));
    if (!StreamsImageLayoutTarget(in, out, dstRowBytes, height)) return 4;
    // Asked for after the layout, so that the address belongs to the buffer of the new size.
    // Convert checks it and the source for null.
    void* dst = out.QueryPointer(StreamsDataVideoImage::kPictureAddress);
    result = Convert(dst, static_cast<int>(dstRowBytes), dstFormat, src, srcRowBytes, srcFormat, width, height);
    if (verbose)
      text += "[src: " + FourccText(srcFormat.Query()) + "] [tgt: " + FourccText(dstFormat.Query()) + "] ";
  }
  // The returns with 4 above leave before this point, so those calls write no timing.
  if (verbose)
    LogWithTimeAndData(text.c_str(), static_cast<long long>(VyxTime::GetSystemMicroseconds() - start), in);
  return result;
}
