// The edit-to-tape operations, one step per tick, and the preroll search
// that brings the deck to a line's in-point and starts the framework in
// step with it.
#include <cmath>
#include <cstdlib>

#include "lmredittotape.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "vyxsystemtime.h"

namespace {

// A null module gives result 7 instead of a crash, so steps can send to a deck or framework that
// isn't there. Steps that call Write, Read or Set on the module directly have no such guard.
StreamsErr Send(StreamsLib* module, long long command) {
  if (module == nullptr) return 7;
  StreamsDataControl c(StreamsDataControl::kCommand, command);
  return module->Write(c);
}

// Engine states 2 and 4 both count as running. The query's own result goes back through `result`,
// apart from the answer, so a step can report it and still choose its next state.
bool Running(StreamsLib* framework, StreamsErr* result) {
  StreamsDataFrameworkStatus status;
  *result = framework->Query(status);
  long long state = status.QueryInt64(StreamsDataFrameworkStatus::kEngineState);
  return state == 2 || state == 4;
}

}  // namespace

// Works in frames of the line's time base. At 30 frames non-drop, an in-point of 01:00:10:00 is
// frame 108300 and a preroll of 5 seconds is 150 frames, so the deck is cued to 108150.
uint32_t EngineEdit::CueTarget(const EngineEditWorkState& work) {
  StreamsDataEdit& edit = const_cast<StreamsDataEdit&>(work.edit);
  VyxTimeBase base = edit.QueryTimeBase(StreamsDataEdit::kTimeBase);
  VyxTimeCode preroll;
  preroll.SetHmsf(0, 0, uint32_t(edit.QueryInt64(StreamsDataEdit::kPreroll)), 0, base, work.dropFrame);
  // Signed arithmetic lets an in-point earlier than the preroll go below zero, where the clamp
  // below turns it into frame 0. Unsigned, it would wrap to a huge frame.
  long long target = (long long)work.in.QueryFrame() - (long long)preroll.QueryFrame();
  VyxTimeCode latest("23:59:59:29", base, work.dropFrame, false);
  if (target < 0) target = 0;
  if (target > (long long)latest.QueryFrame()) target = latest.QueryFrame();
  return uint32_t(target);
}

// Stops the framework before the deck and returns the deck's result. It leaves `work.done` alone,
// so the calling step must set it to end the line.
int EngineEdit::Finished(int line, StreamsLib* deck, StreamsLib* framework, bool stopFramework, int sleepMs) {
  if (stopFramework) Send(framework, 12);
  StreamsErr r = Send(deck, 12);
  // A line that failed keeps the texts of its failure.
  if (!m_lineFailed) Texts(line, "Finished");
  AlterStatus(2, nullptr, -1);
  if (sleepMs) m_clock->Sleep(sleepMs);
  return int(r);
}

// The results of the steps run here are dropped and the caller returns 0 for them. A failure shows
// only through the next state, the status texts and the line's failure flag.
bool EngineEdit::SharedStep(int line, int32_t state, StreamsLib* deck, StreamsLib* framework,
                            EngineEditWorkState& work, SearchKind search) {
  switch (state) {
  case kEditUndefined: GotoNextState(kEditIdle); return true;
  // Idle counts as handled but moves nowhere: the state must be changed from outside this step
  // before the line goes on.
  case kEditIdle: return true;
  default: break;
  }
  // Without a search, begin and the later states are left to the operation, which has its own
  // begin step.
  if (search == kNoSearch) return false;
  const bool capture = search == kSearchToCapture;
  switch (state) {
  case kEditBegin: EngineEditBegin(line, deck, work); return true;
  case kEditGoToPreroll: EngineEditSearchForInpointMinusPreroll(line, deck, work); return true;
  case kEditSearching: EngineEditSearchingForInpointMinusPreroll(line, deck, work, capture); return true;
  case kEditPrerolling: EngineEditPrerolling(line, deck, work, framework, capture); return true;
  default: return false;
  }
}

