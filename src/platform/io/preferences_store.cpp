/*
 * Keeps typed preferences in memory and carries them to and from one JSON file. Load fills values_
 * at construction; a file with problems is moved aside when nothing in it reads, or copied aside
 * when some entries do. Texts set lazily wait in lazy_ as functions until a read or a flush needs
 * them, and every change goes through Set or a delete, which mark the store dirty.
 * FlushInBackground runs the waiting functions first, then hands a copy of the values to the
 * writer, and Wait blocks until that is written. A store without a file does the same in memory
 * alone.
 */
#include "platform/io/preferences_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/core/json_fast_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/io/atomic_file.h"

namespace cd {
namespace {

// The file: {"entries":{"<key>":{"<type>":<value>},...},"version":1}, one entry object per key whose
// single member names the type: "text" (a JSON string), "bytes" (a text that is not valid UTF-8, each
// byte stored as the code point of the same number, so any bytes survive and the file stays valid
// JSON), "int" (a 32-bit integer) or "float" (a number, or "nan", "inf", "-inf"). Keys in byte
// order, no white space, one line.
constexpr int kFormatVersion = 1;

// Reads each byte as the code point of the same number and writes that as UTF-8. Byte 0xE9 becomes
// 0xC3 0xA9, which CodePointsToBytes turns back into 0xE9. The text is valid UTF-8 whatever the
// bytes were.
void AppendBytesAsCodePoints(std::string& out, std::string_view bytes) {
    std::string text;
    // A byte gives at most two bytes of UTF-8.
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
        } else {
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    AppendJsonString(out, text);
}

// False when a character is above U+00FF, which no byte gives.
bool CodePointsToBytes(const std::string& text, std::string& out) {
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Lead bytes 0xC2 and 0xC3 cover exactly U+0080 to U+00FF, so a higher lead byte means a
        // character that came from no byte. On false, `out` holds what was converted up to there.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[++i]);
            out.push_back(static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

void AppendFloat(std::string& out, float f) {
    // JSON has no NaN or infinity.
    if (std::isnan(f)) {
        out += "\"nan\"";
    } else if (std::isinf(f)) {
        out += f > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        // As a double, so the text reads back to the same float through a double, whoever reads it.
        size_t start = out.size();
        // Widening a float to double is exact: 0.1f is written as 0.10000000149011612, and
        // narrowing that gives 0.1f again.
        fmt::format_to(std::back_inserter(out), "{}", static_cast<double>(f));
        // A whole value prints without a point, so 3 becomes 3.0. The search begins at `start`
        // because the text before it has letters and points of its own. FloatOf takes a whole
        // number too, so a file edited by hand may leave the point out.
        if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
    }
}

// Works on its argument alone and touches no member, because the writer thread runs it on a copy
// while the store goes on changing.
template <class Values>
std::string SerializeValues(const Values& values) {
    // Only an estimate, with an eighth added to each text for escapes. Too low a guess costs a
    // reallocation, nothing more.
    size_t size = 32;
    for (const auto& [key, value] : values) {
        size += key.size() + 16;
        if (auto* s = std::get_if<std::string>(&value)) size += s->size() + s->size() / 8;
    }
    std::string out;
    out.reserve(size);
    out += "{\"entries\":{";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        if (auto* s = std::get_if<std::string>(&value)) {
            if (IsValidUtf8(*s)) {
                out += ":{\"text\":";
                AppendJsonString(out, *s);
            } else {
                out += ":{\"bytes\":";
                AppendBytesAsCodePoints(out, *s);
            }
        } else if (auto* n = std::get_if<int>(&value)) {
            fmt::format_to(std::back_inserter(out), ":{{\"int\":{}", *n);
        } else {
            out += ":{\"float\":";
            AppendFloat(out, std::get<float>(value));
        }
        out += '}';
    }
    // Doubled braces are fmt's escape for one brace, so an empty store comes out as
    // {"entries":{},"version":1} and a line break.
    fmt::format_to(std::back_inserter(out), "}},\"version\":{}}}\n", kFormatVersion);
    return out;
}

// The key as it appears in the file, quoted, so a key with a line break stays on one log line.
std::string Quoted(std::string_view key) {
    std::string out;
    AppendJsonString(out, key);
    return out;
}

using Number = JsonPull::Number;

// Refuses rather than wraps: 2147483648 gives nullopt. A number the reader holds as a double gives
// nullopt too, even when it is whole.
std::optional<int> IntOf(const Number& n) {
    if (n.type == Number::Type::Unsigned && n.u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return static_cast<int>(n.u);
    if (n.type == Number::Type::Integer && n.i >= std::numeric_limits<int>::min()) return static_cast<int>(n.i);
    return std::nullopt;
}

std::optional<float> FloatOf(const Number& n) {
    double d = n.type == Number::Type::Unsigned  ? static_cast<double>(n.u)
               : n.type == Number::Type::Integer ? static_cast<double>(n.i)
                                                 : n.d;
    // The range is checked first because converting a double beyond the float range is undefined;
    // 1e39 is refused here.
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    return std::nullopt;
}

// Reads the one typed value of an entry; nullopt (the value consumed) with the reason when it does
// not read as its type says.
template <class Value>
std::optional<Value> ReadTyped(JsonPull& p, const std::string& type, std::string& why) {
    // Each path below must consume exactly one value, whether it reads well or not, since
    // ReadEntries goes straight on to the next key.
    const JsonPull::Kind kind = p.Peek();
    if (type == "text" && kind == JsonPull::Kind::String) {
        std::string s;
        p.ReadString(s);
        return Value(std::move(s));
    }
    if (type == "bytes" && kind == JsonPull::Kind::String) {
        std::string s, bytes;
        p.ReadString(s);
        if (CodePointsToBytes(s, bytes)) return Value(std::move(bytes));
        why = "holds a character above U+00FF in its bytes";
        return std::nullopt;
    }
    if (type == "int" && kind == JsonPull::Kind::Number) {
        if (auto n = IntOf(p.ReadNumber())) return Value(*n);
        why = "is not a 32-bit integer";
        return std::nullopt;
    }
    if (type == "float" && (kind == JsonPull::Kind::Number || kind == JsonPull::Kind::String)) {
        if (kind == JsonPull::Kind::Number) {
            if (auto f = FloatOf(p.ReadNumber())) return Value(*f);
        } else {
            std::string s;
            p.ReadString(s);
            if (s == "nan") return Value(std::numeric_limits<float>::quiet_NaN());
            if (s == "inf") return Value(std::numeric_limits<float>::infinity());
            if (s == "-inf") return Value(-std::numeric_limits<float>::infinity());
        }
        why = "is not a float";
        return std::nullopt;
    }
    // Reached when the type is unknown or the value's kind does not fit it. Skipping the value
    // lets the entries after this one still be read.
    p.SkipValue();
    bool known = type == "text" || type == "bytes" || type == "int" || type == "float";
    why = known ? fmt::format("holds a value of the wrong kind for \"{}\"", type)
                : fmt::format("has an unknown type {}", Quoted(type));
    return std::nullopt;
}

// Reads every entry that reads into `values` and says what did not. An error in the text itself
// ends the reading there: the entries before it are kept.
template <class Values>
void ReadEntries(const std::string& text, Values& values, std::vector<std::string>& problems) {
    using Value = typename Values::mapped_type;
    JsonPull p(text);
    bool sawEntries = false;
    // Kept until the end because the version stands after the entries in the file; entries are
    // therefore read whatever the version turns out to be.
    std::optional<Number> version;
    std::string key;  // the entry being read, for a text that breaks inside it
    try {
        p.BeginDocument();
        if (p.Peek() != JsonPull::Kind::Object) {
            problems.push_back("not a JSON object");
            return;
        }
        p.BeginObject();
        std::string_view name;
        while (p.NextKey(name)) {
            if (name == "version" && p.Peek() == JsonPull::Kind::Number) {
                version = p.ReadNumber();
            } else if (name == "entries" && p.Peek() == JsonPull::Kind::Object) {
                sawEntries = true;
                p.BeginObject();
                std::string_view entry;
                while (p.NextKey(entry)) {
                    key.assign(entry);
                    if (p.Peek() != JsonPull::Kind::Object) {
                        p.SkipValue();
                        problems.push_back(Quoted(key) + " is not an object with one typed value; dropped");
                        key.clear();
                        continue;
                    }
                    p.BeginObject();
                    std::string_view tag;
                    int members = 0;
                    std::optional<Value> value;
                    std::string why;
                    while (p.NextKey(tag)) {
                        // Only the first member is read. Further ones are skipped but counted, and
                        // the check after the loop then drops the whole entry, as it does one with
                        // no member.
                        if (++members > 1) {
                            p.SkipValue();
                            continue;
                        }
                        value = ReadTyped<Value>(p, std::string(tag), why);
                    }
                    if (members != 1)
                        problems.push_back(Quoted(key) + " is not an object with one typed value; dropped");
                    else if (!value)
                        problems.push_back(Quoted(key) + " " + why + "; dropped");
                    else
                        values.insert_or_assign(key, std::move(*value));
                    // From here an error lies between entries, so the message must not name this
                    // one as lost.
                    key.clear();
                }
            } else {
                p.SkipValue();  // room for what a later version adds
            }
        }
        p.EndDocument();
    } catch (const JsonError& e) {
        problems.push_back(
            key.empty() ? std::string(e.what())
                        : fmt::format("{} (inside {}, which is dropped with all after it)", e.what(), Quoted(key)));
        return;
    }
    // Reached only when the text parsed to its end. A wrong or missing version is reported as a
    // problem, but the entries already read stay in `values`.
    if (!sawEntries) problems.push_back("no entries object");
    if (!version) {
        problems.push_back("no format version");
    } else if (IntOf(*version) != kFormatVersion) {
        const Number& v = *version;
        std::string shown = v.type == Number::Type::Unsigned  ? fmt::format("{}", v.u)
                            : v.type == Number::Type::Integer ? fmt::format("{}", v.i)
                                                              : fmt::format("{}", v.d);
        problems.push_back(fmt::format("format version {}, not {}", shown, kFormatVersion));
    }
}

// Plain POSIX so a failing read shows as a failure, not as a short text.
bool ReadWhole(const std::filesystem::path& file, std::string& out) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; that is no failure, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close may change errno, and Load puts errno into its message after a false return.
            int saved = errno;
            ::close(fd);
            errno = saved;
            // Zero is the end of the file, so an empty file counts as read. After a failure `out`
            // may hold the first part of the file.
            return n == 0;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "; ") + l;
    return out;
}

}  // namespace

// A store without a file. Here and below writer_ is built from *ops_, so ops_ must stay declared
// before writer_ in the class, because members are initialised in that order.
PreferencesStore::PreferencesStore() : ops_(&FileOps::System()), writer_(*ops_) {}

// A null `ops` means the system's file operations. One that is passed in is not owned and must
// outlive the store, whose destructor still waits for writes.
PreferencesStore::PreferencesStore(std::filesystem::path file, FileOps* ops, Access access)
    : file_(std::move(file)), ops_(ops ? ops : &FileOps::System()), access_(access), writer_(*ops_) {
    if (!file_.empty()) Load();
}

PreferencesStore::~PreferencesStore() {
    // Wait may run lazy functions, and an exception leaving a destructor would end the program. It
    // flushes only if a flush was requested; changes that nobody asked to save are not written
    // here.
    try {
        Wait();
    } catch (const std::exception& e) {
        Log::Errorf("Could not save preferences to {}: {}", file_.string(), e.what());
    }
    ReportFailures();
}

void PreferencesStore::Load() {
    // A read-only store must leave the disk as it is, so clearing leftovers, setting aside and
    // copying all depend on this.
    const bool writable = access_ == Access::ReadWrite;
    // Whatever killed saves left behind; the store file itself is whole either way.
    if (writable) AtomicFile::RemoveLeftovers(file_, *ops_);

    std::error_code ec;
    auto status = std::filesystem::status(file_, ec);
    // No file is the normal first start, not a problem. This is tested before `ec`, which may be
    // set for a missing file as well.
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (ec) {
        // Nothing is known about the file's content here, so it is neither renamed nor copied.
        loaded_.nothingRead = true;
        loaded_.failure = fmt::format("cannot be reached: {}", ec.message());
        if (writable)
            Log::Errorf("Preferences file {} {}; starting with empty preferences", file_.string(), loaded_.failure);
        return;
    }

    std::string text;
    if (status.type() != std::filesystem::file_type::regular) {
        loaded_.problems.push_back("not a regular file");
    } else if (!ReadWhole(file_, text)) {
        loaded_.problems.push_back(fmt::format("cannot be read: {}", std::strerror(errno)));
    } else {
        ReadEntries(text, values_, loaded_.problems);
    }
    if (loaded_.problems.empty()) return;

    // Nothing usable was read, so the file itself can be moved away without a copy. This also
    // covers a file that could not be read and one whose only fault is its version but which has
    // no entries.
    if (values_.empty()) {
        loaded_.nothingRead = true;
        if (writable) SetAside(Joined(loaded_.problems));
        return;
    }
    if (!writable) return;
    for (const auto& problem : loaded_.problems) Log::Errorf("Preferences file {}: {}", file_.string(), problem);
    // The next flush replaces the file, so the original text, with the entries that were dropped,
    // has to be kept before that.
    KeepCopy(text);
    dirty_ = true;  // the next flush writes the store without what was dropped
}

// Moves the damaged file out of the way, so the next start finds no store file instead of the same
// damage. If the rename fails, the file stays where it was and loaded_.failure says why.
void PreferencesStore::SetAside(const std::string& why) {
    const std::filesystem::path target = AtomicFile::BrokenName(file_);
    if (ops_->Rename(file_, target) == 0) {
        loaded_.keptAs = target;
        Log::Errorf("Preferences file {} is damaged ({}); kept as {}, starting with empty preferences", file_.string(),
                    why, target.filename().string());
    } else {
        loaded_.failure = fmt::format("could not be set aside: {}", std::strerror(errno));
        Log::Errorf("Preferences file {} is damaged ({}) and {}; starting with empty preferences", file_.string(), why,
                    loaded_.failure);
    }
}

// Leaves the store file in place and writes its text beside it. A run that ends without a flush
// leaves the damaged file as it was, and without the search below each further start would add
// another copy.
void PreferencesStore::KeepCopy(const std::string& text) {
    // Once: a copy with the same bytes from an earlier start is enough.
    const std::string prefix = file_.filename().string() + ".broken-";
    // A bare file name has an empty parent path, which cannot be listed.
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    // An error in listing the directory only ends the search; a new copy is then written.
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        std::error_code sizeError;
        // Comparing sizes first avoids reading files that cannot match. When the size cannot be
        // read, file_size returns the largest value, so the file is passed over.
        if (!it->is_regular_file(sizeError) || it->file_size(sizeError) != text.size()) continue;
        std::string other;
        if (ReadWhole(it->path(), other) && other == text) {
            loaded_.keptAs = it->path();
            Log::Errorf(
                "Preferences file {} is damaged; its original is already kept as {}, every entry that reads "
                "is kept",
                file_.string(), it->path().filename().string());
            return;
        }
    }
    const std::filesystem::path target = AtomicFile::BrokenName(file_);
    std::string error;
    if (AtomicFile::Write(target, text, *ops_, &error)) {
        loaded_.keptAs = target;
        Log::Errorf("Preferences file {} is damaged; its original is kept as {}, every entry that reads is kept",
                    file_.string(), target.filename().string());
    } else {
        loaded_.failure = fmt::format("could not be copied aside: {}", error);
        Log::Errorf("Preferences file {} is damaged and {}; every entry that reads is kept", file_.string(),
                    loaded_.failure);
    }
}

