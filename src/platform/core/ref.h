#pragma once

#include <type_traits>

#include "platform/core/object.h"

namespace cd {

// A weak reference to a scene object or a component, so no caller ever checks for a dangling
// pointer by hand.
//
// The lifetime rule, one for every handle of the engine (Ref, StaticRef, the owners of Event
// listeners, the owners of delayed calls and routines, the lookups): an object is gone from the
// moment its destroy is requested. From then on a Ref to it reads absent, its listeners are not
// called, its delayed calls and routines do not run, and lookups skip it, for the rest of the
// frame too. Only its memory waits for the end of the frame, where the engine runs its OnDisable
// and OnDestroy; inside those `this` is fine, but Refs to it (and to whatever goes with it) read
// absent already. A delayed destroy is a request only when its time comes: until then the object
// lives. Comparing a Ref with a pointer goes by identity, so `ref == this` still holds in those
// last callbacks.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = static_cast<const Object*>(target)->handle();
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    T* get() const { return static_cast<T*>(Object::ResolveLive(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The same target, or both absent.
    bool operator==(const Ref& o) const { return handle_ == o.handle_ || (!get() && !o.get()); }
    bool operator==(const T* p) const {
        return p ? Object::Resolve(handle_) == static_cast<const Object*>(p) : get() == nullptr;
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

}  // namespace cd
