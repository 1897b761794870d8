#pragma once

#include <string>
#include <type_traits>

#include "platform/ui/graphic.h"

namespace cd {

class JsonReader;

// A line or block of text in one font size and colour. With best fit on, the text takes the
// largest size from minSize to maxSize at which it fits its RectTransform, wrapping at spaces
// and breaking at '\n'; when even minSize does not fit it stays at minSize.
//
// Until the window front-end measures with the real font, fitting uses an estimate: every
// character is half the font size wide and a line is 1.2 times the font size high.
class Text : public Graphic {
public:
    static constexpr float kGlyphWidthEm = 0.5f;
    static constexpr float kLineHeightEm = 1.2f;

    Text() : Graphic(Color(0.196f, 0.196f, 0.196f, 1.0f)) {}
    ~Text() override;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Sizes are at least 1.
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    bool bestFit() const { return bestFit_; }
    void SetBestFit(bool on) { bestFit_ = on; }
    int minSize() const { return minSize_; }
    void SetMinSize(int size);
    int maxSize() const { return maxSize_; }
    void SetMaxSize(int size);

    // The size the text is drawn at: fontSize, or with best fit the size it fits at. Without a
    // RectTransform there is nothing to fit into, and best fit uses maxSize.
    int fontSizeUsed() const;
    // Whether the text fits its rectangle at the size, by the estimate above.
    bool FitsAt(int size) const;

    template <class V>
    void Reflect(V& v) {
        v("text", text_);
        v("color", color_);
        v("raycastTarget", raycastTarget_);
        v("fontSize", fontSize_);
        v("bestFit", bestFit_);
        v("minSize", minSize_);
        v("maxSize", maxSize_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;

    std::string text_;
    int fontSize_ = 14;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
};

}  // namespace cd
