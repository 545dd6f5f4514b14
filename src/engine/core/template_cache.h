#pragma once
// The pre-parsed form of a template: the parsed JSON tree in a compact binary layout, made at build time,
// so a start reads it instead of parsing the text. It names the JSON text it was made from (size and
// hash): the JSON stays what people edit, and a pre-parsed file that no longer matches it is not used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hl::template_cache {

inline constexpr std::string_view Extension = ".hlt";

std::uint64_t Hash(std::string_view bytes);

// The pre-parsed form of `tree`, parsed from `sourceText`.
std::string Encode(const nlohmann::json& tree, std::string_view sourceText);

enum class Status { Ok, Stale, Damaged };
// The tree, when `cached` is a whole pre-parsed file made from exactly `sourceText`.
Status Decode(std::string_view cached, std::string_view sourceText, nlohmann::json& out);

}  // namespace hl::template_cache
