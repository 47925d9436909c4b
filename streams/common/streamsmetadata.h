// The seven descriptive strings that travel with a clip.
#pragma once

#include <string>

typedef enum {
  StreamsMetadataString_Name = 0,
  StreamsMetadataString_Author = 1,
  StreamsMetadataString_Copyright = 2,
  StreamsMetadataString_Comment = 3,
  StreamsMetadataString_Tape = 4,
  StreamsMetadataString_Take = 5,
  StreamsMetadataString_Scene = 6,
} StreamsMetadataString;

// Titles of the kinds, ended by a null entry.
extern const char* const metadataTitleList[8];

class StreamsMetadataState {
public:
  StreamsMetadataState() {}
  ~StreamsMetadataState() {}
  std::string strings[7];
};

class StreamsMetadata {
public:
  StreamsMetadata();
  StreamsMetadata(const StreamsMetadata& other);
  virtual ~StreamsMetadata();
  StreamsMetadata& operator=(const StreamsMetadata& other);

  void Reset();
  static bool QueryValidType(int kind);
  bool Set(const char* text, StreamsMetadataString kind);
  // Fixed-length field: at most length bytes, zero-padded, no terminator when
  // the string fills the field.
  bool Query(char* buffer, int length, StreamsMetadataString kind) const;
  bool QueryExists(StreamsMetadataString kind) const;
  bool QueryTitle(char* buffer, int length, StreamsMetadataString kind) const;
  int QuerySize() const { return 7; }
  // The string as stored (empty for an invalid kind).
  const std::string& QueryString(StreamsMetadataString kind) const;

  bool operator==(const StreamsMetadata& other) const;
  bool operator!=(const StreamsMetadata& other) const;

private:
  StreamsMetadataState* m_state;
};
