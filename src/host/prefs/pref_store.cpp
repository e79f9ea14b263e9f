/*
 * Keeps preferences in a map that is filled from SQLite once at open and saved back in batches.
 * Open runs Connect, which checks the file before changing it, loads the rows and prepares the two
 * statements that saving uses; the fault it returns decides between failing, moving the file aside
 * and running from memory. Set and DeleteAll change the map and the pending marks without touching
 * the database, and Commit replays those marks, the clear before the keys. A null db_ marks a
 * store with no disk behind it, which is also the state a Read open ends in, and Commit then just
 * drops the marks.
 */
#include "host/prefs/pref_store.h"

#include "host/scene/runtime.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/trace.h"
#include "host/scene/trace_json.h"

namespace vorla {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
// Long enough to wait out another process's commit (`vorla prefs set` while the game runs),
// short enough not to freeze a frame for long when something holds the lock for good.
constexpr int kBusyMillis = 250;
// Suffixes SQLite adds to the database's name. These files must move with the main one, since
// SQLite finds them by name alone.
constexpr const char* kSidecars[] = {"-wal", "-journal", "-shm"};

// Looks at the link itself, so a dangling symlink still counts as existing. An error in looking
// reads as absent.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// SQLite reads a file shorter than its header as an empty database and would write a fresh
// store over it. Anything non-empty must begin with the header to count as a store at all.
bool LacksStoreHeader(const fs::path& p) {
    std::error_code ec;
    // An empty file passes, since Connect treats it as fresh, and so does a directory, which the
    // open call then reports. The last test of ec catches a failed file_size, which returns a huge
    // value and not 0.
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) == 0 || ec) return false;
    static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
    char head[sizeof kHeader] = {};
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr) return false;
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got != sizeof head || std::memcmp(head, kHeader, sizeof head) != 0;
}

fs::path WithSuffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// The store's file and its journals go to one free name carrying the clock's time, so that
// the old progress is still there, whole, for whoever wants it back.
bool MoveAside(const fs::path& file, double nowSeconds, fs::path* aside, std::string* error) {
    // A NaN or infinite clock falls back to 0, as converting it to an integer is undefined.
    auto seconds = static_cast<std::time_t>(std::floor(std::isfinite(nowSeconds) ? nowSeconds : 0));
    std::tm tm{};
    char stamp[32] = "1970-01-01T00-00-00";
    if (gmtime_r(&seconds, &tm) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &tm);
    std::string base = file.stem().string() + ".damaged-" + stamp;
    std::string ext = file.extension().string();
    // A name is free only if its sidecar names are too, because rename would silently replace a
    // journal left there.
    auto taken = [](const fs::path& p) {
        if (Exists(p)) return true;
        return std::any_of(std::begin(kSidecars), std::end(kSidecars),
                           [&](const char* s) { return Exists(WithSuffix(p, s)); });
    };
    fs::path target;
    for (int n = 1;; ++n) {
        // At clock 0, progress.sqlite3 becomes progress.damaged-1970-01-01T00-00-00.sqlite3; if
        // that is taken, -2 goes in before the extension.
        target = file.parent_path() / (base + (n > 1 ? "-" + std::to_string(n) : "") + ext);
        if (!taken(target)) break;
    }
    std::error_code ec;
    // Journals first: a fresh store must never meet the old store's journal.
    for (const char* s : kSidecars) {
        if (!Exists(WithSuffix(file, s))) continue;
        fs::rename(WithSuffix(file, s), WithSuffix(target, s), ec);
        if (ec) {
            *error = ec.message();
            return false;
        }
    }
    fs::rename(file, target, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    *aside = target;
    return true;
}

}  // namespace

fs::path PrefStoreFile(const fs::path& dataDir) {
    return dataDir / "progress.sqlite3";
}

PrefStore::Opened PrefStore::Open(const fs::path& file, Mode mode, double nowSeconds) {
    std::unique_ptr<PrefStore> store(new PrefStore(file));
    // SQLite would report a missing file as one it cannot open, so absence is settled here.
    if (mode == Mode::Read && !Exists(file)) return {std::move(store), ""};
    if (mode != Mode::Read && file.has_parent_path()) {
        std::error_code ec;
        // An error is left for Connect to find: without the directory its open fails.
        fs::create_directories(file.parent_path(), ec);
    }
    const std::string where = "progress store " + file.string();
    std::string reason;
    int skipped = 0;
    Fault fault = store->Connect(mode, &reason, &skipped);
    // Moves the store out, so it can run just once. Skipped entries are mentioned only when there
    // is no other line to report.
    auto done = [&](std::string line) {
        if (skipped > 0 && line.empty()) {
            line = where + ": ignored " + std::to_string(skipped) +
                   " entries that hold no whole number, float or string";
        }
        return Opened{std::move(store), std::move(line)};
    };
    if (fault == Fault::None) return done("");
    if (mode != Mode::Game) {
        return {nullptr,
                where + (fault == Fault::Damaged ? " is damaged: " : " cannot be used: ") + reason};
    }
    // The game runs on with progress in memory rather than stop over its store.
    auto inMemory = [&](const std::string& line) {
        return Opened{std::unique_ptr<PrefStore>(new PrefStore(file)),
                      line + "; progress will not be kept this run"};
    };
    // Unusable says nothing against the contents, for instance when another process holds the lock
    // past the timeout, so the file stays where it is.
    if (fault == Fault::Unusable) return inMemory(where + " cannot be used (" + reason + ")");
    fs::path aside;
    std::string moveError;
    if (!MoveAside(file, nowSeconds, &aside, &moveError)) {
        return inMemory(where + " is damaged (" + reason + ") and cannot be moved aside (" +
                        moveError + ")");
    }
    std::string kept = where + " was damaged (" + reason + "); kept it as " + aside.string();
    // A new object and a zeroed count, since the failed Connect may have left loaded values or
    // skipped rows behind.
    store.reset(new PrefStore(file));
    skipped = 0;
    if (store->Connect(mode, &reason, &skipped) != Fault::None) {
        return inMemory(kept + ", but a fresh store cannot be made (" + reason + ")");
    }
    return done(kept + " and started a fresh one");
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore(fs::path()));
}

