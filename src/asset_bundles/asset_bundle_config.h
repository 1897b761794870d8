#pragma once

#include <memory>
#include <string>

#include "platform/core/app_static.h"

// The content version and where bundles come from: the built-in resource "AssetBundleConfig".
struct AssetBundleConfig {
    static constexpr const char* kKind = "AssetBundleConfig";

    // Names the content server's folder and the local cache folder; raising it makes every
    // player fetch fresh copies and drops the old ones.
    int version = 0;
    // Whether a run inside the authoring editor fetches bundles from the content server.
    bool loadOnEditor = false;
    // The content server's base URL (http, https or file). Empty: the bundles shipped with the
    // game in the resources' "bundles" folder, so the game needs no server.
    std::string serverUrl;

    // The asset, loaded on first use; null when the resources hold none.
    static std::shared_ptr<const AssetBundleConfig> Config();
    // Config()->version, or 0 without the asset.
    static int Version();

    template <class V>
    void Reflect(V& v) {
        v("version", version);
        v("loadOnEditor", loadOnEditor);
        v("serverUrl", serverUrl);
    }

private:
    static inline cd::AppStatic<std::shared_ptr<const AssetBundleConfig>> _config;
};
