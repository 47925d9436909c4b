// The typed record of the media framework: fields addressed by small integer
// keys through one SetType/QueryType pair per value kind, key 0 being the
// record's creation stamp, every key a class does not hold answering 3.
#pragma once

#include <vector>

#include "streamsbase.h"
#include "streamscolor.h"
#include "streamsmetadata.h"
#include "streamspath.h"
#include "streamsvyx.h"
#include "vyxaudiobase.h"

class StreamsData : public StreamsBase {
public:
  StreamsData();
  StreamsData(const StreamsData& other);
  ~StreamsData() override;
  // Copies the base part (id, flags), the stamp and the last result only.
  StreamsData& operator=(const StreamsData& other);

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;

  virtual StreamsErr SetType(int key, long long value);
  virtual StreamsErr SetType(int key, long long value, unsigned int index);
  virtual StreamsErr SetType(int key, float value, unsigned int index);
  virtual StreamsErr SetType(int key, StreamsPath& value, unsigned int index);
  virtual StreamsErr SetType(int key, StreamsColor value);
  virtual StreamsErr SetType(int key, VyxTimeBase value);
  virtual StreamsErr SetType(int key, VyxAudioBase value);
  virtual StreamsErr SetType(int key, StreamsPath& value);
  virtual StreamsErr SetType(int key, StreamsRect value);
  virtual StreamsErr SetType(int key, StreamsMetadata& value);
  virtual StreamsErr SetTypeDouble(int key, double& value);
  virtual StreamsErr QueryType(int key, long long& value);
  virtual StreamsErr QueryType(int key, long long& value, unsigned int index);
  virtual StreamsErr QueryType(int key, float& value, unsigned int index);
  virtual StreamsErr QueryType(int key, StreamsPath& value, unsigned int index);
  virtual StreamsErr QueryType(int key, StreamsColor& value);
  virtual StreamsErr QueryType(int key, StreamsPath& value);
  virtual StreamsErr QueryType(int key, StreamsRect& value);
  virtual StreamsErr QueryType(int key, VyxTimeBase& value);
  virtual StreamsErr QueryType(int key, VyxAudioBase& value);
  virtual StreamsErr QueryType(int key, StreamsMetadata& value);
  virtual StreamsErr QueryTypeDouble(int key, double& value);
  virtual StreamsErr CopyIntType(StreamsData* from, int key);
  virtual StreamsErr CopyType(StreamsData* from, int key);
  virtual StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key);
  virtual void CopyAllViaSetQuery(StreamsData* from, StreamsData* to);
  virtual void CopyPriorViaSetQuery(StreamsData* from, StreamsData* to);
  virtual int QueryInt(int key);
  virtual int32_t QueryInt32(int key);
  virtual StreamsErr AddData(StreamsData* child, bool keep);
  virtual StreamsData* QueryData(unsigned int index);
  virtual unsigned int QueryDataCount();
  virtual long long QueryFrameId();
  virtual long long Serialize(void* buffer, long long size);
  virtual long long Deserialize(void* buffer, long long size);
  virtual StreamsErr ResetAllTypes();
  virtual StreamsErr AddType(int key, long long amount);
  // Copies from one record into another of the same class; a record of
  // another class is refused with 3.
  virtual StreamsErr Copy(StreamsData& from, StreamsData& to);

  long long QueryInt64(int key);
  long long QueryInt64(int key, unsigned int index);
  void* QueryPointer(int key);
  bool QueryBool(int key);
  double QueryDouble(int key);
  float QueryFloat(int key);
  StreamsColor QueryColor(int key);
  VyxTimeBase QueryTimeBase(int key);
  VyxAudioBase QueryAudioBase(int key);
  StreamsPath QueryPath(int key);
  StreamsRect QueryRect(int key);
  StreamsMetadata QueryMetadata(int key);
  // Result code of the most recent convenience read.
  StreamsErr QueryLastResult() const { return m_lastResult; }

protected:
  // The record as the given class when it is one, else null.
  template <class T>
  static T* As(StreamsData& record) {
    return dynamic_cast<T*>(&record);
  }
  template <class T>
  static T* As(StreamsData* record) {
    return record ? dynamic_cast<T*>(record) : nullptr;
  }

  // The usual Copy of a record class: refuses records that are not both of
  // class T, else copies the stamp (when asked) and assigns.
  template <class T>
  static StreamsErr CopyRecord(StreamsData& from, StreamsData& to, bool stamp = true) {
    T* src = As<T>(from);
    T* dst = As<T>(to);
    if (src == nullptr || dst == nullptr) return 3;
    if (stamp) dst->m_stamp = src->m_stamp;
    if (src != dst) *dst = *src;
    return 0;
  }

  long long m_stamp;
  StreamsErr m_lastResult;
};

// An indexed table of a record: grows to index + 1 on a set, never beyond
// kMax entries; reads past the end answer 8.
template <class T>
class StreamsDataTable {
public:
  enum { kMax = 1024 };

  StreamsErr Set(unsigned int index, const T& value) {
    if (index >= kMax) return 8;
    if (index >= m_items.size()) m_items.resize(index + 1);
    m_items[index] = value;
    return 0;
  }
  StreamsErr Query(unsigned int index, T& value) const {
    if (index >= m_items.size()) return 8;
    value = m_items[index];
    return 0;
  }
  // Makes the table hold index + 1 entries when it is shorter.
  StreamsErr Reach(unsigned int index) {
    if (index >= kMax) return 8;
    if (index >= m_items.size()) m_items.resize(index + 1);
    return 0;
  }
  StreamsErr Resize(long long count) {
    if (count < 0 || count > kMax) return 8;
    m_items.resize(static_cast<size_t>(count));
    return 0;
  }
  unsigned int Count() const { return static_cast<unsigned int>(m_items.size()); }
  // Appends the other table's entries, as many as the cap leaves room for.
  void Append(const StreamsDataTable& other) {
    StreamsDataTable copy = other;  // the other table may be this one
    for (unsigned int i = 0; i < copy.Count() && m_items.size() < kMax; ++i) m_items.push_back(copy[i]);
  }
  T& operator[](unsigned int i) { return m_items[i]; }
  const T& operator[](unsigned int i) const { return m_items[i]; }
  void Clear() { m_items.clear(); }
  bool operator==(const StreamsDataTable& o) const { return m_items == o.m_items; }
  bool operator!=(const StreamsDataTable& o) const { return !(*this == o); }

private:
  std::vector<T> m_items;
};
