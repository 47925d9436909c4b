// Media plug-ins: the loader that knows the plug-in entry points, the record
// that names a plug-in library, the record that stands for a plug-in-side
// record, and the module that stands for the plug-in's module.
#pragma once

#include <string>

#include "streamsdata.h"
#include "streamsdynlib.h"
#include "streamslib.h"
#include "streamsplugin.h"

// Key 1: the plug-in library's path.
class StreamsDataDynlib : public StreamsData {
public:
  enum Key {
    kLibraryPath = 1,
  };

  StreamsDataDynlib();
  StreamsDataDynlib(const StreamsDataDynlib& other);
  ~StreamsDataDynlib() override;
  StreamsDataDynlib& operator=(const StreamsDataDynlib& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Reset();

private:
  StreamsPath m_path;
};

class DynlibPlugin : public StreamsDynlib {
public:
  enum { kFunctionCount = 28 };

  DynlibPlugin();
  ~DynlibPlugin() override;

  using StreamsDynlib::Open;
  // Loads the library at the path and asks it for its id.
  virtual bool Open();
  virtual void SetPath(const char* path);
  void Close() override;
  bool QueryLoaded() const { return m_loaded; }
  const char* QueryPath() const { return m_path.c_str(); }

  // One wrapper per entry point; 3 when the library lacks it (the two
  // finalizers answer 0).
  uint32_t VyxLibGetId(char* id, int size);
  uint32_t VyxLibInitialize(void** instance);
  uint32_t VyxLibFinalize(void* instance);
  uint32_t VyxLibOpen(void* instance);
  uint32_t VyxLibClose(void* instance);
  uint32_t VyxLibSet(void* instance, void* record);
  uint32_t VyxLibQuery(void* instance, void* record);
  uint32_t VyxLibRead(void* instance, void* record);
  uint32_t VyxLibWrite(void* instance, void* record);
  uint32_t VyxLibDo(void* instance, void* in, void* out);
  uint32_t VyxDataInitialize(const char* type, void** record);
  uint32_t VyxDataFinalize(void* record);
  uint32_t VyxDataSetType64(void* record, int32_t key, int64_t value);
  uint32_t VyxDataSetTypeColor(void* record, int32_t key, double c0, double c1, double c2, double c3, int32_t space);
  uint32_t VyxDataSetTypePath(void* record, int32_t key, const char* text);
  uint32_t VyxDataSetTypeRect(void* record, int32_t key, int32_t left, int32_t top, int32_t right, int32_t bottom);
  uint32_t VyxDataSetTypeTimeBase(void* record, int32_t key, int64_t scale, int64_t duration);
  uint32_t VyxDataSetTypeAudioBase(void* record, int32_t key, uint32_t rate, uint32_t size, uint32_t channels,
                                   uint32_t bigEndian, uint32_t isFloat, uint32_t interleaved);
  uint32_t VyxDataSetTypeMetadata(void* record, int32_t key, int32_t entry, const char* text);
  uint32_t VyxDataQueryType64(void* record, int32_t key, int64_t* value);
  uint32_t VyxDataQueryType64N(void* record, int32_t key, int64_t* value, uint32_t index);
  uint32_t VyxDataQueryTypePathN(void* record, int32_t key, char* text, int32_t size, uint32_t index);
  uint32_t VyxDataQueryTypeColor(void* record, int32_t key, double* c0, double* c1, double* c2, double* c3,
                                 int32_t* space);
  uint32_t VyxDataQueryTypePath(void* record, int32_t key, char* text, int32_t size);
  uint32_t VyxDataQueryTypeRect(void* record, int32_t key, int32_t* left, int32_t* top, int32_t* right,
                                int32_t* bottom);
  uint32_t VyxDataQueryTypeTimeBase(void* record, int32_t key, int32_t* scale, int32_t* duration);
  uint32_t VyxDataQueryTypeAudioBase(void* record, int32_t key, uint32_t* rate, uint32_t* size, uint32_t* channels,
                                     uint32_t* bigEndian, uint32_t* isFloat, uint32_t* interleaved);
  uint32_t VyxDataQueryTypeMetadata(void* record, int32_t key, int32_t entry, char* text, int32_t size);

  static const char* const kNames[kFunctionCount];

private:
  template <class Fn>
  Fn Func(int index) {
    return reinterpret_cast<Fn>(GetFunc(index));
  }

  bool m_loaded;
  std::string m_path;
  std::string m_fileName;
  StreamsDynlibCandidate m_row;
};

// Each typed field access becomes one interface call on the plug-in record.
class StreamsDataDynlibGlue : public StreamsData {
public:
  StreamsDataDynlibGlue(DynlibPlugin* loader, void* record, const char* type);
  ~StreamsDataDynlibGlue() override;

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, StreamsColor value) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr SetType(int key, VyxAudioBase value) override;
  StreamsErr SetType(int key, StreamsPath& value) override;
  StreamsErr SetType(int key, StreamsRect value) override;
  StreamsErr SetType(int key, StreamsMetadata& value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, StreamsColor& value) override;
  StreamsErr QueryType(int key, StreamsRect& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr QueryType(int key, VyxAudioBase& value) override;
  StreamsErr QueryType(int key, StreamsMetadata& value) override;

private:
  DynlibPlugin* m_loader;
  void* m_record;
};

// Stands for the plug-in's module; its id becomes the plug-in's id once
// connected.
class StreamsLibDynlib : public StreamsLib {
public:
  StreamsLibDynlib();
  ~StreamsLibDynlib() override;

  using StreamsLib::Connect;
  using StreamsLib::Disconnect;
  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;
  // Loads the library named by the settings record and makes an instance.
  virtual StreamsErr Connect();
  // Finalises the instance.
  virtual StreamsErr Disconnect();

  bool QueryConnected() const { return m_connected; }

private:
  enum Pass { kSet, kQuery, kRead, kWrite };
  StreamsErr Pass(StreamsData& data, enum Pass pass);
  // Unloads the library and forgets the instance.
  void Release();

  DynlibPlugin* m_loader;
  void* m_instance;
  StreamsDataDynlib m_settings;
  bool m_connected;
};
