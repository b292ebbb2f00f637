/*
 * Stores the records of a FileDef in one SQLite table per file, where the rowid is a record's
 * position and the key indexes are read through Cursor objects. open() comes first: it takes an
 * advisory open lock (not for Foreign mode), compares the schema text exactly with the definition,
 * and prepares the fixed statements. close() must be paired with each open(). Foreign files are
 * opened read-only, pass a quick check, and have every row type-checked as it is read. Cursors
 * borrow prepared statements from a pool keyed by SQL text and give them back when destroyed. Each
 * failure passes through fail(), which stores last_, and readRow and Cursor::next read last_ back.
 */
#include "platform/keyed_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tavir::platform {

namespace {

// checkSchema compares this text character for character with the schema entry, so changing it
// stops existing files that have a description from opening.
constexpr const char* kDescriptionSql = "CREATE TABLE description (name TEXT NOT NULL, value TEXT NOT NULL)";

// Shared opens wait up to this long for another connection's SQLite lock. Exclusive opens set 0
// and fail at once.
constexpr int kBusyTimeoutMs = 5000;

// --- Who has a file open ----------------------------------------------------
//
// SQLite takes its locks only while a statement or transaction runs, so an
// idle connection leaves no trace. To refuse an exclusive open while someone
// else merely has the file open, every open also holds an advisory lock on
// one byte that SQLite never locks itself (its own lock bytes start at 1 GiB):
// shared opens a read lock, exclusive opens a write lock. Open-file-description
// locks are used so that separate owners in one process exclude each other
// too, and the descriptors are never closed: closing any descriptor of a file
// would drop SQLite's own POSIX locks on it in this process.
constexpr off_t kOpenLockByte = 0x40010000;

// A process-wide registry with one Entry per path string, guarded by mutex. The descriptors it
// holds stay open for the life of the process.
struct OpenLocks {
    struct Entry {
        // The descriptor that carries the open lock; -1 until the path is first opened.
        int fd = -1;
        // Device and inode of the file behind fd, so a file replaced at the same path is noticed.
        dev_t dev = 0;
        ino_t ino = 0;
        // Number of shared opens of this file in this process; the read lock is held while it is
        // above 0.
        int shared = 0;
        bool exclusive = false;
    };
    std::mutex mutex;
    std::map<std::string, Entry> entries;

