/*
 * Exercises the bundle and content commands end to end: a folder is packed into a bundle, served
 * over HTTP by a second game process, then downloaded, cached and listed by a third. ServeProcess
 * owns the background server, and its port has to be read from its output before a client can be
 * pointed at it. Its standard output and error go to separate files in the test's TempDir, the
 * first giving the port and the second the request log. Commands that end by themselves go through
 * RunGame.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace cd::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using Result = GameRun;

// `citydrive content serve` in the background, its output in files.
class ServeProcess {
public:
    // Port 0 asks the system for a free port, so tests running side by side do not collide; Port()
    // then finds out which one it was. A failed spawn leaves pid_ at -1, which Port() and the
    // destructor both check.
    ServeProcess(const fs::path& folder, const fs::path& logs) : out_(logs / "serve.out"), err_(logs / "serve.err") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {GameBinary().string(), "content", "serve", folder.string(), "--port", "0"};
        std::vector<char*> argv;
        // argv points into the strings of args, so the loop must take references, and args must
        // neither change nor go away before the spawn. The closing null pointer is how the new
        // process finds the end of the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServeProcess() {
        // Ends a server that a failed assertion left running. The check matters because kill with
        // a pid of -1 signals every process the user may signal, and Stop leaves -1 behind.
        if (pid_ > 0) Stop(SIGKILL);
    }

    // The port from the first line of output; 0 when it never came.
    int Port() {
        std::regex line(R"(on http://127\.0\.0\.1:(\d+)/)");
        // 500 tries 10 milliseconds apart wait about five seconds. The output file may not exist
        // yet or may hold only part of the line, so it is read afresh on each try.
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            std::smatch m;
            std::string out = fs::exists(out_) ? ReadFile(out_) : "";
            if (std::regex_search(out, m, line)) return std::stoi(m[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    // The exit status after the signal, or -1 when it did not end by itself.
    int Stop(int signal) {
        // Waiting after the signal blocks until the process is gone and reaps it, so no zombie is
        // left and its log is complete. A server killed by the signal itself did not exit, so
        // SIGKILL gives -1, while a handler that shuts down in order gives the server's own
        // status.
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const { return ReadFile(err_); }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
};

TEST(ContentCommands, PackServeAndLoadABundleThroughTheGame) {
    TempDir dir;
    WriteFile(dir / "src" / "b.txt", "bee");
    WriteFile(dir / "src" / "a" / "c.json", "{}");
    // What the server holds: VERSION/PLATFORM/NAME, for a game whose content version is 4.
    Result pack =
        RunGame("bundle pack " + (dir / "src").string() + " " + (dir / "site" / "4" / "Android" / "town").string());
    ASSERT_EQ(pack.exitCode, 0) << pack.output;
    EXPECT_THAT(pack.output, HasSubstr("packed 2 entries"));
    WriteFile(dir / "resources" / "AssetBundleConfig.json", R"({"kind": "AssetBundleConfig", "version": 4})");
    WriteFile(dir / "outside.txt", "not to be served");
    // The link sits inside the served folder but its target is outside, so checking the text of
    // the request path alone would not catch it.
    fs::create_symlink(dir / "outside.txt", dir / "site" / "escape");

    ServeProcess serve(dir / "site", dir.path());
    int port = serve.Port();
    ASSERT_NE(port, 0) << serve.Log();
    std::string server = "http://127.0.0.1:" + std::to_string(port) + "/";

    Result load = RunGame("content load town --server " + server + " --data-dir " + (dir / "data").string() +
                          " --resources " + (dir / "resources").string());
    ASSERT_EQ(load.exitCode, 0) << load.output;
    EXPECT_THAT(load.output, HasSubstr("bundle town: 2 entries"));
    EXPECT_THAT(load.output, HasSubstr("a/c.json"));
    // The cache is laid out by version and name without the platform, and the copy must match the
    // served file byte for byte.
    EXPECT_EQ(ReadFile(dir / "data" / "AssetBundles" / "4" / "town"),
              ReadFile(dir / "site" / "4" / "Android" / "town"));

    httplib::Client client("127.0.0.1", port);
    EXPECT_EQ(client.Get("/4/Android/missing")->status, 404);
    EXPECT_EQ(client.Get("/escape")->status, 403) << "a link must not lead out of the served folder";
    // From site/4 two steps up lead to the folder holding outside.txt, a file that does exist, so
    // a 404 would not prove the path was refused. The next request takes three steps up from
    // site/4/Android with the dots written as %2e, which shows that the check also holds for
    // encoded dots.
    EXPECT_EQ(client.Get("/4/../../outside.txt")->status, 400);
    EXPECT_EQ(client.Get("/4/Android/%2e%2e/%2e%2e/%2e%2e/outside.txt")->status, 400);

    // Stopping the server here serves two purposes: the log is finished before it is read, and the
    // load below has nothing to connect to.
    EXPECT_EQ(serve.Stop(SIGTERM), 0) << "SIGTERM ends it cleanly";
    std::string log = serve.Log();
    EXPECT_THAT(log, HasSubstr("GET /4/Android/town -> 200"));
    EXPECT_THAT(log, HasSubstr("GET /escape -> 403"));
    EXPECT_THAT(log, HasSubstr("stopped (SIGTERM)"));

    // The same command with the same address as before, so only the copy in the data folder can
    // make it succeed.
    Result offline = RunGame("content load town --server " + server + " --data-dir " + (dir / "data").string() +
                             " --resources " + (dir / "resources").string());
    EXPECT_EQ(offline.exitCode, 0) << "cached: no server needed\n" << offline.output;
}

TEST(ContentCommands, TheShippedBundleLoadsWithNoServer) {
    TempDir dir;
    Result load = RunGame("content load city_extras --data-dir " + (dir / "data").string());
    EXPECT_EQ(load.exitCode, 0) << load.output;
    EXPECT_THAT(load.output, HasSubstr("signs/billboards.json"));
}

TEST(ContentCommands, ServeRefusesATakenPortAndEndsCleanlyOnSigint) {
    TempDir dir;
    fs::create_directories(dir / "site");
    ServeProcess serve(dir / "site", dir.path());
    int port = serve.Port();
    ASSERT_NE(port, 0) << serve.Log();
    // RunGame returns only when the command ends, so this also shows that the second server gives
    // up by itself.
    Result taken = RunGame("content serve " + (dir / "site").string() + " --port " + std::to_string(port));
    EXPECT_NE(taken.exitCode, 0) << "a second server on a taken port must not start";
    EXPECT_THAT(taken.output, HasSubstr("cannot listen"));
    EXPECT_EQ(serve.Stop(SIGINT), 0);
    EXPECT_THAT(serve.Log(), HasSubstr("stopped (SIGINT)"));
}

TEST(ContentCommands, RefuseBadArguments) {
    TempDir dir;
    fs::create_directories(dir / "empty");
    Result emptyPack = RunGame("bundle pack " + (dir / "empty").string() + " " + (dir / "x").string());
    EXPECT_NE(emptyPack.exitCode, 0);
    EXPECT_THAT(emptyPack.output, HasSubstr("nothing to pack"));
    EXPECT_NE(RunGame("bundle pack " + (dir / "missing").string() + " " + (dir / "x").string()).exitCode, 0);
    EXPECT_NE(RunGame("content serve " + (dir / "missing").string()).exitCode, 0);
    // The name becomes part of a path in the data folder, as the cached copy above shows, so
    // "../x" would point outside its version folder.
    Result badName = RunGame("content load ../x --data-dir " + (dir / "data").string());
    EXPECT_NE(badName.exitCode, 0);
    EXPECT_THAT(badName.output, HasSubstr("is not a plain file name"));
    // Nothing normally listens on port 1, so the download fails at once, and the new data folder
    // has no cached copy to fall back on.
    Result gone = RunGame("content load nope --server http://127.0.0.1:1/ --data-dir " + (dir / "data").string());
    EXPECT_NE(gone.exitCode, 0);
    EXPECT_THAT(gone.output, HasSubstr("Can't download ab [nope]"));
}

}  // namespace
}  // namespace cd::test
