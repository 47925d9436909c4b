/*
 * Renders a widget to a picture that a test can both keep as a PNG and search for a colour.
 */
#include "lmrwidgettest.h"

#include <QDir>

namespace lmrtest {

QImage Shot(QWidget* widget, const QString& name) {
  QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QDir().mkpath(QStringLiteral(VYX_ARTIFACTS_DIR));
  image.save(QStringLiteral(VYX_ARTIFACTS_DIR "/") + name + QStringLiteral(".png"));
  return image;
}

bool HasColour(const QImage& image, const QRect& rect, QColor colour, int slack) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // The rectangle may reach past the picture: pixels outside are skipped, and one wholly
      // outside gives false.
      if (!image.valid(x, y)) continue;
      QColor c(image.pixel(x, y));
      if (qAbs(c.red() - colour.red()) <= slack && qAbs(c.green() - colour.green()) <= slack &&
          qAbs(c.blue() - colour.blue()) <= slack)
        return true;
    }
  return false;
}

}  // namespace lmrtest