int EngineEdit::EntryPrint(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                           EngineEditWorkState& work) {
  const int32_t state = m_state.load();
  EditDebugPrintf(kind, unsigned(state), nullptr);
  if (SharedStep(line, state, deck, framework, work, kNoSearch)) return 0;
  switch (state) {
  case kEditBegin: {
    // Print doesn't cue the deck: it hands over the edit, sets it recording at once and lets the
    // framework play only when the preroll has run out. The deadline is in milliseconds, so a
    // preroll of 5 puts it 5000 after now.
    deck->Set(work.edit);
    Send(deck, 14);
    StreamsDataControl record(StreamsDataControl::kCommand, 13LL);
    record.SetType(StreamsDataControl::kValue, -1LL);
    StreamsErr r = deck->Write(record);
    work.tickTime = m_clock->NowMs();
    work.deadline = work.tickTime + uint64_t(work.edit.QueryInt64(StreamsDataEdit::kPreroll)) * 1000;
    Texts(line, "Prerolling");
    GotoNextState(kEditWaitForPreroll);
    return int(r);
  }
  case kEditWaitForPreroll:
    // Compares the time taken on the previous tick and only then reads the clock again, so the
    // state changes one tick after the deadline is first seen to have passed. With a preroll of 0
    // both times are equal and the first tick moves on.
    if (work.tickTime >= work.deadline) GotoNextState(kEditBeginRecording);
    work.tickTime = m_clock->NowMs();
    return 0;
  case kEditBeginRecording: {
    StreamsDataControl play(StreamsDataControl::kCommand, 7LL);
    play.SetType(StreamsDataControl::kSpeed, 100LL);
    framework->Write(play);
    Texts(line, "Playing");
    GotoNextState(kEditRecording);
    return 0;
  }
  case kEditRecording: {
    StreamsErr r = 0;
    // The print has no out-point test of its own; it lasts until the framework stops running.
    if (!Running(framework, &r)) GotoNextState(kEditFinished);
    return int(r);
  }
  case kEditCancel: {
    StreamsErr r = Send(deck, 12);
    AlterStatus(1, "Cancelled", line);
    AlterStatus(2, nullptr, -1);
    work.done = true;
    return int(r);
  }
  case kEditFinished:
    Finished(line, deck, framework, true, 500);
    work.done = true;
    return 0;
  default:
    return 18;
  }
}

// Insert runs the shared cue, search and preroll steps first, then follows the deck's time to the
// out-point. Both the normal end and the failures go through the finished step, since that is
// where the deck is stopped and its edit set-up undone.
int EngineEdit::EntryInsert(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                            EngineEditWorkState& work) {
  const int32_t state = m_state.load();
  EditDebugPrintf(kind, unsigned(state), nullptr);
  if (SharedStep(line, state, deck, framework, work, kSearchToEdit)) return 0;
  switch (state) {
  case kEditRecordingEdit: {
    long long frame = 0;
    StreamsErr r = DeckTime(deck, work, &frame, nullptr);
    if (r != 0) {
      // The deck's time cannot be read: the edit's end cannot be found.
      AlterStatusConnectionFail(line);
      Send(framework, 12);
      GotoNextState(kEditFinished);
      return 0;
    }
    // The out-point is the last frame on tape; the deck's edit ends after it.
    if (frame <= (long long)work.out.QueryFrame()) {
      // A deck that stopped short of the out-point never brings it.
      if (m_stall.Check((long long)work.out.QueryFrame() + 1 - frame)) {
        AlterStatusConnectionFail(line);
        Send(framework, 12);
        GotoNextState(kEditFinished);
        return 0;
      }
      std::string text = "Edit To Tape " + TimeText(uint32_t(frame), work, false);
      AlterStatus(1, text.c_str(), line);
      // Kind 2 carries the deck's frame as a number; -1 takes it away when the line ends.
      AlterStatus(2, nullptr, int(frame));
      AlterStatus(0, text.c_str(), 0);
      return 0;
    }
    r = Send(framework, 12);
    GotoNextState(kEditFinished);
    return int(r);
  }
  // Cancel shares this step because the deck holds the line's edit by then and must be given a
  // neutral one either way. The deck is stopped before its set-up is changed.
  case kEditCancel:
  case kEditFinished: {
    if (!m_lineFailed) Texts(line, "Finished");
    AlterStatus(2, nullptr, -1);
    Send(deck, 12);
    // The neutral edit has no track bits, but keeps the line's frame rate and drop-frame form. As
    // at the cue point, Set is followed by command 14.
    StreamsDataEdit reset;
    reset.SetType(StreamsDataEdit::kOperation, 1LL);
    reset.SetType(StreamsDataEdit::kTrackBits, 0LL);
    reset.SetType(StreamsDataEdit::kFrameRateCode, work.edit.QueryInt64(StreamsDataEdit::kFrameRateCode));
    reset.SetType(StreamsDataEdit::kDropFrame, work.edit.QueryInt64(StreamsDataEdit::kDropFrame));
    reset.SetType(StreamsDataEdit::kEditValue1, -1LL);
    reset.SetType(StreamsDataEdit::kEditValue3, 0LL);
    reset.SetType(StreamsDataEdit::kEditValue2, -1LL);
    deck->Set(reset);
    Send(deck, 14);
    StreamsErr r = Send(deck, 15);
    m_clock->Sleep(500);
    work.done = true;
    return int(r);
  }
  // Reached when the begin step gave up, before the deck was given an edit, so there is nothing to
  // undo.
  case kEditError:
    work.done = true;
    return 0;
  default:
    return 18;
  }
}

