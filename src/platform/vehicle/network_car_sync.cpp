/*
 * Sends the pose of a car controlled here, or plays back the poses received for one controlled
 * elsewhere; remote_ selects the role. Update sends at a limited rate. OnNetworkPose queues
 * samples, and FixedUpdate consumes them from the front to move the body.
 */
#include "platform/vehicle/network_car_sync.h"

#include <algorithm>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/network/network.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd {

NetworkCarSync::~NetworkCarSync() = default;

bool NetworkCarSync::IsMine() const {
    auto* view = GetComponent<NetworkView>();
    return !view || view->IsMine();
}

void NetworkCarSync::Start() {
    if (!IsMine()) BecomeRemote();
}

// Reached from Start or from the first received pose, whichever comes first; nothing here switches
// a car back. VehicleCar's fixed step returns early on a kinematic body, so it does not overwrite
// the velocity set during playback.
void NetworkCarSync::BecomeRemote() {
    remote_ = true;
    if (auto* car = GetComponent<VehicleCar>()) car->SetCanControl(false);
    if (auto* body = GetComponent<Rigidbody>()) {
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
}

void NetworkCarSync::OnNetworkPose(const NetPose& pose) {
    if (!remote_) BecomeRemote();
    double now = Time::realtimeSinceStartup();
    // Stamped with the local arrival time, so the two devices' clocks need not agree.
    samples_.push_back({now, pose});
    // Enough for the delay at any sensible rate; a flood from a peer cannot grow it.
    while (samples_.size() > 32) samples_.pop_front();
}

void NetworkCarSync::Update() {
    if (remote_ || !IsMine() || sendRate <= 0.0f) return;
    double now = Time::realtimeSinceStartup();
    // The negative start value lets the first pose go out at once.
    if (lastSent_ >= 0.0 && now - lastSent_ < 1.0 / sendRate) return;
    lastSent_ = now;
    SendPose();
}

void NetworkCarSync::SendPose() {
    auto* view = GetComponent<NetworkView>();
    if (!view) return;
    NetPose pose{view->viewId(), transform()->position(), transform()->rotation(), glm::vec3(0.0f)};
    if (auto* body = GetComponent<Rigidbody>()) pose.velocity = body->velocity();
    Network::SendPose(pose);
}

void NetworkCarSync::FixedUpdate() {
    if (!remote_ || samples_.empty()) return;
    double at = Time::realtimeSinceStartup() - interpolationDelay;
    // Drop what lies wholly behind the playback moment, keeping one sample before it.
    while (samples_.size() > 1 && samples_[1].at <= at) samples_.pop_front();
    const Sample& a = samples_.front();
    glm::vec3 position;
    glm::quat rotation;
    // The loop above left the next sample later than the playback moment, so t stays below 1. With
    // samples at 1.00 and 1.10 s, a clock of 1.20 and a delay of 0.15, the moment is 1.05 and t is
    // 0.5.
    if (samples_.size() > 1 && at >= a.at) {
        const Sample& b = samples_[1];
        float t = b.at > a.at ? static_cast<float>((at - a.at) / (b.at - a.at)) : 1.0f;
        position = glm::mix(a.pose.position, b.pose.position, t);
        rotation = glm::slerp(a.pose.rotation, b.pose.rotation, t);
    } else {
        // Clamping at 0 holds the first pose until playback reaches it; the upper limit stops the
        // car drifting on when poses cease.
        float ahead = static_cast<float>(std::clamp(at - a.at, 0.0, static_cast<double>(maxExtrapolation)));
        position = a.pose.position + a.pose.velocity * ahead;
        rotation = a.pose.rotation;
    }
    auto* body = GetComponent<Rigidbody>();
    if (!body || glm::length(position - transform()->position()) > teleportDistance) {
        transform()->SetPositionAndRotation(position, rotation);
        if (body) body->SetVelocity(a.pose.velocity);
        return;
    }
    body->SetVelocity(a.pose.velocity);
    body->MovePosition(position);
    body->MoveRotation(rotation);
}

CD_REGISTER_COMPONENT(NetworkCarSync);

}  // namespace cd
