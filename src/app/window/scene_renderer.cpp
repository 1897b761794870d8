/*
 * Draws the 3D scene with OpenGL in two calls a frame. Prepare walks the object tree into items_
 * and blobs_ and returns a hash of what it found; Draw then paints from those lists, so it needs a
 * Prepare before it. Items that have stood still are merged into world-space batches_, rebuilt
 * when staticPrint_ differs from builtPrint_; the others are grouped by mesh and material and
 * drawn instanced. Draw goes through shadow map, opaque, translucent and then bloom. DrawOver
 * refills the same lists with one object's tree and paints it over the finished picture, so
 * Prepare must run again before the next Draw.
 */
#include "app/window/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/bloom.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace cd::app {
namespace {

// The sun stands high in the south-west, a little warm; the sky's light fills the shade.
const glm::vec3 kSun = glm::normalize(glm::vec3(0.45f, -0.8f, 0.35f));
// Added to kAmbient for a surface that faces the sun squarely: 0.78 + 0.42 = 1.20 in red, so a
// white wall in full sun clips to white, while one turned away or in shadow keeps 0.42.
constexpr glm::vec3 kSunColor{0.78f, 0.74f, 0.66f};
constexpr glm::vec3 kAmbient{0.42f, 0.45f, 0.52f};
// Both the clear colour and the fog colour. They have to match, or geometry at the end of the draw
// distance would stand out against the sky instead of fading into it.
constexpr glm::vec4 kSky{0.62f, 0.74f, 0.86f, 1.0f};
// The ground beyond the city, a little below its own ground so the two never fight.
constexpr glm::vec4 kFarGround{0.50f, 0.58f, 0.45f, 1.0f};
constexpr float kFarGroundDrop = 0.12f;
// Cars that have no model of their own yet are drawn as their box.
constexpr glm::vec4 kPlayerBox{0.15f, 0.50f, 1.00f, 1.0f};
constexpr glm::vec4 kCarBox{0.78f, 0.76f, 0.70f, 1.0f};
// Frames an object must stand still before it joins the batches of unmoving geometry.
constexpr int kSettleFrames = 30;

// The attribute locations are a contract with Upload: 0 to 3 come from MeshVertex, and the matrix
// takes 4 to 7, one column each, advancing once an instance. Batches already lie in world space
// and come with an identity matrix.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in vec3 emissive;
layout(location = 4) in mat4 model;
uniform mat4 viewProjection;
uniform mat4 lightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmissive;
out vec4 vLight;
void main() {
    vec4 w = model * vec4(position, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(model) * normal;
    vColor = color;
    vEmissive = emissive;
    vLight = lightViewProjection * w;
    gl_Position = viewProjection * w;
}
)";

// The alpha written has two meanings. Opaque drawing stores 1 minus the fog there, which
// kBrightFragment reads as the share that may glow; with blended at 1 it is the ordinary opacity.
// Points outside the shadow map count as lit, and emissive light is added after the sun and the
// shadow, so it shows in the dark but still fades with the fog.
constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmissive;
in vec4 vLight;
uniform vec4 tint;
uniform vec3 sunDirection;
uniform vec3 sunColor;
uniform vec3 ambientColor;
uniform vec3 eye;
uniform vec3 fogColor;
uniform float fogStart;
uniform float fogEnd;
uniform int useShadow;
uniform int blended;
uniform float shadowTexel;
uniform sampler2DShadow shadowMap;
out vec4 fragColor;
float Shadow() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // Four taps half a texel apart, each filtered over its 2x2 texels by the comparison sampler,
    // soften the edge at a software renderer's price; the depth pass's polygon offset keeps lit
    // faces lit.
    float s = 0.0;
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2)
            s += texture(shadowMap, vec3(p.xy + vec2(float(i), float(j)) * 0.5 * shadowTexel, p.z - 0.0002));
    return s * 0.25;
}
void main() {
    vec4 base = vColor * tint;
    vec3 n = normalize(vNormal);
    // Lit from the side the eye sees, whichever way the triangle winds.
    if (dot(n, eye - vWorld) < 0.0) n = -n;
    float lit = max(dot(n, -sunDirection), 0.0);
    if (useShadow == 1 && lit > 0.0) lit *= Shadow();
    vec3 c = base.rgb * (ambientColor + sunColor * lit) + vEmissive;
    float f = clamp((length(vWorld - eye) - fogStart) / max(fogEnd - fogStart, 0.001), 0.0, 1.0);
    // Opaque surfaces keep in alpha how much of them may glow: the sky and the fog do not.
    fragColor = vec4(mix(c, fogColor, f), blended == 1 ? base.a : 1.0 - f);
}
)";

// Reads position and matrix from the same locations as the lit shader, so the same vertex arrays
// serve both passes.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 4) in mat4 model;
uniform mat4 lightViewProjection;
void main() {
    gl_Position = lightViewProjection * model * vec4(position, 1.0);
}
)";

// The shadow target has no colour buffer, so this output goes nowhere; only the depth is kept.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Each blob is a flat square in the ground plane: xyz is its centre in the world and w its
// half-width. vAt runs from -1 to 1 across it for the round falloff in the fragment shader.
constexpr const char* kBlobVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 4) in vec4 blob;
uniform mat4 viewProjection;
out vec2 vAt;
out vec3 vWorld;
void main() {
    vAt = position.xz;
    vWorld = blob.xyz + vec3(position.x * blob.w, 0.0, position.z * blob.w);
    gl_Position = viewProjection * vec4(vWorld, 1.0);
}
)";

