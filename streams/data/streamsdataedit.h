// Deck edits: the settings of one tape operation and its progress report;
// the edit list with its title pairs, and the registry of edit-list formats.
#pragma once

#include "streamsdata.h"

// Holds the values behind one StreamsDataEdit, which reaches them through m_state. The
// initialisers are what a fresh record starts with, for example a preroll of 5 and an offset of
// 5.0, so a caller needs to set just what differs.
class StreamsDataEditState {
public:
  long long preroll = 5;
  double offset = 5.0;
  bool flag2 = false;
  bool flag11 = false;
  long long operation = 0;
  bool flag4 = true;
  int32_t rateCode = 0;
  bool dropFrame = false;
  bool flag7 = false;
  StreamsPath clipPath;
  StreamsPath extension;
  bool useEventFlags = false;
  StreamsDataTable<bool> eventFlags;
  // Four consecutive keys share this array, so its size is tied to the span from kEditValue1 (15)
  // to kTrackBits (18).
  long long values[4] = {0, 0, 0, 0};  // keys 15 to 18
  bool stopOnDrop = false;
};

// A settings record addressed by number: the caller passes a key, and the type of the value
// selects the overload. The class holds its state through a raw pointer, so it declares its own
// copy constructor, assignment and destructor; generated copies would leave two records sharing
// one state.
class StreamsDataEdit : public StreamsData {
public:
  // These numbers are passed as plain ints, so the compiler can't tell a key of this class from a
  // key of another record. Number 14 here is an event flag, while in StreamsDataEdl it is a
  // mark-in text.
  enum Key {
    kPreroll = 1,
    kFlag2 = 2,
    kOperation = 3,
    kEditFlag = 4,
    kFrameRateCode = 5,
    kDropFrame = 6,
    kFlag7 = 7,
    kClipPath = 8,
    kExtension = 9,
    kTimecodeOffset = 10,
    kTimecodeSource = 11,
    kUseEventFlags = 12,
    kEventFlagCount = 13,
    kEventFlag = 14,
    kEditValue1 = 15,
    kEditValue2 = 16,
    kEditValue3 = 17,
    kTrackBits = 18,
    kStopOnDrop = 19,
    kTimeBase = 20,
  };

