#include "streamsbase.h"

#include <cstring>

StreamsBase::StreamsBase() : m_apply(true), m_verbose(false) { m_id[0] = '\0'; }

StreamsBase::~StreamsBase() {}

StreamsBase& StreamsBase::operator=(const StreamsBase& other) {
  if (this != &other) {
    std::memcpy(m_id, other.m_id, sizeof(m_id));
    m_apply = other.m_apply;
    m_verbose = other.m_verbose;
  }
  return *this;
}

void StreamsBase::SetId(const char* id) {
  if (id == nullptr) {
    m_id[0] = '\0';
    return;
  }
  size_t n = strnlen(id, kIdSize - 1);
  std::memcpy(m_id, id, n);
  m_id[n] = '\0';
}

void StreamsBase::QueryId(char* buffer, int length) {
  if (buffer == nullptr || length < 1) return;
  size_t n = std::strlen(m_id);
  if (n > static_cast<size_t>(length - 1)) n = static_cast<size_t>(length - 1);
  std::memcpy(buffer, m_id, n);
  buffer[n] = '\0';
}

bool StreamsBase::IsSameId(const char* id) { return id != nullptr && std::strcmp(m_id, id) == 0; }

bool StreamsBase::IsSameId(StreamsBase& other) { return IsSameId(static_cast<const char*>(other.m_id)); }

bool StreamsBase::IsSameId(StreamsBase* other) { return other != nullptr && IsSameId(*other); }

bool StreamsBase::IsCompatibleType(const char* text) {
  return text != nullptr && std::strstr(m_id, text) != nullptr;
}

bool StreamsBase::Is64BitProgram() { return sizeof(void*) == 8; }

bool StreamsBase::IsBigEndianProgram() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return true;
#else
  return false;
#endif
}

bool StreamsBase::IsLittleEndianProgram() { return !IsBigEndianProgram(); }

StreamsErr StreamsBase::Query(StreamsData&) { return 3; }

StreamsErr StreamsBase::Set(StreamsData&) { return 3; }

bool StreamsBase::QueryVerbose() { return m_verbose; }

void StreamsBase::SetVerbose(bool verbose) { m_verbose = verbose; }

bool StreamsBase::CheckApply(char*) { return m_apply; }
