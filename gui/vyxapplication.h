// The application object: installs the kit's style, palette and style sheet.
#pragma once

#include "vyxstyle.h"

#include <QApplication>

class VyxApplication : public QApplication {
    Q_OBJECT
public:
    VyxApplication(int& argc, char** argv, VyxStyleLook look);

    VyxStyle* vyxStyle() const { return m_style; }
    void updateStyleSheet();

private:
    VyxStyle* m_style;
};
