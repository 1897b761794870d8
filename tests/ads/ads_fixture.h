#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/ads_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/services/ad_service.h"

namespace ads::test {

// One run with the advertising service standing by: it starts at once and has everything ready.
class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        cd::Log::SetConsoleEnabled(false);
        settings.startSeconds = 0;
        cd::AdService::Configure(settings);
    }
    ~AdsTest() override { cd::Log::SetConsoleEnabled(true); }

    void Configure() { cd::AdService::Configure(settings); }

    // A controller whose service has started.
    AdsController* StartedController() {
        auto* ads = cd::GameObject::Create("Ads")->AddComponent<AdsController>();
        ads->Init();
        engine.Step();
        return ads;
    }

    static int Count(const std::string& kind) {
        auto kinds = cd::AdService::RequestKinds();
        return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
    }

    cd::Engine engine;
    cd::AdServiceSettings settings;
};

}  // namespace ads::test