// r is the squared distance from the centre. The blob stays at its full 0.55 darkness until r =
// 0.35, about 0.59 of the radius, and is gone at r = 1, so the corners of the square never show.
// It also thins steadily with distance, to nothing at fogEnd.
constexpr const char* kBlobFragment = R"(
in vec2 vAt;
in vec3 vWorld;
uniform vec3 eye;
uniform float fogEnd;
out vec4 fragColor;
void main() {
    float r = dot(vAt, vAt);
    float a = 0.55 * (1.0 - smoothstep(0.35, 1.0, r));
    a *= 1.0 - clamp(length(vWorld - eye) / fogEnd, 0.0, 1.0);
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// One triangle that covers the whole screen, made from the vertex number alone: 0, 1 and 2 give p
// = (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3). It reads no attributes, so
// it is drawn with emptyVao_ bound.
constexpr const char* kPostVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The alpha factor removes sky and fog before brightness is measured. With a threshold of 0.8, a
// pixel of luma 0.9 gives over = 0.5 and passes on a quarter of its colour; at 0.8 or below it
// passes nothing.
constexpr const char* kBrightFragment = R"(
in vec2 vUv;
uniform sampler2D image;
uniform float threshold;
out vec4 fragColor;
void main() {
    // What is brighter than the threshold glows, more the brighter it is; a soft knee keeps the
    // sky and a lit wall from glowing like a lamp.
    vec4 t = texture(image, vUv);
    vec3 c = t.rgb * t.a;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float over = clamp((luma - threshold) / max(1.0 - threshold, 0.001), 0.0, 1.0);
    fragColor = vec4(c * over * over, 1.0);
}
)";

// A Gaussian along one axis, set by step. Sampling between texels lets the linear filter weigh two
// at once, so five fetches do the work of nine. The weights add up to 1 (0.227027 + 2 * 0.316216 +
// 2 * 0.070270), so repeated passes neither brighten nor darken the glow.
constexpr const char* kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D image;
uniform vec2 step;
out vec4 fragColor;
void main() {
    vec3 c = texture(image, vUv).rgb * 0.227027;
    c += (texture(image, vUv + step * 1.384615).rgb + texture(image, vUv - step * 1.384615).rgb) * 0.316216;
    c += (texture(image, vUv + step * 3.230769).rgb + texture(image, vUv - step * 3.230769).rgb) * 0.070270;
    fragColor = vec4(c, 1.0);
}
)";

constexpr const char* kComposeFragment = R"(
in vec2 vUv;
uniform sampler2D scene;
uniform sampler2D glow;
uniform float intensity;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(scene, vUv).rgb + texture(glow, vUv).rgb * intensity, 1.0);
}
)";

void SetMatrix(GLint at, const glm::mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m)); }

// FNV-1a, for telling whether the unmoving geometry changed.
void Mix(uint64_t& h, const void* data, size_t n) {
    // Goes byte by byte, which is cheap enough for the few pointers Gather feeds it; Prepare has a
    // faster word-wise version for its larger data.
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

}  // namespace

// A cube of edge 1 about the origin, so a matrix that scales by a size gives a box of exactly that
// size. Each face has four vertices of its own, 24 in all, because a corner shared between faces
// could not carry three different normals.
MeshData SceneRenderer::UnitBox() {
    MeshData m;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // u and v span the face and n pushes it out. For n = (1,0,0), u is (0,1,0) and v is
        // (0,0,1), so the corner (-1,-1) becomes (0.5, -0.5, -0.5).
        glm::vec3 v = glm::cross(n, u);
        auto first = static_cast<uint32_t>(m.vertices.size());
        for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            MeshVertex vert;
            vert.position = (n + u * c.x + v * c.y) * 0.5f;
            vert.normal = n;
            m.vertices.push_back(vert);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(first + i);
    }
    m.min = glm::vec3(-0.5f);
    m.max = glm::vec3(0.5f);
    return m;
}

namespace {

// A flat square at y = 0 reaching from -1 to 1 on x and z, so a uniform scale of s makes it 2s
// wide. It serves as the far ground and, in white, as the shape under the blobs.
MeshData Square(const glm::vec4& color) {
    MeshData m;
    for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        MeshVertex v;
        v.position = {c.x, 0.0f, c.y};
        v.color = color;
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    m.min = {-1, 0, -1};
    m.max = {1, 0, 1};
    return m;
}

}  // namespace

// The fields are shadow map size, multisampling, draw distance and bloom. Level 0 turns off
// shadows, multisampling and bloom, which lets Draw paint straight to the window. Any level other
// than 0 and 1, negative ones included, gets the highest settings. EnsureTargets may still lower
// the sample count to what the driver allows.
RenderQuality RenderQuality::ForLevel(int level) {
    switch (level) {
        case 0:
            return {0, 0, 180.0f, false};
        case 1:
            return {1024, 2, 320.0f, true};
        default:
            return {2048, 4, 600.0f, true};
    }
}

// The direction in which the light travels, downwards; the way towards the sun is its negative, as
// the lit shader uses it.
glm::vec3 SceneRenderer::SunDirection() { return kSun; }
glm::vec4 SceneRenderer::SkyColor() { return kSky; }

// Needs a current GL context. instances_ has to exist before the first Upload, since each vertex
// array records that buffer as the source of its matrix columns.
SceneRenderer::SceneRenderer(MeshLibrary& meshes) : meshes_(meshes) {
    lit_.Build("lit", kLitVertex, kLitFragment);
    depth_.Build("shadow", kDepthVertex, kDepthFragment);
    blob_.Build("blob", kBlobVertex, kBlobFragment);
    bright_.Build("bloom bright", kPostVertex, kBrightFragment);
    blur_.Build("bloom blur", kPostVertex, kBlurFragment);
    compose_.Build("compose", kPostVertex, kComposeFragment);
    glGenBuffers(1, &instances_);
    glGenVertexArrays(1, &emptyVao_);
    // Static because Upload caches by address: the keys in gpu_ must go on pointing at these very
    // meshes and never be reused for others.
    static const MeshData box = UnitBox(), far = Square(kFarGround), quad = Square(glm::vec4(1.0f));
    box_ = *Upload(&box);
    ground_ = *Upload(&far);
    quad_ = *Upload(&quad);
}

