#include "platform/core/instantiate.h"

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/json_value_writer.h"
#include "platform/core/scene_file.h"
#include "platform/core/transform.h"

namespace cd {
namespace {

// Paths of the copied tree from its root, as a file's references name them; objects outside get a
// token the builder hands back to us.
class CopyWriter {
public:
    explicit CopyWriter(GameObject& root) { Index(root, root.name()); }

    Json Object(GameObject& go) {
        Json o = Json::object();
        o["name"] = go.name();
        o["active"] = go.activeSelf();
        o["layer"] = go.layer();
        o["tag"] = go.tag();
        const Transform* t = go.transform();
        const glm::vec3& p = t->localPosition();
        const glm::quat& q = t->localRotation();
        const glm::vec3& s = t->localScale();
        o["position"] = Json::array({p.x, p.y, p.z});
        o["quaternion"] = Json::array({q.x, q.y, q.z, q.w});
        o["scale"] = Json::array({s.x, s.y, s.z});
        Json components = Json::array();
        for (auto& c : go.components()) {
            if (c->destroyRequested()) continue;
            const ComponentFactory* f = ComponentRegistry::Find(c->typeName());
            if (!f || f->type != &c->type())
                throw std::logic_error("cannot copy '" + go.Path() + "': its " + c->typeName() +
                                       " is not a type scene files know");
            Json fields = Json::object();
            JsonValueWriter w(fields, reference_);
            f->write(*c, w);
            fields["type"] = c->typeName();
            fields["enabled"] = c->enabled();
            components.push_back(std::move(fields));
        }
        o["components"] = std::move(components);
        Json children = Json::array();
        for (auto& ch : go.children())
            if (!ch->destroyRequested()) children.push_back(Object(*ch));
        o["children"] = std::move(children);
        return o;
    }

    GameObject* Outside(const std::string& token) const {
        if (token.size() < 2 || token[0] != kOutside) return nullptr;
        size_t i = std::stoul(token.substr(1));
        return i < outside_.size() ? outside_[i].get() : nullptr;
    }

private:
    static constexpr char kOutside = '\x01';

    void Index(GameObject& go, const std::string& path) {
        paths_.emplace(&go, path);
        for (auto& ch : go.children()) Index(*ch, path + "/" + ch->name());
    }

    void Reference(Json& out, const GameObject* target) {
        if (!target) {
            out = nullptr;
        } else if (auto it = paths_.find(target); it != paths_.end()) {
            out = it->second;
        } else {
            outside_.emplace_back(const_cast<GameObject*>(target));
            // Appended, not concatenated: g++ 12's -Wrestrict misreads the inlined insert.
            std::string token(1, kOutside);
            token += std::to_string(outside_.size() - 1);
            out = std::move(token);
        }
    }

    std::map<const GameObject*, std::string> paths_;
    std::vector<Ref<GameObject>> outside_;
    JsonValueWriter::ReferenceFn reference_ = [this](Json& out, const GameObject* go) { Reference(out, go); };
};

}  // namespace

GameObject* Instantiate(GameObject& original, GameObject* parent) {
    CopyWriter writer(original);
    Json description = writer.Object(original);
    SceneFileBuilder builder("copy of " + original.Path());
    builder.ResolveOutsideWith([&writer](const std::string& path) { return writer.Outside(path); });
    std::unique_ptr<GameObject> copy = builder.BuildTemplate(description);
    return GameObject::Attach(std::move(copy), parent ? nullptr : original.scene(), parent);
}

}  // namespace cd
