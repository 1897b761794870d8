#pragma once

#include <functional>
#include <utility>

namespace cd {

// State that lives for one application run: instances, event subscriber lists, caches.
// Each holder registers a reset with the application when it is constructed; a new engine
// (a new run, as every test starts one) resets them all, so no run sees another's state.
class AppStatics {
public:
    static void Register(std::function<void()> reset);
    static void ResetAll();
};

// A value reset to its initial value at the start of every run.
//   static inline AppStatic<SceneLoader*> _instance{nullptr};
template <class T>
class AppStatic {
public:
    AppStatic() : AppStatic(T{}) {}
    explicit AppStatic(T initial) : initial_(initial), value_(std::move(initial)) {
        AppStatics::Register([this] { value_ = initial_; });
    }
    AppStatic(const AppStatic&) = delete;
    AppStatic& operator=(const AppStatic&) = delete;

    T& get() { return value_; }
    const T& get() const { return value_; }
    T& operator*() { return value_; }
    T* operator->() { return &value_; }
    operator T&() { return value_; }
    operator const T&() const { return value_; }
    AppStatic& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }

private:
    T initial_;
    T value_;
};

}  // namespace cd
