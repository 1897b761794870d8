#pragma once

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/static_ref.h"

namespace cd {

class GameObject;
class Text;

// A line the player types into: tapping it (a Button on its own object) starts typing, and the
// front-end hands it what the keyboard types (Type, Backspace) until EndEdit, the Enter key, or
// the field going away. It edits its text widget's text directly, so readers read the text as
// ever. Only printable characters go in, up to characterLimit of them (not bytes). While typing,
// the caret object, when set, stands just after the end of the text.
class InputField : public Component {
public:
    ~InputField() override;

    // Scene-configured.
    Ref<Text> textComponent;  // the Text on its own object unless set
    Ref<GameObject> caret;    // may be absent
    int characterLimit = 16;

    // Raised when typing ends.
    Event<> onEndEdit;

    // The field the keyboard types into now, or null.
    static InputField* Focused();
    bool focused() const { return Focused() == this; }
    // Starts typing here (ending it in any other field); nothing while the field is not shown.
    void Focus();
    void EndEdit();

    // Appends valid UTF-8 text; control characters and broken sequences are dropped, and so is
    // what would pass the limit.
    void Type(std::string_view utf8);
    // Removes the last character.
    void Backspace();

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("textComponent", textComponent);
        v("caret", caret);
        v("characterLimit", characterLimit);
    }

private:
    static inline StaticRef<InputField> focused_;
};

}  // namespace cd