int EngineEdit::EntryAssemble(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                              EngineEditWorkState& work) {
  // The kind only reaches the debug print in EntryInsert, so what sets an assemble apart for the
  // deck has to be in `work.edit`.
  return EntryInsert(line, kind, deck, framework, work);
}

// Captures a marked range: the shared steps cue and roll the deck and start the framework at a
// computed time, and this method then watches for dropped frames and for the deck passing the end.
int EngineEdit::EntryExtract(int line, unsigned int kind, StreamsLib* deck, StreamsLib* framework,
                             EngineEditWorkState& work) {
  const int32_t state = m_state.load();
  EditDebugPrintf(kind, unsigned(state), nullptr);
  if (SharedStep(line, state, deck, framework, work, kSearchToCapture)) return 0;
  switch (state) {
  case kEditCapturingSearch: {
    AlterStatus(2, nullptr, -1);
    long long frame = 0;
    StreamsErr deckResult = DeckTime(deck, work, &frame, nullptr);
    StreamsDataFrameworkStatus status;
    StreamsErr r = framework->Query(status);
    const long long dropped = status.QueryInt64(StreamsDataFrameworkStatus::kFramesDropped);
    if (deckResult != 0) {
      // Without the deck's time the end of the capture cannot be found.
      AlterStatusConnectionFail(line);
      GotoNextState(kEditFinished);
      return 0;
    }
    // Tested before the end of the range, so a drop reported on the last reading still fails the
    // line. The setting comes from the engine's own `m_edit`, not from the line's edit.
    if (m_edit.QueryInt64(StreamsDataEdit::kStopOnDrop) && dropped > 0) {
      r = Send(framework, 12);
      GotoNextState(kEditDroppedFrame);
      return int(r);
    }
    // The deck runs 30 frames past the out-point before the framework is stopped. With an
    // out-point of 1000 the capture step ends at frame 1030, and the stall check must measure to
    // that same frame.
    if (frame < (long long)work.out.QueryFrame() + 30) {
      // A deck that stopped short of the end never brings it.
      if (m_stall.Check((long long)work.out.QueryFrame() + 30 - frame)) {
        AlterStatusConnectionFail(line);
        GotoNextState(kEditFinished);
        return int(r);
      }
      std::string text = "Capturing " + TimeText(uint32_t(frame), work, true);
      AlterStatus(1, text.c_str(), line);
      AlterStatus(2, nullptr, int(frame));
      AlterStatus(0, text.c_str(), 0);
    } else {
      GotoNextState(kEditFinished);
    }
    return int(r);
  }
  case kEditCancel: {
    Send(framework, 12);
    StreamsErr r = Send(deck, 12);
    AlterStatus(1, "Cancelled", line);
    AlterStatus(2, nullptr, -1);
    work.done = true;
    return int(r);
  }
  case kEditFinished: {
    int r = Finished(line, deck, framework, true, 500);
    work.done = true;
    return r;
  }
  case kEditError:
    AlterStatus(1, "Error", line);
    AlterStatus(2, nullptr, -1);
    work.done = true;
    return 0;
  case kEditDroppedFrame:
    AlterStatus(1, "Dropped frames", line);
    AlterStatus(2, nullptr, -1);
    // Marks the line as failed; later lines are still tried.
    FailLine(line);
    work.done = true;
    return 0;
  default:
    return 18;
  }
}

