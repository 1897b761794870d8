/*
 * Starts real game processes with `run --online` and judges them from outside, by exit status,
 * printed output and the JSON summary each writes at its end. OnlineRun launches its process in
 * the constructor, so two runs overlap simply by both being constructed, and Result later waits
 * for one and hands back its "online" part. Tests of shared rooms start a room server first, skip
 * when node is missing, and use sleeps or awaited output lines to fix who joins first. Each test's
 * TempDir is declared before the processes that write into it, so it is destroyed after them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using nlohmann::json;

// `citydrive run --online ...` in the background, its summary read when it is done.
class OnlineRun {
public:
    // The process is running once this returns. `dir` is kept by reference and must outlive the
    // object; `name` keeps the data folder, summary and log of runs sharing one folder apart, so
    // it must be unique in a test.
    OnlineRun(const TempDir& dir, const std::string& name, std::vector<std::string> args) : dir_(dir), name_(name) {
        std::vector<std::string> argv = {
            GameBinary().string(), "run", "--online", "--data-dir", (dir / ("data-" + name)).string(), "--summary",
            Summary().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        process_ = std::make_unique<ChildProcess>(argv, dir / (name + ".log"));
    }
    std::filesystem::path Summary() const { return dir_ / (name_ + ".json"); }
    ChildProcess& process() { return *process_; }
    // The summary's "online" part once the run ended with 0; a failure otherwise.
    json Result(double seconds) {
        // An EXPECT rather than an ASSERT, because gtest's ASSERT macros return without a value
        // and cannot be used in a function returning json. On failure the empty object is
        // returned, as there may be no summary to parse.
        auto rc = process_->Wait(seconds);
        EXPECT_EQ(rc, std::optional<int>(0)) << name_ << ":\n" << process_->Output();
        if (rc != 0) return json::object();
        return json::parse(ReadFile(Summary()))["online"];
    }

private:
    const TempDir& dir_;
    std::string name_;
    std::unique_ptr<ChildProcess> process_;
};

// The time limit keeps a server that accepts but does not answer from hanging the test.
std::string Stats(int port) {
    return RunShell("curl -s --max-time 5 http://127.0.0.1:" + std::to_string(port) + "/stats").output;
}

// A macro and not a function: GTEST_SKIP returns from the function it stands in, so inside a
// helper it would leave only the helper and the test would go on.
#define REQUIRE_NODE()                                                   \
    if (!NodeAvailable())                                                \
    GTEST_SKIP() << "node is not installed: the room server cannot run " \
                    "(scripts/install-deps.sh)"

TEST(OnlineRun, InProcessTheLonePlayerIsMasterAndTakesTheBonusMoneyAgainAndAgain) {
    TempDir dir;
    OnlineRun run(dir, "alone", {"--seconds", "120", "--quiet"});
    json online = run.Result(120);
    EXPECT_EQ(online["server"], "in-process");
    EXPECT_TRUE(online["master"].get<bool>());
    EXPECT_EQ(online["playersSeen"], 1);
    EXPECT_GE(online["bonusPickups"].get<int>(), 1);
    // With three pick-ups, moneyEarned has to be 1500 and the summary's money, checked below,
    // 1600.
    EXPECT_EQ(online["moneyEarned"].get<int>(), 500 * online["bonusPickups"].get<int>());
    EXPECT_EQ(online["bonusMoneyAtOnce"], 1);
    json summary = json::parse(ReadFile(run.Summary()));
    EXPECT_EQ(summary["money"].get<int>(), 100 + online["moneyEarned"].get<int>()) << "every pick-up was paid and kept";
    EXPECT_EQ(summary["activeScene"], "City_Online");
    EXPECT_THAT(summary["scenesLoaded"].get<std::vector<std::string>>(),
                ::testing::ElementsAre("0_Startup", "1_Menu", "Garage", "City_Online"));
}

TEST(OnlineRun, BadOrUnreachableServersFailWithOneClearLine) {
    TempDir dir;
    GameRun unreachable = RunGame("run --online --quiet --seconds 10 --data-dir " + dir.path().string() +
                                  " --server ws://127.0.0.1:" + std::to_string(FreeLoopbackPort()));
    EXPECT_EQ(unreachable.exitCode, 1);
    // MatchesRegex has to match the whole output, so a second line before or after the message
    // fails the test too.
    EXPECT_THAT(
        unreachable.output,
        ::testing::MatchesRegex("online: cannot reach the room server at ws://127\\.0\\.0\\.1:[0-9]+: [^\n]+\n"));
    GameRun scheme = RunGame("run --online --frames 1 --server http://x --data-dir " + dir.path().string());
    EXPECT_EQ(scheme.exitCode, 2);
    EXPECT_THAT(scheme.output, ::testing::HasSubstr("not a room server address"));
    EXPECT_NE(RunGame("run --room bar --frames 1 --data-dir " + dir.path().string()).exitCode, 0)
        << "--room belongs to --online";
}

TEST(OnlineRun, TwoProcessesShareARoomSeeEachOthersCarsAndOneBonusMoney) {
    REQUIRE_NODE();
    TempDir dir;
    RoomServerProcess server(dir.path());
    ASSERT_TRUE(server.started()) << server.process().Output();
    OnlineRun a(dir, "a", {"--server", server.url(), "--room", "bar", "--seconds", "25", "--quiet"});
    // The head start puts `a` in the room first; of its 25 seconds about 23 are left to overlap
    // with `b`.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    OnlineRun b(dir, "b", {"--server", server.url(), "--room", "bar", "--seconds", "25", "--quiet"});
    json ra = a.Result(60), rb = b.Result(60);
    for (json* r : {&ra, &rb}) {
        EXPECT_EQ((*r)["room"], "bar");
        EXPECT_GE((*r)["playersSeen"].get<int>(), 2);
        EXPECT_TRUE((*r)["sawOtherCars"].get<bool>());
        EXPECT_EQ((*r)["bonusMoneyAtOnce"], 1) << "one bonus money in the room";
    }
    // Comparing the two flags for inequality fails both when neither run is master and when both
    // are.
    EXPECT_NE(ra["master"].get<bool>(), rb["master"].get<bool>()) << "exactly one master " << ra << rb;
    EXPECT_GE(ra["moneyEarned"].get<int>() + rb["moneyEarned"].get<int>(), 500);
}

TEST(OnlineRun, KillingTheMastersProcessHandsTheRoleOverAndTheMoneyStaysCollectable) {
    REQUIRE_NODE();
    TempDir dir;
    RoomServerProcess server(dir.path());
    ASSERT_TRUE(server.started()) << server.process().Output();
    OnlineRun master(dir, "master", {"--server", server.url(), "--room", "k", "--seconds", "60"});
    // The second run starts only once the first is in as player 1, so the process killed below is
    // the one that joined first.
    ASSERT_TRUE(master.process().WaitForOutput("joined room 'k' as player 1", 30)) << master.process().Output();
    OnlineRun other(dir, "other", {"--server", server.url(), "--room", "k", "--seconds", "40"});
    ASSERT_TRUE(other.process().WaitForOutput("joined room 'k' as player 2", 30)) << other.process().Output();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    // SIGKILL cannot be caught, so the client gets no chance to leave the room in an orderly way.
    master.process().Signal(SIGKILL);
    master.process().Wait(10);

    json r = other.Result(90);
    EXPECT_TRUE(r["masterAtExit"].get<bool>()) << r;
    EXPECT_GE(r["masterChanges"].get<int>(), 1);
    double since = r["masterSince"].get<double>();
    int afterHandover = 0;
    // Counts only money taken after this run became master: with masterSince 9.5 and pick-ups at
    // 4.0 and 12.0 the result is 1.
    for (double t : r["pickupTimes"]) afterHandover += t > since;
    EXPECT_GE(afterHandover, 1) << "the money was still there to take as the new master: " << r;
    EXPECT_EQ(r["bonusMoneyAtOnce"], 1);
}

// Two players in room "lost" on a server of a fixed port, both in and seeing each other's cars;
// then the server is killed.
struct TwoInARoomAndTheServerKilled {
    TempDir dir;
    // Declared after `dir` and before `server`, whose initializer uses both; members are
    // initialized in the order of declaration. The port is kept so that a later server can come up
    // at the address the clients already know.
    int port = FreeLoopbackPort();
    std::unique_ptr<RoomServerProcess> server =
        std::make_unique<RoomServerProcess>(dir.path(), std::vector<std::string>{}, port);
    std::unique_ptr<OnlineRun> a, b;

    // Returns void so that ASSERT can be used. A failed ASSERT leaves only this function, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Start(const std::string& seconds) {
        ASSERT_TRUE(server->started()) << server->process().Output();
        std::string url = server->url();
        a = std::make_unique<OnlineRun>(
            dir, "a", std::vector<std::string>{"--server", url, "--room", "lost", "--seconds", seconds});
        ASSERT_TRUE(a->process().WaitForOutput("joined room 'lost' as player 1", 30)) << a->process().Output();
        b = std::make_unique<OnlineRun>(
            dir, "b", std::vector<std::string>{"--server", url, "--room", "lost", "--seconds", seconds});
        ASSERT_TRUE(b->process().WaitForOutput("joined room 'lost' as player 2", 30)) << b->process().Output();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        server->process().Signal(SIGKILL);
        server->process().Wait(10);
    }
};

TEST(OnlineRun, AServerKilledAndStartedAgainWithinFiveSecondsHasBothPlayersBackInTheRoom) {
    REQUIRE_NODE();
    TwoInARoomAndTheServerKilled t;
    ASSERT_NO_FATAL_FAILURE(t.Start("40"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The new server is constructed before the old object is destroyed; they can share the port
    // because Start has already killed the old process.
    t.server = std::make_unique<RoomServerProcess>(t.dir.path(), std::vector<std::string>{}, t.port);
    ASSERT_TRUE(t.server->started()) << t.server->process().Output();
    for (OnlineRun* run : {t.a.get(), t.b.get()}) {
        json r = run->Result(90);
        // Exactly one loss and one rejoin: a client that drops out repeatedly before settling
        // fails here.
        EXPECT_EQ(r["connectionLost"], 1) << r;
        EXPECT_EQ(r["rejoined"], 1) << r;
        EXPECT_EQ(r["room"], "lost");
        EXPECT_EQ(r["playersSeenAfterRejoin"], 2) << "they see each other again: " << r;
        EXPECT_TRUE(r["sawOtherCarsAfterRejoin"].get<bool>()) << r;
        EXPECT_THAT(run->process().Output(), ::testing::HasSubstr("Connecting to server"));
    }
}

TEST(OnlineRun, AServerKilledForGoodEndsBothRunsWithOneLineNamingIt) {
    REQUIRE_NODE();
    TwoInARoomAndTheServerKilled t;
    ASSERT_NO_FATAL_FAILURE(t.Start("120"));
    std::string url = t.server->url();
    for (OnlineRun* run : {t.a.get(), t.b.get()}) {
        // The wait is half of the 120 seconds asked for, so a run that merely plays out its time
        // without a server fails. Result is not used because it expects status 0.
        auto rc = run->process().Wait(60);
        EXPECT_EQ(rc, std::optional<int>(1)) << run->process().Output();
        std::string out = run->process().Output();
        auto at = out.rfind("online: ");
        ASSERT_NE(at, std::string::npos) << out;
        // Takes everything from the last "online: " to the end of the output, so the single
        // newline counted below also shows that nothing is printed after the message.
        std::string line = out.substr(at);
        EXPECT_THAT(line, ::testing::StartsWith("online: lost the connection to the room server at " + url + ": "))
            << out;
        EXPECT_THAT(line, ::testing::HasSubstr("the room 'lost' could not be rejoined within 20 s"));
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line: " << line;
    }
}

TEST(OnlineRun, TwoServerProcessesOnOneRedisLetAClientOfOneJoinARoomOnTheOther) {
    REQUIRE_NODE();
    if (!RedisAvailable()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh)";
    TempDir dir;
    RedisProcess redis(dir.path());
    ASSERT_TRUE(redis.started());
    int portA = FreeLoopbackPort(), portB = FreeLoopbackPort();
    RoomServerProcess a(dir.path(), {"--redis", redis.url()}, portA);
    RoomServerProcess b(dir.path(), {"--redis", redis.url()}, portB);
    ASSERT_TRUE(a.started() && b.started()) << a.process().Output() << b.process().Output();

    // The room is opened through B first, then asked for through A. The statistics are read about
    // 9 seconds in, while both runs, of 20 and 12 seconds, should still be playing.
    OnlineRun onB(dir, "on-b", {"--server", b.url(), "--room", "scale", "--seconds", "20", "--quiet"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    OnlineRun viaA(dir, "via-a", {"--server", a.url(), "--room", "scale", "--seconds", "12", "--quiet"});
    std::this_thread::sleep_for(std::chrono::seconds(6));
    json statsA = json::parse(Stats(portA), nullptr, false), statsB = json::parse(Stats(portB), nullptr, false);
    // The default of -1 keeps a reply that lacks the key from passing as the expected 0 rooms.
    EXPECT_EQ(statsA.value("rooms", -1), 0) << "the room lives on B: " << statsA;
    EXPECT_EQ(statsB.value("rooms", -1), 1) << statsB;
    EXPECT_EQ(statsB.value("clients", -1), 2) << "both clients are connected to B";

    json ra = viaA.Result(60), rb = onB.Result(60);
    EXPECT_EQ(ra["room"], "scale");
    EXPECT_EQ(rb["room"], "scale");
    EXPECT_EQ(ra["playersSeen"], 2);
    EXPECT_EQ(rb["playersSeen"], 2);
    EXPECT_TRUE(ra["sawOtherCars"].get<bool>());
}

}  // namespace
}  // namespace cd::test
