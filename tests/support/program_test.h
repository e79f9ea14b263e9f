#pragma once
// Tests that run the real `vorla` program as a user would: a private folder per test, files
// written into it, and the program's status, stdout and stderr. No display is ever used.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorla::testing {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline int Lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vorla-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        std::filesystem::path p = dir_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }
    // `args` are shell words after the program's name. `input` is a shell redirection or a
    // pipe for stdin; by default stdin is empty.
    ProgramResult RunProgram(const std::string& args,
                             const std::string& input = "</dev/null") const {
        std::filesystem::path out = dir_ / "stdout";
        std::filesystem::path err = dir_ / "stderr";
        std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                          std::string(VORLA_BINARY) + " " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "'";
        std::string cmd = input.empty() || input[0] == '<' ? run + " " + input : input + " " + run;
        int raw = std::system(cmd.c_str());
        ProgramResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    std::string Quoted(const std::filesystem::path& p) const { return "'" + p.string() + "'"; }

    std::filesystem::path dir_;
};

}  // namespace vorla::testing
