/*
 * Runs downloads against a loopback server and checks the resulting file, the progress, the error
 * text and that no temporary file stays. The fixture's routes serve a whole body, error pages, a
 * cut connection, a body of unknown length, a held body and a redirect to a file URL. Tests start
 * a download and step the engine until the state they want is reached; the gate lets them look at
 * a transfer while it is still half done. The last tests use servers of their own, one for TLS and
 * one for the shared client's end with its engine.
 */
#include "platform/io/http_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// Repeatable letters whose pattern shifts by one every 251 bytes, so lost or misplaced pieces tend
// to show up in a comparison. Index 1 gives 7, 'h'; index 251 gives (1757 + 1) % 26 = 16, 'q',
// where the plain step of 7 would give 'p'.
std::string Body(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

// Everything in the folder but the named file: a download must leave no temporary file behind.
std::vector<std::string> Leftovers(const fs::path& dir, const std::string& except = "") {
    // With the default empty exception every entry is listed, since no entry has an empty name.
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != except) out.push_back(e.path().filename().string());
    return out;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        body_ = Body(300 * 1000);
        auto& s = server_.server();
        // An idle kept-alive connection holds a server thread for at most a second, which keeps
        // stopping the server short.
        s.set_keep_alive_timeout(1);
        s.Get("/bundle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "application/octet-stream");
        });
        s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            // The status comes from the path, so /status/404 answers 404. The route pattern admits
            // digits alone.
            res.status = std::atoi(req.matches[1].str().c_str());
            res.set_content("an error page that must not land in the file", "text/plain");
        });
        // Announces the whole length, sends half, then drops the connection.
        s.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call, at offset 0, sends 150000 of 300000
                                         // bytes. The next comes with offset 150000, and returning
                                         // false there makes the server give up the response.
                                         if (offset >= body_.size() / 2) return false;
                                         return sink.write(body_.data(), body_.size() / 2);
                                     });
        });
        // No length announced.
        s.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 // The first call sends the whole body in two parts,
                                                 // 1000 bytes and the rest, then done() ends the
                                                 // chunked response.
                                                 if (offset == 0) {
                                                     sink.write(body_.data(), 1000);
                                                     // Hold the rest back until the test has seen a frame with the
                                                     // length unknown.
                                                     if (!gate_.Wait()) return false;
                                                     sink.write(body_.data() + 1000, body_.size() - 1000);
                                                 }
                                                 sink.done();
                                                 return true;
                                             });
        });
        // A third of the body, then nothing until the test opens the gate (or the client leaves).
        s.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // Sends 100000 of the 300000 bytes. The next call starts
                                         // at offset 100000 and waits for the gate.
                                         if (offset == 0) return sink.write(body_.data(), body_.size() / 3);
                                         // Short waits instead of one long one, so the handler
                                         // soon notices a client that has left or a test that is
                                         // ending.
                                         while (!gate_.Wait(std::chrono::milliseconds(10)))
                                             if (!sink.is_writable() || released_) return false;
                                         return sink.write(body_.data() + offset, length);
                                     });
        });
        s.Get("/to-file",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        server_.Start();
    }
    // Lets go of handlers that still wait, before the members are destroyed: /held looks at
    // released_, while /chunked sits in the gate's Wait and needs it opened. Otherwise stopping
    // the server could hang on them.
    void TearDown() override {
        released_ = true;
        gate_.Open();
        Log::SetConsoleEnabled(true);
    }

    // Steps the engine until the request is done. Running out of time is recorded as a failure but
    // does not stop the test, so the request returned may then be unfinished.
    std::shared_ptr<HttpRequest> DownloadAndWait(HttpClient& client, const std::string& url, const fs::path& path) {
        auto request = client.Download(url, path);
        EXPECT_TRUE(StepUntil(engine_, [&] { return request->isDone(); })) << url;
        return request;
    }

    Engine engine_;
    TempDir dir_;
    // Before the server: its handlers use them until it has stopped.
    std::string body_;
    // Opened by a test to let /held and /chunked send the rest of the body.
    Gate gate_;
    // Atomic because the test's thread sets it while server threads read it.
    std::atomic<bool> released_{false};
    // Declared last so that it is destroyed first, while everything its handlers use still exists.
    LoopbackServer server_;
};

