/*
 * Holds cloud values as JSON in an ordered map. Typed getters check the stored JSON type and give
 * false, 0, 0.0 or an empty string when the key is missing or the type does not fit. Setters all
 * go through Put, which stores the value and raises the counter. Both fields are public, so a
 * value planted straight into the map is not counted.
 */
#pragma once
// A cloud key-value store in memory that counts its writes.
#include <map>
#include <string>

#include "platform/native_services.h"

namespace game::test {

class MemoryCloudStore : public hl::CloudKeyValueStore {
public:
    // The transparent std::less<> lets find take a string_view without building a std::string
    // first.
    std::map<std::string, nlohmann::json, std::less<>> values;
    int writes = 0;

    bool GetBool(std::string_view key) override {
        auto it = values.find(key);
        return it != values.end() && it->second.is_boolean() && it->second.get<bool>();
    }
    std::int64_t GetLong(std::string_view key) override {
        auto it = values.find(key);
        return it != values.end() && it->second.is_number_integer() ? it->second.get<std::int64_t>() : 0;
    }
    double GetDouble(std::string_view key) override {
        auto it = values.find(key);
        // is_number also accepts integers, so a stored 3 reads as 3.0 here, while GetLong turns a
        // stored 3.0 into 0.
        return it != values.end() && it->second.is_number() ? it->second.get<double>() : 0.0;
    }
    std::string GetString(std::string_view key) override {
        auto it = values.find(key);
        return it != values.end() && it->second.is_string() ? it->second.get<std::string>() : std::string();
    }
    nlohmann::json GetList(std::string_view key) override { return Get(key); }
    nlohmann::json GetDictionary(std::string_view key) override { return Get(key); }
    void SetBool(std::string_view key, bool v) override { Put(key, v); }
    void SetLong(std::string_view key, std::int64_t v) override { Put(key, v); }
    void SetDouble(std::string_view key, double v) override { Put(key, v); }
    void SetString(std::string_view key, std::string_view v) override { Put(key, std::string(v)); }
    void SetList(std::string_view key, const nlohmann::json& v) override { Put(key, v); }
    void SetDictionary(std::string_view key, const nlohmann::json& v) override { Put(key, v); }

private:
    // A missing key gives a null JSON value, not an empty list or object.
    nlohmann::json Get(std::string_view key) {
        auto it = values.find(key);
        return it == values.end() ? nlohmann::json() : it->second;
    }
    void Put(std::string_view key, nlohmann::json v) {
        values[std::string(key)] = std::move(v);
        // Counts calls, not changes: storing the same value twice adds 2.
        ++writes;
    }
};

}  // namespace game::test
