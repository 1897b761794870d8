/*
 * Checks the world values Transform answers against a reference worked out afresh from local
 * values. Reference and ReferenceRotation climb the parents, and ExpectWorld holds one object's
 * answers against them. The main test applies a run of moves, turns, scalings and changes of
 * parent to four objects, checking one object after each change and all of them at the start and
 * end. The last test covers an object that is read before it has a parent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace cd::test {
namespace {

// The world matrix worked out from the local values up the chain, with nothing kept.
glm::mat4 Reference(const GameObject* go) {
    const Transform* t = go->transform();
    // Read from right to left: scale first, then rotate, then move. Another order would let the
    // scale stretch the offset.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                      glm::scale(glm::mat4(1.0f), t->localScale());
    // The parent's matrix goes on the left, so a point passes through the innermost object first.
    // The climb ends at an object without a parent.
    return go->parent() ? Reference(go->parent()) * local : local;
}

glm::quat ReferenceRotation(const GameObject* go) {
    glm::quat r = go->transform()->localRotation();
    // Worked out apart from the matrix, because uneven scale above a turn shears it and no plain
    // rotation can be read off. Normalizing at each level keeps rounding from building up.
    return go->parent() ? glm::normalize(ReferenceRotation(go->parent()) * r) : r;
}

void ExpectNear(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " [" << i << "]";
}

// Every world value the transform answers, against the reference.
void ExpectWorld(const GameObject* go) {
    const Transform* t = go->transform();
    glm::mat4 m = Reference(go);
    // glm stores matrices by column, so m[3] is the translation.
    ExpectNear(t->position(), glm::vec3(m[3]), go->name() + " position");
    ExpectNear(t->TransformPoint({1, 2, 3}), glm::vec3(m * glm::vec4(1, 2, 3, 1)), go->name() + " TransformPoint");
    // Sends a point to the world through the reference and asks the transform to bring it back.
    // This needs a scale that is not zero on any axis.
    ExpectNear(t->InverseTransformPoint(glm::vec3(m * glm::vec4(1, 2, 3, 1))), {1, 2, 3},
               go->name() + " InverseTransformPoint");
    glm::quat r = t->rotation(), want = ReferenceRotation(go);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped and 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(r, want)), 1.0f, 1e-5f) << go->name() << " rotation";
    ExpectNear(t->forward(), want * glm::vec3(0, 0, 1), go->name() + " forward");
    glm::vec3 scale = t->localScale();
    // The expected value is the plain product for each axis up the chain. It takes no account of
    // turns in between, so it is not the length of the matrix columns.
    for (const GameObject* p = go->parent(); p; p = p->parent()) scale *= p->transform()->localScale();
    ExpectNear(t->lossyScale(), scale, go->name() + " lossyScale");
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

// World values are kept between reads; each change below must reach every object under it, whether
// or not its values were read since the last change (a change stops where the kept values are
// already out of date, so reading only part of a chain is where a stale value would show).
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAbove) {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    GameObject* c = GameObject::Create("C", b);
    GameObject* d = GameObject::Create("D");
    b->transform()->SetLocalPosition({0, 0, 4});
    c->transform()->SetLocalPosition({1, 0, 0});
    d->transform()->SetLocalPosition({-5, 2, 0});
    std::vector<GameObject*> all = {a, b, c, d};

    struct Case {
        const char* what;
        std::function<void()> change;
        GameObject* read;  // the one object read afterwards; the rest stay unread until the end
    };
    // The changes add up: each row starts from what the earlier ones left, so the order of rows
    // matters. C leaves B for D halfway through and returns to B near the end, after B has itself
    // been under D and come back to the roots.
    const Case cases[] = {
        {"the root moves",
         [&] {
             a->transform()->SetPosition({10, 0, 0});
         },
         c},
        {"the middle turns",
         [&] {
             b->transform()->SetLocalEulerAngles({0, 90, 0});
         },
         b},
        {"the root turns while the leaf is unread",
         [&] {
             a->transform()->SetEulerAngles({0, 0, 30});
         },
         c},
        {"the root scales unevenly",
         [&] {
             a->transform()->SetLocalScale({2, 1, 0.5f});
         },
         c},
        {"the middle scales",
         [&] {
             b->transform()->SetLocalScale({3, 3, 3});
         },
         a},
        {"the leaf's own world position is set",
         [&] {
             c->transform()->SetPosition({7, 8, 9});
         },
         c},
        {"the leaf moves under D keeping its pose", [&] { c->SetParent(d); }, c},
        {"D moves with the leaf under it",
         [&] {
             d->transform()->Translate({0, 5, 0});
         },
         c},
        {"the middle moves under D as it was locally", [&] { b->SetParent(d, false); }, a},
        {"D turns and scales",
         [&] {
             d->transform()->Rotate({45, 0, 0});
             d->transform()->SetLocalScale({0.5f, 2, 1});
         },
         c},
        {"the middle goes back to the roots", [&] { b->SetParent(nullptr, false); }, b},
        {"the leaf goes under the middle again", [&] { c->SetParent(b); }, c},
        {"the middle looks at a point",
         [&] {
             b->transform()->LookAt({0, 10, 0});
         },
         c},
    };
    // Checks the starting state, so a failure in the loop comes from a change and not from the
    // set-up.
    for (GameObject* go : all) ExpectWorld(go);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        glm::vec3 before = c->transform()->position();
        // The row is picked out by words in its description, so rewording it there also drops the
        // check below.
        bool keepsPose = std::string(k.what).find("keeping its pose") != std::string::npos;
        k.change();
        // ExpectWorld builds its reference from the new local values and would agree even if C had
        // jumped. Only the position taken before the change shows that it stayed put.
        if (keepsPose) ExpectNear(c->transform()->position(), before, "kept pose");
        ExpectWorld(k.read);
    }
    for (GameObject* go : all) ExpectWorld(go);
}

TEST_F(TransformTest, AnObjectReadAsARootAndThenAttachedSitsUnderItsParent) {
    Engine engine;
    GameObject* root = GameObject::Create("P");
    root->transform()->SetLocalPosition({0, 0, 10});
    auto loose = GameObject::NewDetached("L");
    loose->transform()->SetLocalPosition({2, 0, 0});
    // This read works out world values while the object has no parent. They become wrong on
    // attaching, so Attach must not let them stand.
    ExpectNear(loose->transform()->TransformPoint({0, 0, 0}), {2, 0, 0}, "loose");
    // Ownership moves into the call, so the object is reached through the returned pointer from
    // here on.
    GameObject* attached = GameObject::Attach(std::move(loose), nullptr, root);
    // The local offset is kept, not the world place: (2, 0, 0) under a parent at (0, 0, 10) gives
    // (2, 0, 10).
    ExpectNear(attached->transform()->TransformPoint({0, 0, 0}), {2, 0, 10}, "attached");
    ExpectWorld(attached);
}

}  // namespace
}  // namespace cd::test
