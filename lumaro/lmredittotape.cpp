// The edit-to-tape engine's module interface, its worker and the run of the
// lines of an edit list.
#include "lmredittotape.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "streamsclip.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "streamsmessagebox.h"
#include "vyxsystemtime.h"

// Indexed by the state's number, so the order has to follow EngineEditState; EditDebugPrintf takes
// 16 as the last valid index.
const char* const EngineEditStateTable[17] = {
    "undefined", "idle",           "begin edit",   "begin recording",      "recording",  "wait for preroll",
    "cancel",    "go to preroll",  "searching for preroll", "prerolling", "recording...", "begin capture",
    "capturing", "finished",       "capturing...", "error",                "dropped frame"};

// Indexed by the kind of operation. RunLine also accepts kind 5, which has no name here, so test
// for kind <= 4 before indexing.
const char* const StreamsControlName[5] = {"Undefined", "Print To Tape", "Insert Edit", "Extract From Tape",
                                           "Capture From Tape"};

// A deck question asked on a thread of its own, so that Close can answer it
// Cancel while the presenter still shows it.
struct EngineEditQuestion {
  // Guards done and answer. The worker and the box's thread share the question through a
  // shared_ptr, so it lives until the later of them lets go.
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  int answer = 2;  // Cancel
};

EngineEdit::EngineEdit() { SetId("EngineEdit"); }

// Ends the worker before the members it uses are destroyed.
EngineEdit::~EngineEdit() { Close(); }

StreamsErr EngineEdit::Query(StreamsData& data) {
  VyxAutoLock g(&m_dataLock);
  if (data.IsSameId("StreamsDataEdit")) return m_edit.Query(data);
  if (data.IsSameId("StreamsDataEdl")) return m_edl.Query(data);
  if (data.IsSameId("StreamsDataEditStatus")) return m_status.Query(data);
  if (data.IsSameId("StreamsDataMedia")) return m_media.Query(data);
  if (data.IsSameId("StreamsDataClip")) return m_clip.Query(data);
  return StreamsLib::Query(data);
}

// The edit status has no branch here: it can be queried, but setting it is passed on to the base
// class.
StreamsErr EngineEdit::Set(StreamsData& data) {
  VyxAutoLock g(&m_dataLock);
  if (data.IsSameId("StreamsDataEdit")) return m_edit.Set(data);
  if (data.IsSameId("StreamsDataEdl")) return m_edl.Set(data);
  if (data.IsSameId("StreamsDataMedia")) return m_media.Set(data);
  if (data.IsSameId("StreamsDataClip")) return m_clip.Set(data);
  return StreamsLib::Set(data);
}

uint64_t EngineEditClock::NowMs() { return VyxTime::GetSystemMilliseconds(); }
void EngineEditClock::Sleep(int32_t ms) { VyxTime::Sleep(ms); }

void EngineEdit::EngineEditEntry(VyxThread*, void* context) {
  if (context) static_cast<EngineEdit*>(context)->Entry();
}

StreamsErr EngineEdit::Open() {
  StreamsErr result = StreamsLib::Open();
  if (result != 0) return result;
  // Opening an engine that is already open ends the old worker first, so m_worker is not
  // overwritten while it still points to a thread.
  if (m_worker) Close();
  LogWithStamp("Start work thread");
  // These have to be in place before Start. The worker tests m_closing and m_state as soon as it
  // runs, and the finished state left by an earlier Close would keep it from waiting for its start
  // command.
  m_closing.store(false);
  m_state.store(kEditUndefined);
  m_callback.store(nullptr);
  m_userData.store(0);
  m_worker = new VyxThread();
  m_worker->Attach(EngineEditEntry, this);
  m_worker->SetPriority(VyxThreadPriorityHigh);
  m_worker->Start();
  const uint64_t start = m_clock->NowMs();
  while (m_state.load() == kEditUndefined) {
    if (m_clock->NowMs() - start > 3000) return 1;
    m_clock->Sleep(10);
  }
  return 0;
}

