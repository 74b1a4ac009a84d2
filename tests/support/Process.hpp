#pragma once

// Runs a program to completion with a given environment and standard input, capturing what it
// writes. Standard input and output go through files, so no pipe can fill up and stall.

#include "support/TemporaryDirectory.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace oru::testing {

struct Finished {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string standardOutput;
    std::string standardError;
};

inline Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           std::string_view standardInput) {
    TemporaryDirectory scratch;
    writeFile(scratch / "in", standardInput);

    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);
    // A sanitizer build's programs need the sanitizers' settings (leak suppressions) too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environmentTexts.push_back(std::string(name) + "=" + value);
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
        int in = ::open((scratch / "in").c_str(), O_RDONLY);
        int out = ::open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    Finished finished;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        finished.exitStatus = WEXITSTATUS(status);
    }
    finished.standardOutput = readFile(scratch / "out");
    finished.standardError = readFile(scratch / "err");
    return finished;
}

}  // namespace oru::testing
