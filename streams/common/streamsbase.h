// Common root of the media framework's modules and records: the type-name id,
// the apply and verbose flags and the default answers of Query and Set.
#pragma once

#include <cstdint>

class StreamsData;

// Result code of every Query, Set, SetType, QueryType, Copy, Open, Read,
// Write and Do of records and modules. The values are used as numbers:
// 0 success, 3 not handled, 4 no room, 5 no I/O module connected, 6 no
// device, 7 device missing or failed, 8 value out of range, 13 no frame
// yet, 15 unchanged or nothing removed, 18 missing buffer.
typedef uint32_t StreamsErr;

class StreamsBase {
public:
  enum { kIdSize = 260 };

  StreamsBase();
  virtual ~StreamsBase();
  StreamsBase(const StreamsBase& other) = default;
  StreamsBase& operator=(const StreamsBase& other);

  // Copies the text into the id; a text of kIdSize characters or more is cut
  // to kIdSize - 1 characters.
  virtual void SetId(const char* id);
  virtual void QueryId(char* buffer, int length);
  virtual bool IsSameId(const char* id);
  virtual bool IsSameId(StreamsBase& other);
  virtual bool IsSameId(StreamsBase* other);
  virtual bool IsCompatibleType(const char* text);
  virtual bool Is64BitProgram();
  virtual bool IsBigEndianProgram();
  virtual bool IsLittleEndianProgram();
  virtual StreamsErr Query(StreamsData& data);
  virtual StreamsErr Set(StreamsData& data);
  virtual bool QueryVerbose();
  virtual void SetVerbose(bool verbose);
  virtual bool CheckApply(char* ignored);

  // Not virtual: the id as stored.
  const char* Id() const { return m_id; }
  void CheckErr(StreamsErr) {}

protected:
  char m_id[kIdSize];
  bool m_apply;
  bool m_verbose;
};
