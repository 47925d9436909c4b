#include "streamsdynlibplugin.h"

#include <cstring>

#include "streamscolor.h"
#include "streamsmetadata.h"

// ---------------------------------------------------------------------------

StreamsDataDynlib::StreamsDataDynlib() { SetId("StreamsDataDynlib"); }
StreamsDataDynlib::StreamsDataDynlib(const StreamsDataDynlib& other) : StreamsData(other), m_path(other.m_path) {}
StreamsDataDynlib::~StreamsDataDynlib() {}

StreamsDataDynlib& StreamsDataDynlib::operator=(const StreamsDataDynlib& other) {
  StreamsData::operator=(other);
  m_path = other.m_path;
  return *this;
}

StreamsErr StreamsDataDynlib::SetType(int key, StreamsPath& value) {
  if (key != 1) return StreamsData::SetType(key, value);
  m_path = value;
  return 0;
}

StreamsErr StreamsDataDynlib::QueryType(int key, StreamsPath& value) {
  if (key != 1) return StreamsData::QueryType(key, value);
  value = m_path;
  return 0;
}

StreamsErr StreamsDataDynlib::Copy(StreamsData& from, StreamsData& to) {
  return CopyRecord<StreamsDataDynlib>(from, to);
}

void StreamsDataDynlib::Reset() {
  m_path.Reset();
  SetId("StreamsDataDynlib");
}

// ---------------------------------------------------------------------------

const char* const DynlibPlugin::kNames[kFunctionCount] = {
    "VyxLibGetId",           "VyxLibInitialize",         "VyxLibFinalize",           "VyxLibOpen",
    "VyxLibClose",           "VyxLibSet",                "VyxLibQuery",              "VyxLibRead",
    "VyxLibWrite",           "VyxLibDo",                 "VyxDataInitialize",        "VyxDataFinalize",
    "VyxDataSetType64",      "VyxDataSetTypeColor",      "VyxDataSetTypePath",       "VyxDataSetTypeRect",
    "VyxDataSetTypeTimeBase", "VyxDataSetTypeAudioBase", "VyxDataSetTypeMetadata",   "VyxDataQueryType64",
    "VyxDataQueryType64N",   "VyxDataQueryTypePathN",    "VyxDataQueryTypeColor",    "VyxDataQueryTypePath",
    "VyxDataQueryTypeRect",  "VyxDataQueryTypeTimeBase", "VyxDataQueryTypeAudioBase", "VyxDataQueryTypeMetadata",
};

DynlibPlugin::DynlibPlugin() : m_loaded(false), m_row{0, "", ""} {
  m_names = kNames;
  m_nameCount = kFunctionCount;
}

DynlibPlugin::~DynlibPlugin() { DynlibPlugin::Close(); }

void DynlibPlugin::SetPath(const char* path) {
  if (path) m_path.assign(path, strnlen(path, kMaxPath));
}

bool DynlibPlugin::Open() {
  m_row = StreamsDynlibCandidate{0, m_path.c_str(), m_fileName.c_str()};
  m_candidates = &m_row;
  m_candidateCount = 1;
  if (!StreamsDynlib::Open(0)) return false;
  char id[kVyxPluginIdSize] = {};
  if (VyxLibGetId(id, sizeof id) != 0) return false;
  m_loaded = true;
  return true;
}

void DynlibPlugin::Close() {
  m_loaded = false;
  StreamsDynlib::Close();
}

#define VYX_FORWARD(index, Fn, ...)      \
  if (Fn f = Func<Fn>(index)) return f(__VA_ARGS__); \
  return 3;