StreamsErr EngineEdit::Close() {
  if (m_worker) {
    // The order matters: the flag first, so that AskDeck raises no new question, then the answer
    // that releases a worker already waiting in one, and only then Stop. Otherwise the worker
    // could sit waiting for the user while Stop waits for the worker.
    m_closing.store(true);
    m_state.store(kEditFinished);
    AnswerQuestion();
    bool stopped = m_worker->Stop(2500) == 2;
    delete m_worker;
    m_worker = nullptr;
    LogWithStamp(stopped ? "End work thread" : "End work thread...thread not successfully shut down");
  }
  StreamsErr result = StreamsLib::Close();
  VyxAutoLock g(&m_dataLock);
  // Cleared only after the worker has been stopped, so texts from the ended run don't show up in
  // the next one.
  m_status.Reset();
  return result;
}

// Returns 3 for data that is not a StreamsDataControl and for a command it doesn't know. The
// commands only change shared state; the worker notices and acts on its own thread.
StreamsErr EngineEdit::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataControl")) return 3;
  switch (data.QueryInt64(StreamsDataControl::kCommand)) {
  case 7:
  case 32: {
    // A missing callback becomes 0. DoCallback then answers -1, which Entry takes as "no line to
    // do", so the run ends without touching the tape.
    long long callback = 0, user = 0;
    if (data.QueryType(StreamsDataControl::kCallback, callback) != 0) callback = 0;
    if (data.QueryType(StreamsDataControl::kCallbackContext, user) != 0) user = 0;
    // The callback travels through the control data as an integer. It is stored before the state
    // changes, because the worker may call it as soon as it sees the start.
    m_callback.store(reinterpret_cast<EngineEditCallback>(static_cast<intptr_t>(callback)));
    m_userData.store(user);
    VyxAutoLock g(&m_stateLock);
    m_state.store(kEditBegin);
    return 0;
  }
  case 12:
  case 33: {
    {
      VyxAutoLock g(&m_stateLock);
      m_state.store(kEditFinished);
    }
    // Stopped while the deck question is up: no line is begun.
    AnswerQuestion();
    return 0;
  }
  case 36: {
    {
      // The inner scope frees the state lock before AnswerQuestion takes the question locks and
      // calls out to withdraw the box.
      VyxAutoLock g(&m_stateLock);
      m_state.store(kEditCancel);
    }
    AnswerQuestion();
    return 0;
  }
  case 37: {
    long long line = 0;
    if (data.QueryType(StreamsDataControl::kValue, line) != 0) line = 0;
    AlterStatus(1, "", int(line));
    AlterStatus(0, "", 0);
    return 0;
  }
  default:
    return 3;
  }
}

// Returns 1 and changes nothing once a cancel is pending. Test and store share one lock, so a
// cancel can't arrive between them and be overwritten.
int EngineEdit::GotoNextState(EngineEditState state) {
  VyxAutoLock g(&m_stateLock);
  if (m_state.load() == kEditCancel) return 1;
  m_state.store(state);
  return 0;
}

// The worker sends 1 to ask for the first line, 2 for the next, 3 for a cancel, 4 for a failed run
// and 0 as the last word. The reply matters for 1 and 2, where it is the line number; -1 stands
// for no callback.
long long EngineEdit::DoCallback(long long code) {
  EngineEditCallback callback = m_callback.load();
  return callback ? callback(code, m_userData.load()) : -1;
}

// The use of value depends on kind: ignored for 0, the line for 1, the current event itself for 2,
// where the text is ignored. An unknown kind does nothing.
StreamsErr EngineEdit::AlterStatus(int kind, StreamsPath& text, int value) {
  VyxAutoLock g(&m_dataLock);
  switch (kind) {
  case 0: return m_status.SetType(StreamsDataEditStatus::kStatusText, StreamsPath(text));
  case 1: return m_status.SetType(StreamsDataEditStatus::kEntryText, text, unsigned(value));
  case 2: return m_status.SetType(StreamsDataEditStatus::kCurrentEvent, (long long)value);
  default: return 0;
  }
}

