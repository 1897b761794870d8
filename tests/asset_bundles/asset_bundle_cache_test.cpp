/*
 * Runs the asset bundle loader and its disk cache against a local test server and checks what ends
 * up in memory, on disk and in the log. A test typically prepares the served bodies or the cache
 * folder, starts a load or preload, lets Wait drive it to its end, and then compares files, log
 * lines and request counts. Version 7 is the current cache folder throughout, so siblings such as
 * 5 or 6 stand for older versions. Two outcomes are kept apart: an operation that failed, and one
 * that finished normally with a null result.
 */
#include "asset_bundles/asset_bundle_cache.h"

#include <gmock/gmock.h>

#include "bundle_fixture.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Directory iteration has no defined order, so the names are sorted to let ElementsAre compare
// them in a fixed sequence. A missing folder makes the iterator throw, so an empty result means
// that the folder exists and holds nothing.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class AssetBundleCacheTest : public BundleTest {};

TEST_F(AssetBundleCacheTest, AFreshDeviceDownloadsIntoTheVersionFolderListingTheDownloadOnlyWhileItRuns) {
    auto gate = std::make_shared<Gate>();
    // The closed gate stalls the body after 100 bytes, which gives the test a steady moment to
    // look at a half-finished download.
    Serve("x", Served{.bytes = bundleX_, .holdAt = 100, .gate = gate});
    auto load = AssetBundleLoader::LoadAsync("x");
    // Nothing has stepped the engine since LoadAsync returned, so the request line must be logged,
    // and the operation listed, by the time the call returns.
    EXPECT_THAT(log_->Lines().back().text, "url=" + Url("x"));
    ASSERT_TRUE(AssetBundleLoader::operations().Contains("x"));
    auto download = AssetBundleLoader::operations().Find("x");
    // Progress stays at 0 until the first bytes arrive, so the engine is stepped until it moves.
    // With the gate closed it can then only be 100 divided by the size of the bundle.
    ASSERT_TRUE(StepUntil(*engine_, [&] { return download->progress() > 0; }));
    EXPECT_FLOAT_EQ(download->progress(), 100.0f / float(bundleX_.size()));
    EXPECT_FALSE(fs::exists(CacheFile("x"))) << "a file that is still arriving is not cached yet";
    gate->Open();
    Wait(load);

    EXPECT_TRUE(AssetBundleLoader::operations().empty());
    ASSERT_NE(load->result, nullptr);
    EXPECT_THAT(load->result->Entries(), ElementsAre("data/numbers.json", "hello.txt"));
    EXPECT_EQ(load->result->ReadText("hello.txt"), "hello from x");
    EXPECT_EQ(ReadFile(CacheFile("x")), bundleX_);
    EXPECT_THAT(Listing(CacheFile("x").parent_path()), ElementsAre("x")) << "no temporary file left behind";
    EXPECT_EQ(AssetBundleLoading::AssetBundleCache::GetPath("x"), (dir_ / "data").string() + "/AssetBundles/7/x");
    EXPECT_EQ(log_->Count("url="), 1);
}

TEST_F(AssetBundleCacheTest, OpeningDeletesTheFoldersOfOtherVersionsOnly) {
    WriteFile(CacheRoot() / "5" / "x", "old");
    WriteFile(CacheRoot() / "abc" / "x", "odd");
    // Folder names are compared by number and not by text: 07 counts as 7 and stays, while abc is
    // no number and goes. The plain file 8 stays because only folders are removed, which leaves
    // two removals to count.
    WriteFile(CacheRoot() / "07" / "x", "seven by another name");
    WriteFile(CacheRoot() / "8", "a file, not a folder");
    // The load of an unrelated bundle is what triggers the cleanup; no test code asks for it.
    Wait(AssetBundleLoader::LoadAsync("x"));
    EXPECT_THAT(Listing(CacheRoot()), ElementsAre("07", "7", "8"));
    EXPECT_EQ(log_->Count("removing "), 2);
    EXPECT_TRUE(log_->Contains(LogLevel::Info, "removing " + CacheRoot().string() + "/5"));
    EXPECT_TRUE(log_->Contains(LogLevel::Info, "removing " + CacheRoot().string() + "/abc"));
}

