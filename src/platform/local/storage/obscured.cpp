/*
 * Keeps strings scrambled in memory and preference values scrambled and tagged on disk, and
 * watches for game time that outruns the steady clock. A preference passes through Write, which
 * hashes its name, XORs the value with a salted keystream and appends a tag; Read checks the tag
 * before it undoes the rest, and the getters turn a failed read into the caller's default. Row
 * names, keystream and tags all hang on one secret, so SetCryptoKey has to come before the first
 * preference access. The shared state here has no lock, so calls must not overlap between threads.
 */
#include "platform/obscured.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>

#include <spdlog/spdlog.h>

#include "platform/local/storage/siphash.h"
#include "platform/local/storage/stores.h"
#include "platform/save_file.h"

namespace hl {

// ---- in-memory values ----

namespace obscured_detail {

// The step added to the state is odd, so the state passes through all 2^64 values before one comes
// back.
std::uint64_t NextSalt() {
    // Its own generator: salting must not draw from the game's seeded random source.
    static std::uint64_t state = [] {
        std::random_device device;
        // One draw fills the high 32 bits and the other the low 32; the cast comes first because
        // shifting a 32-bit value by 32 is undefined.
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    state += 0x9e3779b97f4a7c15ULL;
    return Mix64(state);
}

namespace {
struct CheatingDetectorState {
    bool running = false;
    // May be empty; a mismatch is then logged instead.
    std::function<void()> onDetected;
};
CheatingDetectorState& CheatingDetector() {
    static CheatingDetectorState state;
    return state;
}
}  // namespace

// Ignored unless Start has run. After one report the detector stays off until Start is called
// again, so further mismatches, including any met inside the handler, do nothing.
void ReportMemoryMismatch() {
    CheatingDetectorState& d = CheatingDetector();
    if (!d.running) return;
    d.running = false;  // once: the handler wipes the data
    // Moved out before the call, so a handler that calls Start or Stop does not destroy the
    // function it is running in. A moved-from std::function has an unspecified state, hence the
    // explicit reset below.
    auto callback = std::move(d.onDetected);
    d.onDetected = nullptr;
    if (callback) {
        callback();
    } else {
        spdlog::error("ObscuredCheatingDetector: a protected value was changed in memory.");
    }
}

}  // namespace obscured_detail

void ObscuredCheatingDetector::Start(std::function<void()> onDetected) {
    auto& d = obscured_detail::CheatingDetector();
    d.running = true;
    d.onDetected = std::move(onDetected);
}

void ObscuredCheatingDetector::Stop() {
    auto& d = obscured_detail::CheatingDetector();
    d.running = false;
    d.onDetected = nullptr;
}

bool ObscuredCheatingDetector::IsRunning() { return obscured_detail::CheatingDetector().running; }

namespace {

// Handed out by reference so that SetCryptoKey can replace it; until then it holds the hash made
// here on first use.
std::uint64_t& StringKeyHash() {
    static std::uint64_t hash = storage::SipHash24({0x6f62735f73747200ULL, 0x6b65795f64656600ULL}, "");
    return hash;
}

// Keystream byte i of a scrambled string.
inline unsigned char StreamByte(std::uint64_t seed, std::size_t i) {
    // One mixed word yields eight stream bytes, lowest first. For i = 10 the word is number 1 and
    // the shift is 16, which picks its third byte.
    return static_cast<unsigned char>(obscured_detail::Mix64(seed + (i / 8) * 0x9e3779b97f4a7c15ULL) >> ((i % 8) * 8));
}

// Keyed by the seed as well as computed over the text, so the check covers a change to seed_ as
// well as one to the scrambled bytes.
std::uint64_t StringCheck(std::uint64_t seed, std::string_view plain) {
    return storage::SipHash24({seed, ~seed}, plain);
}

}  // namespace

// Affects only later calls of Set. Strings scrambled before still read back, because each one
// keeps its own finished seed_ and Get never consults this hash.
void ObscuredString::SetCryptoKey(std::string_view key) {
    StringKeyHash() = storage::SipHash24({0x6f62735f73747200ULL, 0x6b65795f64656600ULL}, key);
}

void ObscuredString::Set(std::string_view value) {
    // A new seed on every Set, so storing the same text twice leaves different bytes in memory.
    seed_ = obscured_detail::Mix64(obscured_detail::NextSalt() ^ StringKeyHash());
    scrambled_.assign(value.data(), value.size());
    for (std::size_t i = 0; i < scrambled_.size(); ++i)
        scrambled_[i] = static_cast<char>(static_cast<unsigned char>(scrambled_[i]) ^ StreamByte(seed_, i));
    check_ = StringCheck(seed_, value);
}

// Works on a copy, so the member stays scrambled. On a mismatch the handler runs inside this call,
// and the unscrambled text is still returned afterwards.
std::string ObscuredString::Get() const {
    std::string plain = scrambled_;
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) ^ StreamByte(seed_, i));
    if (StringCheck(seed_, plain) != check_) [[unlikely]]
        obscured_detail::ReportMemoryMismatch();
    return plain;
}

