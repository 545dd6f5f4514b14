/*
 * Declares the store as a thin layer over a KvStore that it owns, with typed getters and setters
 * that share one row per key.
 */
#pragma once
// The cloud key-value store on the desktop: one SQLite database in the data directory.
#include <filesystem>
#include <memory>

#include "platform/native_services.h"

namespace hl {

namespace storage {
// A forward declaration is enough for the unique_ptr below, as long as the destructor is defined
// where KvStore is complete; that is why it is not defaulted in this header.
class KvStore;
}

class LocalCloudStore : public CloudKeyValueStore {
public:
    explicit LocalCloudStore(std::filesystem::path file);
    ~LocalCloudStore() override;

    bool GetBool(std::string_view key) override;
    std::int64_t GetLong(std::string_view key) override;
    double GetDouble(std::string_view key) override;
    std::string GetString(std::string_view key) override;
    nlohmann::json GetList(std::string_view key) override;
    nlohmann::json GetDictionary(std::string_view key) override;

    void SetBool(std::string_view key, bool value) override;
    void SetLong(std::string_view key, std::int64_t value) override;
    void SetDouble(std::string_view key, double value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetList(std::string_view key, const nlohmann::json& list) override;
    void SetDictionary(std::string_view key, const nlohmann::json& dictionary) override;

    void Synchronise() override;

    const std::filesystem::path& file() const;

private:
    // Serves GetList and GetDictionary; wantArray says which JSON shape is accepted, and the other
    // shape gives null.
    nlohmann::json GetJson(std::string_view key, bool wantArray);
    std::unique_ptr<storage::KvStore> store_;
};

}  // namespace hl
