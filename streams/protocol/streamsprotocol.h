// The base of the deck-control protocol modules: it holds the edit settings
// and the protocol settings every deck protocol works from and answers Set
// and Query for them; deck operations belong to the derived modules, which
// reach the deck through the I/O endpoint connected at slot 1.
#pragma once

#include "streamsdataedit.h"
#include "streamsdataprotocol.h"
#include "streamslib.h"

class StreamsProtocol : public StreamsLib {
public:
  StreamsProtocol();
  ~StreamsProtocol() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  using StreamsLib::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

protected:
  StreamsDataEdit m_edit;
  StreamsDataProtocolSetting m_protocol;
};
