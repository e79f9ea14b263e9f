#pragma once
// The preference store on disk: one SQLite database in the data directory. Every value is in
// memory from the moment the store opens, so reads never wait for the disk. Writes collect
// during a frame and go to the database in one transaction when the host commits, at the
// end of the frame; a kill at any moment leaves the last committed frame on disk.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/prefs.h"
#include "host/prefs/pref_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vorla {

class Trace;
class Runtime;

// The database file of a data directory.
std::filesystem::path PrefStoreFile(const std::filesystem::path& dataDir);

class PrefStore final : public Prefs {
public:
    enum class Mode {
        // Creates a missing store. A damaged one is moved aside and a fresh one starts; a
        // store that cannot be used at all gives way to one in memory. Never fails.
        Game,
        // A missing store reads as empty and is not created; a damaged one is a failure.
        Read,
        // Creates a missing store; a damaged one is a failure and stays as it is.
        Write,
    };
    struct Opened {
        std::unique_ptr<PrefStore> store;  // null only when a Read or Write open failed
        std::string error;                 // one line for the log; empty when all went well
    };
    // `nowSeconds`, a reading of the host clock, goes into the name of a damaged store's
    // file when it is moved aside.
    static Opened Open(const std::filesystem::path& file, Mode mode, double nowSeconds);
    // Keeps nothing once it is gone.
    static std::unique_ptr<PrefStore> InMemory();

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    // Commits what is still pending.
    ~PrefStore() override;

    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    int GetInt(std::string_view key, int absent) const override { return Get<int>(key, absent); }
    void SetInt(std::string_view key, int value) override { Set(key, value); }
    float GetFloat(std::string_view key, float absent) const override {
        return Get<float>(key, absent);
    }
    void SetFloat(std::string_view key, float value) override { Set(key, value); }
    std::string GetString(std::string_view key, std::string_view absent) const override;
    void SetString(std::string_view key, std::string_view value) override {
        Set(key, std::string(value));
    }

    const PrefValue* Find(std::string_view key) const;
    void Set(std::string_view key, PrefValue value);
    // Forgets every key; the next commit empties the database.
    void DeleteAll();
    std::vector<std::pair<std::string, PrefValue>> Sorted() const;

    // Writes everything changed since the last commit in one transaction. When that fails the
    // changes stay pending for the next commit, and an error line comes back, once for a run
    // of failures.
    std::optional<std::string> Commit();
    bool HasPending() const { return clear_pending_ || !dirty_.empty(); }
    // False for a store in memory.
    bool OnDisk() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

    // Each write becomes a "pref" trace event with its key and value.
    void SetTrace(Trace* trace) { trace_ = trace; }

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    enum class Fault { None, Damaged, Unusable };

    explicit PrefStore(std::filesystem::path file) : file_(std::move(file)) {}
    Fault Connect(Mode mode, std::string* reason, int* skipped);
    void Close();
    bool Exec(const char* sql);

    template <class T, class A>
    T Get(std::string_view key, A absent) const {
        auto it = values_.find(key);
        if (it == values_.end()) return T(absent);
        const T* v = std::get_if<T>(&it->second);
        return v != nullptr ? *v : T(absent);
    }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> values_;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty_;
    bool clear_pending_ = false;
    bool failing_ = false;
    Trace* trace_ = nullptr;
};

// Publishes the store to the game, with every write traced. Its writes are committed by
// the run, at the end of each frame and whenever the app may be left.
void InstallPrefs(Runtime& rt, PrefStore& store, Trace& trace);

}  // namespace vorla
