/*
 * Reads an edit list file by handing it to the reader class that serves its extension. Open asks
 * one reader of each kind for its feature rows and collects them in m_formats, tagged with the
 * kind; ReadEdl later finds the kind through those rows, so Open or a Set of the rows has to come
 * first. The file to read is given beforehand through Set.
 */
#include "streamsbatch.h"

#include <memory>

#include "streamsregistry.h"

// The index is the kind number stored in the rows' kBatchKind, so names and kinds must stay in
// step.
const char* const StreamsBatch::kReaderClasses[kKinds] = {"StreamsEdlAle", "StreamsEdlGvg", "StreamsEdlFlex",
                                                            "StreamsEdlFcp"};

StreamsBatch::StreamsBatch() { SetId("StreamsBatch"); }
StreamsBatch::~StreamsBatch() {}

// The caller owns the result, which is null for a kind out of range.
StreamsLib* StreamsBatch::Factory(int kind) {
  return kind >= 0 && kind < kKinds ? StreamsCreateModule(kReaderClasses[kind]) : nullptr;
}

StreamsErr StreamsBatch::Open() {
  StreamsErr r = StreamsLib::Open();
  if (r != 0) return r;
  for (int kind = 0; kind < kKinds; ++kind) {
    std::unique_ptr<StreamsLib> reader(Factory(kind));
    if (!reader) continue;
    reader->Open();  // without a file endpoint it answers 5; only its rows matter
    StreamsDataEdlFeatures rows;
    if (reader->Query(rows) == 0) {
      long long count = rows.QueryInt64(StreamsDataEdlFeatures::kRowCount);
      // Tagged before merging, since afterwards nothing else here tells which reader a row came
      // from.
      for (long long i = 0; i < count; ++i) rows.SetType(StreamsDataEdlFeatures::kBatchKind, static_cast<long long>(kind), static_cast<unsigned int>(i));
      VyxAutoLock guard(&m_lock);
      m_formats += rows;
    }
    reader->Close();
  }
  return r;
}

StreamsErr StreamsBatch::Close() { return StreamsLib::Close(); }

StreamsErr StreamsBatch::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataEdlFeatures")) {
    VyxAutoLock guard(&m_lock);
    return m_formats.Set(data);
  }
  if (data.IsSameId("StreamsDataFile")) {
    VyxAutoLock guard(&m_lock);
    return m_file.Set(data);
  }
  return StreamsLib::Set(data);
}

StreamsErr StreamsBatch::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataEdlFeatures")) {
    VyxAutoLock guard(&m_lock);
    return m_formats.Query(data);
  }
  if (data.IsSameId("StreamsDataFile")) {
    VyxAutoLock guard(&m_lock);
    return m_file.Query(data);
  }
  // The reason the reader gave for refusing the last file read.
  if (auto* status = dynamic_cast<StreamsDataEditStatus*>(&data)) {
    VyxAutoLock guard(&m_lock);
    if (m_refusal.QueryEmpty()) return 3;
    return status->SetType(StreamsDataEditStatus::kStatusText, StreamsPath(m_refusal));
  }
  return StreamsLib::Query(data);
}

StreamsErr StreamsBatch::Read(StreamsData& data) {
  StreamsDataEdl* target = dynamic_cast<StreamsDataEdl*>(&data);
  if (target == nullptr || !data.IsSameId("StreamsDataEdl")) return StreamsLib::Read(data);
  // Read into a local list, so a failure part way leaves the caller's list as it was.
  StreamsDataEdl edl;
  StreamsErr r = ReadEdl(edl);
  if (r == 0) {
    VyxAutoLock guard(&m_lock);
    *target = edl;
  }
  return r;
}

StreamsErr StreamsBatch::Write(StreamsData& data) {
  StreamsDataEdl* source = dynamic_cast<StreamsDataEdl*>(&data);
  if (source == nullptr || !data.IsSameId("StreamsDataEdl")) return StreamsLib::Write(data);
  StreamsDataEdl copy(*source);
  return WriteEdl(copy);
}

// Every edit list passed to Write ends here and is refused with 3.
StreamsErr StreamsBatch::WriteEdl(StreamsDataEdl&) { return 3; }

StreamsErr StreamsBatch::ReadEdl(StreamsDataEdl& edl) {
  {
    VyxAutoLock guard(&m_lock);
    // Cleared before the first early return, so that Query cannot report the reason for an earlier
    // file.
    m_refusal = StreamsPath();
  }
  StreamsPath path = m_file.QueryPath(StreamsDataFile::kPath);
  if (path.QueryEmpty() || !m_file.QueryBool(StreamsDataFile::kRead)) return 3;
  long long kind = -1;
  long long rows = m_formats.QueryInt64(StreamsDataEdlFeatures::kRowCount);
  // The first row with a matching extension decides; rows without a readable extension are
  // skipped.
  for (long long i = 0; i < rows && kind < 0; ++i) {
    StreamsPath extension;
    if (m_formats.QueryType(StreamsDataEdlFeatures::kExtension, extension, static_cast<unsigned int>(i)) != 0) continue;
    if (path.QueryIsExtension(extension)) kind = m_formats.QueryInt64(StreamsDataEdlFeatures::kBatchKind, static_cast<unsigned int>(i));
  }
  if (kind < 0) return 3;  // no reader serves this extension

  std::unique_ptr<StreamsLib> endpoint(StreamsCreateModule("StreamsIoFile"));
  if (!endpoint) return 5;
  StreamsErr r = endpoint->Set(m_file);
  if (r == 0) r = endpoint->Open();
  if (r != 0) return r;
  std::unique_ptr<StreamsLib> reader(Factory(static_cast<int>(kind)));
  if (!reader) {
    endpoint->Close();
    return 3;
  }
  // Comes before Open, which needs the file endpoint.
  reader->Connect(*endpoint, 1);
  reader->Set(m_file);
  r = reader->Open();
  if (r == 0) r = reader->Read(edl);
  if (r != 0) {
    // The reason lives in the reader, so it is fetched before the reader is closed and destroyed.
    StreamsDataEditStatus why;
    if (reader->Query(why) == 0) {
      VyxAutoLock guard(&m_lock);
      why.QueryType(StreamsDataEditStatus::kStatusText, m_refusal);
    }
  }
  // Taken down in reverse order, with the reader gone before the endpoint it was connected to
  // closes. The result of the read is kept in r, and these calls do not change it.
  reader->Close();
  reader->Disconnect(1);
  reader.reset();
  endpoint->Close();
  return r;
}
