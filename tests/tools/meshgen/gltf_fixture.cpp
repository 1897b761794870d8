/*
 * Loads a glTF file into a flat list of triangles and checks it on the way. Read turns one
 * accessor into plain numbers after checking that its bytes exist; LoadGltf calls it for the
 * positions, normals and indices of each primitive. What the loader says goes to errors, and what
 * these checks find goes to problems, one line each. A primitive that cannot be used is skipped or
 * cut short and the rest are still read, so a test should look at problems before it relies on the
 * triangles.
 */
#include "gltf_fixture.h"

#include <fmt/format.h>

#include <cstring>

// The loader's own code lives in this test program only: the window links its own copy.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace cd::test {
namespace {

// The elements of an accessor as floats or indices, or why it cannot be read.
template <class Out>
std::string Read(const tinygltf::Model& model, int index, int components, std::vector<Out>& out) {
    // Each early return leaves out empty when the caller passes an empty vector, which LoadGltf
    // counts on after a failed read.
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) return "no such accessor";
    const auto& a = model.accessors[static_cast<size_t>(index)];
    if (a.bufferView < 0) return "an accessor without a buffer view";
    const auto& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    const auto& buffer = model.buffers[static_cast<size_t>(view.buffer)];
    size_t size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    // Interleaved data carries its own stride; otherwise elements are packed, so three floats take
    // 12 bytes.
    size_t stride = a.ByteStride(view) > 0 ? static_cast<size_t>(a.ByteStride(view)) : size * components;
    size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride. Four float normals at offset
    // 12 with stride 24 end at 12 + 72 + 12 = 96, which just fits a view of 96 bytes.
    if (a.count > 0 && start + stride * (a.count - 1) + size * components > view.byteOffset + view.byteLength)
        return "an accessor reaching past its buffer view";
    // Together with the check above this keeps every p below inside the buffer's data.
    if (view.byteOffset + view.byteLength > buffer.data.size()) return "a buffer view reaching past its buffer";
    out.clear();
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            const unsigned char* p = buffer.data.data() + start + stride * i + size * static_cast<size_t>(c);
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    // The bytes may lie at any alignment, so they are copied instead of read
                    // through a cast pointer.
                    std::memcpy(&f, p, 4);
                    out.push_back(static_cast<Out>(f));
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t v;
                    std::memcpy(&v, p, 2);
                    out.push_back(static_cast<Out>(v));
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    out.push_back(static_cast<Out>(v));
                    break;
                }
                // Reached at the first element, before anything is stored. An accessor with a
                // count of zero never gets here and reads as empty without an error.
                default:
                    return fmt::format("component type {}", a.componentType);
            }
        }
    return "";
}

}  // namespace

