/*
 * Keeps seven strings in a heap-allocated state that each object owns, so copies are deep and the
 * destructor frees only its own. Each access by kind passes QueryValidType first, because an enum
 * argument can carry an out-of-range number that would index past the array. Text goes in through
 * Set and comes out either as a fixed-length field or as a reference to the stored string.
 */
#include "streamsmetadata.h"

#include <cstring>

const char* const metadataTitleList[8] = {"Name", "Author", "Copyright", "Comment", "Tape", "Take", "Scene", nullptr};

namespace {
// With a field of 8, "Scene" gives 5 bytes and 3 zeros; with a field of 4 it gives "Scen" and no
// terminator.
bool CopyField(const char* text, size_t len, char* buffer, int length) {
  if (buffer == nullptr || length < 0) return false;
  size_t n = static_cast<size_t>(length);
  size_t k = len < n ? len : n;
  std::memcpy(buffer, text, k);
  if (k < n) std::memset(buffer + k, 0, n - k);
  return true;
}
// QueryString returns a reference, so its fallback must outlive the call.
const std::string kEmpty;
}  // namespace

StreamsMetadata::StreamsMetadata() : m_state(new StreamsMetadataState) {}

StreamsMetadata::StreamsMetadata(const StreamsMetadata& other) : m_state(new StreamsMetadataState(*other.m_state)) {}

StreamsMetadata::~StreamsMetadata() { delete m_state; }

StreamsMetadata& StreamsMetadata::operator=(const StreamsMetadata& other) {
  // Assigns into the existing state, so references from QueryString stay valid and show the new
  // text.
  if (this != &other)
    for (int i = 0; i < 7; ++i) m_state->strings[i] = other.m_state->strings[i];
  return *this;
}

void StreamsMetadata::Reset() {
  for (auto& s : m_state->strings) s.clear();
}

bool StreamsMetadata::QueryValidType(int kind) { return kind >= 0 && kind <= 6; }

bool StreamsMetadata::Set(const char* text, StreamsMetadataString kind) {
  if (!QueryValidType(kind)) return false;
  // A std::string can't be assigned from a null pointer, so null becomes empty text.
  m_state->strings[kind] = text ? text : "";
  return true;
}

bool StreamsMetadata::Query(char* buffer, int length, StreamsMetadataString kind) const {
  if (!QueryValidType(kind)) return false;
  const std::string& s = m_state->strings[kind];
  // Compared and copied as zero-terminated texts.
  CopyField(s.c_str(), std::strlen(s.c_str()), buffer, length);
  return true;
}

bool StreamsMetadata::QueryExists(StreamsMetadataString kind) const {
  return QueryValidType(kind) && !m_state->strings[kind].empty();
}

bool StreamsMetadata::QueryTitle(char* buffer, int length, StreamsMetadataString kind) const {
  if (!QueryValidType(kind)) return false;
  CopyField(metadataTitleList[kind], std::strlen(metadataTitleList[kind]), buffer, length);
  return true;
}

const std::string& StreamsMetadata::QueryString(StreamsMetadataString kind) const {
  return QueryValidType(kind) ? m_state->strings[kind] : kEmpty;
}

bool StreamsMetadata::operator==(const StreamsMetadata& other) const {
  for (int i = 0; i < 7; ++i)
    if (std::strcmp(m_state->strings[i].c_str(), other.m_state->strings[i].c_str()) != 0) return false;
  return true;
}

bool StreamsMetadata::operator!=(const StreamsMetadata& other) const { return !(*this == other); }
