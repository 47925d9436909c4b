/*
 * Turns a message box request into an alert for the installed presenter and maps the pressed
 * button back to a box result. Do picks the button labels from the type, converts the caption and
 * text to UTF-8, calls the presenter and translates its response. The presenter and withdrawer are
 * process-wide atomic pointers shared by all boxes.
 */
#include "streamsmessagebox.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<StreamsAlertPresenter> g_presenter{nullptr};
std::atomic<StreamsAlertWithdrawer> g_withdrawer{nullptr};

// Code points of bytes 0x80 to 0x9F in Windows Latin-1 (0 where undefined).
const char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Covers code points up to 0xFFFF, enough for single-byte input and its replacements. For example,
// 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int ShowOnStandardError(const StreamsAlert& alert) {
  std::fprintf(stderr, "%s: %s [no presenter: cancelled]\n", alert.header.c_str(), alert.message.c_str());
  return kStreamsAlertCancel;
}

}  // namespace

void StreamsSetAlertPresenter(StreamsAlertPresenter presenter) { g_presenter.store(presenter); }

void StreamsSetAlertWithdrawer(StreamsAlertWithdrawer withdrawer) { g_withdrawer.store(withdrawer); }

void StreamsWithdrawAlerts(void* parent) {
  // Does nothing until a withdrawer is installed.
  if (StreamsAlertWithdrawer withdrawer = g_withdrawer.load()) withdrawer(parent);
}

std::string StreamsLatin1ToUtf8(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  // Read as unsigned char because plain char may be signed, which would turn bytes from 0x80 up
  // into negative values and break the range test.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    char32_t c = *p;
    // Byte 0x80 reads entry 0 and becomes 0x20AC; byte 0x81 finds 0 there and becomes the
    // replacement character 0xFFFD.
    if (c >= 0x80 && c < 0xA0) c = kHighControls[c - 0x80] ? kHighControls[c - 0x80] : 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

StreamsMessageBox::StreamsMessageBox() : m_state(new StreamsMessageBoxState) {}

// Delegates first so that m_state exists before the setters write to it.
StreamsMessageBox::StreamsMessageBox(const char* caption, const char* text, void* parent) : StreamsMessageBox() {
  SetCaption(caption);
  SetText(text);
  SetParent(parent);
}

StreamsMessageBox::~StreamsMessageBox() { delete m_state; }

void StreamsMessageBox::SetCaption(const char* caption) { m_state->caption = caption ? caption : ""; }
void StreamsMessageBox::SetText(const char* text) { m_state->text = text ? text : ""; }
void StreamsMessageBox::SetParent(void* parent) { m_state->parent = parent; }

int StreamsMessageBox::Do(StreamsMessageBoxType type) {
  // Goes through the virtual four-argument form, so an override of that one also serves boxes with
  // stored texts.
  return Do(type, m_state->caption.c_str(), m_state->text.c_str(), m_state->parent);
}

int StreamsMessageBox::Do(StreamsMessageBoxType type, const char* caption, const char* text, void* parent) {
  StreamsAlert alert;
  // Each case assigns the whole alert, so the texts and the parent must be filled in afterwards.
  // An unknown type leaves before anything is shown.
  switch (type) {
    case 0: alert = {"", "", "Ok", nullptr, nullptr}; break;
    case 1: alert = {"", "", "Ok", "Cancel", nullptr}; break;
    case 2: alert = {"", "", "Cancel", "Try", "Continue"}; break;
    default: return 0;
  }
  alert.header = StreamsLatin1ToUtf8(caption);
  alert.message = StreamsLatin1ToUtf8(text);
  alert.parent = parent;
  StreamsAlertPresenter presenter = g_presenter.load();
  int response = presenter ? presenter(alert) : ShowOnStandardError(alert);
  // The same button position means different things per set: the default button is Ok (1) for
  // types 0 and 1 but Cancel (2) for type 2, whose alternate is Try (3) and other is Continue (4).
  // A button the set does not have gives 0.
  switch (response) {
    case kStreamsAlertDefault: return type == 2 ? 2 : 1;
    case kStreamsAlertAlternate: return type == 1 ? 2 : (type == 2 ? 3 : 0);
    case kStreamsAlertOther: return type == 2 ? 4 : 0;
    case kStreamsAlertCancel: return 2;
    default: return 0;
  }
}
