/*
 * Lets the user move, hide and show the bin's columns and keeps that layout in the settings as an
 * array with one entry per logical column. Loading works on the sections present at that moment,
 * so the model has to be set before it. The context menu is filled anew from the column table at
 * each opening, and choosing an entry toggles its column.
 */
#include "lmrbinheader.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QSettings>

#include "lmrutils.h"
#include "vyxmenu.h"

namespace {
const QString kColumnSettings = QStringLiteral("bin/column_settings");
}

VyxBrowserHeaderView::VyxBrowserHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
  setSectionsMovable(true);
  setHighlightSections(true);
  setToolTip(LMR::termDB.value(QStringLiteral("browser_column_header_tooltip"),
                               tr("Click and drag to rearrange bin headings order")));
}

VyxBrowserHeaderView::~VyxBrowserHeaderView() { delete m_menu; }

void VyxBrowserHeaderView::loadPersistantGUISettings() {
  QSettings settings;
  settings.beginReadArray(kColumnSettings);
  int sections = count();
  for (int i = 0; i < sections; ++i) {
    settings.setArrayIndex(i);
    // Sections beyond the column table have no entry to read defaults from; they fall back to the
    // header's default width and are shown.
    const bool known = i < LMR::BrowserColumnEntryTableSize;
    int defaultWidth = known ? LMR::BrowserColumnEntryTable[i].width : defaultSectionSize();
    bool defaultHidden = known ? !LMR::BrowserColumnEntryTable[i].shown : false;
    int place = settings.value(QStringLiteral("visual_index"), i).toInt();
    int width = settings.value(QStringLiteral("width"), defaultWidth).toInt();
    bool hidden = settings.value(QStringLiteral("hidden"), defaultHidden).toBool();
    // moveSection takes visual positions, so the present one of column i is looked up at each
    // step: earlier moves may have shifted it. A stored place outside the present sections is
    // ignored.
    if (place >= 0 && place < sections) moveSection(visualIndex(i), place);
    // A hidden section reports size 0, so a column hidden at saving is stored with width 0.
    // Without the default it would have no width when shown again.
    if (width == 0) width = defaultWidth;
    resizeSection(i, width);
    setSectionHidden(i, hidden);
  }
  settings.endArray();
}

void VyxBrowserHeaderView::savePersistantGUISettings() {
  QSettings settings;
  settings.beginWriteArray(kColumnSettings);
  int sections = count();
  for (int i = 0; i < sections; ++i) {
    QString title = model() ? model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    settings.setArrayIndex(i);
    settings.setValue(QStringLiteral("name"), title);
    settings.setValue(QStringLiteral("visual_index"), visualIndex(i));
    settings.setValue(QStringLiteral("width"), sectionSize(i));
    settings.setValue(QStringLiteral("hidden"), isSectionHidden(i));
  }
  settings.endArray();
}

void VyxBrowserHeaderView::changeColumnVisibility(QAction* action) {
  if (action == nullptr) return;
  int column = action->data().toInt();
  setSectionHidden(column, !isSectionHidden(column));
}

void VyxBrowserHeaderView::contextMenuEvent(QContextMenuEvent*) {
  // The menu has no parent widget, which is why the destructor deletes it. It is made and
  // connected once; the clear() below deletes the actions of the previous opening, which the menu
  // owns.
  if (m_menu == nullptr) {
    m_menu = new VyxMenu(nullptr);
    connect(m_menu, &QMenu::triggered, this, &VyxBrowserHeaderView::changeColumnVisibility);
  }
  m_menu->clear();
  for (int c = 0; c < LMR::BrowserColumnEntryTableSize; ++c) {
    auto* action = new QAction(LMR::BrowserColumnEntryTable[c].title, m_menu);
    if (!isSectionHidden(c)) action->setIcon(QIcon(QStringLiteral(":/vyxapp/media/slate/checkmark.png")));
    action->setData(c);
    m_menu->addAction(action);
  }
  m_menu->popup(QCursor::pos());
}