// Needs the GL context still current. The cache and the batches own separate buffers, so both are
// freed; box_, ground_ and quad_ are copies of handles held in gpu_ and must not be freed a second
// time.
SceneRenderer::~SceneRenderer() {
    auto free = [](GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    };
    for (auto& [k, m] : gpu_) free(m);
    for (auto& b : batches_) free(b.mesh);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (Target* t : {&shadow_, &scene_, &resolved_, &bloomA_, &bloomB_}) FreeTarget(*t);
}

// Puts a mesh on the GPU once and finds it by its address afterwards. A mesh whose contents change
// at the same address keeps its old buffers, so a mesh that is to be reused or destroyed has to be
// taken out of gpu_, as RebuildStatic does.
const SceneRenderer::GpuMesh* SceneRenderer::Upload(const MeshData* mesh) {
    auto it = gpu_.find(mesh);
    if (it != gpu_.end()) return &it->second;
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    auto attribute = [](GLuint at, int n, size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 4, offsetof(MeshVertex, color));
    attribute(3, 3, offsetof(MeshVertex, emissive));
    // Per instance: the model matrix, four columns.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // A mat4 attribute takes four locations of one vec4 each. The divisor of 1 moves to the next
    // matrix once an instance rather than once a vertex.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * c));
        glVertexAttribDivisor(4 + c, 1);
    }
    // Unbound before anything else binds an index buffer, as that binding is part of the vertex
    // array's state and would be overwritten.
    glBindVertexArray(0);
    g.indices = static_cast<GLsizei>(mesh->indices.size());
    g.translucent = mesh->translucent;
    // Centre and half-diagonal of the bounds give the sphere BuildGroups culls with, so min and
    // max must be right before a mesh is uploaded.
    g.centre = (mesh->min + mesh->max) * 0.5f;
    g.radius = glm::length(mesh->max - mesh->min) * 0.5f;
    return &gpu_.emplace(mesh, g).first->second;
}

// The colour is copied for the translucency test in BuildGroups and is white without a material.
// With a material, the drawing code asks it for its colour again, so a recoloured material needs
// no rebuilt batch.
void SceneRenderer::AddItem(const MeshRenderer& r, const MeshData* mesh, const glm::mat4& model, bool moving) {
    const Material* material = r.sharedMaterial().get();
    items_.push_back({&r, mesh, material, material ? material->color() : glm::vec4(1.0f), model, moving});
}

// Sorts a component by dynamic_cast the first time its type appears and keeps the answer under the
// address of its type object. Walk relies on the result for its static_casts, so a role may only
// be given to a type that passed the matching cast.
SceneRenderer::Role SceneRenderer::RoleOf(const Component& c) {
    // Looked up once a type: the walk meets every component of every object each frame.
    auto it = roles_.find(&c.type());
    if (it != roles_.end()) return it->second;
    Role role = Role::None;
    if (dynamic_cast<const MeshRenderer*>(&c))
        role = Role::Renderer;
    else if (dynamic_cast<const MeshFilter*>(&c))
        role = Role::Filter;
    else if (dynamic_cast<const Collider*>(&c))
        role = Role::Collider;
    else if (dynamic_cast<const VehicleCar*>(&c))
        role = Role::Car;
    else if (dynamic_cast<const Rigidbody*>(&c))
        role = Role::Body;
    roles_.emplace(&c.type(), role);
    return role;
}

// Collects what one object draws, then goes on to its children. An inactive object or one about to
// be destroyed ends the walk for its whole subtree, and disabled components count as absent.
// underBody passes down: everything at or below a rigidbody or a car is marked moving and stays
// out of the batches, even while it stands still.
void SceneRenderer::Walk(const GameObject& go, bool underBody, bool underVehicle) {
    if (go.destroyRequested() || !go.activeInHierarchy()) return;
    const Transform* t = go.transform();
    const MeshRenderer* renderer = nullptr;
    const MeshFilter* filter = nullptr;
    const Collider* collider = nullptr;
    const VehicleCar* car = nullptr;
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        const Component* p = c.get();
        switch (RoleOf(*p)) {
            case Role::Renderer:
                renderer = static_cast<const MeshRenderer*>(p);
                break;
            case Role::Filter:
                filter = static_cast<const MeshFilter*>(p);
                break;
            case Role::Collider:
                // The first enabled collider gives the box; for renderer and filter the last one
                // met is used.
                if (!collider) collider = static_cast<const Collider*>(p);
                break;
            case Role::Car:
                car = static_cast<const VehicleCar*>(p);
                break;
            case Role::Body:
                underBody = true;
                break;
            case Role::None:
                break;
        }
    }
    if (car) underBody = true;
    // The common case of an object that draws nothing itself: its world matrix is not even
    // computed.
    if (!renderer && !car) {
        for (size_t i = 0; i < go.children().size(); ++i) Walk(*go.children()[i], underBody, underVehicle || car);
        return;
    }
    glm::mat4 world = t->localToWorld();
    // The matrix that stretches the unit box over a collider. A sphere becomes a cube as wide as
    // its diameter; another kind of collider, or none at all, leaves the object's own transform.
    auto colliderBox = [&](const Collider* c) {
        glm::mat4 m = world;
        if (auto* box = dynamic_cast<const BoxCollider*>(c))
            return glm::scale(glm::translate(m, box->center()), box->size());
        if (auto* sphere = dynamic_cast<const SphereCollider*>(c))
            return glm::scale(glm::translate(m, sphere->center()), glm::vec3(sphere->radius() * 2.0f));
        return m;
    };
    if (renderer) {
        // A filter that names no mesh, or one the library does not return, draws nothing. The
        // collider box is only for renderers without an enabled filter.
        if (filter && !filter->meshName().empty()) {
            if (const MeshData* mesh = meshes_.Get(filter->meshName())) AddItem(*renderer, mesh, world, underBody);
        } else if (!filter) {
            // Older content: the box of its collider, or a unit box under its transform.
            AddItem(*renderer, nullptr, collider ? colliderBox(collider) : world, underBody);
        }
    }
    if (car) {
        // Without a box collider a typical car size stands in. The blob's radius is 0.62 of the
        // longer side: 4.6 * 0.62 = 2.85, so it reaches a little past the bumpers. The 0.04 lifts
        // it off the ground it lies on.
        glm::vec3 size = dynamic_cast<const BoxCollider*>(collider) ? static_cast<const BoxCollider*>(collider)->size()
                                                                    : glm::vec3(1.9f, 1.5f, 4.6f);
        glm::vec3 at = t->position();
        blobs_.push_back({at.x, at.y + 0.04f, at.z, std::max(size.x, size.z) * 0.62f});
        // A car with no model of its own yet still shows, as its box.
        if (!go.GetComponentInChildren<MeshRenderer>(true)) {
            bool player = car == VehicleRegistry::ActivePlayerVehicle();
            // The car's pointer fills the renderer field purely as an identity for tracking and
            // hashing. It is not a MeshRenderer, so that field must never be dereferenced.
            items_.push_back({reinterpret_cast<const MeshRenderer*>(car), nullptr, nullptr,
                              player ? kPlayerBox : kCarBox, colliderBox(collider), true});
        }
    }
    underVehicle = underVehicle || car;
    for (size_t i = 0; i < go.children().size(); ++i) Walk(*go.children()[i], underBody, underVehicle);
}

