#include "platform/ui/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/core/component_registry.h"
#include "platform/core/json_reader.h"
#include "platform/ui/rect_transform.h"

namespace cd {

CD_REGISTER_COMPONENT(Text);

// Out of line, so that any use of the type links this file and with it the registration.
Text::~Text() = default;

namespace {

// Characters, not bytes: a Cyrillic letter is two bytes of UTF-8 but one glyph.
size_t Glyphs(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Lines the text needs at a width of `perLine` glyphs, or 0 when a single word is wider than that.
size_t WrappedLines(std::string_view text, size_t perLine) {
    size_t lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Greedy wrapping at spaces, one paragraph at a time.
        size_t used = 0;
        size_t paraLines = 1;
        size_t pos = 0;
        while (pos <= para.size()) {
            size_t space = para.find(' ', pos);
            std::string_view word =
                para.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
            size_t w = Glyphs(word);
            if (w > perLine) return 0;
            if (used == 0)
                used = w;
            else if (used + 1 + w <= perLine)
                used += 1 + w;
            else {
                ++paraLines;
                used = w;
            }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        lines += paraLines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

void Text::SetFontSize(int size) { fontSize_ = std::max(size, 1); }
void Text::SetMinSize(int size) { minSize_ = std::max(size, 1); }
void Text::SetMaxSize(int size) { maxSize_ = std::max(size, 1); }

bool Text::FitsAt(int size) const {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return true;
    if (size < 1) return false;
    float glyph = kGlyphWidthEm * static_cast<float>(size);
    float line = kLineHeightEm * static_cast<float>(size);
    // A small tolerance keeps a text that fits exactly from failing on rounding.
    auto perLine = static_cast<size_t>((rt->width() + 1e-3f) / glyph);
    size_t lines = WrappedLines(text_, perLine);
    return lines > 0 && static_cast<float>(lines) * line <= rt->height() + 1e-3f;
}

int Text::fontSizeUsed() const {
    if (!bestFit_) return fontSize_;
    for (int size = maxSize_; size > minSize_; --size)
        if (FitsAt(size)) return size;
    return minSize_;
}

void Text::CheckRead() const {
    if (fontSize_ < 1 || minSize_ < 1 || maxSize_ < 1)
        throw JsonError(fmt::format("Text on '{}': font sizes are at least 1", gameObject()->name()));
    if (minSize_ > maxSize_)
        throw JsonError(
            fmt::format("Text on '{}': minSize {} is above maxSize {}", gameObject()->name(), minSize_, maxSize_));
}

}  // namespace cd
