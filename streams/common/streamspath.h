// Wide-character path and text value of the media framework: conversion to
// and from the locale's multibyte text, folder / base name / extension,
// numbered file names and small text edits. No fixed work buffers: texts of
// any length are handled, and queries into caller buffers fail cleanly when
// the result does not fit.
#pragma once

#include <string>

class StreamsPathState {
public:
  StreamsPathState() {}
  StreamsPathState& operator=(const StreamsPathState& other) {
    text = other.text;
    return *this;
  }
  ~StreamsPathState() {}
  std::wstring text;
};

class StreamsPath {
public:
  StreamsPath();
  StreamsPath(wchar_t* text);
  StreamsPath(const wchar_t* text);
  StreamsPath(char* text);
  StreamsPath(const char* text);
  StreamsPath(const StreamsPath& other);
  virtual ~StreamsPath();
  StreamsPath& operator=(const StreamsPath& other);

  bool Set(const wchar_t* text);
  bool Set(const char* text);
  bool SetWChar(void* text);
  void Reset();
  void Clear();
  bool QueryEmpty() const;
  bool QueryNotEmpty() const;
  unsigned int Size() const;
  void ToUpper();
  void ToLower();

  bool Query(wchar_t* buffer, int size) const;
  bool Query(char* buffer, int size) const;
  bool QueryLocal(char* buffer, int size) const;
  // The text as stored (valid until the path changes).
  const wchar_t* Text() const;
  // The text in the locale's multibyte form; characters that do not convert
  // are written as '?'.
  std::string QueryString() const;

  void Printf(bool newline);
  StreamsPath& Printf(const wchar_t* format, ...);
  StreamsPath& Printf(const char* format, ...);

  bool QueryDirname(char* buffer, int size) const;
  bool QueryDirname(wchar_t* buffer, int size) const;
  bool QueryFilename(char* buffer, int size) const;
  bool QueryFilename(wchar_t* buffer, int size) const;
  bool QueryFilename(StreamsPath& name) const;

  // The last dot of the file-name part of the text (dots in folder names
  // do not count); false for an empty text or when there is none.
  static bool FindLastDotOffset(const wchar_t* text, unsigned int& offset);
  bool QueryExtension(wchar_t* buffer, int size) const;
  bool QueryExtension(char* buffer, int size) const;
  bool QueryExtension(StreamsPath& extension) const;
  bool QueryExtensionIsSame(const StreamsPath& other) const;
  bool QueryExtensionIsSame(const wchar_t* extension) const;
  bool QueryExtensionIsSame(const char* extension) const;
  bool QueryIsExtension(const StreamsPath& extension) const;
  bool QueryIsExtension(const wchar_t* extension) const;
  bool QueryIsExtension(const char* extension) const;
  bool ReplaceExtension(const wchar_t* extension);
  bool ReplaceExtension(const char* extension);
  bool ReplaceExtension(const StreamsPath& extension);
  void Split(StreamsPath* folder, StreamsPath* base, StreamsPath* extension) const;

  bool QueryTrailingNumber(unsigned int& value, unsigned int& digits) const;
  bool AddToTrailingNumber(unsigned int n);
  bool AppendTrailingNumber(unsigned int value, unsigned int digits, bool replace);
  bool RemoveTrailingNumber(bool underscores);
  static bool QueryNumber(wchar_t c);
  static bool QueryNotANumber(wchar_t c);

  void Prepend(const wchar_t* text);
  void Prepend(const char* text);
  void PrependFolder(const StreamsPath& folder);
  void PrependFolder(const wchar_t* folder);
  void PrependFolder(const char* folder);
  bool Contains(char c) const;
  bool Contains(const wchar_t* text) const;
  bool Contains(const char* text) const;
  void RemoveLeadingSpaces();
  void RemoveTrailingSpaces();
  void RemoveLeadingAndTrailingSpaces();
  void ReplaceCharWithChar(char from, char to);

  bool operator==(const StreamsPath& other) const;
  bool operator!=(const StreamsPath& other) const;
  bool operator==(const char* other) const;
  bool operator!=(const char* other) const;
  StreamsPath& operator+=(const StreamsPath& other);

private:
  StreamsPathState* m_state;
};

// The path module's own text functions.
namespace streamspath {
// Equality test ignoring the case of "a" to "z": 0 when equal; 1 when a is
// longer, -1 when shorter or different. Not an ordering.
int wcscasecmp(const wchar_t* a, const wchar_t* b);
wchar_t wcstoupper(wchar_t c);
int towupper(int c);
int towlower(int c);
// Locale conversions used by the path; the narrow form keeps bytes that do
// not convert as characters of their own value.
std::wstring Widen(const char* text);
bool Narrow(const std::wstring& text, std::string& out);
}  // namespace streamspath
