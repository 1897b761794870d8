/*
 * Drives a drag area through its gesture calls and records the events it raises as strings in one
 * list, so that a test can compare their order and content at once. The fixture puts the area
 * under a canvas, which lets a test hide it from above.
 */
#include "platform/ui/drag_area.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

class DragAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        area = GameObject::Create("Area", canvas->gameObject())->AddComponent<DragArea>();
        area->onBeginDrag.SubscribeUnowned([this] { seen.push_back("begin"); });
        area->onDrag.SubscribeUnowned(
            [this](glm::vec2 d) { seen.push_back(std::to_string(int(d.x)) + "," + std::to_string(int(d.y))); });
        area->onEndDrag.SubscribeUnowned([this] { seen.push_back("end"); });
    }

    Engine engine;
    Canvas* canvas = nullptr;
    DragArea* area = nullptr;
    std::vector<std::string> seen;
};

TEST_F(DragAreaTest, ReportsAGestureAsBeginMovesInPixelsAndEnd) {
    EXPECT_FALSE(area->Drag({5, 5})) << "no move before the drag begins";
    EXPECT_FALSE(area->EndDrag());
    EXPECT_TRUE(area->BeginDrag());
    // The refused second begin raises no event either: the list below holds a single "begin".
    EXPECT_FALSE(area->BeginDrag()) << "one drag at a time";
    area->Drag({12, -3});
    area->Drag({-4, 0});
    EXPECT_TRUE(area->EndDrag());
    EXPECT_THAT(seen, ElementsAre("begin", "12,-3", "-4,0", "end"));
}

TEST_F(DragAreaTest, IgnoresGesturesWhileHiddenAndEndsADragCutOffByDisabling) {
    canvas->SetEnabled(false);
    EXPECT_FALSE(area->BeginDrag());
    canvas->SetEnabled(true);
    area->BeginDrag();
    area->Drag({1, 1});
    // Deactivating ends the drag by itself. The test never calls EndDrag, yet "end" is recorded,
    // and the later move of 2, 2 is not.
    area->gameObject()->SetActive(false);
    EXPECT_FALSE(area->dragging());
    EXPECT_FALSE(area->Drag({2, 2}));
    EXPECT_THAT(seen, ElementsAre("begin", "1,1", "end"));
}

}  // namespace
}  // namespace cd::test