uint32_t DynlibPlugin::VyxLibGetId(char* id, int size) { VYX_FORWARD(0, VyxLibGetIdFn, id, size) }
uint32_t DynlibPlugin::VyxLibInitialize(void** instance) { VYX_FORWARD(1, VyxLibInitializeFn, instance) }
uint32_t DynlibPlugin::VyxLibFinalize(void* instance) {
  if (VyxLibFinalizeFn f = Func<VyxLibFinalizeFn>(2)) f(instance);
  return 0;
}
uint32_t DynlibPlugin::VyxLibOpen(void* instance) { VYX_FORWARD(3, VyxLibOpenFn, instance) }
uint32_t DynlibPlugin::VyxLibClose(void* instance) { VYX_FORWARD(4, VyxLibCloseFn, instance) }
uint32_t DynlibPlugin::VyxLibSet(void* instance, void* record) { VYX_FORWARD(5, VyxLibRecordFn, instance, record) }
uint32_t DynlibPlugin::VyxLibQuery(void* instance, void* record) { VYX_FORWARD(6, VyxLibRecordFn, instance, record) }
uint32_t DynlibPlugin::VyxLibRead(void* instance, void* record) { VYX_FORWARD(7, VyxLibRecordFn, instance, record) }
uint32_t DynlibPlugin::VyxLibWrite(void* instance, void* record) { VYX_FORWARD(8, VyxLibRecordFn, instance, record) }
uint32_t DynlibPlugin::VyxLibDo(void* instance, void* in, void* out) { VYX_FORWARD(9, VyxLibDoFn, instance, in, out) }
uint32_t DynlibPlugin::VyxDataInitialize(const char* type, void** record) {
  VYX_FORWARD(10, VyxDataInitializeFn, type, record)
}
uint32_t DynlibPlugin::VyxDataFinalize(void* record) {
  if (VyxDataFinalizeFn f = Func<VyxDataFinalizeFn>(11)) f(record);
  return 0;
}
uint32_t DynlibPlugin::VyxDataSetType64(void* record, int32_t key, int64_t value) {
  VYX_FORWARD(12, VyxDataSetType64Fn, record, key, value)
}
uint32_t DynlibPlugin::VyxDataSetTypeColor(void* record, int32_t key, double c0, double c1, double c2, double c3,
                                           int32_t space) {
  VYX_FORWARD(13, VyxDataSetTypeColorFn, record, key, c0, c1, c2, c3, space)
}
uint32_t DynlibPlugin::VyxDataSetTypePath(void* record, int32_t key, const char* text) {
  VYX_FORWARD(14, VyxDataSetTypePathFn, record, key, text)
}
uint32_t DynlibPlugin::VyxDataSetTypeRect(void* record, int32_t key, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom) {
  VYX_FORWARD(15, VyxDataSetTypeRectFn, record, key, left, top, right, bottom)
}
uint32_t DynlibPlugin::VyxDataSetTypeTimeBase(void* record, int32_t key, int64_t scale, int64_t duration) {
  VYX_FORWARD(16, VyxDataSetTypeTimeBaseFn, record, key, scale, duration)
}
uint32_t DynlibPlugin::VyxDataSetTypeAudioBase(void* record, int32_t key, uint32_t rate, uint32_t size,
                                               uint32_t channels, uint32_t bigEndian, uint32_t isFloat,
                                               uint32_t interleaved) {
  VYX_FORWARD(17, VyxDataSetTypeAudioBaseFn, record, key, rate, size, channels, bigEndian, isFloat, interleaved)
}
uint32_t DynlibPlugin::VyxDataSetTypeMetadata(void* record, int32_t key, int32_t entry, const char* text) {
  VYX_FORWARD(18, VyxDataSetTypeMetadataFn, record, key, entry, text)
}
uint32_t DynlibPlugin::VyxDataQueryType64(void* record, int32_t key, int64_t* value) {
  VYX_FORWARD(19, VyxDataQueryType64Fn, record, key, value)
}
uint32_t DynlibPlugin::VyxDataQueryType64N(void* record, int32_t key, int64_t* value, uint32_t index) {
  VYX_FORWARD(20, VyxDataQueryType64NFn, record, key, value, index)
}
uint32_t DynlibPlugin::VyxDataQueryTypePathN(void* record, int32_t key, char* text, int32_t size, uint32_t index) {
  VYX_FORWARD(21, VyxDataQueryTypePathNFn, record, key, text, size, index)
}
uint32_t DynlibPlugin::VyxDataQueryTypeColor(void* record, int32_t key, double* c0, double* c1, double* c2,
                                             double* c3, int32_t* space) {
  VYX_FORWARD(22, VyxDataQueryTypeColorFn, record, key, c0, c1, c2, c3, space)
}
uint32_t DynlibPlugin::VyxDataQueryTypePath(void* record, int32_t key, char* text, int32_t size) {
  VYX_FORWARD(23, VyxDataQueryTypePathFn, record, key, text, size)
}
uint32_t DynlibPlugin::VyxDataQueryTypeRect(void* record, int32_t key, int32_t* left, int32_t* top, int32_t* right,
                                            int32_t* bottom) {
  VYX_FORWARD(24, VyxDataQueryTypeRectFn, record, key, left, top, right, bottom)
}
uint32_t DynlibPlugin::VyxDataQueryTypeTimeBase(void* record, int32_t key, int32_t* scale, int32_t* duration) {
  VYX_FORWARD(25, VyxDataQueryTypeTimeBaseFn, record, key, scale, duration)
}
uint32_t DynlibPlugin::VyxDataQueryTypeAudioBase(void* record, int32_t key, uint32_t* rate, uint32_t* size,
                                                 uint32_t* channels, uint32_t* bigEndian, uint32_t* isFloat,
                                                 uint32_t* interleaved) {
  VYX_FORWARD(26, VyxDataQueryTypeAudioBaseFn, record, key, rate, size, channels, bigEndian, isFloat, interleaved)
}
uint32_t DynlibPlugin::VyxDataQueryTypeMetadata(void* record, int32_t key, int32_t entry, char* text, int32_t size) {
  VYX_FORWARD(27, VyxDataQueryTypeMetadataFn, record, key, entry, text, size)
}

