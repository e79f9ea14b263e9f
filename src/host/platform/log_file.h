#pragma once
// The windowed game's log on disk, so that a game started from a desktop menu, with nobody
// reading its stderr, still leaves its lines behind. Each run gets a fresh vorla.log; the
// runs before it move up to vorla.1.log, vorla.2.log and so on, and the oldest goes.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorla {

class LogFile {
public:
    static constexpr int kRunsKept = 5;

    // Moves the older logs in `dir` up by one and starts a fresh vorla.log; null with the
    // reason in `error` when the file cannot be written.
    static std::unique_ptr<LogFile> Open(const std::filesystem::path& dir, std::string* error,
                                         int runsKept = kRunsKept);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The run's first line. What is written before it waits and follows it, so the line
    // that names the run comes first even when it can only be told after some frames.
    void Begin(std::string_view header);
    bool Begun() const { return begun_; }
    // One line as stderr shows it; each reaches the disk at once, so a crash loses none.
    void Write(bool error, std::string_view text);
    const std::filesystem::path& File() const { return file_; }

    // vorla.log for run 0, vorla.N.log for the Nth before it.
    static std::filesystem::path RunFile(const std::filesystem::path& dir, int run);

private:
    LogFile() = default;
    void Put(const std::string& line);

    std::FILE* out_ = nullptr;
    std::filesystem::path file_;
    bool begun_ = false;
    std::vector<std::string> waiting_;
};

}  // namespace vorla
