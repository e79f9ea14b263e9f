/*
 * Drives the preference store through its public calls and then checks what is on disk, mostly by
 * closing the store and opening it again. The fixture gives each test a directory of its own and a
 * fixed clock, so the name a damaged file is kept under can be predicted. Raw SQLite connections
 * and byte helpers supply the foreign databases, the damage and the lock that the store has to
 * cope with. Where a test never calls Commit, destroying the store is what saves its writes, so
 * the scopes and resets matter.
 */
#include "host/prefs/pref_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/replay/jsonl_trace.h"

namespace vorla {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 2026-01-01 01:02:03 on the host clock.
constexpr double kNow = 1767225600.0 + 3723.0;
// The 3723 seconds in kNow are 3600 + 120 + 3, hence 01-02-03 here.
constexpr const char* kAside = "progress.damaged-2026-01-01T01-02-03.sqlite3";

// Binary mode keeps the bytes exact for comparison. A file that can't be opened reads as an empty
// string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are written before the next open.
void Spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Creates the database if the file is missing. The ASSERT leaves only this helper, not the test
// that called it.
void Sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() /
               ("vorla-prefs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "progress.sqlite3";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The result carries a store and an error side by side: in Game mode a damaged file gives
    // both, in the other modes a null store.
    PrefStore::Opened Open(PrefStore::Mode mode = PrefStore::Mode::Game) {
        return PrefStore::Open(file_, mode, kNow);
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PrefStoreTest, ValuesKeepTheirKeyAndKindAcrossReopening) {
    // Keys and values are data: none of these may change what the SQL does.
    const std::string injection = "x', 1); DROP TABLE prefs; --";
    // The length is needed: built from the literal alone, the string would stop at the zero byte
    // and become "a", the key that must not exist below.
    const std::string withNul("a\0b", 3);
    {
        auto opened = Open();
        ASSERT_EQ(opened.error, "");
        PrefStore& s = *opened.store;
        s.SetInt("Level", 7);
        s.SetInt("Low", INT_MIN);
        s.SetFloat("Volume", 0.25f);
        s.SetString("Name", "Bö \"quoted\"\n");
        s.SetString(injection, injection);
        s.SetInt(withNul, 2);
        s.SetInt("Level", 8);  // the last write of a key wins
        ASSERT_EQ(s.Commit(), std::nullopt);
    }
    // The first store went out of scope at the brace, so these values come from the file and not
    // from its memory.
    auto opened = Open();
    ASSERT_EQ(opened.error, "");
    const PrefStore& s = *opened.store;
    EXPECT_EQ(s.GetInt("Level", 1), 8);
    EXPECT_EQ(s.GetInt("Low", 0), INT_MIN);
    EXPECT_EQ(s.GetFloat("Volume", 0), 0.25f);
    EXPECT_EQ(s.GetString("Name", ""), "Bö \"quoted\"\n");
    EXPECT_EQ(s.GetString(injection, ""), injection);
    EXPECT_EQ(s.GetInt(withNul, 0), 2);
    EXPECT_FALSE(s.HasKey("a"));
    // Level was written twice but is one key; with Low, Volume, Name, the injection text and the
    // key with a zero byte that makes six.
    EXPECT_EQ(s.Sorted().size(), 6u);
    // A key read as another kind, or never written, gives the caller's default.
    EXPECT_EQ(s.GetInt("Volume", -1), -1);
    EXPECT_EQ(s.GetFloat("Level", -1), -1);
    EXPECT_EQ(s.GetString("Level", "none"), "none");
    EXPECT_EQ(s.GetInt("Never", 5), 5);
}

TEST_F(PrefStoreTest, ReadingAMissingStoreCreatesNothing) {
    auto opened = Open(PrefStore::Mode::Read);
    ASSERT_NE(opened.store, nullptr);
    EXPECT_EQ(opened.error, "");
    EXPECT_TRUE(opened.store->Sorted().empty());
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(PrefStoreTest, DamagedStoreIsKeptAsideWholeAndAFreshOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& f) { Spit(f, std::string(3000, 'x')); },
         "file is not a database"},
        // Shorter than SQLite's header: SQLite itself would call it an empty database.
        {"one byte", [](const fs::path& f) { Spit(f, "x"); }, "file is not a database"},
        {"truncated",
         [](const fs::path& f) {
             {
                 // Many keys make a database of many pages, saved when the store closes. Cutting
                 // it to half its size plus 100 bytes keeps SQLite's header but ends in the middle
                 // of a page, so the damage shows later than it does for garbage.
                 auto opened = PrefStore::Open(f, PrefStore::Mode::Game, 0);
                 for (int i = 0; i < 3000; ++i)
                     opened.store->SetInt("Key" + std::to_string(i), i);
             }
             fs::resize_file(f, fs::file_size(f) / 2 + 100);
         },
         "malformed"},
        {"another program's database",
         [](const fs::path& f) { Sql(f, "CREATE TABLE scores(name, points);"); },
         "not a progress store"},
        {"a later version",
         [](const fs::path& f) {
             Sql(f,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL); PRAGMA "
                 "user_version = 2;");
         },
         "not a progress store"},
        {"a directory",
         [](const fs::path& f) {
             // The directory isn't empty, so finding "inside" under the new name later proves that
             // it was moved whole.
             fs::create_directories(f / "inside");
             // A journal left beside goes along: a fresh store must never meet it.
             Spit(fs::path(f.string() + "-wal"), "old journal");
         },
         "unable to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(file_);
        // Empty only for the directory case; the branch below uses that to tell which check
        // applies.
        std::string before = fs::is_regular_file(file_) ? Slurp(file_) : "";

        // The command line's modes refuse it and leave it as it is.
        for (auto mode : {PrefStore::Mode::Read, PrefStore::Mode::Write}) {
            auto refused = Open(mode);
            EXPECT_EQ(refused.store, nullptr);
            EXPECT_THAT(refused.error, HasSubstr("is damaged"));
            EXPECT_THAT(refused.error, HasSubstr(c.reason));
        }
        ASSERT_EQ(fs::is_regular_file(file_) ? Slurp(file_) : "", before);

        auto opened = Open();
        const fs::path aside = dir_ / kAside;
        // Game mode reports the damage and still hands over a working store, so a non-empty error
        // alone doesn't mean that opening failed.
        EXPECT_THAT(opened.error,
                    StartsWith("progress store " + file_.string() + " was damaged ("));
        EXPECT_THAT(opened.error,
                    EndsWith("); kept it as " + aside.string() + " and started a fresh one"));
        EXPECT_THAT(opened.error, HasSubstr(c.reason));
        EXPECT_TRUE(opened.store->OnDisk());
        if (before.empty()) {
            EXPECT_TRUE(fs::is_directory(aside / "inside"));
            EXPECT_EQ(Slurp(aside.string() + "-wal"), "old journal");
        } else {
            EXPECT_EQ(Slurp(aside), before);
        }

        opened.store->SetInt("Level", 2);
        // Saves Level without a Commit. The next open must then be silent, as the damage was dealt
        // with once.
        opened.store.reset();
        auto again = Open();
        EXPECT_EQ(again.error, "");
        EXPECT_EQ(again.store->GetInt("Level", 1), 2);
    }
}

