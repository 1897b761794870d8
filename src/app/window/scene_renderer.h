#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/window/gl_program.h"
#include "app/window/mesh_library.h"

namespace cd {
class Camera;
class Component;
class ComponentType;
class GameObject;
class Material;
class MeshRenderer;
}  // namespace cd

namespace cd::app {

// What a graphics quality level ("sQuality": Low, Medium, High) draws.
struct RenderQuality {
    int shadowMapSize = 0;  // 0: a blob under each car instead of a shadow map
    int msaa = 0;           // samples; 0 draws without multisampling
    float drawDistance = 300.0f;
    bool bloom = false;
    static RenderQuality ForLevel(int level);
};

// The city in 3D through the engine's main camera, with OpenGL 3.3 (or ES 3.0) on the context
// current now. It draws the engine's state and keeps none of it: every active MeshRenderer with a
// MeshFilter, its mesh from the glTF files, in its material's colour as it stands (a
// MeshRenderer without a MeshFilter, older content, as the box of its collider), lit by one sun
// and the sky, in distance fog, with shadows and the camera's bloom as the quality level says.
// What it keeps is only a cache: the meshes on the GPU, and the unmoving geometry batched by
// material (rebuilt when what stands still changes). Meshes drawn many times are instanced.
class SceneRenderer {
public:
    struct Stats {
        int drawCalls = 0;
        int64_t triangles = 0;
    };

    explicit SceneRenderer(MeshLibrary& meshes);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Reads what the frame shows from the engine; returns a fingerprint of it (equal frames look
    // the same). Call before Draw.
    uint64_t Prepare();
    // The prepared world into the window's framebuffer, the whole drawable.
    void Draw(int width, int height);
    // Only what stands under the root (the garage's car on display), over what the framebuffer
    // holds: depth cleared, no sky, no post pass. False when the root holds nothing with a mesh.
    bool DrawOver(const GameObject& root, int width, int height);

    const Stats& stats() const { return stats_; }
    // Everything the last Prepare found to draw, flattened into one mesh in world space (the
    // benchmark's floor: the same triangles in one buffer).
    MeshData WorldMesh() const;
    // A unit box, as older content is drawn.
    static MeshData UnitBox();
    const RenderQuality& quality() const { return quality_; }
    // The sun's direction (towards the ground) and the sky's colour, for the tests' probes.
    static glm::vec3 SunDirection();
    static glm::vec4 SkyColor();

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indices = 0;
        bool translucent = false;
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
    };
    struct Item {
        const MeshRenderer* renderer;
        const MeshData* mesh;  // null: the unit box
        const Material* material;
        glm::vec4 color;
        glm::mat4 model;
        bool moving;  // under a rigidbody, or moved lately
    };
    struct Group {
        const GpuMesh* mesh;
        const Material* material;
        glm::vec4 color;
        bool translucent;
        std::vector<glm::mat4> models;
    };
    struct Batch {
        GpuMesh mesh;
        const Material* material;
        glm::vec4 color;
    };
    struct Tracked {
        glm::mat4 model;
        const MeshData* mesh;
        int still = 0;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;  // colour: a texture, or a multisampled renderbuffer
        int width = 0, height = 0, samples = 0;
    };

    enum class Role : uint8_t { None, Renderer, Filter, Collider, Car, Body };
    Role RoleOf(const Component& c);
    void Gather(const GameObject* only);
    void Walk(const GameObject& go, bool underBody, bool underVehicle);
    void AddItem(const MeshRenderer& r, const MeshData* mesh, const glm::mat4& model, bool moving);
    const GpuMesh* Upload(const MeshData* mesh);
    void RebuildStatic();
    void BuildGroups(const glm::vec3& eye, float reach, bool all);
    void DrawGroups(GlProgram& p, bool translucent, bool depthOnly);
    void DrawBatches(GlProgram& p, bool depthOnly);
    void DrawBlobs(const glm::mat4& viewProjection, const glm::vec3& eye, float drawDistance);
    void ShadowPass(const Camera& camera);
    void SetLighting(GlProgram& p, const Camera& camera, bool shadows, float drawDistance);
    void Instances(const std::vector<glm::mat4>& models);
    void EnsureTargets(int width, int height);
    void Bloom(const Camera& camera, int width, int height);
    bool Glows(const Camera* camera) const;
    void Count(GLsizei indices, size_t instances);
    static void FreeTarget(Target& t);
    static void MakeTarget(Target& t, int width, int height, int samples, bool depth, GLenum format);

    MeshLibrary& meshes_;
    GlProgram lit_, depth_, blob_, bright_, blur_, compose_;
    GpuMesh box_, ground_, quad_;
    GLuint instances_ = 0, emptyVao_ = 0;
    std::unordered_map<const MeshData*, GpuMesh> gpu_;
    std::unordered_map<const ComponentType*, Role> roles_;
    std::unordered_map<const MeshRenderer*, Tracked> tracked_, trackedNext_;
    std::vector<Item> items_;
    std::vector<Group> groups_;
    std::vector<Batch> batches_;
    std::vector<glm::vec4> blobs_;  // x, y, z of the ground under a car, its radius
    uint64_t staticPrint_ = 0, builtPrint_ = 1;
    RenderQuality quality_;
    int level_ = -1;
    Target shadow_, scene_, resolved_, bloomA_, bloomB_;
    glm::mat4 lightViewProjection_{1.0f};
    bool shadowsDrawn_ = false;
    Stats stats_;
};

}  // namespace cd::app
