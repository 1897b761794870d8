/*
 * Keeps typed parameters by hashed name and runs at most one clip at a time. Setters go through
 * Slot, which creates a parameter or refuses a type mismatch; getters go through Find, which
 * creates nothing. SetTrigger starts a matching clip and Update ends it by game time, and both
 * call Pose to apply the hidden or shown scale.
 */
#include "platform/render/animator.h"

#include <fmt/format.h>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace cd {

CD_REGISTER_COMPONENT(Animator);

// Out of line, so that any use of the type links this file and with it the registration.
Animator::~Animator() = default;

namespace {

const char* KindName(int kind) {
    static const char* kNames[] = {"bool", "int", "float", "trigger"};
    return kNames[kind];
}

}  // namespace

// try_emplace leaves an existing entry alone, so the first name seen for an id is the one that
// gets logged.
int Animator::Named(std::string_view name) {
    int id = StringToHash(name);
    names_.try_emplace(id, name);
    return id;
}

std::string Animator::NameOf(int id) const {
    auto it = names_.find(id);
    return it != names_.end() ? "'" + it->second + "'" : fmt::format("#{}", id);
}

// The kind is fixed at creation: after SetInteger, a SetFloat on the same id gets null here and
// changes nothing.
Animator::Param* Animator::Slot(int id, Kind kind) {
    auto [it, added] = params_.try_emplace(id, Param{kind});
    if (!added && it->second.kind != kind) {
        Log::Warningf("Animator on '{}': parameter {} is of type {}, not {}; ignored",
                      gameObject() ? gameObject()->name() : std::string("?"), NameOf(id),
                      KindName(static_cast<int>(it->second.kind)), KindName(static_cast<int>(kind)));
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::Find(int id, Kind kind) const {
    auto it = params_.find(id);
    return it != params_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void Animator::SetBool(int id, bool value) {
    if (Param* p = Slot(id, Kind::Bool)) p->b = value;
}
bool Animator::GetBool(int id) const {
    const Param* p = Find(id, Kind::Bool);
    return p && p->b;
}

void Animator::SetInteger(int id, int value) {
    if (Param* p = Slot(id, Kind::Int)) p->i = value;
}
int Animator::GetInteger(int id) const {
    const Param* p = Find(id, Kind::Int);
    return p ? p->i : 0;
}

void Animator::SetFloat(int id, float value) {
    if (Param* p = Slot(id, Kind::Float)) p->f = value;
}
float Animator::GetFloat(int id) const {
    const Param* p = Find(id, Kind::Float);
    return p ? p->f : 0.0f;
}

// Posed as made, and again before the first frame for one set up in code after it was added.
void Animator::Awake() { Pose(); }
void Animator::Start() { Pose(); }

void Animator::Update() {
    // The small tolerance ends the clip in a frame whose time falls a rounding error short of
    // endsAt_.
    if (playing_ >= 0 && Time::time() + 1e-9 >= endsAt_) {
        playing_ = -1;
        Pose();
    }
}

void Animator::Pose() {
    if (!hiddenWhenIdle) return;
    // The scale the object was made with is the one it shows at.
    if (!shownScaleTaken_) {
        // Read only once: after the first hide the local scale is zero, and a second read would
        // lose the real size.
        shownScale_ = transform()->localScale();
        shownScaleTaken_ = true;
    }
    transform()->SetLocalScale(playing_ >= 0 ? shownScale_ : glm::vec3(0.0f));
}

void Animator::SetTrigger(int id) {
    Param* p = Slot(id, Kind::Trigger);
    if (!p) return;
    ++p->fired;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (StringToHash(clips[i].trigger) != id) continue;
        // The first clip with this trigger wins. Fired at 10 with length 2 it ends at 12; fired
        // again at 11, it ends at 13.
        playing_ = static_cast<int>(i);
        endsAt_ = Time::time() + clips[i].length;
        Pose();
        return;
    }
    // Reached only when no clip matched, so a trigger that starts a clip does not set its flag.
    p->b = true;
}
void Animator::ResetTrigger(int id) {
    if (Param* p = Slot(id, Kind::Trigger)) p->b = false;
}
bool Animator::GetTrigger(int id) const {
    const Param* p = Find(id, Kind::Trigger);
    return p && p->b;
}
int Animator::TriggerCount(int id) const {
    const Param* p = Find(id, Kind::Trigger);
    return p ? p->fired : 0;
}

}  // namespace cd
