/*
 * Turns the saved player profile, track results and ghosts into one portable JSON document and
 * back. Going out, FromStore reads a preferences store, TakeGhosts adds ghost files from a folder
 * and Text prints the result. Coming in, Parse runs the JSON parser under ShapeWatch, walks the
 * tree through the Check functions, which throw ProgressError with the path of the field at fault,
 * and then hands the profile to the game's own reader. ReplaceIn and WriteGhosts put a document in
 * place without checking it, so one from outside has to go through Parse first.
 */
#include "app/progress_document.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "configs/car_data.h"
#include "configs/city_data.h"
#include "configs/color_table.h"
#include "configs/track_data.h"
#include "game/game_data.h"
#include "game/player_profile.h"
#include "platform/core/json_fast_reader.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"
#include "platform/io/atomic_file.h"
#include "platform/io/base64.h"
#include "platform/io/preferences_store.h"
#include "race/ghost_file.h"
#include "race/ghost_store.h"
#include "utils/configs/config_loader.h"
#include "utils/timer.h"

namespace cd::app {
namespace {

// In the document's own order, so the first bad field is the first one met reading it.
using Json = nlohmann::ordered_json;
using Utils::Configs::ConfigLoader;

// One walk over the document in its own order, so the first bad field is the one named.
class Checker {
public:
    // Never returns, so the code after a failed check needs no else branch: CheckGhost, for
    // instance, dereferences `bytes` right after refusing an empty one.
    [[noreturn]] static void Bad(const std::string& path, const std::string& why) {
        throw ProgressError(fmt::format("{}: {}", path, why));
    }

    static const Json& Object(const Json& j, const std::string& path) {
        if (!j.is_object()) Bad(path, fmt::format("expected an object, found {}", Shown(j)));
        return j;
    }
    static const Json& Array(const Json& j, const std::string& path) {
        if (!j.is_array()) Bad(path, fmt::format("expected a list, found {}", Shown(j)));
        return j;
    }
    // Takes a number as whole only if JSON spells it so: 5 passes, while 5.0 is held as floating
    // point and refused. The bounds must lie within int, or the final cast would lose digits.
    static int Int(const Json& j, const std::string& path, int64_t min, int64_t max) {
        bool whole = j.is_number_integer() || j.is_number_unsigned();
        if (!whole) Bad(path, fmt::format("expected a whole number, found {}", Shown(j)));
        // The parser holds non-negative numbers as unsigned, and one above INT64_MAX would wrap if
        // read as signed: 18446744073709551615 would turn into -1, which is a valid colorId. Hence
        // the separate unsigned comparison.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(max)
                                   : j.get<int64_t>() < min || j.get<int64_t>() > max)
            Bad(path, fmt::format("{} is out of range ({} to {})", j.dump(), min, max));
        return static_cast<int>(j.get<int64_t>());
    }
    static void Bool(const Json& j, const std::string& path) {
        if (!j.is_boolean()) Bad(path, fmt::format("expected true or false, found {}", Shown(j)));
    }
    static const std::string& String(const Json& j, const std::string& path) {
        if (!j.is_string()) Bad(path, fmt::format("expected a text, found {}", Shown(j)));
        return j.get_ref<const std::string&>();
    }
    // Goes over an object's members in their order; a member no field takes is an error.
    template <class Field>
    static void Members(const Json& object, const std::string& path, std::initializer_list<const char*> known,
                        Field&& field) {
        for (auto it = Object(object, path).begin(); it != object.end(); ++it) {
            const std::string& key = it.key();
            // Top-level fields have an empty parent path, so they read "profile" and not
            // ".profile"; one level down gives "profile.money".
            std::string at = path.empty() ? key : path + "." + key;
            // Because unknown names stop here, a caller's lambda can leave its last branch
            // untested and let it stand for the names that remain. A name added to a `known` list
            // therefore needs its own branch in the lambda too, or it falls into that last one.
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) == known.end())
                Bad(at, "no such field");
            field(key, it.value(), at);
        }
    }
    // Members visits only the fields that are there, so an absent one is noticed here alone. Check
    // that `object` is an object beforehand: contains() is false for other types, and the message
    // would then say "missing" instead of naming the wrong type.
    static void Required(const Json& object, const std::string& path, std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (!object.contains(k)) Bad(path.empty() ? k : path + "." + k, "missing");
    }

