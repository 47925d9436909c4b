#include "vyxpersistence.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "vyxplatform.h"

namespace {

const char* const kTextTable = "persistence";
const char* const kBlobTable = "persistenceBlobs";
// A write that meets another process's lock waits this long before giving up.
const int kBusyTimeoutMs = 5000;

// Pause before the next try at a lock held by another process: short and
// uneven, so that one of several waiters does not starve behind the others
// (the stock handler's back-off grows to a tenth of a second).
useconds_t RetryPause(int attempt) {
    const unsigned spread = (static_cast<unsigned>(attempt) * 7919u + static_cast<unsigned>(getpid()) * 104729u) % 2000u;
    return static_cast<useconds_t>(500u + spread);
}

// Reads of the all-users store, which any user can hold locked, wait this
// long in all over a run; after that the store reads as absent.
const auto kSharedReadWaitBudget = std::chrono::milliseconds(500);

bool WaitedTooLong(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kBusyTimeoutMs);
}

// Says once for each store why it is not used.
void TellOnce(const std::string& path, const char* what, const std::string& why) {
    static std::mutex lock;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!told.insert(path).second) return;
    }
    std::fprintf(stderr, "%s: %s %s\n", what, path.c_str(), why.c_str());
    std::fflush(stderr);
}

void TellRefused(const std::string& path, const char* why) { TellOnce(path, "Settings not read or saved", why); }

bool InSharedFolder(const std::string& path) {
    const std::string folder = vyxplatform::MapFolder("/Library/Preferences/");
    return path.compare(0, folder.size(), folder) == 0;
}

// The all-users stores that read as absent for the rest of this run, and
// how long reads have waited on each so far.
struct SharedReads {
    std::mutex lock;
    std::set<std::string> absent;
    std::map<std::string, std::chrono::steady_clock::duration> waited;
};
SharedReads& SharedReadState() {
    static SharedReads* state = new SharedReads;
    return *state;
}

void SetAbsentForRun(const std::string& path, const std::string& why) {
    {
        SharedReads& state = SharedReadState();
        std::lock_guard<std::mutex> guard(state.lock);
        state.absent.insert(path);
    }
    TellOnce(path, "Settings for all users not read", why + "; the defaults are used until the next start");
}

bool AbsentForRun(const std::string& path) {
    SharedReads& state = SharedReadState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.absent.count(path) != 0;
}

// Adds a read's wait on an all-users store to the run's; false once the run
// has waited its share (the store then reads as absent).
bool SharedReadMayWait(const std::string& path, std::chrono::steady_clock::duration more) {
    bool over;
    {
        SharedReads& state = SharedReadState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.absent.count(path)) return false;
        over = (state.waited[path] += more) > kSharedReadWaitBudget;
    }
    if (over) SetAbsentForRun(path, "is kept locked by another program");
    return !over;
}

// Whether a read may use the store: an all-users store that reads as absent
// for this run, or is larger than the cap, is not read.
bool MayRead(const std::string& path) {
    if (!InSharedFolder(path)) return true;
    if (AbsentForRun(path)) return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && st.st_size > kVyxSharedStoreMaxBytes) {
        SetAbsentForRun(path, "is larger than " + std::to_string(kVyxSharedStoreMaxBytes) + " bytes");
        return false;
    }
    return true;
}