// A null text becomes an empty path, so callers that set only a number can pass nullptr.
StreamsErr EngineEdit::AlterStatus(int kind, const char* text, int value) {
  StreamsPath path(text ? text : "");
  return AlterStatus(kind, path, value);
}

void EngineEdit::AlterStatusConnectionFail(int line) {
  AlterStatus(0, "Connection failure", 0);
  AlterStatus(1, "Connection failure", line);
  AlterStatus(2, nullptr, -1);
  FailLine(line);
}

void EngineEdit::EditDebugPrintf(unsigned int kind, unsigned int state, const char* extra) {
  std::string line;
  if (kind <= 4) line += std::string(StreamsControlName[kind]) + " ";
  if (state <= 16) line += std::string(EngineEditStateTable[state]) + " ";
  if (extra) line += std::string(extra) + " ";
  Log("%s\n", line.c_str());
}

// The return value is 0 even when no usable path was found; callers have to test for an empty
// result, as RunLine does.
StreamsErr EngineEdit::DerivePath(StreamsDataEdl& edl, int line, StreamsDataEdit& edit, StreamsPath& result) {
  DeriveClipPath(edl, line, edit, result);
  return 0;
}

void EngineEdit::DeriveClipPath(StreamsDataEdl& edl, int line, StreamsDataEdit& edit, StreamsPath& result) {
  StreamsPath clip, folder, wanted, fallback;
  edl.QueryType(StreamsDataEdl::kClipName, clip, unsigned(line));
  edl.QueryType(StreamsDataEdl::kFolder, folder, unsigned(line));
  edit.QueryType(StreamsDataEdit::kExtension, wanted);
  edit.QueryType(StreamsDataEdit::kClipPath, fallback);
  StreamsPath path = clip;
  if (folder.QueryNotEmpty()) path.PrependFolder(folder);
  StreamsPath dirPart, namePart, extPart;
  path.Split(&dirPart, &namePart, &extPart);
  std::string dir = dirPart.QueryString(), name = namePart.QueryString(), ext = extPart.QueryString();
  const std::string want = wanted.QueryString();
  const std::string wantBare = !want.empty() && want[0] == '.' ? want.substr(1) : want;
  // A different extension is kept as part of the name: "a.dv" with "mov" wanted becomes
  // "a.dv.mov", while "a.mov" stays as it is. With nothing wanted, the clip's own extension
  // stands.
  if (!want.empty() && ext != wantBare) {
    if (!ext.empty()) name += "." + ext;
    ext = want;
  }
  if (!ext.empty() && ext.find('.') == std::string::npos) ext = "." + ext;
  if (dir.empty()) dir = fallback.QueryString();
  if (name.empty()) name = std::to_string(line);
  // Clips live in a folder of their own choosing, never where the program
  // happens to run: a path without a folder from the root is no clip name.
  if (dir.empty() || dir[0] != '/') {
    result.Set("");
    return;
  }
  result.Set((dir + (dir.back() == '/' ? "" : "/") + name + ext).c_str());
}

// Accepts a null module and answers 7, the code Entry also uses for a missing deck.
StreamsErr EngineEdit::Command(StreamsLib* module, long long command) {
  if (module == nullptr) return 7;
  StreamsDataControl c(StreamsDataControl::kCommand, command);
  return module->Write(c);
}

void EngineEdit::Texts(int line, const std::string& text) {
  AlterStatus(1, text.c_str(), line);
  AlterStatus(0, text.c_str(), 0);
}

// Answers an open question with Cancel and has its box taken down. It locks m_questionLock first
// and the question second; keep that order. The withdrawal comes after both are released and finds
// the box by the same pointer that AskDeck passed as the asker.
void EngineEdit::AnswerQuestion() {
  bool asked = false;
  {
    std::lock_guard<std::mutex> g(m_questionLock);
    if (m_question) {
      std::lock_guard<std::mutex> q(m_question->lock);
      if (!m_question->done) {
        m_question->done = true;
        m_question->answer = 2;
        m_question->answered.notify_all();
      }
      asked = true;
    }
  }
  // The box of a question nobody waits for goes away.
  if (asked) StreamsWithdrawAlerts(this);
}

