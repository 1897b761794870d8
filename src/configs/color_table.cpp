/*
 * Registers ColorTable as a config; its data is declared in the header.
 */
#include "configs/color_table.h"

#include "utils/configs/config_loader.h"

namespace Configs {
CD_REGISTER_CONFIG(ColorTable);
}
