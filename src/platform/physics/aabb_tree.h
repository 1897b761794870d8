#pragma once

#include <cstddef>
#include <vector>

#include "platform/physics/aabb.h"

namespace cd {

// A dynamic bounding-volume tree of boxes (the broadphase). Leaves hold "fat" boxes: a leaf is
// re-inserted only when what it must cover leaves its fat box, so a body that moves a little each
// step touches the tree only now and then. Insertion picks the sibling by surface-area cost and
// rotations keep the tree balanced; Rebuild makes a better tree at once for leaves that stay put.
class AabbTree {
public:
    static constexpr int kNull = -1;

    // Returns the proxy id of a new leaf holding `box` as it is.
    int Insert(const Aabb& box, int userData);
    void Remove(int proxy);
    // Keeps the leaf if its box still covers `tight`; otherwise re-inserts it with `fat`.
    // True when it re-inserted.
    bool Update(int proxy, const Aabb& tight, const Aabb& fat);
    // Builds the tree again from the top, splitting at the median of the longest axis. Proxy ids
    // stay as they are.
    void Rebuild();

    // Calls f(userData) for every leaf whose box overlaps `box`. f must not change the tree.
    template <class F>
    void Query(const Aabb& box, F&& f) const;

    const Aabb& box(int proxy) const { return hot_[static_cast<size_t>(proxy)].box; }
    int userData(int proxy) const { return hot_[static_cast<size_t>(proxy)].child2; }
    size_t leafCount() const { return leaves_; }
    int height() const { return root_ == kNull ? 0 : cold_[static_cast<size_t>(root_)].height; }
    // Checks parent links, heights and that every parent covers its children (tests).
    bool Valid() const;

private:
    // What a query reads, 32 bytes: two nodes to a cache line. A leaf has no first child and
    // keeps its user data in the second.
    struct Hot {
        Aabb box;
        int child1 = kNull;
        int child2 = kNull;
    };
    struct Cold {
        int parent = kNull;  // the next free node while on the free list
        int height = 0;      // 0 for a leaf, -1 while free
    };

    Hot& H(int i) { return hot_[static_cast<size_t>(i)]; }
    const Hot& H(int i) const { return hot_[static_cast<size_t>(i)]; }
    Cold& C(int i) { return cold_[static_cast<size_t>(i)]; }
    const Cold& C(int i) const { return cold_[static_cast<size_t>(i)]; }
    bool Leaf(int i) const { return H(i).child1 == kNull; }
    int Allocate();
    void Free(int i);
    void InsertLeaf(int leaf);
    void RemoveLeaf(int leaf);
    int Balance(int a);
    void Refit(int from);
    int BuildRange(int* first, int* last, int parent);
    bool ValidFrom(int i, int parent) const;

    std::vector<Hot> hot_;
    std::vector<Cold> cold_;
    int root_ = kNull;
    int free_ = kNull;
    size_t leaves_ = 0;
    mutable std::vector<int> stack_;
};

template <class F>
void AabbTree::Query(const Aabb& box, F&& f) const {
    if (root_ == kNull || !H(root_).box.Overlaps(box)) return;
    // Depth first, children tested before they are pushed: at most one pending node per level.
    stack_.resize(static_cast<size_t>(C(root_).height) + 2);
    int* stack = stack_.data();
    int top = 0;
    stack[top++] = root_;
    while (top > 0) {
        const Hot& n = H(stack[--top]);
        if (n.child1 == kNull) {
            f(n.child2);
            continue;
        }
        if (H(n.child1).box.Overlaps(box)) stack[top++] = n.child1;
        if (H(n.child2).box.Overlaps(box)) stack[top++] = n.child2;
    }
}

}  // namespace cd