private:
    static std::string Shown(const Json& j) {
        std::string text = j.dump();
        // Keeps messages short when the wrong value is a whole list or object: text over 40 bytes
        // becomes its first 37 and three dots.
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    }
};

constexpr int64_t kCount = INT_MAX;  // totals, money and video counts: never negative

// The id of a configured T ("car", "city", "track" in `what`).
template <class T>
int ConfiguredId(const Json& j, const std::string& path, const char* what) {
    // The full int range is let through, negative ids included, because the lookup below is what
    // decides: an id is good when the loader finds a config for it.
    int id = Checker::Int(j, path, INT_MIN, INT_MAX);
    if (!ConfigLoader::Load<T>(id)) Checker::Bad(path, fmt::format("the game has no {} {}", what, id));
    return id;
}

// Expects {"startTime":{"str":"..."}}. Both levels may be empty objects, and an empty `str` passes
// without being read as a date.
void CheckTimer(const Json& j, const std::string& path) {
    Checker::Members(j, path, {"startTime"}, [](const std::string&, const Json& start, const std::string& at) {
        Checker::Members(start, at, {"str"}, [](const std::string&, const Json& str, const std::string& strAt) {
            const std::string& text = Checker::String(str, strAt);
            if (text.empty()) return;
            Utils::Timer timer;
            // The game's own Timer reader judges the text, so the formats accepted here cannot
            // drift from those it reads. A Timer left without a start time means the text was not
            // understood.
            FromJsonValue(cd::Json{{"startTime", {{"str", text}}}}, timer);
            if (!timer.StartTime()) Checker::Bad(strAt, fmt::format("\"{}\" is not a date and time", text));
        });
    });
}

// A flag list of any length, as the game reads it: a profile from before its city gained
// pick-ups has fewer flags, and the game counts the ones past the end as not collected.
void CheckFlags(const Json& j, const std::string& path) {
    const Json& list = Checker::Array(j, path);
    for (size_t i = 0; i < list.size(); ++i) Checker::Bool(list[i], fmt::format("{}[{}]", path, i));
}

// The fields a city and a car record share: the id, the purchase and the rewarded-video unlock.
// False for any other field.
bool CheckUnlockField(const std::string& field, const Json& v, const std::string& at, int key) {
    if (field == "id") {
        // The id is stored twice, in the dictionary's `keys` and in the record itself. The two
        // must agree, or the record would be filed under one id and claim another.
        if (Checker::Int(v, at, INT_MIN, INT_MAX) != key)
            Checker::Bad(at, fmt::format("{} is not its key {}", v.dump(), key));
    } else if (field == "isAvailable") {
        Checker::Bool(v, at);
    } else if (field == "rewardsWatched") {
        Checker::Int(v, at, 0, kCount);
    } else if (field == "rewardsTimer") {
        CheckTimer(v, at);
    } else {
        return false;
    }
    return true;
}

// Once the shared fields are dealt with, the names left in the list are the four flag lists, so
// they all go to CheckFlags.
void CheckCity(const Json& j, const std::string& path, int key) {
    Checker::Members(j, path,
                     {"id", "isAvailable", "rewardsWatched", "rewardsTimer", "mapCollected", "camsCollected",
                      "carCollected", "moneyCollected"},
                     [&](const std::string& field, const Json& v, const std::string& at) {
                         if (CheckUnlockField(field, v, at, key)) return;
                         CheckFlags(v, at);
                     });
}

// The highest upgrade level: one less than the prices listed for it.
int64_t MaxLevel(const std::vector<int>& prices) {
    // Five prices give level 4 as the highest. The cast comes before the subtraction so that an
    // empty list gives -1, raised to 0, and not a huge unsigned number.
    return std::max<int64_t>(0, static_cast<int64_t>(prices.size()) - 1);
}

