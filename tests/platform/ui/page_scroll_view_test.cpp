/*
 * Swipes through a paged list and checks where it comes to rest and which events it raises. The
 * fixture puts a drag area and the scroll view on one object, gives it four pages and records page
 * changes and scroll positions separately. Drag movement becomes a scroll position from 0 to 1,
 * and the end of a drag or a move by code settles on a whole page.
 */
#include "platform/ui/page_scroll_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/rect_transform.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Four pages in a view 200 pixels high: the whole list scrolls 600 pixels, a page is a third.
class PageScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = GameObject::Create("Levels");
        go->AddComponent<RectTransform>()->SetSize({300, 200});
        area = go->AddComponent<DragArea>();
        view = go->AddComponent<PageScrollView>();
        GameObject* content = GameObject::Create("Content", go);
        for (int i = 0; i < 4; ++i) GameObject::Create("Page" + std::to_string(i), content);
        view->SetContent(content);
        view->onPageChanged.SubscribeUnowned([this](int p) { pagesSeen.push_back(p); });
        view->onScrollPositionChanged.SubscribeUnowned([this](float p) { positions.push_back(p); });
        // Lets the first frame pass, so the tests on this fixture begin with a view that has
        // started.
        engine.Step();
    }

    // Positive movement leads to later pages. Each move is reported as it happens, and EndDrag is
    // what triggers the snap.
    void Swipe(std::vector<float> moves) {
        area->BeginDrag();
        for (float dy : moves) area->Drag({0, dy});
        area->EndDrag();
    }
    float PageY(int i) const { return view->pages()[i]->transform()->position().y; }

    Engine engine;
    DragArea* area = nullptr;
    PageScrollView* view = nullptr;
    std::vector<int> pagesSeen;
    std::vector<float> positions;
};

TEST_F(PageScrollViewTest, ADragFollowsTheFingerAndSnapsToTheNearestPageWhenItEnds) {
    EXPECT_EQ(view->pageCount(), 4);
    EXPECT_EQ(view->currentPage(), 0);
    Swipe({100, 150});  // 250 of 600 pixels: 1.25 pages, nearest is page 1
    // Two positions come from the moves and the third from the snap to page 1 of 3 steps, while
    // the page change is raised once, at rest.
    EXPECT_THAT(positions, Pointwise(FloatNear(1e-5f), std::vector<float>{100.0f / 600, 250.0f / 600, 1.0f / 3}));
    EXPECT_THAT(pagesSeen, ElementsAre(1));
    EXPECT_EQ(view->currentPage(), 1);
    // The page at rest sits where the view is; its neighbours a page height above and below.
    EXPECT_NEAR(PageY(1), 0.0f, 1e-3f);
    EXPECT_NEAR(PageY(0), 200.0f, 1e-3f);
    EXPECT_NEAR(PageY(2), -200.0f, 1e-3f);
}

TEST_F(PageScrollViewTest, AShortDragFallsBackAndTheEndsHold) {
    Swipe({90});  // less than half a page
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_TRUE(pagesSeen.empty());
    // 90 of 600 pixels is 0.45 of a page, so it rounds back to page 0: the return raises a
    // position but no page change.
    EXPECT_THAT(positions, Pointwise(FloatNear(1e-5f), std::vector<float>{90.0f / 600, 0.0f}));
    positions.clear();
    Swipe({-300});  // already at the top: nothing moves
    EXPECT_TRUE(positions.empty());
    // Far more than the 600 pixels there are: the position stops at 1 and the page at 3, with no
    // events for the pages passed over.
    Swipe({5000});
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_FLOAT_EQ(view->scrollPosition(), 1.0f);
    EXPECT_THAT(pagesSeen, ElementsAre(3));
}

TEST_F(PageScrollViewTest, MovesByCodeSnapToAPageToo) {
    view->SetScrollPosition(0.55f);  // 1.65 pages
    EXPECT_EQ(view->currentPage(), 2);
    // Only the snapped value is kept and reported; 0.55 itself does not appear among the positions
    // below.
    EXPECT_FLOAT_EQ(view->scrollPosition(), 2.0f / 3);
    // Page numbers out of range are brought to the nearest end: 9 becomes 3, and -1 becomes 0.
    view->GoToPage(9);
    EXPECT_EQ(view->currentPage(), 3);
    view->GoToPage(3);  // already there: no events
    view->GoToPage(-1);
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_THAT(pagesSeen, ElementsAre(2, 3, 0));
    EXPECT_THAT(positions, Pointwise(FloatNear(1e-6f), std::vector<float>{2.0f / 3, 1.0f, 0.0f}));
}

TEST_F(PageScrollViewTest, ADragCutOffByDeactivationStillComesToRestOnAPage) {
    area->BeginDrag();
    area->Drag({0, 420});  // 2.1 pages
    // Deactivation ends the drag without an EndDrag call, and the view still snaps: 420/600 is 2.1
    // pages, so it rests on page 2.
    view->gameObject()->SetActive(false);
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_FLOAT_EQ(view->scrollPosition(), 2.0f / 3);
    view->gameObject()->SetActive(true);
    // 200 pixels back is exactly one page, from 2 to 1.
    Swipe({-200});
    EXPECT_EQ(view->currentPage(), 1) << "it listens to drags again once re-enabled";
}

TEST(PageScrollViewStart, AMoveBeforeTheFirstFrameIsKeptAndOnlyActivePagesCount) {
    Engine engine;
    GameObject* go = GameObject::Create("Levels");
    go->AddComponent<RectTransform>()->SetSize({300, 100});
    auto* view = go->AddComponent<PageScrollView>();
    GameObject* content = GameObject::Create("Content", go);
    for (int i = 0; i < 3; ++i) GameObject::Create("Page" + std::to_string(i), content);
    // Switches off the middle page, so index 1 now means the third child, Page2.
    content->children()[1]->SetActive(false);
    view->SetContent(content);
    EXPECT_EQ(view->pageCount(), 2);
    // No frame has run yet, so the first step must not put the view back to page 0.
    view->GoToPage(1);
    engine.Step();
    EXPECT_EQ(view->currentPage(), 1) << "a move made before Start is kept";
    EXPECT_NEAR(view->pages()[1]->transform()->position().y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace cd::test
