// The deck-control module: holds the deck protocols and forwards every
// operation to the active one (the first in its list).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "streamslib.h"

// Owns the protocol modules; deleting the list deletes them. Callers that
// forward hold a reference, so Close on one thread never deletes a protocol
// another thread is still calling.
class StreamsControlState {
public:
  ~StreamsControlState();
  std::vector<StreamsLib*> protocols;
};

class StreamsControl : public StreamsLib {
public:
  // Protocols 0 and 1 from Factory, in that order.
  explicit StreamsControl(bool refreshThread);
  ~StreamsControl() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Open() override;
  // Closes the active protocol and releases every protocol.
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Connect(StreamsLib& lib, unsigned int slot) override;
  StreamsErr Disconnect(unsigned int slot) override;
  StreamsLib* QueryConnect(unsigned int slot) override;

  // 1 the Sony 9-pin protocol; 0 an engine-bridge protocol (the second form
  // with the flag); none for other numbers or classes not registered.
  static StreamsLib* Factory(unsigned int number, bool refreshThread);

private:
  std::shared_ptr<StreamsControlState> Current();

  std::mutex m_stateLock;
  std::shared_ptr<StreamsControlState> m_state;
};
