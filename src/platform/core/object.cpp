#include "platform/core/object.h"

#include <vector>

namespace cd {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// One table for the whole process: generations only ever grow, so a handle kept from an earlier
// application run can never resolve to an object of a later one.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used: index 0 with generation 0 is null
    std::vector<uint32_t> free;
    size_t live = 0;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() {
    auto& t = Table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = this;
    handle_ = Handle{index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    auto& t = Table();
    Slot& s = t.slots[handle_.index];
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    t.free.push_back(handle_.index);
    --t.live;
}

Object* Object::Resolve(Handle h) {
    auto& t = Table();
    if (h.generation == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

Object* Object::ResolveLive(Handle h) {
    Object* o = Resolve(h);
    return o && !o->destroyRequested_ ? o : nullptr;
}

size_t Object::LiveCount() { return Table().live; }

}  // namespace cd
