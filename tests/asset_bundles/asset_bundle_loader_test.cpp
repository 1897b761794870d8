/*
 * Exercises the bundle loader's static interface end to end: packed bundles travel from a loopback
 * content server, or from a resources folder, through a disk cache to an open bundle. A typical
 * test starts an operation, steps engine frames until it reaches the wanted state, then reads the
 * loader's static state. Gates hold a response partway, so that states between start and finish
 * can be observed. The shipped-bundle test stands apart: it builds its own engine on the game's
 * resources and needs no server.
 */
#include "asset_bundles/asset_bundle_loader.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "asset_bundles/asset_bundle_config.h"
#include "bundle_fixture.h"
#include "platform/device/device.h"
#include "platform/io/bundle_packer.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;

class AssetBundleLoaderTest : public BundleTest {};

TEST_F(AssetBundleLoaderTest, ABundleAlreadyOpenIsHandedOutAtOnceWithoutTheCache) {
    auto first = Wait(AssetBundleLoader::LoadAsync("x"));
    ASSERT_NE(first->result, nullptr);
    EXPECT_EQ(AssetBundleLoader::LoadedAssetBundles().at("x"), first->result);
    // With the file gone, a second trip through the cache would show itself: a new download would
    // raise the request count and put the file back.
    fs::remove(CacheFile("x"));
    auto again = AssetBundleLoader::LoadAsync("x");
    // No frame is stepped after LoadAsync, so the operation must already be complete when it is
    // returned.
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->result, first->result);
    EXPECT_EQ(Requests("x"), 1);
    EXPECT_FALSE(fs::exists(CacheFile("x"))) << "the cache was not asked";
}

TEST_F(AssetBundleLoaderTest, LoadedOrCachedIsFalseWhileTheNameDownloadsEvenOverACachedCopy) {
    EXPECT_FALSE(AssetBundleLoader::LoadedOrCached("x"));
    WriteFile(CacheFile("x"), bundleX_);
    EXPECT_TRUE(AssetBundleLoader::LoadedOrCached("x"));
    auto gate = std::make_shared<Gate>();
    // Ten bytes go out and the server then waits on the gate, which keeps the preload in flight
    // across the stepped frames although a complete copy is in the cache.
    Serve("x", Served{.bytes = bundleX_, .holdAt = 10, .gate = gate});
    auto preload = AssetBundleLoader::PreloadAsync("x");
    EXPECT_FALSE(AssetBundleLoader::LoadedOrCached("x"));
    engine_->RunFrames(3);
    EXPECT_FALSE(AssetBundleLoader::LoadedOrCached("x"));
    gate->Open();
    EXPECT_TRUE(Wait(preload)->result);
    EXPECT_TRUE(AssetBundleLoader::LoadedOrCached("x"));

    // Removing deletes the file; a bundle already open stays open.
    ASSERT_NE(Wait(AssetBundleLoader::LoadAsync("x"))->result, nullptr);
    AssetBundleLoader::Remove("x");
    EXPECT_FALSE(fs::exists(CacheFile("x")));
    // The open bundle alone is enough for a true answer now that its file is gone.
    EXPECT_TRUE(AssetBundleLoader::LoadedOrCached("x"));
    AssetBundleLoader::Remove("x");  // already gone: fine
}

TEST_F(AssetBundleLoaderTest, MinProgressAndCurrentNameFollowTheLeastAdvancedDownload) {
    // With nothing loading the minimum is a present 0, not an empty optional, and the name is an
    // empty string.
    EXPECT_EQ(AssetBundleLoader::MinProgress(), std::optional<float>(0.0f));
    EXPECT_EQ(AssetBundleLoader::CurrentLoadingAssetBundle(), "");

    auto fastGate = std::make_shared<Gate>();
    auto slowGate = std::make_shared<Gate>();
    size_t size = bundleY_.size();
    // The holds are whole byte counts, rounded down. A bundle of 20,101 bytes would stop at 14,070
    // and 6,030.
    Serve("fast", Served{.bytes = bundleY_, .holdAt = size * 7 / 10, .gate = fastGate});
    Serve("slow", Served{.bytes = bundleY_, .holdAt = size * 3 / 10, .gate = slowGate});
    auto fast = AssetBundleLoader::LoadAsync("fast");
    auto slow = AssetBundleLoader::LoadAsync("slow");
    // Both at 0 before any byte: the first in order is named.
    EXPECT_EQ(AssetBundleLoader::CurrentLoadingAssetBundle(), "fast");

    auto& ops = AssetBundleLoader::operations();
    // The thresholds sit just under 0.7 and 0.3, because rounding the hold down can leave the
    // progress slightly below the exact tenth.
    ASSERT_TRUE(StepUntil(
        *engine_, [&] { return ops.Find("fast")->progress() > 0.69f && ops.Find("slow")->progress() > 0.29f; }));
    // The expected value is rebuilt from the byte count: the part of a byte lost in rounding is
    // more than a float comparison forgives against a plain 0.3.
    EXPECT_FLOAT_EQ(*AssetBundleLoader::MinProgress(), float(double(size * 3 / 10) / double(size)));
    EXPECT_EQ(AssetBundleLoader::CurrentLoadingAssetBundle(), "slow");

    slowGate->Open();
    // A finished download leaves the operations table, so the minimum rises to the one still held
    // at seven tenths.
    ASSERT_TRUE(StepUntil(*engine_, [&] { return !ops.Contains("slow"); }));
    EXPECT_FLOAT_EQ(*AssetBundleLoader::MinProgress(), float(double(size * 7 / 10) / double(size)));
    EXPECT_EQ(AssetBundleLoader::CurrentLoadingAssetBundle(), "fast");
    fastGate->Open();
    Wait(fast);
    Wait(slow);
    EXPECT_EQ(AssetBundleLoader::MinProgress(), std::optional<float>(0.0f));
    EXPECT_EQ(AssetBundleLoader::CurrentLoadingAssetBundle(), "");
    EXPECT_NE(fast->result, nullptr);
    EXPECT_NE(slow->result, nullptr);
}

