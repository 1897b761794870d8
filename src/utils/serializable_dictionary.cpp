/*
 * Turns runtime type information into readable names for the dictionary's messages.
 */
#include "utils/serializable_dictionary.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Utils::detail {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    // The demangler allocates with malloc, hence free, which also accepts the null of a failure.
    std::free(name);
    return out;
}

std::string ShortTypeName(const std::type_info& type) {
    std::string name = TypeName(type);
    // Arguments go first because they may hold "::" themselves: "A::B<C::D>" becomes "A::B", then
    // "B".
    auto lt = name.find('<');
    if (lt != std::string::npos) name.resize(lt);
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace Utils::detail
