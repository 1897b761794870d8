/*
 * Builds trees of game objects from scene and template JSON, rejecting unknown object keys and
 * wrongly typed values with an error that names the file and the place in it. BuildObject recurses
 * through templates, components and children, while references between objects wait in a pending
 * list. Resolve settles that list once the whole tree exists, so a reference may point at an
 * object further down the file. Templates are parsed once and cached by name, but each Build makes
 * a fresh tree from the cached JSON. The trees stay detached until Templates::Instantiate or
 * another owner attaches them.
 */
#include "platform/core/scene_file.h"

#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/app_static.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"

namespace cd {
namespace {

// Counts templates inside templates, not children. An object at depth 15 may still name a
// template, whose root is built at depth 16; a template named there fails, which ends the
// recursion of one that contains itself.
constexpr int kMaxTemplateDepth = 16;

AppStatic<std::map<std::string, std::shared_ptr<const Json>, std::less<>>> g_templates;

// Returns null when there is no such file, and doesn't cache that answer. The cache shares
// ownership of the parsed JSON, so the raw pointer stays good while the entry does.
const Json* TemplateJson(const std::string& name) {
    auto& cache = g_templates.get();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    std::string label = "templates/" + name;
    auto path = Resources::Find(label);
    if (!path) return nullptr;
    auto json = std::make_shared<const Json>(ParseJson(Resources::ReadText(label), label + ".json"));
    return cache.emplace(name, json).first->second.get();
}

glm::vec3 ReadVec3(const Json& j, const std::string& at) {
    glm::vec3 v{};
    // The reader gets an empty object because the value to convert is passed to Read directly.
    JsonReader r(Json::object(), true, at);
    r.Read(j, v, at);
    return v;
}

}  // namespace

// The file name in front also marks the message as complete: the catch blocks in BuildObject look
// for it and don't add the place twice.
void SceneFileBuilder::Fail(const std::string& at, const std::string& what) const {
    throw JsonError(fmt::format("{}: {}: {}", file_, at, what));
}

// The assign callback runs in Resolve with the object found, and returns an error text, or an
// empty one on success.
void SceneFileBuilder::ResolveLater(std::string objectPath, std::string fieldPath,
                                    std::function<std::string(GameObject*)> assign) {
    pending_.push_back({std::move(objectPath), std::move(fieldPath), std::move(assign)});
}

// Checks that the template exists without parsing or building it, so a broken template file passes
// here and fails when it is first read.
void SceneFileBuilder::CheckTemplate(const std::string& name, const std::string& fieldPath) {
    if (!Templates::Exists(name)) Fail(fieldPath, "no object template '" + name + "'");
}

std::vector<std::unique_ptr<GameObject>> SceneFileBuilder::BuildScene(const Json& doc) {
    if (!doc.is_object()) Fail("top", "a scene file is an object with \"objects\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") Fail("top", "unknown key '" + it.key() + "'");
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!doc.contains("objects")) return roots;
    const Json& objects = doc["objects"];
    if (!objects.is_array()) Fail("objects", "expected a list");
    for (size_t i = 0; i < objects.size(); ++i) roots.push_back(BuildObject(objects[i], fmt::format("objects[{}]", i), 0));
    // References may cross from one root to another, so they are resolved together after the last
    // root is built.
    std::vector<GameObject*> raw;
    for (auto& r : roots) raw.push_back(r.get());
    Resolve(raw);
    return roots;
}

std::unique_ptr<GameObject> SceneFileBuilder::BuildTemplate(const Json& doc) {
    auto root = BuildObject(doc, "object", 0);
    Resolve({root.get()});
    return root;
}

