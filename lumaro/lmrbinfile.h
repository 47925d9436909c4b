// Bin files: the bin's item tree as one JSON array of item objects.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class LmrBrowserItem;

namespace LMR {
// Values of a bin item: the path, then one per column of the bin.
constexpr int kBinItemValueCount = 25;
// Values stored per item: all but the last column (the status).
constexpr int kBinStoredValueCount = 24;

// The largest bin file read: a bin of many thousand clips is far smaller, and
// a larger file would cost its size in memory and seconds at every read.
constexpr qint64 kBinFileMaxBytes = qint64(64) << 20;

enum class BinFileRead { Read, Missing, Refused };
// Reads a bin file whole, opened without following a link and without
// blocking on a pipe or device. Missing when nothing is at the path;
// Refused, with the reason in why and nothing read, for a link, what is no
// regular file and a file over kBinFileMaxBytes.
BinFileRead readBinFile(const QString& path, QByteArray& bytes, QString* why);

// The file text of a list of item objects.
QByteArray binFileText(const QVariantList& items);
// The item objects of a file text; false when it is not JSON (error set) or
// not an array.
bool parseBinFileText(const QByteArray& text, QVariantList& items, QString* error);
// The values and children of one element of a list of item objects; false
// for what is no item (not an object, no values). Short value lists are
// filled with nulls.
bool binItemFromElement(const QVariant& element, QList<QVariant>& values, QVariantList& children);
// The exact mark frames an item object holds ("mark_frames": [in, out]), -1
// for each it does not; bins without them read as before.
void binItemMarkFrames(const QVariant& element, qint64 frames[2]);
// The item objects of the children of an item, as the file stores them.
QVariantList binItemsBelow(LmrBrowserItem* parent);
}  // namespace LMR
