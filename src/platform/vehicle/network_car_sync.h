#pragma once

#include <deque>

#include "platform/core/component.h"
#include "platform/network/network_view.h"

namespace cd {

class Rigidbody;
class VehicleCar;

// Synchronises a networked car. On the device that controls it, sends its pose `sendRate` times
// a second of real time. On the others, the car is a kinematic body without control that plays
// the received poses back `interpolationDelay` seconds late, blending between the two around that
// moment (and running on with the last velocity for a short while when poses stop coming), so a
// car seen from another device moves smoothly and passes through the triggers on its way.
class NetworkCarSync : public Component, public NetworkPoseReceiver {
public:
    ~NetworkCarSync() override;

    float sendRate = 10.0f;            // poses a second
    float interpolationDelay = 0.15f;  // seconds
    float maxExtrapolation = 0.25f;    // seconds past the last pose
    float teleportDistance = 30.0f;    // a jump further than this is taken at once, not swept

    // Whether this car is controlled from this device (a car without a NetworkView always is).
    bool IsMine() const;

    void OnNetworkPose(const NetPose& pose) override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Poses received and not yet played past, for tests.
    size_t bufferedPoses() const { return samples_.size(); }

    template <class V>
    void Reflect(V& v) {
        v("sendRate", sendRate);
        v("interpolationDelay", interpolationDelay);
        v("maxExtrapolation", maxExtrapolation);
        v("teleportDistance", teleportDistance);
    }

private:
    struct Sample {
        double at;  // real time of arrival
        NetPose pose;
    };
    void BecomeRemote();
    void SendPose();

    std::deque<Sample> samples_;
    double lastSent_ = -1.0;
    bool remote_ = false;
};

}  // namespace cd
