#pragma once

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace cd {

using Json = nlohmann::json;

// Text that is not JSON, or JSON that a strict reader cannot take. The message names the place.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name of an object template, checked when a scene file is loaded.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// What a scene file's reader needs besides the JSON: resolving references to other objects of the
// same file once all of them exist, and checking that named resources exist.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // assign gets the object the path names and returns an error text, or "" when it took it.
    virtual void ResolveLater(std::string objectPath, std::string fieldPath,
                              std::function<std::string(GameObject*)> assign) = 0;
    virtual void CheckTemplate(const std::string& name, const std::string& fieldPath) = 0;
};

// Fills records from parsed JSON, matching keys by name. Lenient (stored records): unknown keys
// are ignored, a value of the wrong type or range leaves the field at its default, and a list
// element that does not read is left as a new element would be while the others are kept. Strict
// (scene files and configuration): both are errors naming the field.
class JsonReader {
public:
    JsonReader(const Json& object, bool strict, std::string path, ReadContext* ctx = nullptr,
               std::string_view skipKey = {})
        : object_(object), strict_(strict), path_(std::move(path)), ctx_(ctx), skipKey_(skipKey) {}

    template <class T>
    void operator()(std::string_view key, T& value) {
        auto it = object_.find(key);
        if (it == object_.end()) return;
        if (strict_) seen_.push_back(key);
        Read(*it, value, Child(key));
    }

    // A strict reader fails on keys that no field took.
    void Finish() const;

    template <class T>
    bool Read(const Json& j, T& out, const std::string& at);

    template <class T>
    void ReadRecord(T& record) {
        record.Reflect(*this);
        Finish();
        CallAfterDeserialize(record);
    }

private:
    std::string Child(std::string_view key) const { return path_.empty() ? std::string(key) : path_ + "." + std::string(key); }
    bool Mismatch(const std::string& at, const Json& j, const char* wanted) const;

    template <class I>
    bool ReadInteger(const Json& j, I& out, const std::string& at);

    const Json& object_;
    bool strict_;
    std::string path_;
    ReadContext* ctx_;
    std::string_view skipKey_;
    std::vector<std::string_view> seen_;
};

template <class I>
bool JsonReader::ReadInteger(const Json& j, I& out, const std::string& at) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<I>::max())) {
                out = static_cast<I>(v);
                return true;
            }
        } else {
            auto v = j.get<int64_t>();
            if (v >= static_cast<int64_t>(std::numeric_limits<I>::min()) &&
                (v < 0 || static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<I>::max()))) {
                out = static_cast<I>(v);
                return true;
            }
        }
        return Mismatch(at, j, "an integer in range");
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The bound past the largest value is a power of two, exact as a double; the largest value
        // itself may round up to it (2^63 for int64), and a cast of that would overflow.
        constexpr double past = std::is_signed_v<I>
                                    ? -static_cast<double>(std::numeric_limits<I>::min())
                                    : 2.0 * static_cast<double>((std::numeric_limits<I>::max() >> 1) + 1);
        if (std::floor(d) == d && d >= static_cast<double>(std::numeric_limits<I>::min()) && d < past) {
            out = static_cast<I>(d);
            return true;
        }
    }
    return Mismatch(at, j, "an integer in range");
}

template <class T>
bool JsonReader::Read(const Json& j, T& out, const std::string& at) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        if (!j.is_boolean()) return Mismatch(at, j, "true or false");
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<U>) {
        std::underlying_type_t<U> raw{};
        if (!ReadInteger(j, raw, at)) return false;
        out = static_cast<U>(raw);
        return true;
    } else if constexpr (std::is_integral_v<U>) {
        return ReadInteger(j, out, at);
    } else if constexpr (std::is_floating_point_v<U>) {
        if (!j.is_number()) return Mismatch(at, j, "a number");
        out = static_cast<U>(j.get<double>());
        return true;
    } else if constexpr (std::is_same_v<U, std::string>) {
        if (!j.is_string()) return Mismatch(at, j, "a text");
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<U, TemplateRef>) {
        if (j.is_null()) {
            out.name.clear();
            return true;
        }
        if (!j.is_string()) return Mismatch(at, j, "a template name");
        out.name = j.get_ref<const std::string&>();
        if (ctx_ && !out.name.empty()) ctx_->CheckTemplate(out.name, at);
        return true;
    } else if constexpr (IsVector<U>::value) {
        if (!j.is_array()) return Mismatch(at, j, "a list");
        // Element by element: one that does not read stays as a new element would be (strict
        // reading has thrown by then), so one bad element never costs the others.
        U list(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if constexpr (std::is_same_v<typename U::value_type, bool>) {
                bool b = false;  // vector<bool> hands out proxies
                Read(j[i], b, fmt::format("{}[{}]", at, i));
                list[i] = b;
            } else {
                Read(j[i], list[i], fmt::format("{}[{}]", at, i));
            }
        }
        // Moving keeps the element storage, so references still to be filled in stay valid.
        out = std::move(list);
        return true;
    } else if constexpr (IsOptional<U>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename U::value_type v{};
        if (!Read(j, v, at)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsRef<U>::value) {
        using Target = typename IsRef<U>::Target;
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return Mismatch(at, j, "an object path");
        if (!ctx_) throw JsonError(at + ": references to objects are only read in scene files");
        ctx_->ResolveLater(j.get<std::string>(), at, [&out](GameObject* go) -> std::string {
            if constexpr (std::is_same_v<Target, GameObject>) {
                out = go;
            } else {
                Target* c = go->GetComponent<Target>();
                if (!c) return "it has no " + TypeOf<Target>().name;
                out = c;
            }
            return {};
        });
        return true;
    } else if constexpr (std::is_same_v<U, glm::vec2> || std::is_same_v<U, glm::vec3> ||
                         std::is_same_v<U, glm::vec4> || std::is_same_v<U, glm::quat>) {
        constexpr int n = std::is_same_v<U, glm::quat> ? 4 : U::length();
        if (!j.is_array() || j.size() != n) return Mismatch(at, j, "a list of numbers");
        float v[4] = {};
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) return Mismatch(at, j, "a list of numbers");
            v[i] = j[i].get<float>();
        }
        if constexpr (std::is_same_v<U, glm::quat>)
            out = glm::quat(v[3], v[0], v[1], v[2]);
        else
            for (int i = 0; i < n; ++i) out[i] = v[i];
        return true;
    } else {
        static_assert(Reflectable<U>, "no JSON form for this field type");
        if (!j.is_object()) return Mismatch(at, j, "an object");
        JsonReader inner(j, strict_, at, ctx_);
        inner.ReadRecord(out);
        return true;
    }
}

// Parses text; throws JsonError when it is not JSON.
Json ParseJson(std::string_view text, std::string_view what = "text");

// Fills a record from JSON text. Throws JsonError when the text is not JSON or not an object,
// and, when strict, at the first field it cannot take.
template <class T>
void FromJson(std::string_view text, T& record, bool strict = false) {
    Json j = ParseJson(text);
    if (!j.is_object()) throw JsonError("the JSON text is not an object");
    JsonReader(j, strict, "").ReadRecord(record);
}

template <class T>
void FromJsonValue(const Json& j, T& record, bool strict = false, std::string path = "",
                   ReadContext* ctx = nullptr) {
    if (!j.is_object()) throw JsonError((path.empty() ? std::string("value") : path) + ": not an object");
    JsonReader(j, strict, std::move(path), ctx).ReadRecord(record);
}

}  // namespace cd
