#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/network/room_types.h"

namespace cd {

// Marks a copy of a networked object. The networking service adds it when it makes the copy.
class NetworkView : public Component {
public:
    ~NetworkView() override;

    int viewId() const { return object_.id; }
    int ownerActor() const { return object_.owner; }
    bool isRoomObject() const { return object_.owner == kRoomOwner; }
    const std::string& path() const { return object_.path; }
    // Controlled from this device: this client's own object, or a room object on the master.
    bool IsMine() const;

    // Called by the service with each pose the room relays for this object; the synchronisation
    // component of the object, if any, takes it over, else the pose is set at once.
    void ReceivePose(const NetPose& pose);

    void OnDestroy() override;

    // Service plumbing: what the copy stands for, and whether the room (not this device) ended it.
    void Bind(const NetObject& object) { object_ = object; }
    void MarkEndedByRoom() { destroyedByNetwork_ = true; }
    bool endedByRoom() const { return destroyedByNetwork_; }

private:
    NetObject object_;
    bool destroyedByNetwork_ = false;
};

// What smooths the poses of an object for the copies that this device does not control.
class NetworkPoseReceiver {
public:
    virtual ~NetworkPoseReceiver() = default;
    virtual void OnNetworkPose(const NetPose& pose) = 0;
};

}  // namespace cd