TEST_F(AssetBundleCacheTest, AnOldVersionFolderThatIsASymbolicLinkGoesWithoutItsTarget) {
    WriteFile(dir_ / "elsewhere" / "precious.txt", "keep me");
    fs::create_directories(CacheRoot());
    fs::create_directory_symlink(dir_ / "elsewhere", CacheRoot() / "6");
    Wait(AssetBundleLoader::LoadAsync("x"));
    // symlink_status looks at the link itself. A plain exists follows the link, so a leftover link
    // whose target had been deleted would look as if it were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(CacheRoot() / "6")));
    EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "precious.txt"), "keep me");
    EXPECT_TRUE(log_->Contains("removing " + CacheRoot().string() + "/6"));
}

TEST_F(AssetBundleCacheTest, AFailedDownloadLogsTheErrorLeavesNoFileAndYieldsNone) {
    struct Case {
        std::string name;
        Served served;
        // Only the start of the message is given, and it is matched without a closing bracket,
        // because the text for a cut transfer goes on after these words.
        std::string error;
    };
    const Case cases[] = {
        {"gone", Served{.status = 404}, "HTTP 404 Not Found"},
        {"broken", Served{.status = 500}, "HTTP 500 Internal Server Error"},
        {"cut", Served{.bytes = bundleX_, .cutAt = bundleX_.size() / 2}, "transfer closed with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.name, c.served);
        // Clearing the log keeps the messages of an earlier case from satisfying the checks of
        // this one.
        log_->Clear();
        auto load = Wait(AssetBundleLoader::LoadAsync(c.name));
        EXPECT_FALSE(load->failed()) << "an expected failure, not an error of the operation";
        EXPECT_EQ(load->result, nullptr);
        EXPECT_TRUE(log_->Contains(LogLevel::Error, "Can't download ab [" + c.name + "] error: [" + c.error))
            << (log_->Lines().size() > 1 ? log_->Lines()[1].text : "");
        EXPECT_TRUE(log_->Contains(LogLevel::Error, "Can't load ab [" + c.name + "] from cache!"));
        EXPECT_FALSE(fs::exists(CacheFile(c.name)));
        EXPECT_TRUE(AssetBundleLoader::operations().empty());
        EXPECT_EQ(AssetBundleLoader::LoadedAssetBundles().count(c.name), 0u);
    }
    EXPECT_THAT(Listing(CacheFile("x").parent_path()), ElementsAre()) << "no temporary files either";

    // Asking again later tries again.
    Serve("gone", Served{.bytes = bundleX_});
    EXPECT_NE(Wait(AssetBundleLoader::LoadAsync("gone"))->result, nullptr);
}

TEST_F(AssetBundleCacheTest, ATruncatedCachedFileIsDeletedAndFetchedAgainOnTheNextLoad) {
    // Losing the last 10 bytes damages the record that closes a zip archive, so the file exists
    // but can't be opened.
    WriteFile(CacheFile("x"), bundleX_.substr(0, bundleX_.size() - 10));
    // The load that meets the bad file does not fetch a replacement itself. It yields null and
    // deletes the file, and that deletion is what makes the second load go to the server.
    auto first = Wait(AssetBundleLoader::LoadAsync("x"));
    EXPECT_EQ(first->result, nullptr);
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "Can't load ab [x] from cache!"));
    EXPECT_FALSE(fs::exists(CacheFile("x")));
    EXPECT_EQ(Requests("x"), 0) << "a cached file is trusted until it fails to open";

    auto second = Wait(AssetBundleLoader::LoadAsync("x"));
    ASSERT_NE(second->result, nullptr);
    EXPECT_EQ(Requests("x"), 1);
    EXPECT_EQ(ReadFile(CacheFile("x")), bundleX_);
}

TEST_F(AssetBundleCacheTest, ACachedBundleOpensInALaterRunWithTheServerGone) {
    ASSERT_NE(Wait(AssetBundleLoader::LoadAsync("x"))->result, nullptr);
    // The first load wrote a url= line, so the last check also relies on the new run starting with
    // a log that no longer holds it.
    NewRun();
    server_.Stop();
    auto load = Wait(AssetBundleLoader::LoadAsync("x"));
    ASSERT_NE(load->result, nullptr);
    EXPECT_EQ(load->result->ReadText("hello.txt"), "hello from x");
    EXPECT_FALSE(log_->Contains("url=")) << "nothing was fetched";
}

