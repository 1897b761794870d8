#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"

namespace cd {

// A one-shot clip: the trigger of that name plays it for `length` seconds of game time.
struct AnimatorClip {
    std::string trigger;
    float length = 1.0f;

    template <class V>
    void Reflect(V& v) {
        v("trigger", trigger);
        v("length", length);
    }
};

// The parameters of an animation state machine: booleans, integers, floats and triggers, by name
// or by the id StringToHash gives the name, and the one-shot clips the scene gives it. A trigger
// that starts a clip is taken by it (the clip plays, starting over when fired again while it
// plays); one that starts none stays set until ResetTrigger. A parameter comes into being the
// first time it is set; reading one that was never set gives false or 0. Setting a parameter as
// another type than it already has is logged and ignored.
//
// With `hiddenWhenIdle` the object is scaled to nothing while no clip plays and shown at its own
// scale while one does: a banner that pops up for the length of its clip and goes again.
class Animator : public Component {
public:
    ~Animator() override;

    // Scene-configured.
    std::vector<AnimatorClip> clips;
    bool hiddenWhenIdle = false;

    // The id of a parameter name: 32-bit FNV-1a of its bytes. Usable in constant expressions:
    //   static constexpr int kPlay = Animator::StringToHash("play");
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    void SetBool(std::string_view name, bool value) { SetBool(Named(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;

    void SetInteger(std::string_view name, int value) { SetInteger(Named(name), value); }
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;

    void SetFloat(std::string_view name, float value) { SetFloat(Named(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;

    void SetTrigger(std::string_view name) { SetTrigger(Named(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(Named(name)); }
    void ResetTrigger(int id);
    bool GetTrigger(std::string_view name) const { return GetTrigger(StringToHash(name)); }
    bool GetTrigger(int id) const;
    // How many times SetTrigger ran for the trigger in this animator's life: a trigger fired twice
    // before anything reset it looks the same as one fired once.
    int TriggerCount(int id) const;
    int TriggerCount(std::string_view name) const { return TriggerCount(StringToHash(name)); }

    bool HasParameter(int id) const { return params_.count(id) != 0; }

    // The clip playing now, or null.
    const AnimatorClip* PlayingClip() const { return playing_ >= 0 ? &clips[playing_] : nullptr; }
    bool IsPlaying() const { return playing_ >= 0; }

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("clips", clips);
        v("hiddenWhenIdle", hiddenWhenIdle);
    }

private:
    enum class Kind { Bool, Int, Float, Trigger };
    struct Param {
        Kind kind;
        bool b = false;
        int i = 0;
        float f = 0.0f;
        int fired = 0;
    };

    // Remembers the name of an id so that log lines can say which parameter they mean.
    int Named(std::string_view name);
    Param* Slot(int id, Kind kind);
    const Param* Find(int id, Kind kind) const;
    std::string NameOf(int id) const;
    void Pose();

    std::unordered_map<int, Param> params_;
    std::unordered_map<int, std::string> names_;
    int playing_ = -1;  // into clips
    double endsAt_ = 0.0;
    glm::vec3 shownScale_{1.0f};
    bool shownScaleTaken_ = false;
};

}  // namespace cd
