#pragma once

#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace cd {

class JsonReader;

// A value between minValue and maxValue (0 and 1 unless set), always held inside that range and,
// with wholeNumbers, rounded to a whole number. onValueChanged is raised with the new value
// whenever it changes.
class Slider : public Component {
public:
    ~Slider() override;

    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); a value that is not a number counts as minValue.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Throws std::invalid_argument when min is above max. The value is brought into the new range.
    void SetRange(float min, float max);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);

    template <class V>
    void Reflect(V& v) {
        v("minValue", min_);
        v("maxValue", max_);
        v("wholeNumbers", wholeNumbers_);
        v("value", value_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    float Settle(float value) const;
    void Set(float value, bool notify);
    void CheckRead();

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace cd
