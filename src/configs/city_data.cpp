/*
 * Registers CityData as a config; its data is declared in the header.
 */
#include "configs/city_data.h"

#include "utils/configs/config_loader.h"

namespace Configs {
CD_REGISTER_CONFIG(CityData);
}