// Commit comes first because it needs the statements that Close finalizes. An error line from it
// is dropped.
PrefStore::~PrefStore() {
    (void)Commit();
    Close();
}

// On any fault the connection is closed again and reason is set. On success it stays open, except
// in Read mode; skipped counts the rows left out of the map.
PrefStore::Fault PrefStore::Connect(Mode mode, std::string* reason, int* skipped) {
    if (LacksStoreHeader(file_)) {
        *reason = "file is not a database";
        return Fault::Damaged;
    }
    // NOMUTEX turns off SQLite's own locking of the connection, so only one thread at a time may
    // use this store.
    int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Mode::Read ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    sqlite3_stmt* st = nullptr;
    // The message is taken before the connection closes, which would lose it. A failed open can
    // still leave a handle, so Close is needed even then.
    auto fail = [&](int code) {
        *reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_finalize(st);
        Close();
        // The low byte is the primary code: an extended 267 gives 267 & 0xff = 11, which is
        // SQLITE_CORRUPT.
        switch (code & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
            case SQLITE_FORMAT:
                return Fault::Damaged;
            // Something is there that SQLite cannot open as a file, such as a directory.
            case SQLITE_CANTOPEN:
                return Exists(file_) ? Fault::Damaged : Fault::Unusable;
            default:
                return Fault::Unusable;
        }
    };
    auto damaged = [&](std::string why) {
        sqlite3_finalize(st);
        Close();
        *reason = std::move(why);
        return Fault::Damaged;
    };
    auto prepare = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v2(db_, sql, -1, out, nullptr);
    };
    // One value of the first column of a query; its result code.
    auto scalar = [&](const char* sql, std::string* text) {
        if (int prc = prepare(sql, &st); prc != SQLITE_OK) return prc;
        int src = sqlite3_step(st);
        if (src == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            *text = t != nullptr ? t : "";
            src = SQLITE_OK;
        } else if (src == SQLITE_DONE) {
            text->clear();
            src = SQLITE_OK;
        }
        // Leaving st null keeps a later fail or damaged from finalizing the same statement twice.
        sqlite3_finalize(st);
        st = nullptr;
        return src;
    };

    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(db_, kBusyMillis);

    // Nothing is changed in the file before it is known to be ours.
    std::string text;
    // A healthy database answers with the single row "ok"; otherwise the first problem found is
    // enough to report.
    if (rc = scalar("PRAGMA quick_check", &text); rc != SQLITE_OK) return fail(rc);
    if (text != "ok") {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return damaged("failed its integrity check: " + text);
    }
    std::string objects;
    std::string version;
    if (rc = scalar("SELECT count(*) FROM sqlite_master", &objects); rc != SQLITE_OK)
        return fail(rc);
    if (rc = scalar("PRAGMA user_version", &version); rc != SQLITE_OK) return fail(rc);
    // A file just created, or an empty one, has no objects and version 0. Anything else must match
    // the schema exactly.
    bool fresh = objects == "0" && version == "0";
    if (!fresh) {
        std::string columns;
        // Without a prefs table there are no rows, group_concat yields NULL, and the resulting
        // empty text fails the comparison below.
        rc = scalar(
            "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') "
            "ORDER BY cid)",
            &columns);
        if (rc != SQLITE_OK) return fail(rc);
        if (version != std::to_string(kSchemaVersion) || columns != "key,value") {
            return damaged("not a progress store of this game");
        }
    }
    if (mode == Mode::Read) {
        if (fresh) {
            Close();
            return Fault::None;
        }
    } else {
        if (fresh) {
            // Two processes may both see a fresh file: IMMEDIATE makes the second wait for the
            // lock, and IF NOT EXISTS lets it pass. The value column has no type, so SQLite keeps
            // the kind it is given: 2.0 stays a float and the text "2" stays a string.
            std::string sql =
                "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                "value NOT NULL); PRAGMA user_version = " +
                std::to_string(kSchemaVersion) + "; COMMIT;";
            rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }
        // WAL with NORMAL syncing keeps every commit through a kill of the process, without
        // an fsync in every frame that wrote. Where WAL is not available, the rollback journal
        // needs FULL for the same promise.
        if (rc = scalar("PRAGMA journal_mode = WAL", &text); rc != SQLITE_OK) return fail(rc);
        const char* sync =
            text == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL";
        if (rc = sqlite3_exec(db_, sync, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return fail(rc);
    }

    if (rc = prepare("SELECT key, value FROM prefs", &st); rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // The text is fetched before its byte count, as fetching may convert it. Using the count
        // keeps any NUL inside a key.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(st, 1);
                if (v < INT_MIN || v > INT_MAX) {
                    // 3000000000 does not fit an int and is left out rather than clamped. Its row
                    // stays in the database until the key is written or everything is deleted.
                    ++*skipped;
                } else {
                    values_[std::move(key)] = static_cast<int>(v);
                }
                break;
            }
            case SQLITE_FLOAT:
                // Exact for values Commit wrote, since those were floats widened to double.
                values_[std::move(key)] = static_cast<float>(sqlite3_column_double(st, 1));
                break;
            case SQLITE_TEXT:
                values_[std::move(key)] =
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                break;
            default:
                ++*skipped;
                break;
        }
    }
    // A load cut short must not pass for a whole one, so the rows read so far are dropped.
    if (rc != SQLITE_DONE) {
        values_.clear();
        return fail(rc);
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (mode == Mode::Read) {
        Close();
        return Fault::None;
    }
    if (rc = prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", &upsert_);
        rc != SQLITE_OK) {
        return fail(rc);
    }
    if (rc = prepare("DELETE FROM prefs", &clear_); rc != SQLITE_OK) return fail(rc);
    return Fault::None;
}

