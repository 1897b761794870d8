#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cd::app {

// Runs the body of `citydrive COMMAND` so that nothing it throws ends the program: an error becomes
// one line on standard error, "citydrive COMMAND: what went wrong", and the exit status 1.
// Otherwise the body's own exit status. An empty command names the program alone.
int Guarded(std::string_view command, const std::function<int()>& body);
// Outside text (a script's line, a file's name) as it may go to the terminal: control characters
// (escape, carriage return, ...) written as \e, \r, \xNN, so that none acts on the terminal.
std::string Printable(std::string_view text);
// Guarded, as a command's callback runs it: a status other than 0 goes back to main as the
// parser's CLI::RuntimeError.
void RunGuarded(std::string_view command, const std::function<int()>& body);

}  // namespace cd::app
