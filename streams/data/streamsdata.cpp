/*
 * Implements a keyed data object that holds a single value, a 64-bit stamp under key 0, and
 * refuses other keys and value types. Functions returning StreamsErr give 0 for success and 3 for
 * a refusal. The getters that return a value directly go through a QueryType overload and leave
 * its result in m_lastResult, so a caller has to look there, before the next getter call, to tell
 * a refusal from a real zero. Copying between objects moves the stamp, either directly or through
 * a query and set pair.
 */
#include "streamsdata.h"

StreamsData::StreamsData() : m_stamp(static_cast<long long>(VyxTime::GetSystemCounter())), m_lastResult(0) {
  SetId("StreamsData");
}

StreamsData::StreamsData(const StreamsData& other) : StreamsBase(other), m_stamp(other.m_stamp), m_lastResult(other.m_lastResult) {}

StreamsData::~StreamsData() {}

StreamsData& StreamsData::operator=(const StreamsData& other) {
  if (this != &other) {
    StreamsBase::operator=(other);
    m_stamp = other.m_stamp;
    m_lastResult = other.m_lastResult;
  }
  return *this;
}

// Copies out of this object into data; Set below copies the other way. With differing ids both
// return 3 and change nothing.
StreamsErr StreamsData::Query(StreamsData& data) {
  if (!IsSameId(data)) return 3;
  return Copy(*this, data);
}

StreamsErr StreamsData::Set(StreamsData& data) {
  if (!IsSameId(data)) return 3;
  return Copy(data, *this);
}

StreamsErr StreamsData::SetType(int key, long long value) {
  if (key != 0) return 3;
  m_stamp = value;
  return 0;
}

// These overloads refuse every key, 0 included, since the stamp can be set only through the plain
// long long form.
StreamsErr StreamsData::SetType(int, long long, unsigned int) { return 3; }
StreamsErr StreamsData::SetType(int, float, unsigned int) { return 3; }
StreamsErr StreamsData::SetType(int, StreamsPath&, unsigned int) { return 3; }
StreamsErr StreamsData::SetType(int, StreamsColor) { return 3; }
StreamsErr StreamsData::SetType(int, VyxTimeBase) { return 3; }
StreamsErr StreamsData::SetType(int, VyxAudioBase) { return 3; }
StreamsErr StreamsData::SetType(int, StreamsPath&) { return 3; }
StreamsErr StreamsData::SetType(int, StreamsRect) { return 3; }
StreamsErr StreamsData::SetType(int, StreamsMetadata&) { return 3; }
StreamsErr StreamsData::SetTypeDouble(int, double&) { return 3; }

StreamsErr StreamsData::QueryType(int key, long long& value) {
  if (key != 0) return 3;
  value = m_stamp;
  return 0;
}

// The refusing queries leave their output argument untouched, so the getters further down return
// whatever they initialised it to.
StreamsErr StreamsData::QueryType(int, long long&, unsigned int) { return 3; }
StreamsErr StreamsData::QueryType(int, float&, unsigned int) { return 3; }
StreamsErr StreamsData::QueryType(int, StreamsPath&, unsigned int) { return 3; }
StreamsErr StreamsData::QueryType(int, StreamsColor&) { return 3; }
StreamsErr StreamsData::QueryType(int, StreamsPath&) { return 3; }
StreamsErr StreamsData::QueryType(int, StreamsRect&) { return 3; }
StreamsErr StreamsData::QueryType(int, VyxTimeBase&) { return 3; }
StreamsErr StreamsData::QueryType(int, VyxAudioBase&) { return 3; }
StreamsErr StreamsData::QueryType(int, StreamsMetadata&) { return 3; }
StreamsErr StreamsData::QueryTypeDouble(int, double&) { return 3; }

StreamsErr StreamsData::CopyIntType(StreamsData* from, int key) {
  if (from == nullptr) return 3;
  return CopyType(from, key);
}

StreamsErr StreamsData::CopyType(StreamsData* from, int key) { return CopyTypeViaSetQuery(from, this, key); }

StreamsErr StreamsData::CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) {
  if (from == nullptr || to == nullptr || key != 0) return 3;
  // Reading through QueryInt64 also updates m_lastResult of the source object, so copying is not
  // free of side effects on from.
  return to->SetType(0, from->QueryInt64(0));
}