// Blocks the worker until the user, a stop, a cancel or Close answers; only answer 1 on an engine
// that is not closing means go on.
bool EngineEdit::AskDeck(const std::string& text) {
  std::shared_ptr<EngineEditQuestion> question = std::make_shared<EngineEditQuestion>();
  {
    std::lock_guard<std::mutex> g(m_questionLock);
    // Tested under the lock that AnswerQuestion takes. Close sets the flag before calling it, so
    // either the flag is seen here or the stored question is found there, and no question is left
    // unanswered.
    if (m_closing.load()) return false;
    m_question = question;
  }
  std::string shown = text.substr(0, 1024);
  void* asker = this;
  // The thread is detached and may outlast the wait, so it works on its own copies and the shared
  // question. The asker is passed along only as an address.
  std::thread([question, shown, asker] {
    StreamsMessageBox box;
    int answer = box.Do(1, "Device Notification", shown.c_str(), asker);
    std::lock_guard<std::mutex> g(question->lock);
    // If a stop or Close has answered already, the late reply from the box is dropped.
    if (!question->done) {
      question->done = true;
      question->answer = answer;
      question->answered.notify_all();
    }
  }).detach();
  int answer;
  {
    std::unique_lock<std::mutex> g(question->lock);
    question->answered.wait(g, [&] { return question->done; });
    answer = question->answer;
  }
  std::lock_guard<std::mutex> g(m_questionLock);
  m_question.reset();
  return answer == 1 && !m_closing.load();
}

// Adds to the failure text already in the status, so it has to run before another text replaces
// that one.
void EngineEdit::TellPrintFailed(const EngineEditWorkState& work) {
  StreamsPath reason;
  {
    // Only the read is locked; AlterStatus below takes m_dataLock itself.
    VyxAutoLock g(&m_dataLock);
    m_status.QueryType(StreamsDataEditStatus::kStatusText, reason);
  }
  std::string text = "The print to tape failed";
  if (reason.QueryNotEmpty()) text += ": " + reason.QueryString();
  // Frame 0 is a real reading; -1 means that no read has succeeded since the run began.
  const long long frame = m_lastDeckFrame.load();
  if (frame >= 0)
    text += ". The deck's last time code was " + TimeText(uint32_t(frame), work, true) + ".";
  else
    text += ". The deck's last time code is not known.";
  // Once given the edit, the deck may have recorded part of it over the tape.
  if (m_editGiven.load())
    text += " The deck had been given the edit: it may have recorded from " + TimeText(work.in.QueryFrame(), work, true) +
            " up to " + TimeText(work.out.QueryFrame(), work, true) + ".";
  Log("%s\n", text.c_str());
  AlterStatus(0, text.c_str(), 0);
}

