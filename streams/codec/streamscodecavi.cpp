/*
 * Both conversion calls take the state's lock and pass their images to Update with direction 1 or
 * 2; Update answers 3 without touching either image, and that is what the caller gets. The
 * constructor creates the state and its lock, and the destructor closes the module before deleting
 * them. The code lookup is separate: it reads the capability records and takes no lock.
 */
#include "streamscodecavi.h"

#include "vyxlock.h"

StreamsAviCodecState::StreamsAviCodecState() : lock(new VyxLock) {}

StreamsAviCodecState::~StreamsAviCodecState() { delete lock; }

StreamsCodecAvi::StreamsCodecAvi() : m_state(new StreamsAviCodecState) { SetId("StreamsCodecAvi"); }

StreamsCodecAvi::~StreamsCodecAvi() {
  Close();
  delete m_state;
}

StreamsErr StreamsCodecAvi::Open() { return StreamsCodec::Open(); }

StreamsErr StreamsCodecAvi::Close() { return StreamsCodec::Close(); }

StreamsErr StreamsCodecAvi::Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  VyxAutoLock hold(m_state->lock);
  return Update(source, target, 1);
}

StreamsErr StreamsCodecAvi::Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) {
  VyxAutoLock hold(m_state->lock);
  return Update(source, target, 2);
}

StreamsErr StreamsCodecAvi::ConfigureAbout(long long, long long, bool) { return 3; }

StreamsErr StreamsCodecAvi::Update(StreamsDataVideoImage*, StreamsDataVideoImage*, int) { return 3; }

// The first entry with direction 2 and a matching source code wins. An entry whose query fails is
// skipped, but a failing count ends the search with 0.
unsigned int StreamsCodecAvi::FindMatchingFourcc(unsigned int code) {
  long long count = 0;
  if (m_features->QueryType(StreamsDataCodecFeatures::kEntryCount, count) != 0) return 0;
  for (long long i = 0; i < count; ++i) {
    const unsigned int index = static_cast<unsigned int>(i);
    long long direction = 0, source = 0, target = 0;
    if (m_features->QueryType(StreamsDataCodecFeatures::kDirection, direction, index) != 0 || direction != 2) continue;
    if (m_features->QueryType(StreamsDataCodecFeatures::kSourceFourcc, source, index) != 0 || static_cast<unsigned int>(source) != code) continue;
    if (m_features->QueryType(StreamsDataCodecFeatures::kDestinationFourcc, target, index) != 0) continue;
    return static_cast<unsigned int>(target);
  }
  return 0;
}
