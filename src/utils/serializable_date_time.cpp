/*
 * Keeps the stored text and the cached time in step; the text is parsed on a read that finds no
 * cached time.
 */
#include "utils/serializable_date_time.h"

#include "platform/device/date_time_text.h"

namespace Utils {

std::optional<SerializableDateTime::TimePoint> SerializableDateTime::Value() const {
    if (!cachedValue && !str.empty()) cachedValue = cd::DateTimeText::Parse(str);
    return cachedValue;
}

void SerializableDateTime::SetValue(std::optional<TimePoint> value) {
    cachedValue = value;
    str = value ? cd::DateTimeText::Format(*value) : std::string();
}

}  // namespace Utils
