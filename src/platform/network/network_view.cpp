/*
 * Hands each relayed pose to the object's own receiver, or straight to its transform, and tells
 * the networking service when the view goes away.
 */
#include "platform/network/network_view.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/network/network.h"

namespace cd {

NetworkView::~NetworkView() = default;

bool NetworkView::IsMine() const { return Network::Client().Controls(object_); }

void NetworkView::ReceivePose(const NetPose& pose) {
    // The first receiver found takes the pose, and the transform is then left to it.
    for (auto& c : gameObject()->components())
        if (auto* receiver = dynamic_cast<NetworkPoseReceiver*>(c.get())) {
            receiver->OnNetworkPose(pose);
            return;
        }
    transform()->SetPositionAndRotation(pose.position, pose.rotation);
}

void NetworkView::OnDestroy() { Network::ViewDestroyed(*this); }

CD_REGISTER_COMPONENT(NetworkView);

}  // namespace cd
