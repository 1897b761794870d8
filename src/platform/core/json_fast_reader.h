#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/json_reader.h"
#include "platform/core/reflect.h"

// Reading stored records straight from the text, without building a DOM first. The stored
// profile is read this way: it is the largest record the game keeps and the DOM would cost
// several times more than the reading itself.
//
// It accepts exactly the texts that ParseJson accepts and fills a record as the lenient
// JsonReader does: keys matched by name, unknown keys skipped, a value of the wrong type or range
// leaving the field as it was (in a list, the element stays a new one), records read
// into the field in place, hooks after each record. Field types: bool, integers, enums, floats,
// std::string, std::vector (also of bool), std::optional and nested records.
namespace cd {

// A cursor over JSON text that checks the grammar as it goes. Every error is a JsonError naming
// the byte offset.
class JsonPull {
public:
    enum class Kind { Object, Array, String, Number, True, False, Null, Invalid };

    struct Number {
        enum class Type { Unsigned, Integer, Float } type = Type::Unsigned;
        std::uint64_t u = 0;  // Unsigned
        std::int64_t i = 0;   // Integer (negative values)
        double d = 0;         // Float, also integers too large for 64 bits
    };

    explicit JsonPull(std::string_view text) : text_(text) {}

    // Skips a leading byte-order mark, as ParseJson does.
    void BeginDocument();
    // Only white space may follow.
    void EndDocument();

    // The kind of the next value, after white space; nothing is consumed.
    Kind Peek();

    // {"key": value, ...}: call BeginObject, then NextKey until it returns false; read or skip
    // one value after each key.
    void BeginObject();
    bool NextKey(std::string_view& key);
    // [value, ...]: BeginArray, then NextElement until false; read or skip one value after each.
    void BeginArray();
    bool NextElement();

    // Each reads the next value, which must be of the named kind (check with Peek).
    bool ReadBool();
    Number ReadNumber();
    void ReadString(std::string& out);
    void ReadNull();
    // Consumes one value of any kind, nested ones included, checking it.
    void SkipValue();
    // At '[': a list of true and false in one go, the bulk of a stored profile. An element of
    // another kind reads as false.
    void ReadBoolList(std::vector<bool>& out);

    [[noreturn]] void Fail(std::string_view what) const;

private:
    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++pos_;
        }
    }
    void Expect(char c);
    void Literal(std::string_view word);
    // Reads a string at the opening quote. A key without escapes comes back as a view of the text;
    // otherwise the decoded text is built in `scratch`.
    std::string_view StringToken(std::string& scratch, bool keepView);
    void Utf8Sequence();
    unsigned Hex4();

    std::string_view text_;
    size_t pos_ = 0;
    bool expectKey_ = false;  // inside an object, before its first key
    bool expectElement_ = false;
    std::string keyScratch_;
};

namespace detail {
// A repeated key of a record: the DOM keeps only the last one, which the single pass cannot.
struct RepeatedKey {};
}  // namespace detail

class FastJsonReader {
public:
    explicit FastJsonReader(JsonPull& pull) : p_(pull) {}

    // Reads the next value into `out`; false (and the value skipped) when it does not fit.
    template <class T>
    bool Read(T& out);

    // At '{': fills the record's fields, then calls its after-read hook.
    template <class T>
    void ReadRecord(T& record);

private:
    template <class I>
    bool ReadInteger(I& out);

    JsonPull& p_;
};

template <class I>
bool FastJsonReader::ReadInteger(I& out) {
    if (p_.Peek() != JsonPull::Kind::Number) {
        p_.SkipValue();
        return false;
    }
    JsonPull::Number n = p_.ReadNumber();
    using N = JsonPull::Number::Type;
    using L = std::numeric_limits<I>;
    switch (n.type) {
        case N::Unsigned:
            if (n.u > static_cast<std::uint64_t>(L::max())) return false;
            out = static_cast<I>(n.u);
            return true;
        case N::Integer:
            if (n.i < static_cast<std::int64_t>(L::min())) return false;
            out = static_cast<I>(n.i);
            return true;
        case N::Float: {
            // Bounds as powers of two, which doubles hold exactly: (double)INT64_MAX rounds up to
            // 2^63, and converting 2^63 itself would overflow.
            const double limit = std::ldexp(1.0, L::digits);
            const double lowest = L::is_signed ? -limit : 0.0;
            if (std::floor(n.d) == n.d && n.d >= lowest && n.d < limit) {
                out = static_cast<I>(n.d);
                return true;
            }
            return false;
        }
    }
    return false;
}