  StreamsDataEdit();
  StreamsDataEdit(const StreamsDataEdit& other);
  ~StreamsDataEdit() override;
  StreamsDataEdit& operator=(const StreamsDataEdit& other);
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  using StreamsData::SetTypeDouble;
  // The using-declarations above are needed because an override named SetType or QueryType hides
  // all base overloads of that name. Without them, a call with a type not listed here would fail
  // to compile or convert to a wrong overload.
  StreamsErr SetType(int key, long long value) override;
  // The indexed forms address one element of a table, whereas the forms without an index address a
  // single value.
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, StreamsPath& value) override;
  StreamsErr SetTypeDouble(int key, double& value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr QueryTypeDouble(int key, double& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // Takes the number by value, so a literal such as 5.0 can be passed; the double& overload can't
  // bind to a temporary.
  virtual StreamsErr SetTypeDouble(int key, double value);

private:
  StreamsDataEditState* m_state;
};

// Couples a number and a text at one position of the status table, so both are stored and compared
// as a unit.
struct editStatusEntry {
  long long value = 0;
  StreamsPath text;
  // Both members must match: entries (3, "a") and (4, "a") are different.
  bool operator==(const editStatusEntry& o) const { return value == o.value && text == o.text; }
};

class StreamsDataEditStatusState {
public:
  StreamsPath text;
  long long unreached = 0;
  // Starts at -1 rather than 0, because 0 is also the index of the first element in a table.
  long long current = -1;
  StreamsDataTable<editStatusEntry> entries;
};

// Progress record with one overall text, under key 0, and a table of entries. kEntryValue and
// kEntryText with the same index name two halves of one entry. Equality operators are declared so
// that callers can compare two reports.
class StreamsDataEditStatus : public StreamsData {
public:
  enum Key {
    kStatusText = 0,
    kEntryValue = 1,
    kEntryText = 2,
    kCurrentEvent = 3,
    kEntryCount = 4,
  };

  StreamsDataEditStatus();
  StreamsDataEditStatus(int key, long long value);
  StreamsDataEditStatus(int key1, long long value1, int key2, long long value2);
  StreamsDataEditStatus(const StreamsDataEditStatus& other);
  ~StreamsDataEditStatus() override;
  StreamsDataEditStatus& operator=(const StreamsDataEditStatus& other);
  bool operator==(const StreamsDataEditStatus& other) const;
  bool operator!=(const StreamsDataEditStatus& other) const;

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  // Texts come in two forms: this one takes an index for the text of an entry, and the next one
  // takes none, which fits the overall text.
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // Key 0: the overall status text.
  virtual StreamsErr SetType(int key, StreamsPath value);
  virtual void Reset();
  virtual StreamsErr ResizeIfNeeded(int key, unsigned int index);
  virtual StreamsErr BoundsCheck(int key, unsigned int index);

private:
  // A raw pointer, so a member-wise copy would duplicate the address and not the contents.
  StreamsDataEditStatusState* m_state;
};

// One event of the edit list. Its keys are mostly texts kept in one array, with the three numeric
// keys 13, 16 and 19 in fields of their own.
class cmdEntry {
public:
  // Declaring the destructor stops the compiler from generating move operations, so moving an
  // entry falls back to copying it with all 14 paths.
  virtual ~cmdEntry() {}
  // The text keys have gaps, so key minus 3 gives the slot just up to key 12. Counted in the order
  // listed, key 12 is slot 9, key 14 is slot 10, key 15 is slot 11, key 17 is slot 12 and key 18
  // is slot 13.
  StreamsPath texts[14];  // keys 3 to 12, 14, 15, 17, 18
  long long tracks = 0;   // key 13
  int32_t rateCode = 0;   // key 16
  bool skip = false;      // key 19
};

// A title pair; keys 21 and 22 with the same index belong together.
class cmdInfo {
public:
  virtual ~cmdInfo() {}
  StreamsPath name;   // key 21
  StreamsPath value;  // key 22
};

// The two tables have separate lengths, so an index that is valid for events says nothing about
// titles.
class StreamsDataEdlState {
public:
  long long listValue = 0;
  StreamsDataTable<cmdEntry> events;
  StreamsDataTable<cmdInfo> titles;
};

// An edit list whose indexed keys fall into two groups: 3 to 19 count along the events, 21 and 22
// along the titles. The same index therefore means a different row depending on the key that comes
// with it.
class StreamsDataEdl : public StreamsData {
public:
  enum Key {
    kListValue = 1,
    kEventCount = 2,
    kEventNumber = 3,
    kClipName = 4,
    kName = 5,
    kComments = 6,
    kTake = 7,
    kScene = 8,
    kTape = 9,
    kInTimecode = 10,
    kOutTimecode = 11,
    kDuration = 12,
    kTrackBits = 13,
    kMarkIn = 14,
    kMarkOut = 15,
    kFrameRateCode = 16,
    kFolder = 17,
    kText18 = 18,
    kSkip = 19,
    kTitleCount = 20,
    kTitleName = 21,
    kTitleValue = 22,
  };

  StreamsDataEdl();
  StreamsDataEdl(int key, long long value);
  StreamsDataEdl(const StreamsDataEdl& other);
  ~StreamsDataEdl() override;
  StreamsDataEdl& operator=(const StreamsDataEdl& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  // The text is taken by non-const reference, so the caller needs a named StreamsPath and can't
  // pass a temporary.
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Reset();
  virtual StreamsErr ResizeIfNeeded(int key, unsigned int index);
  virtual StreamsErr BoundsCheck(int key, unsigned int index);

private:
  StreamsDataEdlState* m_state;
};

// One row of the registry: two texts and two numbers describing a single format, all found under
// the same index.
class extEdlEntry {
public:
  virtual ~extEdlEntry() {}
  StreamsPath extension;    // key 1
  StreamsPath description;  // key 2
  long long row = 0;        // key 3
  long long kind = 0;       // key 4
};

class StreamsDataEdlFeaturesState {
public:
  StreamsDataTable<extEdlEntry> rows;
};

// A registry of formats, one table row per format. Apart from kRowCount, which describes the table
// as a whole, the keys match fields of a row and so need an index.
class StreamsDataEdlFeatures : public StreamsData {
public:
  enum Key {
    kExtension = 1,
    kDescription = 2,
    kReaderRow = 3,
    kBatchKind = 4,
    kRowCount = 5,
  };

  StreamsDataEdlFeatures();
  StreamsDataEdlFeatures(int key, long long value);
  StreamsDataEdlFeatures(int key1, long long value1, int key2, long long value2);
  StreamsDataEdlFeatures(const StreamsDataEdlFeatures& other);
  ~StreamsDataEdlFeatures() override;
  StreamsDataEdlFeatures& operator=(const StreamsDataEdlFeatures& other);
  StreamsDataEdlFeatures& operator+=(const StreamsDataEdlFeatures& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  // No SetType without an index is overridden here, so a number set that way goes to the base
  // class, although QueryType is overridden both with and without one.
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Reset();
  virtual StreamsErr ResizeIfNeeded(int key, unsigned int index);
  virtual StreamsErr BoundsCheck(int key, unsigned int index);

private:
  StreamsDataEdlFeaturesState* m_state;
};
