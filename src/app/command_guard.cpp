/*
 * Turns whatever a command's body throws into one line on standard error and exit status 1, and
 * passes a normal status through. RunGuarded wraps Guarded and throws a non-zero status on to the
 * parser's caller.
 */
#include "app/command_guard.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

namespace cd::app {
namespace {

// One line, whatever the message holds.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int Guarded(std::string_view command, const std::function<int()>& body) {
    std::string what;
    try {
        return body();
    } catch (const std::exception& e) {
        // Copied, because the exception is gone once the handler ends.
        what = e.what();
    } catch (...) {
        what = "an unknown error";
    }
    std::cerr << "citydrive" << (command.empty() ? "" : " ") << command << ": " << OneLine(what) << std::endl;
    return 1;
}

void RunGuarded(std::string_view command, const std::function<int()>& body) {
    if (int rc = Guarded(command, body); rc != 0) throw CLI::RuntimeError(rc);
}

}  // namespace cd::app
