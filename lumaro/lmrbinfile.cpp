#include "lmrbinfile.h"

#include "json.h"
#include "lmrbinitem.h"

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

bool binItemFromElement(const QVariant& element, QList<QVariant>& values, QVariantList& children) {
  if (element.typeId() != QMetaType::QVariantMap) return false;
  const QVariantMap map = element.toMap();
  values = map.value(QStringLiteral("column_data")).toList();
  if (values.isEmpty()) return false;
  while (values.size() < kBinItemValueCount) values << QVariant();
  children = map.value(QStringLiteral("child_list")).toList();
  return true;
}

QVariantList binItemsBelow(LmrBrowserItem* parent) {
  QVariantList list;
  if (parent == nullptr) return list;
  for (int i = 0; i < parent->childCount(); ++i) {
    LmrBrowserItem* child = parent->child(i);
    QVariantList values;
    for (int v = 0; v < kBinStoredValueCount; ++v) values << child->data(v);
    QVariantMap map{{QStringLiteral("column_data"), values}};
    if (child->childCount() > 0) map.insert(QStringLiteral("child_list"), binItemsBelow(child));
    list << map;
  }
  return list;
}

}  // namespace LMR
