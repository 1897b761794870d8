#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Utils {

namespace detail {
// "Game::InternalCityDictionary" -> "InternalCityDictionary"; template arguments dropped.
std::string ShortTypeName(const std::type_info& type);
std::string TypeName(const std::type_info& type);

template <class T>
std::string Text(const T& value) {
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_arithmetic_v<T>)
        return fmt::format("{}", value);
    else if constexpr (requires { value.ToString(); })
        return value.ToString();
    else
        return TypeName(typeid(T));
}
}  // namespace detail

// A mapping that the record serializer can store: two parallel lists, "keys" and "values", filled
// from the mapping just before a write and turned back into it just after a read. The mapping
// keeps insertion order, so the stored order survives a save and a load. Records stay where they
// are in memory while others are added, so a `City&` taken from a storage stays valid.
//
// Keys are never absent; a value may be (a key read without a value). Pairs carry such a value
// as an empty optional.
//
// Stored lists are read position by position, so one bad element costs only its own pair: a key
// that does not read drops its position (any key made up for it could take another record's
// place), a value that does not read leaves its key without a value.
template <class K, class V>
class SerializableDictionary {
public:
    using Pair = std::pair<K, std::optional<V>>;
    struct Entry {
        K key;
        std::unique_ptr<V> value;  // null: absent
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // The stored lists; absent until written or read. They stay as read until the next write.
    // An element is empty where the stored one did not read; a write fills every element.
    std::optional<std::vector<std::optional<K>>> keys;
    std::optional<std::vector<std::optional<V>>> values;

    SerializableDictionary() = default;
    SerializableDictionary(std::initializer_list<std::pair<K, V>> mapping) { CopyFrom(mapping); }
    // Copies any mapping (a std::map, a list of pairs, ...); the lists become its keys and values.
    template <class Range>
    requires(!std::is_base_of_v<SerializableDictionary, std::remove_cvref_t<Range>>) explicit SerializableDictionary(
        const Range& mapping) {
        CopyFrom(mapping);
    }
    SerializableDictionary(const SerializableDictionary& other) { *this = other; }
    SerializableDictionary& operator=(const SerializableDictionary& other);
    SerializableDictionary(SerializableDictionary&&) noexcept = default;
    SerializableDictionary& operator=(SerializableDictionary&&) noexcept = default;
    virtual ~SerializableDictionary() = default;

    // The value; std::out_of_range when the key is missing or its value absent.
    V& operator[](const K& key) { return const_cast<V&>(std::as_const(*this)[key]); }
    const V& operator[](const K& key) const;
    // Inserts or replaces; a replaced value keeps its key's place and its address.
    void Set(const K& key, V value);
    // Inserts; std::invalid_argument when the key is present.
    void Add(const K& key, V value) { Add(Pair(key, std::move(value))); }
    void Add(const Pair& pair);
    bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
    // The key alone decides; the value is not compared.
    bool Contains(const Pair& pair) const { return ContainsKey(pair.first); }
    bool Remove(const K& key);
    bool Remove(const Pair& pair) { return Remove(pair.first); }
    // True when the key is present; `value` is then its value, null when absent.
    bool TryGetValue(const K& key, V*& value);
    bool TryGetValue(const K& key, const V*& value) const;
    // The value, or null when the key is missing or its value absent.
    V* Find(const K& key);
    const V* Find(const K& key) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsReadOnly() const { return false; }
    std::vector<K> Keys() const;
    std::vector<V*> Values() const;
    // Empties the mapping; the lists are left until the next write.
    void Clear();
    // Copies the pairs into array[index...]; std::out_of_range when they do not fit.
    void CopyTo(std::span<Pair> array, std::size_t index) const;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    void OnBeforeSerialize();
    void OnAfterDeserialize();

    // Diagnostics: "(TypeName)Dict=[k:v]\n[k:v]KV=[k:v]\n[k:v]".
    std::string ToString() const;

    template <class Visitor>
    void Reflect(Visitor& v) {
        v("keys", keys);
        v("values", values);
    }

private:
    template <class Range>
    void CopyFrom(const Range& mapping);
    Entry* Slot(const K& key);
    const Entry* Slot(const K& key) const { return const_cast<SerializableDictionary*>(this)->Slot(key); }
    void Put(const K& key, std::unique_ptr<V> value);