// Captures without cueing: the deck plays from where it stands, the framework records after the
// preroll, and the line ends when the framework stops running.
int EngineEdit::EntryCapture(int line, unsigned int, StreamsLib* deck, StreamsLib* framework,
                             EngineEditWorkState& work) {
  const int32_t state = m_state.load();
  if (SharedStep(line, state, deck, framework, work, kNoSearch)) return 0;
  switch (state) {
  case kEditBegin: {
    const long long preroll = work.edit.QueryInt64(StreamsDataEdit::kPreroll);
    if (preroll != 0) Texts(line, "Prerolling");
    StreamsErr r = Send(deck, 7);
    work.tickTime = m_clock->NowMs();
    work.deadline = work.tickTime + uint64_t(preroll) * 1000;
    GotoNextState(kEditWaitForPreroll);
    return int(r);
  }
  case kEditWaitForPreroll:
    if (work.tickTime >= work.deadline) GotoNextState(kEditBeginCapture);
    work.tickTime = m_clock->NowMs();
    return 0;
  case kEditBeginCapture: {
    Texts(line, "Capturing");
    // No count and no host time go with this record command, unlike the one sent at the end of a
    // searched preroll.
    StreamsDataControl record(StreamsDataControl::kCommand, 13LL);
    record.SetType(StreamsDataControl::kValue, -1LL);
    framework->Write(record);
    GotoNextState(kEditCapturing);
    return 0;
  }
  case kEditCapturing: {
    StreamsErr r = 0;
    if (!Running(framework, &r)) GotoNextState(kEditFinished);
    return int(r);
  }
  case kEditFinished: {
    Texts(line, "Stop");
    Send(framework, 12);
    StreamsErr r = Send(deck, 12);
    work.done = true;
    return int(r);
  }
  case kEditCancel: {
    Send(framework, 12);
    StreamsErr r = Send(deck, 12);
    AlterStatus(1, "Cancelled", line);
    AlterStatus(2, nullptr, -1);
    work.done = true;
    return int(r);
  }
  default:
    return 18;
  }
}

// ---- Preroll search ------------------------------------------------------

int EngineEdit::EngineEditBegin(int line, StreamsLib* deck, EngineEditWorkState&) {
  // Set first, so that each way out that doesn't choose another state ends the line in error. Only
  // a ready deck or a question answered with "Ok" replaces it.
  GotoNextState(kEditError);
  StreamsDataControl status(StreamsDataControl::kCommand, 6LL);
  StreamsErr r = deck->Read(status);
  // The deck is ready only if the read succeeded and its status code is 0; a deck that answers
  // with another code gets the question too.
  if (r == 0 && status.QueryInt64(StreamsDataControl::kStatusCode) == 0) {
    Texts(line, "Begin edit");
    r = Send(deck, 26);
    GotoNextState(kEditGoToPreroll);
    return int(r);
  }
  // The deck went away since the check before the line: asked as that
  // check asks; "Ok" begins the line again.
  StreamsPath asked;
  status.QueryType(StreamsDataControl::kStatusText, asked);
  // The deck module's own polling, paused for the line, runs while the
  // user is asked, so that the next reading sees the deck as it is.
  Send(deck, 22);
  const bool again = AskDeck(asked.QueryNotEmpty() ? asked.QueryString() : std::string("Device offline"));
  Send(deck, 23);
  if (again) {
    GotoNextState(kEditBegin);
    return 0;
  }
  // A failed read is told as a lost connection. If the deck did answer, its own status text is
  // shown instead.
  if (r != 0) {
    AlterStatusConnectionFail(line);
    return int(r);
  }
  StreamsPath text;
  status.QueryType(StreamsDataControl::kStatusText, text);
  AlterStatus(1, text, line);
  AlterStatus(0, text, 0);
  FailLine(line);
  return int(r);
}

