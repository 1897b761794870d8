/*
 * Records game events in memory or as lines of JSON in a file. CustomEvent stamps the event with
 * the wall clock and looks at the shared state: with a file set, the event goes through JsonLine
 * and AppendLine, otherwise onto the recorded list. UseFile and UseMemory redirect later events
 * only; those already recorded stay until ClearRecorded. A failed write is logged and not retried
 * later.
 */
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    std::uintmax_t maxBytes = Analytics::kMaxFileBytes;
    std::vector<AnalyticsEvent> recorded;
};

AppStatic<AnalyticsState> state;

std::string IsoTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // Flooring rounds towards the past, so the time of day is never negative, even before 1970.
    // 1500 ms after the epoch gives 1970-01-01T00:00:01.500Z.
    auto ms = floor<milliseconds>(t);
    auto day = floor<days>(ms);
    year_month_day date{day};
    hh_mm_ss time{ms - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

std::string JsonLine(const AnalyticsEvent& event) {
    // Starts as an object, so an event without parameters writes {} and not null.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (auto& entry : event.parameters)
        std::visit([&](const auto& v) { parameters[entry.first] = v; }, entry.second.value());
    nlohmann::ordered_json line;
    line["name"] = event.name;
    line["parameters"] = std::move(parameters);
    line["time"] = IsoTime(event.time);
    // Texts from the game may hold broken UTF-8; replace it rather than lose the event.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int OpenForAppend(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// One write call per line with O_APPEND, so lines from two processes never interleave.
void AppendLine(const std::filesystem::path& path, const std::string& line, std::uintmax_t maxBytes) {
    std::error_code ec;
    // The error code is not looked at: if the folder is missing, the open below fails and logs the
    // reason.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = OpenForAppend(path);
    if (fd < 0) {
        Log::Errorf("Analytics: cannot open {}: {}", path.string(), std::strerror(errno));
        return;
    }
    struct stat st {};
    // A line that fits exactly stays: with a limit of 100 and 90 bytes in the file, 10 more are
    // appended, while 11 move the file aside. An empty file is never moved, so a single line
    // longer than the limit is still written.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) + line.size() > maxBytes) {
        // Full: the older events move aside, one file of them, and a new file begins.
        ::close(fd);
        std::filesystem::path older = path;
        older += ".1";
        // rename replaces an earlier ".1" file, so the events in that one are lost at this point.
        if (::rename(path.c_str(), older.c_str()) != 0) {
            // The bound holds: the event is dropped rather than the file grown past it.
            Log::Errorf("Analytics: {} is full and cannot be moved aside: {}", path.string(), std::strerror(errno));
            return;
        }
        fd = OpenForAppend(path);
        if (fd < 0) {
            Log::Errorf("Analytics: cannot open {}: {}", path.string(), std::strerror(errno));
            return;
        }
    }
    const char* data = line.data();
    std::size_t left = line.size();
    // write may take only part of the line, so the loop goes on from the first byte not yet taken;
    // a call interrupted by a signal is simply repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Log::Errorf("Analytics: cannot write {}: {}", path.string(), n < 0 ? std::strerror(errno) : "no progress");
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // close can report a write error that came late. It is logged only when the whole line was
    // handed over, as otherwise the loop has already logged a failure.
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
        AppendLine(*state->file, JsonLine(event), state->maxBytes);
    } catch (const std::exception& e) {
        Log::Errorf("Analytics: event \"{}\" not written: {}", event.name, e.what());
    }
}

void Analytics::UseFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    // Nothing is opened here; each event opens the file anew, so a bad path shows up as a logged
    // error at the first event.
    state->file = path;
    state->maxBytes = maxBytes;
}
void Analytics::UseFile() { UseFile(Device::PersistentDataPath() / "analytics.jsonl"); }
void Analytics::UseMemory() { state->file.reset(); }

// This is the live list, not a copy: a later event kept in memory may move its elements, so don't
// hold references to them across CustomEvent.
const std::vector<AnalyticsEvent>& Analytics::Recorded() { return state->recorded; }
void Analytics::ClearRecorded() { state->recorded.clear(); }

}  // namespace cd
