#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "race/ghost_run.h"

namespace Game {

// A ghost file that cannot be taken; the message says what is wrong with it.
class GhostFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a ghost file: compact binary, little-endian, a checksum at the end.
//
//   "CDGH"  u32 version  i32 track  u32 gates  u32 poses  f32 sample seconds  f32 end seconds
//   f32 x gates        the race clock at each gate
//   f32 x 7 x poses    position (x, y, z), rotation (w, x, y, z)
//   u32                CRC-32 of everything before it
//
// A two-minute run at 10 poses a second is about 34 KB.
class GhostFile {
public:
    static constexpr uint32_t kVersion = 1;
    // Larger than any run the game can record (hours of driving); a bigger file is not read.
    static constexpr size_t kMaxBytes = 16u << 20;

    static std::string Encode(const GhostRun& run);
    // Throws GhostFileError for bytes that are not a whole ghost of this version.
    static GhostRun Decode(std::string_view bytes);
};

}  // namespace Game