TEST_F(AssetBundleLoaderTest, GetUrlJoinsTheBaseAndTheNameAndLogsIt) {
    struct Case {
        const char* what;
        std::string config;  // "" for no AssetBundleConfig at all
        RuntimePlatform platform;
        bool remote;
        std::string name;
        std::string url;
    };
    std::string res = "file://" + (dir_ / "resources").string();
    std::string streaming = "file://" + (dir_ / "streaming").string();
    const Case cases[] = {
        {"server without a closing slash",
         R"({"kind": "AssetBundleConfig", "version": 3, "serverUrl": "http://cdn/base"})", RuntimePlatform::Linux, true,
         "x", "http://cdn/base/3/Android/x"},
        {"iOS", R"({"kind": "AssetBundleConfig", "version": 3, "serverUrl": "http://cdn/"})", RuntimePlatform::IOS,
         true, "x", "http://cdn/3/iOS/x"},
        {"shipped bundles by default", R"({"kind": "AssetBundleConfig", "version": 2})", RuntimePlatform::Linux, true,
         "x", res + "/bundles/2/Android/x"},
        {"no config: version 0", "", RuntimePlatform::Linux, true, "x", res + "/bundles/0/Android/x"},
        {"local folder", R"({"kind": "AssetBundleConfig", "version": 3})", RuntimePlatform::Linux, false, "x",
         streaming + "/x"},
        {"local on Android: no base", R"({"kind": "AssetBundleConfig", "version": 3})", RuntimePlatform::Android, false,
         "x", "x"},
        {"URL syntax in a name is escaped",
         R"({"kind": "AssetBundleConfig", "version": 3, "serverUrl": "http://cdn/"})", RuntimePlatform::Linux, true,
         "my bundle#1?", "http://cdn/3/Android/my%20bundle%231%3F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.config.empty())
            fs::remove(dir_ / "resources" / "AssetBundleConfig.json");
        else
            WriteConfig(c.config);
        // The base is fixed at first use, so each row needs a fresh run, started after its config
        // is written. The device settings below must follow it and come before GetUrl.
        NewRun();
        Device::SetPlatform(c.platform);
        Device::SetStreamingAssetsPath(dir_ / "streaming");
        AssetBundleLoader::SetLoadFromRemote(c.remote);
        EXPECT_EQ(AssetBundleLoader::GetUrl(c.name), c.url);
        // NewRun also starts a new log capture, so the count covers this row alone.
        EXPECT_EQ(log_->Count("url="), 1);
        EXPECT_TRUE(log_->Contains(LogLevel::Info, "url=" + c.url));
    }
    EXPECT_THROW(AssetBundleLoader::UseServer("http://late/"), std::logic_error) << "fixed at first use";
}

// The bundle the game ships, loaded the way the game does with no server running.
TEST(ShippedBundles, LoadFromTheResourcesWithNoServerAndMatchTheirSources) {
    Log::SetConsoleEnabled(false);
    TempDir dir;
    int version = 0;
    {
        // The scope ends this engine before the repacking below; only the version is carried out,
        // to find the shipped file.
        Engine engine;
        version = AssetBundleConfig::Version();
        // An empty data folder keeps a copy cached by an earlier run from standing in for the
        // shipped bundle.
        Device::SetPersistentDataPath(dir / "data");
        auto load = AssetBundleLoader::LoadAsync("city_extras");
        ASSERT_TRUE(StepUntil(engine, [&] { return load->isDone(); }));
        ASSERT_NE(load->result, nullptr) << load->error();
        EXPECT_THAT(load->result->Entries(), Contains("signs/billboards.json"));
        auto billboards = nlohmann::json::parse(load->result->ReadText("signs/billboards.json"));
        EXPECT_TRUE(billboards["billboards"].is_array());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(AssetBundleLoader::RemoteUrl().rfind("file://", 0), 0u);
    }
    // A source edited without packing again would ship stale content.
    BundlePacker::Pack(SourceResourcesDir() / "bundle_sources" / "city_extras", dir / "repacked");
    // Comparing bytes relies on the packer giving identical output for identical sources.
    EXPECT_EQ(ReadFile(dir / "repacked"),
              ReadFile(SourceResourcesDir() / "bundles" / std::to_string(version) / "Android" / "city_extras"))
        << "pack resources/bundle_sources/city_extras again with `citydrive bundle pack`";
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
