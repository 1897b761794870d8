#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cd {

// One parameter value of an event: text, whole number, number or flag.
class AnalyticsValue {
public:
    using Variant = std::variant<std::string, std::int64_t, double, bool>;

    AnalyticsValue(const char* text) : value_(std::string(text)) {}
    AnalyticsValue(std::string text) : value_(std::move(text)) {}
    AnalyticsValue(std::string_view text) : value_(std::string(text)) {}
    AnalyticsValue(bool flag) : value_(flag) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) AnalyticsValue(T number) : value_(static_cast<std::int64_t>(number)) {}
    template <std::floating_point T>
    AnalyticsValue(T number) : value_(static_cast<double>(number)) {}

    const Variant& value() const { return value_; }
    bool operator==(const AnalyticsValue&) const = default;

private:
    Variant value_;
};

using AnalyticsParameters = std::map<std::string, AnalyticsValue, std::less<>>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParameters parameters;
    std::chrono::system_clock::time_point time;  // UTC, from WallClock
};

// Custom events by name. The application picks the sink once at start-up: a JSON-lines file in
// the data folder for the game, memory for tests (the default, so a run never writes by accident).
// Sending never throws into game code; a failed write is logged.
class Analytics {
public:
    static void CustomEvent(std::string_view name);
    static void CustomEvent(std::string_view name, AnalyticsParameters parameters);

    // The size a file reaches before it is rotated.
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    // Appends one JSON object per line: {"name":..., "parameters":{...}, "time":"2024-05-01T12:00:00.000Z"}.
    // A line that would take the file past `maxBytes` first moves it to "<path>.1" (replacing the
    // one before), so the events take at most twice that on disk.
    static void UseFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxFileBytes);
    // analytics.jsonl in the device's data folder.
    static void UseFile();
    static void UseMemory();

    // Events kept by the memory sink, oldest first.
    static const std::vector<AnalyticsEvent>& Recorded();
    static void ClearRecorded();
};

}  // namespace cd