// ---- protected preferences ----

namespace {

// These numbers are stored as the second byte of each blob, so renumbering them would make
// existing rows read as another type.
enum class PrefType : unsigned char { Int = 1, Long = 2, Float = 3, String = 4 };

// Read reports a row with any other version byte as altered, so raising this needs a path for rows
// already stored.
constexpr unsigned char BlobVersion = 1;
constexpr std::size_t SaltSize = 8;
constexpr std::size_t TagSize = 8;
// Blob layout: version, type, 8 salt bytes, scrambled value, 8 tag bytes. The value starts at
// offset 10, and the shortest valid blob, an empty string, is 18 bytes.
constexpr std::size_t HeaderSize = 2 + SaltSize;

// Separate keys for row names, keystream and tags, so the output of one use says nothing directly
// about another.
struct PrefKeys {
    storage::SipKey name{};
    storage::SipKey stream{};
    storage::SipKey tag{};
    bool set = false;
};

PrefKeys& Keys() {
    static PrefKeys keys;
    return keys;
}

// Hashes the secret followed by the label as 8 bytes, low byte first, then hashes it again with
// one more byte for the second half of the key. Changing the root, the labels or this layout makes
// rows already stored unreachable.
storage::SipKey DeriveKey(std::string_view secret, std::uint64_t label) {
    constexpr storage::SipKey Root{0x686c5f6f62736375ULL, 0x7265645f70726566ULL};
    std::string input(secret);
    for (int i = 0; i < 8; ++i) input.push_back(static_cast<char>(label >> (i * 8)));
    std::uint64_t a = storage::SipHash24(Root, input);
    input.push_back('\x01');
    std::uint64_t b = storage::SipHash24(Root, input);
    return {a, b};
}

// Every keyed step gets its keys here. Without a key it derives them from an empty secret, which
// also sets the flag, so the warning comes once. Rows written in that state are not found after
// the real key is set, since their names change with it.
const PrefKeys& ReadyKeys() {
    PrefKeys& k = Keys();
    if (!k.set) {
        spdlog::warn("Protected preferences were used before their key was set.");
        ObscuredPrefs::SetCryptoKey({});
    }
    return k;
}

// The row name: a keyed hash, so the file shows neither the names nor which value is the coin balance.
std::string StoredName(std::string_view key) {
    std::uint64_t h = storage::SipHash24(ReadyKeys().name, key);
    // Padded to 16 digits so every name has the same length: a hash of 255 becomes
    // 00000000000000ff. The key cannot be read back from it, so rows can be looked up but not
    // listed by key.
    return fmt::format("{:016x}", h);
}

// Shifts give low byte first whatever the machine's byte order: 0x0102 is written as 02 01 and six
// zero bytes.
void PutLe64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (i * 8)));
}

std::uint64_t GetLe64(const char* p) {
    std::uint64_t v = 0;
    // The cast to unsigned char comes first because a negative char would sign-extend and set all
    // the higher bits. The caller guarantees 8 readable bytes.
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (i * 8);
    return v;
}

