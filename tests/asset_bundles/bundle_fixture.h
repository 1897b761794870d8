#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "asset_bundles/asset_bundle_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace cd::test {

// What the content server does with one bundle name.
struct Served {
    std::string bytes{};
    int status = 200;
    // Announce the whole length, send this much, then drop the connection.
    std::optional<size_t> cutAt{};
    // Send this much, then wait for the gate before the rest.
    std::optional<size_t> holdAt{};
    std::shared_ptr<Gate> gate{};
};

// A game run with a content server on loopback: content version 7, the server's base URL in
// AssetBundleConfig, the data folder in a temporary folder. Bundles "x" and "y" are served.
class BundleTest : public ::testing::Test {
protected:
    static constexpr int kVersion = 7;

    void SetUp() override;
    void TearDown() override;

    // Ends the run and starts another on the same folders (the cache stays on disk).
    void NewRun();
    void WriteConfig(const std::string& json);

    void Serve(const std::string& name, Served served);
    int Requests(const std::string& name);

    // Steps frames until the operation is done; fails the test when it does not end.
    template <class Op>
    std::shared_ptr<Op> Wait(std::shared_ptr<Op> op) {
        EXPECT_TRUE(StepUntil(*engine_, [&] { return op->isDone(); })) << "the operation never ended";
        return op;
    }

    std::filesystem::path CacheRoot() const { return dir_ / "data" / "AssetBundles"; }
    std::filesystem::path CacheFile(const std::string& name) const {
        return CacheRoot() / std::to_string(kVersion) / name;
    }
    std::string Url(const std::string& name) const {
        return server_.Url("/" + std::to_string(kVersion) + "/Android/" + name);
    }

    TempDir dir_;
    std::string bundleX_, bundleY_;  // the bytes of two real bundles
    std::mutex mutex_;
    std::map<std::string, Served> served_;
    std::map<std::string, int> requests_;
    std::atomic<bool> released_{false};
    LoopbackServer server_;
    std::optional<Engine> engine_;
    std::optional<LogCapture> log_;
};

using AssetBundleLoading::AssetBundleLoader;

}  // namespace cd::test