    // A function-local static, built on first use.
    static OpenLocks& instance() {
        static OpenLocks locks;
        return locks;
    }
};

// F_OFD_SETLK does not wait: it gives false at once when a conflicting lock is held, or on any
// other fcntl failure.
bool setLock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenLockByte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Takes the open lock of a file; returns a message on refusal, empty on success.
std::string acquireOpenLock(const std::filesystem::path& path, bool exclusive, bool readOnly) {
    auto& locks = OpenLocks::instance();
    std::lock_guard guard(locks.mutex);
    struct stat st {};
    // stat runs before the map entry is touched, so a missing file gives the system's error text
    // and adds no entry.
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    auto& e = locks.entries[path.string()];
    // A fresh entry, or a path now naming a different file, gets a new descriptor and counts that
    // start at zero.
    if (e.fd < 0 || e.dev != st.st_dev || e.ino != st.st_ino) {
        // A new file at this path (or the first use): the old descriptor, if
        // any, stays open for the reason above.
        int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        // When the file cannot be opened for writing, a read-only descriptor is kept; it can still
        // carry the read lock of shared opens.
        if (fd < 0 && !readOnly) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        e = OpenLocks::Entry{fd, st.st_dev, st.st_ino, 0, false};
    }
    const std::string busy = "файл открыт другим пользователем";
    if (exclusive) {
        // Inside the process the counts refuse an exclusive open beside any other open. The OFD
        // write lock then refuses opens by other processes.
        if (e.shared > 0 || e.exclusive) return busy;
        if (!setLock(e.fd, F_WRLCK)) return busy;
        e.exclusive = true;
    } else {
        // A shared open is refused only while this process holds the file exclusively; other
        // processes' exclusive locks make setLock fail.
        if (e.exclusive) return busy;
        // A read lock needs a descriptor open for reading, which every entry has.
        if (e.shared == 0 && !setLock(e.fd, F_RDLCK)) return busy;
        // Only the first shared open locks; later ones just count, so three shared opens need
        // three releases before the byte is unlocked.
        ++e.shared;
    }
    return {};
}

// The undo of acquireOpenLock, called with the same exclusive flag; the descriptor stays open and
// only the lock goes.
void releaseOpenLock(const std::filesystem::path& path, bool exclusive) {
    auto& locks = OpenLocks::instance();
    std::lock_guard guard(locks.mutex);
    auto it = locks.entries.find(path.string());
    if (it == locks.entries.end() || it->second.fd < 0) return;
    auto& e = it->second;
    if (exclusive) {
        e.exclusive = false;
    } else if (e.shared > 0) {
        --e.shared;
    }
    // The byte is unlocked only when no exclusive or shared owner in this process remains.
    if (!e.exclusive && e.shared == 0) setLock(e.fd, F_UNLCK);
}

// --- Packed arrays ----------------------------------------------------------
//
// An array or group is one BLOB: a bitmap of the non-zero elements followed by
// those elements as zigzag varints. A value record holds about eight non-zero
// values of 35, so a row takes a few dozen bytes and scans stay fast.

void encodeArray(const int64_t* values, int count, std::string& out) {
    // One bit per element: 35 elements take (35 + 7) / 8 = 5 bytes of bitmap before any values.
    out.assign(static_cast<size_t>((count + 7) / 8), '\0');
    for (int i = 0; i < count; ++i) {
        if (values[i] == 0) continue;
        out[i / 8] = static_cast<char>(out[i / 8] | (1 << (i % 8)));
        // Zigzag maps small magnitudes of either sign to small unsigned numbers: 1 becomes 2, -1
        // becomes 1, 300 becomes 600.
        uint64_t z = (static_cast<uint64_t>(values[i]) << 1) ^ static_cast<uint64_t>(values[i] >> 63);
        // Seven bits per byte, lowest first, with the high bit set on every byte but the last: 600
        // is written as 0xD8 0x04.
        while (z >= 0x80) {
            out.push_back(static_cast<char>((z & 0x7F) | 0x80));
            z >>= 7;
        }
        out.push_back(static_cast<char>(z));
    }
}

// Fills values from a blob made by encodeArray. It gives false for a null or short blob, a bit
// past count, a truncated or overlong varint, or bytes left over.
bool decodeArray(const unsigned char* data, int size, int64_t* values, int count) {
    const int mapBytes = (count + 7) / 8;
    if (!data || size < mapBytes) return false;
    // Zero first, since elements whose bit is clear are not stored.
    std::fill(values, values + count, 0);
    int pos = mapBytes;
    for (int b = 0; b < mapBytes; ++b) {
        // Set bits are taken lowest first, the same order encodeArray wrote the values in; bits &=
        // bits - 1 clears the bit just handled.
        for (unsigned bits = data[b]; bits != 0; bits &= bits - 1) {
            const int i = b * 8 + std::countr_zero(bits);
            if (i >= count) return false;
            uint64_t z = 0;
            for (int shift = 0;; shift += 7) {
                // A varint longer than ten bytes (shift past 63) cannot come from encodeArray and
                // is refused.
                if (pos >= size || shift > 63) return false;
                const unsigned char byte = data[pos++];
                z |= static_cast<uint64_t>(byte & 0x7F) << shift;
                if (!(byte & 0x80)) break;
            }
            // Inverse zigzag: 600 becomes 300 and 1 becomes -1.
            values[i] = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
        }
    }
    // Bytes after the last value make the blob invalid, so a blob decodes only if it is exactly
    // what encodeArray would write.
    return pos == size;
}

// Wraps a name in double quotes as an SQL identifier.
std::string sqlName(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The columns in the order of def.fields, the same order bindRecord fills parameters and readRow
// reads columns.
std::string columnList(const FileDef& def) {
    std::string cols;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        if (i) cols += ", ";
        cols += sqlName(def.fields[i].column());
    }
    return cols;
}

// rowid ends the order, so records with equal key values come in position order and the order is
// total.
std::string keyOrder(const FileDef& def, const KeyDef& key, bool desc) {
    std::string order;
    for (int f : key.fields) order += sqlName(def.fields[f].column()) + (desc ? " DESC, " : ", ");
    return order + (desc ? "rowid DESC" : "rowid");
}

// A row-value comparison of the first n key columns with n parameters, e.g. ("a", "b") %OP% (?,
// ?). keySql puts the operator in place of %OP%.
std::string tuple(const FileDef& def, const KeyDef& key, size_t n) {
    std::string cols, params;
    for (size_t i = 0; i < n; ++i) {
        if (i) {
            cols += ", ";
            params += ", ";
        }
        cols += sqlName(def.fields[key.fields[i]].column());
        params += "?";
    }
    return "(" + cols + ") %OP% (" + params + ")";
}

// SQLite's message, with the operating system's error text added when the connection recorded an
// errno.
std::string systemText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0) text += " (" + std::string(std::strerror(sys)) + ")";
    return text;
}

// Extended result codes are on for open connections, so the low byte is masked to get the primary
// code; SQLITE_IOERR_READ, for example, maps to Io.
ErrorKind kindOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrorKind::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ErrorKind::Damaged;
    case SQLITE_CANTOPEN: return ErrorKind::NotFound;
    case SQLITE_CONSTRAINT: return ErrorKind::Duplicate;
    default: return ErrorKind::Io;
    }
}

}  // namespace

// --- Statements -------------------------------------------------------------

struct KeyedFile::Statements {
    // The insert, update and remove statements are prepared only for writable opens; get and count
    // are prepared for every open.
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* count = nullptr;
    // Cursor statements by SQL text; a statement in use by a live cursor is
    // not handed out twice.
    std::multimap<std::string, sqlite3_stmt*> idle;
    // Every cursor statement ever prepared, idle or in use, so finalizeAll can free them all.
    std::vector<sqlite3_stmt*> all;
    // A reused buffer for encoding array fields in bindRecord.
    std::string scratch;

    // Runs at close. A Cursor that outlives it finds stmts_ gone and does not touch its statement.
    void finalizeAll() {
        for (auto* s : {insert, update, remove, get, count}) sqlite3_finalize(s);
        for (auto* s : all) sqlite3_finalize(s);
        insert = update = remove = get = count = nullptr;
        idle.clear();
        all.clear();
    }
};

// --- Cursor -----------------------------------------------------------------

Cursor::Cursor(KeyedFile* file, sqlite3_stmt* stmt, Status status, std::vector<int> fields)
    : file_(file), stmt_(stmt), status_(std::move(status)), fields_(std::move(fields)) {}