TEST_F(AssetBundleCacheTest, PreloadReplacesACachedCopyAndAFailedOneDeletesIt) {
    // The contents of the other bundle are stored under this name so that a replaced file can be
    // told from one left as it was.
    WriteFile(CacheFile("x"), bundleY_);
    EXPECT_TRUE(Wait(AssetBundleLoader::PreloadAsync("x"))->result);
    EXPECT_EQ(ReadFile(CacheFile("x")), bundleX_);
    Serve("x", Served{.status = 500});
    // A failed preload costs the good copy fetched just before: the old file is not kept as a
    // fallback.
    EXPECT_FALSE(Wait(AssetBundleLoader::PreloadAsync("x"))->result);
    EXPECT_FALSE(fs::exists(CacheFile("x")));
    EXPECT_TRUE(AssetBundleLoader::operations().empty());
}

TEST_F(AssetBundleCacheTest, ANameThatIsNotAPlainFileNameIsRefusedAndTouchesNothing) {
    // A successful opening would delete folder 5, so its survival shows that a name is refused
    // before the cleanup starts.
    WriteFile(CacheRoot() / "5" / "x", "an old version that must survive a refused request");
    WriteFile(CacheRoot() / "victim", "outside the version folder");
    // The explicit length of 3 keeps the embedded null character; without it the string would end
    // there and become the valid name x. Seen from the version folder, ../victim would reach the
    // file written above.
    const std::string names[] = {
        "",     ".",    "..",        "../victim",   "a/b",  "/etc/passwd", "..\\victim", std::string("x\0y", 3),
        "x\ny", "x\ry", "tab\there", "\x1b[31mred", "x\x7f"};
    auto& cache = AssetBundleLoader::cache();
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // A bad name is reported in three ways: a load fails with an error text, a preload yields
        // false, and the direct calls throw.
        auto load = Wait(AssetBundleLoader::LoadAsync(name));
        EXPECT_TRUE(load->failed());
        EXPECT_THAT(load->error(), HasSubstr("is not a plain file name"));
        EXPECT_FALSE(Wait(AssetBundleLoader::PreloadAsync(name))->result);
        EXPECT_THROW(AssetBundleLoader::GetUrl(name), std::invalid_argument);
        EXPECT_THROW(AssetBundleLoader::Remove(name), std::invalid_argument);
        EXPECT_THROW(AssetBundleLoader::LoadedOrCached(name), std::invalid_argument);
        EXPECT_THROW(cache.Exist(name), std::invalid_argument);
    }
    EXPECT_EQ(ReadFile(CacheRoot() / "5" / "x"), "an old version that must survive a refused request");
    EXPECT_EQ(ReadFile(CacheRoot() / "victim"), "outside the version folder");
    EXPECT_FALSE(log_->Contains("url="));
    EXPECT_FALSE(log_->Contains("removing"));
}

