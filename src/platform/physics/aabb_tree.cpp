/*
 * Keeps boxes in a binary tree whose nodes live in two parallel arrays under the same index, with
 * freed nodes chained up for reuse. Adding or removing a leaf splices one inner node in or out,
 * then walks up to the root, rebalancing and refitting so that parents cover their children again.
 * A full rebuild frees the inner nodes and halves the set of leaves recursively. Leaves keep their
 * index through all of this, which is why callers can hold it as a proxy id.
 */
#include "platform/physics/aabb_tree.h"

#include <algorithm>
#include <stdexcept>

namespace cd {

int AabbTree::Allocate() {
    if (free_ == kNull) {
        hot_.emplace_back();
        cold_.emplace_back();
        return static_cast<int>(hot_.size() - 1);
    }
    int i = free_;
    // Read before the reset below, which overwrites the link to the next free node.
    free_ = C(i).parent;
    H(i) = Hot{};
    C(i) = Cold{};
    return i;
}

// A freed node has no first child, so Leaf() is true for it as well; the height of -1 is what
// tells it from a live leaf.
void AabbTree::Free(int i) {
    H(i).child1 = H(i).child2 = kNull;
    C(i).parent = free_;
    C(i).height = -1;
    free_ = i;
}

int AabbTree::Insert(const Aabb& box, int userData) {
    int leaf = Allocate();
    H(leaf).box = box;
    H(leaf).child2 = userData;
    InsertLeaf(leaf);
    ++leaves_;
    return leaf;
}

void AabbTree::Remove(int proxy) {
    // The range is tested before anything is indexed, and the height catches a proxy that is
    // already on the free list.
    if (proxy < 0 || static_cast<size_t>(proxy) >= hot_.size() || !Leaf(proxy) || C(proxy).height != 0)
        throw std::logic_error("AabbTree: no such proxy");
    RemoveLeaf(proxy);
    Free(proxy);
    --leaves_;
}

bool AabbTree::Update(int proxy, const Aabb& tight, const Aabb& fat) {
    if (H(proxy).box.Contains(tight)) return false;
    // The leaf is unlinked but not freed, so its id and user data survive. The parent freed here
    // is the node that InsertLeaf allocates next, so the arrays do not grow.
    RemoveLeaf(proxy);
    H(proxy).box = fat;
    InsertLeaf(proxy);
    return true;
}

void AabbTree::InsertLeaf(int leaf) {
    if (root_ == kNull) {
        root_ = leaf;
        C(leaf).parent = kNull;
        return;
    }
    // Walk down to the sibling that makes the new tree cheapest by surface area.
    const Aabb leafBox = H(leaf).box;
    int index = root_;
    while (!Leaf(index)) {
        int c1 = H(index).child1, c2 = H(index).child2;
        float area = H(index).box.SurfaceArea();
        float combined = H(index).box.Union(leafBox).SurfaceArea();
        float cost = 2.0f * combined;                // a new parent for this node and the leaf
        float inherited = 2.0f * (combined - area);  // what every deeper choice adds above it
        // A leaf child would need a new parent of the whole grown area, an inner child only grows.
        // With area 10 and combined 12, stopping here costs 24 and deeper choices inherit 4; a
        // leaf child grown to 8 costs 12, an inner child growing from 6 to 7 costs 5, so the walk
        // goes to the inner one.
        auto descendCost = [&](int c) {
            float grown = H(c).box.Union(leafBox).SurfaceArea();
            return Leaf(c) ? grown + inherited : grown - H(c).box.SurfaceArea() + inherited;
        };
        float cost1 = descendCost(c1), cost2 = descendCost(c2);
        if (cost < cost1 && cost < cost2) break;
        index = cost1 < cost2 ? c1 : c2;
    }
    int sibling = index;
    int oldParent = C(sibling).parent;
    int newParent = Allocate();  // may move the arrays: no references held across it
    C(newParent).parent = oldParent;
    // The sibling may be a whole subtree; the new leaf has height 0, so the sibling alone decides
    // the height.
    C(newParent).height = C(sibling).height + 1;
    H(newParent).box = leafBox.Union(H(sibling).box);
    H(newParent).child1 = sibling;
    H(newParent).child2 = leaf;
    C(sibling).parent = newParent;
    C(leaf).parent = newParent;
    if (oldParent != kNull) {
        if (H(oldParent).child1 == sibling)
            H(oldParent).child1 = newParent;
        else
            H(oldParent).child2 = newParent;
    } else {
        root_ = newParent;
    }
    Refit(C(leaf).parent);
}

// Puts the sibling in the parent's place and frees the parent. The leaf itself stays allocated:
// Remove frees it, Update inserts it again.
void AabbTree::RemoveLeaf(int leaf) {
    if (leaf == root_) {
        root_ = kNull;
        return;
    }
    int parent = C(leaf).parent;
    int grand = C(parent).parent;
    int sibling = H(parent).child1 == leaf ? H(parent).child2 : H(parent).child1;
    if (grand != kNull) {
        if (H(grand).child1 == parent)
            H(grand).child1 = sibling;
        else
            H(grand).child2 = sibling;
        C(sibling).parent = grand;
        Free(parent);
        Refit(grand);
    } else {
        // The sibling's subtree is unchanged and is now the whole tree, so nothing needs
        // refitting.
        root_ = sibling;
        C(sibling).parent = kNull;
        Free(parent);
    }
}

// Walks up from a node, balancing and refitting boxes and heights.
void AabbTree::Refit(int index) {
    while (index != kNull) {
        // A rotation may put another node in this place; the walk goes on from that one.
        index = Balance(index);
        int c1 = H(index).child1, c2 = H(index).child2;
        C(index).height = 1 + std::max(C(c1).height, C(c2).height);
        H(index).box = H(c1).box.Union(H(c2).box);
        index = C(index).parent;
    }
}

// One rotation when a node's subtrees differ in height by more than one; returns the node that
// now stands in a's place.
int AabbTree::Balance(int iA) {
    if (Leaf(iA) || C(iA).height < 2) return iA;
    int iB = H(iA).child1, iC = H(iA).child2;
    int balance = C(iC).height - C(iB).height;
    auto lift = [&](int iUp, int iOther, bool upIsChild2) {
        // iUp (a child of A) takes A's place; A keeps iOther and the lower of iUp's children.
        int iF = H(iUp).child1, iG = H(iUp).child2;
        H(iUp).child1 = iA;
        C(iUp).parent = C(iA).parent;
        C(iA).parent = iUp;
        int up = C(iUp).parent;
        if (up != kNull) {
            if (H(up).child1 == iA)
                H(up).child1 = iUp;
            else
                H(up).child2 = iUp;
        } else {
            root_ = iUp;
        }
        // Keeping the taller child one level below iUp, and handing the lower one down to A, is
        // what reduces the height. On a tie the second child is kept.
        int keep = C(iF).height > C(iG).height ? iF : iG;
        int give = keep == iF ? iG : iF;
        H(iUp).child2 = keep;
        if (upIsChild2)
            H(iA).child2 = give;
        else
            H(iA).child1 = give;
        C(give).parent = iA;
        // A is refitted first, because iUp's box and height are built from A's.
        H(iA).box = H(iOther).box.Union(H(give).box);
        C(iA).height = 1 + std::max(C(iOther).height, C(give).height);
        H(iUp).box = H(iA).box.Union(H(keep).box);
        C(iUp).height = 1 + std::max(C(iA).height, C(keep).height);
        return iUp;
    };
    // For example, children of heights 0 and 2 give a balance of 2. If the second one's children
    // have heights 1 and 0, A ends at height 1 and the lifted node at 2, where A stood at 3.
    if (balance > 1) return lift(iC, iB, true);
    if (balance < -1) return lift(iB, iC, false);
    return iA;
}

void AabbTree::Rebuild() {
    if (root_ == kNull) return;
    std::vector<int> leaves;
    leaves.reserve(leaves_);
    for (size_t i = 0; i < hot_.size(); ++i) {
        int n = static_cast<int>(i);
        // Free nodes would pass the leaf test below and end up in the tree.
        if (C(n).height < 0) continue;
        if (Leaf(n))
            leaves.push_back(n);
        else
            Free(n);
    }
    root_ = BuildRange(leaves.data(), leaves.data() + leaves.size(), kNull);
}

// Needs at least one leaf in the range. Reorders the range in place and returns the top node of
// the subtree built from it.
int AabbTree::BuildRange(int* first, int* last, int parent) {
    if (last - first == 1) {
        C(*first).parent = parent;
        return *first;
    }
    auto centre = [this](int i) { return H(i).box.min + H(i).box.max; };  // twice the centre
    Aabb spread{centre(*first), centre(*first)};
    for (int* p = first + 1; p != last; ++p) spread = spread.Union(Aabb{centre(*p), centre(*p)});
    glm::vec3 size = spread.max - spread.min;
    int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    int* mid = first + (last - first) / 2;
    // Splits by count, not by position: five leaves become two and three, and leaves with equal
    // centres are still halved, so the recursion ends.
    std::nth_element(first, mid, last, [&](int a, int b) { return centre(a)[axis] < centre(b)[axis]; });
    // Taken before the children are built, so that they can be given their parent; its fields are
    // written by index afterwards, since the recursion allocates too.
    int node = Allocate();
    int c1 = BuildRange(first, mid, node);
    int c2 = BuildRange(mid, last, node);
    C(node).parent = parent;
    C(node).height = 1 + std::max(C(c1).height, C(c2).height);
    H(node).child1 = c1;
    H(node).child2 = c2;
    H(node).box = H(c1).box.Union(H(c2).box);
    return node;
}

bool AabbTree::ValidFrom(int i, int parent) const {
    if (C(i).parent != parent) return false;
    if (Leaf(i)) return C(i).height == 0;
    int a = H(i).child1, b = H(i).child2;
    if (C(i).height != 1 + std::max(C(a).height, C(b).height)) return false;
    if (!H(i).box.Contains(H(a).box) || !H(i).box.Contains(H(b).box)) return false;
    return ValidFrom(a, i) && ValidFrom(b, i);
}

bool AabbTree::Valid() const { return root_ == kNull ? leaves_ == 0 : ValidFrom(root_, kNull); }

}  // namespace cd
