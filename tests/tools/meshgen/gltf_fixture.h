#pragma once

#include <array>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace cd::test {

// A glTF file as the tests look at it: every triangle of every primitive, node transforms aside
// (our files have none), with the name of its material and whether that glows.
struct GltfTriangle {
    std::array<glm::vec3, 3> corners;
    glm::vec3 normal;  // the first corner's NORMAL
    std::string material;
    glm::vec4 baseColor{1.0f};
    bool emissive = false;
};

struct GltfFile {
    bool loaded = false;
    std::string errors;    // what the loader said, empty when it said nothing
    std::string problems;  // what the checks below found, one line each
    std::vector<GltfTriangle> triangles;
};

// Loads with tinygltf and checks what the format asks of a mesh and what our renderer needs:
// glTF 2.0, triangles with POSITION and NORMAL (float VEC3) and indices in range, the positions'
// bounds as the accessor states them, unit normals that agree with each triangle's winding, a
// material on every primitive, and at least one triangle.
GltfFile LoadGltf(const std::filesystem::path& path);

}  // namespace cd::test
