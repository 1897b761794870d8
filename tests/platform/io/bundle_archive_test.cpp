/*
 * Packs a folder into a zip bundle, opens it again and checks what comes back, then does the same
 * with damaged files. Damage is caught at two points: a broken structure makes Open throw, while a
 * changed content byte is noticed only when that entry is read. Both arrive as BundleError,
 * whereas OpenAsync puts the reason into its operation and finishes on an Engine step.
 */
#include "platform/io/bundle_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/io/bundle_packer.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BundleArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Created in an order that differs from the sorted one, so the listing cannot come out
        // right by creation order alone.
        WriteFile(dir_ / "src" / "b.txt", "bee");
        WriteFile(dir_ / "src" / "a" / "z.json", R"({"z": 1})");
        WriteFile(dir_ / "src" / "a.json", std::string(5000, 'x'));
        fs::create_directories(dir_ / "src" / "empty");
    }

    // A stored (uncompressed) bundle, so a test can find an entry's bytes in the file.
    fs::path PackStored() {
        BundlePacker::Pack(dir_ / "src", dir_ / "stored", BundlePackOptions{.compress = false});
        return dir_ / "stored";
    }

    TempDir dir_;
};

TEST_F(BundleArchiveTest, PacksAFolderByRelativePathInStableOrderAndReadsItBack) {
    auto names = BundlePacker::Pack(dir_ / "src", dir_ / "out" / "bundle");
    // Names are ordered by their bytes as full relative paths: "a.json" comes before "a/z.json"
    // because "." sorts just below "/".
    EXPECT_THAT(names, ElementsAre("a.json", "a/z.json", "b.txt"));
    auto bundle = BundleArchive::Open(dir_ / "out" / "bundle");
    EXPECT_THAT(bundle->Entries(), ElementsAre("a.json", "a/z.json", "b.txt"));
    EXPECT_TRUE(bundle->Has("a/z.json"));
    // Only files become entries. A folder has none, whether it holds files or is empty.
    EXPECT_FALSE(bundle->Has("a"));
    EXPECT_FALSE(bundle->Has("empty/"));
    EXPECT_EQ(bundle->ReadText("a/z.json"), R"({"z": 1})");
    EXPECT_EQ(bundle->ReadText("a.json"), std::string(5000, 'x'));
    EXPECT_EQ(bundle->ReadBytes("b.txt").size(), 3u);
    EXPECT_THROW(bundle->ReadText("c.txt"), BundleError);

    // Same folder, same bytes, whatever the files' times.
    fs::last_write_time(dir_ / "src" / "b.txt", fs::file_time_type::clock::now() - std::chrono::hours(50));
    BundlePacker::Pack(dir_ / "src", dir_ / "again");
    EXPECT_EQ(ReadFile(dir_ / "again"), ReadFile(dir_ / "out" / "bundle"));
}

TEST_F(BundleArchiveTest, PackingRefusesWhatABundleMustNotHold) {
    fs::create_directories(dir_ / "nothing");
    EXPECT_THROW(BundlePacker::Pack(dir_ / "nothing", dir_ / "x"), BundleError);
    // The output would lie inside the folder being packed and could become part of its own input.
    EXPECT_THROW(BundlePacker::Pack(dir_ / "src", dir_ / "src" / "a" / "self"), BundleError);
    EXPECT_THROW(BundlePacker::Pack(dir_ / "no-such-folder", dir_ / "x"), BundleError);
    WriteFile(dir_ / "secret", "outside");
    fs::create_symlink(dir_ / "secret", dir_ / "src" / "link");
    try {
        BundlePacker::Pack(dir_ / "src", dir_ / "x");
        FAIL() << "packed a symbolic link";
    } catch (const BundleError& e) {
        EXPECT_THAT(e.what(), HasSubstr("symbolic link"));
    }
    // Three of the refused calls above had this target, so a refusal must not leave an unfinished
    // bundle behind.
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(BundleArchiveTest, ADamagedOrTruncatedFileDoesNotOpen) {
    std::string whole = ReadFile(PackStored());
    // Overwritten in the middle: the second entry's local header no longer says what the
    // central directory says. Only the consistency check at open sees this.
    std::string overwritten = whole;
    // Starting at 1 skips the signature at offset 0, which belongs to the first entry, so the
    // match is the second local header.
    auto second = overwritten.find("PK\x03\x04", 1);
    ASSERT_NE(second, std::string::npos);
    overwritten.replace(second + 26, 2, "\x7f\x00");  // its name length
    struct Case {
        std::string name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"cut by one byte", whole.substr(0, whole.size() - 1)},
        {"overwritten in the middle", overwritten},
        {"not a zip", "just some text that is not an archive"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / "bad", c.bytes);
        try {
            BundleArchive::Open(dir_ / "bad");
            FAIL() << "opened";
        } catch (const BundleError& e) {
            // The message has to name the file, so a failure can be traced to its bundle.
            EXPECT_THAT(e.what(), HasSubstr((dir_ / "bad").string()));
        }
    }
    EXPECT_THROW(BundleArchive::Open(dir_ / "missing"), BundleError);
}

TEST_F(BundleArchiveTest, AnEntryThatFailsItsChecksumIsAnErrorNotAWrongAsset) {
    std::string bytes = ReadFile(PackStored());
    auto at = bytes.find(std::string(5000, 'x'));
    ASSERT_NE(at, std::string::npos);
    // One byte in the middle of the run changes and the length stays the same, so headers and
    // offsets still agree. Open therefore succeeds, and only the checksum made while reading can
    // tell.
    bytes[at + 2500] = 'y';
    WriteFile(dir_ / "stored", bytes);
    auto bundle = BundleArchive::Open(dir_ / "stored");
    try {
        bundle->ReadBytes("a.json");
        FAIL() << "read a damaged entry";
    } catch (const BundleError& e) {
        EXPECT_THAT(e.what(), HasSubstr("a.json"));
        EXPECT_THAT(e.what(), HasSubstr("CRC"));
    }
    // The damage stays confined to its entry: after the failed read the same archive object goes
    // on serving others.
    EXPECT_EQ(bundle->ReadText("b.txt"), "bee") << "the sound entries still read";
}

TEST_F(BundleArchiveTest, OpenAsyncCompletesInTheNextFrameWithTheBundleOrTheReason) {
    Engine engine;
    auto good = BundleArchive::OpenAsync(PackStored());
    auto bad = BundleArchive::OpenAsync(dir_ / "missing");
    // Even a finished result is held back until the engine steps, so callers never see completion
    // within the call itself.
    EXPECT_FALSE(good->isDone());
    engine.Step();
    ASSERT_TRUE(good->isDone());
    ASSERT_NE(good->bundle, nullptr);
    EXPECT_EQ(good->error(), "");
    EXPECT_EQ(good->bundle->Entries().size(), 3u);
    ASSERT_TRUE(bad->isDone());
    // Failure shows as a null bundle plus a text in error(), not as an exception, so callers must
    // check before using the bundle.
    EXPECT_EQ(bad->bundle, nullptr);
    EXPECT_THAT(bad->error(), HasSubstr("does not exist"));
}

}  // namespace
}  // namespace cd::test
