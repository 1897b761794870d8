#include "app/window/game_window.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <array>
#include <charconv>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/window/audio_output.h"
#include "app/window/font_cache.h"
#include "app/window/gamepad_input.h"
#include "app/window/gl_paint_target.h"
#include "app/window/interface_view.h"
#include "app/window/mesh_library.h"
#include "app/window/paint_list.h"
#include "app/window/scene_renderer.h"
#include "app/window/sdl_error.h"
#include "app/window/sdl_paint_target.h"
#include "app/window/world_view.h"
#include "game/reset_car.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/render/quality_settings.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_registry.h"

namespace cd::app {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Names of the buttons Esc stands for, in the order it looks for them.
constexpr std::array<std::string_view, 5> kBackButtons = {"Resume", "Back", "Close", "PauseButton", "Cancel"};

// A key stands for a tap at the middle of its button: only when the button is what a tap there
// lands on, so a covered or hidden one takes no key either.
bool TapAt(const GameObject& go) {
    glm::vec2 centre = EventSystem::Centre(EventSystem::ScreenRect(go));
    Button* b = EventSystem::ButtonAt(centre);
    return b && b->gameObject() == &go && EventSystem::Tap(centre).clicked;
}

}  // namespace

// The sanitizer build reports what the system's D-Bus client, which SDL loads on a desktop, keeps
// until the process ends; it is not ours to mend.
// The same for the system's OpenGL drivers (Mesa), which keep buffers to the end as well; they
// are kept mapped (KeepGlDriversLoaded) so that the report can name them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:_dri.so\nleak:libgallium\nleak:libGLX_mesa.so\nleak:libEGL_mesa.so\n"
           "leak:libglapi.so\nleak:libLLVM\n";
}

std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int w = 0, h = 0;
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() || b.ptr != text.data() + text.size())
        return std::nullopt;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return std::nullopt;
    return std::make_pair(w, h);
}

GameWindow::GameWindow(const WindowOptions& options) : options_(options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw SdlError("SDL_Init");
    // With no display to reach SDL falls back to drawing into memory: a window nobody can see or
    // close. That is wanted only when asked for, or for a screenshot.
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked) && options_.screenshot.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        std::string named;
        for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (const char* v = SDL_getenv(var); v && *v)
                named += std::string(named.empty() ? "" : ", ") + var + "=" + v;
        throw std::runtime_error("no display to show it on (" +
                                 (named.empty() ? "none is set" : named + " does not answer") +
                                 "); SDL_VIDEODRIVER=offscreen runs it unseen");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    try {
        std::string why;
        if (options_.view == ViewKind::ThreeD && !OpenGl(flags, why))
            std::cerr << "play: the 3D view needs OpenGL 3.3 (" << why << "); drawing the 2D view\n";
        if (!window_) OpenSdlRenderer(flags, driver);
        fonts_ = std::make_unique<FontCache>(*target_, FontCache::BundledFont());
    } catch (...) {
        Close();
        throw;
    }
    frame_ = std::make_unique<PaintList>();
    Text::SetMetrics(fonts_.get());
    world_ = std::make_unique<WorldView>();
    interface_ = std::make_unique<InterfaceView>(*fonts_);
    audio_ = std::make_unique<AudioOutput>();
    gamepad_ = std::make_unique<GamepadInput>();
    FollowWindowSize();
    nextFrame_ = SDL_GetPerformanceCounter();
}