    std::vector<Entry> entries_;
    std::unordered_map<K, std::size_t> index_;
};

// --- implementation ---------------------------------------------------------------------------

template <class K, class V>
SerializableDictionary<K, V>& SerializableDictionary<K, V>::operator=(const SerializableDictionary& other) {
    if (this == &other) return *this;
    keys = other.keys;
    values = other.values;
    entries_.clear();
    entries_.reserve(other.entries_.size());
    for (auto& e : other.entries_) entries_.push_back({e.key, e.value ? std::make_unique<V>(*e.value) : nullptr});
    index_ = other.index_;
    return *this;
}

template <class K, class V>
template <class Range>
void SerializableDictionary<K, V>::CopyFrom(const Range& mapping) {
    for (auto& [key, value] : mapping) Set(key, value);
    keys.emplace();
    values.emplace();
    for (auto& e : entries_) {
        keys->emplace_back(e.key);
        values->emplace_back(*e.value);
    }
}

template <class K, class V>
typename SerializableDictionary<K, V>::Entry* SerializableDictionary<K, V>::Slot(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

template <class K, class V>
void SerializableDictionary<K, V>::Put(const K& key, std::unique_ptr<V> value) {
    if (Entry* e = Slot(key)) {
        e->value = std::move(value);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.push_back({key, std::move(value)});
}

template <class K, class V>
const V& SerializableDictionary<K, V>::operator[](const K& key) const {
    const Entry* e = Slot(key);
    if (!e) throw std::out_of_range(fmt::format("key not found: {}", detail::Text(key)));
    if (!e->value) throw std::out_of_range(fmt::format("key {} has no value", detail::Text(key)));
    return *e->value;
}

template <class K, class V>
void SerializableDictionary<K, V>::Set(const K& key, V value) {
    Entry* e = Slot(key);
    if (e && e->value)
        *e->value = std::move(value);
    else
        Put(key, std::make_unique<V>(std::move(value)));
}

template <class K, class V>
void SerializableDictionary<K, V>::Add(const Pair& pair) {
    if (ContainsKey(pair.first))
        throw std::invalid_argument(fmt::format("an entry with key {} is already present", detail::Text(pair.first)));
    Put(pair.first, pair.second ? std::make_unique<V>(*pair.second) : nullptr);
}

template <class K, class V>
bool SerializableDictionary<K, V>::Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].key] = i;
    return true;
}

template <class K, class V>
bool SerializableDictionary<K, V>::TryGetValue(const K& key, V*& value) {
    Entry* e = Slot(key);
    value = e ? e->value.get() : nullptr;
    return e != nullptr;
}

template <class K, class V>
bool SerializableDictionary<K, V>::TryGetValue(const K& key, const V*& value) const {
    const Entry* e = Slot(key);
    value = e ? e->value.get() : nullptr;
    return e != nullptr;
}

template <class K, class V>
V* SerializableDictionary<K, V>::Find(const K& key) {
    Entry* e = Slot(key);
    return e ? e->value.get() : nullptr;
}

template <class K, class V>
const V* SerializableDictionary<K, V>::Find(const K& key) const {
    const Entry* e = Slot(key);
    return e ? e->value.get() : nullptr;
}

template <class K, class V>
std::vector<K> SerializableDictionary<K, V>::Keys() const {
    std::vector<K> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.key);
    return out;
}

template <class K, class V>
std::vector<V*> SerializableDictionary<K, V>::Values() const {
    std::vector<V*> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.value.get());
    return out;
}

template <class K, class V>
void SerializableDictionary<K, V>::Clear() {
    entries_.clear();
    index_.clear();
}

template <class K, class V>
void SerializableDictionary<K, V>::CopyTo(std::span<Pair> array, std::size_t index) const {
    if (index > array.size() || array.size() - index < entries_.size())
        throw std::out_of_range("the pairs do not fit into the array from that index on");
    for (auto& e : entries_) array[index++] = Pair(e.key, e.value ? std::optional<V>(*e.value) : std::optional<V>());
}

template <class K, class V>
void SerializableDictionary<K, V>::OnBeforeSerialize() {
    if (!keys) keys.emplace();
    if (!values) values.emplace();
    // Assigning over the elements of the last write reuses their storage: a profile is written
    // on every pick-up.
    keys->resize(entries_.size());
    values->resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        (*keys)[i] = entries_[i].key;
        // The stored form has no absent values: an absent one is written as a new value.
        if (entries_[i].value)
            (*values)[i] = *entries_[i].value;
        else
            (*values)[i] = V{};
    }
}

template <class K, class V>
void SerializableDictionary<K, V>::OnAfterDeserialize() {
    Clear();
    if (!keys || !values) return;
    entries_.reserve(keys->size());
    index_.reserve(keys->size());
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const std::optional<K>& key = (*keys)[i];
        if (!key) continue;
        const std::optional<V>* value = i < values->size() ? &(*values)[i] : nullptr;
        // A key that occurs twice keeps the later value, at the place of its first occurrence.
        Put(*key, value && *value ? std::make_unique<V>(**value) : nullptr);
    }
}

template <class K, class V>
std::string SerializableDictionary<K, V>::ToString() const {
    std::string out = "(" + detail::ShortTypeName(typeid(*this)) + ")Dict=";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i) out += '\n';
        auto& e = entries_[i];
        out += fmt::format("[{}:{}]", detail::Text(e.key), e.value ? detail::Text(*e.value) : std::string());
    }
    out += "KV=";
    std::size_t nk = keys ? keys->size() : 0;
    std::size_t n = std::min(nk, values ? values->size() : 0);
    auto text = [](const auto& element) { return element ? detail::Text(*element) : std::string(); };
    for (std::size_t i = 0; i < n; ++i) {
        out += fmt::format("[{}:{}]", text((*keys)[i]), text((*values)[i]));
        if (i + 1 < nk) out += '\n';
    }
    return out;
}

}  // namespace Utils
