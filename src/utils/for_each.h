#pragma once

#include <utility>

namespace Utils {

// Runs the action on every element, in order, and hands the same sequence back, so a list of
// buttons can be bound and passed on in one expression.
template <class Sequence, class Action>
Sequence& ForEach(Sequence& sequence, Action&& action) {
    for (auto& element : sequence) action(element);
    return sequence;
}

template <class Sequence, class Action>
Sequence ForEach(Sequence&& sequence, Action&& action) {
    for (auto& element : sequence) action(element);
    return std::move(sequence);
}

}  // namespace Utils
