// Debug printers of the image codec records, on the standard output.
#pragma once

#include <cstdint>

#include "vyximagecodec.h"

void printCompInfo(const CodecCompressParams* params, OSType codecType);
void printDecompResponse(const CodecDecompressParams* params);
void printCodecCapabilities(const CodecCapabilities* caps);
void printCodecInfo(const CodecInfo* info, OSType codecType);
void printMatrix(const MatrixRecord* matrix);
