/*
 * Keeps the one event log that recorders append to, picks entries from it by substring, and
 * registers the recorder component.
 */
#include "core_fixture.h"

namespace cd::test {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

std::vector<std::string> Only(const std::string& suffix) {
    std::vector<std::string> out;
    for (auto& e : Events())
        if (e.find(suffix) != std::string::npos)
            out.push_back(e);
    return out;
}

CD_REGISTER_COMPONENT(Recorder);

}  // namespace cd::test
