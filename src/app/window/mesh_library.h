#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cd::app {

// One vertex of a drawn mesh: the glTF material's base colour times the vertex colour is baked
// into `color`, its emissive factor into `emissive`.
struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 color{1.0f};
    glm::vec3 emissive{0.0f};
};

// A glTF file flattened into one list of triangles in the file's own space (node transforms
// applied), as the window draws it under a scene object's transform.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    bool translucent = false;  // a material of the file has alpha below 1
    glm::vec3 min{0.0f}, max{0.0f};
    size_t triangles() const { return indices.size() / 3; }
};

// The meshes that scenes name (MeshFilter's "mesh": "meshes/car_body_3" is the resource
// meshes/car_body_3.gltf, or .glb), each read once and kept. A file that is missing or does not
// read as a mesh (a bad buffer, no triangles) is refused with one log line naming it; its objects
// are then not drawn, and the name is not tried again.
class MeshLibrary {
public:
    // The mesh of the name, or null when it was refused.
    const MeshData* Get(const std::string& name);
    // Reads one file; nothing, with the reason, when it does not make a mesh.
    static std::optional<MeshData> Load(const std::filesystem::path& file, std::string& why);
    // Makes the name stand for a mesh built in code (the benchmarks' stand-ins), as if read; a
    // name that already stands for one (or was refused) is left as it is.
    void Put(const std::string& name, MeshData mesh);
    size_t size() const { return meshes_.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<MeshData>> meshes_;
};

}  // namespace cd::app