TEST_F(HttpClientTest, StreamsTheBodyIntoTheFileAndCompletesOnceOnTheMainThread) {
    HttpClient client;
    auto request = client.Download(server_.Url("/bundle"), dir_ / "x");
    int completions = 0;
    request->OnCompleted([&](AsyncOperation& op) {
        ++completions;
        EXPECT_EQ(engine_.phase(), FramePhase::Completions);
        EXPECT_EQ(op.error(), "");
    });
    // No frame has run yet, so a request that has started cannot have completed.
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(StepUntil(engine_, [&] { return completions > 0; }));
    // A few more frames give a wrongly repeated completion the chance to show.
    engine_.RunFrames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->statusCode(), 200);
    EXPECT_EQ(request->contentLength(), static_cast<int64_t>(body_.size()));
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(ReadFile(dir_ / "x"), body_);
    EXPECT_TRUE(Leftovers(dir_.path(), "x").empty());
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(HttpClientTest, ProgressIsTheShareOfTheAnnouncedLengthAndTheTargetAppearsOnlyWhenComplete) {
    HttpClient client;
    auto request = client.Download(server_.Url("/held"), dir_ / "x");
    EXPECT_EQ(request->progress(), 0.0f);
    // Waits for exactly 100000 bytes, all that /held sends before the gate opens, so the checks
    // below see a transfer standing still at a third.
    ASSERT_TRUE(StepUntil(engine_, [&] { return request->bytesReceived() == int64_t(body_.size() / 3); }));
    EXPECT_FLOAT_EQ(request->progress(), float(double(body_.size() / 3) / double(body_.size())));
    EXPECT_FALSE(fs::exists(dir_ / "x")) << "a half-done download must never look cached";
    EXPECT_EQ(Leftovers(dir_.path()).size(), 1u) << "the body goes to one temporary file beside the target";
    gate_.Open();
    ASSERT_TRUE(StepUntil(engine_, [&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(ReadFile(dir_ / "x"), body_);
}

TEST_F(HttpClientTest, ProgressStaysZeroWhileTheLengthIsUnknown) {
    HttpClient client;
    auto request = client.Download(server_.Url("/chunked"), dir_ / "x");
    // The handler holds after 1000 bytes, so this count is stable while the length is checked.
    ASSERT_TRUE(StepUntil(engine_, [&] { return request->bytesReceived() == 1000; }));
    // -1 stands for a length that was not announced; progress then has nothing to divide by and
    // stays at 0.
    EXPECT_EQ(request->contentLength(), -1);
    EXPECT_EQ(request->progress(), 0.0f);
    gate_.Open();
    ASSERT_TRUE(StepUntil(engine_, [&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(ReadFile(dir_ / "x"), body_);
}

TEST_F(HttpClientTest, FailuresLeaveNoFileAndAnEarlierFileUntouched) {
    struct Case {
        std::string path;
        std::string error;  // a fragment of the error text
    };
    const Case cases[] = {
        {"/status/404", "HTTP 404 Not Found"},
        {"/status/500", "HTTP 500 Internal Server Error"},
        {"/cut", "transfer closed"},
        {"/to-file", "file"},  // a server must not redirect the game into its own disk
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Written afresh for each case, so a case that damages the file cannot affect the next
        // one.
        WriteFile(dir_ / "x", "old");
        auto request = DownloadAndWait(client, server_.Url(c.path), dir_ / "x");
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
        EXPECT_EQ(ReadFile(dir_ / "x"), "old");
        EXPECT_TRUE(Leftovers(dir_.path(), "x").empty());
    }
    // Here no server answers at all, so the failure comes from the connection and not from a
    // status.
    auto refused = DownloadAndWait(client, "http://127.0.0.1:1/nothing-listens-here", dir_ / "y");
    EXPECT_NE(refused->error(), "");
    EXPECT_FALSE(fs::exists(dir_ / "y"));
    // The target's folder does not exist, so no temporary file can be made beside it. The request
    // must be done on return, before the engine steps.
    auto noFolder = client.Download(server_.Url("/bundle"), dir_ / "missing" / "x");
    EXPECT_TRUE(noFolder->isDone()) << "a download that cannot start completes with the reason";
    EXPECT_NE(noFolder->error().find("cannot create a file in"), std::string::npos) << noFolder->error();
}

TEST_F(HttpClientTest, FileUrlsWork) {
    WriteFile(dir_ / "source", body_);
    HttpClient client;
    // A file URL asked for by the caller is allowed, unlike the redirect to one in /to-file.
    auto request = DownloadAndWait(client, "file://" + (dir_ / "source").string(), dir_ / "copy");
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(ReadFile(dir_ / "copy"), body_);
    // A missing source must give an error and not an empty target file.
    auto missing = DownloadAndWait(client, "file://" + (dir_ / "nope").string(), dir_ / "copy2");
    EXPECT_NE(missing->error(), "");
    EXPECT_FALSE(fs::exists(dir_ / "copy2"));
}

TEST_F(HttpClientTest, AFailedWriteAbortsTheTransfer) {
    // The process may write no file bigger than 64 KiB: writes past it fail as on a full disk.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ kills the process. Ignored, it lets the write fail with EFBIG, whose text
    // is the "File too large" expected below.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers the soft limit alone; with the hard limit kept, the old value can be set again
    // without privileges. The 300000-byte body is well past 65536.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    HttpClient client;
    auto request = DownloadAndWait(client, server_.Url("/bundle"), dir_ / "x");
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves lead to output.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_NE(request->error().find("cannot write"), std::string::npos) << request->error();
    EXPECT_NE(request->error().find("File too large"), std::string::npos) << request->error();
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_TRUE(Leftovers(dir_.path()).empty());
}

TEST_F(HttpClientTest, CancelStopsTheTransferAndRemovesItsFile) {
    HttpClient client;
    auto request = client.Download(server_.Url("/held"), dir_ / "x");
    std::string seen = "not called";
    request->OnCompleted([&](AsyncOperation& op) { seen = op.error(); });
    // Waits for some data, so the cancel hits a running transfer that already has a temporary
    // file.
    ASSERT_TRUE(StepUntil(engine_, [&] { return request->bytesReceived() > 0; }));
    request->Cancel();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(client.activeCount(), 0u);
    // Cancel makes the request done at once, but completion callbacks run in the engine's
    // Completions phase, so one frame is needed before looking at seen.
    engine_.Step();
    EXPECT_EQ(seen, "the download was cancelled");
    EXPECT_TRUE(Leftovers(dir_.path()).empty());
    request->Cancel();  // once done, nothing
}

TEST_F(HttpClientTest, AStalledTransferIsGivenUpAfterTheSetTime) {
    HttpClient client(HttpOptions{.stallSeconds = 0.2});
    auto request = client.Download(server_.Url("/held"), dir_ / "x");
    ASSERT_TRUE(StepUntil(
        engine_, [&] { return request->isDone(); }, 5.0));
    // The text quotes the configured time, so it has to change together with stallSeconds above.
    EXPECT_EQ(request->error(), "the transfer stalled: nothing arrived for 0.2 s");
    EXPECT_GT(request->bytesReceived(), 0) << "it stalled after a good start";
    EXPECT_TRUE(Leftovers(dir_.path()).empty());
}

TEST_F(HttpClientTest, HttpsVerifiesTheServerCertificate) {
    ASSERT_EQ(std::system("command -v openssl >/dev/null 2>&1"), 0)
        << "the openssl tool makes the certificate: scripts/install-deps.sh";
    // Makes a self-signed certificate: its name matches the address, but no authority the client
    // knows vouches for it, so verification has to fail. -nodes leaves the key without a
    // passphrase, so the server can load it unattended.
    std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj "
        "/CN=127.0.0.1 -keyout " +
        (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    httplib::SSLServer tls((dir_ / "cert.pem").c_str(), (dir_ / "key.pem").c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    // Binding apart from listening gives the port number before the thread starts, and the system
    // picks a free one.
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HttpClient client;
    auto request = DownloadAndWait(client, "https://127.0.0.1:" + std::to_string(port) + "/x", dir_ / "x");
    // Stopping makes listen_after_bind return so the thread can be joined; destroying a thread
    // that is still joinable would end the process.
    tls.stop();
    thread.join();
    EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

// Outside the fixture: this one needs an engine of its own.
TEST(HttpClientShared, IsPolledByTheEngineAndCancelledWhenTheRunEnds) {
    Log::SetConsoleEnabled(false);
    TempDir dir;
    // Declared before the server, whose handler reads it, so it outlives the server.
    std::atomic<bool> released{false};
    LoopbackServer server;
    server.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
            // Sends 5 of the announced 1000 bytes and then holds, so the download cannot finish by
            // itself.
            sink.write("12345", 5);
            while (!released && sink.is_writable()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        });
    });
    server.Start();
    std::shared_ptr<HttpRequest> request;
    {
        Engine engine;
        request = HttpClient::Shared().Download(server.Url("/held"), dir / "x");
        // The test steps nothing but the engine, so the bytes can arrive only if the engine polls
        // the shared client.
        ASSERT_TRUE(StepUntil(engine, [&] { return request->bytesReceived() == 5; }));
        EXPECT_EQ(HttpClient::Shared().activeCount(), 1u);
    }
    // Set only after the engine is gone, so the download is ended by the engine's end and not by
    // the server. It then lets the handler return, so the server can stop.
    released = true;
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "the download was cancelled");
    EXPECT_TRUE(Leftovers(dir.path()).empty());
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
