/*
 * Turns a recorded run into a flat string of bytes and back. Encode appends the magic, the header,
 * the gate times and the poses, then a checksum over all of them. Decode walks the same layout
 * through Reader, which checks no bounds itself, so the length and the checksum are settled before
 * a single float is read. The two methods must keep the same field order.
 */
#include "race/ghost_file.h"

#include <fmt/format.h>
#include <zlib.h>

#include <bit>
#include <cmath>

namespace Game {
namespace {

constexpr std::string_view kMagic = "CDGH";
constexpr size_t kHeaderBytes = 28;
constexpr size_t kPoseFloats = 7;
constexpr size_t kChecksumBytes = 4;

// Shifts the lowest byte out first, so the file's byte order does not depend on the machine:
// 0x0102 becomes 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutF32(std::string& out, float f) { PutU32(out, std::bit_cast<uint32_t>(f)); }

uint32_t Crc(std::string_view bytes) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Reads the fields in order; the caller has checked the length.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return v;
    }
    float F32(const char* what) {
        float f = std::bit_cast<float>(U32());
        if (!std::isfinite(f)) throw GhostFileError(fmt::format("{} is not a number", what));
        return f;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

std::string GhostFile::Encode(const GhostRun& run) {
    std::string out;
    out.reserve(kHeaderBytes + 4 * run.gateTimes.size() + 4 * kPoseFloats * run.poses.size() + kChecksumBytes);
    out += kMagic;
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(run.trackId));
    PutU32(out, static_cast<uint32_t>(run.gateTimes.size()));
    PutU32(out, static_cast<uint32_t>(run.poses.size()));
    PutF32(out, run.sampleSeconds);
    PutF32(out, run.endSeconds);
    for (float t : run.gateTimes) PutF32(out, t);
    for (const GhostPose& p : run.poses) {
        PutF32(out, p.position.x);
        PutF32(out, p.position.y);
        PutF32(out, p.position.z);
        PutF32(out, p.rotation.w);
        PutF32(out, p.rotation.x);
        PutF32(out, p.rotation.y);
        PutF32(out, p.rotation.z);
    }
    // Crc runs over the string before PutU32 appends to it, so the checksum does not cover its own
    // four bytes.
    PutU32(out, Crc(out));
    return out;
}

GhostRun GhostFile::Decode(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) != kMagic) throw GhostFileError("not a ghost file");
    // At least 32 bytes must be there before Reader touches the fixed header fields, since it
    // indexes without a check.
    if (bytes.size() < kHeaderBytes + kChecksumBytes)
        throw GhostFileError(fmt::format("too short for a ghost ({} bytes)", bytes.size()));
    Reader r(bytes.substr(kMagic.size()));
    const uint32_t version = r.U32();
    if (version != kVersion) throw GhostFileError(fmt::format("format version {}, not {}", version, kVersion));
    GhostRun run;
    run.trackId = static_cast<int32_t>(r.U32());
    const uint64_t gates = r.U32(), poses = r.U32();
    // The counts are widened to 64 bits, so even the largest u32 values cannot overflow this sum.
    // Ten gates and 1200 poses need 28 + 40 + 33600 + 4 = 33672 bytes. An exact match also bounds
    // the loops and the two reserve calls below by the bytes really present.
    if (bytes.size() != kHeaderBytes + 4 * gates + 4 * kPoseFloats * poses + kChecksumBytes)
        throw GhostFileError(fmt::format("{} bytes, not what {} gates and {} poses take: cut short or damaged",
                                         bytes.size(), gates, poses));
    const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
    if (Reader(bytes.substr(body.size())).U32() != Crc(body)) throw GhostFileError("damaged: its checksum differs");
    if (gates == 0) throw GhostFileError("no gates");
    if (poses < 2) throw GhostFileError("fewer than two poses");

    run.sampleSeconds = r.F32("the sample time");
    run.endSeconds = r.F32("the finish time");
    if (run.sampleSeconds < 1e-3f || run.sampleSeconds > 10.0f)
        throw GhostFileError(fmt::format("a sample time of {} s", run.sampleSeconds));
    // The last pose stands at endSeconds, off the regular grid, so the last grid sample has index
    // poses - 2. With 12 poses that is sample 10, about 1.0 s at a step of 0.1. The check for two
    // poses above keeps the unsigned subtraction from wrapping.
    if (static_cast<double>(run.endSeconds) < static_cast<double>(run.sampleSeconds) * static_cast<double>(poses - 2))
        throw GhostFileError("its finish comes before its last sample");
    run.gateTimes.reserve(gates);
    for (uint64_t i = 0; i < gates; ++i) run.gateTimes.push_back(r.F32("a gate time"));
    run.poses.reserve(poses);
    for (uint64_t i = 0; i < poses; ++i) {
        GhostPose p;
        p.position.x = r.F32("a position");
        p.position.y = r.F32("a position");
        p.position.z = r.F32("a position");
        p.rotation.w = r.F32("a rotation");
        p.rotation.x = r.F32("a rotation");
        p.rotation.y = r.F32("a rotation");
        p.rotation.z = r.F32("a rotation");
        // A rotation slightly off unit length is scaled back to one; a length near zero is refused
        // before it can become a divisor.
        float length = glm::length(p.rotation);
        if (length < 0.5f || length > 2.0f) throw GhostFileError("a rotation that is not one");
        p.rotation /= length;
        run.poses.push_back(p);
    }
    return run;
}

}  // namespace Game