// Carries one run from waiting for the start command to the final callback. The callback chooses
// the lines, so they may come in any order, and a negative or too large number ends the run.
void EngineEdit::Entry() {
  AlterStatus(0, "Begin edit", 0);
  m_lastDeckFrame.store(-1);
  m_editGiven = false;
  while (m_state.load() == kEditUndefined) {
    if (m_closing.load()) return;
    m_clock->Sleep(50);
  }
  // Read after the wait, so an operation set between Open and the start command still counts.
  unsigned int kind = unsigned(m_edit.QueryInt64(StreamsDataEdit::kOperation));
  if (kind <= 4) Log("Enter work thread ...%s\n", StreamsControlName[kind]);
  StreamsLib* deck = QueryConnect(1);
  StreamsLib* framework = QueryConnect(2);
  StreamsErr result = 0;
  auto endRun = [&]() {
    // A failed run keeps its texts; whatever happened, the last word is 0.
    if (result != 0)
      DoCallback(4);
    else
      AlterStatus(0, "Finished", 0);
    DoCallback(0);
  };
  if (!deck) Log("Error: No VTR connected\n");
  if (!framework) Log("Error: No Framework connected\n");
  if (kind == 0) Log("Error: Undefined control type\n");
  if (!deck || !framework || kind == 0) {
    // With several things missing the deck's 7 comes first, then the framework's 5, then 3 for an
    // undefined kind.
    result = !deck ? 7 : !framework ? 5 : 3;
    endRun();
    return;
  }

  // The settings are queried, changed in one field and set again, so the framework's other values
  // are kept.
  StreamsDataFramework settings;
  framework->Query(settings);
  // The value is inverted: a nonzero kStopOnDrop writes 0, and zero writes 1.
  settings.SetType(StreamsDataFramework::kFileLoaded, m_edit.QueryInt64(StreamsDataEdit::kStopOnDrop) ? 0LL : 1LL);
  framework->Set(settings);

  StreamsDataEdl edl;
  StreamsDataEdit edit;
  StreamsDataMedia media;
  {
    // Copies taken under the lock let other threads query and set the engine while the run works
    // on its own data.
    VyxAutoLock g(&m_dataLock);
    edl = m_edl;
    edit = m_edit;
    media = m_media;
  }
  EngineEditWorkState work;
  work.edit = edit;
  // Counted once, so lines added later are outside this run: with 5 events, 0 to 4 are valid and 5
  // ends it.
  const long long lines = edl.QueryInt64(StreamsDataEdl::kEventCount);

  StreamsErr failed = 0;
  long long line = DoCallback(1);
  if (line < 0 || line >= lines) {
    endRun();
    return;
  }
  while (!m_closing.load()) {
    // The deck must be ready before a line.
    bool offline = false;
    // "Ok" doesn't skip the check: the deck is read again after 300 ms, and the question returns
    // until the deck reports status 0 or the user gives up.
    for (;;) {
      m_clock->Sleep(300);
      if (m_closing.load()) break;
      StreamsDataControl status(StreamsDataControl::kCommand, 6LL);
      StreamsErr r = deck->Read(status);
      if (r == 0 && status.QueryInt64(StreamsDataControl::kStatusCode) == 0) break;
      StreamsPath text;
      status.QueryType(StreamsDataControl::kStatusText, text);
      if (!AskDeck(text.QueryString())) {
        AlterStatus(0, "Error Device offline", 0);
        // Kinds 1 to 3 are the ones that record on the tape, so only they need the report about
        // what may be on it.
        if (kind <= 3) TellPrintFailed(work);
        result = 20;
        offline = true;
        break;
      }
    }
    if (offline || m_closing.load()) break;
    // RunLine reports through these members besides its return value, so marks left by the line
    // before must be cleared.
    m_lineFailed = false;
    m_runEnds = false;
    // The run's result is that of its last line unless an earlier one failed.
    StreamsErr lineResult = RunLine(int(line), kind, deck, framework, work);
    // The deck may answer 0 to the closing command of a failed line; 20 keeps the failure from
    // being lost.
    if (m_lineFailed && lineResult == 0) lineResult = 20;
    if (m_lineFailed) failed = lineResult;
    if (m_lineFailed && kind <= 3 && m_state.load() != kEditCancel) TellPrintFailed(work);
    m_editGiven = false;
    result = failed != 0 ? failed : lineResult;
    if (m_state.load() == kEditCancel) {
      DoCallback(3);
      // GotoNextState refuses to leave the cancel state, so it is written directly here.
      m_state.store(kEditUndefined);
      break;
    }
    // A failed line keeps its texts and the next line is tried; only a line
    // that can never be done (no clip name, no clip) ends the run.
    if (m_runEnds || m_closing.load()) break;
    line = DoCallback(2);
    if (line < 0 || line >= lines) break;
  }
  endRun();
}