// A car the resources no longer have keeps its record, as the game keeps it; its levels are then
// only whole and not negative, having no price list to stay within.
void CheckCar(const Json& j, const std::string& path, int key) {
    // Null when the resources have no such car; each range below then falls back to kCount as its
    // upper end.
    auto data = ConfigLoader::Load<Configs::CarData>(key);
    Checker::Members(j, path,
                     {"id", "isAvailable", "rewardsWatched", "rewardsTimer", "engineLevel", "gearsLevel",
                      "suspensionLevel", "colorId"},
                     [&](const std::string& field, const Json& v, const std::string& at) {
                         if (CheckUnlockField(field, v, at, key)) return;
                         if (field == "engineLevel") {
                             Checker::Int(v, at, 0, data ? MaxLevel(data->EnginePrices()) : kCount);
                         } else if (field == "gearsLevel") {
                             Checker::Int(v, at, 0, data ? MaxLevel(data->TransmissionPrices()) : kCount);
                         } else if (field == "suspensionLevel") {
                             Checker::Int(v, at, 0, data ? MaxLevel(data->ChassisPrices()) : kCount);
                         } else {
                             // -1: the car's default colour.
                             const Configs::ColorTable* colors = data ? data->GetColorTable() : nullptr;
                             // With a table of 6 colours the range is -1 to 5. A known car without
                             // a table accepts -1 and 0 only, and an unknown car anything from -1
                             // up.
                             Checker::Int(v, at, -1,
                                          !data    ? kCount
                                          : colors ? static_cast<int64_t>(colors->colors.size()) - 1
                                                   : 0);
                         }
                     });
}

// {"keys":[ids],"values":[records]}, position by position, each id once. An id the resources no
// longer have (a city of another version of the game) keeps its record, as the game's reader does.
void CheckDictionary(const Json& j, const std::string& path, const char* what,
                     void (*record)(const Json&, const std::string&, int)) {
    // The empty callback is deliberate: this call only refuses names other than the two. The lists
    // are read further down, keys first, whichever order the document has them in.
    Checker::Members(j, path, {"keys", "values"}, [](const std::string&, const Json&, const std::string&) {});
    Checker::Required(j, path, {"keys", "values"});
    const std::string keysAt = path + ".keys", valuesAt = path + ".values";
    const Json& keyList = Checker::Array(j["keys"], keysAt);
    std::vector<int> keys;
    std::set<int> seen;
    for (size_t i = 0; i < keyList.size(); ++i) {
        std::string at = fmt::format("{}[{}]", keysAt, i);
        int id = Checker::Int(keyList[i], at, INT_MIN, INT_MAX);
        // insert() reports false in `second` when the id is already in the set. A repeated key
        // would leave two records competing for one id.
        if (!seen.insert(id).second) Checker::Bad(at, fmt::format("{} {} is listed twice", what, id));
        keys.push_back(id);
    }
    const Json& values = Checker::Array(j["values"], valuesAt);
    // Has to come before the loop below, which uses the same index for both lists and would run
    // past the end of `keys` if there were more records.
    if (values.size() != keys.size())
        Checker::Bad(valuesAt, fmt::format("{} records for {} keys", values.size(), keys.size()));
    // Pairs by position: with keys [4,7] the record at values[1] is checked against key 7, so an
    // `id` inside it must be 7.
    for (size_t i = 0; i < values.size(); ++i) record(values[i], fmt::format("{}[{}]", valuesAt, i), keys[i]);
}

// The current car and city must be configured in the game, which is stricter than the storages,
// where records of unknown ids are kept. Fields that are absent pass, since nothing here calls
// Required on the profile itself.
void CheckProfile(const Json& j, const std::string& path) {
    Checker::Members(j, path, {"money", "gold", "currentCarId", "currentCityId", "cityStorage", "carStorage"},
                     [](const std::string& field, const Json& v, const std::string& at) {
                         if (field == "money" || field == "gold") {
                             Checker::Int(v, at, 0, kCount);
                         } else if (field == "currentCarId") {
                             ConfiguredId<Configs::CarData>(v, at, "car");
                         } else if (field == "currentCityId") {
                             ConfiguredId<Configs::CityData>(v, at, "city");
                         } else if (field == "cityStorage") {
                             Checker::Members(v, at,
                                              {"internalDict", "totalCamCollected", "totalMapCollected",
                                               "totalCarCollected", "totalMoneyCollected"},
                                              [](const std::string& f, const Json& w, const std::string& wAt) {
                                                  if (f == "internalDict")
                                                      CheckDictionary(w, wAt, "city", &CheckCity);
                                                  else
                                                      Checker::Int(w, wAt, 0, kCount);
                                              });
                         } else {
                             Checker::Members(v, at, {"internalDict"},
                                              [](const std::string&, const Json& w, const std::string& wAt) {
                                                  CheckDictionary(w, wAt, "car", &CheckCar);
                                              });
                         }
                     });
}

