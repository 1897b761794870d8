/*
 * Copies a small object tree and checks that the copy is complete, separate from the original and
 * correctly wired. The fixture builds a card under a strip, with an icon and an inactive child,
 * and puts recorders on card and icon. One recorder refers to an object inside the tree and the
 * other to one outside it, because a copy must redirect the first kind and keep the second. The
 * shared event log is emptied after the build, so it then holds only what the copying causes. The
 * last test covers sibling order.
 */
#include "platform/core/instantiate.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core_fixture.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace cd::test {
namespace {

// A component type that scene files do not know.
class Unlisted : public Component {};

// Lists the children in sibling order, so comparing the result checks their order as well as their
// names.
std::vector<std::string> Names(const GameObject& parent) {
    std::vector<std::string> out;
    for (auto& ch : parent.children()) out.push_back(ch->name());
    return out;
}

class InstantiateTest : public ::testing::Test {
protected:
    InstantiateTest() {
        // The log is shared by the whole process and may still hold entries from an earlier test.
        Events().clear();
        outside = GameObject::Create("Outside");
        strip = GameObject::Create("Strip");
        card = GameObject::Create("Card", strip);
        card->transform()->SetLocalPosition({40, 10, 0});
        card->AddComponent<RectTransform>()->SetSize({180, 120});
        card->AddComponent<Image>()->SetSprite("thumb");
        auto* r = card->AddComponent<Recorder>();
        r->label = "card";
        icon = GameObject::Create("Icon", card);
        icon->AddComponent<Text>()->SetText("7");
        auto* ir = icon->AddComponent<Recorder>();
        ir->label = "icon";
        ir->peer = outside;
        // Set last because the icon must exist first. This reference stays inside the card's tree,
        // while the icon's own peer leads out of it.
        r->peer = icon;
        GameObject* hidden = GameObject::Create("Hidden", card);
        hidden->SetActive(false);
        // A disabled component and an inactive object are separate states, and the copy has to
        // carry over both.
        icon->GetComponent<Text>()->SetEnabled(false);
        Events().clear();
    }

    Engine engine;
    GameObject* outside;
    GameObject* strip;
    GameObject* card;
    GameObject* icon;
};

TEST_F(InstantiateTest, TheCopyHasEveryFieldAndPointsAtItsOwnPartsButAtTheSameOutsideObjects) {
    GameObject* copy = Instantiate(*card, strip);
    ASSERT_NE(copy, card);
    EXPECT_EQ(Names(*strip), (std::vector<std::string>{"Card", "Card"}));
    EXPECT_EQ(copy->transform()->localPosition(), glm::vec3(40, 10, 0));
    EXPECT_EQ(copy->GetComponent<RectTransform>()->size(), glm::vec2(180, 120));
    EXPECT_EQ(copy->GetComponent<Image>()->sprite(), "thumb");

    GameObject* copiedIcon = copy->Find("Icon");
    ASSERT_TRUE(copiedIcon);
    EXPECT_NE(copiedIcon, icon);
    EXPECT_EQ(copy->GetComponent<Recorder>()->peer.get(), copiedIcon) << "a reference inside the copy";
    EXPECT_EQ(copiedIcon->GetComponent<Recorder>()->peer.get(), outside) << "a reference out of it";
    EXPECT_EQ(copiedIcon->GetComponent<Text>()->text(), "7");
    EXPECT_FALSE(copiedIcon->GetComponent<Text>()->enabled());
    EXPECT_FALSE(copy->Find("Hidden")->activeSelf());
    // The names in brackets show that both references were already in place when Awake ran, not
    // filled in afterwards.
    EXPECT_EQ(Only(":Awake"), (std::vector<std::string>{"card:Awake(peer=Icon)", "icon:Awake(peer=Outside)"}))
        << "the copy awakes where it lands";

    copy->GetComponent<Image>()->SetSprite("other");
    EXPECT_EQ(card->GetComponent<Image>()->sprite(), "thumb") << "the two are apart";
}

TEST_F(InstantiateTest, AReferenceToTheSecondOfTwoSameNamedPartsStaysWithTheSecond) {
    // The card's children are now Icon, Hidden and Icon. A copy that matched references by name or
    // path would find the first Icon, at index 0, instead of this one at index 2.
    GameObject* second = GameObject::Create("Icon", card);
    second->AddComponent<Text>()->SetText("second");
    card->GetComponent<Recorder>()->peer = second;
    icon->GetComponent<Recorder>()->peer = second;

    GameObject* copy = Instantiate(*card, strip);
    ASSERT_EQ(copy->children().size(), 3u);
    GameObject* copiedSecond = copy->children()[2].get();
    ASSERT_EQ(copiedSecond->GetComponent<Text>()->text(), "second");
    EXPECT_EQ(copy->GetComponent<Recorder>()->peer.get(), copiedSecond);
    // The same must hold for a reference between siblings: the copied first Icon points at the
    // copied second one.
    EXPECT_EQ(copy->children()[0]->GetComponent<Recorder>()->peer.get(), copiedSecond);
}

TEST_F(InstantiateTest, WithoutAParentTheCopyIsARootOfTheOriginalsScene) {
    GameObject* copy = Instantiate(*icon);
    // The original icon sits under the card, but its parent is not taken over when none is given.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->scene(), icon->scene());
    EXPECT_EQ(copy->GetComponent<Recorder>()->peer.get(), outside);
}

TEST_F(InstantiateTest, AComponentScenesDoNotKnowCannotBeCopied) {
    // The unknown component sits on a child, so the failure concerns a part deeper than the object
    // being copied. The strip must still end up with its one original card.
    icon->AddComponent<Unlisted>();
    EXPECT_THROW(Instantiate(*card, strip), std::logic_error);
    EXPECT_EQ(strip->children().size(), 1u) << "nothing half made";
}

TEST_F(InstantiateTest, ASiblingMovesToItsPlaceAndTheOthersShiftAlong) {
    for (const char* n : {"B", "C", "D"}) GameObject::Create(n, strip);
    GameObject* d = strip->Find("D");
    d->SetAsFirstSibling();
    EXPECT_EQ(Names(*strip), (std::vector<std::string>{"D", "Card", "B", "C"}));
    EXPECT_EQ(d->SiblingIndex(), 0u);
    // From D, Card, B, C an index of 99 is cut to the last place, which gives Card, B, C, D.
    d->SetSiblingIndex(99);
    EXPECT_EQ(Names(*strip), (std::vector<std::string>{"Card", "B", "C", "D"})) << "past the end is the end";
    // The roots were created as Outside, then Strip. Moving Strip to 0 pushes Outside from 0 to 1.
    strip->SetSiblingIndex(0);
    EXPECT_EQ(strip->SiblingIndex(), 0u);
    EXPECT_EQ(outside->SiblingIndex(), 1u) << "roots move among their scene's roots";
}

}  // namespace
}  // namespace cd::test
