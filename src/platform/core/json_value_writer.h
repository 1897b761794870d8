#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

// Writes a record's fields into a JSON object in the form JsonReader reads back: what a scene file
// would say about it. References to objects become whatever `reference` makes of the object they
// point at (a path, say), null when they point at nothing.
class JsonValueWriter {
public:
    using ReferenceFn = std::function<Json(const GameObject*)>;

    JsonValueWriter(Json& object, const ReferenceFn& reference) : object_(object), reference_(reference) {}

    template <class T>
    void operator()(std::string_view key, T& value) {
        object_[std::string(key)] = Value(value);
    }

    template <class T>
    Json Value(T& value) {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            return value;
        } else if constexpr (std::is_enum_v<U>) {
            return static_cast<std::underlying_type_t<U>>(value);
        } else if constexpr (std::is_integral_v<U>) {
            return value;
        } else if constexpr (std::is_floating_point_v<U>) {
            return std::isfinite(value) ? Json(value) : Json(0);
        } else if constexpr (std::is_same_v<U, std::string>) {
            return value;
        } else if constexpr (std::is_same_v<U, TemplateRef>) {
            return value.empty() ? Json() : Json(value.name);
        } else if constexpr (std::is_same_v<U, std::vector<bool>>) {
            Json list = Json::array();
            for (bool b : value) list.push_back(b);
            return list;
        } else if constexpr (IsVector<U>::value) {
            Json list = Json::array();
            for (auto& e : value) list.push_back(Value(e));
            return list;
        } else if constexpr (IsOptional<U>::value) {
            return value ? Value(*value) : Json();
        } else if constexpr (IsRef<U>::value) {
            using Target = typename IsRef<U>::Target;
            const Target* target = value.get();
            if constexpr (std::is_same_v<Target, GameObject>) {
                return reference_(target);
            } else {
                return reference_(target ? target->gameObject() : nullptr);
            }
        } else if constexpr (std::is_same_v<U, glm::quat>) {
            return Json::array({value.x, value.y, value.z, value.w});
        } else if constexpr (std::is_same_v<U, glm::vec2> || std::is_same_v<U, glm::vec3> ||
                             std::is_same_v<U, glm::vec4>) {
            Json list = Json::array();
            for (int i = 0; i < U::length(); ++i) list.push_back(value[i]);
            return list;
        } else {
            static_assert(Reflectable<U>, "no JSON form for this field type");
            CallBeforeSerialize(value);
            Json inner = Json::object();
            JsonValueWriter w(inner, reference_);
            value.Reflect(w);
            return inner;
        }
    }

private:
    Json& object_;
    const ReferenceFn& reference_;
};

}  // namespace cd
