#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/link.h"
#include "configs/car_upgrade_prices.h"
#include "configs/color_table.h"
#include "platform/render/color.h"
#include "utils/configs/i_config.h"

namespace Configs {

// One car of the game: what it costs, its paint and tuning tables and its models.
// `colorTable` and `carUpgradePrices` name the referenced assets; they are looked up when the car
// is loaded, so a name without an asset is a load error of this file.
class CarData : public Utils::Configs::IConfig {
public:
    static constexpr const char* kKind = "CarData";

    int id = 0;
    bool isAwailableFromStart = false;
    int carCollectablesCost = 0;
    int moneyCost = 0;
    int rewardsCost = 0;
    int defaultColorId = 0;
    std::string colorTable;
    std::string carUpgradePrices;
    Assets::Link GameTemplateLink;  // the model spawned in city scenes
    Assets::Link MenuTemplateLink;  // the model the garage shows

    int Id() const override { return id; }
    bool IsAwailableFromStart() const { return isAwailableFromStart; }
    int CarCollectablesCost() const { return carCollectablesCost; }
    int MoneyCost() const { return moneyCost; }
    int RewardsCost() const { return rewardsCost; }
    int DefaultColorId() const { return defaultColorId; }

    // The lists of the referenced CarUpgradePrices; empty when the car has none.
    const std::vector<int>& ColorPrices() const;
    const std::vector<int>& EnginePrices() const;
    const std::vector<int>& TransmissionPrices() const;
    const std::vector<int>& ChassisPrices() const;

    // colorTable.colors[id]; std::out_of_range outside the list or without a table.
    const cd::Color& GetColor(int id) const;

    const ColorTable* GetColorTable() const { return colorTable_.get(); }
    const CarUpgradePrices* GetUpgradePrices() const { return upgradePrices_.get(); }

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("isAwailableFromStart", isAwailableFromStart);
        v("carCollectablesCost", carCollectablesCost);
        v("moneyCost", moneyCost);
        v("rewardsCost", rewardsCost);
        v("defaultColorId", defaultColorId);
        v("colorTable", colorTable);
        v("carUpgradePrices", carUpgradePrices);
        v("GameTemplateLink", GameTemplateLink);
        v("MenuTemplateLink", MenuTemplateLink);
    }
    void OnAfterDeserialize();

private:
    std::shared_ptr<const ColorTable> colorTable_;
    std::shared_ptr<const CarUpgradePrices> upgradePrices_;
};

}  // namespace Configs
