#include "streamscontrol.h"

#include "streamsregistry.h"

StreamsControlState::~StreamsControlState() {
  for (StreamsLib* p : protocols) delete p;
}

StreamsLib* StreamsControl::Factory(unsigned int number, bool refreshThread) {
  switch (number) {
    case 0: return StreamsCreateModule(refreshThread ? "StreamsProtocolQuenbar2" : "StreamsProtocolQuenbar");
    case 1: return StreamsCreateModule("StreamsProtocolSony");
    default: return nullptr;
  }
}

StreamsControl::StreamsControl(bool refreshThread) : m_state(std::make_shared<StreamsControlState>()) {
  for (unsigned int n = 0; n < 2; ++n)
    if (StreamsLib* p = Factory(n, refreshThread)) m_state->protocols.push_back(p);
}

StreamsControl::~StreamsControl() { StreamsControl::Close(); }

std::shared_ptr<StreamsControlState> StreamsControl::Current() {
  std::lock_guard<std::mutex> guard(m_stateLock);
  return m_state;
}

#define STREAMS_ACTIVE(state, none)                                        \
  std::shared_ptr<StreamsControlState> state = Current();                  \
  if (!state || state->protocols.empty()) return none;

StreamsErr StreamsControl::Open() {
  StreamsErr r = StreamsLib::Open();
  if (r != 0) return r;
  STREAMS_ACTIVE(state, 0)
  return state->protocols[0]->Open();
}

StreamsErr StreamsControl::Close() {
  std::shared_ptr<StreamsControlState> state;
  {
    std::lock_guard<std::mutex> guard(m_stateLock);
    state.swap(m_state);
  }
  if (!state) return 0;
  StreamsErr r = state->protocols.empty() ? 0 : state->protocols[0]->Close();
  return r;  // the protocols go with the last reference to the list
}

StreamsErr StreamsControl::Query(StreamsData& data) {
  STREAMS_ACTIVE(state, 3)
  return state->protocols[0]->Query(data);
}

StreamsErr StreamsControl::Set(StreamsData& data) {
  STREAMS_ACTIVE(state, 3)
  return state->protocols[0]->Set(data);
}

StreamsErr StreamsControl::Read(StreamsData& data) {
  STREAMS_ACTIVE(state, 3)
  return state->protocols[0]->Read(data);
}

StreamsErr StreamsControl::Write(StreamsData& data) {
  STREAMS_ACTIVE(state, 3)
  return state->protocols[0]->Write(data);
}

StreamsErr StreamsControl::Connect(StreamsLib& lib, unsigned int slot) {
  STREAMS_ACTIVE(state, 3)
  return state->protocols[0]->Connect(lib, slot);
}

StreamsErr StreamsControl::Disconnect(unsigned int slot) {
  STREAMS_ACTIVE(state, 3)
  return state->protocols[0]->Disconnect(slot);
}

StreamsLib* StreamsControl::QueryConnect(unsigned int slot) {
  STREAMS_ACTIVE(state, nullptr)
  return state->protocols[0]->QueryConnect(slot);
}

#undef STREAMS_ACTIVE
