/*
 * Projects world positions to the viewport and the screen for a perspective camera, and finds the
 * main one. A point goes through viewMatrix, projectionMatrix and the divide by depth in
 * WorldToViewportPoint; the screen functions then only scale by the size Screen holds at that
 * moment, so a new resolution counts from the next call. The lens limits are kept on two paths:
 * setters for code, CheckRead for values a JsonReader has written straight into the fields.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "platform/core/component_registry.h"
#include "platform/core/json_reader.h"
#include "platform/core/scene_manager.h"
#include "platform/render/screen.h"

namespace cd {

CD_REGISTER_COMPONENT(Camera);

// Out of line, so that any use of the type links this file and with it the registration.
Camera::~Camera() = default;

Camera* Camera::main() {
    for (Camera* c : SceneManager::FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled() && c->gameObject()->tag() == kMainCameraTag) return c;
    return nullptr;
}

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f); }

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // The comparisons are negated so that NaN, which compares false with everything, is refused
    // too. Both planes are checked before either is stored, so a throw leaves the old pair.
    if (!(nearPlane > 0.0f) || !(farPlane > nearPlane))
        throw std::invalid_argument("camera clip planes need 0 < near < far");
    near_ = nearPlane;
    far_ = farPlane;
}

// Out-of-range values are an error here, where SetFieldOfView would clamp them.
void Camera::CheckRead() const {
    if (!(fieldOfView_ >= 1.0f && fieldOfView_ <= 179.0f))
        throw JsonError(fmt::format("Camera on '{}': fieldOfView must be 1 to 179 degrees", gameObject()->name()));
    if (!(near_ > 0.0f) || !(far_ > near_))
        throw JsonError(
            fmt::format("Camera on '{}': clip planes need 0 < nearClipPlane < farClipPlane", gameObject()->name()));
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

glm::mat4 Camera::viewMatrix() const {
    const Transform* t = transform();
    glm::mat4 inverseRotation = glm::mat4_cast(glm::inverse(t->rotation()));
    // glm::translate multiplies on the right, so a point is moved first and rotated second: (0, 0,
    // 5) seen from (0, 0, 2) without rotation gets depth 3.
    return glm::translate(inverseRotation, -t->position());
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect(), near_, far_);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 clip = projectionMatrix() * (viewMatrix() * glm::vec4(world, 1.0f));
    float depth = clip.w;
    // A point in the camera's plane has no projection; a tiny depth keeps the result finite and on
    // the correct side, so callers that clamp to the screen edges still get a usable answer.
    constexpr float kTiny = 1e-6f;
    float divisor = std::fabs(depth) < kTiny ? (std::signbit(depth) ? -kTiny : kTiny) : depth;
    float ndcX = clip.x / divisor;
    float ndcY = clip.y / divisor;
    // Maps -1..1 to 0..1, so the centre, 0, becomes 0.5, or pixel 960 of 1920. z is the true
    // depth, not the divisor.
    return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, depth};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

}  // namespace cd
