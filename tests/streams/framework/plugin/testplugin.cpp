// A media plug-in for the tests: a module "StreamsFileX" that keeps the last
// record it was set, remembers what was written to it, and hands the kept
// fields back on Query and Read. Built three times: whole, with only the id
// and instance entry points (VYX_TESTPLUGIN_BARE), and as a plug-in whose
// initialisation succeeds without making an instance (VYX_TESTPLUGIN_NULL).
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// C linkage keeps each name unmangled, so a host can look it up by its plain string, and default
// visibility keeps it exported even when the module is built with hidden symbols.
#define VYX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One field of a record. A setter rewrites just the members its kind uses, so a key that changes
// kind keeps old values in the rest; the kind check in Find stops a query from reading those.
struct Value {
  int kind = 0;  // 1 int, 2 path, 3 colour, 4 rect, 5 time base, 6 audio, 7 metadata
  int64_t i[6] = {};
  double c[4] = {};
  // One slot for each metadata entry, 0 to 6; a path uses slot 0.
  std::string text[7];
};

// What the host holds as an opaque pointer. The map iterates in ascending key order, which fixes
// the order in which TestPluginLastWritten reports the numbers.
struct Record {
  std::string type;
  std::map<int, Value> keys;
};

struct Module {
  bool open = false;
  Record kept;
  std::vector<Record> written;
};

// File-scope state, shared by the instances of one loaded module and kept after they are
// finalised. g_lastWritten is a copy, so it stays readable once the written record is gone.
int g_instances = 0;
int g_finalized = 0;
int g_records = 0;
Record g_lastWritten;

