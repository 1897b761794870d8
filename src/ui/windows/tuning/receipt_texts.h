#pragma once

#include "platform/ui/text.h"

namespace Game {
class Car;
}

namespace UI::Windows::Tuning {

// The tuning receipt: at most the next level of each kind and one new colour, each line's price
// and the total, in money with two decimals.
class ReceiptTexts {
public:
    int car = 0;  // the id of the car being tuned

    // Scene-configured.
    cd::Ref<cd::Text> color;
    cd::Ref<cd::Text> engine;
    cd::Ref<cd::Text> transmission;
    cd::Ref<cd::Text> chassis;
    cd::Ref<cd::Text> total;

    // The colour on the receipt: the car's applied colour when no colour change is on it.
    int ColorLvl = 0;
    // The level of each kind on the receipt; 0 for no change of that kind.
    int EngineLvl = 0;
    int TransmissionLvl = 0;
    int ChassisLvl = 0;

    ::Game::Car& Car() const;
    // Nothing but the applied colour and no level: applying it changes nothing.
    bool Empty() const;

    int ColorCost() const;
    int EngineCost() const;
    int TransmissionCost() const;
    int ChassisCost() const;
    int TotalCost() const;

    void UpdateTexts();
    void Set(int newColor, int newEngine, int newTransmission, int newChassis);

    template <class V>
    void Reflect(V& v) {
        v("color", color);
        v("engine", engine);
        v("transmission", transmission);
        v("chassis", chassis);
        v("total", total);
    }
};

}  // namespace UI::Windows::Tuning
