/*
 * Drives the tuning panel from choice to payment. Show starts an unchanged receipt for a car,
 * AddToReceipt copies the current page or colour onto it, and Apply charges the total and writes
 * the result to the car's record. Until then the choices live only in currColor and the receipt,
 * and the model shows a preview. UpdateInfo redraws swatches and level labels after each change of
 * tab or colour. A reset and a completed Apply both go back through Show, which reads the record
 * afresh.
 */
#include "ui/windows/tuning/tuning.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_manager.h"
#include "platform/device/culture.h"
#include "platform/services/analytics.h"
#include "ui/windows/garage.h"
#include "ui/windows/shop/shop_pop_up.h"
#include "ui/windows/tuning/color_picker_button.h"
#include "ui/windows/tuning/material_color_changer.h"

namespace UI::Windows::Tuning {

CD_REGISTER_COMPONENT(Tuning);
CD_REGISTER_ACTION(Tuning, AddToReceipt);
CD_REGISTER_ACTION(Tuning, ResetReceipt);
CD_REGISTER_ACTION(Tuning, Apply);

using Localization::Localizator;

::Game::Car& Tuning::Car() const { return ::Game::GameData::CurrentProfile().CarStorage()[car]; }

void Tuning::Awake() {
    // Init selects the first tab before UpdateInfo is subscribed below, so this selection redraws
    // nothing; Show does the first redraw once the car is known.
    tabController.Init(this);
    if (resetButton) resetButton->onClick.Subscribe(this, [this] { ResetReceipt(); });
    if (addButton) addButton->onClick.Subscribe(this, [this] { AddToReceipt(); });
    // The garage the panel was opened in, as it stands now.
    if (cancelButton)
        if (cd::Ref<Garage> garage = cd::SceneManager::FindObjectOfType<Garage>())
            cancelButton->onClick.Subscribe(this, [garage] {
                // Tested again here because the reference was found at Awake and the click comes
                // later.
                if (garage) garage->CancelTuning();
            });
    if (applyButton) applyButton->onClick.Subscribe(this, [this] { Apply(); });
    tabController.onTabChanged.Subscribe(this, [this] { UpdateInfo(); });
}

void Tuning::Show(int id) {
    car = id;
    receiptTexts.car = id;
    // The applied colour stands for no change, since 0 is a colour id of its own; for the levels 0
    // does that job.
    receiptTexts.ColorLvl = Car().ColorId();
    receiptTexts.EngineLvl = receiptTexts.TransmissionLvl = receiptTexts.ChassisLvl = 0;
    receiptTexts.UpdateTexts();
    UpdateInfo();
    // Until this call currColor still holds the earlier choice. It repaints the model and redraws
    // with the applied colour selected.
    SelectColor(Car().ColorId());
}

void Tuning::SelectColor(int id) {
    // Only the model is painted; the record keeps its colour until Apply. Without a model the
    // colour is still selected.
    if (auto* model = cd::SceneManager::FindObjectOfType<MaterialColorChanger>()) model->SetColor(id);
    currColor = id;
    UpdateInfo();
}

void Tuning::UpdateInfo() {
    int tab = tabController.CurrentTab();
    ::Game::Car& record = Car();
    // Swatches are refreshed only while their tab is current; switching to it raises onTabChanged,
    // which brings them up to date.
    if (tab == kColor)
        for (size_t p = 0; p < colorPickerButtons.size(); ++p)
            if (auto& swatch = colorPickerButtons[p]) {
                int colour = static_cast<int>(p);
                swatch->Assign(car, colour, colour == currColor, colour == record.ColorId());
            }
    const cd::Culture& culture = cd::Culture::Current();
    std::string kind;
    int owned = 0;
    switch (tab) {
        case kEngine:
            kind = culture.ToLower(Localizator::GetString("Engine"));
            owned = record.EngineLevel();
            break;
        case kTransmission:
            kind = culture.ToLower(Localizator::GetString("Transmission"));
            owned = record.GearsLevel();
            break;
        case kChassis:
            kind = culture.ToLower(Localizator::GetString("Chassis"));
            owned = record.SuspensionLevel();
            break;
        default:
            break;
    }
    std::string level = Localizator::GetString("Level");
    for (size_t p = 0; p < levelTexts.size(); ++p) {
        cd::Text* label = levelTexts[p].get();
        if (!label) continue;
        int at = static_cast<int>(p);
        label->SetText(fmt::format("{} {} {}", level, at + 1, kind));
        // Levels count from 0 but are shown from 1: with level 1 owned, the labels numbered 1 and
        // 2 are green and number 3 is white. On the colour tab they are all white.
        bool green = tab != kColor && owned >= at;
        label->SetColor(green ? cd::colors::green : cd::colors::white);
    }
}

void Tuning::AddToReceipt() {
    int page = pageScroller ? pageScroller->currentPage() : 0;
    ::Game::Car& record = Car();
    switch (tabController.CurrentTab()) {
        case kEngine:
            // Only the level right after the owned one is accepted: with engine level 1, page 2
            // goes on the receipt, while pages 0, 1 and 3 leave it as it was.
            if (page == record.EngineLevel() + 1) receiptTexts.EngineLvl = page;
            break;
        case kTransmission:
            if (page == record.GearsLevel() + 1) receiptTexts.TransmissionLvl = page;
            break;
        case kChassis:
            if (page == record.SuspensionLevel() + 1) receiptTexts.ChassisLvl = page;
            break;
        case kColor:
            if (currColor != record.ColorId()) receiptTexts.ColorLvl = currColor;
            break;
        default:
            break;
    }
    receiptTexts.UpdateTexts();
}

void Tuning::ResetReceipt() { Show(car); }

void Tuning::Apply() {
    // A colour can cost nothing (the colour a car came in), so only a receipt without any change
    // is nothing to apply.
    if (receiptTexts.Empty()) {
        Show(car);
        return;
    }
    // Priced before the record is written, because ColorCost compares with the applied colour and
    // would return 0 after SetColorId. A missing price also throws here, before anything has
    // changed.
    int total = receiptTexts.TotalCost();
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    // Money equal to the total is enough. When it falls short, the receipt stays as it is and can
    // be applied later.
    if (profile.Money() < total) {
        Shop::ShopPopUp::Show();
        return;
    }
    cd::Analytics::CustomEvent(fmt::format("Car {}: ApplyTuning", car));
    ::Game::Car& record = Car();
    // A kind without a change has 0 on the receipt, so the maximum keeps the owned level: owned 2
    // and receipt 0 give 2.
    record.SetEngineLevel(std::max(record.EngineLevel(), receiptTexts.EngineLvl));
    record.SetGearsLevel(std::max(record.GearsLevel(), receiptTexts.TransmissionLvl));
    record.SetSuspensionLevel(std::max(record.SuspensionLevel(), receiptTexts.ChassisLvl));
    record.SetColorId(receiptTexts.ColorLvl < 0 ? record.ColorId() : receiptTexts.ColorLvl);
    // The upgrades first: the money's change event saves them with the payment.
    profile.SetMoney(profile.Money() - total);
    ::Game::GameData::Save();
    // The receipt now matches the new record, so a second Apply finds it empty and charges
    // nothing.
    Show(car);
}

}  // namespace UI::Windows::Tuning
