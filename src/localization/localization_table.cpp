/*
 * Registers the table type as a configuration and lists its tables, leaving the choice of language
 * to callers.
 */
#include "localization/localization_table.h"

#include "platform/core/resources.h"
#include "utils/configs/config_loader.h"

namespace Localization {

CD_REGISTER_CONFIG(LocalizationTable);

std::vector<std::shared_ptr<const LocalizationTable>> LocalizationTable::LoadAll() {
    return cd::Resources::LoadAll<LocalizationTable>();
}

}  // namespace Localization
