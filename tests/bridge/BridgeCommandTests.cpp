// Runs the real oru-widget-bridge executable against a temporary data directory.

#include "model/WidgetConfig.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/reload/WidgetCenter.hpp"

#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/RecordedDocuments.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace oru {
namespace {

using namespace std::chrono_literals;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

// Each test runs the bridge as a child process whose environment points into a temporary directory
// of its own. The members are not const: a test may assign another data home before a run. The
// directory comes first because the paths after it are built from it.
class BridgeCommand : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    // Only named here, not created, so a first publish has to make the whole chain of folders.
    std::filesystem::path dataHome = directory / "home" / "data" / "nested";
    std::filesystem::path runtimeDir = directory / "run";
    // Worked out once, from the initial data home. A test that changes dataHome and then looks at
    // the stored file must assign this as well.
    std::filesystem::path snapshotPath = dataHome / WidgetConfig::appGroup / "quota.json";

    // Built anew at each call, so a run sees the dataHome of that moment. HOME lies in the
    // temporary directory too.
    [[nodiscard]] std::map<std::string, std::string> environment() const {
        return {{"XDG_DATA_HOME", dataHome.string()},
                {"XDG_RUNTIME_DIR", runtimeDir.string()},
                {"HOME", (directory / "home").string()}};
    }

    testing::Finished bridge(std::string_view input, std::vector<std::string> arguments = {}) {
        testing::recordDocument(input);
        return testing::runProgram(ORU_BRIDGE_EXECUTABLE, arguments, environment(), input);
    }

    // The bridge started by a shell after `setup` (limits, a file-creation mask).
    testing::Finished bridgeAfter(const std::string& setup, std::string_view input) {
        testing::recordDocument(input);
        // After sh -c and its script, the next argument becomes $0. A setup of "umask 0277" thus
        // runs as: umask 0277; exec "$0". The exec replaces the shell by the bridge, which keeps
        // the limits and the mask, and whose exit status is the one reported.
        return testing::runProgram("/bin/sh",
                                   {"-c", setup + "; exec \"$0\"", ORU_BRIDGE_EXECUTABLE},
                                   environment(), input);
    }