// One open database file for the span of one operation.
class Database {
public:
    explicit Database(const std::string& path, bool create = true) {
        // A regular file only, or none yet: never a link, a FIFO or a device.
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            TellRefused(path, S_ISLNK(st.st_mode) ? "is a symbolic link" : "is not a regular file");
            return;
        }
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &mDb, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(mDb);
            mDb = nullptr;
            return;
        }
        sqlite3_busy_handler(mDb, &Database::WaitForLock, this);
        mPath = path;
        mShared = InSharedFolder(path);
        // In the sticky all-users folder nobody removes another user's
        // journal: it is kept between transactions and used by all.
        if (mShared) Exec("PRAGMA journal_mode=PERSIST");
    }
    ~Database() {
        if (mInTransaction) Exec("ROLLBACK");
        for (auto& st : mStatements) sqlite3_finalize(st.second);
        sqlite3_close(mDb);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsOpen() const { return mDb != nullptr; }
    bool InTransaction() const { return mInTransaction; }
    sqlite3* Handle() const { return mDb; }

    bool Exec(const char* sql) {
        return mDb != nullptr && sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Once per connection and table: a connection serves many operations.
    // Where this user can write the file the key gets an index, so that a
    // look-up does not scan the table.
    bool CreateTable(const char* table, bool blob) {
        bool& made = blob ? mMadeBlobTable : mMadeTextTable;
        if (!made) {
            made = Exec(makeCreateTableString(table, blob).c_str());
            if (made && sqlite3_db_readonly(mDb, "main") == 0)
                Exec((std::string("CREATE INDEX IF NOT EXISTS ") + table + "_key ON " + table +
                      " (name, dev_name, dev_num)")
                         .c_str());
        }
        return made;
    }
    // After a statement failed: the tables may have been dropped meanwhile.
    void ForgetTables() { mMadeTextTable = mMadeBlobTable = false; }

    // The connection's prepared statement of the SQL, reset and unbound; null
    // when it does not prepare.
    sqlite3_stmt* Prepare(const std::string& sql) {
        if (!mDb) return nullptr;
        auto it = mStatements.find(sql);
        if (it != mStatements.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(mDb, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            ForgetTables();
            return nullptr;
        }
        mStatements.emplace(sql, st);
        return st;
    }

    // True when the file was removed or replaced since the connection opened it.
    bool FileMoved() {
        int moved = 0;
        return mDb && sqlite3_file_control(mDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
    }

    // Takes the write lock up front, so the look-up and the write that follows
    // it see no other writer in between.
    bool BeginWrite() {
        mBeginningWrite = true;
        mInTransaction = Exec("BEGIN IMMEDIATE");
        mBeginningWrite = false;
        return mInTransaction;
    }
    // A commit that fails rolls back: the connection outlives the operation.
    bool Commit() {
        if (!mInTransaction) return false;
        mInTransaction = false;
        if (Exec("COMMIT")) return true;
        if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
        return false;
    }
    void Rollback() {
        if (!mInTransaction) return;
        mInTransaction = false;
        Exec("ROLLBACK");
    }

private:
    // Retries a locked database until the time-out.
    static int WaitForLock(void* self, int attempt) {
        Database* db = static_cast<Database*>(self);
        // Counted from the first retry of this wait: a scope keeps its
        // connection open for longer than one wait may last.
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0) db->mWaitStart = db->mLastTry = now;
        // Outside a write, the all-users store's waits count against the run's.
        if (db->mShared && !db->mInTransaction && !db->mBeginningWrite &&
            !SharedReadMayWait(db->mPath, now - db->mLastTry))
            return 0;
        db->mLastTry = now;
        if (WaitedTooLong(db->mWaitStart)) return 0;
        usleep(RetryPause(attempt));
        return 1;
    }

    sqlite3* mDb = nullptr;
    bool mInTransaction = false;
    bool mMadeTextTable = false;
    bool mMadeBlobTable = false;
    std::map<std::string, sqlite3_stmt*> mStatements;
    std::chrono::steady_clock::time_point mWaitStart;
    std::chrono::steady_clock::time_point mLastTry;
    std::string mPath;
    bool mShared = false;
    bool mBeginningWrite = false;
};

// Each thread keeps one connection per store file open, with its prepared
// statements; scopes on the file use it too.
struct ScopedFile {
    std::unique_ptr<Database> db;
    int depth = 0;       // scopes open on the file
    int writeDepth = 0;  // of which write scopes
    pid_t owner = 0;     // a forked child does not use its parent's connection
};
thread_local std::map<std::string, ScopedFile> tScopedFiles;

// The thread's entry for a file, emptied when it was left over from the
// parent of a forked process (not ours to close) or when the file it has
// open was removed or replaced (outside a scope, which keeps its file).
ScopedFile& CachedFile(const std::string& path) {
    ScopedFile& file = tScopedFiles[path];
    if (file.owner != getpid()) {
        file.db.release();
        file = ScopedFile();
        file.owner = getpid();
    }
    if (file.db && file.depth == 0 && (!file.db->IsOpen() || file.db->FileMoved())) file.db.reset();
    return file;
}

// Closes the thread's connection to a file, as deleting or resetting it does.
void CloseCachedFile(const std::string& path) {
    auto it = tScopedFiles.find(path);
    if (it == tScopedFiles.end() || it->second.owner != getpid()) return;
    if (it->second.depth == 0) tScopedFiles.erase(it);
    else it->second.db.reset();
}

// Writers to the stores of one folder take turns at the write lock. A waiter
// holds the folder's turn (an advisory lock on the folder itself, apart from
// the database's own locks) until it has the write lock; the writer that
// has just committed then waits behind it for the turn instead of taking the
// write lock again between the waiter's tries, which under load can starve
// a waiter past the time-out. A thread that already holds a write lock takes
// no turn (it would wait for one that waits for it). Without the turn in
// time the writer carries on and waits for the lock alone.
class WriterTurn {
public:
    explicit WriterTurn(const std::string& path) {
        for (const auto& entry : tScopedFiles)
            if (entry.second.owner == getpid() && entry.second.db && entry.second.db->InTransaction()) return;
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        mFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto start = std::chrono::steady_clock::now();
        for (int attempt = 0; mFd >= 0 && flock(mFd, LOCK_EX | LOCK_NB) != 0; ++attempt) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || WaitedTooLong(start)) {
                close(mFd);
                mFd = -1;
            } else {
                usleep(RetryPause(attempt));
            }
        }
    }
    ~WriterTurn() {
        if (mFd >= 0) close(mFd);
    }
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

private:
    int mFd = -1;
};

