#pragma once

#include "platform/core/app_static.h"
#include "platform/core/ref.h"

namespace cd {

// A static publisher of one scene component (`Instance`): a weak handle that lives for the
// application run. It reads as absent once the component's destroy is requested (the rule in
// ref.h), and is empty at the start of every run.
//   static inline cd::StaticRef<SessionData> Instance;
//   Instance = this;            if (Instance) Instance->Multiplayer = false;
template <class T>
class StaticRef {
public:
    StaticRef() = default;
    StaticRef(const StaticRef&) = delete;
    StaticRef& operator=(const StaticRef&) = delete;

    StaticRef& operator=(T* target) {
        ref_ = Ref<T>(target);
        return *this;
    }
    StaticRef& operator=(std::nullptr_t) {
        ref_ = Ref<T>();
        return *this;
    }

    T* get() const { return ref_.get().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return ref_.get() == p; }

private:
    mutable AppStatic<Ref<T>> ref_;
};

}  // namespace cd
