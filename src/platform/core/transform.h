#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

namespace cd {

class GameObject;

// Position, rotation and scale of a scene object, local to its parent. World values are worked
// out from the parent chain when first asked and kept until this transform or one above it
// changes (a local value or the parent), so a read costs no walk up the chain. Axes: +Y up,
// +Z forward, +X right.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    size_t childCount() const;
    Transform* GetChild(size_t i) const;
    // Moves under a new parent (null: to the scene's roots), keeping the world pose by default.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        if (p == localPosition_) return;
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const glm::quat& r) { SetRotationExactly(glm::normalize(r)); }
    void SetLocalScale(const glm::vec3& s) {
        if (s == localScale_) return;
        localScale_ = s;
        Changed();
    }

    // A root's world pose is its local one: no matrices for the most common objects.
    glm::vec3 position() const { return parent_ ? glm::vec3(World()[3]) : localPosition_; }
    glm::quat rotation() const {
        if (!parent_) return localRotation_;
        Update();
        return kept_->rotation;
    }
    // The product of the local scales up the chain (seldom asked: not kept).
    glm::vec3 lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
    void SetPosition(const glm::vec3& world) {
        if (!parent_)
            SetLocalPosition(world);
        else
            SetLocalPosition(parent_->InverseTransformPoint(world));
    }
    void SetRotation(const glm::quat& world);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);

    // Euler angles in degrees, applied Z, then X, then Y.
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const glm::vec3& eulerDegrees);  // in local space
    // Turns forward towards the target point, keeping the given up as close as possible.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Change tracking for one system (the physics layer, for its static colliders): a watched
    // transform is reported to the handler whenever its world pose may have changed, through its
    // own values, a parent's, or a new parent. Watches count, so several watchers may share one.
    using WatchHandler = void (*)(Transform&);
    static void SetWatchHandler(WatchHandler handler) { watchHandler_ = handler; }
    void Watch() { ++watchers_; }
    void Unwatch() {
        if (watchers_ > 0) --watchers_;
    }
    // The object's parent changed (the scene objects call this whenever they relink): everything
    // below it sits somewhere new.
    void ParentChanged();
    // Counts every change of parent anywhere, for those who keep an order by depth.
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }
    // Changes whenever the world pose may have changed, through this transform, a parent or a new
    // parent, provided the world pose was read since the last change (a change stops walking down
    // where it meets a transform not read since). A reader that always reads the pose after it
    // looked at the version, as the physics layer does, sees every change.
    uint32_t version() const { return version_; }

private:
    // A local value or the parent changed.
    void Changed();
    void Invalidate();
    void Update() const {
        if (stale_) Recompute();
    }
    void Recompute() const;
    const glm::mat4x3& World() const {
        Update();
        return kept_->world;
    }
    void SetRotationExactly(const glm::quat& r) {
        if (r == localRotation_) return;
        localRotation_ = r;
        Changed();
    }

    // What most reads and every change touch comes first, in one cache line.
    GameObject* owner_;
    Transform* parent_ = nullptr;  // the parent object's, kept in step by ParentChanged
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    uint32_t version_ = 0;
    uint16_t watchers_ = 0;
    // The world values as of the last read. A transform whose cache is stale has stale caches
    // all the way down its subtree, so a change stops walking where it meets one.
    mutable bool stale_ = true;
    // Made on the first read of a world value: most objects are roots or never asked, and the
    // walks over the hierarchy read objects the smaller for it. The world matrix is affine, so its
    // last row (0 0 0 1) is not kept.
    struct Kept {
        glm::mat4x3 world{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    mutable std::unique_ptr<Kept> kept_;
    static inline WatchHandler watchHandler_ = nullptr;
    static inline uint64_t hierarchyVersion_ = 0;
};

// Rotation from Euler angles in degrees (Z, then X, then Y) and back.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace cd
