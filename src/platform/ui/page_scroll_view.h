#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace cd {

class GameObject;
class DragArea;

// A vertical list of pages that always comes to rest on one of them. The pages are the active
// children of `content`, top to bottom; each is as tall as the view (the height of the view's
// RectTransform), and the view lays them out one below the other and moves `content` up as it
// scrolls. The scroll position runs from 0 (first page) to 1 (last page). It opens on the
// scene's startPage (0 unless set) unless code moved it before its first frame.
//
// A drag on a DragArea on the view's object moves the list with the finger (dragging up shows
// the later pages); when the drag ends, and after any move by code, the view snaps to the
// nearest page. onScrollPositionChanged is raised whenever the position changes, onPageChanged
// when the view comes to rest on another page.
class PageScrollView : public Component {
public:
    ~PageScrollView() override;

    Event<int> onPageChanged;
    Event<float> onScrollPositionChanged;

    GameObject* content() const { return content_.get(); }
    void SetContent(GameObject* content);
    std::vector<GameObject*> pages() const;
    int pageCount() const;
    // 0 when there are no pages.
    int currentPage() const;
    float scrollPosition() const { return position_; }
    float pageHeight() const;
    bool dragging() const { return dragging_; }

    // Clamped to the pages.
    void GoToPage(int page);
    // Clamped to 0..1, then snapped to the nearest page.
    void SetScrollPosition(float position);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("content", content_);
        v("startPage", startPage_);
    }

private:
    void BeginDrag();
    void Drag(float deltaY);
    void EndDrag();
    void RestOn(int page);
    void Layout();

    Ref<GameObject> content_;
    int startPage_ = 0;
    int page_ = 0;
    float position_ = 0.0f;
    bool dragging_ = false;
    bool moved_ = false;
    Ref<DragArea> listening_;
};

}  // namespace cd
