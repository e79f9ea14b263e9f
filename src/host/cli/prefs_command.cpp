/*
 * Lists, reads, changes and resets stored preferences from the command line. The constructor binds
 * the options to members, and Run, which needs parsing to be over, picks the verb and hands it the
 * store's file. Each verb opens the store itself: list and get for reading, set for writing, and
 * reset in the mode the game uses. Changes go to the opened store first and count as done only
 * once Commit returns no error.
 */
#include "host/cli/prefs_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "host/platform/clocks.h"
#include "host/prefs/pref_store.h"

namespace vorla {

namespace fs = std::filesystem;

namespace {

void Fail(const std::string& line) {
    std::fprintf(stderr, "vorla: %s\n", line.c_str());
}

// Keys print as they are unless they could not be read back off the line.
std::string FormatKey(const std::string& key) {
    // `Level` passes and prints bare; an empty key, or one with a space, a quote or a non-ASCII
    // byte, is printed as a string value instead. Such bytes fail whether char is signed
    // (negative, so below the space) or unsigned (above 0x7f).
    bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return c > ' ' && c < 0x7f && c != '"';
    });
    return plain ? key : FormatPrefValue(PrefValue(key));
}

int Flushed() {
    // fflush catches a failure in what is still buffered, ferror one from an earlier write that
    // has already emptied the buffer.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Fail("writing to stdout failed");
        return 1;
    }
    return 0;
}

}  // namespace

PrefsCommand::PrefsCommand(CLI::App& app, fs::path* dataDir) : app_(&app), data_dir_(dataDir) {
    const char* dirHelp = "Where progress is kept (default: the program's --data-dir)";
    prefs_ = app.add_subcommand(
        "prefs",
        "Show or change the player's stored progress: list, get KEY, set KEY VALUE, reset");
    prefs_->require_subcommand(1);
    prefs_->footer(
        "Values: a whole number (7), a float with a decimal point (0.5) or a string in double "
        "quotes (\"text\"), as list and get print them.\nExit status: 0 ok, 1 failure, 2 bad "
        "usage.");
    prefs_->add_option("--data-dir", *dataDir, dirHelp);

    list_ = prefs_->add_subcommand("list",
                                   "Print every stored preference as KEY VALUE, one a line, "
                                   "sorted by key; a missing store prints nothing");
    get_ = prefs_->add_subcommand("get",
                                  "Print the value of KEY. A key that is not stored prints "
                                  "nothing on stdout and exits with status 1");
    // get and set share `key_`; exactly one verb is required, so only one of them fills it.
    get_->add_option("KEY", key_, "The preference's key, such as Level")->required();
    set_ = prefs_->add_subcommand(
        "set",
        "Store VALUE under KEY: a whole number (7), a float with a decimal point (0.5) or a "
        "string in double quotes (\"text\"). A key keeps its kind: another kind is bad usage "
        "(status 2)");
    set_->add_option("KEY", key_, "The preference's key, such as GoldValue")->required();
    set_->add_option("VALUE", value_, "The value to store")->required();
    reset_ = prefs_->add_subcommand(
        "reset",
        "Forget all progress. Asks on stdin first unless --yes; any answer but y or yes, or "
        "none, leaves everything as it is and exits with status 1");
    reset_->add_flag("--yes", yes_, "Reset without asking");
    // Repeating the option on each verb lets it follow the verb as well as `prefs`; both write the
    // same path.
    for (CLI::App* verb : {list_, get_, set_, reset_})
        verb->add_option("--data-dir", *dataDir, dirHelp);
}

bool PrefsCommand::Chosen() const {
    return prefs_->parsed();
}

int PrefsCommand::Run() const {
    fs::path file = PrefStoreFile(*data_dir_);
    if (list_->parsed()) return List(file);
    if (get_->parsed()) return Get(file);
    if (set_->parsed()) return Set(file);
    // No test is needed here: parsing demands one of the four verbs, and the other three are ruled
    // out above.
    return Reset(file);
}

