#pragma once
// The open stores of the data directory, opened on first use.
#include <string_view>

#include "platform/local/storage/kv_store.h"

namespace hl::storage {

// Null when no data directory is set or the name cannot be a file name (both logged).
KvStore* SaveFileStore(std::string_view file);
KvStore* PreferencesStore();
KvStore* ObscuredStore();

}  // namespace hl::storage
