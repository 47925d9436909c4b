// A viewer state that keeps every command and record the windows send and
// answers status queries from fields the test sets.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lmrenginedata.h"
#include "lmrviewerstate.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamsio.h"

namespace lmrtest {

// Lets a viewer state be constructed with a screen that opens and closes without doing anything.
class NullScreen : public StreamsIo {
public:
  StreamsErr Open() override { return 0; }
  StreamsErr Close() override { return 0; }
};

// Query copies stored records out and Set copies incoming ones in, so a record the windows set is
// what they read back later. Copy takes the source first and the destination second.
class RecordingState : public LmrViewerState {
public:
  explicit RecordingState(StreamsIo* screen) : LmrViewerState(screen) {}

  // Answers from the stored records or the plain fields, chosen by record id; an id not listed
  // here gets 3.
  StreamsErr Query(StreamsData& data) override {
    std::lock_guard<std::mutex> g(mutex);
    if (data.IsSameId("EngineDataLumaro")) return data.Copy(modeRecord, data);
    if (data.IsSameId("StreamsDataFramework")) return data.Copy(framework, data);
    if (data.IsSameId("StreamsDataFrameworkStatus")) {
      data.Copy(frameworkStatus, data);
      // Written after the copy so that engineState wins over whatever key 9 held in a status
      // record stored through Set.
      data.SetType(9, engineState);
      return 0;
    }
    if (data.IsSameId("StreamsDataProtocolStatus")) {
      data.SetType(1, deckTimeBase);
      data.SetType(4, deckTransport);
      return 0;
    }
    if (data.IsSameId("StreamsDataProtocolSetting")) {
      data.SetType(1, deckTimeBase);
      data.SetType(2, deckDropFrame ? 1LL : 0LL);
      return 0;
    }
    if (data.IsSameId("StreamsDataDevice")) {
      data.SetType(7, deviceFormat);
      return 0;
    }
    if (data.IsSameId("StreamsDataMedia")) return data.Copy(media, data);
    if (data.IsSameId("StreamsDataEditStatus")) return data.Copy(editStatus, data);
    return 3;
  }
  // Mode, media and clip records also leave an entry in sets, so a test can check their relative
  // order.
  StreamsErr Set(StreamsData& data) override {
    std::lock_guard<std::mutex> g(mutex);
    if (data.IsSameId("EngineDataLumaro")) {
      modeRecord.Copy(data, modeRecord);
      sets.push_back("mode " + modeRecord.QueryPath(2).QueryString());
      // Packs two keys into one number: key 1 = 2 and key 3 = 1 give 21. The pair can be read back
      // as long as key 3 stays within 0 to 9.
      modeSets.push_back(modeRecord.QueryInt64(1) * 10 + modeRecord.QueryInt64(3));
      return 0;
    }
    if (data.IsSameId("StreamsDataFramework")) return framework.Copy(data, framework);
    if (data.IsSameId("StreamsDataFrameworkStatus")) return frameworkStatus.Copy(data, frameworkStatus);
    if (data.IsSameId("StreamsDataMedia")) {
      sets.push_back("media");
      return media.Copy(data, media);
    }
    if (data.IsSameId("StreamsDataClip")) {
      sets.push_back("clip");
      clipRecord.Copy(data, clipRecord);
      return 0;
    }
    if (data.IsSameId("StreamsDataEdl")) return edl.Copy(data, edl);
    if (data.IsSameId("StreamsDataEdit")) return edit.Copy(data, edit);
    // Accepted but not kept: later queries still answer from deckTimeBase and deckDropFrame.
    if (data.IsSameId("StreamsDataProtocolSetting")) return 0;
    return 0;
  }
  StreamsErr Write(StreamsData& data) override {
    std::lock_guard<std::mutex> g(mutex);
    // The id check is what permits the cast. The list holds copies, so the caller may reuse its
    // record.
    if (data.IsSameId("StreamsDataControl")) commands.push_back(static_cast<StreamsDataControl&>(data));
    return 0;
  }
  // The deck poller's time code request reads the deck's position once one
  // is set; nothing else can be read.
  StreamsErr Read(StreamsData& data) override {
    std::lock_guard<std::mutex> g(mutex);
    // A negative deckOffset means no position is set, while 0 is a valid one.
    if (deckOffset < 0 || !data.IsSameId("StreamsDataControl") || data.QueryInt64(1) != 4) return 3;
    data.SetType(2, deckOffset);
    return 0;
  }

  // The commands sent, as (command, key 2, key 3, key 4); key 4 (speed)
  // reads 100 unless set.
  std::vector<std::vector<long long>> Sent() {
    // Returns a copy made under the lock, so a test can compare it while further commands arrive.
    std::lock_guard<std::mutex> g(mutex);
    std::vector<std::vector<long long>> out;
    for (StreamsDataControl& c : commands)
      out.push_back({c.QueryInt64(1), c.QueryInt64(2), c.QueryInt64(3), c.QueryInt64(4)});
    return out;
  }
  // Forgets the commands only; sets and modeSets keep their entries.
  void Clear() {
    std::lock_guard<std::mutex> g(mutex);
    commands.clear();
  }

  // Guards the fields below. A test that changes them while another thread calls in must hold it,
  // but must release it before calling Sent or Clear, since std::mutex cannot be locked twice by
  // one thread.
  std::mutex mutex;
  EngineDataLumaro modeRecord;
  std::vector<long long> modeSets;
  StreamsDataFramework framework;
  StreamsDataFrameworkStatus frameworkStatus;
  StreamsDataMedia media;
  StreamsDataEdl edl;
  StreamsDataEdit edit;
  StreamsDataEditStatus editStatus;
  StreamsDataClip clipRecord;
  std::vector<std::string> sets;  // the records set, in order
  long long engineState = 1;
  long long deckTransport = 0;
  VyxTimeBase deckTimeBase{25, 1};
  bool deckDropFrame = false;
  long long deviceFormat = 0;
  long long deckOffset = -1;  // the deck's position, read by the poller
  std::vector<StreamsDataControl> commands;
};

}  // namespace lmrtest