// Prepares one line's clip and tape positions, then calls the step method of its kind until that
// reports done or an error, and finally undoes the set-up. Errors before the loop end the whole
// run through FailRun, after closing the clip if it was already open.
int EngineEdit::RunLine(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                        EngineEditWorkState& work) {
  Log("Begin edit line %d\n", line);
  m_editGiven = false;
  StreamsDataEdl edl;
  StreamsDataEdit edit;
  StreamsDataMedia media;
  {
    // Taken afresh for each line, so values set during one line apply from the next.
    VyxAutoLock g(&m_dataLock);
    edl = m_edl;
    edit = m_edit;
    media = m_media;
  }
  // The selection counts only when the edit asks for it. A line without a flag is treated as not
  // selected; skipping returns 0 and is no failure, so the run goes on.
  if (edit.QueryInt64(StreamsDataEdit::kUseEventFlags)) {
    long long selected = 0;
    if (edit.QueryType(StreamsDataEdit::kEventFlag, selected, unsigned(line)) != 0 || !selected) {
      Log("skipping\n");
      AlterStatus(1, "skipping to next line", line);
      AlterStatus(0, "Error skipping to next line", 0);
      return 0;
    }
  }
  StreamsPath path;
  DerivePath(edl, line, edit, path);
  if (path.QueryEmpty()) {
    Log("Error: bad file name\n");
    AlterStatus(1, "Bad file name", line);
    AlterStatus(0, "Error bad file name", 0);
    FailRun(line);
    return 3;
  }
  Log("Clip name: %s\n", path.QueryString().c_str());
  if (kind < 1 || kind > 5) {
    AlterStatus(1, "Error", line);
    AlterStatus(0, "Error", 0);
    FailRun(line);
    return 3;
  }
  StreamsDataFile file;
  file.SetType(StreamsDataFile::kPath, path);
  // Kinds 4 and 5 fill a clip from the tape; 1 to 3 read an existing one, which is why only the
  // former are given the media description.
  const bool writing = kind >= 4;
  file.SetType(writing ? 2 : 3, 1LL);
  std::unique_ptr<StreamsClip> clip(new StreamsClip());
  clip->Set(file);
  if (writing) clip->Set(media);
  clip->Set(m_clip);
  StreamsErr r = clip->Open();
  if (r != 0) {
    AlterStatus(0, "Could not open clip", 0);
    FailRun(line);
    return int(r);
  }
  r = framework->Connect(*clip, 2);
  if (r != 0) {
    AlterStatus(0, "Could not connect framework", 0);
    clip->Close();
    FailRun(line);
    return int(r);
  }

  VyxTimeBase base;
  edit.QueryType(StreamsDataEdit::kTimeBase, base);
  Log("timebase: %d %d\n", int(base.GetFrameTimeScale()), int(base.GetFrameDuration()));
  StreamsPath inText, outText, durText;
  edl.QueryType(StreamsDataEdl::kMarkIn, inText, unsigned(line));
  edl.QueryType(StreamsDataEdl::kMarkOut, outText, unsigned(line));
  edl.QueryType(StreamsDataEdl::kDuration, durText, unsigned(line));
  // A semicolon in the mark in chooses drop-frame counting for the line, and the mark out and
  // duration are read the same way whatever they contain.
  work.dropFrame = inText.Contains(";");
  work.in.Set(inText.QueryString().c_str(), base, work.dropFrame);
  work.out.Set(outText.QueryString().c_str(), base, work.dropFrame);
  work.duration.Set(durText.QueryString().c_str(), base, work.dropFrame);
  // Both ends count: in 100 and out 199 make 100 frames. The casts to a signed type let an out
  // before the in give a negative span instead of wrapping round.
  const long long span = (long long)work.out.QueryFrame() - (long long)work.in.QueryFrame() + 1;
  // The longer of span and duration wins. With in 100 and out 199, a duration of 50 is raised to
  // 100, while one of 150 moves the out to 249.
  if ((long long)work.duration.QueryFrame() < span)
    work.duration.Set(uint32_t(span));
  else if (span < (long long)work.duration.QueryFrame())
    work.out.Set(work.in.QueryFrame() + work.duration.QueryFrame() - 1);
  edit.SetType(StreamsDataEdit::kEditValue1, (long long)work.in.QueryFrame());
  // Passed on as the first frame after the edit, so an out of 199 becomes 200.
  edit.SetType(StreamsDataEdit::kEditValue2, (long long)work.out.QueryFrame() + 1);
  edit.SetType(StreamsDataEdit::kEditValue3, (long long)work.duration.QueryFrame());
  edit.SetType(StreamsDataEdit::kTrackBits, edl.QueryInt64(StreamsDataEdl::kTrackBits, unsigned(line)));
  Log("tape in: %s\n", TimeText(work.in.QueryFrame(), work, true).c_str());
  Log("tape out: %s\n", TimeText(work.out.QueryFrame(), work, true).c_str());
  Log("tape dur: %s\n", TimeText(work.duration.QueryFrame(), work, true).c_str());

  // The work state is reused from line to line, so samples and times of the line before must go.
  work.samples.clear();
  work.edit = edit;
  work.tickTime = work.deadline = 0;
  GotoNextState(kEditBegin);
  work.done = false;
  // Paired with command 22 after the loop, which is sent whether the line succeeded or not.
  Command(deck, 23);
  int result = 0;
  // A step method is called about every 15 ms, so anything it must remember lives in work or in
  // the engine. Nothing else ends this loop: the step itself has to notice a stop or cancel and
  // set work.done or return an error.
  while (!work.done && result == 0) {
    m_clock->Sleep(15);
    switch (kind) {
    case 1: result = EntryPrint(line, kind, deck, framework, work); break;
    case 2: result = EntryInsert(line, kind, deck, framework, work); break;
    case 3: result = EntryAssemble(line, kind, deck, framework, work); break;
    case 4: result = EntryExtract(line, kind, deck, framework, work); break;
    default: result = EntryCapture(line, kind, deck, framework, work); break;
    }
  }
  StreamsErr resumed = Command(deck, 22);
  // A line that failed keeps its failure; otherwise the deck's answer counts.
  if (!m_lineFailed) result = int(resumed);
  // The framework lets go of the line's clip before it closes.
  Command(framework, 12);
  framework->Disconnect(2);
  clip->Close();
  return result;
}