// XOR undoes itself, so Write and Read make the same call with the same salt. Each 8-byte block
// hashes the salt and the block number: a 20-byte value uses blocks 0, 1 and 2, and only 4 bytes
// of the last.
void ApplyStream(std::uint64_t salt, char* data, std::size_t size) {
    const storage::SipKey& key = ReadyKeys().stream;
    for (std::size_t block = 0; block * 8 < size; ++block) {
        std::array<char, 16> counter{};
        std::memcpy(counter.data(), &salt, 8);
        std::uint64_t b = block;
        std::memcpy(counter.data() + 8, &b, 8);
        std::uint64_t ks = storage::SipHash24(key, std::string_view(counter.data(), counter.size()));
        for (std::size_t i = block * 8; i < size && i < block * 8 + 8; ++i)
            data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ static_cast<unsigned char>(ks >> ((i % 8) * 8)));
    }
}

// The row name is part of the input, so a valid blob copied into another row fails the check
// there. Names are hex digits, so the zero byte marks clearly where the name ends.
std::uint64_t Tag(std::string_view storedName, std::string_view body) {
    std::string input;
    input.reserve(storedName.size() + body.size() + 1);
    input.append(storedName);
    input.push_back('\0');
    input.append(body);
    return storage::SipHash24(ReadyKeys().tag, input);
}

bool Write(std::string_view key, PrefType type, std::string_view plain) {
    storage::KvStore* store = storage::ObscuredStore();
    if (store == nullptr) return false;
    std::string name = StoredName(key);
    std::string blob;
    blob.reserve(HeaderSize + plain.size() + TagSize);
    blob.push_back(static_cast<char>(BlobVersion));
    blob.push_back(static_cast<char>(type));
    // A fresh salt for every write, so equal values look different on disk. It is stored
    // unscrambled because Read needs it to rebuild the keystream.
    std::uint64_t salt = obscured_detail::NextSalt();
    PutLe64(blob, salt);
    blob.append(plain);
    ApplyStream(salt, blob.data() + HeaderSize, plain.size());
    // Computed after scrambling and before its own bytes are appended, so it covers version, type,
    // salt and scrambled value. An int gives 10 + 4 + 8 = 22 bytes.
    PutLe64(blob, Tag(name, blob));
    return store->PutBlob(name, static_cast<int>(storage::ValueKind::Blob), blob);
}

// Unlike the memory detector, the callback is not cleared here, so it can run again on the next
// read of an altered row.
void ReportAltered(std::string_view key) {
    if (ObscuredPrefs::onAlterationDetected) {
        ObscuredPrefs::onAlterationDetected();
    } else {
        spdlog::error("ObscuredPrefs: the stored value \"{}\" was altered.", key);
    }
}

// The plain bytes of a value of the given type, or nothing (absent, altered, or another type).
std::optional<std::string> Read(std::string_view key, PrefType type) {
    storage::KvStore* store = storage::ObscuredStore();
    if (store == nullptr) return std::nullopt;
    std::string name = StoredName(key);
    storage::Row row;
    if (!store->Get(name, row)) return std::nullopt;
    const std::string& blob = row.bytes;
    // The size test stands before blob[0] and before the tag check below, which subtracts TagSize
    // from the size and would wrap around on a shorter blob.
    bool wellFormed = row.kind == static_cast<int>(storage::ValueKind::Blob) && row.sqlType == SQLITE_BLOB &&
                      blob.size() >= HeaderSize + TagSize &&
                      static_cast<unsigned char>(blob[0]) == BlobVersion;
    if (!wellFormed ||
        Tag(name, std::string_view(blob).substr(0, blob.size() - TagSize)) != GetLe64(blob.data() + blob.size() - TagSize)) {
        ReportAltered(key);
        return std::nullopt;
    }
    // Tested after the tag, so the type byte is known to be the one written. A difference here
    // means the key was stored through another setter, which earns a warning and not an alteration
    // report.
    if (static_cast<PrefType>(blob[1]) != type) {
        spdlog::warn("ObscuredPrefs: \"{}\" holds another type of value; using the default.", key);
        return std::nullopt;
    }
    std::string plain = blob.substr(HeaderSize, blob.size() - HeaderSize - TagSize);
    // The salt sits at offset 2, right after the version and type bytes.
    ApplyStream(GetLe64(blob.data() + 2), plain.data(), plain.size());
    return plain;
}

// Low byte first, so 1 as a 32-bit value becomes 01 00 00 00. Callers pass unsigned types, so
// widening to 64 bits adds only zeros.
template <typename U>
std::string ToBytes(U v) {
    std::string out;
    for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<char>(static_cast<std::uint64_t>(v) >> (i * 8)));
    return out;
}

