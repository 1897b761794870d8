#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bloom parameters of each scene that wants its own, a configuration asset of the built-in
// resources named "Blur Settings".
class BlurSettings {
public:
    static constexpr const char* kKind = "BlurSettings";
    static constexpr const char* AssetName = "Blur Settings";

    struct Settings {
        std::string Scene;  // compared exactly with the scene's name
        float threshold = 0.25f;
        float intensity = 1.0f;
        float blurSize = 1.0f;
        std::int32_t blurIterations = 2;

        template <class V>
        void Reflect(V& v) {
            v("Scene", Scene);
            v("threshold", threshold);
            v("intensity", intensity);
            v("blurSize", blurSize);
            v("blurIterations", blurIterations);
        }
    };

    std::vector<Settings> SceneSettings;

    // The first entry for the scene, or null.
    const Settings* GetSettings(std::string_view name) const;

    template <class V>
    void Reflect(V& v) {
        v("SceneSettings", SceneSettings);
    }
};
