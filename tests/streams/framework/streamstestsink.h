// Small modules for the framework tests: a log sink that keeps every line it
// is handed, and a module that records what it is asked to write.
#pragma once

#include <string>
#include <vector>

#include "streamsdataancillary.h"
#include "streamslib.h"

class TestSink : public StreamsLib {
public:
  TestSink() { SetId("TestSink"); }
  using StreamsLib::Write;
  StreamsErr Write(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataBuffer")) return 3;
    const char* text = static_cast<const char*>(data.QueryPointer(2));
    long long size = data.QueryInt64(3);
    lines.emplace_back(text ? std::string(text, static_cast<size_t>(size)) : std::string());
    return 0;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& s : lines) all += s;
    return all;
  }
  std::vector<std::string> lines;
};
