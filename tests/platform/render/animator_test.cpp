#include "platform/render/animator.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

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
    EXPECT_EQ(anim->TriggerCount("play"), 2);
    anim->ResetTrigger(kPlay);
    EXPECT_FALSE(anim->GetTrigger("play"));
    EXPECT_EQ(anim->TriggerCount(kPlay), 2);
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
    EXPECT_EQ(log.Count("parameter 'IsOpen' is of type bool, not trigger"), 1);
    EXPECT_EQ(log.Count("parameter 'IsOpen' is of type bool, not int"), 1);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
