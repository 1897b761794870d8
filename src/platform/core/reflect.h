#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// One field-visitor pattern serves stored records, configuration assets and scene-configured
// fields. A record lists its fields once, in stored order:
//
//   template <class V> void Reflect(V& v) { v("id", id); v("isAvailable", isAvailable); }
//
// and may have hooks that run around (de)serialisation:
//   void OnBeforeSerialize();   before a writer visits it
//   void OnAfterDeserialize();  after a reader has filled it
namespace cd {

struct ReflectProbe {
    template <class T>
    void operator()(const char*, T&) {}
};

template <class T>
concept Reflectable = requires(T& t, ReflectProbe& p) { t.Reflect(p); };

template <class T>
concept HasBeforeSerialize = requires(T& t) { t.OnBeforeSerialize(); };

template <class T>
concept HasAfterDeserialize = requires(T& t) { t.OnAfterDeserialize(); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
void CallBeforeSerialize(T& t) {
    if constexpr (HasBeforeSerialize<T>) t.OnBeforeSerialize();
}
template <class T>
void CallAfterDeserialize(T& t) {
    if constexpr (HasAfterDeserialize<T>) t.OnAfterDeserialize();
}

}  // namespace cd
