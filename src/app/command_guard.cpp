/*
 * Turns whatever a command's body throws into one printable line on standard error and exit status
 * 1, with RunGuarded passing a failing status on to the parser as an exception.
 */
#include "app/command_guard.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

namespace cd::app {
namespace {

// One line, whatever the message holds, and nothing in it that acts on the terminal.
std::string OneLine(std::string text) {
    // Done before Printable, which would otherwise spell the line breaks out as \n and \r.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return Printable(text);
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The unsigned value matters: bytes from 0x80 up, as in UTF-8 letters, pass unchanged,
        // where a signed char would compare as negative.
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == 0x1b) {
            out += "\\e";
        } else {
            out += fmt::format("\\x{:02x}", c);
        }
    }
    return out;
}

int Guarded(std::string_view command, const std::function<int()>& body) {
    std::string what;
    try {
        return body();
    } catch (const std::exception& e) {
        // Copied, since the exception is gone once the handler ends.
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