// Returns a detached tree owned by the caller. When anything throws, the unique_ptr destroys the
// part built so far. The text in "at" grows with the recursion, as in "objects[0].children[2]".
std::unique_ptr<GameObject> SceneFileBuilder::BuildObject(const Json& obj, const std::string& at, int depth) {
    if (!obj.is_object()) Fail(at, "expected an object");
    std::unique_ptr<GameObject> go;
    // A misspelt key is an error rather than a setting silently ignored.
    static const char* kKeys[] = {"name", "active", "layer", "tag", "position", "rotation", "quaternion",
                                  "scale", "components", "children", "template"};
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (auto* k : kKeys) known = known || it.key() == k;
        if (!known) Fail(at, "unknown key '" + it.key() + "'");
    }
    if (obj.contains("template")) {
        if (!obj["template"].is_string()) Fail(at + ".template", "expected a template name");
        std::string name = obj["template"].get<std::string>();
        if (depth >= kMaxTemplateDepth) Fail(at, "templates nest too deeply (a template that contains itself?)");
        const Json* t = TemplateJson(name);
        if (!t) Fail(at + ".template", "no object template '" + name + "'");
        // A template is a file of its own: its references are resolved against itself.
        SceneFileBuilder inner("templates/" + name + ".json");
        go = inner.BuildObject(*t, "object", depth + 1);
        // The inner builder's pending list dies with it, so it must be settled here. It also has
        // to come before the instance's own "name" is applied below: a reference that starts with
        // the template root's name would no longer match a renamed root.
        inner.Resolve({go.get()});
        if (obj.contains("components")) Fail(at, "a template instance cannot add components");
    } else {
        go = GameObject::NewDetached("GameObject");
    }
    try {
        // For a template instance these keys override what the template set; keys left out keep
        // the template's values.
        if (obj.contains("name")) {
            if (!obj["name"].is_string()) Fail(at + ".name", "expected a text");
            go->SetName(obj["name"].get<std::string>());
        }
        if (obj.contains("active")) {
            if (!obj["active"].is_boolean()) Fail(at + ".active", "expected true or false");
            go->activeSelf_ = obj["active"].get<bool>();
        }
        if (obj.contains("layer")) {
            if (!obj["layer"].is_number_integer()) Fail(at + ".layer", "expected an integer");
            go->SetLayer(obj["layer"].get<int>());
        }
        if (obj.contains("tag")) {
            if (!obj["tag"].is_string()) Fail(at + ".tag", "expected a text");
            go->SetTag(obj["tag"].get<std::string>());
        }
        Transform* t = go->transform();
        if (obj.contains("position")) t->SetLocalPosition(ReadVec3(obj["position"], at + ".position"));
        if (obj.contains("rotation")) t->SetLocalEulerAngles(ReadVec3(obj["rotation"], at + ".rotation"));
        // Applied after "rotation", so the quaternion has the last word when both are given.
        if (obj.contains("quaternion")) {
            glm::quat q{};
            JsonReader(Json::object(), true, at).Read(obj["quaternion"], q, at + ".quaternion");
            t->SetLocalRotation(q);
        }
        if (obj.contains("scale")) t->SetLocalScale(ReadVec3(obj["scale"], at + ".scale"));
    } catch (const JsonError& e) {
        // An error from Fail already reads like "templates/door.json: object.name: expected a
        // text" and goes on unchanged; one from the value reader gets the file and place added.
        if (std::string(e.what()).rfind(file_, 0) == 0) throw;
        Fail(at, e.what());
    }

    if (obj.contains("components")) {
        const Json& comps = obj["components"];
        if (!comps.is_array()) Fail(at + ".components", "expected a list");
        for (size_t i = 0; i < comps.size(); ++i) {
            const Json& c = comps[i];
            std::string cat = fmt::format("{}.components[{}]", at, i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                Fail(cat, "a component is an object with a \"type\"");
            std::string type = c["type"].get<std::string>();
            const ComponentFactory* f = ComponentRegistry::Find(type);
            if (!f) Fail(cat, "unknown component type '" + type + "'");
            // The component is created on the object first, then the factory's read fills its
            // fields in place.
            Component* comp = f->add(*go);
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) Fail(cat + ".enabled", "expected true or false");
                comp->enabled_ = c["enabled"].get<bool>();
            }
            JsonReader reader(c, true, cat + " (" + type + ")", this, "type");
            try {
                // "enabled" belongs to every component; the reader must not call it unknown.
                bool dummy = true;
                // The real value was taken above, so what lands in dummy is dropped.
                reader("enabled", dummy);
                f->read(*comp, reader);
                reader.Finish();
            } catch (const JsonError& e) {
                if (std::string(e.what()).rfind(file_, 0) == 0) throw;
                throw JsonError(file_ + ": " + e.what());
            }
        }
    }
    if (obj.contains("children")) {
        const Json& ch = obj["children"];
        if (!ch.is_array()) Fail(at + ".children", "expected a list");
        for (size_t i = 0; i < ch.size(); ++i) {
            // Depth is passed on unchanged, since plain children don't count towards the template
            // limit. On a template instance they are appended after the template's own children.
            auto child = BuildObject(ch[i], fmt::format("{}.children[{}]", at, i), depth);
            // The parent link is set before ParentChanged, so the child's transform is told once
            // its new parent is in place.
            child->parent_ = go.get();
            child->transform()->ParentChanged();
            go->children_.push_back(std::move(child));
        }
    }
    return go;
}

