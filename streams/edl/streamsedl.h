// Edit-list modules: readers of the batch lists Lumaro captures from tape
// (ALE, GVG and CMX3600, Flex film logs, FCP batch lists). A reader is
// created by the batch module, connected to a file I/O module at slot 1,
// given the file record and opened (which loads the whole file); Read then
// parses it into a StreamsDataEdl record. Lists are read, never written:
// Open refuses a file record that asks for writing.
//
// Clip names, tape names and times are kept as the text the list holds.
// Whoever turns a clip name into a file path (the capture step) must keep
// the result inside its capture folder; nothing here checks names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streamsbuffer.h"
#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamslib.h"

class VyxAudioBase;
class VyxTimeBase;

// The fields of text separated by any one character of the delimiter set;
// every delimiter ends a field, so two in a row give an empty field.
std::vector<std::string> StreamsEdlTokenize(const std::string& text, const std::string& delimiters);

class StreamsEdl : public StreamsLib {
public:
  // Events and title entries a list can hold.
  enum { kMaxEvents = 1024 };

  StreamsEdl();
  ~StreamsEdl() override;

  using StreamsLib::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  virtual void SetupCaps(const char* extension, const char* description, int index);
  // Names events without a clip name and marks incomplete ones.
  virtual StreamsErr Cleanup(StreamsData& data);
  // Both point at std::string.
  virtual void AddTitleStl(const void* name, const void* value);
  virtual void AddTitleString(const char* name, const char* value);
  // The first frame-rate value within 0.1 of the number the text starts with.
  virtual int StringToFrameRate(const char* text);

protected:
  // The format's reader: fills the list from exactly size bytes of text.
  virtual StreamsErr Parse(const char* text, int32_t size) = 0;
  // No format renders text: the length is set to 0 and the answer is 3.
  virtual StreamsErr AntiParse(char* buffer, long long size, long long& length);

  virtual bool TidiesOnlyAfterParse() const { return false; }

  // Readers call these for every event their text holds, so a list longer
  // than the record can hold is reported instead of cut.
  void NoteEvent(unsigned int index);
  void SetText(int key, unsigned int index, const std::string& text);
  void SetInt(int key, unsigned int index, long long value);
  // Keeps the reason a file is refused (answered as the overall text of a
  // StreamsDataEditStatus query) and logs it.
  void Refuse(const std::string& reason);

  StreamsDataFile m_file;
  StreamsDataEdlFeatures m_caps;
  bool m_opened = false;
  bool m_loaded = false;
  StreamsBuffer m_text;
  StreamsDataEdl m_list;
  unsigned int m_eventsInText = 0;
  std::string m_refusal;
};

// The audio rate of "22kHz", "24kHz", "44kHz", "48kHz", or of the number
// times 1000 ("44.1" gives 44100).
void StreamsEdlStringToAudioBase(const char* text, VyxAudioBase& audio);
// 24/1, 25/1, 30000/1001 for "24", "25", "29.97"; else the number in
// thousandths.
void StreamsEdlStringToTimeBase(const char* text, VyxTimeBase& time);

// The readers that carry a frame rate and audio rate text parser.
class StreamsEdlRateReader : public StreamsEdl {
public:
  virtual void StringToAudioBase(const char* text, VyxAudioBase& audio) { StreamsEdlStringToAudioBase(text, audio); }
  virtual void StringToTimeBase(const char* text, VyxTimeBase& time) { StreamsEdlStringToTimeBase(text, time); }
};

class StreamsEdlAle : public StreamsEdlRateReader {
public:
  StreamsEdlAle();

protected:
  StreamsErr Parse(const char* text, int32_t size) override;
};

class StreamsEdlGvg : public StreamsEdlRateReader {
public:
  StreamsEdlGvg();

protected:
  StreamsErr Parse(const char* text, int32_t size) override;
};

// The characters of a line from offset, at most length of them.
std::string StreamsEdlFlexGrab(const std::string& line, size_t offset, size_t length);

class StreamsEdlFlex : public StreamsEdlRateReader {
public:
  StreamsEdlFlex();

protected:
  StreamsErr Parse(const char* text, int32_t size) override;
};

// Empties the list before parsing and tidies only after a successful parse.
class StreamsEdlFcp : public StreamsEdl {
public:
  StreamsEdlFcp();

protected:
  StreamsErr Parse(const char* text, int32_t size) override;
  bool TidiesOnlyAfterParse() const override { return true; }
};

// Registers the four reader classes with the module registry.
void StreamsEdlRegisterModules();