// The moved-from cursor loses its statement, so only one destructor returns it to the pool.
Cursor::Cursor(Cursor&& other) noexcept
    : file_(other.file_), stmt_(other.stmt_), status_(std::move(other.status_)), fields_(std::move(other.fields_)) {
    other.stmt_ = nullptr;
}

Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        // Destroying the current state first returns its statement to the pool before it is
        // overwritten.
        this->~Cursor();
        file_ = other.file_;
        stmt_ = other.stmt_;
        status_ = std::move(other.status_);
        fields_ = std::move(other.fields_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Cursor::~Cursor() {
    // Nothing to return when the cursor holds no statement or the file was closed, since
    // finalizeAll already freed the statement.
    if (!stmt_ || !file_->stmts_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // Keyed by the statement's own SQL text, which is the text makeCursor looks up, so the next
    // cursor with the same query reuses it.
    file_->stmts_->idle.emplace(sqlite3_sql(stmt_), stmt_);
    stmt_ = nullptr;
}

bool Cursor::next(Record& record) {
    // A cursor that failed once stays failed, and a cursor with no statement gives nothing.
    if (!stmt_ || !status_.isOk()) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        file_->readRow(stmt_, record, fields_);
        // readRow reports bad data only through last_, so the cursor copies the failure into its
        // status and stops.
        if (!file_->last_.isOk()) {
            status_ = file_->last_;
            return false;
        }
        return true;
    }
    // SQLITE_DONE is a normal end; any other code becomes the cursor's failure.
    if (rc != SQLITE_DONE) status_ = file_->sqliteFail("ошибка чтения", rc);
    // Reset ends the statement's run when the rows are exhausted, while the cursor still holds the
    // statement.
    sqlite3_reset(stmt_);
    return false;
}

// --- KeyedFile --------------------------------------------------------------

KeyedFile::KeyedFile(const FileDef& def, std::filesystem::path path) : def_(&def), path_(std::move(path)) {}

// Closes however many times the file was opened, which rolls back any open transaction.
KeyedFile::~KeyedFile() {
    while (openCount_ > 0) close();
}

// Every failure gets the file path as a prefix and is kept in last_ for callers that read it
// afterwards.
Status KeyedFile::fail(ErrorKind kind, const std::string& what) {
    last_ = Status::fail(kind, "Файл " + path_.string() + ": " + what);
    return last_;
}

// The message is built from db_ at call time, so it must be called before the connection is closed
// or another statement runs.
Status KeyedFile::sqliteFail(const std::string& what, int rc) { return fail(kindOf(rc), what + ": " + systemText(db_, rc)); }

namespace {

// SQLite's memory statistics take one process-wide lock on every allocation,
// which files read on threads of their own would queue on. It can only be
// switched off before SQLite starts, so before the program's first open.
void configureSqlite() {
    // The lambda runs once per process; a failed sqlite3_config (SQLite already started) is
    // ignored.
    static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    (void)configured;
}

}  // namespace

// Makes a new file with the definition's schema. An existing file is refused, never overwritten.
Status KeyedFile::create(const FileDef& def, const std::filesystem::path& path) {
    configureSqlite();
    const std::string name = path.string();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        return Status::fail(ErrorKind::Invalid, "Файл " + name + " уже существует");
    }
    // Built under a temporary name and renamed, so a failure never leaves a
    // half-made file under the real name.
    const std::filesystem::path temp = name + ".new";
    // Leftovers of an earlier failed create: the temporary file and its rollback journal.
    std::filesystem::remove(temp, ec);
    std::filesystem::remove(name + ".new-journal", ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The schema is written in one transaction in rollback-journal mode, so the temporary file
    // holds either every statement or none.
    std::string script = "PRAGMA journal_mode=DELETE; BEGIN;";
    for (const auto& s : def.createStatements()) script += s + ";";
    script += "COMMIT;";
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    std::string error = rc == SQLITE_OK ? "" : systemText(db, rc);
    sqlite3_close(db);
    if (rc == SQLITE_OK) {
        // The rename runs only after the connection is closed, so the finished file appears under
        // the real name in one step.
        std::filesystem::rename(temp, path, ec);
        if (ec) error = ec.message();
    }
    if (!error.empty()) {
        std::filesystem::remove(temp, ec);
        // A rename failure leaves rc at SQLITE_OK, so it is reported as Io through SQLITE_IOERR.
        return Status::fail(kindOf(rc == SQLITE_OK ? SQLITE_IOERR : rc), "Файл " + name + " не создан: " + error);
    }
    return Status::ok();
}

// Counted: only the first open does any work, and later calls return ok whatever mode they ask
// for.
Status KeyedFile::open(OpenMode mode) {
    configureSqlite();
    if (openCount_ > 0) {
        ++openCount_;
        return Status::ok();
    }
    last_ = Status::ok();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) {
        return fail(ErrorKind::NotFound, std::string("не открывается: ") +
                                             (std::filesystem::exists(path_, ec) ? "это не файл" : std::strerror(ENOENT)));
    }
    // Foreign opens are read-only and take no open lock. Shared and Exclusive open read-write
    // behind the lock.
    const bool readOnly = mode == OpenMode::Foreign;
    if (mode != OpenMode::Foreign) {
        std::string refusal = acquireOpenLock(path_, mode == OpenMode::Exclusive, readOnly);
        if (!refusal.empty()) return fail(ErrorKind::Locked, "не открывается: " + refusal);
    }
    mode_ = mode;
    // NOMUTEX drops SQLite's per-connection locking, so one connection must be used by one thread
    // at a time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    // Undoes a partial open. The Status argument is built before the connection is closed, so
    // sqliteFail still reads db_'s message.
    auto abandon = [&](Status st) {
        sqlite3_close(db_);
        db_ = nullptr;
        if (mode != OpenMode::Foreign) releaseOpenLock(path_, mode == OpenMode::Exclusive);
        return st;
    };
    if (rc != SQLITE_OK) return abandon(sqliteFail("не открывается", rc));
    // Extended codes let add() and update() tell SQLITE_CONSTRAINT_UNIQUE apart from other
    // constraint failures.
    sqlite3_extended_result_codes(db_, 1);
    if (readOnly) {
        // A file from outside may carry anything in its schema: no triggers,
        // views or functions of its own are trusted.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_exec(db_, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
    } else {
        sqlite3_busy_timeout(db_, mode == OpenMode::Exclusive ? 0 : kBusyTimeoutMs);
        // A negative cache_size counts KiB, giving about 32000 KiB of page cache.
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=-32000", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return abandon(sqliteFail("не открывается", rc));
    }
    // Checked before any statement is prepared, so a file whose layout differs never reaches the
    // prepared SQL.
    Status schema = checkSchema();
    if (!schema.isOk()) return abandon(schema);
    // Only Foreign files are integrity-checked at open; the program's own files are checked
    // through check() or rebuildKeys().
    if (readOnly) {
        Status integrity = check();
        if (!integrity.isOk()) return abandon(integrity);
    }
    stmts_ = std::make_unique<Statements>();
    const std::string table = sqlName(def_->label);
    const std::string cols = columnList(*def_);
    std::string params, sets;
    for (size_t i = 0; i < def_->fields.size(); ++i) {
        // One "?" and one "col = ?" per field, in field order, matching bindRecord.
        params += i ? ", ?" : "?";
        sets += (i ? ", " : "") + sqlName(def_->fields[i].column()) + " = ?";
    }
    Status st;
    if (!readOnly) {
        // The update's last parameter, after all fields, is the rowid; update() binds it there.
        if (st = prepare(&stmts_->insert, "INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")"); !st) {
            return abandon(st);
        }
        if (st = prepare(&stmts_->update, "UPDATE " + table + " SET " + sets + " WHERE rowid = ?"); !st) {
            return abandon(st);
        }
        if (st = prepare(&stmts_->remove, "DELETE FROM " + table + " WHERE rowid = ?"); !st) return abandon(st);
    }
    // Both get and cursors select rowid first, which readRow takes as the record position.
    if (st = prepare(&stmts_->get, "SELECT rowid, " + cols + " FROM " + table + " WHERE rowid = ?"); !st) {
        return abandon(st);
    }
    if (st = prepare(&stmts_->count, "SELECT count(*) FROM " + table); !st) return abandon(st);
    // Set only after everything succeeded, so a failed open leaves the file closed.
    openCount_ = 1;
    return Status::ok();
}

