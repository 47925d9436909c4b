// Image files loaded into the device-settings store for later display.
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>

#include "cpsupport.h"

namespace {

const qint64 kMaxGraphicBytes = 4096LL * 2160 * 4;

void Warn(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace

bool CpSupport::SaveGraphicFileData(const QString& name, const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Warn(QObject::tr("Cannot find file \"%1\"").arg(fileName));
        return false;
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        Warn(QObject::tr("\"%1\" is not a valid graphics file").arg(fileName));
        return false;
    }
    const qint64 size = qint64(image.width()) * image.height() * 4;
    if (size > kMaxGraphicBytes) {
        Warn(QObject::tr("\"%1\" graphics file is too large").arg(fileName));
        return false;
    }
    // A, R, G, B per pixel, rows top to bottom without gaps; opaque without alpha.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const bool alpha = image.hasAlphaChannel();
    QByteArray data(int(size), '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(data.data());
    for (int y = 0; y < rgba.height(); y++) {
        const uint8_t* in = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); x++, in += 4, out += 4) {
            out[0] = alpha ? in[3] : 255;
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    }
    const QByteArray key = name.toUtf8();
    m_model.SetRegistryIntValue((key + " Width").constData(), image.width());
    m_model.SetRegistryIntValue((key + " Height").constData(), image.height());
    m_model.SetRegistryIntValue((key + " Size").constData(), int(size));
    m_model.SetRegistryDataBuffer((key + " Data").constData(), data.constData(), int(size));
    return true;
}
