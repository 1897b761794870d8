#include "platform/ui/image.h"

#include "platform/core/component_registry.h"

namespace cd {

CD_REGISTER_COMPONENT(Image);

// Out of line, so that any use of the type links this file and with it the registration.
Image::~Image() = default;

}  // namespace cd
