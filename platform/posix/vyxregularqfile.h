// Opening a regular file for reading through Qt, without blocking on a FIFO.
#pragma once

#include <QFile>
#include <QString>
#include <unistd.h>

#include "vyxplatform.h"

// Opens a regular file for reading; a FIFO or a device, also one swapped in
// after a check, is refused without blocking.
inline bool OpenRegularQFile(QFile& file, const QString& path) {
    const int fd = vyxplatform::OpenRegularFile(QFile::encodeName(path).toStdString(), nullptr);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
