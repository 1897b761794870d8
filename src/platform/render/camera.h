#pragma once

#include <glm/glm.hpp>
#include <type_traits>

#include "platform/core/component.h"

namespace cd {

class JsonReader;

// A perspective camera, state only: it draws nothing, but projects between the world and the
// screen the way the picture would. It looks along its transform's forward (+Z), with +Y up.
class Camera : public Component {
public:
    ~Camera() override;

    static constexpr const char* kMainCameraTag = "MainCamera";

    // The first enabled camera on an active object tagged "MainCamera" in the loaded scenes, or null.
    static Camera* main();

    // The vertical field of view in degrees, kept within 1..179.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }
    float farClipPlane() const { return far_; }
    void SetClipPlanes(float nearPlane, float farPlane);

    // The camera renders to the whole screen (Screen), so these are the screen's size.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // x and y in pixels from the bottom-left corner of the screen; z the distance in world units
    // along the camera's forward, negative for a point behind the camera. Points behind come out
    // mirrored through the centre, as the projection divides by a negative depth.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // As above with x and y from 0 to 1 across the screen.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;

    // World to camera space: x right, y up, z the depth along the camera's forward (left-handed,
    // the camera's scale left out).
    glm::mat4 viewMatrix() const;
    // Camera space to clip space, with w the depth and z from -1 at the near plane to 1 at the far
    // one. WorldToViewportPoint projects through these two, and so does the window's picture.
    glm::mat4 projectionMatrix() const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;

    template <class V>
    void Reflect(V& v) {
        v("fieldOfView", fieldOfView_);
        v("nearClipPlane", near_);
        v("farClipPlane", far_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;

    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
};

}  // namespace cd
