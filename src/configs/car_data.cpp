/*
 * Resolves the two asset names of a car into shared pointers at load time, so that the price and
 * colour getters work without any further lookup. Prices fall back to an empty list when no asset
 * is named, but asking for a colour without a table throws.
 */
#include "configs/car_data.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/core/resources.h"
#include "utils/configs/config_loader.h"

namespace Configs {

CD_REGISTER_CONFIG(CarData);

namespace {

template <class T>
std::shared_ptr<const T> Referenced(const std::string& name, const char* field) {
    // An empty name means the car has no such asset and is allowed; only a name that finds nothing
    // is an error.
    if (name.empty()) return nullptr;
    auto asset = cd::Resources::Load<T>(name);
    if (!asset) throw cd::JsonError(fmt::format("{}: no {} named '{}'", field, T::kKind, name));
    return asset;
}

// The getters return references, so the empty list must outlive the call.
const std::vector<int> kNoPrices;

}  // namespace

void CarData::OnAfterDeserialize() {
    colorTable_ = Referenced<ColorTable>(colorTable, "colorTable");
    upgradePrices_ = Referenced<CarUpgradePrices>(carUpgradePrices, "carUpgradePrices");
}

const std::vector<int>& CarData::ColorPrices() const { return upgradePrices_ ? upgradePrices_->color : kNoPrices; }
const std::vector<int>& CarData::EnginePrices() const { return upgradePrices_ ? upgradePrices_->engine : kNoPrices; }
const std::vector<int>& CarData::TransmissionPrices() const {
    return upgradePrices_ ? upgradePrices_->transmission : kNoPrices;
}
const std::vector<int>& CarData::ChassisPrices() const { return upgradePrices_ ? upgradePrices_->chassis : kNoPrices; }

const cd::Color& CarData::GetColor(int colorId) const {
    if (!colorTable_) throw std::out_of_range(fmt::format("car {} has no colour table", id));
    // With five colours, ids 0 to 4 pass, while -1 and 5 throw.
    if (colorId < 0 || static_cast<size_t>(colorId) >= colorTable_->colors.size())
        throw std::out_of_range(
            fmt::format("car {} has no colour {} (its table has {})", id, colorId, colorTable_->colors.size()));
    return colorTable_->colors[static_cast<size_t>(colorId)];
}

}  // namespace Configs
