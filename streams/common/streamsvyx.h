// What the media framework's value types and records use of the base
// library: time base and frame-rate codes, pixel-format numbers, the heap
// allocator and the host counter.
#pragma once

#include "vyxmemory.h"
#include "vyxpixelformat.h"
#include "vyxsystemtime.h"
#include "vyxtimebase.h"
