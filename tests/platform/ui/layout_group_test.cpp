/*
 * Checks that layout groups place their children around the group's centre, one after another with
 * spacing between them. Children get a size and a starting position, the engine is stepped, and
 * the local positions are compared with worked-out values.
 */
#include "platform/ui/layout_group.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace cd::test {
namespace {

GameObject* Item(GameObject* group, const char* name, glm::vec2 size) {
    GameObject* go = GameObject::Create(name, group);
    go->AddComponent<RectTransform>()->SetSize(size);
    // The odd height of 33 is a marker: if the row touched the other axis, the expected positions
    // would no longer match.
    go->transform()->SetLocalPosition({0, 33, 0});
    return go;
}

TEST(LayoutGroup, ARowStandsCentredInSiblingOrderAndSkipsHiddenChildren) {
    Engine engine;
    GameObject* row = GameObject::Create("Row");
    row->AddComponent<HorizontalLayoutGroup>()->spacing = 10;
    GameObject* a = Item(row, "A", {100, 50});
    GameObject* hidden = Item(row, "Hidden", {500, 50});
    // Counting this child would add 500 plus a gap to the width and shift both others.
    hidden->SetActive(false);
    GameObject* b = Item(row, "B", {200, 50});
    engine.Step();
    // 100 + 10 + 200 = 310 wide, from -155 to 155.
    EXPECT_EQ(a->transform()->localPosition(), glm::vec3(-105, 33, 0)) << "across the row it stays";
    EXPECT_EQ(b->transform()->localPosition(), glm::vec3(55, 33, 0));

    b->SetAsFirstSibling();
    engine.Step();
    // B now comes first, from -155 to 45 with its centre at -55; A follows from 55 to 155.
    EXPECT_EQ(b->transform()->localPosition().x, -55.0f) << "laid out again in the new order";
    EXPECT_EQ(a->transform()->localPosition().x, 105.0f);
}

TEST(LayoutGroup, AColumnRunsTopDown) {
    Engine engine;
    GameObject* column = GameObject::Create("Column");
    column->AddComponent<VerticalLayoutGroup>()->spacing = 20;
    GameObject* a = Item(column, "A", {50, 100});
    GameObject* b = Item(column, "B", {50, 60});
    engine.Step();
    EXPECT_EQ(a->transform()->localPosition().y, 40.0f);   // 180 tall: top at 90, A's middle 50 below
    EXPECT_EQ(b->transform()->localPosition().y, -60.0f);  // B from -30 to -90
}

}  // namespace
}  // namespace cd::test
