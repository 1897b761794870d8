#include "platform/render/mesh_filter.h"

#include <fmt/format.h>

#include "platform/core/component_registry.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(MeshFilter);

// Out of line, so that any use of the type links this file and with it the registration.
MeshFilter::~MeshFilter() = default;

void MeshFilter::CheckRead() const {
    // A name is a resource name: no extension, no way out of the resources folder.
    if (meshName_.empty() || meshName_.front() == '/' || meshName_.find("..") != std::string::npos ||
        meshName_.find('\\') != std::string::npos)
        throw JsonError(fmt::format("MeshFilter on '{}': bad mesh name '{}'", gameObject()->name(), meshName_));
}

}  // namespace cd