// Only the close that matches the first open releases anything; earlier ones just count down.
void KeyedFile::close() {
    if (openCount_ == 0) return;
    if (--openCount_ > 0) return;
    while (txDepth_ > 0) rollback();
    stmts_->finalizeAll();
    stmts_.reset();
    sqlite3_close(db_);
    db_ = nullptr;
    if (mode_ != OpenMode::Foreign) releaseOpenLock(path_, mode_ == OpenMode::Exclusive);
}

// Reads every schema entry's SQL in creation order and requires the same list of texts as
// createStatements. Any extra index, trigger or view makes the file mismatch.
Status KeyedFile::checkSchema() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_schema ORDER BY rowid", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return sqliteFail("не открывается", rc);
    std::vector<std::string> found;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* sql = sqlite3_column_text(stmt, 0);
        found.emplace_back(sql ? reinterpret_cast<const char*>(sql) : "");
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqliteFail("не открывается", rc);
    std::vector<std::string> expected = def_->createStatements();
    hasDescription_ = false;
    // A keyless file may carry one more entry, the description table, as its last. With expected
    // {CREATE TABLE …} and found {CREATE TABLE …, kDescriptionSql}, the file is accepted and
    // hasDescription_ is set.
    if (def_->keys.empty() && found.size() == expected.size() + 1 && found.back() == kDescriptionSql) {
        found.pop_back();
        hasDescription_ = true;
    }
    if (found != expected) {
        return fail(ErrorKind::SchemaMismatch,
                    "структура таблицы не соответствует описанию файла " + def_->label);
    }
    return Status::ok();
}

// Replaces all description lines in one transaction. It joins the caller's transaction if one is
// open and is refused for Foreign opens and keyed files.
Status KeyedFile::writeDescription(const Description& lines) {
    if (!isOpen() || mode_ == OpenMode::Foreign || !def_->keys.empty()) {
        return fail(ErrorKind::Invalid, "описание не записывается");
    }
    Status st = begin();
    if (!st) return st;
    // The first write creates the table, and later writes empty it, so the old lines never mix
    // with the new.
    std::string sql = hasDescription_ ? "DELETE FROM description;" : std::string(kDescriptionSql) + ";";
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        rollback();
        return sqliteFail("описание не записано", rc);
    }
    hasDescription_ = true;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, "INSERT INTO description (name, value) VALUES (?, ?)", -1, &stmt, nullptr);
    // After the first failed step or prepare, the loop stops binding and the error code is kept
    // for the rollback below.
    for (const auto& [name, value] : lines) {
        if (rc != SQLITE_OK) break;
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        // The message is taken before rollback, since ROLLBACK would replace the connection's
        // error text.
        st = sqliteFail("описание не записано", rc);
        rollback();
        return st;
    }
    return commit();
}

