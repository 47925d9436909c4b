#include "lmrbinfile.h"

#include "json.h"
#include "lmrutils.h"

namespace LMR {

QByteArray binFileText(const QVariantList& items) { return Json::stringify(items); }

bool parseBinFileText(const QByteArray& text, QVariantList& items, QString* error) {
  QString parseError;
  QVariant value = Json::parse(text, &parseError);
  if (!value.isValid()) {
    if (error) *error = parseError;
    return false;
  }
  if (value.typeId() != QMetaType::QVariantList) return false;
  items = value.toList();
  return true;
}

QVariantMap binItemForMap(const QVariantMap& map) {
  QVariantList values;
  values << map.value(QStringLiteral("file_path")).toString();
  for (int c = 0; c < BrowserColumnEntryTableSize; ++c) values << map.value(BrowserColumnEntryTable[c].key);
  QVariantMap item;
  item.insert(QStringLiteral("column_data"), values);
  return item;
}

}  // namespace LMR
