#pragma once

#include <string>
#include <vector>

#include "online/online_session.h"
#include "platform/core/component.h"
#include "platform/core/static_ref.h"
#include "race/check_points_container.h"

namespace cd {
class Transform;
}

namespace Game {

// Places the room's one bonus money on the master client, on one of the bonus points: the points of
// pointsContainer (as the scene lists them, else its active descendants). In an online session it
// publishes itself, destroys what the scene holds only for offline play (objToDestroy) and keeps
// the waypoint marker on the bonus money. A client that becomes the master places the money when
// the room has none.
class MultiplayerBonusManager : public cd::Component {
public:
    static inline cd::StaticRef<MultiplayerBonusManager> Instance;

    ~MultiplayerBonusManager() override;

    // Scene-configured.
    std::vector<cd::Ref<cd::GameObject>> objToDestroy;
    cd::Ref<CheckPointsContainer> pointsContainer;
    std::string bonusMoneyPath = OnlineSession::kBonusMoneyTemplate;  // the networked template

    // Master client only. A first spawn places the money at a random point unless one is in the
    // room already; a later one takes every money away and places one at another point (the same
    // one when there is only one point). Without points it places nothing and logs a warning.
    void Spawn(bool firstSpawn);
    std::vector<cd::Transform*> Points() const;

    void Awake() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("objToDestroy", objToDestroy);
        v("pointsContainer", pointsContainer);
        v("bonusMoneyPath", bonusMoneyPath);
    }
};

}  // namespace Game