// Splits each path at the first slash: "Car/Wheel" looks for "Wheel" under a root named "Car". The
// first root that leads to an object wins, then the outside lookup is tried if there is one, and a
// reference still without a target is an error.
void SceneFileBuilder::Resolve(const std::vector<GameObject*>& roots) {
    for (auto& p : pending_) {
        GameObject* target = nullptr;
        std::string_view path = p.objectPath;
        auto slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name() != head) continue;
            target = slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
            if (target) break;
        }
        if (!target && outside_) target = outside_(p.objectPath, roots);
        if (!target) Fail(p.fieldPath, "no object '" + p.objectPath + "' in this file");
        std::string err = p.assign(target);
        if (!err.empty()) Fail(p.fieldPath, "object '" + p.objectPath + "': " + err);
    }
    // Emptied so that a later Resolve doesn't assign the same references again.
    pending_.clear();
}

// --- templates -------------------------------------------------------------------------------

bool Templates::Exists(const std::string& name) {
    // A template already parsed needs no look at the disk.
    if (g_templates->count(name)) return true;
    return Resources::Exists("templates/" + name);
}

// A missing template throws ResourceError here, while one named inside a scene or template file is
// a JsonError carrying its place.
std::unique_ptr<GameObject> Templates::Build(const std::string& name) {
    const Json* t = TemplateJson(name);
    if (!t) throw ResourceError("no object template '" + name + "'");
    SceneFileBuilder b("templates/" + name + ".json");
    return b.BuildTemplate(*t);
}

GameObject* Templates::Instantiate(const std::string& name, GameObject* parent) {
    // The copy is complete, references included, before it is attached.
    return GameObject::Attach(Build(name), nullptr, parent);
}

GameObject* Templates::Instantiate(const std::string& name, const glm::vec3& position, const glm::quat& rotation,
                                   GameObject* parent) {
    auto go = Build(name);
    // The pose is a world pose, as if the copy were placed and then parented.
    if (parent) {
        // Turns the world position into the parent's space: with an unrotated, unscaled parent at
        // (10, 0, 0), a position of (12, 0, 0) becomes (2, 0, 0).
        glm::vec3 local = parent->transform()->InverseTransformPoint(position);
        go->transform()->SetLocalPosition(local);
        // Taking out the parent's rotation first makes parent times local equal the wanted world
        // rotation; if the two are the same, the local one is the identity. The scale stays as the
        // template set it.
        go->transform()->SetLocalRotation(glm::inverse(parent->transform()->rotation()) * rotation);
    } else {
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalRotation(rotation);
    }
    return GameObject::Attach(std::move(go), nullptr, parent);
}

}  // namespace cd
