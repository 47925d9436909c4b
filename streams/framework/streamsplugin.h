// The flat interface a media plug-in library exports: module instances and
// records are opaque handles owned by the plug-in, fields move one typed call
// per key, every call with a result answers a framework result code.
#pragma once

#include <cstdint>

extern "C" {
// The caller supplies the buffer and passes its size along, as with the other calls here that
// return text.
typedef uint32_t (*VyxLibGetIdFn)(char* id, int size);
// The new handle comes back through the pointer because the return value is taken by the result
// code. It is to be given back to the finalize call of the same library.
typedef uint32_t (*VyxLibInitializeFn)(void** instance);
// Has no result, so a failure during clean-up cannot be reported.
typedef void (*VyxLibFinalizeFn)(void* instance);
typedef uint32_t (*VyxLibOpenFn)(void* instance);
typedef uint32_t (*VyxLibCloseFn)(void* instance);
// One signature serves four operations, so the compiler cannot notice if two of these entry points
// are swapped.
typedef uint32_t (*VyxLibRecordFn)(void* instance, void* record);  // Set, Query, Read, Write
typedef uint32_t (*VyxLibDoFn)(void* instance, void* in, void* out);
// The kind of record is chosen by name, so the host needs no class definitions from the plug-in.
typedef uint32_t (*VyxDataInitializeFn)(const char* type, void** record);
typedef void (*VyxDataFinalizeFn)(void* record);
typedef uint32_t (*VyxDataSetType64Fn)(void* record, int32_t key, int64_t value);
typedef uint32_t (*VyxDataSetTypeColorFn)(void* record, int32_t key, double c0, double c1, double c2, double c3,
                                          int32_t space);
typedef uint32_t (*VyxDataSetTypePathFn)(void* record, int32_t key, const char* text);
typedef uint32_t (*VyxDataSetTypeRectFn)(void* record, int32_t key, int32_t left, int32_t top, int32_t right,
                                         int32_t bottom);
typedef uint32_t (*VyxDataSetTypeTimeBaseFn)(void* record, int32_t key, int64_t scale, int64_t duration);
// The three flags travel as uint32_t rather than bool, which gives them a fixed width on both
// sides of the library boundary.
typedef uint32_t (*VyxDataSetTypeAudioBaseFn)(void* record, int32_t key, uint32_t rate, uint32_t size,
                                              uint32_t channels, uint32_t bigEndian, uint32_t isFloat,
                                              uint32_t interleaved);
// Metadata is addressed by a key and an entry number together, in the setter as in the query.
typedef uint32_t (*VyxDataSetTypeMetadataFn)(void* record, int32_t key, int32_t entry, const char* text);
typedef uint32_t (*VyxDataQueryType64Fn)(void* record, int32_t key, int64_t* value);
// The N forms add an index, for keys that hold one value per table entry.
typedef uint32_t (*VyxDataQueryType64NFn)(void* record, int32_t key, int64_t* value, uint32_t index);
typedef uint32_t (*VyxDataQueryTypePathNFn)(void* record, int32_t key, char* text, int32_t size, uint32_t index);
typedef uint32_t (*VyxDataQueryTypeColorFn)(void* record, int32_t key, double* c0, double* c1, double* c2,
                                            double* c3, int32_t* space);
typedef uint32_t (*VyxDataQueryTypePathFn)(void* record, int32_t key, char* text, int32_t size);
typedef uint32_t (*VyxDataQueryTypeRectFn)(void* record, int32_t key, int32_t* left, int32_t* top, int32_t* right,
                                           int32_t* bottom);
// Fills 32-bit integers although the setter takes 64-bit ones, so the host must pass int32_t
// storage here.
typedef uint32_t (*VyxDataQueryTypeTimeBaseFn)(void* record, int32_t key, int32_t* scale, int32_t* duration);
typedef uint32_t (*VyxDataQueryTypeAudioBaseFn)(void* record, int32_t key, uint32_t* rate, uint32_t* size,
                                                uint32_t* channels, uint32_t* bigEndian, uint32_t* isFloat,
                                                uint32_t* interleaved);
typedef uint32_t (*VyxDataQueryTypeMetadataFn)(void* record, int32_t key, int32_t entry, char* text, int32_t size);
}

enum {
  kVyxPluginIdSize = 256,
  kVyxPluginTextSize = 4096,
};