bool GameWindow::OpenGl(Uint32 flags, std::string& why) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("citydrive", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags | SDL_WINDOW_OPENGL);
    if (!window_) {
        why = std::string("no OpenGL window: ") + SDL_GetError();
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    KeepGlDriversLoaded();
    if (!gl_) {
        why = std::string("no context: ") + SDL_GetError();
    } else if (SDL_GL_MakeCurrent(window_, gl_) != 0) {
        why = std::string("the context does not take: ") + SDL_GetError();
    } else if (epoxy_gl_version() < 33) {
        why = "the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
    } else {
        try {
            // Paced by our own clock; waiting for the display as well would halve the rate on a slow frame.
            SDL_GL_SetSwapInterval(options_.screenshot.empty() ? 1 : 0);
            glVersion_ = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            glRenderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            auto target = std::make_unique<GlPaintTarget>();
            glTarget_ = target.get();
            target_ = std::move(target);
            meshes_ = std::make_unique<MeshLibrary>();
            scene_ = std::make_unique<SceneRenderer>(*meshes_);
            glTarget_->onHook = [this](int) {
                if (const GameObject* model = interface_->showroom().ShownModel()) {
                    int w = 0, h = 0;
                    SDL_GL_GetDrawableSize(window_, &w, &h);
                    scene_->DrawOver(*model, w, h);
                }
            };
            view_ = ViewKind::ThreeD;
            return true;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    scene_.reset();
    meshes_.reset();
    target_.reset();
    glTarget_ = nullptr;
    if (gl_) SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
}

void GameWindow::OpenSdlRenderer(Uint32 flags, std::string_view driver) {
    window_ = SDL_CreateWindow("citydrive", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (!window_) throw SdlError("SDL_CreateWindow");
    // With no display (SDL's offscreen or dummy driver) there is no graphics card to ask for, and
    // the software renderer then draws into a plain memory surface.
    if (driver != "offscreen" && driver != "dummy")
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) throw SdlError("SDL_CreateRenderer");
    target_ = std::make_unique<SdlPaintTarget>(renderer_);
    view_ = ViewKind::TwoD;
}

void GameWindow::Close() {
    fonts_.reset();
    scene_.reset();
    meshes_.reset();
    target_.reset();
    glTarget_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (gl_) SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

GameWindow::~GameWindow() {
    Text::SetMetrics(nullptr);
    gamepad_.reset();
    audio_.reset();
    interface_.reset();
    world_.reset();
    Close();
    // The window is the only user of SDL in the program.
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

void GameWindow::FollowWindowSize() {
    int w = 0, h = 0;
    if (gl_)
        SDL_GL_GetDrawableSize(window_, &w, &h);
    else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)
        w = h = 0;
    if (w < 1 || h < 1) SDL_GetWindowSize(window_, &w, &h);
    if (w >= 1 && h >= 1 && (w != Screen::width() || h != Screen::height())) Screen::SetResolution(w, h);
    dirty_ = true;
}

void GameWindow::Report(nlohmann::json& summary) const {
    bool gl = view_ == ViewKind::ThreeD;
    summary["render"] = {
        {"api", gl ? (epoxy_is_desktop_gl() ? "OpenGL" : "OpenGL ES") : "SDL_Renderer"},
        {"version", gl ? glVersion_ : std::string()},
        {"renderer", gl ? glRenderer_ : std::string(renderer_ ? [&] {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer_, &info);
            return info.name ? info.name : "";
        }() : "")},
        {"view", gl ? "3d" : "2d"},
        {"quality", QualitySettings::names()[QualitySettings::GetQualityLevel()]},
        {"drawCalls", lastDrawCalls_},
        {"triangles", lastTriangles_},
        {"frames", framesDrawn_},
    };
}

glm::vec2 GameWindow::ToScreen(float x, float y) const {
    // Window points to drawable pixels (they differ on a high-density display), then y up.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    float h = static_cast<float>(Screen::height());
    return {x * static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1)),
            h - y * h / static_cast<float>(std::max(wh, 1))};
}

