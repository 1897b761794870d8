/*
 * Checks how settings held in memory reach the disk and how long they last. Values go in through
 * the static Preferences calls to whichever store is current, either a fresh in-memory one or one
 * given a file by Use. The disk is then read through a second PreferencesStore on the same path,
 * so a check sees what was written and not what memory holds. The tests with an Engine slow down
 * each write, which makes visible whether a frame, a scene change or the end of a run waited for
 * it.
 */
#include "platform/io/preferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "faulty_file_ops.h"
#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "support/test_support.h"

namespace cd {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppStatics::ResetAll();  // a new application run
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

TEST_F(PreferencesTest, BooleanIsTrueExactlyWhenTheStoredIntegerIsOne) {
    struct Case {
        int stored;
        bool expected;
    };
    // Each stored value is read with both fallbacks, so the answer must come from the store: 2
    // gives false even when the fallback is true.
    for (auto [stored, expected] : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        Preferences::SetInt("flag", stored);
        EXPECT_EQ(Preferences::GetBool("flag", false), expected) << stored;
        EXPECT_EQ(Preferences::GetBool("flag", true), expected) << stored;
    }
    Preferences::DeleteKey("flag");
    EXPECT_FALSE(Preferences::GetBool("flag", false));
    EXPECT_TRUE(Preferences::GetBool("flag", true));
    // Not an integer: as good as absent.
    Preferences::SetString("flag", "1");
    EXPECT_FALSE(Preferences::GetBool("flag", false));
    EXPECT_TRUE(Preferences::GetBool("flag", true));

    Preferences::SetBool("flag", true);
    EXPECT_EQ(Preferences::GetInt("flag"), 1);
    Preferences::SetBool("flag", false);
    // The fallback 5 differs from 0, so reading 0 shows that false is stored and the key is not
    // removed.
    EXPECT_EQ(Preferences::GetInt("flag", 5), 0);
}

TEST_F(PreferencesTest, SaveWritesTheWholeStoreAndOnlyThen) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    Preferences::Use(std::make_shared<PreferencesStore>(file));
    Preferences::SetString("Profile", R"({"money":200})");
    Preferences::SetBool("AgeConsent", true);
    Preferences::SetFloat("SoundVolume", 0.5f);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(Preferences::SaveAndWait());

    // Set after the save, so it is in memory but must be missing from the file until the next
    // save.
    Preferences::SetInt("lang", 30);
    {
        PreferencesStore onDisk(file);
        EXPECT_EQ(onDisk.GetString("Profile"), R"({"money":200})");
        EXPECT_EQ(onDisk.GetInt("AgeConsent"), 1);
        EXPECT_EQ(onDisk.GetFloat("SoundVolume"), 0.5f);
        EXPECT_FALSE(onDisk.HasKey("lang"));
    }
    ASSERT_TRUE(Preferences::SaveAndWait());
    EXPECT_EQ(PreferencesStore(file).GetInt("lang"), 30);
}

TEST_F(PreferencesTest, EachRunStartsWithAFreshInMemoryStore) {
    test::TempDir dir;
    Preferences::Use(std::make_shared<PreferencesStore>(dir / "prefs.json"));
    Preferences::SetInt("x", 1);
    ASSERT_EQ(Preferences::Store().File(), dir / "prefs.json");

    AppStatics::ResetAll();
    EXPECT_TRUE(Preferences::Store().File().empty());
    EXPECT_FALSE(Preferences::HasKey("x"));
    Preferences::SetInt("y", 2);

    // The first reset replaced a store with a file; this one shows that one in-memory store is not
    // carried over to the next.
    AppStatics::ResetAll();
    EXPECT_FALSE(Preferences::HasKey("y"));  // not the same in-memory store again
    EXPECT_TRUE(Preferences::SaveAndWait());
}

// Counts the stores put in place. Each write takes a while, so a wait that is missing shows, and
// waits for the gate when there is one.
class SlowCountingFileOps : public test::FaultyFileOps {
public:
    ssize_t Write(int fd, const void* data, size_t size) override {
        // A default-made future is not valid, so a test that sets no gate gets just the delay. The
        // wait comes before the real write, so no data reaches the file while the gate is shut.
        if (gate.valid()) gate.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return FaultyFileOps::Write(fd, data, size);
    }
    std::shared_future<void> gate;
};

class PreferencesInARunTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    std::filesystem::path File() const { return dir / "prefs.json"; }
    // Opens a new store on each call, without the slowed operations, so reading neither waits at
    // the gate nor changes the counts. The result is -1 when the file or the key is absent, so
    // tests store positive numbers.
    int OnDisk(const char* key) const {
        return PreferencesStore(File(), nullptr, PreferencesStore::Access::ReadOnly).GetInt(key, -1);
    }

    test::TempDir dir;
    SlowCountingFileOps ops;
};

// The saves of one frame are one write, at the end of the frame; outside a frame a save writes at
// once. Either way the frame does not wait for the disk.
TEST_F(PreferencesInARunTest, TheSavesOfAFrameAreOneWrite) {
    Engine engine;
    std::promise<void> open;
    ops.gate = open.get_future().share();
    Preferences::Use(std::make_shared<PreferencesStore>(File(), &ops));
    bool inFrame = false;
    engine.Post([&] {
        inFrame = engine.InFrame();
        for (int i = 1; i <= 3; ++i) {
            Preferences::SetInt("counter", i);
            Preferences::Save();
        }
    });
    // The gate is still shut here. If Step waited for the write, it would never return, because
    // the gate opens further down.
    engine.Step();
    EXPECT_TRUE(inFrame);
    EXPECT_EQ(OnDisk("counter"), -1) << "the frame ends before the write does";
    open.set_value();
    ASSERT_TRUE(Preferences::WaitForWrites());
    // Three saves with the values 1, 2 and 3 must give one rename, and the file must hold the last
    // value.
    EXPECT_EQ(ops.Calls(test::Op::Rename), 1);
    EXPECT_EQ(OnDisk("counter"), 3);

    Preferences::SetInt("counter", 4);
    Preferences::Save();
    ASSERT_TRUE(Preferences::WaitForWrites());
    EXPECT_EQ(ops.Calls(test::Op::Rename), 2);
    EXPECT_EQ(OnDisk("counter"), 4);
}

// Leaving a scene, and the end of the run, wait for what was saved.
TEST_F(PreferencesInARunTest, LeavingASceneAndTheEndOfARunWaitForThePendingWrite) {
    {
        Engine engine;
        SceneManager::RegisterScene("Next", [](Scene&) {});
        Preferences::Use(std::make_shared<PreferencesStore>(File(), &ops));
        engine.Post([] {
            Preferences::SetInt("counter", 1);
            Preferences::Save();
            SceneManager::LoadScene("Next");
        });
        engine.Step();
        // Read with no WaitForWrites in between: as a write takes at least 100 ms, a load that did
        // not wait would leave -1 here.
        EXPECT_EQ(OnDisk("counter"), 1);

        engine.Post([] {
            Preferences::SetInt("counter", 2);
            Preferences::Save();
        });
        // No scene is loaded this time, so the write may still be pending when Step returns. The
        // engine's destruction at the closing brace has to wait for it, or the file would still
        // hold 1.
        engine.Step();
    }
    EXPECT_EQ(OnDisk("counter"), 2);
}

}  // namespace
}  // namespace cd
