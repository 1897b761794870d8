/*
 * Reads glTF files into single flat meshes and keeps them by name. Get looks in the cache, then
 * finds the file and hands it to Load, which walks the node tree; AddNode accumulates the
 * transforms and AddPrimitive appends each primitive's vertices, already in model space, to the
 * one MeshData. File contents are checked before use: each reader returns false with a reason in
 * `why`, which travels up unchanged until Get logs it. A mesh that fails halfway is dropped whole,
 * so callers see a complete mesh or null.
 */
#include "app/window/mesh_library.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace cd::app {
namespace {

// Images are not drawn: the look is in the materials' factors and the vertex colours.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True tells the loader the image was dealt with; false would fail the whole file.
    return true;
}

// A node has either a matrix or separate parts. The parts combine as translation * rotation *
// scale, so a point is scaled first and moved last; a missing part counts as identity.
glm::mat4 NodeMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        // glTF and glm both store matrices column by column, so the values copy over in order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(node.matrix[i]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (node.translation.size() == 3)
        m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first.
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3) m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// Reads an accessor as floats (normalised integers scaled to 0..1), `width` values per element;
// false when it does not fit its buffer.
bool ReadFloats(const tinygltf::Model& model, int index, int width, std::vector<float>& out, std::string& why) {
    // The comma expression, used for errors throughout, stores the reason and then returns false.
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) return why = "an accessor is missing", false;
    const auto& a = model.accessors[index];
    int comps = tinygltf::GetNumComponentsInType(a.type);
    // Colours (width 4) may come with three components, the alpha then staying at 1. For other
    // widths the accessor needs at least `width` components, and extra ones are skipped.
    if (comps < width - (width == 4 ? 1 : 0) || comps > 4) return why = "an accessor has the wrong type", false;
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size()))
        return why = "an accessor has no buffer view", false;
    const auto& view = model.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
        return why = "a buffer view has no buffer", false;
    const auto& buffer = model.buffers[view.buffer].data;
    int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    if (size <= 0) return why = "an accessor has an unknown component type", false;
    size_t element = static_cast<size_t>(size) * comps;
    // A stride of 0 means the elements are packed one after another.
    size_t stride = view.byteStride ? view.byteStride : element;
    size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride. Three positions of 12 bytes at
    // a stride of 16 end at 2 * 16 + 12 = 44. The range must fit both the view and the buffer, and
    // a count of 0 is let through first because count - 1 would wrap around.
    if (a.count > 0 && (start + stride * (a.count - 1) + element > buffer.size() ||
                        a.byteOffset + stride * (a.count - 1) + element > view.byteLength))
        return why = "an accessor reaches past the end of its buffer", false;
    out.assign(a.count * width, width == 4 ? 1.0f : 0.0f);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = buffer.data() + start + stride * i;
        for (int c = 0; c < std::min(comps, width); ++c) {
            float v = 0.0f;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&v, p + c * 4, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // Colours are scaled to 0 .. 1 even when the file does not flag them as
                    // normalised: 51 becomes 51 / 255 = 0.2. Other integer values keep their size
                    // unless flagged.
                    v = p[c] / (a.normalized || width == 4 ? 255.0f : 1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    // Copied byte by byte, since the offsets in a file do not guarantee alignment
                    // for a direct read.
                    std::memcpy(&u, p + c * 2, 2);
                    v = u / (a.normalized || width == 4 ? 65535.0f : 1.0f);
                    break;
                }
                default:
                    return why = "an accessor has a component type meshes do not use", false;
            }
            out[i * width + c] = v;
        }
    }
    return true;
}

// The caller must have checked that `index` is a valid accessor. Indices of one, two or four bytes
// are all widened to 32 bits; whether they point at existing vertices is checked in AddPrimitive,
// which knows the count.
bool ReadIndices(const tinygltf::Model& model, int index, std::vector<uint32_t>& out, std::string& why) {
    const auto& a = model.accessors[index];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size()))
        return why = "the indices have no buffer view", false;
    const auto& view = model.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
        return why = "a buffer view has no buffer", false;
    const auto& buffer = model.buffers[view.buffer].data;
    int size = tinygltf::GetComponentSizeInBytes(a.componentType);
    if (size != 1 && size != 2 && size != 4) return why = "the indices have an unknown type", false;
    size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(size);
    size_t start = view.byteOffset + a.byteOffset;
    if (a.count > 0 && (start + stride * (a.count - 1) + size > buffer.size() ||
                        a.byteOffset + stride * (a.count - 1) + size > view.byteLength))
        return why = "the indices reach past the end of their buffer", false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = buffer.data() + start + stride * i;
        uint32_t v = 0;
        if (size == 1) v = *p;
        if (size == 2) {
            uint16_t u;
            std::memcpy(&u, p, 2);
            v = u;
        }
        if (size == 4) std::memcpy(&v, p, 4);
        out[i] = v;
    }
    return true;
}

bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const glm::mat4& m, MeshData& mesh,
                  std::string& why) {
    // A negative mode means the file gave none, and glTF's default is triangles.
    int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES) return true;  // points and lines are not drawn
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) return why = "a primitive has no POSITION", false;
    std::vector<float> p, n, c;
    if (!ReadFloats(model, pos->second, 3, p, why)) return false;
    size_t count = p.size() / 3;
    if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
        if (!ReadFloats(model, it->second, 3, n, why)) return false;
        // Normals and colours are read below with the position's index, so the counts must match
        // exactly.
        if (n.size() / 3 != count) return why = "NORMAL and POSITION differ in count", false;
    }
    if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
        if (!ReadFloats(model, it->second, 4, c, why)) return false;
        if (c.size() / 4 != count) return why = "COLOR_0 and POSITION differ in count", false;
    }
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
        if (prim.indices >= static_cast<int>(model.accessors.size())) return why = "the indices are missing", false;
        if (!ReadIndices(model, prim.indices, idx, why)) return false;
    } else {
        // Without indices the vertices form triangles in file order: 0 1 2, 3 4 5 and so on.
        idx.resize(count);
        for (size_t i = 0; i < count; ++i) idx[i] = static_cast<uint32_t>(i);
    }
    // Drops an incomplete last triangle: 8 indices become 8 / 3 * 3 = 6.
    idx.resize(idx.size() / 3 * 3);
    // Has to come before the indices are used below, both for flat normals and in the finished
    // mesh.
    for (uint32_t i : idx)
        if (i >= count) return why = "an index points past the vertices", false;
    // A primitive without a valid material is opaque white and does not glow, so its vertex
    // colours show unchanged.
    glm::vec4 base(1.0f);
    glm::vec3 emissive(0.0f);
    if (prim.material >= 0 && prim.material < static_cast<int>(model.materials.size())) {
        const auto& mat = model.materials[prim.material];
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) base = glm::vec4(f[0], f[1], f[2], f[3]);
        if (mat.emissiveFactor.size() == 3)
            emissive = glm::vec3(mat.emissiveFactor[0], mat.emissiveFactor[1], mat.emissiveFactor[2]);
        // The flag covers the whole mesh: one translucent primitive, or one vertex with alpha
        // below 1 further down, is enough to set it.
        if (base.a < 1.0f || mat.alphaMode == "BLEND") mesh.translucent = true;
    }
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling.
    // With x doubled, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised, where the
    // plain matrix would give (2, 1, 0).
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    // Where this primitive's vertices begin in the shared array. Its own indices count from 0, so
    // each is shifted by this: with 24 vertices already there, index 2 means vertex 26.
    uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t i = 0; i < count; ++i) {
        MeshVertex v;
        v.position = glm::vec3(m * glm::vec4(p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 1.0f));
        if (!n.empty()) {
            glm::vec3 nn = normalMatrix * glm::vec3(n[i * 3], n[i * 3 + 1], n[i * 3 + 2]);
            float len = glm::length(nn);
            // A normal of almost no length cannot be normalised without dividing by about zero, so
            // it points up instead.
            v.normal = len > 1e-6f ? nn / len : glm::vec3(0, 1, 0);
        }
        v.color = base;
        if (!c.empty()) v.color *= glm::vec4(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]);
        if (v.color.a < 1.0f) mesh.translucent = true;
        v.emissive = emissive;
        mesh.vertices.push_back(v);
    }
    // Without normals, each triangle's own (flat shading for a low-poly model).
    if (n.empty()) {
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            glm::vec3 a = mesh.vertices[first + idx[t]].position, b = mesh.vertices[first + idx[t + 1]].position,
                      d = mesh.vertices[first + idx[t + 2]].position;
            // Taken from the transformed positions, so no normal matrix is needed. Triangles with
            // no area are passed over, as their cross product has no direction, and a vertex
            // shared by several triangles keeps the normal of the last one written.
            glm::vec3 nn = glm::cross(b - a, d - a);
            if (glm::length(nn) > 1e-9f)
                for (int k = 0; k < 3; ++k) mesh.vertices[first + idx[t + k]].normal = glm::normalize(nn);
        }
    }
    for (uint32_t i : idx) mesh.indices.push_back(first + i);
    return true;
}

