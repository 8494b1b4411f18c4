// The real program stopped from outside part-way through a conversion, and held to a file size
// limit: what is left on disk afterwards is what there was before, and a terminal is left clean.
#include "TestFiles.h"
#include "platform/Platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using genioconv::testing::EntriesIn;
using genioconv::testing::ReadWhole;

namespace {

// A survey large enough that its conversion takes a while and reports its progress often.
void WriteSurvey(const fs::path& path, int points) {
    std::ofstream out(path, std::ios::binary);
    out << "model \"Survey\"\n{\n  string 3d {\n    name \"pts\"\n    data {\n";
    for (int k = 0; k < points; ++k)
        out << "      " << 300000 + k % 5000 << ".125 " << 6200000 + k / 5000 << ".5 " << k % 300 << ".25\n";
    out << "    }\n  }\n}\n";
}

struct Child {
    pid_t Pid = -1;
    int Output = -1; // the terminal's other end, or the read end of standard error's pipe
};

// Starts genioconv with `arguments`, its standard error on a terminal of its own (a pseudo
// terminal) or on a pipe, and its file size limit at `sizeLimit` bytes when not 0.
Child Start(const std::vector<std::string>& arguments, bool terminal, rlim_t sizeLimit = 0) {
    std::vector<char*> argv;
    std::string program = GENIOCONV_CLI_EXE;
    argv.push_back(program.data());
    std::vector<std::string> words = arguments;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    Child child;
    int pipeEnds[2] = {-1, -1};
    if (terminal) {
        child.Pid = ::forkpty(&child.Output, nullptr, nullptr, nullptr);
    } else {
        if (::pipe(pipeEnds) != 0)
            return child;
        child.Pid = ::fork();
        child.Output = pipeEnds[0];
    }
    if (child.Pid == 0) {
        if (!terminal) {
            ::dup2(pipeEnds[1], STDERR_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        if (sizeLimit != 0) {
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (!terminal)
        ::close(pipeEnds[1]);
    return child;
}

// Reads what the child writes until `until` has appeared in it, or until its end.
std::string ReadUntil(int from, std::string& seen, const std::string& until) {
    char buffer[4096];
    while (until.empty() || seen.find(until) == std::string::npos) {
        pollfd wait{from, POLLIN, 0};
        if (::poll(&wait, 1, 60000) <= 0)
            break;
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
}

int WaitFor(const Child& child) {
    int status = 0;
    while (::waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

// Ctrl+C, a termination request or a closed terminal in the middle of a conversion: the program
// ends by that signal (a shell sees 130, 143 or 129), the old output stays as it was, nothing is
// left beside it, and the progress line it showed is wiped.
TEST(StoppedProgram, LeavesTheOldOutputNothingElseAndAWipedLine) {
    const fs::path folder = genioconv::testing::FreshFolder("stopped");
    WriteSurvey(folder / "survey.12da", 1'500'000);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        std::ofstream(folder / "survey.mos", std::ios::binary) << "the previous output";
        const Child child = Start({"-f", (folder / "survey.12da").string()}, true);
        ASSERT_GT(child.Pid, 0);
        std::string seen;
        ReadUntil(child.Output, seen, "%");
        ASSERT_NE(seen.find("converting"), std::string::npos) << seen;
        ::kill(child.Pid, signal);
        ReadUntil(child.Output, seen, "");
        ::close(child.Output);
        const int status = WaitFor(child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << "; " << seen;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K") << seen;
        EXPECT_EQ(ReadWhole(folder / "survey.mos"), "the previous output");
        EXPECT_EQ(EntriesIn(folder), 2u);
    }
    fs::remove_all(folder);
}

// Under a file size limit the output's writes fail as they would on a full disk: the program says
// so ("File too large") and exits 1, leaving nothing.
TEST(StoppedProgram, AFileSizeLimitIsAFailedWrite) {
    const fs::path folder = genioconv::testing::FreshFolder("size-limit");
    WriteSurvey(folder / "survey.12da", 200'000);
    const Child child = Start({"-o", (folder / "out.mos").string(), (folder / "survey.12da").string()}, false,
                              rlim_t{1} << 20);
    ASSERT_GT(child.Pid, 0);
    std::string err;
    ReadUntil(child.Output, err, "");
    ::close(child.Output);
    const int status = WaitFor(child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::remove_all(folder);
}

// Where an output cannot be made without a name, its temporary is remembered, and a stop removes
// it before the program ends by the signal.
TEST(StoppedProgram, RemovesTheTemporariesItRemembers) {
    const fs::path folder = genioconv::testing::FreshFolder("remembered");
    const fs::path kept = folder / "kept.tmp";
    const fs::path forgotten = folder / "forgotten.tmp";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        genioconv::platform::EndCleanlyWhenStopped();
        std::ofstream(kept) << "x";
        std::ofstream(forgotten) << "x";
        const int handle = genioconv::platform::RememberTemporary(kept.string());
        genioconv::platform::ForgetTemporary(genioconv::platform::RememberTemporary(forgotten.string()));
        if (handle < 0)
            ::_exit(2);
        ::raise(SIGTERM);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(forgotten));
    fs::remove_all(folder);
}

// The GENIO text or the plan is not for a terminal: standard output named as an output while it is
// one is refused before anything is converted.
TEST(StandardOutput, OnATerminalIsRefused) {
    const fs::path folder = genioconv::testing::FreshFolder("terminal");
    WriteSurvey(folder / "survey.12da", 10);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-o", "-", (folder / "survey.12da").string()},
          std::vector<std::string>{"--plot", "-", (folder / "survey.12da").string()}}) {
        SCOPED_TRACE(arguments[0]);
        const Child child = Start(arguments, true);
        ASSERT_GT(child.Pid, 0);
        std::string seen;
        ReadUntil(child.Output, seen, "");
        ::close(child.Output);
        const int status = WaitFor(child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << seen;
        EXPECT_NE(seen.find("standard output is a terminal"), std::string::npos) << seen;
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
    fs::remove_all(folder);
}
