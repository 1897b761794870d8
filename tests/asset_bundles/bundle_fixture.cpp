/*
 * Builds the world each bundle test runs in: two bundles packed into a temporary folder, an HTTP
 * server that hands them out by version, platform and name, and an engine whose config points at
 * that server. The table of served entries and the request counts are shared between the test and
 * the server's threads, so both are reached under one mutex once the server runs.
 */
#include "bundle_fixture.h"

#include "platform/device/device.h"
#include "platform/io/bundle_packer.h"

namespace cd::test {

namespace fs = std::filesystem;

void BundleTest::SetUp() {
    Log::SetConsoleEnabled(false);
    WriteFile(dir_ / "x-src" / "hello.txt", "hello from x");
    WriteFile(dir_ / "x-src" / "data" / "numbers.json", "[1, 2, 3]");
    WriteFile(dir_ / "y-src" / "y.txt", std::string(20000, 'y'));
    BundlePacker::Pack(dir_ / "x-src", dir_ / "x.bundle");
    // Left uncompressed, since 20,000 equal bytes would shrink to almost nothing and leave little
    // to stop partway through.
    BundlePacker::Pack(dir_ / "y-src", dir_ / "y.bundle", BundlePackOptions{.compress = false});
    bundleX_ = ReadFile(dir_ / "x.bundle");
    bundleY_ = ReadFile(dir_ / "y.bundle");
    served_["x"] = Served{.bytes = bundleX_};
    served_["y"] = Served{.bytes = bundleY_};

    server_.server().set_keep_alive_timeout(1);
    server_.server().Get(R"(/(\d+)/(\w+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[3];
        Served s;
        {
            std::lock_guard lock(mutex_);
            // Counted before the checks, so requests answered with an error count too.
            ++requests_[name];
            auto it = served_.find(name);
            if (it == served_.end() || req.matches[1] != std::to_string(kVersion) || req.matches[2] != "Android") {
                res.status = 404;
                return;
            }
            // A copy lets the lock go before the body is streamed; a held response would otherwise
            // block Serve and Requests.
            s = it->second;
        }
        if (s.status != 200) {
            res.status = s.status;
            res.set_content("an error page, not a bundle", "text/plain");
            return;
        }
        // The provider runs after this handler returns, so it must share ownership of the bytes.
        auto body = std::make_shared<std::string>(s.bytes);
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [this, body, s](size_t offset, size_t length, httplib::DataSink& sink) {
                                     if (s.cutAt) {
                                         // The provider is called again until the announced length
                                         // is sent; returning false on the second call drops the
                                         // connection short.
                                         if (offset >= *s.cutAt) return false;
                                         return sink.write(body->data(), *s.cutAt);
                                     }
                                     if (s.holdAt && offset == 0) return sink.write(body->data(), *s.holdAt);
                                     if (s.holdAt && offset == *s.holdAt) {
                                         // Waiting in 5 ms slices lets a held response notice
                                         // teardown or a client that has gone.
                                         while (!s.gate->Wait(std::chrono::milliseconds(5)))
                                             if (released_ || !sink.is_writable()) return false;
                                     }
                                     return sink.write(body->data() + offset, length);
                                 });
    });
    server_.Start();

    WriteConfig(R"({"kind": "AssetBundleConfig", "version": 7, "serverUrl": ")" + server_.Url("/") + R"("})");
    NewRun();
}

void BundleTest::TearDown() {
    // Must come before Stop, so that held responses leave their wait loop.
    released_ = true;
    log_.reset();
    engine_.reset();
    server_.Stop();
    Log::SetConsoleEnabled(true);
}

void BundleTest::NewRun() {
    log_.reset();
    engine_.reset();
    EngineOptions options;
    options.resources = dir_ / "resources";
    engine_.emplace(options);
    fs::create_directories(dir_ / "data");
    Device::SetPersistentDataPath(dir_ / "data");
    // Started last, so messages from building the engine are not captured.
    log_.emplace();
}

void BundleTest::WriteConfig(const std::string& json) {
    WriteFile(dir_ / "resources" / "AssetBundleConfig.json", json);
}

void BundleTest::Serve(const std::string& name, Served served) {
    std::lock_guard lock(mutex_);
    served_[name] = std::move(served);
}

int BundleTest::Requests(const std::string& name) {
    std::lock_guard lock(mutex_);
    return requests_[name];
}

}  // namespace cd::test