// Turns a waiting function into a stored value. It is const because reads call it, and it still
// changes lazy_, values_ and possibly dirty_.
void PreferencesStore::Make(std::string_view key) const {
    auto it = lazy_.find(key);
    if (it == lazy_.end()) return;
    std::string name = it->first;  // `key` may be the node's own key, gone with the erase
    auto make = std::move(it->second);
    // Erased before the function runs, so a function that reads its own key finds the old value
    // instead of calling itself without end. If it throws, it is gone and the old value stays.
    lazy_.erase(it);
    Set(name, make());
}

// Starts from the first entry each time instead of iterating, because a function may itself add or
// remove lazy entries.
void PreferencesStore::MakeAll() const {
    while (!lazy_.empty()) Make(lazy_.begin()->first);
}

// Runs the key's waiting function first, so a read sees the newest text. The pointer is good only
// until the store changes.
const PreferencesStore::Value* PreferencesStore::Find(std::string_view key) const {
    Make(key);
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view def) const {
    if (const Value* v = Find(key))
        if (auto* s = std::get_if<std::string>(v)) return *s;
    return std::string(def);
}

// Types are not converted: after SetInt("volume", 1), GetFloat("volume", 0.5f) returns 0.5, just
// as if the key were absent.
int PreferencesStore::GetInt(std::string_view key, int def) const {
    if (const Value* v = Find(key))
        if (auto* n = std::get_if<int>(v)) return *n;
    return def;
}