// Fills items_ and blobs_ from every scene and the persistent one, then decides which items are at
// rest. With a single root it stops after the walk, with everything marked moving, and leaves
// tracked_ and staticPrint_ alone, so DrawOver does not disturb the batches.
void SceneRenderer::Gather(const GameObject* only) {
    items_.clear();
    blobs_.clear();
    if (only) {
        Walk(*only, true, false);
        return;
    }
    Engine& engine = Engine::Current();
    for (auto& scene : engine.scenes())
        for (size_t i = 0; i < scene->roots().size(); ++i) Walk(*scene->roots()[i], false, false);
    Scene* kept = engine.persistentScene();
    for (size_t i = 0; i < kept->roots().size(); ++i) Walk(*kept->roots()[i], false, false);

    // What has stood still for a while joins the unmoving batches; anything that moves leaves.
    trackedNext_.clear();
    uint64_t print = 1469598103934665603ull;
    for (Item& item : items_) {
        Tracked tr{item.model, item.mesh, 0};
        // The count goes up only while mesh and matrix are the same bit for bit; any change, or a
        // renderer not seen in the last gather, starts it at 0. An object first seen in gather 1
        // therefore joins the batches in gather 31.
        if (auto it = tracked_.find(item.renderer); it != tracked_.end() && it->second.mesh == item.mesh &&
                                                    std::memcmp(&it->second.model, &item.model, sizeof item.model) == 0)
            tr.still = std::min(it->second.still + 1, kSettleFrames);
        if (!item.moving && tr.still >= kSettleFrames) {
            // The matrix is left out of the print on purpose. An object that moves drops out of
            // the still set for at least kSettleFrames gathers, and that alone changes the print.
            // The order of the items counts too, so a reordered scene also causes a rebuild.
            Mix(print, &item.renderer, sizeof item.renderer);
            Mix(print, &item.mesh, sizeof item.mesh);
            Mix(print, &item.material, sizeof item.material);
        } else {
            item.moving = true;
        }
        trackedNext_.emplace(item.renderer, tr);
    }
    // Only renderers met in this gather survive the swap, so destroyed or hidden objects drop out
    // without any clean-up.
    tracked_.swap(trackedNext_);
    staticPrint_ = print;
}

// Merges whatever the last Gather left in items_ into one world-space mesh. The tint is multiplied
// into the vertex colours here, since the result carries no materials; RebuildStatic leaves it out
// because DrawBatches applies it live.
MeshData SceneRenderer::WorldMesh() const {
    static const MeshData box = UnitBox();
    MeshData out;
    for (const Item& item : items_) {
        const MeshData& src = item.mesh ? *item.mesh : box;
        auto first = static_cast<uint32_t>(out.vertices.size());
        glm::mat3 normals(item.model);
        glm::vec4 tint = item.material ? item.material->color() : item.color;
        for (MeshVertex v : src.vertices) {
            v.position = glm::vec3(item.model * glm::vec4(v.position, 1.0f));
            v.normal = normals * v.normal;
            v.color *= tint;
            out.vertices.push_back(v);
        }
        for (uint32_t i : src.indices) out.indices.push_back(first + i);
    }
    return out;
}