// May be called repeatedly: finalizing null does nothing, and every pointer is cleared.
void PrefStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(clear_);
    upsert_ = nullptr;
    clear_ = nullptr;
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PrefStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string PrefStore::GetString(std::string_view key, std::string_view absent) const {
    return Get<std::string>(key, absent);
}

const PrefValue* PrefStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PrefStore::Set(std::string_view key, PrefValue value) {
    // SQLite keeps a NaN as NULL, which no read could give back.
    if (const float* f = std::get_if<float>(&value); f != nullptr && std::isnan(*f)) return;
    if (trace_ != nullptr && trace_->Wants("pref")) {
        trace_->Emit("pref", {{"key", key}, {"value", TraceJson(PrefValueJson(value))}});
    }
    // An equal value leaves the key unmarked, so setting the same number every frame causes no
    // transaction, though the trace has already recorded it. Equality includes the kind: int 1
    // over float 1.0 is a change.
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        return;
    } else {
        it->second = std::move(value);
    }
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefStore::DeleteAll() {
    // The marks go with the values, or Commit would look up keys no longer in the map. A later Set
    // does not cancel the clear; its key is written after the delete.
    values_.clear();
    dirty_.clear();
    clear_pending_ = true;
}

std::vector<std::pair<std::string, PrefValue>> PrefStore::Sorted() const {
    std::vector<std::pair<std::string, PrefValue>> out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::optional<std::string> PrefStore::Commit() {
    if (!HasPending()) return std::nullopt;
    if (db_ == nullptr) {
        dirty_.clear();
        clear_pending_ = false;
        return std::nullopt;
    }
    auto step = [](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    };
    std::string why;
    // Takes the write lock up front, so a busy database fails here before anything is written.
    bool ok = Exec("BEGIN IMMEDIATE");
    // The delete must precede the keys: after DeleteAll and a Set of b to 2, the table ends up
    // holding just b. In the other order b would be lost.
    if (ok && clear_pending_) ok = step(clear_);
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
        // Every marked key is in the map, because Set fills both and DeleteAll empties both.
        const PrefValue& value = values_.find(*it)->second;
        // SQLITE_STATIC means SQLite makes no copy, so the key and value must stay unchanged until
        // the bindings are cleared below.
        sqlite3_bind_text(upsert_, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert_, 2, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(upsert_, 2, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        int rc = sqlite3_step(upsert_);
        ok = rc == SQLITE_DONE;
        if (!ok) why = sqlite3_errmsg(db_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    ok = ok && Exec("COMMIT");
    if (!ok) {
        if (why.empty()) why = sqlite3_errmsg(db_);
        // A failed BEGIN opens no transaction and some errors roll back by themselves; autocommit
        // is 0 only while one is still open.
        if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
        if (failing_) return std::nullopt;
        failing_ = true;
        return "progress store " + file_.string() + ": saving failed (" + why + "); will try again";
    }
    dirty_.clear();
    clear_pending_ = false;
    failing_ = false;
    return std::nullopt;
}

void InstallPrefs(Runtime& rt, PrefStore& store, Trace& trace) {
    // The store holds a bare pointer, so the trace must outlive every later Set.
    store.SetTrace(&trace);
    rt.AddService<Prefs>(&store);
}

}  // namespace vorla
