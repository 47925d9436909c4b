// Feeds bytes to one edit-list reader through an in-memory endpoint, as the
// batch module would through a file. VYX_EDL_KIND picks the reader; when it
// is -1 the input's first byte does. With VYX_EDL_TABLE the list read is
// shown as the batch capture window shows it: every cell of its table model,
// row statuses and the columns left hidden.
#include <cstdint>
#include <cstring>
#include <memory>

#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "streamsedl.h"
#ifdef VYX_EDL_TABLE
#include "lmredlmodel.h"
#endif

namespace {

class MemoryEndpoint : public StreamsLib {
public:
  MemoryEndpoint(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  StreamsErr Set(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataControl") || data.QueryInt(1) != 5) return 5;
    data.SetType(2, static_cast<long long>(m_size));
    return 0;
  }
  StreamsErr Read(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataBuffer")) return 3;
    const long long want = data.QueryInt64(3);
    if (want <= 0 || static_cast<size_t>(want) > m_size) return 5;
    std::memcpy(data.QueryPointer(2), m_data, static_cast<size_t>(want));
    data.SetType(4, want);
    return 0;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
};

StreamsEdl* Make(int kind) {
  switch (kind) {
    case 0: return new StreamsEdlAle;
    case 1: return new StreamsEdlGvg;
    case 2: return new StreamsEdlFlex;
    default: return new StreamsEdlFcp;
  }
}

#ifdef VYX_EDL_TABLE
void ShowAsTable(StreamsDataEdl& list) {
  LmrEdlModel model(&list);
  const int rows = model.rowCount();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < model.columnCount(); ++column) model.data(model.index(row, column));
    model.headerData(row, Qt::Vertical);
    model.setStatusForRow(row, QStringLiteral("Captured"));
  }
  model.columnsToHide();
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int kind = VYX_EDL_KIND;
  if (kind < 0) {
    if (size == 0) return 0;
    kind = data[0] % 4;
    ++data;
    --size;
  }
  MemoryEndpoint io(data, size);
  std::unique_ptr<StreamsEdl> edl(Make(kind));
  edl->Connect(io, 1);
  StreamsDataFile file;
  file.SetType(3, 1LL);
  edl->Set(file);
  if (edl->Open() == 0) {
    StreamsDataEdl list;
#ifdef VYX_EDL_TABLE
    if (edl->Read(list) == 0) ShowAsTable(list);
#else
    edl->Read(list);
#endif
  }
  edl->Close();
  return 0;
}
