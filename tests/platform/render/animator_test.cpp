/*
 * Exercises an Animator as a store of named parameters and as a player of clips that show or hide
 * their object through its scale. Each test starts an Engine and then a new object, so no
 * parameter carries over between tests. With no matching clip a trigger is a flag plus a count;
 * with one, the clip takes the flag at once and runs on the game time the engine advances.
 */
#include "platform/render/animator.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace cd::test {
namespace {

constexpr int kPlay = Animator::StringToHash("play");
static_assert(kPlay == Animator::StringToHash("play") && kPlay != Animator::StringToHash("Play"),
              "ids come from the exact name, at compile time");

TEST(AnimatorTest, ATriggerStaysSetUntilResetWhetherNamedOrById) {
    Engine engine;
    auto* anim = GameObject::Create("Banner")->AddComponent<Animator>();
    EXPECT_FALSE(anim->GetTrigger(kPlay));
    anim->SetTrigger("play");
    EXPECT_TRUE(anim->GetTrigger(kPlay));
    engine.RunFrames(3);
    EXPECT_TRUE(anim->GetTrigger("play")) << "no state machine consumes it";
    anim->SetTrigger(kPlay);
    // One set came by name and one by id, and both land on the same parameter; the second counts
    // although the flag was already up.
    EXPECT_EQ(anim->TriggerCount("play"), 2);
    anim->ResetTrigger(kPlay);
    EXPECT_FALSE(anim->GetTrigger("play"));
    // A reset lowers the flag only, so the count still tells how often the trigger was fired.
    EXPECT_EQ(anim->TriggerCount(kPlay), 2);
}

// A banner that pops up: shown at its own scale for its clip's length of game time, else scaled
// to nothing.
TEST(AnimatorTest, AClipsTriggerShowsTheObjectForTheClipsLengthOfGameTimeAndStartsItOver) {
    Engine engine;
    GameObject* banner = GameObject::Create("Banner");
    // Kept inactive during set-up, so the scale, the clips and hiddenWhenIdle are in place before
    // activation, which must hide the banner without a frame being run.
    banner->SetActive(false);
    banner->transform()->SetLocalScale({2, 2, 2});
    auto* anim = banner->AddComponent<Animator>();
    anim->clips = {{"play", 2.0f}};
    anim->hiddenWhenIdle = true;
    banner->SetActive(true);
    auto shown = [&] { return banner->transform()->localScale() == glm::vec3(2.0f); };
    auto hidden = [&] { return banner->transform()->localScale() == glm::vec3(0.0f); };
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(anim->IsPlaying());

    anim->SetTrigger(kPlay);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(anim->PlayingClip()->trigger, "play");
    EXPECT_TRUE(shown());
    EXPECT_FALSE(anim->GetTrigger(kPlay)) << "taken by the clip";
    EXPECT_EQ(anim->TriggerCount(kPlay), 1);
    // 1.9 s falls just short of the 2 s clip, and the next 0.15 s brings it to 2.05 s, just past
    // the end.
    engine.RunSeconds(1.9);
    EXPECT_TRUE(shown());
    engine.RunSeconds(0.15);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_TRUE(hidden());

    // Fired again while it plays: the whole length from then on.
    anim->SetTrigger(kPlay);
    engine.RunSeconds(1.5);
    anim->SetTrigger("play");
    // Now 3.4 s after the first firing but 1.9 s after the second; a clip that had not started
    // over would have ended at 2 s.
    engine.RunSeconds(1.9);
    EXPECT_TRUE(shown());
    engine.RunSeconds(0.15);
    EXPECT_TRUE(hidden());

    // Game time: a paused game keeps it up.
    anim->SetTrigger(kPlay);
    Time::SetTimeScale(0.0f);
    // Longer than the whole clip, yet none of its 2 s is used up, so the full length still has to
    // run after the time scale returns.
    engine.RunSeconds(5.0);
    EXPECT_TRUE(shown());
    Time::SetTimeScale(1.0f);
    engine.RunSeconds(2.05);
    EXPECT_TRUE(hidden());

    // A trigger that plays no clip stays set, and shows nothing.
    anim->SetTrigger("other");
    EXPECT_TRUE(anim->GetTrigger("other"));
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_TRUE(hidden());
}

TEST(AnimatorTest, ValuesReadBackByEitherKeyAndUnsetOnesAreZero) {
    Engine engine;
    auto* anim = GameObject::Create("Camera")->AddComponent<Animator>();
    EXPECT_FALSE(anim->GetBool("IsOpen"));
    EXPECT_EQ(anim->GetInteger("Gear"), 0);
    EXPECT_EQ(anim->GetFloat("Speed"), 0.0f);
    anim->SetBool(Animator::StringToHash("IsOpen"), true);
    anim->SetInteger("Gear", 3);
    anim->SetFloat("Speed", 42.5f);
    EXPECT_TRUE(anim->GetBool("IsOpen"));
    EXPECT_EQ(anim->GetInteger(Animator::StringToHash("Gear")), 3);
    EXPECT_EQ(anim->GetFloat("Speed"), 42.5f);
}

TEST(AnimatorTest, UsingAParameterAsAnotherTypeIsLoggedAndChangesNothing) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    LogCapture log;
    auto* anim = GameObject::Create("Cam")->AddComponent<Animator>();
    anim->SetBool("IsOpen", true);
    anim->SetTrigger("IsOpen");
    anim->SetInteger("IsOpen", 4);
    EXPECT_TRUE(anim->GetBool("IsOpen"));
    EXPECT_FALSE(anim->GetTrigger("IsOpen"));
    EXPECT_EQ(anim->GetInteger("IsOpen"), 0);
    // Counted after the mismatched reads as well, so a write and a read of the same wrong type
    // give one message in total.
    EXPECT_EQ(log.Count("parameter 'IsOpen' is of type bool, not trigger"), 1);
    EXPECT_EQ(log.Count("parameter 'IsOpen' is of type bool, not int"), 1);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
