#include <gmock/gmock.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "gltf_fixture.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

fs::path MeshesDir() { return SourceResourcesDir() / "meshes"; }

std::vector<fs::path> MeshFiles() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(MeshesDir()))
        if (e.path().extension() == ".gltf") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every mesh a MeshFilter names in the scenes and templates, with the first file naming it.
std::map<std::string, std::string> NamedMeshes() {
    std::map<std::string, std::string> names;
    auto walk = [&](const nlohmann::json& o, const std::string& file, auto& self) -> void {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "MeshFilter") names.emplace(c.at("mesh").get<std::string>(), file);
        for (const auto& child : o.value("children", nlohmann::json::array())) self(child, file, self);
    };
    for (const char* folder : {"scenes", "templates"})
        for (auto& e : fs::recursive_directory_iterator(SourceResourcesDir() / folder)) {
            if (e.path().extension() != ".json") continue;
            auto doc = nlohmann::json::parse(ReadFile(e.path()));
            std::string file = fs::relative(e.path(), SourceResourcesDir()).string();
            if (doc.contains("objects"))
                for (const auto& o : doc["objects"]) walk(o, file, walk);
            else
                walk(doc, file, walk);
        }
    return names;
}

TEST(Meshgen, TheCommittedMeshesAreWhatTheGeneratorWrites) {
    ASSERT_EQ(std::system("python3 -c '' >/dev/null 2>&1"), 0) << "python3 runs the generator: scripts/install-deps.sh";
    auto tool = SourceResourcesDir().parent_path() / "tools" / "meshgen" / "meshgen.py";
    std::string cmd = "python3 " + tool.string() + " --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "regenerate with: python3 " << tool.string();
}

// The format's rules and the renderer's needs, file by file: what an artist's replacement must
// pass as well.
TEST(Meshes, EveryMeshFileLoadsAndHoldsDrawableTriangles) {
    auto files = MeshFiles();
    ASSERT_GE(files.size(), 50u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        GltfFile f = LoadGltf(path);
        ASSERT_TRUE(f.loaded) << f.errors;
        EXPECT_EQ(f.errors, "");
        EXPECT_EQ(f.problems, "");
    }
}

TEST(Meshes, EveryNamedMeshHasItsFileAndEveryFileIsNamed) {
    auto named = NamedMeshes();
    std::set<std::string> files;
    for (const auto& path : MeshFiles()) files.insert("meshes/" + path.stem().string());
    for (const auto& [name, where] : named) EXPECT_TRUE(files.count(name)) << where << " names " << name;
    for (const auto& name : files) EXPECT_TRUE(named.count(name)) << name << ".gltf is named by no scene or template";
}

// The checks above fail on a broken file: each case spoils one part of a good one.
TEST(Meshes, TheChecksFindABrokenFile) {
    auto good = nlohmann::json::parse(ReadFile(MeshesDir() / "pickup_money.gltf"));
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* expected;  // in the loader's errors or the checks' problems
    };
    const std::vector<Case> cases = {
        {"a truncated buffer",
         [](nlohmann::json& d) {
             std::string uri = d["buffers"][0]["uri"];
             d["buffers"][0]["uri"] = uri.substr(0, uri.size() / 2);
         },
         ""},
        {"no normals", [](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL"); },
         "POSITION, NORMAL and indices are needed"},
        {"bounds that lie",
         [](nlohmann::json& d) {
             auto& acc = d["accessors"][d["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>()];
             acc["max"][1] = acc["max"][1].get<double>() + 1.0;
         },
         "min and max"},
        {"lines, not triangles", [](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; },
         "not triangles"},
        {"no material", [](nlohmann::json& d) { d["meshes"][0]["primitives"][0].erase("material"); }, "no material"},
        {"normals that are not normals",
         [](nlohmann::json& d) {
             // The same bytes read as the positions: normals that are no longer of unit length.
             auto& attributes = d["meshes"][0]["primitives"][0]["attributes"];
             attributes["NORMAL"] = attributes["POSITION"];
         },
         "normals are not of unit length"},
        {"no meshes",
         [](nlohmann::json& d) {
             d["meshes"] = nlohmann::json::array();
             d["nodes"][0].erase("mesh");
         },
         "no triangles"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = good;
        c.spoil(doc);
        WriteFile(dir / "bad.gltf", doc.dump());
        GltfFile f = LoadGltf(dir / "bad.gltf");
        EXPECT_TRUE(!f.loaded || !f.problems.empty()) << "the spoilt file passed";
        if (f.loaded) {
            EXPECT_THAT(f.problems, ::testing::HasSubstr(c.expected));
        }
    }
}

std::string Base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}

// One triangle in the ground plane, as another tool would write it, with the normal given.
nlohmann::json OneTriangle(float normalY) {
    std::string bytes;
    auto put = [&](const auto& v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (float f : {0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f}) put(f);  // wound to face up
    for (int i = 0; i < 3; ++i)
        for (float f : {0.f, normalY, 0.f}) put(f);
    for (uint16_t i : {0, 1, 2}) put(i);
    put(uint16_t{0});
    auto doc = nlohmann::json::parse(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0}], "materials": [{"name": "m"}],
      "meshes": [{"name": "t", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}]}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 0, 1]},
        {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
      "buffers": [{"byteLength": 80}]})");
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bytes);
    return doc;
}

