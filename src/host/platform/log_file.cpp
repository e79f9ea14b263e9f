/*
 * Writes a run's lines to a file after shifting the earlier runs' files along. Open does the
 * shifting and is the only way to get an object. Lines written before Begin are held in memory;
 * Begin puts out the header and then those lines, and later ones go straight to the file.
 */
#include "host/platform/log_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vorla {

namespace fs = std::filesystem;

fs::path LogFile::RunFile(const fs::path& dir, int run) {
    return dir / (run == 0 ? std::string("vorla.log") : "vorla." + std::to_string(run) + ".log");
}

std::unique_ptr<LogFile> LogFile::Open(const fs::path& dir, std::string* error, int runsKept) {
    std::error_code ec;
    // Oldest first, so no rename lands on a log still to be moved.
    fs::remove(RunFile(dir, runsKept - 1), ec);
    // With runsKept 5, vorla.4.log is already removed; then 3 becomes 4, and so on down to
    // vorla.log becoming vorla.1.log.
    for (int run = runsKept - 2; run >= 0; --run) {
        const fs::path from = RunFile(dir, run);
        // Only logs move: anything else under the name is not ours to shuffle.
        if (fs::is_regular_file(from, ec)) fs::rename(from, RunFile(dir, run + 1), ec);
    }
    std::unique_ptr<LogFile> log(new LogFile());
    log->file_ = RunFile(dir, 0);
    log->out_ = std::fopen(log->file_.c_str(), "w");
    if (log->out_ == nullptr) {
        *error = "cannot write the log " + log->file_.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return log;
}

LogFile::~LogFile() {
    // A run that ends without a header still gets its waiting lines written. When Open fails
    // nothing is waiting, so the null out_ is not used.
    if (!begun_) Begin("");
    if (out_ != nullptr) std::fclose(out_);
}

void LogFile::Put(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void LogFile::Begin(std::string_view header) {
    if (begun_) return;
    begun_ = true;
    if (!header.empty()) Put(std::string(header));
    for (const std::string& line : waiting_)
        Put(line);
    waiting_.clear();
}

void LogFile::Write(bool error, std::string_view text) {
    std::string line = (error ? "error: " : "") + std::string(text);
    if (!begun_) {
        waiting_.push_back(std::move(line));
        return;
    }
    Put(line);
}

}  // namespace vorla
