#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace UI {

// A scene may leave any of an interface's references empty; these leave an absent one alone.

// Shows or hides the object, or the object the component sits on.
template <class T>
void SetActive(const cd::Ref<T>& target, bool on) {
    if (!target) return;
    if constexpr (std::is_same_v<T, cd::GameObject>)
        target->SetActive(on);
    else
        target->gameObject()->SetActive(on);
}

inline void SetText(const cd::Ref<cd::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

}  // namespace UI
