#pragma once

// Runs programs for tests with a given environment: to completion, with a given standard input,
// capturing what they write (`runProgram`); or in the background, to be signalled and waited
// for (`BackgroundProcess`). Standard streams go through files, so no pipe can fill up and stall.

#include "support/TemporaryDirectory.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace oru::testing {

struct Finished {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string standardOutput;
    std::string standardError;
};

// Starts `program` with its standard input on the descriptor `input` (which stays open here) and
// its standard output and error on the given files; the child's id.
inline pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment, int input,
                          const std::filesystem::path& output, const std::filesystem::path& error) {
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);
    // A sanitizer build's programs need the sanitizers' settings (leak suppressions) too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (environment.contains(name)) continue;
        if (const char* value = std::getenv(name))
            environmentTexts.push_back(std::string(name) + "=" + value);
    }
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (auto& text : texts) list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || out < 0 || err < 0 || ::dup2(input, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

// The same with its standard input on the file `input`.
inline pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment,
                          const std::filesystem::path& input, const std::filesystem::path& output,
                          const std::filesystem::path& error) {
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const pid_t child = spawnProgram(program, arguments, environment, in, output, error);
    if (in >= 0) ::close(in);
    return child;
}

inline Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           std::string_view standardInput) {
    TemporaryDirectory scratch;
    writeFile(scratch / "in", standardInput);
    const pid_t child = spawnProgram(program, arguments, environment, scratch / "in",
                                     scratch / "out", scratch / "err");
    Finished finished;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        finished.exitStatus = WEXITSTATUS(status);
    }
    finished.standardOutput = readFile(scratch / "out");
    finished.standardError = readFile(scratch / "err");
    return finished;
}

// A program running beside the test, with no standard input. It is killed when the object goes
// if it has not been waited for.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment) {
        for (const char* name : {"in", "out", "err"}) writeFile(scratch_ / name, "");
        pid_ = spawnProgram(program, arguments, environment, scratch_ / "in", scratch_ / "out",
                            scratch_ / "err");
    }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    ~BackgroundProcess() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    [[nodiscard]] pid_t pid() const { return pid_; }
    void signal(int number) const { ::kill(pid_, number); }

    // Waits up to `limit` for the program to end; what it did, or none when it is still running.
    std::optional<Finished> waitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (true) {
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) break;
            if (ended < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        finished_ = true;
        Finished finished;
        if (WIFEXITED(status)) finished.exitStatus = WEXITSTATUS(status);
        finished.standardOutput = standardOutput();
        finished.standardError = standardError();
        return finished;
    }

    // What the program has written so far.
    [[nodiscard]] std::string standardOutput() const { return readFile(scratch_ / "out"); }
    [[nodiscard]] std::string standardError() const { return readFile(scratch_ / "err"); }

private:
    TemporaryDirectory scratch_;
    pid_t pid_ = -1;
    bool finished_ = false;
};

// Checks `condition` every 10 ms until it holds or `limit` passes; whether it held.
template <class Condition>
bool eventually(std::chrono::milliseconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace oru::testing
