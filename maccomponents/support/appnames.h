// Readable names of host applications and debug printers for components.
#pragma once

#include <cstddef>
#include <cstdint>

// The name of a creator code; unknown codes share one static buffer.
const char* GetApplicationString(uint32_t creator);

// Collects flag names into lines of `columns` (4 to 8), printing a line when
// full or, with flush, when anything is held.
void setStringAndPrintIfFull(int& count, const char* name, const char** slots, int columns, bool flush);
struct FlagName {
  uint32_t bit;
  const char* name;
};
// The names of the set flags, six to a line.
void PrintFlagNames(const FlagName* flags, size_t n, uint32_t value);
void printCodecConditions(uint32_t flags);
void printVDigCaptureStateFlags(uint32_t flags);
void PrintMem(const char* title, const uint8_t* base, int printCols, int printRows, int colOffset, int rowOffset);
void listOpenComponents(uint32_t type, uint32_t subType, uint32_t manufacturer, bool all);

const char* GetCodecAccuracyString(int32_t accuracy);
const char* GetBufferMemoryPrefString(int32_t pref);
const char* GetMatrixFlagString(int32_t flag);
const char* GetMatrixTypeString(int32_t type);

// A four-char code as printed in messages: its characters, or two blanks and
// two digits below 64. Writes 5 bytes.
void FourCCText(uint32_t code, char out[5]);
