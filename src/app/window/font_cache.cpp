/*
 * Opens a font for each size on demand and renders text lines to textures on first use, keeping
 * both in maps. Measuring and rendering share Font(), so layout matches what is drawn. Line()
 * stamps its entry with the current frame number; EndFrame() advances that number and drops
 * entries with old stamps, while fonts stay open.
 */
#include "app/window/font_cache.h"

#include <algorithm>

#include "app/window/sdl_error.h"
#include "platform/core/resources.h"

namespace cd::app {
namespace {

// Frames a line texture may stand unused before it is freed.
constexpr uint64_t kKeepFrames = 120;
constexpr int kMaxSize = 512;

}  // namespace

FontCache::FontCache(PaintTarget& target, std::filesystem::path file) : target_(target), file_(std::move(file)) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw SdlError("TTF_Init");
    Font(16);  // fails here, once, if the file is no font
}

// The font map closes its fonts here, so TTF_Quit must come later, as in GameWindow's destructor.
FontCache::~FontCache() = default;

std::filesystem::path FontCache::BundledFont() {
    auto found = Resources::Find("fonts/DejaVuSans-Bold", ".ttf");
    if (!found) throw std::runtime_error("the interface font fonts/DejaVuSans-Bold.ttf is missing from the resources");
    return *found;
}

TTF_Font* FontCache::Font(int size) const {
    // Sizes out of range share the end entries: 0 opens as 1, 600 as 512.
    size = std::clamp(size, 1, kMaxSize);
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second.get();
    TTF_Font* f = TTF_OpenFont(file_.c_str(), size);
    if (!f) throw SdlError("TTF_OpenFont " + file_.string());
    return fonts_.emplace(size, f).first->second.get();
}

float FontCache::LineWidth(std::string_view line, int size) const {
    if (line.empty()) return 0.0f;
    int w = 0, h = 0;
    // The copy supplies the terminating null a string_view may lack; if measuring fails, the base
    // class's width stands in.
    if (TTF_SizeUTF8(Font(size), std::string(line).c_str(), &w, &h) != 0) return TextMetrics::LineWidth(line, size);
    return static_cast<float>(w);
}

float FontCache::LineHeight(int size) const { return static_cast<float>(TTF_FontLineSkip(Font(size))); }

PaintTexture* FontCache::Line(const std::string& line, int size, int& width, int& height) {
    // width and height are left untouched here.
    if (line.empty()) return nullptr;
    auto key = std::make_pair(size, line);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        SDL_Surface* surface = TTF_RenderUTF8_Blended(Font(size), line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) throw SdlError("TTF_RenderUTF8_Blended");
        std::unique_ptr<PaintTexture> texture;
        try {
            texture = target_.MakeTexture(surface);
        } catch (...) {
            // The surface has no owning wrapper, so it must be freed before the exception goes on.
            SDL_FreeSurface(surface);
            throw;
        }
        Entry e{std::move(texture), surface->w, surface->h, 0};
        SDL_FreeSurface(surface);
        it = lines_.emplace(std::move(key), std::move(e)).first;
    }
    it->second.used = frame_;
    width = it->second.width;
    height = it->second.height;
    return it->second.texture.get();
}

void FontCache::EndFrame() {
    ++frame_;
    for (auto it = lines_.begin(); it != lines_.end();) {
        // A line last used in frame 10 survives at 130 (age 120) and goes at 131, ending the
        // pointer Line() gave out.
        if (frame_ - it->second.used > kKeepFrames) {
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace cd::app
