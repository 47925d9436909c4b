// Arbitrary bytes as a bin file: whatever the reader takes becomes items,
// and the items written back read as the same items.

#include <cstdint>
#include <cstdlib>

#include "lmrbinfile.h"
#include "lmrbinitem.h"
#include "lmrbinmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  QVariantList items;
  QString error;
  if (!LMR::parseBinFileText(input, items, &error)) return 0;
  LmrBrowserModel model(nullptr, nullptr, false);
  model.addItemsWithData(QModelIndex(), items);
  // The written form of what was read, read again, gives the same tree.
  struct Walk {
    static QVariantList list(LmrBrowserItem* start) {
      QVariantList out;
      for (int i = 0; i < start->childCount(); ++i) {
        LmrBrowserItem* child = start->child(i);
        QVariantList values;
        for (int v = 0; v < 24; ++v) values << child->data(v);
        QVariantMap map{{QStringLiteral("column_data"), values}};
        if (child->childCount() > 0) map.insert(QStringLiteral("child_list"), list(child));
        out << map;
      }
      return out;
    }
  };
  const QByteArray written = LMR::binFileText(Walk::list(model.root()));
  QVariantList again;
  if (!LMR::parseBinFileText(written, again, &error)) std::abort();
  LmrBrowserModel second(nullptr, nullptr, false);
  second.addItemsWithData(QModelIndex(), again);
  if (LMR::binFileText(Walk::list(second.root())) != written) std::abort();
  return 0;
}
