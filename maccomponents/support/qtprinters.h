// Debug printers of the image codec records, on the standard output.
#pragma once

#include <cstdint>

#include "vyxclocks.h"
#include "vyximagecodec.h"

void printCompInfo(const CodecCompressParams* params, OSType codecType);
// timeBase: the codec's, for the scheduling lines (null: the frame time's).
void printDecompInfo(uint32_t conditionFlags, const CodecDecompressParams* params, TimeBase timeBase);
void PrintTimeBaseInfo(TimeBase timeBase);
void printDecompResponse(const CodecDecompressParams* params);
void printCodecCapabilities(const CodecCapabilities* caps);
void printCodecInfo(const CodecInfo* info, OSType codecType);
void printMatrix(const MatrixRecord* matrix);
