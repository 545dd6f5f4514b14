/*
 * Turns a JSON tree into a flat run of tagged bytes and back, and wraps it in a header that ties
 * it to the text it came from. Encode writes the body first, because the header holds the body's
 * size and hash. Decode goes the other way: it checks the header against the source text and then
 * the body, and lets the bounds-checked Reader rebuild the tree. The writing and reading halves
 * mirror each other byte for byte, so a change to one needs the same change in the other.
 */
#include "engine/core/template_cache.h"

#include <cstring>
#include <utility>

namespace hl::template_cache {

namespace {
constexpr char Magic[8] = {'H', 'L', 'T', 'P', 'L', '\x01', '\r', '\n'};
// magic, source size, source hash, body size, body hash
constexpr std::size_t HeaderSize = 8 + 4 * 8;
// Node recurses once per nesting level, so this bounds stack use on input with deep nesting. The
// root counts as depth 0.
constexpr int MaxDepth = 512;

// These values are stored in the files. Reordering them would make an existing file decode to a
// different tree, since both of its hashes would still match; such a change needs a new Magic.
enum Tag : std::uint8_t { Null, False, True, Signed, Unsigned, Float, String, Array, Object };

// Bytes go out in the machine's own order and Reader::U64 copies them back the same way, so writer
// and reader must share endianness.
void Put(std::string& out, std::uint64_t v) {
    char b[8];
    std::memcpy(b, &v, 8);
    out.append(b, 8);
}
void Put32(std::string& out, std::size_t v) {
    const auto w = static_cast<std::uint32_t>(v);
    char b[4];
    std::memcpy(b, &w, 4);
    out.append(b, 4);
}

// Writes a tag, then the payload, depth first. Containers and strings carry a 32-bit count ahead
// of their content, so the reader never searches for an end. For example {"a":[true]} takes 16
// bytes: tag, count 1, key length 1, the letter a, then the array's tag, count 1 and the True tag.
void EncodeNode(const nlohmann::json& j, std::string& out) {
    using V = nlohmann::json::value_t;
    switch (j.type()) {
        case V::null: out += char(Null); break;
        case V::boolean: out += char(j.get<bool>() ? True : False); break;
        // Signed and unsigned integers keep separate tags so that the decoded value has the same
        // number type as the parsed one.
        case V::number_integer: out += char(Signed); Put(out, static_cast<std::uint64_t>(j.get<std::int64_t>())); break;
        case V::number_unsigned: out += char(Unsigned); Put(out, j.get<std::uint64_t>()); break;
        case V::number_float: {
            out += char(Float);
            const double d = j.get<double>();
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            Put(out, bits);
            break;
        }
        case V::string: {
            const auto& s = j.get_ref<const std::string&>();
            out += char(String);
            Put32(out, s.size());
            out += s;
            break;
        }
        case V::array:
            out += char(Array);
            Put32(out, j.size());
            for (const auto& e : j) EncodeNode(e, out);
            break;
        case V::object:
            out += char(Object);
            Put32(out, j.size());
            for (const auto& [key, value] : j.items()) {
                Put32(out, key.size());
                out += key;
                EncodeNode(value, out);
            }
            break;
        default: out += char(Null); break;  // binary and discarded values never come from JSON text
    }
}

// A cursor over bytes it does not own. A read that returns false may already have moved p, so the
// caller has to give up rather than try again.
struct Reader {
    const char* p;
    const char* end;

    bool Take(std::size_t n) const { return static_cast<std::size_t>(end - p) >= n; }
    bool U32(std::uint32_t& v) {
        if (!Take(4)) return false;
        std::memcpy(&v, p, 4);
        p += 4;
        return true;
    }
    bool U64(std::uint64_t& v) {
        if (!Take(8)) return false;
        std::memcpy(&v, p, 8);
        p += 8;
        return true;
    }
    bool Str(std::string& s) {
        std::uint32_t n = 0;
        if (!U32(n) || !Take(n)) return false;
        s.assign(p, n);
        p += n;
        return true;
    }

