// The bin's column header: movable sections, a menu that shows or hides any
// column, and the column layout kept in the settings.
#pragma once

#include <QHeaderView>

class QAction;
class VyxMenu;

class VyxBrowserHeaderView : public QHeaderView {
  Q_OBJECT
public:
  explicit VyxBrowserHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);
  ~VyxBrowserHeaderView() override;

  VyxMenu* menu() const { return m_menu; }

public slots:
  void loadPersistantGUISettings();
  void savePersistantGUISettings();

protected slots:
  void changeColumnVisibility(QAction* action);

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  VyxMenu* m_menu = nullptr;
};