int EngineEdit::EngineEditSearchForInpointMinusPreroll(int line, StreamsLib* deck, EngineEditWorkState& work) {
  const uint32_t target = CueTarget(work);
  StreamsDataControl cue(StreamsDataControl::kCommand, 1LL);
  cue.SetType(StreamsDataControl::kValue, (long long)target);
  cue.SetType(StreamsDataControl::kTimeBase, work.edit.QueryTimeBase(StreamsDataEdit::kTimeBase));
  StreamsErr r = deck->Write(cue);
  if (r == 0) {
    Texts(line, "Seeking to " + TimeText(target, work, true));
    // The count still holds the nearest distance to an earlier goal; kept, it could make a deck
    // that is moving well look stuck.
    m_stall.Restart();
    GotoNextState(kEditSearching);
  } else {
    AlterStatusConnectionFail(line);
    GotoNextState(kEditFinished);
  }
  return int(r);
}

int EngineEdit::EngineEditSearchingForInpointMinusPreroll(int line, StreamsLib* deck, EngineEditWorkState& work,
                                                          bool playAtCue) {
  long long f = 0;
  StreamsErr r = DeckTime(deck, work, &f, nullptr);
  AlterStatus(2, nullptr, int(f));
  const long long target = CueTarget(work);
  // A cue counts as reached within 10 frames either way: a target of 108150 accepts 108140 to
  // 108160, and a target of 4 accepts 0 to 14.
  const long long low = target - 10 < 0 ? 0 : target - 10;
  if (f < low || f > target + 10) {
    // A deck that comes no nearer its cue never reaches it.
    if (m_stall.Check(std::llabs(f - target))) {
      AlterStatus(1, "Seek failure", line);
      AlterStatus(2, nullptr, -1);
      AlterStatus(0, "Seek failure", 0);
      FailLine(line);
      GotoNextState(kEditFinished);
    }
    return int(r);
  }
  deck->Set(work.edit);
  r = Send(deck, 14);
  if (r == 0) m_editGiven = true;
  if (r != 0) {
    AlterStatusConnectionFail(line);
    GotoNextState(kEditFinished);
    return int(r);
  }
  // Only a capture sends the play command here. An insert or assemble goes on with just the edit
  // set-up sent above.
  if (playAtCue) r = Send(deck, 7);
  // Samples left from an earlier line would be averaged into this line's start time.
  work.samples.clear();
  m_stall.Restart();
  GotoNextState(kEditPrerolling);
  return int(r);
}

