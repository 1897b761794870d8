/*
 * Registers CarUpgradePrices as a config; its data is declared in the header.
 */
#include "configs/car_upgrade_prices.h"

#include "utils/configs/config_loader.h"

namespace Configs {
CD_REGISTER_CONFIG(CarUpgradePrices);
}