#undef VYX_FORWARD

// ---------------------------------------------------------------------------

namespace {

// Narrow text of a path, cut to what the interface carries.
std::string Narrow(const StreamsPath& path) {
  char text[kVyxPluginTextSize];
  if (!path.Query(text, sizeof text)) {
    std::string s = path.QueryString();
    if (s.size() >= sizeof text) s.resize(sizeof text - 1);
    return s;
  }
  return text;
}

}  // namespace

StreamsDataDynlibGlue::StreamsDataDynlibGlue(DynlibPlugin* loader, void* record, const char* type)
    : m_loader(loader), m_record(record) {
  SetId(type ? type : "");
}

StreamsDataDynlibGlue::~StreamsDataDynlibGlue() {}

StreamsErr StreamsDataDynlibGlue::SetType(int key, long long value) {
  return m_loader->VyxDataSetType64(m_record, key, value);
}

StreamsErr StreamsDataDynlibGlue::SetType(int key, StreamsColor value) {
  double c0, c1, c2, c3;
  value.Query(c0, c1, c2, c3, static_cast<StreamsColorSpace>(0));
  return m_loader->VyxDataSetTypeColor(m_record, key, c0, c1, c2, c3, 0);
}

StreamsErr StreamsDataDynlibGlue::SetType(int key, VyxTimeBase value) {
  return m_loader->VyxDataSetTypeTimeBase(m_record, key, value.GetFrameTimeScale(), value.GetFrameDuration());
}

StreamsErr StreamsDataDynlibGlue::SetType(int key, VyxAudioBase value) {
  return m_loader->VyxDataSetTypeAudioBase(m_record, key, value.GetRate(), value.GetSize(), value.GetChannelCount(),
                                           value.GetBigEndian(), value.GetFloat(), value.GetInterleaved());
}

