/*
 * Provides the networked car list from the resources and turns a car id into a template path,
 * using the id as an index.
 */
#include "online/online_car_list.h"

#include <stdexcept>

#include "platform/core/resources.h"

namespace Game {

const OnlineCarList& OnlineCarList::Get() {
    auto list = cd::Resources::Load<OnlineCarList>(kResource);
    if (!list) throw cd::ResourceError("there is no OnlineCarList in the built-in resources");
    return *list;
}

std::string OnlineCarList::PathOf(int carId) const {
    // With three vehicles, ids 0 to 2 pass, while -1 and 3 throw.
    if (carId < 0 || static_cast<size_t>(carId) >= vehicles.size())
        throw std::out_of_range("OnlineCarList has no networked car for car id " + std::to_string(carId));
    return resourceFolder + vehicles[static_cast<size_t>(carId)];
}

}  // namespace Game