float PreferencesStore::GetFloat(std::string_view key, float def) const {
    if (const Value* v = Find(key))
        if (auto* f = std::get_if<float>(v)) return *f;
    return def;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void PreferencesStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PreferencesStore::SetFloat(std::string_view key, float value) { Set(key, value); }

// Replaces a function still waiting for the key. The old value stays in values_ and dirty_ is
// untouched until the function runs, when Set compares the two texts.
void PreferencesStore::SetStringLazily(std::string_view key, std::function<std::string()> make) {
    // Checked here so the caller with the bad key gets the exception, not a later read or flush
    // that runs the function.
    if (!IsValidUtf8(key)) throw std::invalid_argument("preference key is not valid UTF-8");
    lazy_.insert_or_assign(std::string(key), std::move(make));
}

void PreferencesStore::Set(std::string_view key, Value value) const {
    // Keys are names in our code; one that is not UTF-8 is a bug, and it could not be written.
    if (!IsValidUtf8(key)) throw std::invalid_argument("preference key is not valid UTF-8");
    // A plain value is newer than the waiting function, which would otherwise overwrite it at the
    // next read.
    if (auto lazy = lazy_.find(key); lazy != lazy_.end()) lazy_.erase(lazy);
    auto it = values_.find(key);
    if (it == values_.end()) {
        // The comparison below includes the type, so an int 1 replaced by a float 1.0 is a change.
        // NaN equals nothing, so setting it again marks the store dirty each time.
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        return;  // the profile is saved on every pick-up; unchanged stores need no disk sync
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

// Answers without running the waiting function; a key that has only a function counts as present.
bool PreferencesStore::HasKey(std::string_view key) const { return lazy_.count(key) || values_.count(key); }

void PreferencesStore::DeleteKey(std::string_view key) {
    if (auto lazy = lazy_.find(key); lazy != lazy_.end()) lazy_.erase(lazy);
    auto it = values_.find(key);
    // A key that was only waiting never reached values_, so removing it leaves nothing to write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferencesStore::DeleteAll() {
    lazy_.clear();
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

size_t PreferencesStore::Size() const {
    // A key can be in both maps, so adding the two sizes would count it twice.
    MakeAll();
    return values_.size();
}

std::string PreferencesStore::Serialize() const {
    MakeAll();
    return SerializeValues(values_);
}

void PreferencesStore::FlushInBackground() {
    // Cleared before the functions run, so if one throws, the request is spent and a later Wait
    // does not repeat it.
    flushRequested_ = false;
    // Must come before dirty_ is looked at: a lazy text marks the store dirty only once it is
    // made.
    MakeAll();
    if (file_.empty()) {
        dirty_ = false;
        return;
    }
    ReportFailures();
    // dirty_ stays set here, which is how Wait knows to return false.
    if (access_ == Access::ReadOnly) {
        if (dirty_) Log::Errorf("Could not save preferences to {}: the store was opened read-only", file_.string());
        return;
    }
    // A failed write is tried again even without new changes, because dirty_ was already cleared
    // when that write was handed over.
    if (!dirty_ && !writer_.LatestFailed()) return;
    // The copy is made here and written out on the writer thread.
    writer_.Hand(file_, [values = values_] { return SerializeValues(values); });
    // Means handed over, not on disk. A change made from now on sets it again and goes into the
    // next write.
    dirty_ = false;
}

bool PreferencesStore::Wait() {
    // Carries out a flush that Preferences::Save left for the end of the frame. Its queued
    // callback then finds no request and does nothing.
    if (flushRequested_) FlushInBackground();
    if (access_ == Access::ReadOnly && dirty_) return false;
    bool ok = writer_.Wait();
    ReportFailures();
    return ok;
}

bool PreferencesStore::Flush() {
    // Even when this hands nothing over, Wait still blocks for a write that was already under way.
    FlushInBackground();
    return Wait();
}

// Speaks of the latest write alone, so an earlier failure no longer shows once a later write has
// succeeded.
std::string PreferencesStore::LastWriteError() const {
    return writer_.LatestFailed() ? writer_.LatestError() : std::string();
}

// Failures happen on the writer thread but are logged here, on the thread that uses the store, at
// its next flush, wait or destruction.
void PreferencesStore::ReportFailures() {
    for (const auto& failure : writer_.TakeFailures())
        Log::Errorf("Could not save preferences to {}: {}", file_.string(), failure.error);
}

}  // namespace cd