// Bakes the items at rest into one mesh for each pair of material and translucency, so a large
// still scene costs few draw calls. It is too slow for every frame, which is why Draw calls it
// only when the print has changed.
void SceneRenderer::RebuildStatic() {
    for (auto& b : batches_) {
        glDeleteVertexArrays(1, &b.mesh.vao);
        glDeleteBuffers(1, &b.mesh.vbo);
        glDeleteBuffers(1, &b.mesh.ibo);
    }
    batches_.clear();
    static const MeshData box = UnitBox();
    // One batch per material (and per translucency), in world space.
    std::vector<std::pair<std::pair<const Material*, bool>, MeshData>> merged;
    for (const Item& item : items_) {
        if (item.moving) continue;
        const MeshData& src = item.mesh ? *item.mesh : box;
        std::pair<const Material*, bool> key{item.material, src.translucent};
        auto it = std::find_if(merged.begin(), merged.end(), [&](auto& m) { return m.first == key; });
        if (it == merged.end()) {
            merged.push_back({key, MeshData{}});
            it = merged.end() - 1;
        }
        MeshData& dst = it->second;
        dst.translucent = src.translucent;
        // Each source mesh counts its indices from 0, so they are shifted by the vertices already
        // in the batch: after a unit box of 24 vertices, index 0 of the next becomes 24.
        auto first = static_cast<uint32_t>(dst.vertices.size());
        glm::mat3 normals(item.model);
        for (MeshVertex v : src.vertices) {
            v.position = glm::vec3(item.model * glm::vec4(v.position, 1.0f));
            v.normal = normals * v.normal;
            dst.vertices.push_back(v);
        }
        for (uint32_t i : src.indices) dst.indices.push_back(first + i);
    }
    for (auto& [key, mesh] : merged) {
        // Also protects the line below, which reads the first vertex.
        if (mesh.indices.empty()) continue;
        mesh.min = mesh.max = mesh.vertices[0].position;
        for (const auto& v : mesh.vertices) {
            mesh.min = glm::min(mesh.min, v.position);
            mesh.max = glm::max(mesh.max, v.position);
        }
        GpuMesh g = *Upload(&mesh);
        // The key is the address of a local mesh that dies with this call. Left in the cache, it
        // could match another mesh at the same address later, and the destructor would free the
        // batch's buffers twice.
        gpu_.erase(&mesh);  // owned by the batch, not the cache
        // White is right for batches without a material: AddItem gives such items white, and the
        // coloured car boxes are always moving.
        batches_.push_back({g, key.first, glm::vec4(1.0f)});
    }
    builtPrint_ = staticPrint_;
}

// Gathers items with the same mesh and look into one instanced draw each. Still items are skipped
// unless all is set, since the batches draw them. The shadow pass uses the same groups, so what is
// culled here casts no shadow either.
void SceneRenderer::BuildGroups(const glm::vec3& eye, float reach, bool all) {
    groups_.clear();
    for (const Item& item : items_) {
        if (!item.moving && !all) continue;
        const GpuMesh* mesh = item.mesh ? Upload(item.mesh) : &box_;
        glm::vec3 centre = glm::vec3(item.model * glm::vec4(mesh->centre, 1.0f));
        // The longest axis scales the sphere, so a stretched object is never judged too small.
        // With a reach of 320, an object of radius 5 at scale 2 is dropped once its centre is more
        // than 330 away; the direction of view plays no part.
        float scale = std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                                glm::length(glm::vec3(item.model[2]))});
        if (glm::length(centre - eye) - mesh->radius * scale > reach) continue;
        bool translucent = mesh->translucent || item.color.a < 1.0f;
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
            // Items without a material share a group only if their colours match, which keeps the
            // player's box apart from other cars' boxes.
            return g.mesh == mesh && g.material == item.material && (item.material || g.color == item.color);
        });
        if (it == groups_.end()) {
            groups_.push_back({mesh, item.material, item.color, translucent, {}});
            it = groups_.end() - 1;
        }
        it->models.push_back(item.model);
    }
}

// Draw sets the counts to zero when it starts; a DrawOver after it adds to them.
void SceneRenderer::Count(GLsizei indices, size_t instances) {
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(indices / 3) * static_cast<int64_t>(instances);
}

// Every mesh's vertex array reads its matrices from this one buffer, so it has to be filled right
// before the draw that uses it. Replacing the whole storage lets the driver hand out fresh memory
// instead of waiting for the previous draw.
void SceneRenderer::Instances(const std::vector<glm::mat4>& models) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data(),
                 GL_STREAM_DRAW);
}

// Draws either the opaque or the translucent groups with the program already in use. The depth
// shader has no tint, so depthOnly leaves it out.
void SceneRenderer::DrawGroups(GlProgram& p, bool translucent, bool depthOnly) {
    for (const Group& g : groups_) {
        if (g.translucent != translucent) continue;
        if (!depthOnly) {
            glm::vec4 c = g.material ? g.material->color() : g.color;
            glUniform4fv(p["tint"], 1, glm::value_ptr(c));
        }
        Instances(g.models);
        glBindVertexArray(g.mesh->vao);
        glDrawElementsInstanced(GL_TRIANGLES, g.mesh->indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.models.size()));
        Count(g.mesh->indices, g.models.size());
    }
}

// Draws the opaque batches only; Draw goes through the translucent ones itself once blending is
// on, and they cast no shadow. One identity matrix serves them all, as their vertices are already
// in world space.
void SceneRenderer::DrawBatches(GlProgram& p, bool depthOnly) {
    static const std::vector<glm::mat4> identity{glm::mat4(1.0f)};
    Instances(identity);
    for (const Batch& b : batches_) {
        glm::vec4 c = b.material ? b.material->color() : b.color;
        bool translucent = b.mesh.translucent || c.a < 1.0f;
        if (translucent && depthOnly) continue;
        if (!depthOnly) {
            glUniform4fv(p["tint"], 1, glm::value_ptr(c));
            if (translucent) continue;  // with the translucent groups
        }
        glBindVertexArray(b.mesh.vao);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh.indices, GL_UNSIGNED_INT, nullptr, 1);
        Count(b.mesh.indices, 1);
    }
}

