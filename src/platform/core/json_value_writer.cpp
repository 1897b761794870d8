/*
 * Carries out the value writer's assignments on DOM nodes, where the full JSON type is visible.
 */
#include "platform/core/json_value_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace cd::json {

Json& SetMember(Json& object, std::string_view key) { return object[std::string(key)]; }
// The returned reference is good only until the next append, which may move the elements.
Json& Append(Json& array) {
    array.push_back(nullptr);
    return array.back();
}
void SetNull(Json& j) { j = nullptr; }
void SetArray(Json& j) { j = Json::array(); }
void SetObject(Json& j) { j = Json::object(); }
void SetBool(Json& j, bool v) { j = v; }
void SetInt(Json& j, int64_t v) { j = v; }
void SetUInt(Json& j, uint64_t v) { j = v; }
void SetFloat(Json& j, double v) { j = std::isfinite(v) ? Json(v) : Json(0); }
void SetString(Json& j, std::string_view v) { j = std::string(v); }

}  // namespace cd::json