GltfFile LoadGltf(const std::filesystem::path& path) {
    GltfFile file;
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string warnings;
    file.loaded = loader.LoadASCIIFromFile(&model, &file.errors, &warnings, path.string());
    // Warnings join the errors even when the load succeeds, so loaded, not an empty errors, tells
    // whether there is a model.
    file.errors += warnings;
    if (!file.loaded) return file;
    // Noting a problem does not stop the load; the places that must stop do so with their own
    // continue or break.
    auto problem = [&](const std::string& what) { file.problems += what + "\n"; };
    if (model.asset.version != "2.0") problem("asset.version is " + model.asset.version);
    for (const auto& mesh : model.meshes)
        for (size_t p = 0; p < mesh.primitives.size(); ++p) {
            const auto& prim = mesh.primitives[p];
            std::string where = fmt::format("mesh {} primitive {}", mesh.name, p);
            if (prim.mode != TINYGLTF_MODE_TRIANGLES) problem(where + ": not triangles");
            if (prim.material < 0) problem(where + ": no material");
            auto pos = prim.attributes.find("POSITION");
            auto nor = prim.attributes.find("NORMAL");
            if (pos == prim.attributes.end() || nor == prim.attributes.end() || prim.indices < 0) {
                problem(where + ": POSITION, NORMAL and indices are needed");
                continue;
            }
            for (int a : {pos->second, nor->second}) {
                const auto& acc = model.accessors[static_cast<size_t>(a)];
                if (acc.type != TINYGLTF_TYPE_VEC3 || acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
                    problem(where + ": POSITION and NORMAL are float VEC3");
            }
            std::vector<float> ps, ns;
            std::vector<uint32_t> is;
            // All three reads run before the first message is noted, so one pass reports every
            // accessor that fails.
            for (std::string e :
                 {Read(model, pos->second, 3, ps), Read(model, nor->second, 3, ns), Read(model, prim.indices, 1, is)})
                if (!e.empty()) problem(where + ": " + e);
            // Also catches indices that could not be read, since they come back empty. Past this
            // point the normals can be indexed with the positions' offsets.
            if (ps.size() != ns.size() || is.size() % 3 != 0 || is.empty()) {
                problem(where + ": as many normals as positions, and whole triangles");
                continue;
            }
            const auto& pa = model.accessors[static_cast<size_t>(pos->second)];
            // Starts inside out, so the first position replaces both bounds.
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (size_t i = 0; i < ps.size(); i += 3) {
                glm::vec3 v(ps[i], ps[i + 1], ps[i + 2]);
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            // The file's doubles are narrowed to float and compared exactly, with no tolerance.
            // The sizes are tested first because the elements are read right after.
            if (pa.minValues.size() != 3 || pa.maxValues.size() != 3 ||
                glm::vec3(pa.minValues[0], pa.minValues[1], pa.minValues[2]) != lo ||
                glm::vec3(pa.maxValues[0], pa.maxValues[1], pa.maxValues[2]) != hi)
                problem(where + ": POSITION's min and max are not the positions' bounds");
            const auto* material = prim.material >= 0 ? &model.materials[static_cast<size_t>(prim.material)] : nullptr;
            bool glows =
                material && material->emissiveFactor.size() == 3 &&
                (material->emissiveFactor[0] > 0 || material->emissiveFactor[1] > 0 || material->emissiveFactor[2] > 0);
            size_t vertices = ps.size() / 3;
            int badNormals = 0, badWinding = 0;
            for (size_t i = 0; i < is.size(); i += 3) {
                // Must come before the corners are read, as the indices address ps and ns
                // directly. A bad one ends this primitive, but the triangles already added stay in
                // the file.
                if (is[i] >= vertices || is[i + 1] >= vertices || is[i + 2] >= vertices) {
                    problem(where + ": an index out of range");
                    break;
                }
                GltfTriangle t;
                for (int k = 0; k < 3; ++k) {
                    // Three floats per vertex: index 2 starts at float 6.
                    size_t v = is[i + static_cast<size_t>(k)] * 3;
                    t.corners[static_cast<size_t>(k)] = {ps[v], ps[v + 1], ps[v + 2]};
                }
                // The first corner's normal stands for the whole triangle; the other two are not
                // looked at.
                size_t n = is[i] * 3;
                t.normal = {ns[n], ns[n + 1], ns[n + 2]};
                if (std::abs(glm::length(t.normal) - 1.0f) > 1e-3f) ++badNormals;
                glm::vec3 wound = glm::cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]);
                // The cross product points to the side from which the corners run
                // counter-clockwise. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1): with that
                // normal the dot is 1, with two corners swapped it is -1. Below 0.5 means more
                // than 60 degrees apart. Slivers of almost no area are left out, as their
                // direction means nothing.
                if (glm::length(wound) > 1e-6f && glm::dot(glm::normalize(wound), t.normal) < 0.5f) ++badWinding;
                t.material = material ? material->name : "";
                if (material && material->pbrMetallicRoughness.baseColorFactor.size() == 4) {
                    const auto& c = material->pbrMetallicRoughness.baseColorFactor;
                    t.baseColor = {c[0], c[1], c[2], c[3]};
                }
                t.emissive = glows;
                file.triangles.push_back(t);
            }
            // Counted over the primitive and noted once, so a bad mesh does not add a line per
            // triangle.
            if (badNormals) problem(fmt::format("{}: {} normals are not of unit length", where, badNormals));
            if (badWinding) problem(fmt::format("{}: {} triangles wound against their normal", where, badWinding));
        }
    // A file that loads but yields nothing would otherwise pass any test that only loops over its
    // triangles.
    if (file.triangles.empty()) problem("no triangles");
    return file;
}

}  // namespace cd::test