// Gives the name–value lines in insertion order; a file without a description gives an empty list
// and ok.
Status KeyedFile::readDescription(Description& lines) {
    lines.clear();
    if (!isOpen()) return fail(ErrorKind::Invalid, "файл не открыт");
    if (!hasDescription_) return Status::ok();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT name, value FROM description ORDER BY rowid", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return sqliteFail("описание не читается", rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Text only: a file from outside may put anything in the table.
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
            rc = SQLITE_MISMATCH;
            break;
        }
        lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        lines.clear();
        return fail(ErrorKind::Damaged, "описание файла повреждено");
    }
    return Status::ok();
}

// PERSISTENT tells SQLite the statement is kept and reused for a long time.
Status KeyedFile::prepare(sqlite3_stmt** stmt, const std::string& sql) {
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    return rc == SQLITE_OK ? Status::ok() : sqliteFail("ошибка запроса", rc);
}

// Binds every field of the record to consecutive parameters from firstParam, in definition order.
void KeyedFile::bindRecord(sqlite3_stmt* stmt, const Record& record, int firstParam) {
    std::string& blob = stmts_->scratch;
    for (size_t i = 0; i < def_->fields.size(); ++i) {
        const auto& f = def_->fields[i];
        const int p = firstParam + static_cast<int>(i);
        const int fi = static_cast<int>(i);
        if (f.isText()) {
            const std::string& t = record.text(fi);
            sqlite3_bind_text(stmt, p, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        } else if (f.dim > 1) {
            // Text and blob are bound with SQLITE_TRANSIENT so SQLite copies them; scratch is
            // overwritten by the next array field.
            encodeArray(record.elements(fi), f.dim, blob);
            sqlite3_bind_blob(stmt, p, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        } else if (f.type == FieldType::Real) {
            sqlite3_bind_double(stmt, p, record.real(fi));
        } else {
            sqlite3_bind_int64(stmt, p, record.num(fi));
        }
    }
}

// Column 0 is the rowid and columns 1… are the fields listed in fields, or all fields when fields
// is empty. The result is reported through last_.
void KeyedFile::readRow(sqlite3_stmt* stmt, Record& record, const std::vector<int>& fields) {
    record.position = sqlite3_column_int64(stmt, 0);
    const bool strict = mode_ == OpenMode::Foreign;
    const size_t count = fields.empty() ? def_->fields.size() : fields.size();
    // The record is cleared first when only some fields are read.
    if (!fields.empty()) record.clear();
    for (size_t i = 0; i < count; ++i) {
        const int fi = fields.empty() ? static_cast<int>(i) : fields[i];
        const auto& f = def_->fields[fi];
        // Column i + 1 holds the i-th selected field, not field fi itself: for fields {4, 7},
        // field 7 is in column 2.
        const int col = static_cast<int>(i) + 1;
        // Our own files hold what we wrote; a file from outside may hold
        // anything SQLite's loose typing lets in.
        const int type = strict ? sqlite3_column_type(stmt, col) : -1;
        bool good = true;
        if (f.isText()) {
            good = !strict || type == SQLITE_TEXT;
            const unsigned char* t = sqlite3_column_text(stmt, col);
            record.setText(fi, t ? std::string_view(reinterpret_cast<const char*>(t),
                                                    static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
                                 : std::string_view());
        } else if (f.dim > 1) {
            const void* data = sqlite3_column_blob(stmt, col);
            int64_t* values = record.elements(fi);
            good = (!strict || type == SQLITE_BLOB) && decodeArray(static_cast<const unsigned char*>(data),
                                                      sqlite3_column_bytes(stmt, col), values, f.dim);
            // A blob that does not decode leaves the whole array zero, not half filled.
            if (!good) std::fill(values, values + f.dim, 0);
        } else if (f.type == FieldType::Real) {
            good = !strict || type == SQLITE_FLOAT || type == SQLITE_INTEGER;
            record.setReal(fi, sqlite3_column_double(stmt, col));
        } else {
            good = !strict || type == SQLITE_INTEGER;
            record.setNum(fi, sqlite3_column_int64(stmt, col));
        }
        // The first bad field stops the row, and last_ names it with the record position.
        if (!good) {
            fail(ErrorKind::Damaged, "запись " + std::to_string(record.position) + ": поле " + f.name + " повреждено");
            return;
        }
    }
    // Foreign rows also pass the record's own validation, the same one add() and update() apply
    // before writing.
    if (strict) {
        Status valid = record.validate();
        if (!valid.isOk()) {
            fail(ErrorKind::Damaged, "запись " + std::to_string(record.position) + ": " + valid.message());
            return;
        }
    }
    last_ = Status::ok();
}

// Validates, inserts, and sets record.position to the new rowid.
Status KeyedFile::add(Record& record) {
    if (!isOpen()) return fail(ErrorKind::Io, "файл не открыт");
    if (mode_ == OpenMode::Foreign) return fail(ErrorKind::Invalid, "файл открыт только для чтения");
    if (Status valid = record.validate(); !valid.isOk()) return fail(ErrorKind::Invalid, valid.message());
    sqlite3_stmt* s = stmts_->insert;
    bindRecord(s, record, 1);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        // SQLite's unique-constraint message ends with "table.column, table.column". A key whose
        // columns form that suffix is named in the message; with label acc and key fields code and
        // date, the suffix is "acc.code, acc.date".
        if (rc == SQLITE_CONSTRAINT_UNIQUE) {
            // Name the key whose columns SQLite reports.
            std::string msg = sqlite3_errmsg(db_);
            for (const auto& k : def_->keys) {
                if (!k.unique) continue;
                std::string cols;
                for (size_t i = 0; i < k.fields.size(); ++i) {
                    cols += (i ? ", " : "") + def_->label + "." + std::string(def_->fields[k.fields[i]].column());
                }
                if (msg.size() >= cols.size() && msg.compare(msg.size() - cols.size(), cols.size(), cols) == 0) {
                    return fail(ErrorKind::Duplicate, "запись с таким значением ключа " + k.name + " уже есть");
                }
            }
        }
        return sqliteFail("запись не добавлена", rc);
    }
    // The new rowid becomes the record's position, the value get, update and remove take.
    record.position = sqlite3_last_insert_rowid(db_);
    last_ = Status::ok();
    return last_;
}

Status KeyedFile::update(const Record& record) {
    if (!isOpen()) return fail(ErrorKind::Io, "файл не открыт");
    if (mode_ == OpenMode::Foreign) return fail(ErrorKind::Invalid, "файл открыт только для чтения");
    if (Status valid = record.validate(); !valid.isOk()) return fail(ErrorKind::Invalid, valid.message());
    sqlite3_stmt* s = stmts_->update;
    bindRecord(s, record, 1);
    // The position goes in the parameter after the last field: with 10 fields it is parameter 11.
    sqlite3_bind_int64(s, static_cast<int>(def_->fields.size()) + 1, record.position);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return fail(ErrorKind::Duplicate, "запись с таким значением ключа уже есть");
    if (rc != SQLITE_DONE) return sqliteFail("запись не изменена", rc);
    // An update that matched no rowid succeeds in SQLite but changes nothing, so it is reported as
    // NoRecord.
    if (sqlite3_changes(db_) == 0) {
        return fail(ErrorKind::NoRecord, "нет записи " + std::to_string(record.position));
    }
    last_ = Status::ok();
    return last_;
}

Status KeyedFile::remove(int64_t position) {
    if (!isOpen()) return fail(ErrorKind::Io, "файл не открыт");
    if (mode_ == OpenMode::Foreign) return fail(ErrorKind::Invalid, "файл открыт только для чтения");
    sqlite3_stmt* s = stmts_->remove;
    sqlite3_bind_int64(s, 1, position);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return sqliteFail("запись не удалена", rc);
    if (sqlite3_changes(db_) == 0) return fail(ErrorKind::NoRecord, "нет записи " + std::to_string(position));
    last_ = Status::ok();
    return last_;
}

// Reads one record by position. It gives last_ from readRow, which may be Damaged for a Foreign
// file.
Status KeyedFile::get(int64_t position, Record& record) {
    if (!isOpen()) return fail(ErrorKind::Io, "файл не открыт");
    sqlite3_stmt* s = stmts_->get;
    sqlite3_bind_int64(s, 1, position);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        readRow(s, record, {});
        sqlite3_reset(s);
        return last_;
    }
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return fail(ErrorKind::NoRecord, "нет записи " + std::to_string(position));
    return sqliteFail("ошибка чтения", rc);
}

// The number of rows, or -1 with last_ set on failure.
int64_t KeyedFile::count() {
    if (!isOpen()) {
        fail(ErrorKind::Io, "файл не открыт");
        return -1;
    }
    sqlite3_stmt* s = stmts_->count;
    int rc = sqlite3_step(s);
    int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_reset(s);
    if (n < 0) sqliteFail("ошибка чтения", rc);
    return n;
}

// rowid followed by the chosen fields' columns in the order given, or all fields when none are
// given.
std::string KeyedFile::selectSql(const std::vector<int>& fields) const {
    std::string cols;
    if (fields.empty()) {
        cols = columnList(*def_);
    } else {
        for (size_t i = 0; i < fields.size(); ++i) cols += (i ? ", " : "") + sqlName(def_->fields[fields[i]].column());
    }
    return "SELECT rowid, " + cols + " FROM " + sqlName(def_->label);
}

// Takes an idle statement with the same SQL or prepares a new one, then binds the values to
// parameters 1…n. numValues is bound as given; textValues is converted per key field type.
Cursor KeyedFile::makeCursor(const std::string& sql, const std::vector<std::string>* textValues,
                             const std::vector<int64_t>* numValues, const KeyDef* key, std::vector<int> fields) {
    if (!isOpen()) return Cursor(this, nullptr, fail(ErrorKind::Io, "файл не открыт"), {});
    sqlite3_stmt* stmt = nullptr;
    // Reuse is by exact SQL text, so two cursors over the same query share one statement only when
    // one of them has ended.
    auto idle = stmts_->idle.find(sql);
    if (idle != stmts_->idle.end()) {
        stmt = idle->second;
        stmts_->idle.erase(idle);
    } else {
        Status st = prepare(&stmt, sql);
        if (!st.isOk()) return Cursor(this, nullptr, st, {});
        // New statements join all, so finalizeAll frees them even while a cursor holds them.
        stmts_->all.push_back(stmt);
    }
    size_t n = textValues ? textValues->size() : (numValues ? numValues->size() : 0);
    for (size_t i = 0; i < n; ++i) {
        const int p = static_cast<int>(i) + 1;
        if (numValues) {
            sqlite3_bind_int64(stmt, p, (*numValues)[i]);
            continue;
        }
        const std::string& v = (*textValues)[i];
        // Text values need the key, since value i is for key field i and its type decides the
        // binding.
        const auto& f = def_->fields[key->fields[i]];
        if (f.isText()) {
            sqlite3_bind_text(stmt, p, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        } else {
            char* end = nullptr;
            errno = 0;
            long long value = std::strtoll(v.c_str(), &end, 10);
            // A number field takes only a whole decimal text: "0042" binds 42, while "", "12a" and
            // values out of range of long long are refused.
            if (v.empty() || *end != '\0' || errno != 0) {
                sqlite3_clear_bindings(stmt);
                // The refused statement goes back to the pool with its bindings cleared, so it is
                // not lost.
                stmts_->idle.emplace(sql, stmt);
                return Cursor(this, nullptr, fail(ErrorKind::Invalid, "значение ключа \"" + v + "\" не число"), {});
            }
            sqlite3_bind_int64(stmt, p, value);
        }
    }
    return Cursor(this, stmt, Status::ok(), std::move(fields));
}

// Records in position order starting at from, or in reverse from from downward.
Cursor KeyedFile::byPosition(int64_t from, Direction dir, const std::vector<int>& fields) {
    const std::string base = selectSql(fields);
    std::vector<int64_t> values;
    std::string sql;
    if (dir == Direction::Forward) {
        sql = base + " WHERE rowid >= ? ORDER BY rowid";
        values.push_back(from);
    } else if (from > 0) {
        sql = base + " WHERE rowid <= ? ORDER BY rowid DESC";
        values.push_back(from);
    } else {
        // A backward scan with from of 0 or less starts at the last record.
        sql = base + " ORDER BY rowid DESC";
    }
    return makeCursor(sql, nullptr, &values, nullptr, fields);
}

namespace {
// Adds a row-value condition on the first n key fields and orders by the whole key. With key (a,
// b, c), n = 2, Forward and ">=" this gives WHERE ("a", "b") >= (?, ?) ORDER BY "a", "b", "c",
// rowid; n = 0 gives no WHERE.
std::string keySql(std::string sql, const FileDef& def, const KeyDef& key, size_t n, Direction dir, const char* op) {
    if (n > 0) {
        std::string cond = tuple(def, key, n);
        cond.replace(cond.find("%OP%"), 4, op);
        sql += " WHERE " + cond;
    }
    return sql + " ORDER BY " + keyOrder(def, key, dir == Direction::Backward);
}
}  // namespace

Cursor KeyedFile::byKey(const KeyDef& key, const std::vector<int64_t>& from, Direction dir,
                         const std::vector<int>& fields) {
    // Values beyond the key's length are ignored, and an empty from scans the whole table in key
    // order.
    const size_t n = std::min(from.size(), key.fields.size());
    std::vector<int64_t> values(from.begin(), from.begin() + static_cast<long>(n));
    return makeCursor(keySql(selectSql(fields), *def_, key, n, dir, dir == Direction::Forward ? ">=" : "<="), nullptr,
                      &values, &key, fields);
}

// Like byKey but with values as text, converted in makeCursor; always reads all fields.
Cursor KeyedFile::byKeyText(const KeyDef& key, const std::vector<std::string>& from, Direction dir) {
    const size_t n = std::min(from.size(), key.fields.size());
    std::vector<std::string> values(from.begin(), from.begin() + static_cast<long>(n));
    return makeCursor(keySql(selectSql({}), *def_, key, n, dir, dir == Direction::Forward ? ">=" : "<="), &values,
                      nullptr, &key, {});
}

// For each distinct value of all key fields but the last, with the first field between low and
// high, gives the record with the lowest last field, in key order.
Cursor KeyedFile::firstOfGroups(const KeyDef& key, int64_t low, int64_t high, const std::vector<int>& fields) {
    if (!key.unique || key.fields.size() < 2) {
        return Cursor(this, nullptr, fail(ErrorKind::Invalid, "ключ " + key.name + " не подходит для групп"), {});
    }
    // A skip scan over the key's index: each step seeks the first entry past
    // the group before, which is the next group's first record, so a month of
    // 300 reports costs 300 seeks however many rows each report has. The
    // seek past (g1, …, gk) is tried level by level (g1 … gk-1 equal and gk
    // greater, …, g1 greater), as each level is a plain range of the index,
    // which a row-value comparison against the recursion's values is not.
    const std::string table = sqlName(def_->label);
    // k is the number of leading key fields that form a group; the last key field only orders
    // records within a group.
    const size_t k = key.fields.size() - 1;
    std::vector<std::string> col;
    for (int f : key.fields) col.push_back(sqlName(def_->fields[f].column()));
    std::string order, carried, firstGroup, nextGroup;
    for (size_t i = 0; i < col.size(); ++i) order += (i ? ", i." : "i.") + col[i];
    for (size_t i = 0; i < k; ++i) {
        carried += ", c" + std::to_string(i + 1);
        firstGroup += ", i." + col[i];
        nextGroup += ", x." + col[i];
    }
    std::string seeks;
    // Seeks run from the deepest level to level 1, so coalesce takes the nearest next group. For
    // key (a, b, c) after group (5, 3), level 2 looks for a = 5 and b > 3, and only when none
    // exists does level 1 look for a > 5.
    for (size_t level = k; level >= 1; --level) {
        std::string where;
        for (size_t i = 0; i + 1 < level; ++i) where += "i." + col[i] + " = g.c" + std::to_string(i + 1) + " AND ";
        where += "i." + col[level - 1] + " > g.c" + std::to_string(level);
        // Only the level that changes the first field can leave the range, so only it is bounded
        // by the high value; deeper levels keep the first field equal.
        if (level == 1) where += " AND i." + col[0] + " <= ?2";
        seeks += std::string(seeks.empty() ? "" : ", ") + "(SELECT i.rowid FROM " + table + " i WHERE " + where +
                 " ORDER BY " + order + " LIMIT 1)";
    }
    std::string cols;
    const size_t count = fields.empty() ? def_->fields.size() : fields.size();
    for (size_t i = 0; i < count; ++i) {
        cols += ", t." + sqlName(def_->fields[fields.empty() ? static_cast<int>(i) : fields[i]].column());
    }
    const std::string first = "SELECT * FROM (SELECT i.rowid" + firstGroup + " FROM " + table + " i WHERE i." +
                              col[0] + " BETWEEN ?1 AND ?2 ORDER BY " + order + " LIMIT 1)";
    const std::string next = "SELECT x.rowid" + nextGroup + " FROM g JOIN " + table + " x ON x.rowid = " +
                             (k > 1 ? "coalesce(" + seeks + ")" : seeks);
    const std::string sql = "WITH RECURSIVE g(r" + carried + ") AS (" + first + " UNION ALL " + next +
                            ") SELECT t.rowid" + cols + " FROM g JOIN " + table + " t ON t.rowid = g.r";
    // ?1 and ?2 in the SQL are the bounds on the key's first field.
    const std::vector<int64_t> values{low, high};
    return makeCursor(sql, nullptr, &values, &key, fields);
}

// Records whose first n key fields equal the values, in key order; fewer values widen the match to
// a prefix of the key.
Cursor KeyedFile::equal(const KeyDef& key, const std::vector<int64_t>& values, const std::vector<int>& fields) {
    const size_t n = std::min(values.size(), key.fields.size());
    std::vector<int64_t> v(values.begin(), values.begin() + static_cast<long>(n));
    return makeCursor(keySql(selectSql(fields), *def_, key, n, Direction::Forward, "="), nullptr, &v, &key, fields);
}

// Transactions nest by counting: only the outermost begin starts one in SQLite.
Status KeyedFile::begin() {
    if (!isOpen()) return fail(ErrorKind::Io, "файл не открыт");
    if (txDepth_ == 0) {
        // IMMEDIATE takes the write lock now, so a busy file is found before
        // any change is made rather than at the commit.
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return sqliteFail("изменение не начато", rc);
        txFailed_ = false;
    }
    ++txDepth_;
    return Status::ok();
}

// The outermost commit writes the changes, unless an inner level rolled back, in which case all of
// them are undone.
Status KeyedFile::commit() {
    if (txDepth_ == 0) return fail(ErrorKind::Io, "нет начатого изменения");
    if (--txDepth_ > 0) return Status::ok();
    // An inner rollback cannot undo only its own changes, so the whole transaction is rolled back
    // and the caller is told.
    if (txFailed_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(ErrorKind::Io, "изменение отменено");
    }
    int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Status st = sqliteFail("изменение не записано", rc);
        // A failed COMMIT leaves the transaction open; it is rolled back so the connection returns
        // to autocommit.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return st;
    }
    return Status::ok();
}

// An inner rollback only marks the transaction, and the outermost commit or rollback then undoes
// everything.
void KeyedFile::rollback() {
    if (txDepth_ == 0) return;
    if (--txDepth_ > 0) {
        txFailed_ = true;
        return;
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Rebuilds the table's indexes, only for Exclusive opens, and then runs the full integrity check.
Status KeyedFile::rebuildKeys() {
    if (!isOpen()) return fail(ErrorKind::Io, "файл не открыт");
    if (mode_ != OpenMode::Exclusive) return fail(ErrorKind::Locked, "ключи перестраиваются только при монопольном доступе");
    const std::string table = sqlName(def_->label);
    int rc = sqlite3_exec(db_, ("REINDEX " + table).c_str(), nullptr, nullptr, nullptr);
    // Errors other than a constraint failure are reported directly.
    if (rc != SQLITE_OK && (rc & 0xFF) != SQLITE_CONSTRAINT) return sqliteFail("ключи не перестроены", rc);
    if (rc != SQLITE_OK) {
        const Status failure = sqliteFail("ключи не перестроены", rc);
        // Records that a damaged unique key let in twice: say which key, and
        // leave every record where it is.
        for (const KeyDef& key : def_->keys) {
            if (!key.unique) continue;
            std::string cols;
            for (size_t i = 0; i < key.fields.size(); ++i) {
                cols += (i ? ", " : "") + sqlName(def_->fields[size_t(key.fields[i])].column());
            }
            sqlite3_stmt* stmt = nullptr;
            // The table itself is read: the damaged index would hide the pair.
            const std::string sql =
                "SELECT 1 FROM " + table + " NOT INDEXED GROUP BY " + cols + " HAVING count(*) > 1 LIMIT 1";
            bool shared = false;
            if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
                shared = sqlite3_step(stmt) == SQLITE_ROW;
            }
            sqlite3_finalize(stmt);
            // The first unique key with a duplicated value is named and the other keys are not
            // checked.
            if (shared) {
                return fail(ErrorKind::Duplicate,
                            "ключ " + key.name + " не перестроен: одно значение ключа у нескольких записей");
            }
        }
        // No unique key had a duplicate, so the REINDEX failure itself is returned, and stored in
        // last_ as well.
        return last_ = failure;
    }
    // A damaged table is not repaired by rebuilding its keys: only a file
    // that passes the full check afterwards counts as rebuilt.
    return runCheck("PRAGMA integrity_check");
}

// quick_check is the faster form of the check, run for each Foreign open.
Status KeyedFile::check() { return runCheck("PRAGMA quick_check"); }

Status KeyedFile::runCheck(const char* pragma) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, pragma, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return sqliteFail("файл поврежден", rc);
    std::string result;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        if (!result.empty()) result += "; ";
        result += t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqliteFail("файл поврежден", rc);
    // A file with several problems fails with all of them in one message, e.g. "файл поврежден:
    // row 3 missing from index …; …".
    if (result != "ok") return fail(ErrorKind::Damaged, "файл поврежден: " + result);
    return Status::ok();
}

}  // namespace tavir::platform