// Predicts the host time at which the deck will reach the in-point. Each tick pairs a deck frame
// with the time it was read; once there are enough pairs, their predictions are averaged and the
// framework is told to start at that time.
int EngineEdit::EngineEditPrerolling(int line, StreamsLib* deck, EngineEditWorkState& work, StreamsLib* framework,
                                     bool capture) {
  Send(deck, 21);
  long long f = 0, when = 0;
  StreamsErr r = DeckTime(deck, work, &f, &when);
  if (r != 0) {
    AlterStatusConnectionFail(line);
    GotoNextState(kEditFinished);
    return int(r);
  }
  // A deck that does not roll never reaches the in-point.
  if (m_stall.Check((long long)work.in.QueryFrame() - f)) {
    AlterStatusConnectionFail(line);
    GotoNextState(kEditFinished);
    return int(r);
  }
  std::string text = "Prerolling " + TimeText(uint32_t(f), work, true);
  AlterStatus(1, text.c_str(), line);
  AlterStatus(2, nullptr, int(f));
  AlterStatus(0, text.c_str(), 0);

  VyxTimeBase base = work.edit.QueryTimeBase(StreamsDataEdit::kTimeBase);
  const long long second = VyxTimeCode("00:00:01:00", base).QueryFrame();
  const long long in = work.in.QueryFrame(), out = work.out.QueryFrame();
  // Samples are taken only in the last two seconds before the in-point: for 108300 at 30 frames,
  // from 108240 on.
  long long window = in - 2 * second;
  if (window < 0) window = 0;
  if (f < window) return int(r);
  // Before the in-point a frame read twice is kept once, because the later reading would pair the
  // same frame with a later time. From the in-point on each reading is taken, so there is at least
  // one sample to divide by.
  bool fresh = f >= in;
  if (!fresh) {
    fresh = true;
    for (const EngineEditTimeSample& s : work.samples)
      if (s.frame == uint32_t(f)) fresh = false;
  }
  if (fresh) work.samples.push_back(EngineEditTimeSample{uint32_t(f), when});
  // Five samples are enough ahead of the in-point. Once it is reached there is no time left to
  // wait, and whatever has been gathered must do.
  const size_t needed = f >= in ? work.samples.size() : 5;
  if (work.samples.size() != needed) return int(r);

  long long frames = 0;
  // Both points are included: in 100 and out 199 give 100 frames.
  if (in < out) frames = out - in + 1;
  StreamsDataEdl edl;
  {
    // The lock covers only the copy; the query below works on the local list without holding it.
    VyxAutoLock g(&m_dataLock);
    edl = m_edl;
  }
  // Two pictures a tape frame: the limit and the picture count of the in
  // point are both doubled.
  const bool twoPerFrame = edl.QueryInt64(StreamsDataEdl::kFrameRateCode, unsigned(line)) > 11;
  if (twoPerFrame) frames *= 2;
  const double period = 1.0 / base.GetFramesPerSecondDouble();
  double offset = 0;
  work.edit.QueryTypeDouble(StreamsDataEdit::kTimecodeOffset, offset);
  double sum = 0;
  for (const EngineEditTimeSample& s : work.samples) {
    double d = double(in - (long long)s.frame) + offset;
    // A sample at or past the in-point adds its own reading time, not an earlier one.
    if (d <= 0) d = 0;
    // Host times are in microseconds. A sample at frame 108270 for an in-point of 108300 at 30
    // frames, with no offset, predicts its reading time plus 1000000.
    sum += double(s.time) + period * d * 1000000.0;
  }
  const long long start = (long long)(sum / double(work.samples.size()));
  // From here the goal is the end of the edit, so distances to the in-point no longer apply.
  m_stall.Restart();
  if (capture) {
    StreamsDataControl record(StreamsDataControl::kCommand, 13LL);
    // With a time code source set, the framework is given the in-point as its starting count,
    // 216600 for frame 108300 at two pictures a frame; otherwise -1.
    record.SetType(StreamsDataControl::kValue, work.edit.QueryInt64(StreamsDataEdit::kTimecodeSource) ? (twoPerFrame ? 2 * in : in) : -1LL);
    // The tape's count is in the deck's form of time code.
    record.SetType(StreamsDataControl::kCarried9, work.dropFrame ? 1LL : 0LL);
    record.SetType(StreamsDataControl::kCount, frames);
    record.SetType(StreamsDataControl::kHostTime, start);
    framework->Write(record);
    GotoNextState(kEditCapturingSearch);
  } else {
    StreamsDataControl play(StreamsDataControl::kCommand, 8LL);
    play.SetType(StreamsDataControl::kCount, frames);
    play.SetType(StreamsDataControl::kHostTime, start);
    play.SetType(StreamsDataControl::kSpeed, 100LL);
    framework->Write(play);
    GotoNextState(kEditRecordingEdit);
  }
  return int(r);
}