// `seen` is shared by the calls for one document, which is how a track listed twice is caught
// across separate entries. An entry with only an id is accepted and leaves both results unset.
ProgressDocument::TrackResult CheckTrack(const Json& j, const std::string& path, std::set<int>& seen) {
    ProgressDocument::TrackResult result;
    Checker::Required(Checker::Object(j, path), path, {"id"});
    Checker::Members(
        j, path, {"id", "complete", "bestTime"}, [&](const std::string& field, const Json& v, const std::string& at) {
            if (field == "id") {
                result.id = ConfiguredId<Configs::TrackData>(v, at, "track");
                if (!seen.insert(result.id).second)
                    Checker::Bad(at, fmt::format("track {} is listed twice", result.id));
            } else if (field == "complete") {
                result.complete = Checker::Int(v, at, 0, 1);
            } else {
                // The FLT_MAX limit guards the cast below: converting a double beyond float's
                // range is undefined behaviour. Whole numbers such as 62 are accepted as well as
                // 62.5.
                if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
                    v.get<double>() > FLT_MAX)
                    Checker::Bad(at, fmt::format("expected a number of seconds, 0 or more, found {}", v.dump()));
                result.bestTime = static_cast<float>(v.get<double>());
            }
        });
    return result;
}

// A ghost of the document: a configured track's, once, its file whole and of that track.
ProgressDocument::Ghost CheckGhost(const Json& j, const std::string& path, std::set<int>& seen) {
    ProgressDocument::Ghost ghost;
    // `id` and `ghost` can come in either order, so the decoded run and its track are kept out
    // here and compared only after both fields have been read.
    int ofTrack = 0;
    Game::GhostRun run;
    Checker::Required(Checker::Object(j, path), path, {"id", "ghost"});
    Checker::Members(j, path, {"id", "ghost"}, [&](const std::string& field, const Json& v, const std::string& at) {
        if (field == "id") {
            ghost.id = ConfiguredId<Configs::TrackData>(v, at, "track");
            if (!seen.insert(ghost.id).second) Checker::Bad(at, fmt::format("track {} has two ghosts", ghost.id));
            return;
        }
        auto bytes = Base64Decode(Checker::String(v, at));
        if (!bytes) Checker::Bad(at, "not base64");
        try {
            // Decoding is done to validate the bytes and learn their track. The document keeps the
            // original bytes, not a re-encoded run.
            run = Game::GhostFile::Decode(*bytes);
            ofTrack = run.trackId;
        } catch (const Game::GhostFileError& e) {
            Checker::Bad(at, e.what());
        }
        ghost.file = std::move(*bytes);
    });
    if (ofTrack != ghost.id)
        Checker::Bad(path + ".ghost", fmt::format("the ghost of track {}, not of track {}", ofTrack, ghost.id));
    // As the game reads a ghost file: one it would ignore is not imported.
    try {
        // The dereference relies on ConfiguredId having found this track's config above; Required
        // makes sure the id was there to be checked.
        Game::GhostStore::CheckAgainst(run, *ConfigLoader::Load<Configs::TrackData>(ghost.id));
    } catch (const Game::GhostFileError& e) {
        Checker::Bad(path + ".ghost", e.what());
    }
    return ghost;
}

}  // namespace

