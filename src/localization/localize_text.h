#pragma once

#include <string>

#include "platform/core/component.h"

// Puts the text of `key`, in the current language, into the Text widget on the same object, and
// again after every language switch while enabled. A missing key leaves the widget's text as it was.
class LocalizeText : public cd::Component {
public:
    std::string key;
    bool toUpper = false;

    void OnEnable() override;
    void OnDisable() override;
    void Localize();

    template <class V>
    void Reflect(V& v) {
        v("key", key);
        v("toUpper", toUpper);
    }
};