bool GameWindow::PressKey(SDL_Keycode key) {
    if (key == SDLK_ESCAPE) {
        auto buttons = SceneManager::FindObjectsOfType<Button>();
        for (std::string_view name : kBackButtons)
            for (Button* b : buttons)
                if (b->gameObject()->name() == name && b->IsInteractable() && TapAt(*b->gameObject())) return true;
        return false;
    }
    if (key == SDLK_r) {
        for (auto* reset : SceneManager::FindObjectsOfType<Game::ResetCar>()) {
            Image* image = reset->image.get();
            GameObject* go = image ? image->gameObject() : reset->gameObject();
            if (Button* b = go->GetComponent<Button>(); b && b->IsInteractable() && TapAt(*go)) return true;
        }
    }
    return false;
}

void GameWindow::DriveFromKeys() {
    if (!options_.keyboardDriving || !VehicleRegistry::ActivePlayerVehicle()) return;
    auto held = [&](SDL_Scancode a, SDL_Scancode b) { return held_.count(a) || held_.count(b); };
    VehicleInput input;
    input.throttle =
        (held(SDL_SCANCODE_UP, SDL_SCANCODE_W) ? 1.0f : 0.0f) - (held(SDL_SCANCODE_DOWN, SDL_SCANCODE_S) ? 1.0f : 0.0f);
    input.steer = (held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) ? 1.0f : 0.0f) -
                  (held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A) ? 1.0f : 0.0f);
    input.brake = held_.count(SDL_SCANCODE_SPACE) ? 1.0f : 0.0f;
    VehicleRegistry::SetPlayerInput(VehicleInput::Further(input, gamepad_->Input()));
}

void GameWindow::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowWindowSize();
            // Shown again after being covered: what was on the screen may be gone.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) dirty_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys and buttons released elsewhere never come back to us: let go of all.
                held_.clear();
                gamepad_->Release();
                EventSystem::CancelPointers();
            }
            break;
        case SDL_KEYDOWN:
            // While a field takes typing, the keys are the player's text, not the car's or the menu's.
            if (InputField* field = InputField::Focused()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) field->Backspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                    e.key.keysym.sym == SDLK_ESCAPE)
                    field->EndEdit();
                break;
            }
            held_.insert(e.key.keysym.scancode);
            if (!e.key.repeat) PressKey(e.key.keysym.sym);
            break;
        case SDL_TEXTINPUT:
            if (InputField* field = InputField::Focused()) field->Type(e.text.text);
            break;
        case SDL_KEYUP:
            held_.erase(e.key.keysym.scancode);
            break;
        // Fingers come as their own events, each its own pointer; SDL's mouse copies of them are
        // left out.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                EventSystem::PointerDown(EventSystem::kMouse,
                                         ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                EventSystem::PointerMove(EventSystem::kMouse,
                                         ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                EventSystem::PointerUp(EventSystem::kMouse,
                                       ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            float h = static_cast<float>(Screen::height());
            glm::vec2 at{e.tfinger.x * static_cast<float>(Screen::width()), h - e.tfinger.y * h};
            // A finger keeps its own id; the mouse's (-1) is left to the mouse.
            EventSystem::PointerId id = e.tfinger.fingerId < 0 ? e.tfinger.fingerId - 1 : e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN) EventSystem::PointerDown(id, at);
            if (e.type == SDL_FINGERMOTION) EventSystem::PointerMove(id, at);
            if (e.type == SDL_FINGERUP) EventSystem::PointerUp(id, at);
            break;
        }
        default:
            // A pad's buttons work the interface as the keys do.
            if (auto press = gamepad_->Handle(e); press != GamepadInput::Press::None)
                PressKey(press == GamepadInput::Press::Reset ? SDLK_r : SDLK_ESCAPE);
            break;
    }
}

bool GameWindow::BeforeFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (quit_) return false;
    // The system's text input (and a phone's keyboard) is on only while a field takes typing.
    bool typing = InputField::Focused() != nullptr;
    if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) typing ? SDL_StartTextInput() : SDL_StopTextInput();
    DriveFromKeys();
    return true;
}

