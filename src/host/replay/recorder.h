#pragma once
// `--record FILE`: writes the run as a script that --replay plays back to the same trace.
// Lines go out as they happen, so a run that crashes still leaves what led up to it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/replay/script.h"

namespace vorla {

class Recorder {
public:
    // Null with `error` set when the file cannot be written.
    static std::unique_ptr<Recorder> Open(const std::string& file, std::string* error);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Write(const ScriptEvent& event);
    // Flushes and closes; false when any write failed.
    bool Close();
    const std::string& File() const { return file_; }

private:
    Recorder(std::FILE* out, std::string file) : out_(out), file_(std::move(file)) {}
    std::FILE* out_;
    std::string file_;
    bool failed_ = false;
};

}  // namespace vorla
