#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/async_operation.h"
#include "platform/core/json_reader.h"

namespace cd {

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Built-in resources, by name: the path under the resources folder without its extension
// ("AssetBundleConfig", "configs/cars/car_0"). Configuration assets are JSON objects with a
// "kind" naming their type; a type T says its kind with `static constexpr const char* kKind`.
// Loaded assets stay loaded, shared and read-only, for the rest of the run.
class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    static std::optional<std::filesystem::path> Find(std::string_view name, std::string_view ext = ".json");
    static bool Exists(std::string_view name, std::string_view ext = ".json");
    static std::string ReadText(std::string_view name, std::string_view ext = ".json");
    // Names (without extension) of the files under a folder with the extension, sorted.
    static std::vector<std::string> List(std::string_view folder, std::string_view ext = ".json");

    // Null when there is no such asset or it is of another kind; throws ResourceError when the
    // file is broken or its fields do not fit the type.
    template <class T>
    static std::shared_ptr<const T> Load(std::string_view name);
    // Every asset of the kind under a folder (default: all configuration folders), in name order.
    template <class T>
    static std::vector<std::shared_ptr<const T>> LoadAll(std::string_view folder = "");

    template <class T>
    class Request : public AsyncOperation {
    public:
        std::shared_ptr<const T> asset;
    };
    // Completes in the next frame's completion phase.
    template <class T>
    static std::shared_ptr<Request<T>> LoadAsync(std::string name);

    // The parsed JSON and kind of a configuration asset, cached.
    struct Entry {
        std::string kind;
        std::shared_ptr<const Json> json;
        std::shared_ptr<const void> asset;
    };
    static Entry* Asset(std::string_view name);
    static std::vector<std::string> NamesOfKind(std::string_view kind, std::string_view folder);
    static void Post(std::function<void()> fn);
};

template <class T>
std::shared_ptr<const T> Resources::Load(std::string_view name) {
    Entry* e = Asset(name);
    if (!e || e->kind != T::kKind) return nullptr;
    if (!e->asset) {
        auto t = std::make_shared<T>();
        try {
            JsonReader(*e->json, true, std::string(name), nullptr, "kind").ReadRecord(*t);
        } catch (const JsonError& err) {
            throw ResourceError(std::string(name) + ": " + err.what());
        }
        e->asset = t;
    }
    return std::static_pointer_cast<const T>(e->asset);
}

template <class T>
std::vector<std::shared_ptr<const T>> Resources::LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<const T>> out;
    for (auto& n : NamesOfKind(T::kKind, folder))
        if (auto a = Load<T>(n)) out.push_back(std::move(a));
    return out;
}

template <class T>
std::shared_ptr<Resources::Request<T>> Resources::LoadAsync(std::string name) {
    auto req = std::make_shared<Request<T>>();
    Post([req, name = std::move(name)] {
        try {
            req->asset = Load<T>(name);
            req->Complete();
        } catch (const std::exception& e) {
            req->Complete(e.what());
        }
    });
    return req;
}

}  // namespace cd
