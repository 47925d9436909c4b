// Bin files: the bin's item tree as one JSON array of item objects.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace LMR {
// The file text of a list of item objects.
QByteArray binFileText(const QVariantList& items);
// The item objects of a file text; false when it is not JSON (error set) or
// not an array.
bool parseBinFileText(const QByteArray& text, QVariantList& items, QString* error);
// The item object of an item map: "file_path" and the column keys.
QVariantMap binItemForMap(const QVariantMap& map);
}  // namespace LMR
