/*
 * Looks up a colour id in the car's configuration and writes that colour to materials found by
 * name and to the renderers' shared materials. Awake uses the colour from the current profile; the
 * tuning panel calls SetColor to preview others.
 */
#include "ui/windows/tuning/material_color_changer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "configs/car_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows::Tuning {

CD_REGISTER_COMPONENT(MaterialColorChanger);

void MaterialColorChanger::Awake() {
    if (autoApplyOnAwake) SetColor(::Game::GameData::CurrentProfile().CarStorage()[carId].ColorId());
}

void MaterialColorChanger::SetColor(int id) {
    auto data = Utils::Configs::ConfigLoader::Load<Configs::CarData>(carId);
    if (!data) throw std::runtime_error(fmt::format("car {} has no configuration to take a colour from", carId));
    const cd::Color& colour = data->GetColor(id);
    for (auto& name : materials)
        if (auto material = cd::Material::Find(name)) material->SetColor(colour);
    // Shared materials are changed in place, so other renderers that use the same material take
    // the colour too.
    for (auto& r : renderer)
        if (r && r->sharedMaterial()) r->sharedMaterial()->SetColor(colour);
}

}  // namespace UI::Windows::Tuning
