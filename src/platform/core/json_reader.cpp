/*
 * Holds the parts of JSON reading that need the complete nlohmann::json type: queries on the DOM,
 * conversions with type and range checks, the strict check for leftover keys, and parsing. The
 * templates in the header choose a converter by field type, and a converter that rejects its value
 * ends in Mismatch, which throws or returns false depending on strict_. Finish has to run after
 * the record's fields were read, because it compares the object's keys with those collected in
 * seen_.
 */
#include "platform/core/json_reader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace cd {

namespace json {
bool IsNull(const Json& j) { return j.is_null(); }
bool IsArray(const Json& j) { return j.is_array(); }
bool IsObject(const Json& j) { return j.is_object(); }
size_t Size(const Json& j) { return j.size(); }
const Json& Element(const Json& j, size_t i) { return j[i]; }
// The pointer leads into the DOM, so it holds only while that DOM lives and the object is not
// changed.
const Json* Member(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
}  // namespace json

// Throws for a strict reader; a lenient one gets false, which the callers pass on so that the
// field keeps its value.
bool JsonReader::Mismatch(const std::string& at, const Json& j, const char* wanted) const {
    if (strict_) throw JsonError(fmt::format("{}: expected {}, found {}", at, wanted, j.dump()));
    return false;
}

// The bounds past the largest value are powers of two, exact as doubles; the largest value itself
// may round up to them (2^63 for int64), and a cast of that would overflow.
bool JsonReader::ReadSigned(const Json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out, const std::string& at) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        // Comparing as unsigned keeps a value above 2^63 - 1 from turning negative in the cast.
        if (v <= static_cast<std::uint64_t>(hi)) {
            out = static_cast<std::int64_t>(v);
            return true;
        }
    } else if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v >= lo && v <= hi) {
            out = v;
            return true;
        }
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // For an 8-bit field lo is -128 and past is 128, so 127.0 is taken and 128.0 is not. NaN
        // fails the floor test, infinities the range test.
        const double past = -static_cast<double>(lo);
        if (std::floor(d) == d && d >= static_cast<double>(lo) && d < past) {
            out = static_cast<std::int64_t>(d);
            return true;
        }
    }
    return Mismatch(at, j, "an integer in range");
}

bool JsonReader::ReadUnsigned(const Json& j, std::uint64_t hi, std::uint64_t& out, const std::string& at) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v <= hi) {
            out = v;
            return true;
        }
    } else if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        // The sign is tested before the cast: -1 as unsigned is 2^64 - 1, which a 64-bit hi would
        // accept.
        if (v >= 0 && static_cast<std::uint64_t>(v) <= hi) {
            out = static_cast<std::uint64_t>(v);
            return true;
        }
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // hi + 1 would wrap to 0 for the largest 64-bit hi, so it is computed by halves: 255 gives
        // 2 * (127 + 1) = 256, and 2^64 - 1 gives 2 * 2^63 = 2^64.
        const double past = 2.0 * static_cast<double>((hi >> 1) + 1);
        if (std::floor(d) == d && d >= 0 && d < past) {
            out = static_cast<std::uint64_t>(d);
            return true;
        }
    }
    return Mismatch(at, j, "an integer in range");
}

bool JsonReader::ReadBool(const Json& j, bool& out, const std::string& at) {
    if (!j.is_boolean()) return Mismatch(at, j, "true or false");
    out = j.get<bool>();
    return true;
}

bool JsonReader::ReadDouble(const Json& j, double& out, const std::string& at) {
    if (!j.is_number()) return Mismatch(at, j, "a number");
    out = j.get<double>();
    return true;
}

bool JsonReader::ReadString(const Json& j, std::string& out, const std::string& at, const char* wanted) {
    if (!j.is_string()) return Mismatch(at, j, wanted);
    out = j.get_ref<const std::string&>();
    return true;
}

bool JsonReader::ReadFloats(const Json& j, float* out, int n, const std::string& at) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n)) return Mismatch(at, j, "a list of numbers");
    for (int i = 0; i < n; ++i) {
        // Elements before a bad one are already stored by now; Read therefore passes a scratch
        // array and copies it to the field only on success.
        if (!j[i].is_number()) return Mismatch(at, j, "a list of numbers");
        out[i] = j[i].get<float>();
    }
    return true;
}

void JsonReader::Finish() const {
    if (!strict_) return;
    size_t expected = object_.size();
    if (!skipKey_.empty() && object_.contains(skipKey_)) --expected;
    // Equal counts mean no key is left over, so the search below runs only to find the name to
    // report. This relies on a record not reflecting the same key twice.
    if (seen_.size() == expected) return;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (it.key() == skipKey_) continue;
        if (std::find(seen_.begin(), seen_.end(), it.key()) != seen_.end()) continue;
        throw JsonError(fmt::format("{}: unknown field '{}'", path_.empty() ? std::string("record") : path_, it.key()));
    }
}

Json ParseJson(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw JsonError(fmt::format("{} is not JSON: {}", what, e.what()));
    }
}

JsonDocument::JsonDocument(std::string_view text, std::string_view what)
    : root_(std::make_unique<Json>(ParseJson(text, what))) {}

// Defined here because unique_ptr needs the complete Json type to delete it.
JsonDocument::~JsonDocument() = default;

}  // namespace cd