    // The names in the container, the snapshot file's among them.
    [[nodiscard]] std::vector<std::string> containerEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(snapshotPath.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        // The directory iterator promises no order; sorted names can be compared with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Valid JSON that would hardly survive decoding and encoding again: uneven white space, an unknown
// key, and 1e400, which is beyond the range of a double (about 1.8e308). Equal bytes in the file
// therefore show that the input itself was stored.
const std::string document =
    "{ \"hostCount\": 2,\n\t\"reports\": [], \"unknown\": {\"k\": [1e400]},"
    "\"updatedAt\": 1767225600000.0 }\n";

TEST_F(BridgeCommand, StoresTheDocumentByteForByteInCreatedDirectories) {
    auto run = bridge(document);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(readFile(snapshotPath), document);
    EXPECT_EQ(permissionsOf(snapshotPath), 0600U);
}

TEST_F(BridgeCommand, MakesAnOlderFileOwnerOnly) {
    writeFile(snapshotPath, "old");
    // Set outright, because the mode of a newly written file depends on the mask the tests run
    // under; the old file must be readable by others for the check below to prove anything.
    ASSERT_EQ(::chmod(snapshotPath.c_str(), 0644), 0);
    EXPECT_EQ(bridge(document).exitStatus, 0);
    EXPECT_EQ(readFile(snapshotPath), document);
    EXPECT_EQ(permissionsOf(snapshotPath), 0600U);
}

TEST_F(BridgeCommand, IgnoresItsArguments) {
    // None of these is exactly --help or --version, so the run publishes; "--help=no" does not
    // count as --help.
    auto run = bridge(document, {"-", "/etc/passwd", "--verbose", "--help=no"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(readFile(snapshotPath), document);
}

// --help and --version print and end at once: standard input, a pipe that stays open, is not
// read, and nothing is stored.
TEST_F(BridgeCommand, HelpAndVersionDoNotReadTheInput) {
    const struct {
        std::vector<std::string> arguments;
        const char* printed;  // what standard output begins with
    } cases[] = {
        {{"--help"}, "usage: oru-widget-bridge"},
        {{"-", "--help", "--version"}, "usage: oru-widget-bridge"},
        {{"--version"}, "oru-widget-bridge " ORU_PROJECT_VERSION "\n"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.arguments.front());
        testing::TemporaryDirectory scratch;
        int ends[2];
        const int piped = ::pipe2(ends, O_CLOEXEC);
        EXPECT_EQ(piped, 0);
        // Without a pipe there are no descriptors to use. The failure is recorded by EXPECT, so
        // the remaining cases still run.
        if (piped != 0) continue;
        const pid_t child =
            testing::spawnProgram(ORU_BRIDGE_EXECUTABLE, given.arguments, environment(), ends[0],
                                  scratch / "out", scratch / "err");
        ::close(ends[0]);
        int status = 0;
        // Polls without blocking while this side still holds the write end. Closing that end any
        // sooner would give a bridge that reads its input the end it waits for, and the mistake
        // would go unseen.
        const bool ended =
            testing::eventually(10s, [&] { return ::waitpid(child, &status, WNOHANG) == child; });
        ::close(ends[1]);
        // With the write end closed a bridge that was reading comes to the end of its input, so
        // this blocking wait can collect it and leave no process behind.
        if (!ended) ::waitpid(child, &status, 0);
        EXPECT_TRUE(ended) << "still waits for its input";
        if (!ended) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(scratch / "err");
        // A search limited to position 0 can only match at the start, so a result of 0 means that
        // the output begins with the expected text.
        EXPECT_EQ(readFile(scratch / "out").rfind(given.printed, 0), 0U)
            << readFile(scratch / "out");
        EXPECT_EQ(readFile(scratch / "err"), "");
        EXPECT_FALSE(std::filesystem::exists(snapshotPath));
    }
}

// The bound is inclusive: 2'000'000 bytes are stored, and the next test has 2'000'001 refused.
TEST_F(BridgeCommand, StoresAnInputOfExactlyTheBound) {
    const std::string largest = testing::paddedDocument(2'000'000);
    EXPECT_EQ(bridge(largest).exitStatus, 0);
    EXPECT_EQ(readFile(snapshotPath), largest);
}

// Whatever is wrong with the input, its size, its syntax or its keys, the run ends with 65. The
// tests where storing fails expect 74 instead, so a caller can tell the two apart.
TEST_F(BridgeCommand, FailuresReportOnceAndLeaveTheStoredFileIntact) {
    const std::string previous = testing::minimalDocument;
    const struct {
        const char* name;
        std::string input;
        const char* reportMentions;
    } cases[] = {
        {"too large", testing::paddedDocument(2'000'001), "(NSCocoaErrorDomain error 263)"},
        {"far too large", testing::paddedDocument(20'000'000), "20000000 bytes"},
        {"empty", "", "not valid JSON"},
        {"malformed", "{\"updatedAt\": ", "not valid JSON"},
        {"missing key", R"({"updatedAt":0,"reports":[]})", "missing key at hostCount"},
        {"wrong type", R"({"updatedAt":"0","reports":[],"hostCount":0})",
         "wrong type at updatedAt"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Written again for each case, so that a case which damaged the file cannot make the
        // following ones fail too.
        writeFile(snapshotPath, previous);
        auto run = bridge(given.input);
        EXPECT_EQ(run.exitStatus, 65);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_NE(run.standardError.find(given.reportMentions), std::string::npos)
            << run.standardError;
        // One line break in all: the report is a single finished line, however large the input
        // was.
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
        EXPECT_EQ(readFile(snapshotPath), previous);
    }
}

TEST_F(BridgeCommand, ReportsAContainerThatCannotBeCreated) {
    // The data home is home/data/nested, so a regular file at home/data stops the creation of
    // folders halfway.
    writeFile(directory / "home" / "data", "a file where a directory belongs");
    auto run = bridge(document);
    EXPECT_EQ(run.exitStatus, 74);
    EXPECT_NE(run.standardError.find("NSPOSIXErrorDomain"), std::string::npos) << run.standardError;
    // The file in the way is left as it was, neither replaced nor removed.
    EXPECT_EQ(readFile(directory / "home" / "data"), "a file where a directory belongs");
}

// A data home whose names are too long for the snapshot file fails before any folder is made
// for it, so nothing of the failed publish stays behind.
TEST_F(BridgeCommand, ANameTooLongCreatesNoFolders) {
    const std::filesystem::path made = directory / "long";  // the first folder a run would make
    // Twenty nested folders, the container's path just short of PATH_MAX: the folders could be
    // made, but not the file in them.
    const std::size_t dataHomeLength = PATH_MAX - 10 - 1 - WidgetConfig::appGroup.size();
    // Grows to dataHomeLength. With a PATH_MAX of 4096 the container's path comes to 4086 bytes,
    // which is still allowed; "/quota.json" adds 11 and makes 4097, which is not.
    std::filesystem::path longPath = made;
    while (longPath.native().size() < dataHomeLength) {
        // One byte is set aside for the separator that the append adds. With 250 bytes to go, room
        // is 249 and a name of 200 is added; then 49 are left, room is 48, and a name of 48 ends
        // exactly at the length wanted. The cap of 200 keeps each name under the usual NAME_MAX of
        // 255, so only the whole path is too long.
        const std::size_t room = dataHomeLength - longPath.native().size() - 1;
        longPath /= std::string(std::clamp<std::size_t>(room, 1, 200), 'd');
    }
    const struct {
        const char* name;
        std::filesystem::path dataHome;
    } cases[] = {
        {"the whole path", longPath},
        {"one folder's name", made / std::string(NAME_MAX + 1, 'n')},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Only the data home changes. snapshotPath still names the usual place, which is why the
        // checks below look at the first folder instead.
        dataHome = given.dataHome;
        auto run = bridge(document);
        EXPECT_EQ(run.exitStatus, 74);
        EXPECT_NE(run.standardError.find("File name too long"), std::string::npos)
            << run.standardError;
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
        EXPECT_FALSE(std::filesystem::exists(made));
        // Both cases begin at this folder, so what a failed first case left must not count against
        // the second.
        std::filesystem::remove_all(made);
    }
}

// Ignores SIGPIPE while it exists, so that writing to a program that has gone fails instead of
// ending the test.
class BrokenPipesIgnored {
public:
    BrokenPipesIgnored() {
        // The braces zero the structure: no flags are set.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    // A copy would put the earlier handling back when it is destroyed, while the original still
    // counts on the signal being ignored.
    BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
    BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;
    ~BrokenPipesIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }

private:
    // The handling found at construction, put back as it was rather than reset to the default.
    struct sigaction previous_ {};
};

TEST_F(BridgeCommand, WaitsForInputOnANonBlockingPipe) {
    // Some hosts make their pipes with O_NONBLOCK on both ends; the document comes in two parts.
    BrokenPipesIgnored ignored;
    testing::TemporaryDirectory scratch;
    int ends[2];
    // Reading an empty pipe with O_NONBLOCK fails at once with EAGAIN instead of waiting.
    // O_CLOEXEC keeps the write end out of the bridge, which would otherwise hold its own input
    // open and never reach its end.
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    const pid_t child = testing::spawnProgram(ORU_BRIDGE_EXECUTABLE, {}, environment(), ends[0],
                                              scratch / "out", scratch / "err");
    ::close(ends[0]);
    // The document is far smaller than a pipe's buffer, so each half goes out in a single write
    // even though this end does not block either.
    const std::size_t half = document.size() / 2;
    EXPECT_EQ(::write(ends[1], document.data(), half), static_cast<ssize_t>(half));
    // Gives the bridge time to take the first half and find the pipe empty but not closed. Were
    // that taken for the end of the input, it would be left with half a document.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(::write(ends[1], document.data() + half, document.size() - half),
              static_cast<ssize_t>(document.size() - half));
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(scratch / "err");
    EXPECT_EQ(readFile(snapshotPath), document);
}

TEST_F(BridgeCommand, RefusesInAnOrderlyWayWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address-space limit";
#endif
    // Two million bytes of a list whose elements are no reports.
    const std::string input = testing::reportsOfZeros(999'970);
    const std::string previous = testing::minimalDocument;
    writeFile(snapshotPath, previous);
    // With room for what the input can hold it is refused as no snapshot document (65); with
    // too little room even for the input, as a failure of the system's resources (71). Never
    // an abort, and always one line.
    const struct {
        // The shell's ulimit -v counts units of 1024 bytes, so 300000 is about 293 MiB and 20000
        // about 19.5 MiB.
        const char* limit;
        int status;
        const char* says;
    } cases[] = {
        {"ulimit -v 300000", 65, "wrong type at reports[0]"},
        {"ulimit -v 20000", 71, "out of memory"},
    };
    for (const auto& limited : cases) {
        SCOPED_TRACE(limited.limit);
        // The limit is set in the shell that becomes the bridge, so the test's own process keeps
        // its memory.
        auto run = bridgeAfter(limited.limit, input);
        EXPECT_EQ(run.exitStatus, limited.status) << run.standardError;
        EXPECT_NE(run.standardError.find(limited.says), std::string::npos) << run.standardError;
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
            << run.standardError;
        EXPECT_EQ(readFile(snapshotPath), previous);
    }
}

TEST_F(BridgeCommand, RemovesTheTemporaryFilesOfKilledRunsOnly) {
    const std::filesystem::path container = snapshotPath.parent_path();
    writeFile(container / ".quota.json.Killed.tmp", "half a docu");
    writeFile(container / ".quota.json.Runnin.tmp", "half a docu");
    writeFile(container / ".quota.json.Olderv", "half a docu");  // of an earlier version
    // The two .tmp files are both new, so the lock alone tells them apart; this one, named without
    // the ending, is made an hour old.
    std::filesystem::last_write_time(container / ".quota.json.Olderv",
                                     std::filesystem::file_time_type::clock::now() - 1h);
    // A bridge still writing holds the lock on its temporary file.
    const int running =
        ::open((container / ".quota.json.Runnin.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    // The lock belongs to this open descriptor, so it lasts until the close at the end and has to
    // outlive the bridge's run. O_CLOEXEC keeps the descriptor out of the bridge.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    EXPECT_EQ(bridge(document).exitStatus, 0);
    EXPECT_EQ(containerEntries(),
              (std::vector<std::string>{".quota.json.Runnin.tmp", "quota.json"}));
    ::close(running);
}

TEST_F(BridgeCommand, RefusesAContainerThatIsNotTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder of another user's";
    // The number needs no account behind it, as chown takes any id. The expected report below
    // spells it out, so the two change together.
    constexpr uid_t anotherUser = 65534;
    const std::filesystem::path container = snapshotPath.parent_path();
    const std::filesystem::path theirs = directory / "theirs";
    const struct {
        const char* name;
        std::filesystem::path planted;  // the folder of the other user's
        bool linked;                    // the container is a link to it
    } cases[] = {
        {"their folder at the container's place", container, false},
        {"a link to their folder", theirs, true},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // For a link, remove_all takes away the link and not what it points to, hence the separate
        // removal of the other folder. The container's parent stays: the first case creates it,
        // and the second needs it to put its link in.
        std::filesystem::remove_all(container);
        std::filesystem::remove_all(theirs);
        std::filesystem::create_directories(given.planted);
        const int givenAway = ::chown(given.planted.c_str(), anotherUser, anotherUser);
        EXPECT_EQ(givenAway, 0);
        if (givenAway != 0) continue;
        if (given.linked) std::filesystem::create_directory_symlink(theirs, container);

        auto run = bridge(document);
        EXPECT_EQ(run.exitStatus, 74);
        EXPECT_NE(run.standardError.find("belongs to user 65534"), std::string::npos)
            << run.standardError;
        // The bridge runs as root here, so permissions would not have stopped it from writing; the
        // folder is empty because the bridge itself refused.
        EXPECT_TRUE(std::filesystem::is_empty(given.planted));
    }
}

TEST_F(BridgeCommand, UnusualPathsMasksAndLimits) {
    // The link leads to real/sub, so following it and then going up arrives in real. Striking out
    // "link/.." as text would arrive in the temporary directory instead, and the file would be
    // looked for in the wrong place.
    std::filesystem::create_directories(directory / "real" / "sub");
    std::filesystem::create_directory_symlink(directory / "real" / "sub", directory / "link");
    const std::string large = testing::paddedDocument(200'000);
    const struct {
        const char* name;
        // Shell commands to run first. "true" does nothing; it fills the place before the
        // semicolon that bridgeAfter adds.
        std::string setup;
        std::filesystem::path dataHome;
        // Where the snapshot must turn up once ".." is resolved, written out by hand rather than
        // computed.
        std::filesystem::path resolvedDataHome;
        // A reference to one of the two strings above, which outlive the table, so the large one
        // is not copied.
        const std::string& input;
        int exitStatus;
        const char* reportMentions;
    } cases[] = {
        {"a missing folder then ..", "true", directory / "missing" / ".." / "d", directory / "d",
         document, 0, ""},
        {"a link then ..", "true", directory / "link" / ".." / "e", directory / "real" / "e",
         document, 0, ""},
        {"a mask that takes the owner's rights", "umask 0277", dataHome, dataHome, document, 0, ""},
        // 100 blocks of 512 bytes: the write fails like any other, instead of killing the bridge.
        {"a file-size limit", "ulimit -f 100", dataHome, dataHome, large, 74, "File too large"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        dataHome = given.dataHome;
        // Moves together with dataHome, since containerEntries and the checks below go by this
        // path.
        snapshotPath = given.resolvedDataHome / WidgetConfig::appGroup / "quota.json";
        // The last two cases share a data home: a snapshot stored under the mask would otherwise
        // be taken for a partial file after the size limit.
        std::filesystem::remove_all(snapshotPath.parent_path());
        for (int run = 0; run < 2; ++run) {  // a second run finds what the first made
            auto outcome = bridgeAfter(given.setup, given.input);
            EXPECT_EQ(outcome.exitStatus, given.exitStatus) << outcome.standardError;
            EXPECT_NE(outcome.standardError.find(given.reportMentions), std::string::npos)
                << outcome.standardError;
        }
        const std::filesystem::path container = snapshotPath.parent_path();
        // A mask of 0277 turns a requested 0777 into 0500, a folder its owner cannot write in. The
        // owner's three bits must be there nevertheless; those of others are not checked.
        EXPECT_EQ(permissionsOf(container) & 0700U, 0700U);
        if (given.exitStatus == 0) {
            EXPECT_EQ(readFile(snapshotPath), given.input);
            EXPECT_EQ(permissionsOf(snapshotPath), 0600U);
            EXPECT_EQ(containerEntries(), std::vector<std::string>{"quota.json"});
        } else {
            // The limit comes to 51'200 bytes and the document has 200'000, so the write breaks
            // off partway and what was written has to be removed again.
            EXPECT_TRUE(std::filesystem::is_empty(container)) << "a partial file was left";
        }
    }
}

// The program's calls that make a publish durable, as strace saw them, in order: the renames
// and the syncs.
struct TracedCall {
    enum class Kind { renamed, synced } kind;
    std::string path;  // renamed: the new name; synced: what the descriptor was opened as
};

// Goes through the log once, keeping a table of which path each descriptor number was last opened
// as. An openat of "/a/b" that returned 5, followed by fsync(5) = 0, gives one synced call with
// the path "/a/b". Opens only feed the table and are not returned.
std::vector<TracedCall> tracedCalls(const std::string& trace) {
    // Only digits match as the result, so a failed open, which returns -1, leaves the table alone.
    // The patterns are searched for within the line, since strace -f may put a process id in
    // front.
    static const std::regex opened(R"re(openat\(AT_FDCWD, "([^"]*)", [^)]*\)\s+= (\d+))re");
    // Covers rename, renameat and renameat2, and captures the second path, the new name. A call
    // that failed does not match.
    static const std::regex renamed(
        R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"[^"]*", (?:AT_FDCWD, )?"([^"]*)"[^)]*\)\s+= 0)re");
    static const std::regex synced(R"re(f(?:data)?sync\((\d+)\)\s+= 0)re");
    std::map<std::string, std::string> descriptors;  // descriptor number -> path
    std::vector<TracedCall> calls;
    std::istringstream lines(trace);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, opened)) {
            // Numbers are used again after a close, so a later open replaces the earlier path.
            descriptors[match[2]] = match[1];
        } else if (std::regex_search(line, match, renamed)) {
            calls.push_back({TracedCall::Kind::renamed, match[1]});
        } else if (std::regex_search(line, match, synced)) {
            calls.push_back({TracedCall::Kind::synced, descriptors[match[1]]});
        }
    }
    return calls;
}

// Exit status 0 means the snapshot survives a crash of the system: its content is synced before
// the rename, and the container directory, which holds the rename, after it.
TEST_F(BridgeCommand, SyncsTheFileBeforeAndTheContainerAfterTheRename) {
    std::string strace;
    for (const char* candidate : {"/usr/bin/strace", "/bin/strace"}) {
        if (::access(candidate, X_OK) == 0) strace = candidate;
    }
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";
    const std::filesystem::path trace = directory / "trace";
    // The trace goes to a file of its own, so the bridge's standard error stays readable by
    // itself. Opens are traced only to put names to the descriptors that are synced.
    const std::vector<std::string> traced = {
        "-f", "-qq",          "-s", "4096",
        "-o", trace.string(), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2,openat",
    };
    // A trial with the same options on a program that does nothing: if this fails, tracing is not
    // possible here and the test is skipped, so a later failure is the bridge's own.
    auto probe = traced;
    probe.emplace_back("/bin/true");
    if (testing::runProgram(strace, probe, environment(), "").exitStatus != 0) {
        GTEST_SKIP() << "strace may not trace here (no ptrace)";
    }

    auto arguments = traced;
    arguments.emplace_back(ORU_BRIDGE_EXECUTABLE);
    // A sanitizer build's leak check cannot run under ptrace; the other checks can.
    auto tracedEnvironment = environment();
    tracedEnvironment["ASAN_OPTIONS"] = "abort_on_error=1:detect_leaks=0";
    auto run = testing::runProgram(strace, arguments, tracedEnvironment, document);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(readFile(snapshotPath), document);

    const std::string container = snapshotPath.parent_path().string();
    const auto calls = tracedCalls(readFile(trace));
    const auto renamed = std::ranges::find_if(calls, [&](const TracedCall& call) {
        return call.kind == TracedCall::Kind::renamed && call.path == snapshotPath.string();
    });
    // Without this stop a missing rename would equal the end of the list, and the first search
    // below would then accept a sync anywhere in it.
    ASSERT_NE(renamed, calls.end()) << readFile(trace);
    // Makes a predicate for the searches below out of a test on the path alone.
    const auto isSyncOf = [](auto which) {
        return [which](const TracedCall& call) {
            return call.kind == TracedCall::Kind::synced && which(call.path);
        };
    };
    // Searches only the calls ahead of the rename. The temporary file's name has a part that
    // varies, so its beginning is compared.
    const bool fileSyncedBefore =
        std::any_of(calls.begin(), renamed, isSyncOf([&](const std::string& path) {
                        return path.starts_with(container + "/.quota.json.");
                    }));
    EXPECT_TRUE(fileSyncedBefore) << readFile(trace);
    // Here the path must be the container itself: syncing a file inside it would not count.
    const bool containerSyncedAfter = std::any_of(
        renamed, calls.end(), isSyncOf([&](const std::string& path) { return path == container; }));
    EXPECT_TRUE(containerSyncedAfter) << readFile(trace);
}

TEST_F(BridgeCommand, AsksEveryWidgetServiceToReload) {
    // The fixture only names this folder; the listeners need it to exist.
    std::filesystem::create_directory(runtimeDir);
    auto folder = platform::reloadSocketFolder(platform::UserDirectories{.runtimeDir = runtimeDir},
                                               WidgetConfig::appGroup);
    // Both listeners are bound before any run, so that a request finds them there. Two of them in
    // one folder show that a request goes to each and not just to the first one found.
    auto first = platform::ReloadRequestListener::bind(*folder);
    ASSERT_TRUE(first.has_value()) << first.error().description;
    auto second = platform::ReloadRequestListener::bind(*folder);
    ASSERT_TRUE(second.has_value()) << second.error().description;

    // The document lacks hostCount and is refused. This run comes first, so a request it wrongly
    // sent cannot be confused with that of the successful run.
    EXPECT_EQ(bridge(R"({"updatedAt":0,"reports":[]})").exitStatus, 65);
    // Absence can only be shown by waiting a while, so the wait is kept short; the waits for
    // requests that must come are far longer, to allow for a slow machine.
    EXPECT_EQ(first->receive(100ms), std::nullopt) << "a failed run requested a reload";

    EXPECT_EQ(bridge(document).exitStatus, 0);
    EXPECT_EQ(first->receive(5s), "OruQuota");
    EXPECT_EQ(second->receive(5s), "OruQuota");
}

}  // namespace
}  // namespace oru
