// Every asset link that ships in the configuration names something that ships: a built-in object
// template, or an entry of a content bundle that the game's own content folder holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "configs/car_data.h"
#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/io/bundle_archive.h"
#include "support/test_support.h"
#include "ui/windows/tuning/material_color_changer.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;

// All three keys are needed to count as a link. An object that holds only some of them is treated
// as ordinary data, and FindLinks goes on searching inside it.
bool IsLink(const nlohmann::json& j) {
    return j.is_object() && j.contains("assetBundle") && j.contains("path") && j.contains("editorPath");
}

// Every link object anywhere inside a configuration file, with where it sits.
void FindLinks(const nlohmann::json& j, const std::string& at,
               const std::function<void(const nlohmann::json&, const std::string&)>& found) {
    // A link ends the descent, so nothing inside it is searched or reported. The position grows on
    // the way down: a link in the first element of a list "models" in configs/a.json is reported
    // as configs/a.json.models[0].
    if (IsLink(j)) return found(j, at);
    if (j.is_object())
        for (auto& [k, v] : j.items()) FindLinks(v, at + "." + k, found);
    if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i) FindLinks(j[i], at + "[" + std::to_string(i) + "]", found);
}

TEST(ContentLinks, EveryLinkOfEveryShippedConfigurationNamesATemplateOrABundleEntry) {
    Engine engine;
    fs::path resources = SourceResourcesDir();
    int links = 0;
    for (auto& file : fs::recursive_directory_iterator(resources / "configs")) {
        if (file.path().extension() != ".json") continue;
        auto doc = nlohmann::json::parse(ReadFile(file.path()));
        FindLinks(doc, fs::relative(file.path(), resources).string(),
                  [&](const nlohmann::json& link, const std::string& at) {
                      SCOPED_TRACE(at);
                      ++links;
                      std::string bundle = link["assetBundle"], path = link["path"];
                      // A failed ASSERT returns from this lambda only, so the walk goes on and the
                      // other links are still checked.
                      ASSERT_FALSE(path.empty());
                      if (bundle.empty()) {
                          EXPECT_TRUE(Templates::Exists(path)) << "no built-in template " << path;
                          // A missing "asset" reads as an empty string, which cannot equal the
                          // path because the path was just found not to be empty.
                          EXPECT_EQ(link.value("asset", ""), path) << "the asset is the template the path names";
                          EXPECT_NO_THROW(Templates::Build(path));
                          return;
                      }
                      // Files of the same name may sit in several folders below bundles, and one
                      // that holds the path is enough. Once it is found, the short circuit keeps
                      // later archives from being opened.
                      bool held = false;
                      for (auto& entry : fs::recursive_directory_iterator(resources / "bundles"))
                          if (entry.is_regular_file() && entry.path().filename() == bundle)
                              held = held || BundleArchive::Open(entry.path())->Has(path);
                      EXPECT_TRUE(held) << "no shipped bundle " << bundle << " holds " << path;
                  });
    }
    // Without this count a walk that met no links at all would pass. Adding a car, or a link to an
    // existing one, means changing the number.
    EXPECT_EQ(links, 16) << "two models for each of the eight cars";
}

TEST(ContentLinks, EachGarageModelIsPaintedInItsOwnCarsColours) {
    Engine engine;
    // The set outlives the loop, so a material met before, in this car's model or an earlier one,
    // makes the insertion report false. Materials are compared by address: two equal but separate
    // ones count as different paints.
    std::set<const Material*> paints;
    for (auto& car : Utils::Configs::ConfigLoader::LoadAll<Configs::CarData>()) {
        SCOPED_TRACE(car->Id());
        auto model = Templates::Build(car->MenuTemplateLink.asset.name);
        auto* changer = model->GetComponent<UI::Windows::Tuning::MaterialColorChanger>();
        ASSERT_NE(changer, nullptr);
        EXPECT_EQ(changer->carId, car->Id());
        // An empty list would let the loop below pass without checking a single paint.
        ASSERT_FALSE(changer->renderer.empty());
        for (auto& r : changer->renderer) {
            ASSERT_TRUE(r && r->sharedMaterial());
            EXPECT_TRUE(paints.insert(r->sharedMaterial().get()).second) << "a paint no other car shares";
        }
    }
}

}  // namespace
}  // namespace cd::test
