#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

// Only the declaration of the DOM is seen here: every component's registration instantiates the
// reader, and the full JSON library in all of them cost more compile time than the rest of the
// code. Files that build or walk a DOM include <nlohmann/json.hpp> themselves.
namespace cd {

using Json = nlohmann::json;

// Text that is not JSON, or JSON that a strict reader cannot take. The message names the place.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the reader asks of a DOM value, out of line.
namespace json {
bool IsNull(const Json& j);
bool IsArray(const Json& j);
bool IsObject(const Json& j);
size_t Size(const Json& j);
const Json& Element(const Json& j, size_t i);
// The member of an object, or null when there is none.
const Json* Member(const Json& object, std::string_view key);
}  // namespace json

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
        const Json* member = json::Member(object_, key);
        if (!member) return;
        if (strict_) seen_.push_back(key);
        Read(*member, value, Child(key));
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
    std::string Child(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    bool Mismatch(const std::string& at, const Json& j, const char* wanted) const;

    template <class I>
    bool ReadInteger(const Json& j, I& out, const std::string& at);
    // Integers in [lo, hi], also from a float with an integral value.
    bool ReadSigned(const Json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out, const std::string& at);
    bool ReadUnsigned(const Json& j, std::uint64_t hi, std::uint64_t& out, const std::string& at);
    bool ReadBool(const Json& j, bool& out, const std::string& at);
    bool ReadDouble(const Json& j, double& out, const std::string& at);
    bool ReadString(const Json& j, std::string& out, const std::string& at, const char* wanted = "a text");
    bool ReadFloats(const Json& j, float* out, int n, const std::string& at);

    const Json& object_;
    bool strict_;
    std::string path_;
    ReadContext* ctx_;
    std::string_view skipKey_;
    std::vector<std::string_view> seen_;
};

template <class I>
bool JsonReader::ReadInteger(const Json& j, I& out, const std::string& at) {
    using L = std::numeric_limits<I>;
    if constexpr (std::is_signed_v<I>) {
        std::int64_t v = 0;
        if (!ReadSigned(j, L::min(), L::max(), v, at)) return false;
        out = static_cast<I>(v);
    } else {
        std::uint64_t v = 0;
        if (!ReadUnsigned(j, L::max(), v, at)) return false;
        out = static_cast<I>(v);
    }
    return true;
}

template <class T>
bool JsonReader::Read(const Json& j, T& out, const std::string& at) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return ReadBool(j, out, at);
    } else if constexpr (std::is_enum_v<U>) {
        std::underlying_type_t<U> raw{};
        if (!ReadInteger(j, raw, at)) return false;
        out = static_cast<U>(raw);
        return true;
    } else if constexpr (std::is_integral_v<U>) {
        return ReadInteger(j, out, at);
    } else if constexpr (std::is_floating_point_v<U>) {
        double d = 0;
        if (!ReadDouble(j, d, at)) return false;
        out = static_cast<U>(d);
        return true;
    } else if constexpr (std::is_same_v<U, std::string>) {
        return ReadString(j, out, at);
    } else if constexpr (std::is_same_v<U, TemplateRef>) {
        if (json::IsNull(j)) {
            out.name.clear();
            return true;
        }
        if (!ReadString(j, out.name, at, "a template name")) return false;
        if (ctx_ && !out.name.empty()) ctx_->CheckTemplate(out.name, at);
        return true;
    } else if constexpr (IsVector<U>::value) {
        if (!json::IsArray(j)) return Mismatch(at, j, "a list");
        // Element by element: one that does not read stays as a new element would be (strict
        // reading has thrown by then), so one bad element never costs the others.
        const size_t n = json::Size(j);
        U list(n);
        for (size_t i = 0; i < n; ++i) {
            if constexpr (std::is_same_v<typename U::value_type, bool>) {
                bool b = false;  // vector<bool> hands out proxies
                Read(json::Element(j, i), b, fmt::format("{}[{}]", at, i));
                list[i] = b;
            } else {
                Read(json::Element(j, i), list[i], fmt::format("{}[{}]", at, i));
            }
        }
        // Moving keeps the element storage, so references still to be filled in stay valid.
        out = std::move(list);
        return true;
    } else if constexpr (IsOptional<U>::value) {
        if (json::IsNull(j)) {
            out.reset();
            return true;
        }
        typename U::value_type v{};
        if (!Read(j, v, at)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsRef<U>::value) {
        using Target = typename IsRef<U>::Target;
        if (json::IsNull(j)) {
            out = nullptr;
            return true;
        }
        std::string objectPath;
        if (!ReadString(j, objectPath, at, "an object path")) return false;
        if (!ctx_) throw JsonError(at + ": references to objects are only read in scene files");
        ctx_->ResolveLater(std::move(objectPath), at, [&out](GameObject* go) -> std::string {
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
    } else if constexpr (std::is_same_v<U, glm::vec2> || std::is_same_v<U, glm::vec3> || std::is_same_v<U, glm::vec4> ||
                         std::is_same_v<U, glm::quat>) {
        constexpr int n = std::is_same_v<U, glm::quat> ? 4 : U::length();
        float v[4] = {};
        if (!ReadFloats(j, v, n, at)) return false;
        if constexpr (std::is_same_v<U, glm::quat>)
            out = glm::quat(v[3], v[0], v[1], v[2]);
        else
            for (int i = 0; i < n; ++i) out[i] = v[i];
        return true;
    } else {
        static_assert(Reflectable<U>, "no JSON form for this field type");
        if (!json::IsObject(j)) return Mismatch(at, j, "an object");
        JsonReader inner(j, strict_, at, ctx_);
        inner.ReadRecord(out);
        return true;
    }
}

// Parses text; throws JsonError when it is not JSON.
Json ParseJson(std::string_view text, std::string_view what = "text");

// A parsed text, for readers that see only the DOM's declaration.
class JsonDocument {
public:
    // Throws JsonError when the text is not JSON.
    explicit JsonDocument(std::string_view text, std::string_view what = "text");
    ~JsonDocument();
    const Json& root() const { return *root_; }

private:
    std::unique_ptr<Json> root_;
};

// Fills a record from JSON text. Throws JsonError when the text is not JSON or not an object,
// and, when strict, at the first field it cannot take.
template <class T>
void FromJson(std::string_view text, T& record, bool strict = false) {
    JsonDocument doc(text);
    if (!json::IsObject(doc.root())) throw JsonError("the JSON text is not an object");
    JsonReader(doc.root(), strict, "").ReadRecord(record);
}

template <class T>
void FromJsonValue(const Json& j, T& record, bool strict = false, std::string path = "", ReadContext* ctx = nullptr) {
    if (!json::IsObject(j)) throw JsonError((path.empty() ? std::string("value") : path) + ": not an object");
    JsonReader(j, strict, std::move(path), ctx).ReadRecord(record);
}

}  // namespace cd