TEST_F(PrefStoreTest, SecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
    Spit(file_, std::string(1000, 'a'));
    auto first = Open();
    first.store.reset();
    Spit(file_, std::string(1000, 'b'));
    auto second = Open();
    // Both opens use the same kNow and so want the same name; the second gets "-2" before the
    // extension.
    EXPECT_THAT(second.error, HasSubstr("progress.damaged-2026-01-01T01-02-03-2.sqlite3"));
    EXPECT_EQ(Slurp(dir_ / kAside), std::string(1000, 'a'));
    EXPECT_EQ(Slurp(dir_ / "progress.damaged-2026-01-01T01-02-03-2.sqlite3"),
              std::string(1000, 'b'));
}

TEST_F(PrefStoreTest, EmptyFileIsAFreshStoreNotADamagedOne) {
    // What a kill right after the file was made leaves behind.
    Spit(file_, "");
    auto opened = Open();
    EXPECT_EQ(opened.error, "");
    EXPECT_FALSE(fs::exists(dir_ / kAside));
}

TEST_F(PrefStoreTest, FailedCommitKeepsItsWritesUntilOneSucceeds) {
    auto opened = Open();
    PrefStore& s = *opened.store;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock on a second connection, so the store can't commit until the
    // rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    s.SetInt("GoldValue", 5);
    auto error = s.Commit();
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("saving failed"));
    s.SetInt("GoldValue", 6);
    // No error here does not mean saved: the first failure was already reported and this one is
    // kept quiet. HasPending is what tells the two apart.
    EXPECT_EQ(s.Commit(), std::nullopt) << "one line for a run of failures";
    EXPECT_TRUE(s.HasPending());
    EXPECT_EQ(s.GetInt("GoldValue", 0), 6);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone the same pending write goes through, without being set again.
    EXPECT_EQ(s.Commit(), std::nullopt);
    EXPECT_FALSE(s.HasPending());
    opened.store.reset();
    EXPECT_EQ(Open().store->GetInt("GoldValue", 0), 6);
}

TEST_F(PrefStoreTest, EveryWriteIsTracedWithKeyAndValue) {
    JsonlTrace trace(nullptr, /*keepLines=*/true);
    auto store = PrefStore::InMemory();
    store->SetTrace(&trace);
    store->SetInt("Level", 2);
    // The same value again, and it still gets a line of its own: the trace records writes, not
    // changes.
    store->SetInt("Level", 2);
    store->SetFloat("Volume", 0.1f);
    store->SetString("Name", "Bo");
    EXPECT_THAT(
        trace.Lines(),
        ::testing::ElementsAre(R"({"t":0.0,"frame":0,"kind":"pref","key":"Level","value":2})",
                               R"({"t":0.0,"frame":0,"kind":"pref","key":"Level","value":2})",
                               R"({"t":0.0,"frame":0,"kind":"pref","key":"Volume","value":0.1})",
                               R"({"t":0.0,"frame":0,"kind":"pref","key":"Name","value":"Bo"})"));
}

TEST_F(PrefStoreTest, DeleteAllEmptiesTheDatabaseAtTheCommit) {
    {
        auto opened = Open();
        opened.store->SetInt("Level", 4);
    }
    {
        auto opened = Open();
        opened.store->DeleteAll();
        // Written after DeleteAll and before any commit, so it has to outlive the clearing while
        // Level from the earlier session does not.
        opened.store->SetInt("GoldValue", 1);
    }
    auto opened = Open();
    EXPECT_FALSE(opened.store->HasKey("Level"));
    EXPECT_EQ(opened.store->GetInt("GoldValue", 0), 1);
}

}  // namespace
}  // namespace vorla
