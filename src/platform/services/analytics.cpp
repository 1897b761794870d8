/*
 * Records named events with their parameters and a UTC time, either in a vector in memory or as
 * lines of JSON appended to a file. CustomEvent stamps the event and picks the sink by whether the
 * shared state holds a path. For a file, JsonLine builds the text and AppendLine opens, writes and
 * closes the file for that one event. Failures on the file path end in the log, not in the caller.
 */
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "platform/device/device.h"

namespace cd {
namespace {

struct AnalyticsState {
    std::optional<std::filesystem::path> file;  // none: memory
    std::vector<AnalyticsEvent> recorded;
};

AppStatic<AnalyticsState> state;

std::string IsoTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // floor rounds towards the past, so times before 1970 also give a time of day from 00:00 up:
    // 1.5 s before the epoch is 23:59:58.500 on 1969-12-31, where truncation would leave a
    // negative remainder.
    auto ms = floor<milliseconds>(t);
    auto day = floor<days>(ms);
    year_month_day date{day};
    hh_mm_ss time{ms - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

std::string JsonLine(const AnalyticsEvent& event) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    // Visiting the variant stores each value as its own JSON type, so a flag stays true or false
    // and a number is not quoted.
    for (auto& entry : event.parameters)
        std::visit([&](const auto& v) { parameters[entry.first] = v; }, entry.second.value());
    nlohmann::ordered_json line;
    line["name"] = event.name;
    line["parameters"] = std::move(parameters);
    line["time"] = IsoTime(event.time);
    // Texts from the game may hold broken UTF-8; replace it rather than lose the event.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// One write call per line with O_APPEND, so lines from two processes never interleave.
void AppendLine(const std::filesystem::path& path, const std::string& line) {
    std::error_code ec;
    // The error code is not read, because a folder that could not be made shows up as a failure of
    // open below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Errorf("Analytics: cannot open {}: {}", path.string(), std::strerror(errno));
        return;
    }
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Log::Errorf("Analytics: cannot write {}: {}", path.string(), n < 0 ? std::strerror(errno) : "no progress");
            break;
        }
        // write may take part of the data: after 60 of 100 bytes, the next round sends the
        // remaining 40.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // After a failed write the problem is already logged, so a close error is reported just for a
    // line that went out whole.
    if (::close(fd) != 0 && left == 0)
        Log::Errorf("Analytics: cannot write {}: {}", path.string(), std::strerror(errno));
}

}  // namespace

void Analytics::CustomEvent(std::string_view name) { CustomEvent(name, {}); }

void Analytics::CustomEvent(std::string_view name, AnalyticsParameters parameters) {
    if (name.empty()) {
        Log::Warning("Analytics: an event without a name is dropped");
        return;
    }
    AnalyticsEvent event{std::string(name), std::move(parameters), WallClock::Now()};
    if (!state->file) {
        state->recorded.push_back(std::move(event));
        return;
    }
    try {
        AppendLine(*state->file, JsonLine(event));
    } catch (const std::exception& e) {
        Log::Errorf("Analytics: event \"{}\" not written: {}", event.name, e.what());
    }
}

// Stores the path without touching the disk; a path that cannot be opened is noticed at the next
// event.
void Analytics::UseFile(const std::filesystem::path& path) { state->file = path; }
void Analytics::UseFile() { UseFile(Device::PersistentDataPath() / "analytics.jsonl"); }
// Events already in the memory list stay there through a change of sink.
void Analytics::UseMemory() { state->file.reset(); }

const std::vector<AnalyticsEvent>& Analytics::Recorded() { return state->recorded; }
void Analytics::ClearRecorded() { state->recorded.clear(); }

}  // namespace cd
