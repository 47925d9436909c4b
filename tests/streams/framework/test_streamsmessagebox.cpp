/*
 * Checks how StreamsMessageBox turns a box type into button labels and a presenter's response into
 * a numeric answer, without showing a window. The fixture installs Presenter, which copies the
 * alert to g_seen, counts the call and returns g_response; a test sets g_response before Do and
 * reads g_seen afterwards.
 */
#include "streamsmessagebox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StreamsAlert g_seen;
int g_calls = 0;
int g_response = kStreamsAlertDefault;

int Presenter(const StreamsAlert& alert) {
  g_seen = alert;
  ++g_calls;
  return g_response;
}

class StreamsMessageBoxTest : public testing::Test {
protected:
  void SetUp() override {
    StreamsSetAlertPresenter(Presenter);
    // g_response is not reset here, so a test that depends on the answer sets it first.
    g_calls = 0;
  }
  // The presenter is global and would otherwise stay installed for tests outside this fixture.
  void TearDown() override { StreamsSetAlertPresenter(nullptr); }
};

TEST_F(StreamsMessageBoxTest, ButtonSetsAndAnswers) {
  struct Case {
    int type;
    int response;
    int answer;
  };
  // The same response can mean different answers: the default button gives 1 for types 0 and 1,
  // but 2 for type 2, where it is Cancel. The unknown response 17 gives 0.
  const Case cases[] = {
      {0, kStreamsAlertDefault, 1},   {0, kStreamsAlertCancel, 2},   {1, kStreamsAlertDefault, 1},
      {1, kStreamsAlertAlternate, 2}, {1, kStreamsAlertCancel, 2},   {2, kStreamsAlertDefault, 2},
      {2, kStreamsAlertAlternate, 3}, {2, kStreamsAlertOther, 4},    {2, kStreamsAlertCancel, 2},
      {1, 17, 0},
  };
  for (const Case& c : cases) {
    g_response = c.response;
    StreamsMessageBox box("Device Notification", "Proceed?", nullptr);
    EXPECT_EQ(box.Do(c.type), c.answer) << c.type << "/" << c.response;
  }
  g_response = kStreamsAlertDefault;
  StreamsMessageBox box;
  box.Do(2);
  EXPECT_STREQ(g_seen.defaultButton, "Cancel");
  EXPECT_STREQ(g_seen.alternateButton, "Try");
  EXPECT_STREQ(g_seen.otherButton, "Continue");
  box.Do(1);
  EXPECT_STREQ(g_seen.defaultButton, "Ok");
  EXPECT_STREQ(g_seen.alternateButton, "Cancel");
  EXPECT_EQ(g_seen.otherButton, nullptr);
  box.Do(0);
  EXPECT_EQ(g_seen.alternateButton, nullptr);
}

TEST_F(StreamsMessageBoxTest, UnknownTypeShowsNothing) {
  StreamsMessageBox box("c", "t", nullptr);
  EXPECT_EQ(box.Do(5), 0);
  EXPECT_EQ(box.Do(-1), 0);
  EXPECT_EQ(g_calls, 0);
}

TEST_F(StreamsMessageBoxTest, TextsReadAsWindowsLatin1) {
  StreamsMessageBox box;
  box.SetCaption("Caf\xe9");
  // One input byte can become several in UTF-8: \x80 is the euro sign and takes three bytes, \xff
  // takes two.
  box.SetText("\x80 5 \x93quoted\x94 \xff");
  box.SetParent(&box);
  box.Do(0);
  EXPECT_EQ(g_seen.header, "Caf\xc3\xa9");
  EXPECT_EQ(g_seen.message, "\xe2\x82\xac 5 \xe2\x80\x9cquoted\xe2\x80\x9d \xc3\xbf");
  // The arguments of the long form win over the stored texts.
  box.Do(1, "Other", "Text", nullptr);
  EXPECT_EQ(g_seen.header, "Other");
  EXPECT_EQ(g_seen.message, "Text");
}

TEST(StreamsMessageBox, WithoutPresenterTheAnswerIsCancel) {
  StreamsSetAlertPresenter(nullptr);
  testing::internal::CaptureStderr();
  StreamsMessageBox box("Device Notification", "Insert tape", nullptr);
  // The answer 2 is the one Cancel gives for type 1 in the table above, and the text goes to
  // stderr instead.
  EXPECT_EQ(box.Do(1), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Insert tape"), std::string::npos);
}

}  // namespace