// Finds results by the shape of their key and not by the configured tracks, so entries of tracks
// the game no longer has are included. The whole key must match: "track_3_complete" does,
// "track_3_complete_old" does not.
nlohmann::json TrackResultEntries(const PreferencesStore& store) {
    static const std::regex trackKey(R"(track_-?[0-9]+_(best_time|complete))");
    nlohmann::json results = nlohmann::json::object();
    // Works on the store's serialized form, whose "entries" object holds the keys; if there is
    // none, the result is an empty object.
    auto entries = cd::Json::parse(store.Serialize()).value("entries", cd::Json::object());
    for (auto& [key, value] : entries.items())
        if (std::regex_match(key, trackKey)) results[key] = std::move(value);
    return results;
}

std::vector<std::string> TrackResultKeys(const PreferencesStore& store) {
    std::vector<std::string> keys;
    // The named variable keeps the JSON alive during the loop. items() only refers to its object,
    // so calling it on the returned temporary would leave the loop reading a destroyed one.
    const nlohmann::json entries = TrackResultEntries(store);
    for (auto& [key, value] : entries.items()) keys.push_back(key);
    return keys;
}

// A store without a profile gives the one a new PlayerProfile starts with, while a profile that
// fails to read throws, so it is not mistaken for a fresh one. Ghosts are not in the store;
// TakeGhosts adds them.
ProgressDocument ProgressDocument::FromStore(const PreferencesStore& store) {
    ProgressDocument doc;
    Game::PlayerProfile profile;
    std::string stored = store.GetString(Game::GameData::key);
    if (!stored.empty()) {
        try {
            FromJsonFast(stored, profile);
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("the stored profile does not read: {}", e.what()));
        }
    }
    // The profile is written anew from the object read, so the document carries the game's current
    // layout and not the stored text as it was.
    doc.profile = ToJson(profile);

    size_t keysTaken = 0;
    for (auto& t : Configs::TrackData::AllById()) {
        TrackResult r{t->Id(), {}, {}};
        std::string complete = Configs::TrackData::CompleteKey(r.id), best = Configs::TrackData::BestTimeKey(r.id);
        if (store.HasKey(complete)) {
            r.complete = store.GetInt(complete);
            ++keysTaken;
        }
        if (store.HasKey(best)) {
            r.bestTime = store.GetFloat(best);
            ++keysTaken;
        }
        // Tests whether a result is present, not its value: a stored `complete` of 0 still gets
        // the track listed.
        if (r.complete || r.bestTime) doc.tracks.push_back(r);
    }
    // Counts entries, not tracks: an unconfigured track with both a best time and a completion
    // adds 2. The subtraction needs CompleteKey and BestTimeKey to give names that
    // TrackResultEntries matches, or it would go below zero.
    doc.tracksLeftOut = static_cast<int>(TrackResultKeys(store).size() - keysTaken);
    return doc;
}

namespace {

// Watches the parse as it goes: a document nested deeper than any the game writes is refused
// before it is built (what shows a bad field would otherwise walk it all, recursively), and so is
// a key given twice in one object, which the parser would silently take the last of.
class ShapeWatch {
public:
    static constexpr size_t kMaxDepth = 32;

    // The parser calls this at each start, key, value and end. It returns true throughout, as
    // false would make the parser drop the element; a refusal leaves by exception and ends the
    // parse there.
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                // Counted before the new frame is pushed, so that the list or object counts as an
                // element of its parent and an error message shows the right index.
                CountElement();
                // 32 open levels are allowed; opening a 33rd is refused.
                if (frames_.size() == kMaxDepth)
                    Checker::Bad(Path(LastField()), fmt::format("nested deeper than {} levels", kMaxDepth));
                frames_.push_back({event == E::array_start, {}, {}, 0});
                break;
            case E::key: {
                Frame& f = frames_.back();
                f.key = parsed.get<std::string>();
                // The set belongs to one open object, so "id" can recur in sibling records but not
                // within one of them.
                if (!f.keys.insert(f.key).second) Checker::Bad(Path(frames_.size()), "the key is given twice");
                break;
            }
            case E::value:
                CountElement();
                break;
            case E::object_end:
            case E::array_end:
                frames_.pop_back();
                break;
        }
        return true;
    }

