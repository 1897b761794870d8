#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/mesh_renderer.h"

namespace UI::Windows::Tuning {

// Paints a garage model in one of its car's colours: the listed materials (built-in materials by
// name) and the shared materials of the listed renderers.
class MaterialColorChanger : public cd::Component {
public:
    // Scene-configured.
    bool autoApplyOnAwake = true;
    int carId = 0;
    std::vector<cd::Ref<cd::MeshRenderer>> renderer;
    std::vector<std::string> materials;

    void SetColor(int id);

    // Paints the car's applied colour when so set.
    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("autoApplyOnAwake", autoApplyOnAwake);
        v("carId", carId);
        v("renderer", renderer);
        v("materials", materials);
    }
};

}  // namespace UI::Windows::Tuning