// Cuts the text to leave room for the terminator: with size 4 and "abcdef", n is 3 and out holds
// "abc" and a NUL. A size of 0 or less writes nothing, not even the NUL.
void CopyText(char* out, int32_t size, const std::string& s) {
  if (size <= 0) return;
  size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

// A missing key and a key of another kind both give null, which the queries answer with 3. It uses
// find rather than operator[], so asking for a key does not add it.
[[maybe_unused]] Value* Find(void* record, int32_t key, int kind) {
  auto& keys = static_cast<Record*>(record)->keys;
  auto it = keys.find(key);
  if (it == keys.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

// Creates the key with zeroed members on first use; on later use the same value comes back with
// its kind replaced.
[[maybe_unused]] Value& Put(void* record, int32_t key, int kind) {
  Value& v = static_cast<Record*>(record)->keys[key];
  v.kind = kind;
  return v;
}

}  // namespace

VYX_EXPORT uint32_t VyxLibGetId(char* id, int size) {
  CopyText(id, size, "StreamsFileX");
  return 0;
}

VYX_EXPORT uint32_t VyxLibInitialize(void** instance) {
#if defined(VYX_TESTPLUGIN_NULL)
  *instance = nullptr;
#elif defined(VYX_TESTPLUGIN_BARE)
  static Module only;  // nothing can finalise it
  *instance = &only;
#else
  *instance = new Module;
#endif
  // Counts successful calls rather than objects: the null build adds one while handing back no
  // instance, and the bare build adds one each time for the same static module.
  ++g_instances;
  return 0;
}

// Counters the tests read: instances made, instances finalised, records alive.
VYX_EXPORT void TestPluginCounts(int* instances, int* finalized, int* records) {
  *instances = g_instances;
  *finalized = g_finalized;
  *records = g_records;
}

// The type and key numbers of the last record written.
VYX_EXPORT int TestPluginLastWritten(char* type, int size, int* keys, int maxKeys) {
  CopyText(type, size, g_lastWritten.type);
  int n = 0;
  // Keys beyond maxKeys are skipped and not counted. With keys 2, 5 and 9 and maxKeys 2, the
  // caller gets 2 and 5 and the answer 2.
  for (const auto& kv : g_lastWritten.keys)
    if (n < maxKeys) keys[n++] = kv.first;
  return n;
}

#ifndef VYX_TESTPLUGIN_BARE

VYX_EXPORT void VyxLibFinalize(void* instance) {
  // Deleting null does nothing, so a null instance passes through here and still raises the count.
  delete static_cast<Module*>(instance);
  ++g_finalized;
}

VYX_EXPORT uint32_t VyxLibOpen(void* instance) {
  static_cast<Module*>(instance)->open = true;
  return 0;
}

VYX_EXPORT uint32_t VyxLibClose(void* instance) {
  static_cast<Module*>(instance)->open = false;
  return 0;
}

VYX_EXPORT uint32_t VyxLibSet(void* instance, void* record) {
  // A full copy that replaces the earlier kept record instead of merging into it, so the host may
  // change or finalise its own record afterwards.
  static_cast<Module*>(instance)->kept = *static_cast<Record*>(record);
  return 0;
}

// Answers 0 only for a record of the kept type; fills it either way.
VYX_EXPORT uint32_t VyxLibQuery(void* instance, void* record) {
  Module* m = static_cast<Module*>(instance);
  Record* r = static_cast<Record*>(record);
  // Fields the caller had put in are dropped, while its type stays. If the kept record is type "A"
  // with key 1, a query with type "B" and key 9 comes back holding key 1 and the answer 3.
  r->keys = m->kept.keys;
  return r->type == m->kept.type ? 0 : 3;
}

// Always refuses, but leaves the kept fields in the record.
VYX_EXPORT uint32_t VyxLibRead(void* instance, void* record) {
  static_cast<Record*>(record)->keys = static_cast<Module*>(instance)->kept.keys;
  return 3;
}

VYX_EXPORT uint32_t VyxLibWrite(void* instance, void* record) {
  // The list in the module goes when the instance is deleted; the global keeps the latest record
  // from whichever instance wrote last.
  static_cast<Module*>(instance)->written.push_back(*static_cast<Record*>(record));
  g_lastWritten = *static_cast<Record*>(record);
  return 0;
}

VYX_EXPORT uint32_t VyxLibDo(void*, void*, void*) { return 0; }

VYX_EXPORT uint32_t VyxDataInitialize(const char* type, void** record) {
  Record* r = new Record;
  // A null type becomes an empty string, as a std::string must not be built from null. The record
  // belongs to the caller until VyxDataFinalize.
  r->type = type ? type : "";
  *record = r;
  ++g_records;
  return 0;
}

VYX_EXPORT void VyxDataFinalize(void* record) {
  delete static_cast<Record*>(record);
  // Drops even for a null record, so calls must pair with VyxDataInitialize for the count to mean
  // records alive.
  --g_records;
}

VYX_EXPORT uint32_t VyxDataSetType64(void* record, int32_t key, int64_t value) {
  Put(record, key, 1).i[0] = value;
  return 0;
}

VYX_EXPORT uint32_t VyxDataSetTypeColor(void* record, int32_t key, double c0, double c1, double c2, double c3,
                                        int32_t space) {
  Value& v = Put(record, key, 3);
  v.c[0] = c0, v.c[1] = c1, v.c[2] = c2, v.c[3] = c3;
  v.i[0] = space;
  return 0;
}

VYX_EXPORT uint32_t VyxDataSetTypePath(void* record, int32_t key, const char* text) {
  // Null is stored as empty text, so a later query answers 0 with an empty string, not 3.
  Put(record, key, 2).text[0] = text ? text : "";
  return 0;
}

VYX_EXPORT uint32_t VyxDataSetTypeRect(void* record, int32_t key, int32_t l, int32_t t, int32_t r, int32_t b) {
  Value& v = Put(record, key, 4);
  v.i[0] = l, v.i[1] = t, v.i[2] = r, v.i[3] = b;
  return 0;
}

VYX_EXPORT uint32_t VyxDataSetTypeTimeBase(void* record, int32_t key, int64_t scale, int64_t duration) {
  Value& v = Put(record, key, 5);
  v.i[0] = scale, v.i[1] = duration;
  return 0;
}

VYX_EXPORT uint32_t VyxDataSetTypeAudioBase(void* record, int32_t key, uint32_t rate, uint32_t size,
                                            uint32_t channels, uint32_t big, uint32_t isFloat, uint32_t inter) {
  Value& v = Put(record, key, 6);
  // Each unsigned 32-bit value fits in int64_t, so the casts in the query give back exactly what
  // was set.
  v.i[0] = rate, v.i[1] = size, v.i[2] = channels, v.i[3] = big, v.i[4] = isFloat, v.i[5] = inter;
  return 0;
}

VYX_EXPORT uint32_t VyxDataSetTypeMetadata(void* record, int32_t key, int32_t entry, const char* text) {
  // Checked before the map is touched, so a refused entry leaves no new key behind. The query
  // answers 3 for the same range error, not 8.
  if (entry < 0 || entry > 6) return 8;
  auto& keys = static_cast<Record*>(record)->keys;
  // The value is reused, so entries add up: setting entry 0 and then entry 3 leaves both.
  Value& v = keys[key];
  v.kind = 7;
  v.text[entry] = text ? text : "";
  return 0;
}

VYX_EXPORT uint32_t VyxDataQueryType64(void* record, int32_t key, int64_t* value) {
  Value* v = Find(record, key, 1);
  // On failure the caller's output is left as it was; the other typed queries do the same.
  if (!v) return 3;
  *value = v->i[0];
  return 0;
}

// The array queries refuse even keys that are set, and leave the buffers untouched.
VYX_EXPORT uint32_t VyxDataQueryType64N(void*, int32_t, int64_t*, uint32_t) { return 3; }
VYX_EXPORT uint32_t VyxDataQueryTypePathN(void*, int32_t, char*, int32_t, uint32_t) { return 3; }

VYX_EXPORT uint32_t VyxDataQueryTypeColor(void* record, int32_t key, double* c0, double* c1, double* c2, double* c3,
                                          int32_t* space) {
  Value* v = Find(record, key, 3);
  if (!v) return 3;
  *c0 = v->c[0], *c1 = v->c[1], *c2 = v->c[2], *c3 = v->c[3];
  *space = static_cast<int32_t>(v->i[0]);
  return 0;
}

VYX_EXPORT uint32_t VyxDataQueryTypePath(void* record, int32_t key, char* text, int32_t size) {
  Value* v = Find(record, key, 2);
  if (!v) return 3;
  CopyText(text, size, v->text[0]);
  return 0;
}

VYX_EXPORT uint32_t VyxDataQueryTypeRect(void* record, int32_t key, int32_t* l, int32_t* t, int32_t* r,
                                         int32_t* b) {
  Value* v = Find(record, key, 4);
  if (!v) return 3;
  *l = static_cast<int32_t>(v->i[0]), *t = static_cast<int32_t>(v->i[1]);
  *r = static_cast<int32_t>(v->i[2]), *b = static_cast<int32_t>(v->i[3]);
  return 0;
}

VYX_EXPORT uint32_t VyxDataQueryTypeTimeBase(void* record, int32_t key, int32_t* scale, int32_t* duration) {
  Value* v = Find(record, key, 5);
  if (!v) return 3;
  *scale = static_cast<int32_t>(v->i[0]);
  *duration = static_cast<int32_t>(v->i[1]);
  return 0;
}

VYX_EXPORT uint32_t VyxDataQueryTypeAudioBase(void* record, int32_t key, uint32_t* rate, uint32_t* size,
                                              uint32_t* channels, uint32_t* big, uint32_t* isFloat,
                                              uint32_t* inter) {
  Value* v = Find(record, key, 6);
  if (!v) return 3;
  *rate = static_cast<uint32_t>(v->i[0]), *size = static_cast<uint32_t>(v->i[1]);
  *channels = static_cast<uint32_t>(v->i[2]), *big = static_cast<uint32_t>(v->i[3]);
  *isFloat = static_cast<uint32_t>(v->i[4]), *inter = static_cast<uint32_t>(v->i[5]);
  return 0;
}

VYX_EXPORT uint32_t VyxDataQueryTypeMetadata(void* record, int32_t key, int32_t entry, char* text, int32_t size) {
  Value* v = Find(record, key, 7);
  // An entry that was not set under an existing metadata key still answers 0, with empty text.
  if (!v || entry < 0 || entry > 6) return 3;
  CopyText(text, size, v->text[entry]);
  return 0;
}

#endif
