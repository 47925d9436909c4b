// Arbitrary bytes as a bin file: whatever the reader takes becomes an item
// tree, and the tree written back reads as the same tree.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "lmrbinfile.h"
#include "lmrbinitem.h"

namespace {

void Build(LmrBrowserItem* parent, const QVariantList& list) {
  for (const QVariant& element : list) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    if (values.size() < LMR::kBinItemValueCount) std::abort();
    auto* item = new LmrBrowserItem(values, parent);
    qint64 marks[2];
    LMR::binItemMarkFrames(element, marks);
    item->setMarkFrame(0, marks[0]);
    item->setMarkFrame(1, marks[1]);
    parent->appendChild(item);
    Build(item, children);
  }
}

QByteArray Written(const QVariantList& list) {
  LmrBrowserItem root({});
  Build(&root, list);
  return LMR::binFileText(LMR::binItemsBelow(&root));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  QVariantList items;
  QString error;
  if (!LMR::parseBinFileText(input, items, &error)) return 0;
  const QByteArray first = Written(items);
  QVariantList again;
  if (!LMR::parseBinFileText(first, again, &error)) std::abort();
  if (Written(again) != first) std::abort();
  return 0;
}