// Bundles that arrive whole but are not sound: each is a failed download, deleted, and nothing of
// it counts as cached; the next request fetches it again.
TEST_F(AssetBundleCacheTest, ADamagedBundleIsAFailedDownloadAndNeverCountsAsCached) {
    // The body of the first entry of a packed bundle: after its local header and name.
    auto dataOf = [](const std::string& zip) {
        auto u16 = [&](size_t at) { return size_t(uint8_t(zip[at])) | size_t(uint8_t(zip[at + 1])) << 8; };
        return 30 + u16(26) + u16(28);
    };
    auto flipped = [](std::string bytes, size_t at) {
        // XOR with a non-zero value changes the byte whatever it was, so the damage can't turn out
        // to be a no-op.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        return bytes;
    };
    std::string eocd = bundleX_;
    // The search runs from the back because the end record is the last one in the archive and the
    // same four bytes could occur earlier in the data.
    size_t end = eocd.rfind("PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    // In the first case the run of y characters is found as plain text, so that entry is stored
    // uncompressed and only its checksum can reveal the changed byte. In the last case four bytes
    // replace four, so all other offsets stay valid and just the end record is lost.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"stored-crc", flipped(bundleY_, bundleY_.find(std::string(1000, 'y')) + 500)},
        {"deflated-data", flipped(bundleX_, dataOf(bundleX_) + 2)},
        {"not-a-zip", "<html><body>Service unavailable</body></html>"},
        {"just-a-signature", "PK\x03\x04"},
        {"cut-short", bundleX_.substr(0, bundleX_.size() / 2)},
        {"no-directory-end", eocd.replace(end, 4, "XXXX")},
    };
    auto& cache = AssetBundleLoader::cache();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No error status or cut is set here, so the failure has to come from examining the
        // content that arrived.
        Serve(c.name, Served{.bytes = c.body});
        log_->Clear();
        auto load = Wait(AssetBundleLoader::LoadAsync(c.name));
        EXPECT_FALSE(load->failed());
        EXPECT_EQ(load->result, nullptr);
        EXPECT_TRUE(log_->Contains(LogLevel::Error, "Can't download ab [" + std::string(c.name) + "] error: ["));
        EXPECT_FALSE(fs::exists(CacheFile(c.name)));
        EXPECT_FALSE(cache.Exist(c.name));
        EXPECT_FALSE(AssetBundleLoader::LoadedOrCached(c.name));
        EXPECT_FALSE(Wait(AssetBundleLoader::PreloadAsync(c.name))->result);
        EXPECT_FALSE(fs::exists(CacheFile(c.name)));
    }
    EXPECT_THAT(Listing(CacheFile("x").parent_path()), ElementsAre()) << "no temporary files either";

    // The same name now gets a sound body, which shows that an earlier failure is not remembered
    // against it.
    Serve("stored-crc", Served{.bytes = bundleY_});
    auto again = Wait(AssetBundleLoader::LoadAsync("stored-crc"));
    ASSERT_NE(again->result, nullptr);
    EXPECT_EQ(again->result->ReadText("y.txt"), std::string(20000, 'y'));
}

TEST_F(AssetBundleCacheTest, AVersionFolderThatIsASymbolicLinkIsNeverWrittenThrough) {
    // Through the link this file sits exactly where a cached bundle named y would be, so following
    // the link would make y look cached and let Remove delete it.
    WriteFile(dir_ / "elsewhere" / "y", "not the cache's");
    fs::create_directories(CacheRoot());
    fs::create_directory_symlink(dir_ / "elsewhere", CacheRoot() / "7");
    auto load = Wait(AssetBundleLoader::LoadAsync("x"));
    // Unlike a download error, which ends in a null result, an unusable folder makes the operation
    // itself fail, and no request is sent.
    EXPECT_TRUE(load->failed());
    EXPECT_THAT(load->error(),
                HasSubstr("the version folder '" + (CacheRoot() / "7").string() + "' is a symbolic link"));
    EXPECT_FALSE(Wait(AssetBundleLoader::PreloadAsync("x"))->result);
    EXPECT_FALSE(AssetBundleLoader::LoadedOrCached("y")) << "nothing counts as cached behind the link";
    EXPECT_THROW(AssetBundleLoader::Remove("y"), std::exception);
    EXPECT_EQ(Requests("x"), 0);
    EXPECT_THAT(Listing(dir_ / "elsewhere"), ElementsAre("y"));
    EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "y"), "not the cache's");
}

TEST_F(AssetBundleCacheTest, ACacheRootThatIsASymbolicLinkIsLeftAloneWithItsTarget) {
    WriteFile(dir_ / "target" / "5" / "keep.txt", "an old version, but not the cache's");
    // Were the link followed, both folders would qualify for removal: 5 as another version and
    // photos as a name that is no number.
    WriteFile(dir_ / "target" / "photos" / "keep.txt", "someone's photos");
    fs::create_directory_symlink(dir_ / "target", CacheRoot());
    auto load = Wait(AssetBundleLoader::LoadAsync("x"));
    EXPECT_TRUE(load->failed());
    EXPECT_THAT(load->error(), HasSubstr("the cache root '" + CacheRoot().string() + "' is a symbolic link"));
    // Called directly, the cleanup must log an error and return; an exception here would fail the
    // test.
    AssetBundleLoading::AssetBundleCache::RemovePreviousVersions();
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "is a symbolic link; nothing in it is removed"));
    EXPECT_FALSE(Wait(AssetBundleLoader::PreloadAsync("x"))->result);
    EXPECT_THAT(Listing(dir_ / "target"), ElementsAre("5", "photos"));
    EXPECT_FALSE(log_->Contains("removing "));
    EXPECT_EQ(Requests("x"), 0);
}

}  // namespace
}  // namespace cd::test