// Adds a node's mesh and then its children, depth first. The node's own matrix is applied before
// its parent's, hence parent * local. A mesh used by several nodes is appended once for each, with
// that node's transform.
bool AddNode(const tinygltf::Model& model, int index, const glm::mat4& parent, MeshData& mesh, std::string& why,
             int depth) {
    if (index < 0 || index >= static_cast<int>(model.nodes.size())) return why = "a node is missing", false;
    // The roots start at depth 0. A node that is its own descendant would recurse without end, and
    // this limit turns that into an error.
    if (depth > 64) return why = "the nodes nest too deep (a loop?)", false;
    const auto& node = model.nodes[index];
    glm::mat4 m = parent * NodeMatrix(node);
    if (node.mesh >= 0) {
        if (node.mesh >= static_cast<int>(model.meshes.size())) return why = "a node's mesh is missing", false;
        for (const auto& prim : model.meshes[node.mesh].primitives)
            if (!AddPrimitive(model, prim, m, mesh, why)) return false;
    }
    for (int child : node.children)
        if (!AddNode(model, child, m, mesh, why, depth + 1)) return false;
    return true;
}

}  // namespace

std::optional<MeshData> MeshLibrary::Load(const std::filesystem::path& file, std::string& why) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(SkipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // Only the exact extension .glb is read as binary; other files are parsed as JSON text.
    bool ok = file.extension() == ".glb" ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                                         : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    if (!ok) {
        // The loader's message may span several lines; it is trimmed and joined so that it fits in
        // one log line.
        why = err.empty() ? "it does not read as glTF" : err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        for (char& ch : why)
            if (ch == '\n') ch = ' ';
        return std::nullopt;
    }
    MeshData mesh;
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        // The file's default scene if it names a valid one, otherwise the first.
        int s = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                    ? model.defaultScene
                    : 0;
        roots = model.scenes[s].nodes;
    } else {
        // No scene: every node that is nobody's child.
        std::vector<bool> child(model.nodes.size());
        // Child indices are checked here because AddNode has not seen them yet. If the nodes only
        // form loops, no root remains and the file ends as having no triangles.
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && c < static_cast<int>(child.size())) child[c] = true;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (!child[i]) roots.push_back(static_cast<int>(i));
    }
    for (int r : roots)
        if (!AddNode(model, r, glm::mat4(1.0f), mesh, why, 0)) return std::nullopt;
    // Also protects the next step: each index was checked against the vertices, so a mesh with a
    // triangle has a vertex 0 to start the bounds from.
    if (mesh.triangles() == 0) {
        why = "it has no triangles";
        return std::nullopt;
    }
    // Starts from a real vertex rather than from zero, so a model lying away from the origin gets
    // a box that does not reach back to it. Vertices that no triangle uses count as well.
    mesh.min = mesh.max = mesh.vertices[0].position;
    for (const auto& v : mesh.vertices) {
        mesh.min = glm::min(mesh.min, v.position);
        mesh.max = glm::max(mesh.max, v.position);
    }
    return mesh;
}

void MeshLibrary::Put(const std::string& name, MeshData mesh) {
    // A name keeps the mesh it has: what was drawn from it may still hold it.
    meshes_.try_emplace(name, std::make_unique<MeshData>(std::move(mesh)));
}

// The library owns the result; the mesh is held by pointer, so its address stays the same as the
// map grows. Null means that the mesh could not be loaded.
const MeshData* MeshLibrary::Get(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second.get();
    std::unique_ptr<MeshData> loaded;
    // The text form is preferred when both files exist.
    auto file = Resources::Find(name, ".gltf");
    if (!file) file = Resources::Find(name, ".glb");
    std::string why;
    if (!file) {
        Log::Errorf("mesh {}.gltf: the file is missing; objects with it are not drawn", name);
    } else if (auto mesh = Load(*file, why)) {
        loaded = std::make_unique<MeshData>(std::move(*mesh));
    } else {
        Log::Errorf("mesh {}: {}; objects with it are not drawn", file->string(), why);
    }
    // A failure is stored too, as null, so a broken or missing file is searched for and logged
    // once rather than on each call. Put does not replace such an entry, since the name is already
    // taken.
    return meshes_.emplace(name, std::move(loaded)).first->second.get();
}

}  // namespace cd::app
