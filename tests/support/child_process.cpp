/*
 * Runs helper programs for tests as child processes, each with its output in a log file. Readiness
 * is learnt by polling that log for a known line, and the end by polling waitpid. The system hands
 * out a child's exit status once only, so status_ keeps it and also stops further signals. The
 * room server and Redis wrappers build on this: they start the program, wait for its ready line,
 * and report the result through started().
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/test_support.h"

namespace cd::test {

// The pointers in args point into the strings of argv, so argv must stay alive and unchanged until
// execvp has run.
ChildProcess::ChildProcess(std::vector<std::string> argv, std::filesystem::path log) : log_(std::move(log)) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        // Its own process group, so that a shell script and what it starts go together.
        setpgid(0, 0);
        execvp(args[0], args.data());
        // Reached only when execvp failed. 127 is the shell's code for a command not found, and
        // _exit skips the exit handlers and stdio buffers copied from the test program.
        _exit(127);
    }
    // Parent and child both set the group, so it exists whichever of them runs first. Signal()
    // depends on it.
    setpgid(pid_, pid_);
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        Signal(SIGKILL);
        Wait(10);
    }
}

std::string ChildProcess::Output() const {
    try {
        // The child creates the log after the fork, so an early read may find no file; that counts
        // as no output yet.
        return ReadFile(log_);
    } catch (...) {
        return {};
    }
}

bool ChildProcess::WaitForOutput(const std::string& text, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Output().find(text) != std::string::npos) return true;
        // The text may have been written between the read above and the exit, so the log is read
        // once more.
        if (Wait(0)) return Output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void ChildProcess::Signal(int sig) {
    // The negative pid addresses the whole process group. After reaping, the system may reuse the
    // number, hence the check of status_.
    if (!status_ && pid_ > 0) kill(-pid_, sig);
}

std::optional<int> ChildProcess::Wait(double seconds) {
    if (status_) return status_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        // With zero seconds the child is polled once, without a sleep.
        if (seconds <= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

static bool OnPath(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool NodeAvailable() { return OnPath("node"); }
bool RedisAvailable() { return OnPath("redis-server"); }

int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

RoomServerProcess::RoomServerProcess(const std::filesystem::path& dir, std::vector<std::string> args, int port) {
    std::filesystem::path script = SourceResourcesDir().parent_path() / "scripts" / "room-server.sh";
    std::vector<std::string> argv = {"bash", script.string(), "--port", std::to_string(port)};
    argv.insert(argv.end(), args.begin(), args.end());
    static int n = 0;
    // The log is truncated when opened, so the counter gives each server of this program its own
    // file.
    process_ = std::make_unique<ChildProcess>(argv, dir / ("room-server-" + std::to_string(++n) + ".log"));
    if (!process_->WaitForOutput("listening on ws://", 60)) return;
    std::smatch m;
    std::string out = process_->Output();
    // The port comes from the log, not from the argument, which may be 0. A line ending in
    // ":40123" gives 40123; without a match port_ stays 0 and started() is false.
    if (std::regex_search(out, m, std::regex(R"(listening on ws://[0-9.]+:([0-9]+))"))) port_ = std::stoi(m[1]);
}

RoomServerProcess::~RoomServerProcess() {
    // A server still running after these ten seconds is killed by the ChildProcess destructor.
    process_->Signal(SIGTERM);
    process_->Wait(10);
}

RedisProcess::RedisProcess(const std::filesystem::path& dir) {
    port_ = FreeLoopbackPort();
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "",
                                 "--appendonly", "no", "--dir", dir.string()},
        dir / "redis.log");
    started_ = process_->WaitForOutput("Ready to accept connections", 20);
}

}  // namespace cd::test
