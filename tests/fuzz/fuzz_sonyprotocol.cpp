// Deck answers of any shape reaching the 9-pin protocol module: the input is
// a run of answers, each a length byte and that many bytes, and each frame
// the module sends is answered with the next one. Time, status and device
// reads, cue, step and the edit set-up all decode what comes back.
#include <cstdint>
#include <cstring>
#include <deque>

#include "streamsdatacontrol.h"
#include "streamsdataprotocol.h"
#include "streamsio.h"
#include "streamsprotocolsony.h"

namespace {

class Deck : public StreamsIo {
public:
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  std::deque<uint8_t> pending;

  StreamsErr Write(StreamsData& record) override {
    const long long n = record.QueryInt64(3);
    if (at < size) {
      size_t length = data[at++];
      if (length > size - at) length = size - at;
      pending.insert(pending.end(), data + at, data + at + length);
      at += length;
    }
    record.SetType(4, n);
    return 0;
  }
  StreamsErr Read(StreamsData& record) override {
    uint8_t* p = static_cast<uint8_t*>(record.QueryPointer(2));
    const long long n = record.QueryInt64(3);
    long long done = 0;
    while (done < n && !pending.empty()) p[done++] = pending.front(), pending.pop_front();
    record.SetType(4, done);
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Deck deck;
  deck.data = data;
  deck.size = size;
  StreamsProtocolSony sony;
  sony.Connect(deck, 1);
  const VyxTimeBase rate(30000, 1001);
  for (long long command : {4LL, 6LL}) {
    StreamsDataControl read(1, command);
    read.SetType(5, rate);
    sony.Read(read);
  }
  StreamsDataProtocolStatus status;
  sony.Query(status);
  for (long long command : {1LL, 19LL, 14LL, 7LL}) {
    StreamsDataControl write(1, command);
    write.SetType(2, command == 19 ? -3LL : 1800LL);
    write.SetType(5, rate);
    sony.Write(write);
  }
  for (int mode = 1; mode <= 5; ++mode) sony.SetupEdit(mode);
  return 0;
}