private:
    // One open list or object. `key` is the latest key read and `keys` those met so far, both used
    // for objects; `elements` counts the items begun in a list, so the current index is one less.
    struct Frame {
        bool array;
        std::set<std::string> keys;
        std::string key;
        size_t elements;
    };
    void CountElement() {
        // The frame list is empty when the document's outermost value is being met, which has no
        // parent to count it.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().elements;
    }
    // The levels down to the innermost object's current key: the field a too deep value is in.
    size_t LastField() const {
        // Lists opened below that key are left off the path: forty lists nested under "tracks" are
        // reported as "tracks", without a tail of [0][0][0]. A document of nothing but nested
        // lists has no key and gives 0.
        for (size_t n = frames_.size(); n > 0; --n)
            if (!frames_[n - 1].array && !frames_[n - 1].key.empty()) return n;
        return 0;
    }
    // Where the parse is, the first `levels` of it, as the checks name fields ("profile.money",
    // "tracks[1].id").
    std::string Path(size_t levels) const {
        // In {"tracks":[5,{"id":1}]}, at the inner key, the frames are an object with key
        // "tracks", a list with 2 elements begun and an object with key "id", which gives
        // "tracks[1].id".
        std::string path;
        for (size_t i = 0; i < levels; ++i) {
            const Frame& f = frames_[i];
            if (f.array)
                path += fmt::format("[{}]", f.elements > 0 ? f.elements - 1 : 0);
            else if (!f.key.empty())
                path += (path.empty() ? "" : ".") + f.key;
        }
        return path.empty() ? "document" : path;
    }

    // The containers open at this point of the parse, outermost first.
    std::vector<Frame> frames_;
};

}  // namespace

// Returns a complete document or throws; no store or file is touched, so a refused document leaves
// the saved progress as it was.
ProgressDocument ProgressDocument::Parse(std::string_view text) {
    Json j;
    try {
        ShapeWatch watch;
        // The parser takes its callback by value; std::ref makes it work on this `watch` and not
        // on a copy. A ProgressError thrown by the watch is no parse_error and passes through the
        // catch with its own message.
        j = Json::parse(text.begin(), text.end(), std::ref(watch));
    } catch (const Json::parse_error& e) {
        throw ProgressError(fmt::format("the file is not JSON: {}", e.what()));
    }
    ProgressDocument doc;
    // "ghosts" is not required, so a document without them is accepted.
    Checker::Required(Checker::Object(j, "document"), "", {"format", "version", "profile", "tracks"});
    // Two sets, because one track may have both a result and a ghost; only a repeat within the
    // same list is an error.
    std::set<int> seenTracks;
    std::set<int> seenGhosts;
    Checker::Members(j, "", {"format", "version", "profile", "tracks", "ghosts"},
                     [&](const std::string& field, const Json& v, const std::string& at) {
                         if (field == "format") {
                             if (Checker::String(v, at) != kFormat)
                                 Checker::Bad(at, fmt::format("expected \"{}\"", kFormat));
                         } else if (field == "version") {
                             Checker::Int(v, at, kVersion, kVersion);
                         } else if (field == "profile") {
                             CheckProfile(v, at);
                         } else if (field == "tracks") {
                             const Json& list = Checker::Array(v, at);
                             for (size_t i = 0; i < list.size(); ++i)
                                 doc.tracks.push_back(CheckTrack(list[i], fmt::format("{}[{}]", at, i), seenTracks));
                         } else {
                             const Json& list = Checker::Array(v, at);
                             for (size_t i = 0; i < list.size(); ++i)
                                 doc.ghosts.push_back(CheckGhost(list[i], fmt::format("{}[{}]", at, i), seenGhosts));
                         }
                     });
    // Every field has been checked; the game's own reader now takes the profile, strictly, and
    // its writer gives the stored layout.
    Game::PlayerProfile profile;
    try {
        // Dumped and parsed again because the reader takes cd::Json, while the checks ran on the
        // ordered kind. Required has already made sure that "profile" is there.
        FromJsonValue(cd::Json::parse(j["profile"].dump()), profile, /*strict=*/true, "profile");
    } catch (const JsonError& e) {
        throw ProgressError(e.what());
    }
    doc.profile = ToJson(profile);
    return doc;
}

