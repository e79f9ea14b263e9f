/*
 * Appends events to an open file, one script line each. A failed write is not reported at once: it
 * sets failed_, which stays set until Close returns the verdict.
 */
#include "host/replay/recorder.h"

namespace vorla {

std::unique_ptr<Recorder> Recorder::Open(const std::string& file, std::string* error) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) {
        *error = "vorla: cannot write the recording " + file;
        return nullptr;
    }
    return std::unique_ptr<Recorder>(new Recorder(out, file));
}

Recorder::~Recorder() {
    Close();
}

void Recorder::Write(const ScriptEvent& event) {
    if (out_ == nullptr) return;
    const std::string line = ScriptLine(event);
    if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF) failed_ = true;
}

bool Recorder::Close() {
    if (out_ != nullptr) {
        // Stdio may still hold buffered text, so a full disk can show up first here.
        if (std::fclose(out_) != 0) failed_ = true;
        out_ = nullptr;
    }
    return !failed_;
}

}  // namespace vorla
