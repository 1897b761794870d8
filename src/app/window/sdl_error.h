#pragma once

#include <stdexcept>
#include <string>

namespace cd::app {

// A failure of SDL or one of its libraries, with SDL's own account of it.
class SdlError : public std::runtime_error {
public:
    // "what: SDL's error text".
    explicit SdlError(const std::string& what);
};

}  // namespace cd::app
