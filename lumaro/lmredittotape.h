// The edit-to-tape engine: runs capture from tape, print to tape and insert
// and assemble edits against a deck, line by line from an edit list, on one
// worker thread with a state machine. Slot 1 the deck control, slot 2 the
// framework (the capture or playback engine).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamsdatamediafeatures.h"
#include "streamslib.h"
#include "vyxlock.h"
#include "vyxthread.h"
#include "vyxtimecode.h"

enum EngineEditState : int32_t {
  kEditUndefined = 0,
  kEditIdle = 1,
  kEditBegin = 2,
  kEditBeginRecording = 3,
  kEditRecording = 4,
  kEditWaitForPreroll = 5,
  kEditCancel = 6,
  kEditGoToPreroll = 7,
  kEditSearching = 8,
  kEditPrerolling = 9,
  kEditRecordingEdit = 10,
  kEditBeginCapture = 11,
  kEditCapturing = 12,
  kEditFinished = 13,
  kEditCapturingSearch = 14,
  kEditError = 15,
  kEditDroppedFrame = 16,
};

extern const char* const EngineEditStateTable[17];
// Names of the edit kinds 0 to 4.
extern const char* const StreamsControlName[5];

struct EngineEditTimeSample {
  uint32_t frame = 0;
  int64_t time = 0;
};

struct EngineEditWorkState {
  std::vector<EngineEditTimeSample> samples;
  bool done = false;
  StreamsDataEdit edit;
  uint64_t tickTime = 0;
  uint64_t deadline = 0;
  VyxTimeCode in, out, duration;
  bool dropFrame = false;
};

// Readings of the deck's time on its way to a frame: counts those that bring
// it no nearer than it has been, and says when it is to be taken as stuck.
class EngineEditStallCount {
public:
  // Consecutive readings that come no nearer after which the deck is stuck.
  static constexpr int32_t kLimit = 300;
  // No reading yet.
  void Restart() {
    m_nearest = std::numeric_limits<long long>::max();
    m_count = 0;
  }
  // Counts a reading `distance` frames short of the goal; true once the deck
  // has come no nearer for the limit.
  bool Check(long long distance) {
    if (distance < m_nearest) {
      m_nearest = distance;
      m_count = 0;
      return false;
    }
    return ++m_count >= kLimit;
  }

private:
  long long m_nearest = std::numeric_limits<long long>::max();
  int32_t m_count = 0;
};

// The time the engine's waits and deadlines run on; the host's clock unless
// another is given.
class EngineEditClock {
public:
  virtual ~EngineEditClock() = default;
  virtual uint64_t NowMs();
  virtual void Sleep(int32_t ms);
};

typedef long long (*EngineEditCallback)(long long code, long long userData);

class StreamsClip;
struct EngineEditQuestion;

class EngineEdit : public StreamsLib {
public:
  EngineEdit();
  ~EngineEdit() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Write(StreamsData& data) override;

  virtual void Entry();
  virtual long long DoCallback(long long code);
  virtual int GotoNextState(EngineEditState state);
  virtual int EntryCapture(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                           EngineEditWorkState& work);
  virtual int EntryExtract(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                           EngineEditWorkState& work);
  virtual int EntryPrint(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                         EngineEditWorkState& work);
  virtual int EntryInsert(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                          EngineEditWorkState& work);
  virtual int EntryAssemble(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                            EngineEditWorkState& work);
  virtual StreamsErr DerivePath(StreamsDataEdl& edl, int line, StreamsDataEdit& edit, StreamsPath& path);
  // The file a line writes: its own folder (field 17) or the folder of edit
  // key 8, the clip name, and the extension of key 9 unless the name already
  // ends in it; empty when the folder is not absolute.
  static void DeriveClipPath(StreamsDataEdl& edl, int line, StreamsDataEdit& edit, StreamsPath& path);
  virtual StreamsErr AlterStatus(int kind, const char* text, int value);
  virtual StreamsErr AlterStatus(int kind, StreamsPath& text, int value);
  virtual void AlterStatusConnectionFail(int line);
  virtual int EngineEditBegin(int line, StreamsLib* deck, EngineEditWorkState& work);
  virtual int EngineEditSearchForInpointMinusPreroll(int line, StreamsLib* deck, EngineEditWorkState& work);
  virtual int EngineEditSearchingForInpointMinusPreroll(int line, StreamsLib* deck, EngineEditWorkState& work,
                                                        bool playAtCue);
  virtual int EngineEditPrerolling(int line, StreamsLib* deck, EngineEditWorkState& work, StreamsLib* framework,
                                   bool capture);
  virtual void EditDebugPrintf(unsigned int kind, unsigned int state, const char* extra);