// Passes a failed read straight through, which lets the getters fall back to their default in one
// test. The size must match exactly.
template <typename U>
std::optional<U> FromBytes(const std::optional<std::string>& bytes) {
    if (!bytes || bytes->size() != sizeof(U)) return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>((*bytes)[i])) << (i * 8);
    return static_cast<U>(v);
}

}  // namespace

// Has to receive the same secret in every run. Under another one the row names differ, so old
// values look absent, not altered.
void ObscuredPrefs::SetCryptoKey(std::string_view key) {
    PrefKeys& k = Keys();
    k.name = DeriveKey(key, 1);
    k.stream = DeriveKey(key, 2);
    k.tag = DeriveKey(key, 3);
    k.set = true;
}

// The result of Write is dropped here and in the other setters; a caller that must know whether a
// value was stored uses Batch::Commit.
void ObscuredPrefs::SetInt(std::string_view key, int value) {
    Write(key, PrefType::Int, ToBytes(static_cast<std::uint32_t>(value)));
}

int ObscuredPrefs::GetInt(std::string_view key, int defaultValue) {
    auto v = FromBytes<std::uint32_t>(Read(key, PrefType::Int));
    return v ? static_cast<int>(*v) : defaultValue;
}

void ObscuredPrefs::SetLong(std::string_view key, std::int64_t value) {
    Write(key, PrefType::Long, ToBytes(static_cast<std::uint64_t>(value)));
}

std::int64_t ObscuredPrefs::GetLong(std::string_view key, std::int64_t defaultValue) {
    auto v = FromBytes<std::uint64_t>(Read(key, PrefType::Long));
    return v ? static_cast<std::int64_t>(*v) : defaultValue;
}

void ObscuredPrefs::SetFloat(std::string_view key, float value) {
    // Stores the bit pattern, not a rounded number, so the value comes back exactly, -0.0
    // included.
    Write(key, PrefType::Float, ToBytes(std::bit_cast<std::uint32_t>(value)));
}

float ObscuredPrefs::GetFloat(std::string_view key, float defaultValue) {
    auto v = FromBytes<std::uint32_t>(Read(key, PrefType::Float));
    return v ? std::bit_cast<float>(*v) : defaultValue;
}

void ObscuredPrefs::SetString(std::string_view key, std::string_view value) { Write(key, PrefType::String, value); }

std::string ObscuredPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto v = Read(key, PrefType::String);
    return v ? std::move(*v) : std::string(defaultValue);
}

// Looks only for the row, without checking tag or type, so it can be true for a key whose getter
// still returns the default.
bool ObscuredPrefs::HasKey(std::string_view key) {
    storage::KvStore* store = storage::ObscuredStore();
    return store != nullptr && store->Contains(StoredName(key));
}

void ObscuredPrefs::DeleteKey(std::string_view key) {
    if (storage::KvStore* store = storage::ObscuredStore()) store->Erase(StoredName(key));
}

void ObscuredPrefs::DeleteAll() {
    if (storage::KvStore* store = storage::ObscuredStore()) store->EraseAll();
}

// Nothing is buffered here: each setter hands its row to the store at once. SaveFile::Flush is the
// call that waits for the disk.
void ObscuredPrefs::Save() {}

// Also true when no data directory is set, since nothing can be kept then.
bool ObscuredPrefs::IsClosed() {
    storage::KvStore* store = storage::ObscuredStore();
    return store == nullptr || store->unavailable();
}

ObscuredPrefs::Batch& ObscuredPrefs::Batch::SetInt(std::string_view key, int value) {
    // Only queued, with the key copied because the view may not outlive this call. Nothing is
    // scrambled or stored before Commit.
    ops_.push_back({Op::Kind::Int, std::string(key), value, {}});
    return *this;
}

ObscuredPrefs::Batch& ObscuredPrefs::Batch::SetString(std::string_view key, std::string_view value) {
    ops_.push_back({Op::Kind::String, std::string(key), 0, std::string(value)});
    return *this;
}

ObscuredPrefs::Batch& ObscuredPrefs::Batch::DeleteKey(std::string_view key) {
    ops_.push_back({Op::Kind::Delete, std::string(key), 0, {}});
    return *this;
}

