#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

// Builds scene objects from the JSON of a scene file ({"objects": [...]}) or of an object
// template (one object). Everything is built detached: nothing awakes until the caller attaches
// the roots. Unknown keys, component types, fields and references are errors naming the file
// and the place: "scenes/1_Menu.json: objects[0].components[1] (SceneLoader).loadingWindow: ...".
class SceneFileBuilder : public ReadContext {
public:
    explicit SceneFileBuilder(std::string fileLabel) : file_(std::move(fileLabel)) {}

    std::vector<std::unique_ptr<GameObject>> BuildScene(const Json& doc);
    std::unique_ptr<GameObject> BuildTemplate(const Json& doc);

    // References that are not paths of what is built (a copy's tokens for its own parts and for
    // objects outside the copied tree): paths the built roots do not hold are asked of this, with
    // those roots, and it returns null for a path it does not know either.
    using OutsideFn = std::function<GameObject*(const std::string& path, const std::vector<GameObject*>& roots)>;
    void ResolveOutsideWith(OutsideFn outside) { outside_ = std::move(outside); }

    void ResolveLater(std::string objectPath, std::string fieldPath,
                      std::function<std::string(GameObject*)> assign) override;
    void CheckTemplate(const std::string& name, const std::string& fieldPath) override;

private:
    struct Pending {
        std::string objectPath;
        std::string fieldPath;
        std::function<std::string(GameObject*)> assign;
    };

    std::unique_ptr<GameObject> BuildObject(const Json& obj, const std::string& at, int depth);
    void Resolve(const std::vector<GameObject*>& roots);
    [[noreturn]] void Fail(const std::string& at, const std::string& what) const;

    std::string file_;
    std::vector<Pending> pending_;
    OutsideFn outside_;
};

// Object templates from resources/templates/NAME.json, parsed once per run.
class Templates {
public:
    static bool Exists(const std::string& name);
    // A new copy of the template, at its own pose or the given one, in the active scene or under
    // a parent. Throws when the template is missing or broken.
    static GameObject* Instantiate(const std::string& name, GameObject* parent = nullptr);
    static GameObject* Instantiate(const std::string& name, const glm::vec3& position, const glm::quat& rotation,
                                   GameObject* parent = nullptr);
    // The built copy, not yet in any scene.
    static std::unique_ptr<GameObject> Build(const std::string& name);
};

}  // namespace cd
