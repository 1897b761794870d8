/*
 * Packs a small folder into an archive, feeds its bytes to BundleStreamCheck in pieces and tests
 * the verdict. A whole bundle must be proved by the stream alone, a damaged or cut one must end in
 * a BundleError, and a whole bzip2 archive must pass without stream proof. Check makes one full
 * pass: every piece, then the file on disk, then Finish with its path.
 */
#include "platform/io/bundle_stream_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/io/bundle_archive.h"
#include "platform/io/bundle_packer.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class BundleStreamCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Text that compresses but not to nothing, long enough that inflating crosses many chunks.
        std::mt19937 rng(3);
        std::string big;
        // Each word takes 6 to 8 bytes with its space, so the text is 240,000 to 320,000 bytes
        // long.
        for (int i = 0; i < 40000; ++i) big += "word" + std::to_string(rng() % 997) + ' ';
        WriteFile(dir_ / "src" / "big.txt", big);
        WriteFile(dir_ / "src" / "b.txt", "bee");
        WriteFile(dir_ / "src" / "a" / "empty.json", "");
        fs::create_directories(dir_ / "src" / "folder");
    }

    fs::path Pack(bool compress) {
        // Lies beside src, not in it, so a bundle never packs an earlier one.
        fs::path out = dir_ / (compress ? "deflated" : "stored");
        BundlePacker::Pack(dir_ / "src", out, BundlePackOptions{.compress = compress});
        return out;
    }

    // Feeds `bytes` in pieces of `chunk` as a download would, writes them to the file, and finishes.
    BundleStreamCheck& Check(const std::string& bytes, size_t chunk) {
        // A fresh check for each pass, held by the fixture so a test can still ask for its verdict
        // after Feed or Finish has thrown.
        check_ = std::make_unique<BundleStreamCheck>();
        for (size_t at = 0; at < bytes.size(); at += chunk)
            check_->Feed(reinterpret_cast<const std::byte*>(bytes.data() + at), std::min(chunk, bytes.size() - at));
        WriteFile(dir_ / "body", bytes);
        check_->Finish(dir_ / "body");
        return *check_;
    }

    TempDir dir_;
    std::unique_ptr<BundleStreamCheck> check_;
};

TEST_F(BundleStreamCheckTest, AWholeBundleIsProvedAsItArrivesInAnyPieces) {
    for (bool compress : {false, true}) {
        std::string bytes = ReadFile(Pack(compress));
        // Pieces of 1 split every field wider than a byte; the last size feeds the bundle in one
        // call.
        for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, bytes.size()}) {
            SCOPED_TRACE(std::string(compress ? "deflated" : "stored") + ", pieces of " + std::to_string(chunk));
            EXPECT_TRUE(Check(bytes, chunk).provedByStream());
        }
    }
}

TEST_F(BundleStreamCheckTest, ADamagedBundleIsRefusedNamingTheFirstDamagedEntry) {
    // `says` is text the error must hold: the damaged entry's name or, for a bundle cut short,
    // "body", the file name Check gives it.
    struct Case {
        const char* name;
        bool compress;
        std::string (*damage)(std::string);
        const char* says;
    };
    auto flipInBigEntry = [](std::string b) {
        auto at = b.find("big.txt") + 7;  // past the local header's name: the entry's data
        // Flipping one bit keeps the size as it was, so only the content is wrong.
        b[at + 2000] = static_cast<char>(b[at + 2000] ^ 0x20);
        return b;
    };
    const Case cases[] = {
        {"a stored entry's byte changed", false, flipInBigEntry, "big.txt"},
        {"a deflated entry's byte changed", true, flipInBigEntry, "big.txt"},
        {"cut in half", true, [](std::string b) { return b.substr(0, b.size() / 2); }, "body"},
        {"cut before the end record", false, [](std::string b) { return b.substr(0, b.size() - 10); }, "body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.damage(ReadFile(Pack(c.compress)));
        try {
            Check(bytes, 1000);
            FAIL() << "let a damaged bundle in";
        } catch (const BundleError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
            EXPECT_FALSE(check_->provedByStream());
        }
    }
}

// A method the stream check does not follow (bzip2 here): the file is read again, and its verdict
// holds whole or damaged.
TEST_F(BundleStreamCheckTest, AnArchiveTheStreamCannotFollowIsVerifiedFromTheFile) {
    GameRun zipped =
        RunShell("cd '" + (dir_ / "src").string() + "' && zip -q -r -Z bzip2 '" + (dir_ / "bzip2.zip").string() + "' .");
    ASSERT_EQ(zipped.exitCode, 0) << zipped.output;
    std::string bytes = ReadFile(dir_ / "bzip2.zip");
    EXPECT_FALSE(Check(bytes, 4096).provedByStream());

    // The same bytes passed just above, so the flipped bit alone accounts for the throw.
    auto at = bytes.find("big.txt") + 7;
    bytes[at + 2000] = static_cast<char>(bytes[at + 2000] ^ 0x20);
    EXPECT_THROW(Check(bytes, 4096), BundleError);
}

}  // namespace
}  // namespace cd::test