// The drop-frame form needs both dropForm and a line marked as drop-frame. The const_cast is there
// because the query is not a const method.
std::string EngineEdit::TimeText(uint32_t frame, const EngineEditWorkState& work, bool dropForm) {
  VyxTimeBase base = const_cast<StreamsDataEdit&>(work.edit).QueryTimeBase(StreamsDataEdit::kTimeBase);
  char text[32] = {};
  VyxTimeCode(frame).QueryString(text, base, dropForm && work.dropFrame);
  return text;
}

// Reads the deck's position, counted in the edit's time base. Either pointer may be null when the
// caller doesn't need that value.
StreamsErr EngineEdit::DeckTime(StreamsLib* deck, const EngineEditWorkState& work, long long* frame,
                                long long* time) {
  StreamsDataControl reading(StreamsDataControl::kCommand, 4LL);
  reading.SetType(StreamsDataControl::kTimeBase, const_cast<StreamsDataEdit&>(work.edit).QueryTimeBase(StreamsDataEdit::kTimeBase));
  reading.SetType(StreamsDataControl::kSpeed, 100LL);
  StreamsErr r = deck->Read(reading);
  // Only a successful read is remembered, so TellPrintFailed can name the last good position. The
  // caller's values are filled even after a failed read, so check the result before using them.
  if (r == 0) m_lastDeckFrame.store(reading.QueryInt64(StreamsDataControl::kValue));
  if (frame) *frame = reading.QueryInt64(StreamsDataControl::kValue);
  if (time) *time = reading.QueryInt64(StreamsDataControl::kHostTime);
  return r;
}
