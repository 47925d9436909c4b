/*
 * Gates the opening of three file classes and, for StreamsFileRed, holds a DynlibIpp from Open to
 * Close. StreamsFileQt and StreamsFileMcRef refuse with 3 until their global flag reads
 * initialised, then use the inherited open and close.
 */
#include "streamsfileshell.h"

#include "dynlibipp.h"

StreamsQtInit gQtInit;
StreamsMcRefInit gMcRefInit;

StreamsFileQt::StreamsFileQt() { SetId("StreamsFileQt"); }
StreamsFileQt::~StreamsFileQt() { StreamsFileQt::Close(); }
StreamsErr StreamsFileQt::Open() {
  if (!gQtInit.QueryInitialized()) return 3;
  return OpenAsConfigured();
}
StreamsErr StreamsFileQt::Close() { return CloseAsConfigured(); }

StreamsFileMcRef::StreamsFileMcRef() { SetId("StreamsFileMcRef"); }
StreamsFileMcRef::~StreamsFileMcRef() { StreamsFileMcRef::Close(); }
StreamsErr StreamsFileMcRef::Open() {
  if (!gMcRefInit.QueryInitialized()) return 3;
  return OpenAsConfigured();
}
StreamsErr StreamsFileMcRef::Close() { return CloseAsConfigured(); }

StreamsFileRed::StreamsFileRed() : m_state(new StreamsRedState) { SetId("StreamsFileRed"); }

StreamsFileRed::~StreamsFileRed() {
  StreamsFileRed::Close();
  // Close returns early on a file that is not open, so a library still held after a failed Open is
  // released here.
  ReleaseBinder();
  delete m_state;
}

bool StreamsFileRed::QueryBinderLoaded() const { return m_state->binder != nullptr; }

void StreamsFileRed::ReleaseBinder() {
  if (m_state->binder == nullptr) return;
  m_state->binder->Close();
  delete m_state->binder;
  m_state->binder = nullptr;
}

StreamsErr StreamsFileRed::Open() {
  StreamsErr err = StreamsFile::Open();
  if (err != 0) return err;
  if (m_open) return 2;
  if (m_state->binder == nullptr) {
    m_state->binder = new DynlibIpp;
    // A library that fails to load is no error: the binder is dropped and the open goes on without
    // it.
    if (!m_state->binder->Open(Is64BitProgram() ? kIppPlugin64 : kIppPlugin32)) ReleaseBinder();
  }
  return OpenDirections();
}

StreamsErr StreamsFileRed::Close() {
  if (!m_open) return 1;
  if (QueryWriting()) CloseWrite();
  if (QueryReading()) CloseRead();
  ReleaseBinder();
  StreamsErr err = StreamsFile::Close();
  m_open = false;
  return err;
}
