// The table-driven converter: the kernels' catalogue of exact (source,
// target, matrix) rows grouped by source, each row run by one vector line
// kernel over the whole image.
#pragma once

#include <vector>

#include "streamsdata.h"
#include "sseutil.h"
#include "streamsimage.h"

class StreamsImageConv2State {
public:
  std::vector<std::vector<ImageConvEntry>> table;  // groups of one source code
};

class StreamsImageConv2 : public StreamsImage {
public:
  StreamsImageConv2();
  ~StreamsImageConv2() override;

  StreamsErr Open() override;
  StreamsErr Close() override;
  using StreamsImage::Open;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  // The kernel table as built by Open.
  const StreamsImageConv2State& QueryState() const { return *m_state; }
  // The entry that Do would run, or null.
  const ImageConvEntry* FindEntry(uint32_t source, uint32_t target, int height) const;

private:
  StreamsImageConv2State* m_state;
};
