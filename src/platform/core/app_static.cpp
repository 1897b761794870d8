/*
 * Collects the reset callbacks of AppStatic objects and runs them in registration order; the
 * function-local list exists by the first registration, whatever order statics initialize in.
 */
#include "platform/core/app_static.h"

#include <vector>

namespace cd {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void AppStatics::Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void AppStatics::ResetAll() {
    for (auto& r : Resets()) r();
}

}  // namespace cd
