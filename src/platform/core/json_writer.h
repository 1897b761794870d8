/*
 * Turns a record into JSON text by having its Reflect call the writer with each key and field.
 * Write picks the form from the field's type at compile time and calls itself for elements and
 * optional values, while a nested record goes back through WriteRecord. All levels append to the
 * same string, but each object gets its own writer, since the comma state belongs to one object.
 */
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/core/reflect.h"

namespace cd {

// Writes records as compact JSON, fields in declaration order, straight into a string.
class JsonWriter {
public:
    // Keeps a reference to out, which must outlive the writer; text already in it stays in front.
    explicit JsonWriter(std::string& out) : out_(out) {}

    template <class T>
    void operator()(std::string_view key, T& value) {
        if (!first_) out_ += ',';
        first_ = false;
        WriteString(key);
        out_ += ':';
        Write(value);
    }

    template <class T>
    void Write(T& value) {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            out_ += value ? "true" : "false";
        } else if constexpr (std::is_enum_v<U>) {
            // Enums are stored as their number, which is what the reader converts back, so
            // renumbering an enumerator changes the meaning of stored text.
            fmt::format_to(std::back_inserter(out_), "{}", static_cast<std::underlying_type_t<U>>(value));
        } else if constexpr (std::is_integral_v<U>) {
            WriteInteger(value);
        } else if constexpr (std::is_floating_point_v<U>) {
            if (std::isfinite(value))
                fmt::format_to(std::back_inserter(out_), "{}", value);
            else
                out_ += '0';  // JSON has no NaN or infinity; never write text that cannot be read back
        } else if constexpr (std::is_convertible_v<U&, std::string_view>) {
            WriteString(std::string_view(value));
        } else if constexpr (std::is_same_v<U, std::vector<bool>>) {
            WriteFlags(value);
        } else if constexpr (IsVector<U>::value) {
            out_ += '[';
            bool first = true;
            for (auto& e : value) {
                if (!first) out_ += ',';
                first = false;
                Write(e);
            }
            out_ += ']';
        } else if constexpr (IsOptional<U>::value) {
            if (value)
                Write(*value);
            else
                out_ += "null";
        } else if constexpr (IsRef<U>::value) {
            // The target is not recorded: reading this back gives a reference that points at
            // nothing.
            out_ += "null";
        } else if constexpr (std::is_same_v<U, glm::vec2> || std::is_same_v<U, glm::vec3> ||
                             std::is_same_v<U, glm::vec4>) {
            out_ += '[';
            for (int i = 0; i < U::length(); ++i) {
                if (i) out_ += ',';
                Write(value[i]);
            }
            out_ += ']';
        } else if constexpr (std::is_same_v<U, glm::quat>) {
            // The order is x, y, z, w to match JsonReader, which moves the fourth number to the
            // front for glm's w-first constructor.
            float xyzw[4] = {value.x, value.y, value.z, value.w};
            out_ += '[';
            for (int i = 0; i < 4; ++i) {
                if (i) out_ += ',';
                Write(xyzw[i]);
            }
            out_ += ']';
        } else {
            static_assert(Reflectable<U>, "no JSON form for this field type");
            WriteRecord(value);
        }
    }

    template <class T>
    void WriteRecord(T& record) {
        // Runs before Reflect so that whatever the record prepares for saving is in its fields
        // when they are written.
        CallBeforeSerialize(record);
        out_ += '{';
        // A fresh writer starts with first_ true; reusing this one would put a comma before the
        // nested object's first key if a field had already been written.
        JsonWriter inner(out_);
        record.Reflect(inner);
        out_ += '}';
    }

    void WriteString(std::string_view s);

private:
    // Flag lists are the bulk of a stored profile (and vector<bool> hands out proxies, not bool&).
    void WriteFlags(const std::vector<bool>& flags);

    template <class I>
    void WriteInteger(I v) {
        // Enough for 64 bits: the longest texts are the 20 digits of 2^64 - 1 and a minus sign
        // with the 19 digits of -2^63.
        char buf[24];
        char* end = buf + sizeof buf;
        char* p = end;
        using UI = std::make_unsigned_t<I>;
        bool negative = false;
        UI u;
        if constexpr (std::is_signed_v<I>) {
            negative = v < 0;
            // Negating as unsigned also covers the minimum, whose positive value does not fit the
            // signed type: for int8, -128 becomes 128.
            u = negative ? UI(0) - static_cast<UI>(v) : static_cast<UI>(v);
        } else {
            u = v;
        }
        // Digits come out lowest first, so the buffer is filled from its end: 305 stores 5, 0, 3.
        // Testing after the step makes zero give "0" and not an empty text.
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative) *--p = '-';
        out_.append(p, end);
    }

    std::string& out_;
    bool first_ = true;
};

// The compact JSON text of a record.
template <class T>
std::string ToJson(T& record) {
    // The text is built in a new string, so an exception on the way leaves the caller with no
    // partial JSON.
    std::string out;
    JsonWriter(out).WriteRecord(record);
    return out;
}

// Appends s to out as a JSON string literal; invalid UTF-8 becomes U+FFFD so the text always
// parses again.
void AppendJsonString(std::string& out, std::string_view s);

}  // namespace cd