  EngineEditState QueryState() const { return EngineEditState(m_state.load()); }
  // The clock of the waits; set while the engine is closed.
  void SetClock(std::shared_ptr<EngineEditClock> clock) { m_clock = std::move(clock); }
  // The cue target of a line: in-point minus preroll, within a day.
  static uint32_t CueTarget(const EngineEditWorkState& work);

private:
  static void EngineEditEntry(VyxThread* thread, void* context);
  enum SearchKind { kNoSearch, kSearchToEdit, kSearchToCapture };
  // The steps the operations share: leaving undefined, idle, and for those
  // that cue the deck the begin, cue, search and preroll steps. True when
  // the state was one of them.
  bool SharedStep(int line, int32_t state, StreamsLib* deck, StreamsLib* framework, EngineEditWorkState& work,
                  SearchKind search);
  int RunLine(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework, EngineEditWorkState& work);
  // Line texts (kind 1) of the current line and the status text (kind 0).
  void Texts(int line, const std::string& text);
  std::string TimeText(uint32_t frame, const EngineEditWorkState& work, bool dropForm);
  StreamsErr DeckTime(StreamsLib* deck, const EngineEditWorkState& work, long long* frame, long long* time);
  StreamsErr Command(StreamsLib* module, long long command);
  // The line failed: its texts stay, the next line is tried and the run
  // ends with a failure.
  void FailLine(int line) { m_lineFailed = true, (void)line; }
  // The line failed in a way no further line can mend: the run ends.
  void FailRun(int line) { FailLine(line), m_runEnds = true; }
  int Finished(int line, StreamsLib* deck, StreamsLib* framework, bool stopFramework, int sleepMs);
  // Asks whether to wait for the deck; false for Cancel, also when Close
  // comes first.
  bool AskDeck(const std::string& text);
  // The pending deck question, if any, is answered Cancel and its box taken back.
  void AnswerQuestion();
  // A print, insert or assemble that failed says so in the status text, with
  // the deck's last time code read during the run.
  void TellPrintFailed(const EngineEditWorkState& work);

  StreamsDataEdit m_edit;
  StreamsDataEditStatus m_status;
  StreamsDataEdl m_edl;
  StreamsDataMedia m_media;
  StreamsDataClip m_clip;
  VyxThread* m_worker = nullptr;
  VyxLock m_dataLock;
  VyxLock m_stateLock;
  std::atomic<int32_t> m_state{0};
  // Readings of the deck on its way to the cue, the in-point or the end.
  EngineEditStallCount m_stall;
  std::shared_ptr<EngineEditClock> m_clock = std::make_shared<EngineEditClock>();
  std::atomic<EngineEditCallback> m_callback{nullptr};
  std::atomic<long long> m_userData{0};

  std::atomic<bool> m_closing{false};
  // The deck's time at its last good reading of the run; -1 none yet.
  std::atomic<long long> m_lastDeckFrame{-1};
  // The deck has been given the line's edit (its set-up at the cue point).
  std::atomic<bool> m_editGiven{false};
  bool m_lineFailed = false;
  bool m_runEnds = false;
  std::mutex m_questionLock;
  std::shared_ptr<EngineEditQuestion> m_question;
};
