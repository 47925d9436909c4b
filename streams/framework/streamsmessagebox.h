// Asks the user a question through a system alert with one of three button
// sets, without tying the media framework to a GUI toolkit: the application
// installs the presenter that shows the alert.
#pragma once

#include <string>

typedef int StreamsMessageBoxType;  // 0 Ok; 1 Ok, Cancel; 2 Cancel, Try, Continue

// What the presenter is asked to show; texts are UTF-8.
struct StreamsAlert {
  std::string header;
  std::string message;
  const char* defaultButton;
  const char* alternateButton;  // null when the set has none
  const char* otherButton;      // null when the set has none
  void* parent = nullptr;       // the asker's handle, as the box was given it
};

// The button the user pressed.
enum StreamsAlertResponse {
  kStreamsAlertDefault = 0,
  kStreamsAlertAlternate = 1,
  kStreamsAlertOther = 2,
  kStreamsAlertCancel = 3,
};

// Shows the alert and waits for the answer. Without an installed presenter
// the alert is written to standard error and answered as cancelled.
typedef int (*StreamsAlertPresenter)(const StreamsAlert& alert);
void StreamsSetAlertPresenter(StreamsAlertPresenter presenter);

// Takes back the alerts still shown for a parent that no longer waits for
// their answer: the presenter closes them, answered as cancelled.
typedef void (*StreamsAlertWithdrawer)(void* parent);
void StreamsSetAlertWithdrawer(StreamsAlertWithdrawer withdrawer);
void StreamsWithdrawAlerts(void* parent);

// Windows Latin-1 text as UTF-8.
std::string StreamsLatin1ToUtf8(const char* text);

class StreamsMessageBoxState {
public:
  std::string caption;
  std::string text;
  void* parent = nullptr;
};

class StreamsMessageBox {
public:
  StreamsMessageBox();
  StreamsMessageBox(const char* caption, const char* text, void* parent);
  virtual ~StreamsMessageBox();
  StreamsMessageBox(const StreamsMessageBox&) = delete;
  StreamsMessageBox& operator=(const StreamsMessageBox&) = delete;

  virtual void SetCaption(const char* caption);
  virtual void SetText(const char* text);
  virtual void SetParent(void* parent);
  // 1 Ok, 2 Cancel, 3 Try, 4 Continue; 0 when nothing was shown.
  virtual int Do(StreamsMessageBoxType type);
  virtual int Do(StreamsMessageBoxType type, const char* caption, const char* text, void* parent);

private:
  StreamsMessageBoxState* m_state;
};
