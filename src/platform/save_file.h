#pragma once
// Keyed save file of typed values, and the engine's key-value preferences.
//
// Both live as SQLite databases in one data directory (set once at start):
//   SaveFile "SaveData"  -> "<dir>/SaveData.sqlite" (one database per save-file name)
//   Preferences          -> "<dir>/prefs.sqlite"
//   ObscuredPrefs        -> "<dir>/obscured.sqlite" (platform/obscured.h)
// Every write is committed before the call returns and survives a killed process; the platform's
// save thread syncs it to disk a moment later, so power loss can lose only the last fraction of a
// second. Flush() syncs everything at once (purchases and claims). Failures are logged and yield
// defaults; nothing throws.
// A store that cannot be opened or read stays closed until CloseAll or SetDataDirectory (its
// writes are refused), so defaults read in its place never overwrite what it holds.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace hl {

namespace storage {

// Kind of value a row holds; integer kinds read back as one another when the value fits.
enum class ValueKind : int { Int = 1, Int64 = 2, Bool = 3, Float = 4, String = 5, Json = 6, Blob = 7 };

bool WriteInteger(std::string_view file, std::string_view key, ValueKind kind, std::int64_t value);
bool WriteReal(std::string_view file, std::string_view key, double value);
bool WriteText(std::string_view file, std::string_view key, ValueKind kind, std::string_view value);
std::optional<std::int64_t> ReadInteger(std::string_view file, std::string_view key, std::int64_t min,
                                        std::int64_t max);
std::optional<double> ReadReal(std::string_view file, std::string_view key);
std::optional<std::string> ReadText(std::string_view file, std::string_view key, ValueKind kind);
void LogBadRecord(std::string_view file, std::string_view key, std::string_view why);

template <typename T>
concept JsonRecord = requires(const T& value, const nlohmann::json& j) {
    nlohmann::json(value);
    j.get<T>();
};

}  // namespace storage

class SaveFile {
public:
    static constexpr std::string_view DefaultFile = "SaveData";

    // Directory of every store (save files, preferences, protected preferences); created if
    // missing. Closes stores opened under the previous directory.
    static void SetDataDirectory(const std::filesystem::path& directory);
    static const std::filesystem::path& DataDirectory();
    // Closes every open store (tests and shutdown), after the save thread's last flush; the next call reopens.
    static void CloseAll();
    // Syncs every store to disk on the calling thread: a purchase or a claim is never lost once this
    // returns. False when a store could not be synced (logged, and counted in ProblemCount).
    static bool Flush();
    // Failed opens, reads and writes of any store since the last SetDataDirectory or CloseAll;
    // above zero, progress may not be kept and the player should be told.
    static int ProblemCount();
    // True when `file` could not be opened or read this launch: it refuses every write until CloseAll.
    static bool IsClosed(std::string_view file = DefaultFile);

    // int, int64, bool, enums (as int), float/double, strings, and any record with to_json/from_json.
    template <typename T>
    static bool Save(std::string_view key, const T& value, std::string_view file = DefaultFile);
    // The stored value, or defaultValue when the key is absent or holds another kind of value.
    template <typename T>
    static T Load(std::string_view key, const T& defaultValue, std::string_view file = DefaultFile);
    static std::string Load(std::string_view key, const char* defaultValue, std::string_view file = DefaultFile) {
        return Load<std::string>(key, std::string(defaultValue), file);
    }

    static bool KeyExists(std::string_view key, std::string_view file = DefaultFile);
    static bool DeleteKey(std::string_view key, std::string_view file = DefaultFile);
    // Erases every key of the file and removes it from disk.
    static bool DeleteFile(std::string_view file = DefaultFile);
    // Runs `body`, whose Loads from `file` share one read of it (one lock, one snapshot) instead of one
    // each: for many keys read at once. A write in `body` ends the sharing first and commits at once.
    static void ReadTogether(std::string_view file, const std::function<void()>& body);
};

// The engine's stored preferences: ints, floats and strings in "prefs.sqlite".
class Preferences {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes are in the file when the setters return (the save thread syncs them); kept for callers
    // that flush at fixed points.
    static void Save();
};

template <typename T>
bool SaveFile::Save(std::string_view key, const T& value, std::string_view file) {
    using storage::ValueKind;
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return storage::WriteInteger(file, key, ValueKind::Bool, value ? 1 : 0);
    } else if constexpr (std::is_enum_v<V>) {
        return storage::WriteInteger(file, key, ValueKind::Int, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<V>) {
        static_assert(sizeof(V) <= 8 && !(std::is_unsigned_v<V> && sizeof(V) == 8),
                      "64-bit unsigned values do not fit the save file's integers");
        return storage::WriteInteger(file, key, sizeof(V) > 4 ? ValueKind::Int64 : ValueKind::Int,
                                     static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        return storage::WriteReal(file, key, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return storage::WriteText(file, key, ValueKind::String, std::string_view(value));
    } else {
        static_assert(storage::JsonRecord<V>, "save-file records need to_json/from_json");
        nlohmann::json j = value;
        return storage::WriteText(file, key, ValueKind::Json, j.dump());
    }
}

template <typename T>
T SaveFile::Load(std::string_view key, const T& defaultValue, std::string_view file) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        auto v = storage::ReadInteger(file, key, 0, 1);
        return v ? *v != 0 : defaultValue;
    } else if constexpr (std::is_enum_v<V>) {
        using U = std::underlying_type_t<V>;
        auto v = storage::ReadInteger(file, key, std::numeric_limits<U>::min(), std::numeric_limits<U>::max());
        return v ? static_cast<V>(*v) : defaultValue;
    } else if constexpr (std::is_integral_v<V>) {
        auto v = storage::ReadInteger(file, key, std::numeric_limits<V>::min(), std::numeric_limits<V>::max());
        return v ? static_cast<V>(*v) : defaultValue;
    } else if constexpr (std::is_floating_point_v<V>) {
        auto v = storage::ReadReal(file, key);
        return v ? static_cast<V>(*v) : defaultValue;
    } else if constexpr (std::is_same_v<V, std::string>) {
        auto v = storage::ReadText(file, key, storage::ValueKind::String);
        return v ? std::move(*v) : defaultValue;
    } else {
        static_assert(storage::JsonRecord<V>, "save-file records need to_json/from_json");
        auto text = storage::ReadText(file, key, storage::ValueKind::Json);
        if (!text) return defaultValue;
        nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded()) {
            storage::LogBadRecord(file, key, "it is not valid JSON");
            return defaultValue;
        }
        try {
            return j.get<V>();
        } catch (const nlohmann::json::exception& e) {
            storage::LogBadRecord(file, key, e.what());
            return defaultValue;
        }
    }
}

}  // namespace hl
