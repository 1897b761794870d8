#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/window/paint_list.h"
#include "platform/ui/text.h"

namespace cd::app {

// The interface font at every size it is asked for, and the textures of the lines drawn with it.
// It is also the run's text measures (Text::SetMetrics), so best fit and wrapping are those of the
// drawn text. Line textures are white; drawing tints them. A texture not drawn for a while goes.
class FontCache : public TextMetrics {
public:
    // Throws SdlError when the font does not open.
    FontCache(PaintTarget& target, std::filesystem::path file);
    ~FontCache() override;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The bundled font of the resources.
    static std::filesystem::path BundledFont();

    float LineWidth(std::string_view line, int size) const override;
    float LineHeight(int size) const override;

    // The white texture of the line at the pixel size, or null for an empty line.
    PaintTexture* Line(const std::string& line, int size, int& width, int& height);
    // Call once a frame: textures unused for a while are freed.
    void EndFrame();

    TTF_Font* Font(int size) const;
    const std::filesystem::path& file() const { return file_; }

private:
    struct Entry {
        std::unique_ptr<PaintTexture> texture;
        int width = 0, height = 0;
        uint64_t used = 0;
    };
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };

    PaintTarget& target_;
    std::filesystem::path file_;
    mutable std::map<int, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
    std::map<std::pair<int, std::string>, Entry> lines_;
    uint64_t frame_ = 0;
};

}  // namespace cd::app
