#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cd::test {

// A program run in the background, its standard output and error going to a file. Killed
// (SIGKILL) and reaped on destruction if it still runs.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> argv, std::filesystem::path log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    std::string Output() const;
    // Waits until the output holds the text; false when the process ended or time ran out first.
    bool WaitForOutput(const std::string& text, double seconds);
    void Signal(int sig);
    // The exit code (128 + n when killed by signal n); nothing when it still runs after the time.
    std::optional<int> Wait(double seconds);

private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
    std::optional<int> status_;
};

// The node program the room server needs, or nothing (the tests that need it then skip).
bool NodeAvailable();
bool RedisAvailable();
// A free TCP port on 127.0.0.1 right now.
int FreeLoopbackPort();

// The room server (scripts/room-server.sh) on a free loopback port, stopped with SIGTERM.
class RoomServerProcess {
public:
    // Extra arguments go to the server (--redis URL with a fixed port, ...).
    explicit RoomServerProcess(const std::filesystem::path& dir, std::vector<std::string> args = {}, int port = 0);
    ~RoomServerProcess();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }
    ChildProcess& process() { return *process_; }

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

// redis-server on a free loopback port, without persistence.
class RedisProcess {
public:
    explicit RedisProcess(const std::filesystem::path& dir);
    bool started() const { return started_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace cd::test