bool GameWindow::DrawFrame(bool force) {
    int w = Screen::width(), h = Screen::height();
    constexpr int kShowroom = 1;
    frame_->Reset();
    uint64_t print = 0;
    if (scene_) {
        print = scene_->Prepare();
        interface_->Draw(*frame_, kShowroom);
    } else {
        world_->Draw(*frame_, w, h);
        interface_->Draw(*frame_);
    }
    fonts_->EndFrame();
    print ^= frame_->Fingerprint() * 31u + static_cast<uint64_t>(QualitySettings::GetQualityLevel());
    if (!force && !dirty_ && print == shownPrint_) return false;
    if (scene_) {
        scene_->Draw(w, h);
        glTarget_->SetSize(w, h);
        glTarget_->Play(*frame_);
        lastDrawCalls_ = scene_->stats().drawCalls + glTarget_->drawCalls();
        lastTriangles_ = scene_->stats().triangles + static_cast<int64_t>(frame_->vertices().size() / 3);
    } else {
        target_->Play(*frame_);
        int calls = 0;
        for (const auto& c : frame_->commands())
            calls += c.kind == PaintList::Kind::Triangles || c.kind == PaintList::Kind::Copy;
        lastDrawCalls_ = calls;
        lastTriangles_ = static_cast<int64_t>(frame_->vertices().size() / 3);
    }
    shownPrint_ = print;
    dirty_ = false;
    drawn_ = true;
    ++framesDrawn_;
    return true;
}

void GameWindow::Draw() { DrawFrame(true); }

void GameWindow::Present() {
    if (gl_)
        SDL_GL_SwapWindow(window_);
    else
        SDL_RenderPresent(renderer_);
}

void GameWindow::SaveScreenshot(const std::filesystem::path& file) {
    if (!drawn_) Draw();
    int w = 0, h = 0;
    if (gl_) {
        SDL_GL_GetDrawableSize(window_, &w, &h);
    } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        throw SdlError("SDL_GetRendererOutputSize");
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) throw SdlError("SDL_CreateRGBSurfaceWithFormat");
    bool ok = true;
    std::string why;
    if (gl_) {
        // What was drawn last is in the back buffer until it is shown. GL's rows run bottom up.
        std::vector<Uint8> rows(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < h; ++y) {
            Uint8* row = static_cast<Uint8*>(shot->pixels) + static_cast<size_t>(y) * shot->pitch;
            std::memcpy(row, rows.data() + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4);
            // The window shows no transparency, whatever its alpha channel holds.
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            ok = false;
            why = "glReadPixels failed (" + std::to_string(e) + ")";
        }
    } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        ok = false;
        why = SDL_GetError();
    }
    if (ok && IMG_SavePNG(shot, file.c_str()) != 0) {
        ok = false;
        why = IMG_GetError();
    }
    SDL_FreeSurface(shot);
    if (!ok) throw std::runtime_error("could not write the screenshot " + file.string() + ": " + why);
}

bool GameWindow::AfterFrame() {
    audio_->Sync();
    Uint64 now = SDL_GetPerformanceCounter();
    double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    if (!options_.screenshot.empty()) {
        if (Time::realtimeSinceStartup() + 1e-9 >= options_.screenshotAfter) {
            Draw();
            SaveScreenshot(options_.screenshot);
            return false;
        }
        // Running ahead of the clock: show a frame whenever one is due on the wall clock.
        if (static_cast<double>(now - lastPresent_) / frequency >= kFrameSeconds) {
            if (DrawFrame(false)) Present();
            lastPresent_ = now;
        }
        return true;
    }
    if (DrawFrame(false)) Present();
    // Paced to 60 frames a second; a slow frame is not made up, the game then runs slower.
    nextFrame_ += static_cast<Uint64>(kFrameSeconds * frequency);
    now = SDL_GetPerformanceCounter();
    if (nextFrame_ > now) {
        SDL_Delay(static_cast<Uint32>(static_cast<double>(nextFrame_ - now) / frequency * 1000.0));
    } else {
        nextFrame_ = now;
    }
    return true;
}

}  // namespace cd::app
