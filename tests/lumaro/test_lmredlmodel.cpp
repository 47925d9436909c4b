// The edit-list table model: cell texts of tracks and rates, hidden optional
// columns, header answers and the status column's change notices.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lmredlmodel.h"
#include "lmrtestenv.h"
#include "streamsdataedit.h"
#include "streamspath.h"

namespace {

// Writes one text field of one event. The ASSERT leaves only this helper when it fails, so the
// calling test carries on with the field unset.
void SetText(StreamsDataEdl& edl, int key, unsigned int row, const char* text) {
  StreamsPath path(text);
  ASSERT_EQ(edl.SetType(key, path, row), 0);
}

// Reads the display role, which is the default of data(). An invalid QVariant also turns into an
// empty string here, so a "" result does not tell empty text from no value.
QString Cell(LmrEdlModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

// Bit 0 of the mask is V1 and bits 1 to 8 are audio tracks 1 to 8. So 0x101 has bits 0 and 8 set
// and reads "V1,A8". Audio without video keeps the comma, as 0x06 gives ",A12", while video alone
// and an empty mask have none.
TEST(EdlModel, TrackMaskTexts) {
  struct Case {
    long long mask;
    const char* text;
  } cases[] = {
      {0x101, "V1,A8"}, {0x1FF, "V1,A12345678"}, {0x07, "V1,A12"}, {0x1F, "V1,A1234"},
      {0x06, ",A12"},   {0x01, "V1"},           {0, ""},
  };
  StreamsDataEdl edl;
  unsigned int row = 0;
  for (const Case& c : cases) ASSERT_EQ(edl.SetType(13, c.mask, row++), 0);
  LmrEdlModel model(&edl);
  // Each mask went into its own row, so the counts must agree before the loop uses the row number
  // as an index into cases.
  ASSERT_EQ(model.rowCount(), int(std::size(cases)));
  for (int i = 0; i < model.rowCount(); ++i) EXPECT_EQ(Cell(model, i, 8), QString::fromLatin1(cases[i].text)) << i;
}

// The rate is stored as a code, not a number of frames: code 10 must read "29.97". Code 0 gives an
// empty cell.
TEST(EdlModel, RateTexts) {
  struct Case {
    long long code;
    const char* text;
  } cases[] = {{0, ""}, {10, "29.97"}, {9, "25.00"}, {7, "23.98"}, {16, "60.00"}, {15, "59.94"}};
  StreamsDataEdl edl;
  unsigned int row = 0;
  for (const Case& c : cases) ASSERT_EQ(edl.SetType(16, c.code, row++), 0);
  LmrEdlModel model(&edl);
  for (int i = 0; i < model.rowCount(); ++i) EXPECT_EQ(Cell(model, i, 9), QString::fromLatin1(cases[i].text)) << i;
}

// The field keys do not follow the column order: key 4 fills column 0, key 9 column 2 and key 3
// column 10.
TEST(EdlModel, TextFieldsShownAsStored) {
  StreamsDataEdl edl;
  SetText(edl, 4, 0, "shot_1");
  SetText(edl, 9, 0, "TAPE 7");
  SetText(edl, 10, 0, "01:00:00;02");
  SetText(edl, 12, 0, "00:00:10:00");
  SetText(edl, 3, 0, "001");
  LmrEdlModel model(&edl);
  EXPECT_EQ(Cell(model, 0, 0), "shot_1");
  EXPECT_EQ(Cell(model, 0, 2), "TAPE 7");
  EXPECT_EQ(Cell(model, 0, 3), "01:00:00;02");
  EXPECT_EQ(Cell(model, 0, 5), "00:00:10:00");
  EXPECT_EQ(Cell(model, 0, 10), "001");
  EXPECT_EQ(Cell(model, 0, 1), "");
  // Checked with isValid() because Cell() would show a missing value and an empty text alike.
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::TextAlignmentRole).isValid());
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());
}

// An optional column is hidden only while no event fills it; the five listed for the empty list
// are the optional ones.
TEST(EdlModel, HiddenColumns) {
  StreamsDataEdl empty;
  LmrEdlModel none(&empty);
  EXPECT_EQ(none.rowCount(), 0);
  EXPECT_EQ(none.columnCount(), 13);
  EXPECT_EQ(none.columnsToHide(), (QList<int>{3, 4, 10, 11, 12}));

  // One take in the last event keeps "Take"; nothing else optional is filled.
  StreamsDataEdl edl;
  SetText(edl, 4, 0, "a");
  SetText(edl, 4, 1, "b");
  SetText(edl, 4, 2, "c");
  SetText(edl, 7, 2, "3");
  // Key 11 is the text of column 4, so one filled cell in the middle row keeps that column too.
  SetText(edl, 11, 1, "00:00:01:00");
  LmrEdlModel model(&edl);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnsToHide(), (QList<int>{3, 10, 12}));
}

TEST(EdlModel, HeadersAndWidths) {
  StreamsDataEdl edl;
  LmrEdlModel model(&edl);
  const char* titles[] = {"ClipName", "Status", "Tape",   "Src In", "Src Out", "Duration", "Mark In",
                          "Mark Out", "Tracks", "Rate",   "Event",  "Take",    "Scene"};
  const int widths[] = {130, 80, 60, 80, 80, 80, 80, 80, 50, 40, 40, 40, 40};
  for (int c = 0; c < 13; ++c) {
    EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(titles[c]));
    EXPECT_EQ(LmrEdlModel::defaultWidthForColumn(c), widths[c]);
    EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
  }
  EXPECT_EQ(LmrEdlModel::defaultWidthForColumn(13), -1);
  EXPECT_EQ(LmrEdlModel::defaultWidthForColumn(-1), -1);
  // Row headers count from 1 and come from the section number alone: this list has no events, yet
  // section 4 answers "5".
  EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "1");
  EXPECT_EQ(model.headerData(4, Qt::Vertical).toString(), "5");
  EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::TextAlignmentRole).isValid());
  EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(EdlModel, StatusChangesAnnounceOnlyTheStatusCell) {
  StreamsDataEdl edl;
  SetText(edl, 4, 0, "a");
  SetText(edl, 4, 1, "b");
  LmrEdlModel model(&edl);
  QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
  model.setStatusForRow(1, QStringLiteral("Ready"));
  ASSERT_EQ(spy.size(), 1);
  // Both corners of the changed range are the same index, so a view repaints a single cell.
  EXPECT_EQ(spy[0][0].toModelIndex(), model.index(1, 1));
  EXPECT_EQ(spy[0][1].toModelIndex(), model.index(1, 1));
  EXPECT_EQ(Cell(model, 1, 1), "Ready");
  EXPECT_EQ(Cell(model, 0, 1), "");
  model.setStatusForRow(1, QStringLiteral("Ready"));  // unchanged
  model.setStatusForRow(2, QStringLiteral("Done"));   // past the end
  model.setStatusForRow(-1, QStringLiteral("Done"));
  EXPECT_EQ(spy.size(), 1);
}

}  // namespace