bool BeginWriteInTurn(Database& db, const std::string& path) {
    WriterTurn turn(path);
    return db.BeginWrite();
}

// The database one operation runs on: the thread's connection to the file,
// opened when it has none. Inside a write scope the operation joins the
// scope's transaction.
class Connection {
public:
    explicit Connection(const std::string& path) {
        ScopedFile& file = CachedFile(path);
        if (!file.db) file.db = std::make_unique<Database>(path);
        mDb = file.db.get();
        mJoined = mDb->InTransaction();
        mPath = path;
    }
    // An operation that began a write and did not commit it undoes it.
    ~Connection() {
        if (!mJoined) mDb->Rollback();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Database& Db() { return *mDb; }
    bool IsOpen() const { return mDb->IsOpen(); }
    bool BeginWrite() { return mJoined || BeginWriteInTurn(*mDb, mPath); }
    bool Commit() { return mJoined || mDb->Commit(); }

private:
    Database* mDb = nullptr;
    bool mJoined = false;
    std::string mPath;
};

// One use of a connection's prepared statement; ending it resets the
// statement, so that it holds no lock between operations.
class Statement {
public:
    Statement(Database& db, const std::string& sql) : mDb(db), mStmt(db.Prepare(sql)) {}
    ~Statement() {
        if (!mStmt) return;
        if (sqlite3_reset(mStmt) == SQLITE_ERROR) mDb.ForgetTables();
        sqlite3_clear_bindings(mStmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return mStmt != nullptr; }
    sqlite3_stmt* Handle() const { return mStmt; }

    // Binds texts to ?1, ?2, ... in order; false on any failure.
    bool BindTexts(std::initializer_list<const std::string*> texts, int first = 1) {
        if (!mStmt) return false;
        int index = first;
        for (const std::string* t : texts) {
            if (sqlite3_bind_text(mStmt, index++, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT) !=
                SQLITE_OK)
                return false;
        }
        return true;
    }
    bool BindBlob(int index, const void* data, int size) {
        return mStmt && sqlite3_bind_blob(mStmt, index, data, size, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    int Step() { return mStmt ? sqlite3_step(mStmt) : SQLITE_MISUSE; }
    bool RunToEnd() { return Step() == SQLITE_DONE; }

private:
    Database& mDb;
    sqlite3_stmt* mStmt = nullptr;
};

std::string Sql(const char* format, const char* table) {
    std::string sql(format);
    const size_t at = sql.find("%s");
    if (at != std::string::npos) sql.replace(at, 2, table);
    return sql;
}

// True when a row of the table matches the key and, when given, the device strings.
bool RowExists(Database& db, const char* table, const std::string& key, const std::string* deviceType,
               const std::string* deviceNumber) {
    std::string sql = Sql("SELECT value FROM %s WHERE name = ?1", table);
    if (deviceType) sql += " AND dev_name = ?2";
    if (deviceNumber) sql += " AND dev_num = ?3";
    Statement st(db, sql);
    if (!st.BindTexts({&key})) return false;
    if (deviceType && !st.BindTexts({deviceType}, 2)) return false;
    if (deviceNumber && !st.BindTexts({deviceNumber}, 3)) return false;
    return st.Step() == SQLITE_ROW;
}

// Reads the earliest matching row's value, falling back from the exact device
// to the device type and then to the key alone. The statement is left on the row.
bool FindValue(Database& db, const char* table, const std::string& key, const std::string& deviceType,
               const std::string& deviceNumber, std::unique_ptr<Statement>& found) {
    static const char* const kSteps[] = {
        "SELECT value FROM %s WHERE name = ?1 AND dev_name = ?2 AND dev_num = ?3 ORDER BY id",
        "SELECT value FROM %s WHERE name = ?1 AND dev_name = ?2 ORDER BY id",
        "SELECT value FROM %s WHERE name = ?1 ORDER BY id",
    };
    for (int step = 0; step < 3; ++step) {
        auto st = std::make_unique<Statement>(db, Sql(kSteps[step], table));
        bool bound = st->BindTexts({&key});
        if (step < 2) bound = bound && st->BindTexts({&deviceType}, 2);
        if (step < 1) bound = bound && st->BindTexts({&deviceNumber}, 3);
        if (bound && st->Step() == SQLITE_ROW) {
            found = std::move(st);
            return true;
        }
    }
    return false;
}

bool TextForm(const void* value, VyxPersistenceType type, std::string& text) {
    if (value == nullptr) return false;
    char buf[400];
    switch (type) {
    case VyxPersistence_Int: {
        auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<const int32_t*>(value));
        text.assign(buf, r.ptr);
        return true;
    }
    case VyxPersistence_Bool: text = *static_cast<const bool*>(value) ? "1" : "0"; return true;
    case VyxPersistence_Double: {
        // "%f" without the locale's decimal separator, so files read the same everywhere.
        auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<const double*>(value), std::chars_format::fixed, 6);
        if (r.ec != std::errc()) return false;
        text.assign(buf, r.ptr);
        return true;
    }
    case VyxPersistence_String: text = *static_cast<const std::string*>(value); return true;
    default: return false;
    }
}

const char* SkipSpace(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

int32_t LeadingInt(const char* text) {
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

double LeadingDouble(const char* text) {
    const char* p = SkipSpace(text);
    if (*p == '+') ++p;
    double v = 0.0;
    std::from_chars(p, p + std::strlen(p), v);
    return v;
}

bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// Shared stores (and their kept journals) are written by every user's
// programs: what was opened, without following a link, is changed, when it
// is a regular file of this user's.
void OpenToAllUsers(const std::string& path) {
    for (const std::string& file : {path, path + "-journal"}) {
        const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) fchmod(fd, 0666);
        close(fd);
    }
}

// A write to the all-users store needs its folder, below the shared root
// that only an installation makes; without it the write fails and says why,
// once.
bool SharedStoreWritable(const std::string& filePath) {
    const std::string folder = filePath.substr(0, filePath.rfind('/'));
    struct stat st {};
    const bool writable = stat(folder.c_str(), &st) == 0 ? access(folder.c_str(), W_OK | X_OK) == 0
                                                         : vyxplatform::SharedRootWritable();
    if (writable) return true;
    static std::once_flag told;
    std::call_once(told, [&folder] {
        std::fprintf(stderr, "Settings for all users are not saved: the shared folder %s is missing or not writable\n",
                     (access(folder.c_str(), F_OK) == 0 ? folder : vyxplatform::SharedRoot()).c_str());
        std::fflush(stderr);
    });
    return false;
}

}  // namespace

std::string storagePath(bool shared) {
    const std::string folder =
        vyxplatform::MapFolder(shared ? "/Library/Preferences/" : "~/Library/Preferences/");
    struct stat st {};
    // Below the shared root only: the root itself is the installation's.
    if (stat(folder.c_str(), &st) != 0 && (!shared || vyxplatform::SharedRootWritable())) {
        // The shared folder is open to all users and sticky: nobody removes
        // or renames another's files (the journals are kept, not removed).
        if (vyxplatform::MakeFolders(folder, shared ? 01777 : 0755) && shared) chmod(folder.c_str(), 07777);
    }
    return folder;
}

std::string makeCreateTableString(const char* tableName, bool blob) {
    return std::string("CREATE TABLE IF NOT EXISTS ") + tableName +
           " (id INTEGER PRIMARY KEY, name CHAR(255), value " + (blob ? "BLOB" : "CHAR(64)") +
           ", dev_name CHAR(64), dev_num CHAR(64))";
}

bool PersistenceSetValue(const std::string& filePath, const std::string& key, const void* value,
                         VyxPersistenceType type, const std::string& deviceType, const std::string& deviceNumber) {
    std::string text;
    if (!TextForm(value, type, text)) return false;
    Connection conn(filePath);
    Database& db = conn.Db();
    // The table is made inside the write transaction: a create that had to
    // upgrade a read lock could fail at once against another writer.
    if (!conn.IsOpen() || !conn.BeginWrite() || !db.CreateTable(kTextTable, false)) return false;
    bool ok;
    if (!RowExists(db, kTextTable, key, &deviceType, &deviceNumber)) {
        Statement st(db, "INSERT INTO persistence (name, value, dev_name, dev_num) VALUES (?1, ?2, ?3, ?4)");
        ok = st.BindTexts({&key, &text, &deviceType, &deviceNumber}) && st.RunToEnd();
    } else {
        Statement st(db, "UPDATE persistence SET value = ?2 WHERE name = ?1 AND dev_name = ?3 AND dev_num = ?4");
        ok = st.BindTexts({&key, &text, &deviceType, &deviceNumber}) && st.RunToEnd();
    }
    return ok && conn.Commit();
}

bool PersistenceSetValueBlob(const std::string& filePath, const std::string& key, const void* value, int size,
                             const std::string& deviceType, const std::string& deviceNumber) {
    if (size < 0 || (value == nullptr && size > 0)) return false;
    Connection conn(filePath);
    Database& db = conn.Db();
    if (!conn.IsOpen() || !conn.BeginWrite() || !db.CreateTable(kBlobTable, true)) return false;
    const char* sql;
    if (RowExists(db, kBlobTable, key, &deviceType, &deviceNumber))
        sql = "UPDATE persistenceBlobs SET value = ?4 WHERE name = ?1 AND dev_name = ?2 AND dev_num = ?3";
    else if (RowExists(db, kBlobTable, key, &deviceType, nullptr))
        // A second device of the same type replaces the first one's value.
        sql = "UPDATE persistenceBlobs SET value = ?4 WHERE name = ?1 AND dev_name = ?2";
    else
        sql = "INSERT INTO persistenceBlobs (name, dev_name, dev_num, value) VALUES (?1, ?2, ?3, ?4)";
    Statement st(db, sql);
    const bool ok = st.BindTexts({&key, &deviceType, &deviceNumber}) && st.BindBlob(4, value, size) && st.RunToEnd();
    return ok && conn.Commit();
}

bool PersistenceGetValue(const std::string& filePath, const std::string& key, void* value,
                         VyxPersistenceType type, const std::string& deviceType, const std::string& deviceNumber) {
    if (value == nullptr || type < VyxPersistence_Int || type > VyxPersistence_String) return false;
    if (!Readable(filePath) || !MayRead(filePath)) return false;
    Connection conn(filePath);
    Database& db = conn.Db();
    if (!conn.IsOpen()) return false;
    // A create that loses a race with a writer is no reason to skip the look-up.
    db.CreateTable(kTextTable, false);
    std::unique_ptr<Statement> row;
    if (!FindValue(db, kTextTable, key, deviceType, deviceNumber, row)) return false;
    const unsigned char* raw = sqlite3_column_text(row->Handle(), 0);
    const int length = sqlite3_column_bytes(row->Handle(), 0);
    const std::string text = raw ? std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(length))
                                 : std::string();
    switch (type) {
    case VyxPersistence_Int: *static_cast<int32_t*>(value) = LeadingInt(text.c_str()); break;
    case VyxPersistence_Bool: *static_cast<bool*>(value) = LeadingInt(text.c_str()) == 1; break;
    case VyxPersistence_Double: *static_cast<double*>(value) = LeadingDouble(text.c_str()); break;
    case VyxPersistence_String: *static_cast<std::string*>(value) = text; break;
    default: return false;
    }
    return true;
}

bool PersistenceGetValueBlob(const std::string& filePath, const std::string& key, void* value, int capacity,
                             const std::string& deviceType, const std::string& deviceNumber) {
    if (value == nullptr || !Readable(filePath) || !MayRead(filePath)) return false;
    Connection conn(filePath);
    Database& db = conn.Db();
    if (!conn.IsOpen()) return false;
    db.CreateTable(kBlobTable, true);
    std::unique_ptr<Statement> row;
    if (!FindValue(db, kBlobTable, key, deviceType, deviceNumber, row)) return false;
    const void* blob = sqlite3_column_blob(row->Handle(), 0);
    const int size = sqlite3_column_bytes(row->Handle(), 0);
    if (blob == nullptr || size < 1 || size > capacity) return false;
    std::memcpy(value, blob, static_cast<size_t>(size));
    return true;
}

bool PersistenceDeleteDevice(const std::string& filePath, const std::string& deviceType,
                             const std::string& deviceNumber) {
    if (!Readable(filePath)) return access(filePath.c_str(), F_OK) != 0;
    Connection conn(filePath);
    Database& db = conn.Db();
    if (!conn.IsOpen() || !conn.BeginWrite()) return false;
    bool ok = true;
    for (const char* table : {kTextTable, kBlobTable}) {
        if (!db.CreateTable(table, table == kBlobTable)) {
            ok = false;
            continue;
        }
        Statement st(db, Sql("DELETE FROM %s WHERE dev_name = ?1 AND dev_num = ?2", table));
        ok = st.BindTexts({&deviceType, &deviceNumber}) && st.RunToEnd() && ok;
    }
    return ok && conn.Commit();
}

void dropTables(const std::string& filePath) {
    CloseCachedFile(filePath);
    Database db(filePath);
    db.Exec("DROP TABLE persistence");
    db.Exec("DROP TABLE persistenceBlobs");
}

VyxPersistence::VyxPersistence() : mShared(false), mFilePath(storagePath(false) + "board " + "card1") {}

VyxPersistence::VyxPersistence(const std::string& appId, const std::string& deviceType,
                               const std::string& deviceNumber, bool shared)
    : mDeviceType(deviceType), mShared(shared), mDeviceNumber(deviceNumber), mFilePath(storagePath(shared) + appId) {}

VyxPersistence::~VyxPersistence() {}

bool VyxPersistence::SetValue(const std::string& key, const void* value, VyxPersistenceType type, int size) {
    if (mShared && !SharedStoreWritable(mFilePath)) return false;
    if (mShared) storagePath(true);  // the root may have been made since
    bool ok;
    if (type == VyxPersistence_Blob)
        ok = PersistenceSetValueBlob(mFilePath, key, value, size, mDeviceType, mDeviceNumber);
    else if (type >= VyxPersistence_Int && type <= VyxPersistence_String)
        ok = PersistenceSetValue(mFilePath, key, value, type, mDeviceType, mDeviceNumber);
    else
        return false;
    if (ok && mShared) OpenToAllUsers(mFilePath);
    return ok;
}

bool VyxPersistence::GetValue(const std::string& key, void* value, VyxPersistenceType type, int capacity) {
    if (type == VyxPersistence_Blob)
        return PersistenceGetValueBlob(mFilePath, key, value, capacity, mDeviceType, mDeviceNumber);
    return PersistenceGetValue(mFilePath, key, value, type, mDeviceType, mDeviceNumber);
}

bool VyxPersistence::DeleteDeviceValues() {
    if (mShared && FileExists() && !SharedStoreWritable(mFilePath)) return false;
    return PersistenceDeleteDevice(mFilePath, mDeviceType, mDeviceNumber);
}

VyxPersistenceScope::VyxPersistenceScope(const VyxPersistence& store, bool write)
    : VyxPersistenceScope(store.FilePath(), write) {}

VyxPersistenceScope::VyxPersistenceScope(const std::string& filePath, bool write)
    : mFilePath(filePath), mWrite(write) {
    ScopedFile& file = CachedFile(mFilePath);
    if (!file.db) {
        // A read scope leaves a missing file missing; a write scope makes it.
        if (write || (Readable(mFilePath) && MayRead(mFilePath)))
            file.db = std::make_unique<Database>(mFilePath, write);
    } else if (write && !file.db->IsOpen()) {
        file.db = std::make_unique<Database>(mFilePath, true);
    }
    ++file.depth;
    if (write) {
        if (file.writeDepth == 0 && file.db && file.db->IsOpen()) {
            // Without the lock the operations run one by one, as outside a scope.
            BeginWriteInTurn(*file.db, mFilePath);
        }
        ++file.writeDepth;
    }
    mOk = file.db && file.db->IsOpen() && (!write || file.db->InTransaction());
}

VyxPersistenceScope::~VyxPersistenceScope() { Close(); }

bool VyxPersistenceScope::Close() {
    if (mClosed) return mOk;
    mClosed = true;
    auto it = tScopedFiles.find(mFilePath);
    if (it == tScopedFiles.end()) return mOk = false;
    ScopedFile& file = it->second;
    if (mWrite && --file.writeDepth == 0 && file.db && file.db->InTransaction()) mOk = file.db->Commit() && mOk;
    // The connection stays open for the thread's next operations.
    --file.depth;
    return mOk;
}

bool VyxPersistence::FileExists() const { return Readable(mFilePath); }

bool VyxPersistence::DeletePrefFile() {
    CloseCachedFile(mFilePath);
    if (unlink(mFilePath.c_str()) == 0) return true;
    return errno == ENOENT;
}

bool VyxPersistence::UnitTestDiskReadWrite() {
    dropTables(mFilePath);
    const std::string noDevice;
    auto set = [&](const char* key, const void* v, VyxPersistenceType t, int size, const std::string& type,
                   const std::string& number) {
        return t == VyxPersistence_Blob ? PersistenceSetValueBlob(mFilePath, key, v, size, type, number)
                                        : PersistenceSetValue(mFilePath, key, v, t, type, number);
    };
    int32_t i = 42;
    bool yes = true, no = false;
    double d = 3.14;
    std::string s = "testing 1,2,3";
    const char blob[] = "blob test data";
    std::string longText;
    for (int n = 0; n < 285; ++n) longText.push_back(static_cast<char>('a' + n % 26));
    bool ok = set("UnitTestInt", &i, VyxPersistence_Int, 0, noDevice, noDevice);
    ok &= set("UnitTestBoolTrue", &yes, VyxPersistence_Bool, 0, noDevice, noDevice);
    ok &= set("UnitTestBoolFalse", &no, VyxPersistence_Bool, 0, noDevice, noDevice);
    ok &= set("UnitTestDouble", &d, VyxPersistence_Double, 0, noDevice, noDevice);
    ok &= set("UnitTestString", &s, VyxPersistence_String, 0, noDevice, noDevice);
    ok &= set("UnitTestBlob", blob, VyxPersistence_Blob, 14, noDevice, noDevice);
    ok &= set("UnitTestString (long)", &longText, VyxPersistence_String, 0, noDevice, noDevice);
    int32_t h = 17;
    ok &= set("UnitTestHierarchyInt", &h, VyxPersistence_Int, 0, noDevice, noDevice);
    h = 23;
    ok &= set("UnitTestHierarchyInt", &h, VyxPersistence_Int, 0, "device 1", "123456");
    h = 27;
    ok &= set("UnitTestHierarchyInt", &h, VyxPersistence_Int, 0, "device 2", "987654");
    if (!ok) return false;

    int32_t ri = 0, h1 = 0, h2 = 0, h3 = 0;
    bool rYes = false, rNo = true;
    double rd = 0;
    std::string rs, rLong;
    char rBlob[32] = {};
    ok = PersistenceGetValue(mFilePath, "UnitTestInt", &ri, VyxPersistence_Int, noDevice, noDevice) && ri == 42;
    ok &= PersistenceGetValue(mFilePath, "UnitTestBoolTrue", &rYes, VyxPersistence_Bool, noDevice, noDevice) && rYes;
    ok &= PersistenceGetValue(mFilePath, "UnitTestBoolFalse", &rNo, VyxPersistence_Bool, noDevice, noDevice) && !rNo;
    ok &= PersistenceGetValue(mFilePath, "UnitTestDouble", &rd, VyxPersistence_Double, noDevice, noDevice) &&
          rd > 3.1 && rd < 3.15;
    ok &= PersistenceGetValue(mFilePath, "UnitTestString", &rs, VyxPersistence_String, noDevice, noDevice) && rs == s;
    ok &= PersistenceGetValueBlob(mFilePath, "UnitTestBlob", rBlob, sizeof rBlob, noDevice, noDevice) &&
          std::memcmp(rBlob, blob, 14) == 0;
    ok &= PersistenceGetValue(mFilePath, "UnitTestString (long)", &rLong, VyxPersistence_String, noDevice,
                              noDevice) &&
          rLong == longText;
    ok &= PersistenceGetValue(mFilePath, "UnitTestHierarchyInt", &h1, VyxPersistence_Int, "device 3", "424242") &&
          h1 == 17;
    ok &= PersistenceGetValue(mFilePath, "UnitTestHierarchyInt", &h2, VyxPersistence_Int, "device 1", "171717") &&
          h2 == 23;
    ok &= PersistenceGetValue(mFilePath, "UnitTestHierarchyInt", &h3, VyxPersistence_Int, "device 2", "987654") &&
          h3 == 27;
    return ok;
}
