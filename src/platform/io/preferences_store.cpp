#include "platform/io/preferences_store.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/io/atomic_file.h"
#include "platform/core/utf8.h"

namespace cd {
namespace {

using nlohmann::json;

// The file: {"entries":{"<key>":{"<type>":<value>},...},"version":1}, one entry object per key whose
// single member names the type: "text" (a JSON string), "bytes" (a text that is not valid UTF-8, each
// byte stored as the code point of the same number, so any bytes survive and the file stays valid
// JSON), "int" (a 32-bit integer) or "float" (a number, or "nan", "inf", "-inf").
constexpr int kFormatVersion = 1;

std::string BytesToCodePoints(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

struct BadShape : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string CodePointsToBytes(const std::string& text, const std::string& key) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[++i]);
            out.push_back(static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F)));
        } else {
            throw BadShape(fmt::format("\"{}\" holds a character above U+00FF in its bytes", key));
        }
    }
    return out;
}

int ReadInt(const json& v, const std::string& key) {
    bool inRange = false;
    if (v.is_number_unsigned()) {
        inRange = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    } else if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        inRange = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    if (!inRange) throw BadShape(fmt::format("\"{}\" is not a 32-bit integer", key));
    return static_cast<int>(v.get<std::int64_t>());
}

float ReadFloat(const json& v, const std::string& key) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    } else if (v.is_number()) {
        double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    }
    throw BadShape(fmt::format("\"{}\" is not a float", key));
}

template <class Map>
void ParseInto(const std::string& text, Map& values) {
    json doc = json::parse(text);
    if (!doc.is_object()) throw BadShape("not a JSON object");
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion)
        throw BadShape("unknown format version");
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) throw BadShape("no entries object");
    for (auto& [key, entry] : entries->items()) {
        if (!entry.is_object() || entry.size() != 1)
            throw BadShape(fmt::format("\"{}\" is not an object with one typed value", key));
        const auto only = entry.begin();
        const std::string& type = only.key();
        const json& v = only.value();
        if (type == "text" && v.is_string()) {
            values.emplace(key, v.template get<std::string>());
        } else if (type == "bytes" && v.is_string()) {
            values.emplace(key, CodePointsToBytes(v.template get_ref<const std::string&>(), key));
        } else if (type == "int") {
            values.emplace(key, ReadInt(v, key));
        } else if (type == "float") {
            values.emplace(key, ReadFloat(v, key));
        } else {
            throw BadShape(fmt::format("\"{}\" has an unknown type or a value of the wrong kind", key));
        }
    }
}

// Plain POSIX so a failing read shows as a failure, not as a short text.
bool ReadWhole(const std::filesystem::path& file, std::string& out) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return n == 0;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

std::string UtcStamp() { return fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::time(nullptr))); }

}  // namespace

PreferencesStore::PreferencesStore() : ops_(&FileOps::System()) {}

PreferencesStore::PreferencesStore(std::filesystem::path file, FileOps* ops)
    : file_(std::move(file)), ops_(ops ? ops : &FileOps::System()) {
    if (!file_.empty()) Load();
}

void PreferencesStore::Load() {
    // Whatever a killed save left behind; the store file itself is whole either way.
    ops_->Unlink(AtomicFile::TempPathFor(file_));

    std::error_code ec;
    auto status = std::filesystem::status(file_, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (ec) {
        Log::Errorf("Preferences file {} cannot be reached ({}); starting with empty preferences", file_.string(),
                    ec.message());
        return;
    }

    std::string text;
    if (status.type() != std::filesystem::file_type::regular) {
        SetAside("not a regular file");
        return;
    }
    if (!ReadWhole(file_, text)) {
        SetAside(fmt::format("cannot be read: {}", std::strerror(errno)));
        return;
    }
    try {
        ParseInto(text, values_);
    } catch (const std::exception& e) {
        values_.clear();
        SetAside(e.what());
    }
}

void PreferencesStore::SetAside(const std::string& why) {
    std::filesystem::path base = file_;
    base += ".broken-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    // Never over an older one: every damaged file is worth a look.
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
        target = base;
        target += fmt::format("-{}", n);
    }
    if (ops_->Rename(file_, target) == 0) {
        Log::Errorf("Preferences file {} is damaged ({}); kept as {}, starting with empty preferences", file_.string(),
                    why, target.filename().string());
    } else {
        Log::Errorf(
            "Preferences file {} is damaged ({}) and could not be set aside ({}); starting with empty preferences",
            file_.string(), why, std::strerror(errno));
    }
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(def);
}

int PreferencesStore::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* n = std::get_if<int>(&it->second)) return *n;
    return def;
}

float PreferencesStore::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void PreferencesStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PreferencesStore::SetFloat(std::string_view key, float value) { Set(key, value); }

void PreferencesStore::Set(std::string_view key, Value value) {
    // Keys are names in our code; one that is not UTF-8 is a bug, and it could not be written.
    if (!IsValidUtf8(key)) throw std::invalid_argument("preference key is not valid UTF-8");
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        return;  // the profile is saved on every pick-up; unchanged stores need no disk sync
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

bool PreferencesStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferencesStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferencesStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::string PreferencesStore::Serialize() const {
    json entries = json::object();
    for (const auto& [key, value] : values_) {
        json& entry = entries[key];
        if (auto* s = std::get_if<std::string>(&value)) {
            if (IsValidUtf8(*s))
                entry["text"] = *s;
            else
                entry["bytes"] = BytesToCodePoints(*s);
        } else if (auto* n = std::get_if<int>(&value)) {
            entry["int"] = *n;
        } else {
            float f = std::get<float>(value);
            // JSON has no NaN or infinity; nlohmann would write null and lose the type.
            if (std::isnan(f))
                entry["float"] = "nan";
            else if (std::isinf(f))
                entry["float"] = f > 0 ? "inf" : "-inf";
            else
                entry["float"] = f;
        }
    }
    json doc = json::object();
    doc["version"] = kFormatVersion;
    doc["entries"] = std::move(entries);
    return doc.dump() + "\n";
}

bool PreferencesStore::Flush() {
    if (file_.empty() || !dirty_) return true;
    std::string text;
    try {
        text = Serialize();
    } catch (const std::exception& e) {
        Log::Errorf("Could not save preferences to {}: {}", file_.string(), e.what());
        return false;
    }
    if (file_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);  // a failure shows up at the create below
    }
    std::string error;
    if (!AtomicFile::Write(file_, text, *ops_, &error)) {
        Log::Errorf("Could not save preferences to {}: {}", file_.string(), error);
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace cd