void StreamsData::CopyAllViaSetQuery(StreamsData* from, StreamsData* to) { StreamsData::CopyTypeViaSetQuery(from, to, 0); }

void StreamsData::CopyPriorViaSetQuery(StreamsData*, StreamsData*) {}

// Keeps the low 32 bits: 0x100000005 becomes 5. Passing through unsigned types makes the cut
// modular before the final cast to a signed type.
int StreamsData::QueryInt(int key) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(QueryInt64(key)))); }

int32_t StreamsData::QueryInt32(int key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(QueryInt64(key))));
}

StreamsErr StreamsData::AddData(StreamsData*, bool) { return 3; }
StreamsData* StreamsData::QueryData(unsigned int) { return nullptr; }
unsigned int StreamsData::QueryDataCount() { return 0; }
long long StreamsData::QueryFrameId() { return 0; }
long long StreamsData::Serialize(void*, long long) { return 0; }
long long StreamsData::Deserialize(void*, long long) { return 0; }

StreamsErr StreamsData::ResetAllTypes() {
  // A reset takes a fresh counter reading, as the constructor does, so the stamp does not go back
  // to 0.
  m_stamp = static_cast<long long>(VyxTime::GetSystemCounter());
  m_lastResult = 0;
  return 0;
}

StreamsErr StreamsData::AddType(int key, long long amount) {
  long long v = 0;
  StreamsErr r = QueryType(key, v);
  if (r != 0) return r;
  // Added as unsigned because signed overflow is undefined; a sum past the top wraps round
  // instead. A refused read has already returned, so nothing is written then.
  return SetType(key, static_cast<long long>(static_cast<unsigned long long>(v) + static_cast<unsigned long long>(amount)));
}

StreamsErr StreamsData::Copy(StreamsData& from, StreamsData& to) {
  // m_lastResult is left out on purpose of this path: it describes calls made on one object.
  // Assignment and the copy constructor do carry it over.
  to.m_stamp = from.m_stamp;
  return 0;
}

long long StreamsData::QueryInt64(int key) {
  // Starts at 0 so that a refused key returns 0 and not an indeterminate value.
  long long v = 0;
  m_lastResult = QueryType(key, v);
  return v;
}

long long StreamsData::QueryInt64(int key, unsigned int index) {
  long long v = 0;
  m_lastResult = QueryType(key, v, index);
  return v;
}

void* StreamsData::QueryPointer(int key) {
  long long v = 0;
  m_lastResult = QueryType(key, v);
  // Treats the stored number as an address; a refused key gives a null pointer.
  return reinterpret_cast<void*>(static_cast<intptr_t>(v));
}

bool StreamsData::QueryBool(int key) { return QueryInt(key) != 0; }
// Converts the integer from QueryInt and does not consult QueryTypeDouble; QueryFloat builds on
// this in turn.
double StreamsData::QueryDouble(int key) { return static_cast<double>(QueryInt(key)); }
float StreamsData::QueryFloat(int key) { return static_cast<float>(QueryDouble(key)); }

StreamsColor StreamsData::QueryColor(int key) {
  // With a refused query the default-constructed object is what the caller receives; the getters
  // below work the same way.
  StreamsColor v;
  m_lastResult = QueryType(key, v);
  return v;
}

VyxTimeBase StreamsData::QueryTimeBase(int key) {
  VyxTimeBase v;
  m_lastResult = QueryType(key, v);
  return v;
}

VyxAudioBase StreamsData::QueryAudioBase(int key) {
  VyxAudioBase v;
  m_lastResult = QueryType(key, v);
  return v;
}

StreamsPath StreamsData::QueryPath(int key) {
  StreamsPath v;
  m_lastResult = QueryType(key, v);
  return v;
}

StreamsRect StreamsData::QueryRect(int key) {
  StreamsRect v;
  m_lastResult = QueryType(key, v);
  return v;
}

StreamsMetadata StreamsData::QueryMetadata(int key) {
  StreamsMetadata v;
  m_lastResult = QueryType(key, v);
  return v;
}
