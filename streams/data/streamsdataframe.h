// One frame as up to 16 child records, owned or borrowed, with five header
// values the engines use to track it. Never allocates.
#pragma once

#include "streamsdata.h"

class StreamsDataFrame : public StreamsData {
public:
  enum { kMaxChildren = 16 };

  StreamsDataFrame();
  ~StreamsDataFrame() override;
  StreamsDataFrame(const StreamsDataFrame&) = delete;
  StreamsDataFrame& operator=(const StreamsDataFrame&) = delete;

  // Stores the child in the first empty entry (0), or answers 4 when the
  // frame is full; the frame owns the child unless keep is true.
  StreamsErr AddData(StreamsData* child, bool keep) override;
  StreamsData* QueryData(unsigned int index) override;
  unsigned int QueryDataCount() override;
  long long QueryFrameId() override;

  virtual StreamsErr RemoveData(const char* id);
  // Exchanges the first child of type id, and who owns it, with the other
  // frame's first child of that type; 15 when either frame has none.
  virtual StreamsErr SwapData(StreamsDataFrame& other, const char* id);
  virtual StreamsData* QueryDataByType(const char* id, unsigned int n);
  virtual unsigned int QueryDataCount(const char* id);
  virtual void SetFrameId(long long v);
  virtual void SetFrameUser(long long v);
  virtual long long QueryFrameUser();
  virtual void SetFrameTime(long long v);
  virtual long long QueryFrameTime();
  virtual void SetFrameNumber(long long v);
  virtual long long QueryFrameNumber();
  virtual void SetFrameFlags(long long v);
  virtual long long QueryFrameFlags();
  virtual StreamsDataFrame& Swap(StreamsDataFrame& other);

private:
  struct Entry {
    StreamsData* child;
    bool keep;
  };
  Entry m_entries[kMaxChildren];
  long long m_frameId;
  long long m_frameUser;
  long long m_frameTime;
  long long m_frameNumber;
  long long m_frameFlags;
};
