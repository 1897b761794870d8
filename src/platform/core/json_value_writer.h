#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

// What the value writer does to a DOM value, out of line: like the reader, every component's
// registration instantiates the writer, and only the declaration of the DOM is seen here.
namespace json {
Json& SetMember(Json& object, std::string_view key);  // the member, made null if it was not there
Json& Append(Json& array);                            // a new null element at the end
void SetNull(Json& j);
void SetArray(Json& j);
void SetObject(Json& j);
void SetBool(Json& j, bool v);
void SetInt(Json& j, int64_t v);
void SetUInt(Json& j, uint64_t v);
void SetFloat(Json& j, double v);  // a value that is not finite is written as 0
void SetString(Json& j, std::string_view v);
}  // namespace json

// Writes a record's fields into a JSON object in the form JsonReader reads back: what a scene file
// would say about it. References to objects become whatever `reference` makes of the object they
// point at (a path, say), null when they point at nothing.
class JsonValueWriter {
public:
    using ReferenceFn = std::function<void(Json& out, const GameObject*)>;

    JsonValueWriter(Json& object, const ReferenceFn& reference) : object_(object), reference_(reference) {}

    template <class T>
    void operator()(std::string_view key, T& value) {
        Value(json::SetMember(object_, key), value);
    }

    template <class T>
    void Value(Json& out, T& value) {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            json::SetBool(out, value);
        } else if constexpr (std::is_enum_v<U>) {
            json::SetInt(out, static_cast<int64_t>(value));
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            json::SetInt(out, value);
        } else if constexpr (std::is_integral_v<U>) {
            json::SetUInt(out, value);
        } else if constexpr (std::is_floating_point_v<U>) {
            json::SetFloat(out, value);
        } else if constexpr (std::is_same_v<U, std::string>) {
            json::SetString(out, value);
        } else if constexpr (std::is_same_v<U, TemplateRef>) {
            if (value.empty())
                json::SetNull(out);
            else
                json::SetString(out, value.name);
        } else if constexpr (std::is_same_v<U, std::vector<bool>>) {
            json::SetArray(out);
            for (bool b : value) json::SetBool(json::Append(out), b);
        } else if constexpr (IsVector<U>::value) {
            json::SetArray(out);
            for (auto& e : value) Value(json::Append(out), e);
        } else if constexpr (IsOptional<U>::value) {
            if (value)
                Value(out, *value);
            else
                json::SetNull(out);
        } else if constexpr (IsRef<U>::value) {
            using Target = typename IsRef<U>::Target;
            const Target* target = value.get();
            if constexpr (std::is_same_v<Target, GameObject>) {
                reference_(out, target);
            } else {
                reference_(out, target ? target->gameObject() : nullptr);
            }
        } else if constexpr (std::is_same_v<U, glm::quat>) {
            json::SetArray(out);
            for (float f : {value.x, value.y, value.z, value.w}) json::SetFloat(json::Append(out), f);
        } else if constexpr (std::is_same_v<U, glm::vec2> || std::is_same_v<U, glm::vec3> ||
                             std::is_same_v<U, glm::vec4>) {
            json::SetArray(out);
            for (int i = 0; i < U::length(); ++i) json::SetFloat(json::Append(out), value[i]);
        } else {
            static_assert(Reflectable<U>, "no JSON form for this field type");
            CallBeforeSerialize(value);
            json::SetObject(out);
            JsonValueWriter w(out, reference_);
            value.Reflect(w);
        }
    }

private:
    Json& object_;
    const ReferenceFn& reference_;
};

}  // namespace cd