StreamsErr StreamsDataDynlibGlue::SetType(int key, StreamsPath& value) {
  return m_loader->VyxDataSetTypePath(m_record, key, Narrow(value).c_str());
}

StreamsErr StreamsDataDynlibGlue::SetType(int key, StreamsRect value) {
  int l, t, r, b;
  value.Query(l, t, r, b);
  return m_loader->VyxDataSetTypeRect(m_record, key, l, t, r, b);
}

StreamsErr StreamsDataDynlibGlue::SetType(int key, StreamsMetadata& value) {
  StreamsErr last = 0;
  for (int entry = 0; entry < 7; ++entry) {
    std::string text = value.QueryString(static_cast<StreamsMetadataString>(entry));
    if (text.size() >= kVyxPluginTextSize) text.resize(kVyxPluginTextSize - 1);
    StreamsErr r = m_loader->VyxDataSetTypeMetadata(m_record, key, entry, text.c_str());
    if (r != 0) last = r;
  }
  return last;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, long long& value) {
  int64_t v = 0;
  StreamsErr r = m_loader->VyxDataQueryType64(m_record, key, &v);
  if (r == 0) value = v;
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, long long& value, unsigned int index) {
  int64_t v = 0;
  StreamsErr r = m_loader->VyxDataQueryType64N(m_record, key, &v, index);
  if (r == 0) value = v;
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, StreamsPath& value, unsigned int index) {
  char text[kVyxPluginTextSize] = {};
  StreamsErr r = m_loader->VyxDataQueryTypePathN(m_record, key, text, sizeof text, index);
  text[sizeof text - 1] = 0;
  if (r == 0) value.Set(text);
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, StreamsPath& value) {
  char text[kVyxPluginTextSize] = {};
  StreamsErr r = m_loader->VyxDataQueryTypePath(m_record, key, text, sizeof text);
  text[sizeof text - 1] = 0;
  if (r == 0) value.Set(text);
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, StreamsColor& value) {
  double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  int32_t space = 0;
  StreamsErr r = m_loader->VyxDataQueryTypeColor(m_record, key, &c0, &c1, &c2, &c3, &space);
  if (r == 0) {
    if (space < 0 || space >= kStreamsColorSpaceCount) space = 0;
    value.Set(c0, c1, c2, c3, static_cast<StreamsColorSpace>(space));
  }
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, StreamsRect& value) {
  int32_t l = 0, t = 0, rr = 0, b = 0;
  StreamsErr r = m_loader->VyxDataQueryTypeRect(m_record, key, &l, &t, &rr, &b);
  if (r == 0) value.Set(l, t, rr, b);
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, VyxTimeBase& value) {
  int32_t scale = 0, duration = 0;
  StreamsErr r = m_loader->VyxDataQueryTypeTimeBase(m_record, key, &scale, &duration);
  if (r == 0) value.SetFrameRate(scale, duration);
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, VyxAudioBase& value) {
  uint32_t v[6] = {};
  StreamsErr r = m_loader->VyxDataQueryTypeAudioBase(m_record, key, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  if (r == 0) {
    value.SetRate(v[0]);
    value.SetSize(v[1]);
    value.SetChannelCount(v[2]);
    value.SetBigEndian(v[3]);
    value.SetFloat(v[4]);
    value.SetInterleaved(v[5]);
  }
  return r;
}

StreamsErr StreamsDataDynlibGlue::QueryType(int key, StreamsMetadata& value) {
  StreamsErr last = 0;
  for (int entry = 0; entry < 7; ++entry) {
    char text[kVyxPluginTextSize] = {};
    StreamsErr r = m_loader->VyxDataQueryTypeMetadata(m_record, key, entry, text, sizeof text);
    text[sizeof text - 1] = 0;
    if (r == 0)
      value.Set(text, static_cast<StreamsMetadataString>(entry));
    else
      last = r;
  }
  return last;
}

// ---------------------------------------------------------------------------

StreamsLibDynlib::StreamsLibDynlib() : m_loader(nullptr), m_instance(nullptr), m_connected(false) {
  SetId("StreamsLibDynlib");
}

StreamsLibDynlib::~StreamsLibDynlib() {
  Disconnect();
  delete m_loader;
  m_loader = nullptr;
}

StreamsErr StreamsLibDynlib::Connect() {
  if (m_connected) return 0;
  std::string path = Narrow(m_settings.QueryPath(StreamsDataDynlib::kLibraryPath));
  if (m_loader == nullptr) m_loader = new DynlibPlugin;
  m_loader->SetPath(path.c_str());
  if (!m_loader->Open()) {
    Release();
    return 3;
  }
  char id[kVyxPluginIdSize] = {};
  StreamsErr r = m_loader->VyxLibGetId(id, sizeof id);
  if (r != 0) {
    Release();
    return r;
  }
  id[sizeof id - 1] = 0;
  m_instance = nullptr;
  r = m_loader->VyxLibInitialize(&m_instance);
  if (r != 0 || m_instance == nullptr) {
    // A plug-in that made no instance has nothing to work on.
    m_instance = nullptr;
    Release();
    return r != 0 ? r : 3;
  }
  SetId(id);
  m_connected = true;
  return 0;
}

void StreamsLibDynlib::Release() {
  delete m_loader;
  m_loader = nullptr;
  m_instance = nullptr;
  m_connected = false;
}

StreamsErr StreamsLibDynlib::Disconnect() {
  if (!m_connected || m_loader == nullptr) return 3;
  StreamsErr r = m_loader->VyxLibFinalize(m_instance);
  m_instance = nullptr;
  m_connected = false;
  return r;
}

StreamsErr StreamsLibDynlib::Open() {
  StreamsErr r = StreamsLib::Open();
  if (r != 0) return r;
  r = Connect();
  if (r != 0) return r;
  return m_loader->VyxLibOpen(m_instance);
}

StreamsErr StreamsLibDynlib::Close() {
  Disconnect();
  Release();
  StreamsLib::Close();
  return 0;
}

StreamsErr StreamsLibDynlib::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataDynlib")) {
    StreamsErr r = m_settings.Set(data);
    return r != 0 ? r : Connect();
  }
  return Pass(data, kSet);
}

