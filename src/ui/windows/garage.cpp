/*
 * Keeps one car on display and makes the rest of the window follow it. Awake builds a model per
 * car configuration and copies the thumbnails the scene does not supply; after that, changes of
 * car or mode go through ShowCar, which reads `index` and `isTuning` and redraws the unlock
 * offers, models, thumbnails, statistics and panels. The arrows only work out the next index, and
 * the tuning actions only switch the flag before calling it. Callers that change either value must
 * therefore finish with ShowCar, or the panels keep showing the old state.
 */
#include "ui/windows/garage.h"

#include <algorithm>

#include "ads/interstitial_timer.h"
#include "assets/loader.h"
#include "configs/car_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/instantiate.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "ui/windows/car_stats_panel.h"
#include "ui/windows/garage_selectable.h"
#include "ui/windows/garage_unlocks.h"
#include "ui/windows/ref_helpers.h"
#include "ui/windows/tuning/tuning.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Garage);
CD_REGISTER_ACTION(Garage, Run);
CD_REGISTER_ACTION(Garage, Cancel);
CD_REGISTER_ACTION(Garage, Tuning);
CD_REGISTER_ACTION(Garage, CancelTuning);
CD_REGISTER_ACTION(Garage, ShowNext);
CD_REGISTER_ACTION(Garage, ShowPrevious);

::Game::Car& Garage::car() const { return ::Game::GameData::CurrentProfile().CarStorage()[index]; }

void Garage::Awake() {
    Window::Awake();
    int i = 0;
    for (auto& data : Utils::Configs::ConfigLoader::LoadAll<Configs::CarData>()) {
        Assets::Loader::Load<cd::TemplateRef>(data->MenuTemplateLink, [&](const cd::TemplateRef* model) {
            AddModel(data->Id(), model);
            // With eight cars, places 0 to 2 use the scene's thumbnails and places 3 to 7 get
            // copies.
            if (i >= 3) AddThumbnail(i);
            ++i;
        });
    }
    if (left) left->onClick.Subscribe(this, [this] { ShowPrevious(); });
    if (right) right->onClick.Subscribe(this, [this] { ShowNext(); });
}

void Garage::AddModel(int carId, const cd::TemplateRef* model) {
    cd::GameObject* copy = nullptr;
    if (!model) {
        cd::Log::Errorf("car {} has no garage model in its MenuTemplateLink", carId);
    } else {
        try {
            copy = cd::Templates::Instantiate(model->name, spawnPoint.get());
        } catch (const std::exception& e) {
            // A failed instantiation leaves `copy` null, so this car is handled like one without a
            // model and the later cars keep their places.
            cd::Log::Errorf("car {}: the garage model could not be made: {}", carId, e.what());
        }
    }
    // The place in the list is the car id, so a car without a model keeps its place empty.
    cars.emplace_back(copy);
    if (!copy) return;
    copy->SetActive(false);
    // The car just added has place size - 1: with `index` 0 the first model gives 1 - 1 = 0 and
    // stays visible, the later ones stay hidden.
    if (static_cast<int>(cars.size()) - 1 == index) copy->SetActive(true);
}

void Garage::AddThumbnail(int carId) {
    GarageSelectable* first = selectables.empty() ? nullptr : selectables.front().get();
    if (!first) return;
    cd::GameObject* go = cd::Instantiate(*first->gameObject(), first->gameObject()->parent());
    auto* copy = go->GetComponent<GarageSelectable>();
    copy->SetCar(carId);
    selectables.emplace_back(copy);
    copy->UpdateGraphics(index);
    // This moves only the place in the strip; the order in `selectables` is unchanged.
    if (carId == 6) go->SetAsFirstSibling();
}

void Garage::OnShow() {
    // The garage opens on the profile's car in the browsing view: a tuning left open, with its
    // receipt for the car then on display, would apply to that car under another one's model.
    if (isTuning) {
        // Cleared before ShowCar below, which would otherwise bring the tuning panel back.
        isTuning = false;
        if (tuning) tuning->Show(tuning->car);  // empties the receipt, takes the preview back
    }
    // std::clamp needs an upper bound not below the lower one, so an empty list gives 0 instead of
    // -1. With eight cars a stored id of 12 shows car 7.
    int last = std::max(0, static_cast<int>(cars.size()) - 1);
    ShowCar(std::clamp(::Game::GameData::CurrentProfile().CurrentCarId(), 0, last));
}

void Garage::ShowCar(int nextIndex) {
    // Set first, because car() and the comparisons below read it.
    index = nextIndex;
    for (auto& unlocks : garageUnlocks)
        if (unlocks) unlocks->UpdateInfo(index);
    for (size_t i = 0; i < cars.size(); ++i) SetActive(cars[i], static_cast<int>(i) == index);
    for (auto& s : selectables)
        if (s) s->UpdateGraphics(index);
    if (carStatsPanel) carStatsPanel->UpdateInfo(nextIndex);
    SetActive(tuningPanel, isTuning);
    SetActive(selectPanel, !isTuning);
    if (isTuning) {
        SetActive(rewardedActivePanel, false);
        SetActive(activePanel, false);
        return;
    }
    ::Game::Car& shown = car();
    bool available = shown.IsAvailable();
    SetActive(lockedPanel, !available);
    // A purchase outranks a running rental: a bought car with an active timer gets activePanel, an
    // unbought one rewardedActivePanel, and a locked car neither.
    bool rented = available && shown.RewardsTimer().IsActive() && !shown.IsBought();
    SetActive(rewardedActivePanel, available && rented);
    SetActive(activePanel, available && !rented);
}

void Garage::ShowNext() {
    if (cars.empty()) return;
    // Wraps at the end: with eight cars, 7 + 1 reaches the size and goes to 0. The cast keeps the
    // comparison signed.
    ShowCar(index + 1 >= static_cast<int>(cars.size()) ? 0 : index + 1);
}

void Garage::ShowPrevious() {
    if (cars.empty()) return;
    // Wraps the other way: from 0 the step gives -1, which becomes size - 1, or 7 of eight cars.
    ShowCar(index - 1 < 0 ? static_cast<int>(cars.size()) - 1 : index - 1);
}

void Garage::Run() {
    ::Game::GameData::CurrentProfile().SetCurrentCarId(index);
    Window::ShowWindow(WindowType::ModeSelection);
    if (InterstitialTimer::Instance) InterstitialTimer::Instance->ShowInterstitialIfReady();
}

void Garage::Cancel() { Window::ShowWindow(WindowType::Map); }

void Garage::Tuning() {
    // The flag must be set before ShowCar, which chooses the panels by it.
    isTuning = true;
    ShowCar(index);
    if (tuning) tuning->Show(index);
}

void Garage::CancelTuning() {
    isTuning = false;
    ShowCar(index);
}

}  // namespace UI::Windows
