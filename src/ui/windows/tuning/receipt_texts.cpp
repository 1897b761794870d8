/*
 * Prices the tuning receipt and writes it to the labels. The levels come from Set or are written
 * straight into the fields by the panel, which then calls UpdateTexts. The cost methods use each
 * level as a position in the price lists of the car's configuration. The applied colour is read
 * from the current profile at each call, so a colour line costs nothing once that colour is
 * applied.
 */
#include "ui/windows/tuning/receipt_texts.h"

#include <fmt/format.h>

#include <stdexcept>

#include "configs/car_data.h"
#include "game/game_data.h"
#include "platform/device/culture.h"

namespace UI::Windows::Tuning {
namespace {

// The level is the position in the list: with prices 0, 500 and 900, level 2 costs 900, while
// levels 3 and -1 throw instead of giving a price.
int Price(const std::vector<int>& prices, int level, const char* kind, int car) {
    if (level < 0 || static_cast<size_t>(level) >= prices.size())
        throw std::out_of_range(fmt::format("car {} has no {} price for level {}", car, kind, level));
    return prices[static_cast<size_t>(level)];
}

// Throws for a car without configuration, so callers can use the result without a null check.
std::shared_ptr<const Configs::CarData> DataOf(int car) {
    auto data = ::Game::GameData::CurrentProfile().CarStorage()[car].CarData();
    if (!data) throw std::runtime_error(fmt::format("car {} has no configuration to price its tuning", car));
    return data;
}

}  // namespace

::Game::Car& ReceiptTexts::Car() const { return ::Game::GameData::CurrentProfile().CarStorage()[car]; }

bool ReceiptTexts::Empty() const {
    bool colour = ColorLvl >= 0 && ColorLvl != Car().ColorId();
    return !colour && EngineLvl == 0 && TransmissionLvl == 0 && ChassisLvl == 0;
}

int ReceiptTexts::ColorCost() const {
    // A negative colour stands for the one applied, as on the car record.
    if (ColorLvl < 0 || ColorLvl == Car().ColorId()) return 0;
    return Price(DataOf(car)->ColorPrices(), ColorLvl, "colour", car);
}

// Level 0, meaning no change, is looked up too: the list needs an entry at position 0, and its
// value counts towards the total.
int ReceiptTexts::EngineCost() const { return Price(DataOf(car)->EnginePrices(), EngineLvl, "engine", car); }

int ReceiptTexts::TransmissionCost() const {
    return Price(DataOf(car)->TransmissionPrices(), TransmissionLvl, "transmission", car);
}

int ReceiptTexts::ChassisCost() const { return Price(DataOf(car)->ChassisPrices(), ChassisLvl, "chassis", car); }

int ReceiptTexts::TotalCost() const { return ColorCost() + EngineCost() + TransmissionCost() + ChassisCost(); }

void ReceiptTexts::UpdateTexts() {
    const cd::Culture& culture = cd::Culture::Current();
    // Hands the cost back so that the sum grows as the lines are written; a line without a label
    // still counts.
    auto show = [&](const cd::Ref<cd::Text>& text, int cost) {
        if (text) text->SetText(culture.Format(static_cast<double>(cost), "N2"));
        return cost;
    };
    // The total is the sum of the lines shown, not a second look-up of every price.
    int sum = show(color, ColorCost());
    sum += show(engine, EngineCost());
    sum += show(transmission, TransmissionCost());
    sum += show(chassis, ChassisCost());
    show(total, sum);
}

void ReceiptTexts::Set(int newColor, int newEngine, int newTransmission, int newChassis) {
    ColorLvl = newColor;
    EngineLvl = newEngine;
    TransmissionLvl = newTransmission;
    ChassisLvl = newChassis;
    UpdateTexts();
}

}  // namespace UI::Windows::Tuning
