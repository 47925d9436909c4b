// Base of every library bound at run time: finds the first candidate file of
// a library kind, opens it, and looks functions up by number on first use.
// Candidates are only taken from absolute folders: "$BUNDLE" is the folder of
// the running program, "$HOME" the user's home, and a "./" path is read
// beside the program, never in the current folder; "/Library/..." folders
// are those below the suite's shared root.
#pragma once

#include <atomic>
#include <string>

struct StreamsDynlibCandidate {
  int kind;
  const char* path;  // may begin with a location marker
  const char* file;  // the library's plain file name
};

class StreamsDynlib {
public:
  enum { kMaxFunctions = 64, kMaxPath = 4095 };

  StreamsDynlib();
  virtual ~StreamsDynlib();
  StreamsDynlib(const StreamsDynlib&) = delete;
  StreamsDynlib& operator=(const StreamsDynlib&) = delete;

  // True when a library of the kind is open afterwards; an earlier library is
  // closed first. On failure the reason is kept (QueryError) and printed.
  virtual bool Open(int kind);
  virtual void Close();
  // The address of function number index, or null.
  virtual void* GetFunc(int index);
  virtual bool FileExists(const char* path);

  bool IsOpen() const { return m_handle != nullptr; }
  int QueryOpenedKind() const { return m_openedKind; }
  // Why the last Open failed: the loader's text, or that nothing was found.
  const std::string& QueryError() const { return m_error; }

protected:
  void* m_handle;
  std::atomic<void*> m_functions[kMaxFunctions];
  int m_nameCount;
  const char* const* m_names;
  int m_candidateCount;
  const StreamsDynlibCandidate* m_candidates;
  int m_openedKind;
  std::string m_error;
};

// The path a candidate names, with its marker replaced; empty when the result
// would not be an absolute path (HOME unset or relative, a bare relative
// path) or would exceed kMaxPath characters.
std::string fixedUpPath(const char* path);
// The folder of the running program (resolved once, so a later chdir does
// not move it).
const std::string& StreamsProgramFolder();
