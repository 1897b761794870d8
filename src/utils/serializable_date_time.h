#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace Utils {

// An optional UTC date and time stored as text: "MM/dd/yyyy HH:mm:ss", one fixed pattern whatever
// the device's region, so a text written before a region change still reads afterwards. "" is
// no value. A value set in memory keeps its full precision; one read back has whole seconds.
class SerializableDateTime {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    SerializableDateTime() = default;

    // Empty when the text is "" or does not parse; a failed parse is tried again on the next read.
    std::optional<TimePoint> Value() const;
    void SetValue(std::optional<TimePoint> value);

    // The stored text.
    const std::string& Str() const { return str; }

    template <class V>
    void Reflect(V& v) {
        v("str", str);
    }
    // A text read over an older value must not be shadowed by that value.
    void OnAfterDeserialize() { cachedValue.reset(); }

private:
    std::string str;
    mutable std::optional<TimePoint> cachedValue;
};

}  // namespace Utils
