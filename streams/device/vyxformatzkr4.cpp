#include "vyxformatzkr4.h"

#include <cstddef>

namespace {

struct FormatRow {
  int framework;
  int device;
};

const FormatRow kPixelRows[] = {
    {1, 0},   {2, 1},   {3, 2},   {4, 3},   {5, 4},   {6, 5},   {7, 6},   {8, 7},   {9, 8},
    {10, 9},  {11, 10}, {12, 11}, {13, 12}, {14, 13}, {15, 14}, {16, 15}, {17, 16}, {18, 17},
    {19, 18}, {20, 19}, {21, 20}, {0, 21},  {24, 22}, {0, 23},  {31, 24}, {32, 25},
};

// 1080p50/59.94/60 list the level-A device format first, so the framework
// format goes to level A and both levels come back as the same format.
const FormatRow kVideoRows[] = {
    {0, 0},    {2, 32},   {1, 34},   {3, 32},   {4, 35},   {5, 36},   {6, 37},   {7, 33},
    {8, 21},   {9, 0},    {10, 22},  {11, 0},   {12, 0},   {13, 17},  {14, 4},   {15, 5},
    {16, 1},   {17, 2},   {18, 3},   {19, 6},   {20, 7},   {21, 28},  {22, 29},  {23, 30},
    {24, 11},  {25, 12},  {26, 10},  {27, 8},   {28, 9},   {29, 23},  {29, 18},  {30, 24},
    {30, 19},  {31, 25},  {31, 20},  {32, 15},  {33, 16},  {34, 27},  {35, 0},   {36, 0},
    {37, 13},  {38, 14},  {39, 26},  {40, 112}, {41, 113}, {42, 114}, {43, 111}, {44, 110},
    {45, 64},  {46, 65},  {47, 66},  {48, 67},  {49, 68},  {50, 0},   {51, 0},   {52, 80},
    {53, 81},  {54, 82},  {55, 94},  {56, 95},  {57, 83},  {58, 84},  {59, 85},  {60, 92},
    {61, 93},  {62, 100}, {63, 101}, {64, 102}, {65, 86},  {66, 87},  {67, 88},  {70, 89},
    {71, 90},  {72, 91},  {73, 96},  {74, 97},  {75, 103}, {76, 104}, {77, 105},
};

template <size_t N>
int ToDevice(const FormatRow (&rows)[N], int framework, int none) {
  for (const FormatRow& row : rows)
    if (row.framework == framework) return row.device;
  return none;
}

template <size_t N>
int ToFramework(const FormatRow (&rows)[N], int device) {
  for (const FormatRow& row : rows)
    if (row.device == device) return row.framework;
  return 0;
}

}  // namespace

VyxPixelFormatZkr4::VyxPixelFormatZkr4() : VyxPixelFormat(Vyx_PixelFormat(0)) {}
VyxPixelFormatZkr4::VyxPixelFormatZkr4(Vyx_PixelFormat format) : VyxPixelFormat(format) {}
VyxPixelFormatZkr4::VyxPixelFormatZkr4(ZKR4FrameBufferFormat format) { SetZkr4(format); }
VyxPixelFormatZkr4::~VyxPixelFormatZkr4() = default;

void VyxPixelFormatZkr4::SetZkr4(ZKR4FrameBufferFormat format) {
  Set(Vyx_PixelFormat(ToFramework(kPixelRows, format)));
}

ZKR4FrameBufferFormat VyxPixelFormatZkr4::QueryZkr4() const {
  return ZKR4FrameBufferFormat(ToDevice(kPixelRows, Query(), ZKR4_FBF_NUMFRAMEBUFFERFORMATS));
}

VyxVideoFormatZkr4::VyxVideoFormatZkr4() : VyxVideoFormat(Vyx_VideoFormat_None) {}
VyxVideoFormatZkr4::VyxVideoFormatZkr4(Vyx_VideoFormat format) : VyxVideoFormat(format) {}
VyxVideoFormatZkr4::VyxVideoFormatZkr4(ZKR4VideoFormat format) { SetZkr4(format); }
VyxVideoFormatZkr4::~VyxVideoFormatZkr4() = default;

void VyxVideoFormatZkr4::SetZkr4(ZKR4VideoFormat format) {
  Set(Vyx_VideoFormat(ToFramework(kVideoRows, format)));
}

ZKR4VideoFormat VyxVideoFormatZkr4::QueryZkr4() const {
  return ZKR4VideoFormat(ToDevice(kVideoRows, Query(), ZKR4_FORMAT_UNKNOWN));
}
