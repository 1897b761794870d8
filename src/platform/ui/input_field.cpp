#include "platform/ui/input_field.h"

#include <algorithm>
#include <string>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace cd {

CD_REGISTER_COMPONENT(InputField);

// Out of line, so that any use of the type links this file and with it the registration.
InputField::~InputField() = default;

namespace {

// The pixels between the end of the text and the caret.
constexpr float kCaretGap = 4.0f;

// The code point of the UTF-8 sequence at `at` and its length in bytes; 0 for a broken one.
size_t Decode(std::string_view s, size_t at, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[at]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t i = 1; i < n; ++i) {
        auto c = static_cast<unsigned char>(s[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and what lies past the last code point are not text.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

bool Printable(char32_t cp) { return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F); }

size_t Characters(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

InputField* InputField::Focused() { return focused_.get(); }

void InputField::Awake() {
    if (!textComponent) textComponent = GetComponent<Text>();
    if (caret) caret->SetActive(false);
    if (auto* button = GetComponent<Button>()) button->onClick.Subscribe(this, [this] { Focus(); });
}

void InputField::Focus() {
    if (!isActiveAndEnabled() || Canvas::HiddenAt(gameObject()) || focused()) return;
    if (InputField* other = Focused()) other->EndEdit();
    focused_ = this;
    if (caret) caret->SetActive(true);
}

void InputField::EndEdit() {
    if (!focused()) return;
    focused_ = nullptr;
    if (caret) caret->SetActive(false);
    onEndEdit.Invoke();
}

void InputField::OnDisable() { EndEdit(); }

void InputField::Type(std::string_view utf8) {
    if (!focused() || !textComponent) return;
    std::string text = textComponent->text();
    size_t count = Characters(text);
    for (size_t at = 0; at < utf8.size();) {
        char32_t cp = 0;
        size_t n = Decode(utf8, at, cp);
        if (n == 0) {
            ++at;
            continue;
        }
        if (Printable(cp) && count < static_cast<size_t>(std::max(characterLimit, 0))) {
            text.append(utf8.substr(at, n));
            ++count;
        }
        at += n;
    }
    textComponent->SetText(std::move(text));
}

void InputField::Backspace() {
    if (!focused() || !textComponent) return;
    std::string text = textComponent->text();
    if (text.empty()) return;
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
    textComponent->SetText(std::move(text));
}

void InputField::LateUpdate() {
    if (!caret) return;
    if (caret->activeSelf() != focused()) caret->SetActive(focused());
    if (!focused() || !textComponent) return;
    // After the last line, in the text's own units (the caret is a child of the text's object).
    const auto* rt = textComponent->GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->rect();
    int size = textComponent->fontSizeUsed();
    auto lines = textComponent->Lines(size);
    // Measured at the drawn size, as the text's lines are, and back in the text's own units.
    float scale = textComponent->transform()->lossyScale().x;
    if (!(scale > 0.0f)) scale = 1.0f;
    float width =
        lines.empty() ? 0.0f : Text::metrics().LineWidth(lines.back(), textComponent->PixelSize(size)) / scale;
    int column = static_cast<int>(textComponent->alignment()) % 3;  // left, centre, right
    float end = column == 0 ? r.x + width : column == 1 ? r.x + (r.width + width) * 0.5f : r.x + r.width;
    float half = 0.0f;
    if (const auto* c = caret->GetComponent<RectTransform>()) half = c->width() * 0.5f;
    glm::vec3 at{end + kCaretGap + half, r.y + r.height * 0.5f, 0.0f};
    if (caret->transform()->localPosition() != at) caret->transform()->SetLocalPosition(at);
}

}  // namespace cd
