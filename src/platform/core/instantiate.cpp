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

// The copy's references as tokens the builder hands back to us: an object of the copied tree by
// its place in the tree (a path of names would name the first of two same-named siblings), an
// object outside by the original itself.
class CopyWriter {
public:
    explicit CopyWriter(GameObject& root) { Index(root); }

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
        for (GameObject* ch : Copied(go)) children.push_back(Object(*ch));
        o["children"] = std::move(children);
        return o;
    }

    // What a token names once the copy is built: `roots` holds the copy alone.
    GameObject* Resolve(const std::string& token, const std::vector<GameObject*>& roots) {
        if (token.size() < 2 || (token[0] != kOutside && token[0] != kInside)) return nullptr;
        size_t i = std::stoul(token.substr(1));
        if (token[0] == kOutside) return i < outside_.size() ? outside_[i].get() : nullptr;
        if (roots.size() != 1) return nullptr;
        if (copied_.empty()) Collect(*roots[0], copied_);
        return i < copied_.size() ? copied_[i] : nullptr;
    }

private:
    static constexpr char kOutside = '\x01';
    static constexpr char kInside = '\x02';

    // The children that are copied, in the order the copy holds them.
    static std::vector<GameObject*> Copied(GameObject& go) {
        std::vector<GameObject*> out;
        for (auto& ch : go.children())
            if (!ch->destroyRequested()) out.push_back(ch.get());
        return out;
    }

    // The tree in preorder: the copy's tree is the same shape as the original's copied part.
    static void Collect(GameObject& go, std::vector<GameObject*>& out) {
        out.push_back(&go);
        for (GameObject* ch : Copied(go)) Collect(*ch, out);
    }

    void Index(GameObject& root) {
        std::vector<GameObject*> order;
        Collect(root, order);
        for (size_t i = 0; i < order.size(); ++i) places_.emplace(order[i], i);
    }

    static std::string Token(char kind, size_t index) {
        // Appended, not concatenated: g++ 12's -Wrestrict misreads the inlined insert.
        std::string token(1, kind);
        token += std::to_string(index);
        return token;
    }

    void Reference(Json& out, const GameObject* target) {
        if (!target) {
            out = nullptr;
        } else if (auto it = places_.find(target); it != places_.end()) {
            out = Token(kInside, it->second);
        } else {
            outside_.emplace_back(const_cast<GameObject*>(target));
            out = Token(kOutside, outside_.size() - 1);
        }
    }

    std::map<const GameObject*, size_t> places_;
    std::vector<Ref<GameObject>> outside_;
    std::vector<GameObject*> copied_;
    JsonValueWriter::ReferenceFn reference_ = [this](Json& out, const GameObject* go) { Reference(out, go); };
};

}  // namespace

GameObject* Instantiate(GameObject& original, GameObject* parent) {
    CopyWriter writer(original);
    Json description = writer.Object(original);
    SceneFileBuilder builder("copy of " + original.Path());
    builder.ResolveOutsideWith([&writer](const std::string& token, const std::vector<GameObject*>& roots) {
        return writer.Resolve(token, roots);
    });
    std::unique_ptr<GameObject> copy = builder.BuildTemplate(description);
    return GameObject::Attach(std::move(copy), parent ? nullptr : original.scene(), parent);
}

}  // namespace cd
