/*
 * Sends each log line to stderr, if the console settings let it through, and then to every
 * registered sink. Settings and sinks sit in one process-wide state that all the static calls
 * share. A capture registers itself as a sink and stores the lines for later searching.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace cd {
namespace {

struct LogState {
    bool developmentBuild = false;
    bool consoleEnabled = true;
    LogLevel consoleLevel = LogLevel::Info;
    int nextId = 1;
    std::map<int, Log::Sink> sinks;
};

// Built on first use, so logging from another file's static initialiser works too.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // The level filters stderr only: at Warning, an Info line still reaches the sinks.
    if (s.consoleEnabled && level >= s.consoleLevel) {
        // The explicit length is needed because a string_view may lack a terminating zero.
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while we write; walk a copy.
    auto sinks = s.sinks;
    // Runs in id order; a sink removed by an earlier one still gets this line.
    for (auto& [id, sink] : sinks) sink(level, text);
}

void Log::Dev(std::string_view text) {
    if (State().developmentBuild) Write(LogLevel::Info, text);
}

bool Log::DevelopmentBuild() { return State().developmentBuild; }
void Log::SetDevelopmentBuild(bool on) { State().developmentBuild = on; }

int Log::AddSink(Sink sink) {
    auto& s = State();
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetConsoleLevel(LogLevel minimum) { State().consoleLevel = minimum; }
void Log::SetConsoleEnabled(bool on) { State().consoleEnabled = on; }
bool Log::ConsoleEnabled() { return State().consoleEnabled; }

LogCapture::LogCapture() {
    // The text is copied because the view may not outlive the call.
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts matching lines, not occurrences: "aa" holds "a" twice but adds 1.
int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace cd
