#pragma once

#include <string>

#include "platform/core/json_reader.h"

namespace Assets {

// A link to a heavy asset (a car model) authored inside a configuration asset. Game code does not
// open it itself: the content loader resolves it, from the built-in resources when `assetBundle`
// is empty, else from that content bundle at `path`.
struct Link {
    cd::TemplateRef asset;    // the asset itself, when it ships in the built-in resources
    std::string assetBundle;  // the content bundle that holds it; "" for the built-in resources
    std::string path;         // its path inside that bundle or the built-in resources
    std::string editorPath;   // for the authoring tools only

    bool IsBuiltIn() const { return assetBundle.empty(); }

    template <class V>
    void Reflect(V& v) {
        v("asset", asset);
        v("assetBundle", assetBundle);
        v("path", path);
        v("editorPath", editorPath);
    }
};

}  // namespace Assets
