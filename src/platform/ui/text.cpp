#include "platform/ui/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

#include "platform/core/app_static.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/ui/rect_transform.h"

namespace cd {

CD_REGISTER_COMPONENT(Text);

// Out of line, so that any use of the type links this file and with it the registration.
Text::~Text() = default;

namespace {

// In the order of TextAnchor, since CheckRead casts the index to the enum: LowerLeft is 6 in both.
constexpr const char* kAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};

const TextMetrics kEstimate;
AppStatic<const TextMetrics*> g_metrics{&kEstimate};

// Characters, not bytes: a Cyrillic letter is two bytes of UTF-8 but one glyph.
size_t Glyphs(std::string_view s) {
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a
    // character.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Greedy wrapping at spaces, paragraph by paragraph; `tooWide` is set when a single word is wider
// than the width.
std::vector<std::string> Wrap(std::string_view text, float width, int size, bool& tooWide) {
    const TextMetrics& m = Text::metrics();
    std::vector<std::string> lines;
    tooWide = false;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string line;
        // Tells "no word yet" from a line that is empty because the paragraph starts with a space;
        // that space is kept.
        bool empty = true;
        size_t pos = 0;
        // The <= lets an empty paragraph through once, so empty text gives one empty line and two
        // '\n' in a row give a blank line between. A trailing space likewise ends in an empty
        // word.
        while (pos <= para.size()) {
            size_t space = para.find(' ', pos);
            std::string_view word =
                para.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
            if (m.LineWidth(word, size) > width) tooWide = true;
            if (empty) {
                line = word;
                empty = false;
            } else {
                std::string longer = line + " " + std::string(word);
                // By the estimate at size 20 a character is 10 wide: in a width of 70, "one two
                // six" keeps "one two" (70) together and moves "six" down, since all three would
                // take 110. The space at the break is dropped.
                if (m.LineWidth(longer, size) <= width) {
                    line = std::move(longer);
                } else {
                    lines.push_back(std::move(line));
                    line = word;
                }
            }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// The rectangle the text is drawn in: its own, or as every object without one, its parent's.
const RectTransform* RectOf(const GameObject* go) {
    for (; go; go = go->parent())
        if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

}  // namespace

float TextMetrics::LineWidth(std::string_view line, int size) const {
    return Text::kGlyphWidthEm * static_cast<float>(size) * static_cast<float>(Glyphs(line));
}

float TextMetrics::LineHeight(int size) const { return Text::kLineHeightEm * static_cast<float>(size); }

// Null is replaced here, so metrics() can dereference without a check.
void Text::SetMetrics(const TextMetrics* metrics) { g_metrics = metrics ? metrics : &kEstimate; }
const TextMetrics& Text::metrics() { return *g_metrics.get(); }

void Text::SetFontSize(int size) { fontSize_ = std::max(size, 1); }
void Text::SetMinSize(int size) { minSize_ = std::max(size, 1); }
void Text::SetMaxSize(int size) { maxSize_ = std::max(size, 1); }

namespace {

// Screen pixels per unit of the text's own: measures are taken at the size the text is drawn at,
// since a font's glyphs do not scale exactly (hinting widens them at small sizes).
glm::vec2 DrawScale(const GameObject& go) {
    glm::vec3 s = go.transform()->lossyScale();
    auto ok = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 1.0f; };
    return {ok(s.x), ok(s.y)};
}

}  // namespace

int Text::PixelSize(int size) const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * DrawScale(*gameObject()).y)));
}

bool Text::FitsAt(int size) const {
    auto* rt = RectOf(gameObject());
    if (!rt) return true;
    if (size < 1) return false;
    bool tooWide = false;
    glm::vec2 scale = DrawScale(*gameObject());
    int px = PixelSize(size);
    // A small tolerance keeps a text that fits exactly from failing on rounding.
    auto lines = Wrap(text_, rt->width() * scale.x + 1e-3f, px, tooWide);
    return !tooWide && static_cast<float>(lines.size()) * metrics().LineHeight(px) <= rt->height() * scale.y + 1e-3f;
}

std::vector<std::string> Text::Lines(int size) const {
    auto* rt = RectOf(gameObject());
    bool tooWide = false;
    float width = rt ? rt->width() * DrawScale(*gameObject()).x + 1e-3f : std::numeric_limits<float>::infinity();
    return Wrap(text_, width, PixelSize(size), tooWide);
}

int Text::fontSizeUsed() const {
    if (!bestFit_) return fontSize_;
    // Going down from the top, the first size that fits is the largest. minSize is not tested, as
    // it is the answer either way; each step wraps the whole text again, so a wide range costs
    // more.
    for (int size = maxSize_; size > minSize_; --size)
        if (FitsAt(size)) return size;
    return minSize_;
}

// Reading fills the fields past the setters. A font size below 1, which a setter would raise to 1,
// is an error here, as is an unknown alignment name.
void Text::CheckRead() {
    bool known = false;
    for (size_t i = 0; i < std::size(kAnchorNames); ++i)
        if (alignmentName_ == kAnchorNames[i]) {
            alignment_ = static_cast<TextAnchor>(i);
            known = true;
        }
    if (!known)
        throw JsonError(fmt::format("Text on '{}': no alignment '{}' (UpperLeft ... LowerRight)", gameObject()->name(),
                                    alignmentName_));
    if (fontSize_ < 1 || minSize_ < 1 || maxSize_ < 1)
        throw JsonError(fmt::format("Text on '{}': font sizes are at least 1", gameObject()->name()));
    if (minSize_ > maxSize_)
        throw JsonError(
            fmt::format("Text on '{}': minSize {} is above maxSize {}", gameObject()->name(), minSize_, maxSize_));
}

}  // namespace cd
