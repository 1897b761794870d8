#include "platform/render/bloom.h"

#include "platform/core/component_registry.h"

namespace cd {

CD_REGISTER_COMPONENT(Bloom);

// Out of line, so that any use of the type links this file and with it the registration.
Bloom::~Bloom() = default;

}  // namespace cd
