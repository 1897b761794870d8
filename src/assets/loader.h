#pragma once

#include <functional>
#include <type_traits>

#include "assets/link.h"

namespace Assets {

// Hands over the asset an asset link names. The callback runs exactly once, before Load returns,
// with the asset authored in the link, or with none when the link is empty or its asset is not of
// the kind asked for. The only kind links carry is an object template (cd::TemplateRef).
class Loader {
public:
    template <class T>
    static void Load(const Link& link, const std::function<void(const T*)>& callback) {
        if constexpr (std::is_same_v<T, cd::TemplateRef>) {
            callback(link.asset.empty() ? nullptr : &link.asset);
        } else {
            callback(nullptr);
        }
    }
};

}  // namespace Assets
