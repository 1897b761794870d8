/*
 * Loads the asset through Resources and keeps it; while the load yields null, each later call
 * tries again.
 */
#include "asset_bundles/asset_bundle_config.h"

#include "platform/core/resources.h"

std::shared_ptr<const AssetBundleConfig> AssetBundleConfig::Config() {
    if (!*_config) _config = cd::Resources::Load<AssetBundleConfig>("AssetBundleConfig");
    return *_config;
}

int AssetBundleConfig::Version() {
    auto config = Config();
    return config ? config->version : 0;
}