// Sets every uniform of the lit shader except tint, so the program must be in use. Fog starts at
// 45 percent of the draw distance: at 320 it runs from 144 to 320. blended is put back to 0 here,
// and callers raise it for their translucent part.
void SceneRenderer::SetLighting(GlProgram& p, const Camera& camera, bool shadows, float drawDistance) {
    glm::mat4 vp = camera.projectionMatrix() * camera.viewMatrix();
    SetMatrix(p["viewProjection"], vp);
    SetMatrix(p["lightViewProjection"], lightViewProjection_);
    glUniform3fv(p["sunDirection"], 1, glm::value_ptr(kSun));
    glUniform3fv(p["sunColor"], 1, glm::value_ptr(kSunColor));
    glUniform3fv(p["ambientColor"], 1, glm::value_ptr(kAmbient));
    glm::vec3 eye = camera.transform()->position();
    glUniform3fv(p["eye"], 1, glm::value_ptr(eye));
    glUniform3fv(p["fogColor"], 1, glm::value_ptr(glm::vec3(kSky)));
    glUniform1f(p["fogStart"], drawDistance * 0.45f);
    glUniform1f(p["fogEnd"], drawDistance);
    glUniform1i(p["useShadow"], shadows ? 1 : 0);
    glUniform1i(p["blended"], 0);
    // With shadows off there may be no map and a width of 0, hence the guard against dividing by
    // it.
    glUniform1f(p["shadowTexel"], shadow_.width > 0 ? 1.0f / static_cast<float>(shadow_.width) : 0.0f);
    glUniform1i(p["shadowMap"], 1);
    // The shadow map sits on unit 1 and unit 0 is made active again, because the bloom passes bind
    // their pictures there.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_.color);
    glActiveTexture(GL_TEXTURE0);
}