StreamsErr StreamsLibDynlib::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataDynlib")) return m_settings.Query(data);
  return Pass(data, kQuery);
}

StreamsErr StreamsLibDynlib::Read(StreamsData& data) { return Pass(data, kRead); }
StreamsErr StreamsLibDynlib::Write(StreamsData& data) { return Pass(data, kWrite); }
StreamsErr StreamsLibDynlib::Do(StreamsData&, StreamsData&) { return 3; }

StreamsErr StreamsLibDynlib::Pass(StreamsData& data, enum Pass pass) {
  StreamsErr r = Connect();
  if (r != 0) return r;
  char type[kVyxPluginIdSize] = {};
  data.QueryId(type, sizeof type);
  void* handle = nullptr;
  r = m_loader->VyxDataInitialize(type, &handle);
  if (r != 0) return r;
  if (handle == nullptr) return 0;
  StreamsDataDynlibGlue glue(m_loader, handle, type);
  if (pass == kSet || pass == kWrite)
    data.CopyAllViaSetQuery(&data, &glue);
  else
    data.CopyPriorViaSetQuery(&data, &glue);
  switch (pass) {
    case kSet: r = m_loader->VyxLibSet(m_instance, handle); break;
    case kQuery: r = m_loader->VyxLibQuery(m_instance, handle); break;
    case kRead: r = m_loader->VyxLibRead(m_instance, handle); break;
    case kWrite: r = m_loader->VyxLibWrite(m_instance, handle); break;
  }
  if ((pass == kQuery && r == 0) || pass == kRead) data.CopyAllViaSetQuery(&glue, &data);
  m_loader->VyxDataFinalize(handle);
  return r;
}
