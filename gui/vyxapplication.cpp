#include "vyxapplication.h"

#include <QFont>

VyxApplication::VyxApplication(int& argc, char** argv, VyxStyleLook look) : QApplication(argc, argv) {
    // Fonts the sheets name that the system may lack.
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Lucida"), QStringLiteral("DejaVu Sans"));
    m_style = new VyxStyle(look);
    QApplication::setStyle(m_style);  // the application owns the style from here
    QApplication::setPalette(m_style->standardPalette());
    setStyleSheet(m_style->getStyleSheet());
}

void VyxApplication::updateStyleSheet() { setStyleSheet(m_style->getStyleSheet()); }
