#include "platform/ui/slider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(Slider);

// Out of line, so that any use of the type links this file and with it the registration.
Slider::~Slider() = default;

float Slider::Settle(float value) const {
    if (std::isnan(value)) value = min_;
    if (wholeNumbers_) value = std::round(value);
    // Rounding can step outside a range with fractional ends, so clamp last.
    return std::clamp(value, min_, max_);
}

void Slider::Set(float value, bool notify) {
    float v = Settle(value);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetNormalizedValue(float t) { SetValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_)); }

void Slider::SetRange(float min, float max) {
    if (!(min <= max)) throw std::invalid_argument(fmt::format("slider range {} to {}: min is above max", min, max));
    min_ = min;
    max_ = max;
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    SetValue(value_);
}

void Slider::CheckRead() {
    if (!(min_ <= max_))
        throw JsonError(
            fmt::format("Slider on '{}': minValue {} is above maxValue {}", gameObject()->name(), min_, max_));
    value_ = Settle(value_);
}

}  // namespace cd