template <class T>
bool FastJsonReader::Read(T& out) {
    using U = std::remove_cv_t<T>;
    using K = JsonPull::Kind;
    K kind = p_.Peek();
    if constexpr (std::is_same_v<U, bool>) {
        if (kind != K::True && kind != K::False) {
            p_.SkipValue();
            return false;
        }
        out = p_.ReadBool();
        return true;
    } else if constexpr (std::is_enum_v<U>) {
        std::underlying_type_t<U> raw{};
        if (!ReadInteger(raw)) return false;
        out = static_cast<U>(raw);
        return true;
    } else if constexpr (std::is_integral_v<U>) {
        return ReadInteger(out);
    } else if constexpr (std::is_floating_point_v<U>) {
        if (kind != K::Number) {
            p_.SkipValue();
            return false;
        }
        JsonPull::Number n = p_.ReadNumber();
        using N = JsonPull::Number::Type;
        double d = n.type == N::Unsigned  ? static_cast<double>(n.u)
                   : n.type == N::Integer ? static_cast<double>(n.i)
                                          : n.d;
        out = static_cast<U>(d);
        return true;
    } else if constexpr (std::is_same_v<U, std::string>) {
        if (kind != K::String) {
            p_.SkipValue();
            return false;
        }
        p_.ReadString(out);
        return true;
    } else if constexpr (std::is_same_v<U, std::vector<bool>>) {
        if (kind != K::Array) {
            p_.SkipValue();
            return false;
        }
        p_.ReadBoolList(out);
        return true;
    } else if constexpr (IsVector<U>::value) {
        if (kind != K::Array) {
            p_.SkipValue();
            return false;
        }
        // An element that does not read stays as it was made, a new element.
        U list;
        p_.BeginArray();
        while (p_.NextElement()) {
            list.emplace_back();
            Read(list.back());
        }
        out = std::move(list);
        return true;
    } else if constexpr (IsOptional<U>::value) {
        if (kind == K::Null) {
            p_.ReadNull();
            out.reset();
            return true;
        }
        typename U::value_type v{};
        if (!Read(v)) return false;
        out = std::move(v);
        return true;
    } else {
        static_assert(Reflectable<U>, "no JSON form for this field type");
        if (kind != K::Object) {
            p_.SkipValue();
            return false;
        }
        ReadRecord(out);
        return true;
    }
}

template <class T>
void FastJsonReader::ReadRecord(T& record) {
    p_.BeginObject();
    std::uint64_t seen = 0;
    std::string_view key;
    while (p_.NextKey(key)) {
        // `key` may point into the cursor's scratch text, which the nested read below reuses: it
        // is compared only until a field matches.
        int index = 0;
        bool matched = false;
        auto visit = [&](std::string_view name, auto& field) {
            if (!matched && name == key) {
                matched = true;
                // Fields past the 64th are not checked for repeats; no record comes near that.
                if (index < 64) {
                    std::uint64_t bit = std::uint64_t(1) << index;
                    if (seen & bit) throw detail::RepeatedKey{};
                    seen |= bit;
                }
                Read(field);
            }
            ++index;
        };
        record.Reflect(visit);
        if (!matched) p_.SkipValue();
    }
    CallAfterDeserialize(record);
}

// Fills a record from JSON text. Throws JsonError when the text is not JSON or not an object; the
// record may then be partly filled, so read into a fresh one and keep it only on success.
// A key repeated within one record is read as the DOM reads it (the last one counts): the record is
// made new and read again through FromJson.
template <class T>
void FromJsonFast(std::string_view text, T& record) {
    static_assert(std::is_default_constructible_v<T> && std::is_move_assignable_v<T>,
                  "a record read fast must be default-constructible and move-assignable");
    try {
        JsonPull pull(text);
        pull.BeginDocument();
        if (pull.Peek() != JsonPull::Kind::Object) {
            pull.SkipValue();
            pull.EndDocument();
            throw JsonError("the JSON text is not an object");
        }
        FastJsonReader(pull).ReadRecord(record);
        pull.EndDocument();
    } catch (const detail::RepeatedKey&) {
        record = T{};
        FromJson(text, record);
    }
}

}  // namespace cd