// color holds a renderbuffer when samples is above 0 and a texture otherwise, so samples must
// still be the value the target was made with. Resetting the struct makes a second call harmless
// and sets the width to 0, which EnsureTargets compares against.
void SceneRenderer::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.samples > 0) {
        glDeleteRenderbuffers(1, &t.color);
    } else if (t.color) {
        glDeleteTextures(1, &t.color);
    }
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// Frees what the target held and builds it anew in one of three forms: a depth texture for
// shadows, a multisampled renderbuffer, or a plain colour texture that later passes can sample. It
// leaves the new framebuffer bound, so callers have to bind their own before drawing.
void SceneRenderer::MakeTarget(Target& t, int width, int height, int samples, bool depth, GLenum format) {
    FreeTarget(t);
    t.width = width;
    t.height = height;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (format == GL_DEPTH_COMPONENT24) {
        // The shadow map: depth alone, compared as it is sampled.
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the result of a comparison, as sampler2DShadow expects; with
        // linear filtering it blends four such results, which softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.color, 0);
        // A framebuffer without a colour attachment must be told that it neither draws nor reads
        // colour, or it may count as incomplete.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else if (samples > 0) {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    } else {
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Brings the targets in line with the quality level and the window size, and does nothing while
// both stay the same. It also sets quality_, so it has to run before anything in Draw reads those
// settings.
void SceneRenderer::EnsureTargets(int width, int height) {
    int level = QualitySettings::GetQualityLevel();
    if (level != level_) {
        level_ = level;
        quality_ = RenderQuality::ForLevel(level);
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        quality_.msaa = std::min(quality_.msaa, static_cast<int>(most));
        // A new level may change the sample count without changing the size; a width of 0 makes
        // the size check below fail and forces the rebuild.
        scene_.width = 0;  // made again below
        if (quality_.shadowMapSize != shadow_.width) {
            FreeTarget(shadow_);
            if (quality_.shadowMapSize > 0)
                MakeTarget(shadow_, quality_.shadowMapSize, quality_.shadowMapSize, 0, false, GL_DEPTH_COMPONENT24);
        }
    }
    if (scene_.width == width && scene_.height == height) return;
    MakeTarget(scene_, width, height, quality_.msaa, true, GL_RGBA8);
    if (quality_.msaa > 0)
        MakeTarget(resolved_, width, height, 0, false, GL_RGBA8);
    else
        FreeTarget(resolved_);
    // The glow is soft: a quarter of the size each way is plenty, and a sixteenth of the pixels.
    MakeTarget(bloomA_, std::max(1, width / 4), std::max(1, height / 4), 0, false, GL_RGBA8);
    MakeTarget(bloomB_, std::max(1, width / 4), std::max(1, height / 4), 0, false, GL_RGBA8);
}

// Fits an orthographic view from the sun around a point ahead of the camera and draws the opaque
// geometry into the shadow map. It leaves its own framebuffer and viewport set, so Draw binds its
// target again afterwards.
void SceneRenderer::ShadowPass(const Camera& camera) {
    const Transform* t = camera.transform();
    glm::vec3 ahead = t->forward();
    ahead.y = 0.0f;
    // A camera looking straight up or down has no horizontal heading to normalize, so a fixed one
    // is used.
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    float extent = quality_.shadowMapSize >= 2048 ? 110.0f : 80.0f;
    // Pushed forward so that most of the map covers what lies ahead: with an extent of 110 the
    // centre is 66 in front of the camera, leaving 44 behind it along that heading.
    glm::vec3 focus = t->position() + ahead * (extent * 0.6f);
    focus.y = 0.0f;
    // Snapped to whole texels, so the shadows do not shimmer as the camera moves.
    float texel = 2.0f * extent / static_cast<float>(quality_.shadowMapSize);
    // The sun's direction is fixed, so this view only ever shifts and never turns; snapping the
    // shift is enough to hold the texels still. The focus lies 250 deep, about the middle of the 1
    // to 500 range.
    glm::mat4 view = glm::lookAt(focus - kSun * 250.0f, focus, glm::vec3(0, 1, 0));
    glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
    // The part of the world origin's position that is not a whole number of texels. Taking it away
    // keeps the origin on a texel border wherever the camera goes. At 2048 a texel is 220 / 2048,
    // about 0.107 units.
    glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
    view = glm::translate(glm::mat4(1.0f), glm::vec3(-snap, 0.0f)) * view;
    lightViewProjection_ = glm::ortho(-extent, extent, -extent, extent, 1.0f, 500.0f) * view;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
    glViewport(0, 0, shadow_.width, shadow_.height);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    depth_.Use();
    SetMatrix(depth_["lightViewProjection"], lightViewProjection_);
    DrawBatches(depth_, true);
    DrawGroups(depth_, false, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Dark discs under the cars, which Draw uses in place of shadows when there is no shadow map.
// Changes the quad's attribute layout for the call and has to put it back.
void SceneRenderer::DrawBlobs(const glm::mat4& viewProjection, const glm::vec3& eye, float drawDistance) {
    if (blobs_.empty()) return;
    blob_.Use();
    SetMatrix(blob_["viewProjection"], viewProjection);
    glUniform3fv(blob_["eye"], 1, glm::value_ptr(eye));
    glUniform1f(blob_["fogEnd"], drawDistance);
    glBindVertexArray(quad_.vao);
    // The blobs ride in the instance buffer, four floats each, where the lit meshes keep matrices.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs_.size() * sizeof(glm::vec4)), blobs_.data(),
                 GL_STREAM_DRAW);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
    // The blob shader reads location 4 alone. The other three columns would still point into a
    // buffer that now holds just 16 bytes an instance.
    for (GLuint c = 1; c < 4; ++c) glDisableVertexAttribArray(4 + c);
    glEnable(GL_BLEND);
    // Colour blends as usual, while the alpha factors zero and one keep what the target already
    // has: the share of glow stored by the opaque pass.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the discs towards the eye in depth so the ground just beneath them does not flicker
    // through.
    glPolygonOffset(-2.0f, -2.0f);
    glDrawElementsInstanced(GL_TRIANGLES, quad_.indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(blobs_.size()));
    Count(quad_.indices, blobs_.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The quad's matrix layout back as the lit meshes read it.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * c));
    }
    glBindVertexArray(0);
}

// Finishes the frame: takes the bright parts into bloomA_, blurs them back and forth through
// bloomB_, and adds the result to the scene in the window. It also runs without any glow when
// multisampling is on, since the resolved picture still has to reach the window.
void SceneRenderer::Bloom(const Camera& camera, int width, int height) {
    const cd::Bloom* bloom = camera.GetComponent<cd::Bloom>();
    GLuint sceneTexture = quality_.msaa > 0 ? resolved_.color : scene_.color;
    bool glow = Glows(&camera);
    glBindVertexArray(emptyVao_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    if (glow) {
        // Bright parts at a quarter size, blurred along each axis as many times as the settings say.
        glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
        glViewport(0, 0, bloomA_.width, bloomA_.height);
        bright_.Use();
        glUniform1i(bright_["image"], 0);
        glUniform1f(bright_["threshold"], bloom->threshold());
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        Count(3, 1);
        blur_.Use();
        glUniform1i(blur_["image"], 0);
        float spread = std::max(0.0f, bloom->blurSize());
        int passes = std::clamp(bloom->blurIterations(), 1, 8);
        // Each round goes sideways from A to B and then upright from B to A, so the result always
        // ends in bloomA_. The step widens every time: a blur size of 1.5 gives 1.5, 3 and 4.5
        // texels, spreading far with few rounds.
        for (int i = 0; i < passes; ++i) {
            float s = spread * (1.0f + static_cast<float>(i));
            glBindFramebuffer(GL_FRAMEBUFFER, bloomB_.fbo);
            glUniform2f(blur_["step"], s / static_cast<float>(bloomA_.width), 0.0f);
            glBindTexture(GL_TEXTURE_2D, bloomA_.color);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindFramebuffer(GL_FRAMEBUFFER, bloomA_.fbo);
            glUniform2f(blur_["step"], 0.0f, s / static_cast<float>(bloomA_.height));
            glBindTexture(GL_TEXTURE_2D, bloomB_.color);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            Count(6, 1);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    compose_.Use();
    glUniform1i(compose_["scene"], 0);
    glUniform1i(compose_["glow"], 1);
    glUniform1f(compose_["intensity"], glow ? bloom->intensity() : 0.0f);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glActiveTexture(GL_TEXTURE1);
    // Without glow the intensity is 0, but the shader still samples this unit. Binding the scene
    // replaces the shadow map SetLighting left there, whose comparison mode does not suit a plain
    // sampler.
    glBindTexture(GL_TEXTURE_2D, glow ? bloomA_.color : sceneTexture);
    glActiveTexture(GL_TEXTURE0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Count(3, 1);
    glBindVertexArray(0);
}

// Gathers the scene and hashes what is to be drawn: objects, colours, matrices, blobs, the main
// camera and its bloom settings. Equal results mean none of these changed; the window size and the
// quality level are not part of it.
uint64_t SceneRenderer::Prepare() {
    Gather(nullptr);
    // Word by word: this runs every frame over every drawn object.
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        // Whole 8-byte words first, then the remaining bytes one at a time: a matrix of 64 bytes
        // takes eight steps, and a 4-byte int goes entirely through the second loop.
        for (size_t i = 0; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 1099511628211ull;
        }
        for (size_t i = n / 8 * 8; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const Item& item : items_) {
        add(&item.renderer, sizeof item.renderer);
        add(&item.mesh, sizeof item.mesh);
        // The colour itself goes in, not just the material's address, so recolouring a shared
        // material changes the result.
        glm::vec4 c = item.material ? item.material->color() : item.color;
        add(&c, sizeof c);
        add(&item.model, sizeof item.model);
    }
    add(blobs_.data(), blobs_.size() * sizeof(glm::vec4));
    if (const Camera* camera = Camera::main()) {
        glm::mat4 vp = camera->projectionMatrix() * camera->viewMatrix();
        add(&vp, sizeof vp);
        if (const cd::Bloom* b = camera->GetComponent<cd::Bloom>()) {
            float v[4] = {b->isActiveAndEnabled() ? 1.0f : 0.0f, b->threshold(), b->intensity(), b->blurSize()};
            add(v, sizeof v);
            int n = b->blurIterations();
            add(&n, sizeof n);
        }
    }
    return h;
}

// True only if the quality level, the component and its intensity all allow a glow, and false for
// a null camera. Bloom reads its component's settings only when this is true, so the null check
// here covers those reads too.
bool SceneRenderer::Glows(const Camera* camera) const {
    const cd::Bloom* bloom = camera ? camera->GetComponent<cd::Bloom>() : nullptr;
    return quality_.bloom && bloom && bloom->isActiveAndEnabled() && bloom->intensity() > 0.0f;
}

// Paints what the last Prepare gathered into the window. Targets come first, because they settle
// the quality the rest depends on, and the batches before the shadow pass, which draws them as
// well. Without a main camera the window just gets the sky colour.
void SceneRenderer::Draw(int width, int height) {
    stats_ = {};
    EnsureTargets(width, height);
    const Camera* camera = Camera::main();
    // Without multisampling or bloom the picture goes straight to the window: a pass over every
    // pixel less, which a software renderer feels.
    bool post = quality_.msaa > 0 || Glows(camera);
    GLuint into = post ? scene_.fbo : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, into);
    glViewport(0, 0, width, height);
    // Alpha 0 marks the bare sky as not glowing for the bright pass.
    glClearColor(kSky.r, kSky.g, kSky.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        if (staticPrint_ != builtPrint_) RebuildStatic();
        float reach = std::min(quality_.drawDistance, camera->farClipPlane());
        glm::vec3 eye = camera->transform()->position();
        BuildGroups(eye, reach, false);
        bool shadows = quality_.shadowMapSize > 0 && shadow_.fbo;
        if (shadows) ShadowPass(*camera);
        // The shadow pass has bound its own framebuffer and viewport.
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Both sides of a triangle are drawn, in keeping with the lit shader, which turns the
        // normal towards the eye.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        lit_.Use();
        SetLighting(lit_, *camera, shadows, reach);
        DrawBatches(lit_, false);
        DrawGroups(lit_, false, false);
        // The land beyond the city, under everything, out to the fog: drawn after the city, so
        // the depth test spares the pixels the city covers.
        glm::vec3 under{eye.x, -kFarGroundDrop, eye.z};
        // Centred under the eye, so its edge can never be reached: with a reach of 320 it extends
        // 480 each way, well past where the fog is complete.
        std::vector<glm::mat4> far{glm::scale(glm::translate(glm::mat4(1.0f), under), glm::vec3(reach * 1.5f))};
        Instances(far);
        glUniform4f(lit_["tint"], 1, 1, 1, 1);
        glBindVertexArray(ground_.vao);
        glDrawElementsInstanced(GL_TRIANGLES, ground_.indices, GL_UNSIGNED_INT, nullptr, 1);
        Count(ground_.indices, 1);
        glm::mat4 vp = camera->projectionMatrix() * camera->viewMatrix();
        if (!shadows) DrawBlobs(vp, eye, reach);
        // Translucent things last, over what they let through, without hiding each other.
        lit_.Use();
        glUniform1i(lit_["blended"], 1);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        for (const Batch& b : batches_) {
            glm::vec4 c = b.material ? b.material->color() : b.color;
            if (!(b.mesh.translucent || c.a < 1.0f)) continue;
            static const std::vector<glm::mat4> identity{glm::mat4(1.0f)};
            Instances(identity);
            glUniform4fv(lit_["tint"], 1, glm::value_ptr(c));
            glBindVertexArray(b.mesh.vao);
            glDrawElementsInstanced(GL_TRIANGLES, b.mesh.indices, GL_UNSIGNED_INT, nullptr, 1);
            Count(b.mesh.indices, 1);
        }
        DrawGroups(lit_, true, false);
        // Must be on again before the next frame, as clearing the depth buffer obeys this mask
        // too.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
    if (quality_.msaa > 0) {
        // A multisampled renderbuffer cannot be sampled as a texture, so its samples are averaged
        // into resolved_ first. Both rectangles have to be the same size for that.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (camera && post) {
        Bloom(*camera, width, height);
    } else if (camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(kSky.r, kSky.g, kSky.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

// Draws one object's tree in front of the picture already in the window, without shadows, blobs or
// bloom. Returns false, leaving the window untouched, when there is no main camera or the tree
// holds no model.
bool SceneRenderer::DrawOver(const GameObject& root, int width, int height) {
    const Camera* camera = Camera::main();
    if (!camera) return false;
    Gather(&root);
    // Only what has a model: older content's boxes would stand in the showroom as blocks.
    std::erase_if(items_, [](const Item& item) { return !item.mesh; });
    if (items_.empty()) return false;
    BuildGroups(camera->transform()->position(), camera->farClipPlane(), true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Only the depth goes: the picture stays as a backdrop, and nothing in it can hide the object.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    lit_.Use();
    // The fog stretches to the far clip plane rather than the quality level's draw distance, so
    // the object looks the same at every level.
    SetLighting(lit_, *camera, false, camera->farClipPlane());
    DrawGroups(lit_, false, false);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1i(lit_["blended"], 1);
    DrawGroups(lit_, true, false);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return true;
}

}  // namespace cd::app