    bool Node(nlohmann::json& j, int depth) {
        if (depth > MaxDepth || !Take(1)) return false;
        const auto tag = static_cast<std::uint8_t>(*p++);
        std::uint64_t v = 0;
        std::uint32_t n = 0;
        switch (tag) {
            case Null: j = nullptr; return true;
            case False: j = false; return true;
            case True: j = true; return true;
            case Signed: if (!U64(v)) return false; j = static_cast<std::int64_t>(v); return true;
            case Unsigned: if (!U64(v)) return false; j = v; return true;
            case Float: {
                if (!U64(v)) return false;
                double d;
                std::memcpy(&d, &v, 8);
                j = d;
                return true;
            }
            case String: {
                // The value becomes an empty string first, because get_ref needs the matching
                // type; Str then fills it in place.
                j = nlohmann::json::string_t();
                return Str(j.get_ref<std::string&>());
            }
            case Array: {
                // Each element takes at least a byte, so a count beyond the data is damage, not a size.
                if (!U32(n) || !Take(n)) return false;
                j = nlohmann::json::array();
                auto& arr = j.get_ref<nlohmann::json::array_t&>();
                arr.reserve(n);
                for (std::uint32_t i = 0; i < n; ++i) {
                    arr.emplace_back();
                    if (!Node(arr.back(), depth + 1)) return false;
                }
                return true;
            }
            case Object: {
                if (!U32(n) || !Take(n)) return false;
                j = nlohmann::json::object();
                auto& obj = j.get_ref<nlohmann::json::object_t&>();
                std::string key;
                for (std::uint32_t i = 0; i < n; ++i) {
                    if (!Str(key)) return false;
                    // Keys were written in the map's own order: each goes at the end.
                    const std::size_t before = obj.size();
                    // The hint makes each insert cheap while keys arrive sorted. The moved-from
                    // key is usable again because Str assigns it anew on the next round.
                    auto it = obj.emplace_hint(obj.end(), std::move(key), nlohmann::json());
                    if (obj.size() == before) return false;  // a repeated key: not what the encoder writes
                    if (!Node(it->second, depth + 1)) return false;
                }
                return true;
            }
            default: return false;
        }
    }
};
}  // namespace

// The length goes into the last step because the tail is padded with zeros: "abc" and "abc" plus a
// zero byte give the same tail, but differ by 24 against 32 in the length term. An 11-byte input
// takes one full step and a 3-byte tail. Changing the mix makes files already written come back as
// Stale.
std::uint64_t Hash(std::string_view bytes) {
    // Eight bytes a step (a multiply-xorshift mix), then the tail and the length.
    constexpr std::uint64_t K = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = 0x6a09e667f3bcc909ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail ^ (static_cast<std::uint64_t>(bytes.size()) << 3)) * K;
    h ^= h >> 32;
    return h;
}

std::string Encode(const nlohmann::json& tree, std::string_view sourceText) {
    std::string body;
    EncodeNode(tree, body);
    std::string out(Magic, sizeof Magic);
    Put(out, sourceText.size());
    Put(out, Hash(sourceText));
    Put(out, body.size());
    Put(out, Hash(body));
    out += body;
    return out;
}

// Writes `out` only on Status::Ok, so the caller's tree survives a refusal.
Status Decode(std::string_view cached, std::string_view sourceText, nlohmann::json& out) {
    if (cached.size() < HeaderSize || std::memcmp(cached.data(), Magic, sizeof Magic) != 0) return Status::Damaged;
    Reader header{cached.data() + sizeof Magic, cached.data() + HeaderSize};
    std::uint64_t sourceSize = 0, sourceHash = 0, bodySize = 0, bodyHash = 0;
    // The results can be ignored, as the size check above guarantees the 32 bytes these four reads
    // take.
    header.U64(sourceSize);
    header.U64(sourceHash);
    header.U64(bodySize);
    header.U64(bodyHash);
    // Compared before the body, so a file made from other text is reported as Stale even if its
    // body is broken too.
    if (sourceSize != sourceText.size() || sourceHash != Hash(sourceText)) return Status::Stale;
    const std::string_view body = cached.substr(HeaderSize);
    if (bodySize != body.size() || bodyHash != Hash(body)) return Status::Damaged;
    Reader r{body.data(), body.data() + body.size()};
    nlohmann::json tree;
    // The root must use up the body exactly; leftover bytes count as damage.
    if (!r.Node(tree, 0) || r.p != r.end) return Status::Damaged;
    out = std::move(tree);
    return Status::Ok;
}

}  // namespace hl::template_cache