std::string ProgressDocument::Text() const {
    Json tracksJson = Json::array();
    for (auto& t : tracks) {
        Json r = {{"id", t.id}};
        // Unset results are left out instead of written as 0, so that an import can tell "no
        // result" from a result of 0.
        if (t.complete) r["complete"] = *t.complete;
        // The float widens to a double and prints with more digits: 12.3 comes out as
        // 12.300000190734863. Reading it back and narrowing it gives the same float.
        if (t.bestTime) r["bestTime"] = *t.bestTime;
        tracksJson.push_back(std::move(r));
    }
    Json doc = {
        {"format", kFormat},
        {"version", kVersion},
        {"profile", Json::parse(profile)},  // in the stored key order
        {"tracks", std::move(tracksJson)},
    };
    // The "ghosts" list comes into being with the first push, so a document without ghosts has no
    // such field. Base64 lets the binary file travel inside JSON text.
    for (auto& g : ghosts) doc["ghosts"].push_back({{"id", g.id}, {"ghost", Base64Encode(g.file)}});
    return doc.dump(2) + "\n";
}

// One bad ghost does not stop the rest: a GhostFileError adds a line to `leftOut` with the reason,
// and the loop goes on. Tracks without a file are skipped silently. Ghosts are appended, so a
// second call on the same document would list them twice, which Parse refuses.
void ProgressDocument::TakeGhosts(const std::filesystem::path& folder, std::vector<std::string>& leftOut) {
    for (auto& t : Configs::TrackData::AllById()) {
        const std::filesystem::path file = Game::GhostStore::FileOf(folder, t->Id());
        std::error_code ec;
        // Looks at the link itself, not its target, so a link pointing nowhere still counts as
        // present and goes on to ReadFile instead of being skipped without a word.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
        try {
            std::string bytes = Game::GhostStore::ReadFile(file);
            Game::GhostRun run = Game::GhostFile::Decode(bytes);
            // The same conditions as in CheckGhost, applied on the way out, so that a ghost the
            // import would refuse is reported now and kept out of the document.
            if (run.trackId != t->Id())
                throw Game::GhostFileError(fmt::format("it is not the ghost of track {}", t->Id()));
            Game::GhostStore::CheckAgainst(run, *t);
            ghosts.push_back({t->Id(), std::move(bytes)});
        } catch (const Game::GhostFileError& e) {
            leftOut.push_back(fmt::format("the ghost of track {} ({}): {}", t->Id(), file.string(), e.what()));
        }
    }
}

// Replaces the files of the ghosts in this document and leaves others in the folder alone. A
// failure throws at once, and the ghosts written before it stay written.
void ProgressDocument::WriteGhosts(const std::filesystem::path& folder) const {
    std::error_code ec;
    // The error code is not looked at, since a folder that could not be made shows up as a failed
    // write below. With no ghosts the folder is still created.
    std::filesystem::create_directories(folder, ec);
    for (auto& g : ghosts) {
        std::string error;
        const std::filesystem::path file = Game::GhostStore::FileOf(folder, g.id);
        if (!AtomicFile::Write(file, g.file, FileOps::System(), &error))
            throw std::runtime_error(fmt::format("cannot write '{}': {}", file.string(), error));
    }
}

// Changes the store object only; saving it is left to the caller. Ghosts are not part of it and go
// through WriteGhosts.
void ProgressDocument::ReplaceIn(PreferencesStore& store) const {
    // Old results go first, or a track missing from the document would keep its former time next
    // to the imported profile. The keys come as a separate list, so deleting does not disturb the
    // loop.
    for (auto& key : TrackResultKeys(store)) store.DeleteKey(key);
    store.SetString(Game::GameData::key, profile);
    for (auto& t : tracks) {
        // An unset result writes no key, which FromStore later reads as unset again.
        if (t.complete) store.SetInt(Configs::TrackData::CompleteKey(t.id), *t.complete);
        if (t.bestTime) store.SetFloat(Configs::TrackData::BestTimeKey(t.id), *t.bestTime);
    }
}

}  // namespace cd::app
