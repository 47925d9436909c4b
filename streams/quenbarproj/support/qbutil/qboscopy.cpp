// File copy, move and verify, and the two-thread copy of large files.
#include "qberr.h"
#include "qbos.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies files either in one thread through stdio or with a reader and a writer thread that pass
// two buffers back and forth. In the threaded copy a state word per buffer decides which thread
// may touch it, and the calling thread polls the finish and error flags until both sides are done.
// The plain copy also serves the move and two of the threaded copy's method codes. Results differ
// by function: copy and move return 1 for success, while verify and the threaded copy return 0.
constexpr size_t kBlock = 1024 * 1024;
constexpr size_t kAlign = 8 * 1024;

uint64_t NowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Comparing device and inode catches two different paths to one file, such as a hard or symbolic
// link. Opening such a destination for writing would empty the source.
bool SameFile(const char* a, const char* b) {
    struct stat sa {}, sb {};
    if (std::strcmp(a, b) == 0) return true;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int qbOSCopyFile(const char* source, const char* destination, int refuseOverwrite) {
    if (!source || !destination) return 0;
    // The source is opened before anything happens to the destination.
    File in(std::fopen(source, "rb"));
    if (!in) return 0;
    // Refusing a copy onto itself also protects qbOSMoveFile, which deletes the source after a
    // successful copy.
    if (Exists(destination) && (refuseOverwrite || SameFile(source, destination))) return 0;
    // Allocated before the destination is opened, so running out of memory leaves an existing
    // destination untouched.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlock]);
    if (!buffer) return 0;
    File out(std::fopen(destination, "wb"));
    if (!out) {
        ErrOut("qbOSCopyFile(%s)-CREATE FAIL ", destination);
        return 0;
    }
    for (;;) {
        const size_t n = std::fread(buffer.get(), 1, kBlock, in.get());
        if (n && std::fwrite(buffer.get(), 1, n, out.get()) != n) {
            ErrOut("qbOSCopyFile(%s)-SHORT WRITE ", destination);
            return 0;
        }
        // A short read means end of file or an error, and the ferror check below tells them apart.
        // A file of exactly 1 MiB takes a second pass that reads 0 bytes.
        if (n < kBlock) break;
    }
    if (std::ferror(in.get())) {
        ErrOut("qbOSCopyFile(%s)-READ FAIL ", source);
        return 0;
    }
    // Closed by hand because buffered data may be written only now, and the deleter would drop the
    // error. Releasing the pointer first prevents a second close.
    if (std::fclose(out.release()) != 0) {
        ErrOut("qbOSCopyFile(%s)-CLOSE FAIL ", destination);
        return 0;
    }
    return 1;
}

// Copies and then deletes rather than renaming, so it also works between file systems. When the
// copy fails the source stays.
int qbOSMoveFile(const char* source, const char* destination) {
    const int copied = qbOSCopyFile(source, destination, 0);
    if (copied) std::remove(source);
    return copied;
}

// Returns 0 when the contents match, otherwise the code of the first check that failed. Sizes are
// compared before any content is read, and an empty file on either side counts as a failure, even
// when both are empty.
uint32_t qbOSVerifyFile(const char* first, const char* second) {
    File a(first ? std::fopen(first, "rb") : nullptr);
    if (!a) return QB_VERIFY_OPEN_FIRST;
    struct stat sa {}, sb {};
    fstat(fileno(a.get()), &sa);
    if (sa.st_size == 0) return QB_VERIFY_EMPTY_FIRST;
    File b(second ? std::fopen(second, "rb") : nullptr);
    if (!b) return QB_VERIFY_SECOND;
    fstat(fileno(b.get()), &sb);
    if (sb.st_size == 0) return QB_VERIFY_SECOND;
    if (sa.st_size != sb.st_size) return QB_VERIFY_SIZE;
    std::unique_ptr<char[]> ba(new (std::nothrow) char[kBlock]), bb(new (std::nothrow) char[kBlock]);
    if (!ba || !bb) return QB_VERIFY_MEMORY;
    for (;;) {
        const size_t na = std::fread(ba.get(), 1, kBlock, a.get());
        if (na == 0) break;
        const size_t nb = std::fread(bb.get(), 1, kBlock, b.get());
        // Sizes matched at the start, so this catches a second file that yields less data than the
        // first while being read.
        if (nb < na) return QB_VERIFY_SIZE;
        if (std::memcmp(ba.get(), bb.get(), na) != 0) return QB_VERIFY_CONTENTS;
    }
    return 0;
}

// ---- threaded copy ----

namespace {

// A buffer goes from free to reading to filled under the reader, then to writing and back to free
// under the writer.
enum : int32_t { kFree = 0, kReading = 1, kFilled = 2, kWriting = 4 };

// Shared by the calling thread and both workers, so it must outlive them. It starts zeroed, which
// makes both buffers free and all flags clear. A buffer's bytes, offset and count belong to
// whichever thread its state names.
struct FastCopyState {
    uint8_t* buffer[2];
    volatile int32_t state[2];
    uint64_t offset[2];
    volatile uint32_t count[2];
    QBHANDLE source;
    volatile int32_t readerFinished;
    QBHANDLE destination;
    volatile int32_t writerFinished;
    volatile int32_t error;
    uint32_t chunk;
    std::vector<uint8_t> raw[2];
    const char* destinationPath;
    uint64_t bytesRead, bytesWritten, total;
    uint64_t* liveBytes;
    uint32_t* liveProgress;
};

// Maps the low flag bits to a buffer size: 0 gives 1 MiB, 3 gives 512 KiB, and codes above 7 are
// treated as 7, 16 MiB.
uint32_t ChunkSize(uint32_t code) {
    static const uint32_t sizes[8] = {1u << 20, 64u << 10, 128u << 10, 512u << 10, 1u << 20, 4u << 20, 8u << 20, 16u << 20};
    return sizes[code > 7 ? 7 : code];
}

// Rounds the address up to the next multiple of 8192: 10000 becomes 16384. Up to 8191 bytes are
// skipped, which is why the raw storage is kAlign larger than a chunk.
uint8_t* Aligned(std::vector<uint8_t>& raw) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(raw.data());
    return reinterpret_cast<uint8_t*>((p + kAlign - 1) & ~uintptr_t(kAlign - 1));
}

// Sequentially consistent access, so a thread that sees a new state also sees the data written
// before it.
int32_t Load(volatile int32_t* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
void Store(volatile int32_t* p, int32_t v) { qbOSInterlockedExchange(p, v); }

void* ReadThread(void* arg) {
    auto* s = static_cast<FastCopyState*>(arg);
    int b = 0;
    uint64_t running = 0;
    while (!Load(&s->readerFinished)) {
        while (Load(&s->state[b]) != kFree && !Load(&s->readerFinished)) qbOSSleep(1);
        if (Load(&s->readerFinished)) break;
        Store(&s->state[b], kReading);
        uint32_t n = 0;
        if (!qbOSReadFile(s->source, s->buffer[b], s->chunk, &n, nullptr) || n == 0) {
            Store(&s->error, -1);
            Store(&s->state[b], kFree);
            break;
        }
        s->offset[b] = running;
        s->count[b] = n;
        running += n;
        // Published after the offset and count, because the writer may take the buffer as soon as
        // it sees this state.
        Store(&s->state[b], kFilled);
        // Stopping once the total is reached avoids another read at end of file, which would
        // return 0 bytes and be taken as an error. This matters when the size is an exact multiple
        // of the chunk.
        if (n < s->chunk || running >= s->total) break;
        b ^= 1;
    }
    s->bytesRead = running;
    // Set after the last buffer is marked filled, so a writer that sees this flag also sees any
    // data still waiting.
    Store(&s->readerFinished, 1);
    return nullptr;
}

void* WriteThread(void* arg) {
    auto* s = static_cast<FastCopyState*>(arg);
    int b = 0;
    uint64_t written = 0;
    while (!Load(&s->writerFinished)) {
        while (Load(&s->state[b]) != kFilled && !Load(&s->readerFinished) && !Load(&s->writerFinished)) qbOSSleep(1);
        if (Load(&s->writerFinished)) break;
        // The reader fills the buffers in turn, so an empty current buffer
        // after the reader has finished means nothing is left.
        if (Load(&s->state[b]) != kFilled) break;
        Store(&s->state[b], kWriting);
        const uint32_t n = s->count[b];
        uint32_t done = 0;
        if (!qbOSWriteFile(s->destination, s->buffer[b], n, &done, nullptr) || done != n) {
            qbOSSleep(20);
            if (!Load(&s->readerFinished)) {
                Store(&s->error, -1);
                break;
            }
            // One more try through a fresh handle at the right offset.
            QBHANDLE retry = qbOSCreateFile(s->destinationPath, QB_GENERIC_WRITE, 0, nullptr, QB_OPEN_EXISTING, 0);
            uint32_t again = 0;
            if (retry == QB_INVALID_HANDLE || qbOSSeek(retry, int64_t(s->offset[b])) < 0 ||
                !qbOSWriteFile(retry, s->buffer[b], n, &again, nullptr) || again != n)
                Store(&s->error, -1);
            else
                written += again;
            if (retry != QB_INVALID_HANDLE) qbOSCloseFile(retry);
            break;
        }
        written += done;
        if (s->liveBytes) *s->liveBytes = written;
        // Progress is in thousandths: 3 MiB written of 12 MiB gives 250.
        if (s->liveProgress && s->total) *s->liveProgress = uint32_t(written * 1000 / s->total);
        s->count[b] = 0;
        // Hands the buffer back to the reader, so nothing in it may be used after this line.
        Store(&s->state[b], kFree);
        // Both threads start at buffer 0 and alternate, which keeps the chunks in file order
        // without a queue.
        b ^= 1;
    }
    s->bytesWritten = written;
    Store(&s->writerFinished, 1);
    return nullptr;
}

}  // namespace

int qbOSCopyFileFast(const char* source, const char* destination, uint32_t flags, uint64_t* bytes,
                     uint64_t* elapsedMs, uint32_t* progress) {
    const uint64_t start = NowMs();
    if (!source || !destination || !Exists(source)) return -1;
    const bool givenTotal = flags & QB_COPYFAST_GIVEN_TOTAL;
    // The top four flag bits choose the method, and 1 or 2 selects the plain copy. A
    // caller-supplied total forces the threaded copy whatever those bits say.
    const uint32_t method = givenTotal ? 0 : (flags >> 28);
    if (Exists(destination)) {
        if ((flags & QB_COPYFAST_FAIL_IF_EXISTS) || SameFile(source, destination)) return -1;
    }
    if (method == 1 || method == 2) {
        const int copied = qbOSCopyFile(source, destination, (flags & QB_COPYFAST_FAIL_IF_EXISTS) ? 1 : 0);
        if (elapsedMs) *elapsedMs = NowMs() - start;
        struct stat st {};
        if (bytes) *bytes = stat(source, &st) == 0 ? uint64_t(st.st_size) : 0;
        // Translates the plain copy's 1 or 0 into this function's 0 or -1.
        return copied ? 0 : -1;
    }
    if (method != 0) return 0;

    auto s = std::make_unique<FastCopyState>();
    s->liveBytes = bytes;
    s->liveProgress = progress;
    s->destinationPath = destination;
    s->source = qbOSCreateFile(source, QB_GENERIC_READ, 0, nullptr, QB_OPEN_EXISTING, 0);
    if (s->source == QB_INVALID_HANDLE) return -1;
    s->destination = qbOSCreateFile(destination, QB_GENERIC_WRITE, 0, nullptr, QB_CREATE_ALWAYS, 0);
    if (s->destination == QB_INVALID_HANDLE) {
        qbOSCloseFile(s->source);
        return -1;
    }
    int64_t size = 0;
    qbOSGetFileSizeEx(s->source, &size);
    s->total = uint64_t(size);
    // The bytes argument is input as well as output here. It must be read before the writer
    // starts, because that thread overwrites it with the running count.
    if (givenTotal && bytes && *bytes) s->total = *bytes;
    s->chunk = ChunkSize(flags & 0xF);
    int result = -1;
    bool started = false;
    QBTHREAD reader = QB_INVALID_THREAD, writer = QB_INVALID_THREAD;
    // Catches a failed buffer allocation, so that both files are still closed below and the result
    // stays -1.
    try {
        for (int i = 0; i < 2; ++i) {
            s->raw[i].resize(s->chunk + kAlign);
            s->buffer[i] = Aligned(s->raw[i]);
        }
        started = true;
    } catch (const std::bad_alloc&) {
    }
    if (started) {
        reader = qbOSCreateThread(nullptr, 0, ReadThread, s.get(), 0, nullptr, "CopyFastReadThread");
        writer = reader == QB_INVALID_THREAD
                     ? QB_INVALID_THREAD
                     : qbOSCreateThread(nullptr, 0, WriteThread, s.get(), 0, nullptr, "CopyFastWriteThread");
        if (reader == QB_INVALID_THREAD || writer == QB_INVALID_THREAD) {
            // If only the reader started, these flags make it leave its loop, so the wait below
            // can end.
            Store(&s->readerFinished, 1);
            Store(&s->writerFinished, 1);
            qbOSSleep(100);
        } else {
            for (;;) {
                qbOSSleep(20);
                if (Load(&s->readerFinished) && Load(&s->writerFinished)) {
                    result = Load(&s->error) == 0 ? 0 : -1;
                    break;
                }
                if (Load(&s->error)) {
                    // One side failed, so both are told to stop; a thread waiting for a buffer
                    // would otherwise keep polling.
                    Store(&s->readerFinished, 1);
                    Store(&s->writerFinished, 1);
                    break;
                }
            }
        }
        if (elapsedMs) *elapsedMs = NowMs() - start;
        // Both threads use the state and the file handles, so they must have ended before the
        // handles are closed and the state is freed on return.
        if (reader != QB_INVALID_THREAD) qbOSWaitForThread(reader, "qbFastFileCopy::Read");
        if (writer != QB_INVALID_THREAD) qbOSWaitForThread(writer, "qbFastFileCopy::Write");
        // Replaces the live count with the writer's final figure, which is settled once the thread
        // has been joined.
        if (bytes) *bytes = s->bytesWritten;
        if (progress && result == 0) *progress = 1000;
    }
    qbOSCloseFile(s->source);
    // A failed close of the destination turns a finished copy into a failure.
    if (!qbOSCloseFile(s->destination)) result = -1;
    return result;
}
