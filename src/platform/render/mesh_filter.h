#pragma once

#include <string>
#include <type_traits>

#include "platform/core/component.h"

namespace cd {

class JsonReader;

// Names the shape its object's MeshRenderer draws: a built-in mesh by resource name without the
// extension ("meshes/car_body_3" is resources/meshes/car_body_3.gltf, glTF 2.0). State only: a
// headless run never opens the file; the window loads each named mesh once. An artist's model
// replaces ours by taking its file name.
class MeshFilter : public Component {
public:
    ~MeshFilter() override;

    const std::string& meshName() const { return meshName_; }
    void SetMeshName(std::string name) { meshName_ = std::move(name); }

    template <class V>
    void Reflect(V& v) {
        v("mesh", meshName_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;

    std::string meshName_;
};

}  // namespace cd