int PrefsCommand::List(const fs::path& file) const {
    auto opened = PrefStore::Open(file, PrefStore::Mode::Read, 0);
    if (!opened.store) {
        Fail(opened.error);
        return 1;
    }
    for (const auto& [key, value] : opened.store->Sorted()) {
        std::printf("%s %s\n", FormatKey(key).c_str(), FormatPrefValue(value).c_str());
    }
    return Flushed();
}

int PrefsCommand::Get(const fs::path& file) const {
    auto opened = PrefStore::Open(file, PrefStore::Mode::Read, 0);
    if (!opened.store) {
        Fail(opened.error);
        return 1;
    }
    const PrefValue* value = opened.store->Find(key_);
    // stdout stays empty here, so a script can tell a missing key from a stored empty string,
    // which prints as a pair of quotes.
    if (value == nullptr) {
        Fail(FormatKey(key_) + " is not stored in " + data_dir_->string());
        return 1;
    }
    std::printf("%s\n", FormatPrefValue(*value).c_str());
    return Flushed();
}

int PrefsCommand::Set(const fs::path& file) const {
    // The value is parsed before the store is opened, so a malformed one returns 2 without
    // touching the player's data.
    auto value = ParsePrefValue(value_);
    if (!value) {
        Fail(
            "prefs set: expected a whole number from -2147483648 to 2147483647, a float with a "
            "decimal point or a string in double quotes, got " +
            value_);
        return 2;
    }
    auto opened = PrefStore::Open(file, PrefStore::Mode::Write, 0);
    if (!opened.store) {
        Fail(opened.error);
        return 1;
    }
    // The game reads a key of another kind as absent; a typo must not quietly do that.
    if (const PrefValue* old = opened.store->Find(key_);
        old != nullptr && old->index() != value->index()) {
        // index() tells which kind the variant holds. With 7 stored under the key, a new value of
        // 0.5 is a float against a whole number and stops here, before Set, while 8 goes through.
        // A key not stored yet takes any kind.
        Fail("prefs set: " + FormatKey(key_) + " holds a " + PrefKindName(*old) + ", not a " +
             PrefKindName(*value));
        return 2;
    }
    opened.store->Set(key_, *value);
    if (auto error = opened.store->Commit()) {
        Fail(*error);
        return 1;
    }
    return 0;
}

int PrefsCommand::Reset(const fs::path& file) const {
    if (!yes_) {
        // Only the prompt depends on a terminal. A piped answer is still read below, and the
        // prompt goes to stderr to keep stdout free.
        if (isatty(STDIN_FILENO)) {
            std::fprintf(stderr, "Reset all progress in %s? [y/N] ", data_dir_->c_str());
            std::fflush(stderr);
        }
        std::string answer;
        // End of input counts as an empty answer, which refuses the reset.
        if (!std::getline(std::cin, answer)) answer.clear();
        // Drops whitespace anywhere, including the carriage return of a piped CRLF line, so "
        // YES\r" ends up as "yes". The lambdas take unsigned char because isspace and tolower are
        // undefined for negative values other than EOF.
        std::erase_if(answer, [](unsigned char c) { return std::isspace(c) != 0; });
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (answer != "y" && answer != "yes") {
            Fail("nothing was reset in " + data_dir_->string() + " (answer y, or pass --yes)");
            return 1;
        }
    }
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link still counts as present and goes
    // on to Open. With nothing there, the reset is already true and no store gets opened.
    if (!fs::exists(fs::symlink_status(file, ec))) return 0;
    // Like the game, a damaged store is kept aside rather than emptied.
    auto opened = PrefStore::Open(file, PrefStore::Mode::Game, SystemClock().NowSeconds());
    // Unlike in the other verbs, an error here is printed without ending the run. The next line
    // uses the store regardless, so this relies on Game mode handing one back even beside an
    // error.
    if (!opened.error.empty()) Fail(opened.error);
    // A store that is not on disk cannot make the reset last, so this fails before deleting
    // anything.
    if (!opened.store->OnDisk()) return 1;
    opened.store->DeleteAll();
    if (auto error = opened.store->Commit()) {
        Fail(*error);
        return 1;
    }
    return 0;
}

}  // namespace vorla
