/*
 * Draws default player and room names, and tells the network service which templates and scene
 * online rooms use.
 */
#include "online/online_session.h"

#include "localization/localizator.h"
#include "online/online_car_list.h"
#include "platform/core/app_static.h"
#include "platform/core/random.h"
#include "platform/io/preferences.h"
#include "platform/network/network.h"

namespace Game {

std::string OnlineSession::DefaultName() {
    std::string stored = cd::Preferences::GetString(kPlayerNameKey);
    if (!stored.empty()) return stored;
    return Localization::Localizator::GetString("NewPlayer") + " " + std::to_string(cd::Random::Range(0, 99999));
}

std::string OnlineSession::NewRoomName() {
    return Localization::Localizator::GetString("NewRoom") + " " + std::to_string(cd::Random::Range(0, 999));
}

void OnlineSession::UseNetworkedTemplates(const std::string& onlineScene) {
    static cd::AppStatic<std::string> scene;
    // A non-empty name is remembered, so calls without one, like the car spawner's in Awake, keep
    // the lobby's scene and do not fall back to kOnlineScene.
    if (!onlineScene.empty()) scene = onlineScene;
    cd::Network::SetTemplateFolder(OnlineCarList::Get().resourceFolder);
    cd::SetRoomKinds({scene->empty() ? std::string(kOnlineScene) : *scene}, {kBonusMoneyTemplate});
}

}  // namespace Game
