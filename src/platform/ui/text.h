#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/graphic.h"

namespace cd {

class JsonReader;

// How a run of text is measured. The default is an estimate: every character is half the font
// size wide and a line is 1.2 times the font size high. The window front-end sets the real font's
// measures for its run, so that best fit and wrapping are those of the drawn text.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float LineWidth(std::string_view line, int size) const;
    virtual float LineHeight(int size) const;
};

// Where the lines sit in the text's rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A line or block of text in one font size and colour, wrapped at spaces to its rectangle's width
// and broken at '\n', placed by its alignment (MiddleCenter unless set). Its rectangle is its
// RectTransform's, or without one that of the nearest parent with one (where it is drawn, as a
// button's label fills its button). With best fit on, the text takes the largest size from minSize
// to maxSize at which it fits its rectangle; when even minSize does not fit it stays at minSize.
class Text : public Graphic {
public:
    static constexpr float kGlyphWidthEm = 0.5f;
    static constexpr float kLineHeightEm = 1.2f;

    // The measures of the run (the estimate unless set); null goes back to the estimate. The
    // object must outlive its use.
    static void SetMetrics(const TextMetrics* metrics);
    static const TextMetrics& metrics();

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

    // The size the text is drawn at: fontSize, or with best fit the size it fits at. With no
    // RectTransform on it or above it there is nothing to fit into, and best fit uses maxSize.
    int fontSizeUsed() const;
    // The size in screen pixels the text is drawn at for a size in its own units (the canvas scales it).
    int PixelSize(int size) const;
    // Whether the text fits its rectangle at the size, by the run's measures taken at the pixel size.
    bool FitsAt(int size) const;
    // The lines as drawn at the size: wrapped to the rectangle's width (not wrapped with no
    // RectTransform on it or above it). A word wider than the rectangle stands on a line of its own.
    std::vector<std::string> Lines(int size) const;

    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }

    template <class V>
    void Reflect(V& v) {
        v("text", text_);
        v("color", color_);
        v("raycastTarget", raycastTarget_);
        v("fontSize", fontSize_);
        v("bestFit", bestFit_);
        v("minSize", minSize_);
        v("maxSize", maxSize_);
        v("alignment", alignmentName_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead();

    std::string text_;
    int fontSize_ = 14;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    std::string alignmentName_ = "MiddleCenter";
};

}  // namespace cd
