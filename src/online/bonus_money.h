#pragma once

#include "platform/core/component.h"
#include "platform/core/static_ref.h"

namespace Game {

// The bonus money of an online room: a room object with a trigger volume, placed by the master
// client on one of the bonus points. Whoever drives into it is paid 500 on their own device; the
// master client then moves it to another point. A copy pays once: after paying, it hides on this
// device until the master's replacement arrives (or, should the master never have seen the car
// reach it, for a few seconds).
class BonusMoney : public cd::Component {
public:
    static constexpr float kHiddenSeconds = 5.0f;
    // The most recently created bonus money on this device.
    static inline cd::StaticRef<BonusMoney> Instance;

    // The point this money stands on; set by the master client on its own copy only, 0 elsewhere.
    int SpawnCheckpointIndex = 0;

    ~BonusMoney() override;
    bool taken() const { return taken_; }

    void Awake() override;
    void OnTriggerEnter(cd::Collider& other) override;

private:
    bool taken_ = false;
};

}  // namespace Game