// Applies the queue in order, so the last operation on a key wins, and the first failure rolls all
// of them back. The queue is not emptied: a second Commit applies the same operations again.
bool ObscuredPrefs::Batch::Commit() {
    storage::KvStore* store = storage::ObscuredStore();
    if (store == nullptr) return false;
    return store->Atomically([&] {
        for (const Op& op : ops_) {
            bool ok = false;
            switch (op.kind) {
                // Write looks up the same store object that runs this transaction, so its row is
                // part of it.
                case Op::Kind::Int: ok = Write(op.key, PrefType::Int, ToBytes(static_cast<std::uint32_t>(op.intValue))); break;
                case Op::Kind::String: ok = Write(op.key, PrefType::String, op.text); break;
                case Op::Kind::Delete: ok = store->Erase(StoredName(op.key)); break;
            }
            if (!ok) return false;
        }
        return true;
    });
}

// ---- speed-hack detector ----

SpeedHackDetector::SpeedHackDetector(Settings settings, MonotonicClock clock)
    : settings_(settings), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

void SpeedHackDetector::Start(std::function<void()> onDetected) {
    onDetected_ = std::move(onDetected);
    running_ = true;
    // Makes the next Tick only record its time, so nothing from before Start is counted.
    haveBase_ = false;
    fastWindows_ = 0;
}

void SpeedHackDetector::Stop() {
    running_ = false;
    onDetected_ = nullptr;
}

// Both are reset together, so the game time and the steady time compared later cover the same
// span.
void SpeedHackDetector::RestartWindow(TimePoint now) {
    windowStart_ = now;
    gameInWindow_ = 0.0;
}

// Sums game time over windows of steady time and reports after enough fast windows in a row. With
// a 10 s window and a ratio of 1.5, 16 s of game time in 10 s is fast (16 > 15) and 14 s is not.
void SpeedHackDetector::Tick(double unscaledDeltaSeconds) {
    if (!running_) return;
    TimePoint now = clock_();
    if (!haveBase_) {
        // This frame's delta began before we started watching.
        haveBase_ = true;
        lastTick_ = now;
        RestartWindow(now);
        return;
    }
    double steadyDelta = std::chrono::duration<double>(now - lastTick_).count();
    lastTick_ = now;
    if (steadyDelta < 0.0) {  // only an injected clock can do this
        RestartWindow(now);
        fastWindows_ = 0;
        return;
    }
    // NaN, infinite and negative deltas count as zero; a single NaN in the sum would make the
    // comparison below false for the whole window.
    double gameDelta = std::isfinite(unscaledDeltaSeconds) && unscaledDeltaSeconds > 0.0 ? unscaledDeltaSeconds : 0.0;
    // One frame claiming more than a window of game time is a resume or a hitch, not a speed-up:
    // a speed hack shows as many ordinary frames that each run fast.
    if (gameDelta > settings_.windowSeconds && gameDelta > steadyDelta) {
        // A long delta that the steady clock saw in full does not come here; it is added to the
        // window like any other.
        RestartWindow(now);
        fastWindows_ = 0;
        return;
    }
    gameInWindow_ += gameDelta;
    // A window closes on the first tick at or past its length, so its true length is measured and
    // used in the comparison instead of the setting.
    double steadyInWindow = std::chrono::duration<double>(now - windowStart_).count();
    if (steadyInWindow < settings_.windowSeconds) return;
    // Sleep and resume land here as a long steady window with little game time: a slowdown.
    bool fast = gameInWindow_ > settings_.maxSpeedRatio * steadyInWindow;
    // One window at normal speed starts the count over; only consecutive fast windows add up.
    fastWindows_ = fast ? fastWindows_ + 1 : 0;
    RestartWindow(now);
    if (fastWindows_ >= settings_.windowsToDetect) {
        // All state is settled before the callback runs, so the handler may call Start again
        // without its new settings being overwritten here.
        running_ = false;
        fastWindows_ = 0;
        auto callback = std::move(onDetected_);
        onDetected_ = nullptr;
        if (callback) {
            callback();
        } else {
            spdlog::error("SpeedHackDetector: game time ran faster than real time.");
        }
    }
}

}  // namespace hl