// A file from another tool passes as ours do; one whose faces are wound against their normals
// (drawn inside out wherever faces facing away are left out) does not.
TEST(Meshes, AHandMadeFilePassesAndOneWoundInsideOutDoesNot) {
    TempDir dir;
    WriteFile(dir / "up.gltf", OneTriangle(1.0f).dump());
    GltfFile up = LoadGltf(dir / "up.gltf");
    ASSERT_TRUE(up.loaded) << up.errors;
    EXPECT_EQ(up.problems, "");
    ASSERT_EQ(up.triangles.size(), 1u);
    WriteFile(dir / "down.gltf", OneTriangle(-1.0f).dump());
    GltfFile down = LoadGltf(dir / "down.gltf");
    ASSERT_TRUE(down.loaded) << down.errors;
    EXPECT_THAT(down.problems, ::testing::HasSubstr("1 triangles wound against their normal"));
}

// What the scenes' materials and the game's logic count on in the meshes.
TEST(Meshes, PaintIsWhiteAndTheGateAndTheFlashGlow) {
    for (int car = 0; car < 8; ++car) {
        SCOPED_TRACE(car);
        for (const char* part : {"car_body_", "car_glass_"}) {
            GltfFile f = LoadGltf(MeshesDir() / (part + std::to_string(car) + ".gltf"));
            ASSERT_FALSE(f.triangles.empty());
            // White, so the car's paint material (and the ghost's) gives the colour.
            for (const auto& t : f.triangles) EXPECT_EQ(t.baseColor, glm::vec4(1.0f)) << part << t.material;
        }
        // Lights of its own: the trim is not white all over.
        GltfFile trim = LoadGltf(MeshesDir() / ("car_trim_" + std::to_string(car) + ".gltf"));
        EXPECT_TRUE(std::any_of(trim.triangles.begin(), trim.triangles.end(), [](auto& t) { return t.emissive; }));
    }
    // The gate's glowing banner spans the gate between its posts, above the road (7 m below the
    // gate's origin), so the gate to drive through next shows from afar.
    GltfFile gate = LoadGltf(MeshesDir() / "checkpoint_gate.gltf");
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& t : gate.triangles)
        if (t.emissive)
            for (const auto& p : t.corners) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
    EXPECT_LT(lo.x, -7.0f);
    EXPECT_GT(hi.x, 7.0f);
    EXPECT_GT(lo.y, -7.0f + 4.0f) << "high over a car";
    GltfFile flash = LoadGltf(MeshesDir() / "speed_camera_flash.gltf");
    ASSERT_FALSE(flash.triangles.empty());
    for (const auto& t : flash.triangles) EXPECT_TRUE(t.emissive);
}

}  // namespace
}  // namespace cd::test
