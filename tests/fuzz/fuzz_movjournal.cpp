// Arbitrary bytes as the journal of an unfinished movie, and the recovery
// that replays it and finishes the movie or refuses. The first two bytes give
// how much media data the movie holds behind its header (in units of 64
// bytes). With bit 1 of the third byte set, the second half of the rest
// follows the media data as its movie atom and the media data's size is set,
// as in a finished movie, and the first half is what follows. With the third
// byte odd that is the journal as it lies on disk; with it even it is
// records, each a kind byte, a size byte and the body, which the journal's
// own writer frames, so that the replay sees bodies whose checks hold. The
// syncs are skipped: they only slow the runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzztemp.h"
#include "streamsfilemov.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const bool unsynced = [] {
    StreamsFileMovJournal::SetSyncFunction([](StreamsFileMovJournal::SyncTarget, int) { return 0; });
    return true;
  }();
  (void)unsynced;
  const size_t media = (size_t{data[0]} | size_t{data[1]} << 8) % 1024 * 64;
  std::vector<uint8_t> movie(16 + media, 0x5A);
  const uint8_t header[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(header, header + 16, movie.begin());
  if (data[2] & 2) {
    const size_t half = 3 + (size - 3) / 2;
    movie.insert(movie.end(), data + half, data + size);
    const uint64_t end = 16 + media;
    for (int i = 0; i < 8; ++i) movie[8 + i] = static_cast<uint8_t>(end >> (56 - 8 * i));
    size = half;
  }
  std::vector<uint8_t> journal;
  if (data[2] & 1) {
    journal.assign(data + 3, data + size);
  } else {
    StreamsMovJournalBegin(journal);
    for (size_t at = 3; at + 2 <= size;) {
      const auto kind = static_cast<MovJournalKind>(data[at]);
      const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
      StreamsMovJournalAppend(journal, kind, data + at + 2, n);
      at += 2 + n;
    }
  }
  const std::string path = fuzztemp::WriteFile("clip.mov", movie.data(), movie.size());
  if (path.empty()) return 0;
  const std::string log = std::string("clip.mov") + StreamsFileMovJournal::kSuffix;
  if (fuzztemp::WriteFile(log, journal.data(), journal.size()).empty()) return 0;
  StreamsMovRecovery outcome;
  StreamsFileMov::Recover(path + StreamsFileMovJournal::kSuffix, outcome);
  // A rebuild beside the movie is made afresh by the next input.
  if (!outcome.rebuilt.empty()) std::remove(outcome.rebuilt.c_str());
  return 0;
}
