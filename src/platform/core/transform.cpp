/*
 * Converts poses between local and world space and keeps the world values cached. A changed local
 * value or parent goes through Changed, which marks the caches below as stale; the next world read
 * goes through Update and Recompute, which bring the parents up to date first. World setters
 * convert into the parent's space and end in the local setters.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/game_object.h"

namespace cd {

glm::quat EulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    // Inverse of Y * X * Z.
    glm::mat3 m = glm::mat3_cast(q);
    // In Y * X * Z the third column is (sin y cos x, -sin x, cos y cos x), which gives x here and
    // y below. Rounding can push the sine just past 1, where asin has no answer, hence the clamp.
    float sx = -m[2][1];
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch cos x is almost 0 and Y and Z turn about the same axis, so only
        // their combination is known: z is set to 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Negative angles are moved up a full turn: a pitch of -30 reads as 330.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

size_t Transform::childCount() const { return owner_->children().size(); }
Transform* Transform::GetChild(size_t i) const { return owner_->children().at(i)->transform(); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? parent->gameObject() : nullptr, worldPositionStays);
}

void Transform::ParentChanged() {
    GameObject* p = owner_->parent_;
    parent_ = p ? &p->transform_ : nullptr;
    ++hierarchyVersion_;
    Changed();
}

void Transform::Changed() {
    // A watcher hears of every change made here, stale cache or not: it may have read the last
    // report already. Below, a stale cache means a report is still unread.
    ++version_;
    if (watchers_ && watchHandler_) watchHandler_(*this);
    if (!stale_) Invalidate();
}

void Transform::Invalidate() {
    stale_ = true;
    // Goes down through each child's Changed, so that its version and watcher are served as well.
    // A child already stale is passed over, since all below it is stale too.
    for (auto& child : owner_->children_) {
        Transform& t = child->transform_;
        if (!t.stale_) t.Changed();
    }
}

void Transform::Recompute() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    if (!kept_) kept_ = std::make_unique<Kept>();
    if (parent_) {
        const Transform& pt = *parent_;
        // A transform starts stale, so this also creates the parent's kept_ before it is read.
        // Refreshing from the top down keeps a fresh cache from ever sitting below a stale one.
        pt.Update();
        kept_->world = pt.kept_->world * local;
        // Rotations are chained apart from the matrix, because the matrix mixes scale into its
        // axes.
        kept_->rotation = glm::normalize(pt.kept_->rotation * localRotation_);
    } else {
        kept_->world = glm::mat4x3(local);
        kept_->rotation = localRotation_;
    }
    stale_ = false;
}

glm::mat4 Transform::localToWorld() const {
    Update();
    return glm::mat4(kept_->world);
}

glm::mat4 Transform::worldToLocal() const { return glm::inverse(glm::mat4(World())); }

void Transform::SetRotation(const glm::quat& world) {
    Transform* p = parent();
    // Takes the parent's turn out first: under a parent turned 90 degrees about Y, a world turn of
    // 90 about Y becomes no local turn.
    SetRotationExactly(glm::normalize(p ? glm::inverse(p->rotation()) * world : world));
}

void Transform::SetPositionAndRotation(const glm::vec3& pos, const glm::quat& rot) {
    SetPosition(pos);
    SetRotation(rot);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerToQuat(d)); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetRotationExactly(EulerToQuat(d)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

// A root that moves every step (a car) would work out its matrix and its inverse every time: the
// pose is applied directly instead.
glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    if (!parent_) return localPosition_ + localRotation_ * (local * localScale_);
    return glm::vec3(World() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    // Undoes the pose in reverse order; the conjugate is the inverse because the setters keep the
    // rotation at unit length. At position (10, 0, 0) with scale 2 and no turn, world x 14 becomes
    // local 2.
    if (!parent_) return (glm::conjugate(localRotation_) * (world - localPosition_)) / localScale_;
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes, and normalizing stops rounding
    // errors from adding up over many calls.
    SetRotationExactly(glm::normalize(localRotation_ * EulerToQuat(eulerDegrees)));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // With up almost along the view direction, as when looking straight up with the default up,
    // the sideways axis cannot be worked out, so +Z stands in.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, up));
}

}  // namespace cd
