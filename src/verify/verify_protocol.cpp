/*
 * Builds the Redis commands and keys that the game and the workers exchange, and checks what is
 * read back. The same field names serve the writing and the reading side, so the two must change
 * together. ParseReport checks the form of a report, StartMillis ties it to its announcement, and
 * CheckPace compares the server's times with the record's. Bad input comes back as a reason or an
 * empty value.
 */
#include "verify/verify_protocol.h"

#include <charconv>
#include <cstdio>

#include "replay/run_record.h"
#include "services/ks_game_service_manager.h"

namespace verify {

namespace {
constexpr std::string_view FieldBoard = "board", FieldPlayer = "player", FieldRun = "run", FieldStart = "start",
                           FieldBuild = "build", FieldScore = "score", FieldRecord = "record";
// Must equal the number of names above and of slots in ParseReport. A new field needs a name, a
// slot and a place in ReportCommand as well.
constexpr int FieldCount = 7;

std::string Seconds(double s) {
    char text[32];
    // One decimal: 12.34 becomes "12.3". A huge value is cut to fit the buffer.
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}
}  // namespace

std::vector<std::string> AnnounceCommand(std::string_view player, std::string_view run) {
    // The "*" leaves the entry id to the server, which is what makes the id its clock's time.
    return {"XADD", std::string(StartsKey), "MAXLEN", "~", std::to_string(StartsCap), "*",
            std::string(FieldPlayer), std::string(player), std::string(FieldRun), std::string(run)};
}

std::optional<std::int64_t> StartMillis(const Report& report, std::string_view entryId,
                                        const std::vector<std::pair<std::string, std::string>>& fields) {
    // Compared as text, so "5-01" does not stand for "5-1".
    if (entryId != report.start) return std::nullopt;
    int matched = 0;
    for (const auto& [name, value] : fields) {
        if (name == FieldPlayer && value == report.player) ++matched;
        else if (name == FieldRun && value == report.run) ++matched;
        else return std::nullopt;
    }
    if (matched != 2) return std::nullopt;
    return EntryMillis(entryId);
}

std::string ResultKey(std::string_view entryId) { return "hoplark:verify:result:" + std::string(entryId); }

std::string AcceptedKey(std::string_view run, std::uint32_t deaths) {
    // The death count is part of the key, so a run's second and third deaths can each be accepted
    // once.
    return "hoplark:verify:accepted:" + std::string(run) + ":" + std::to_string(deaths);
}

bool IsSafeId(std::string_view id) {
    // The allowed characters leave out ':', so a checked run id cannot add parts to the key
    // AcceptedKey builds.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-')) return false;
    return true;
}

std::vector<std::string> ReportCommand(const Report& r) {
    return {"XADD",          std::string(ReportsKey), "MAXLEN", "~", std::to_string(ReportsCap), "*",
            std::string(FieldBoard), r.board,  std::string(FieldPlayer), r.player, std::string(FieldRun),  r.run,
            std::string(FieldStart), r.start,
            std::string(FieldBuild), r.build,  std::string(FieldScore), std::to_string(r.score),
            std::string(FieldRecord), r.record};
}

// On false, out may be partly filled; only the reason is of use then.
bool ParseReport(const std::vector<std::pair<std::string, std::string>>& fields, Report& out, std::string& reason) {
    out = {};
    bool seen[FieldCount] = {};
    std::string score;
    for (const auto& [name, value] : fields) {
        const std::string_view n = name;
        int slot = -1;
        std::string* into = nullptr;
        if (n == FieldBoard) slot = 0, into = &out.board;
        else if (n == FieldPlayer) slot = 1, into = &out.player;
        else if (n == FieldRun) slot = 2, into = &out.run;
        else if (n == FieldBuild) slot = 3, into = &out.build;
        else if (n == FieldScore) slot = 4, into = &score;
        else if (n == FieldRecord) slot = 5, into = &out.record;
        else if (n == FieldStart) slot = 6, into = &out.start;
        if (slot < 0) {
            reason = "the report has an unknown field";
            return false;
        }
        // Refused rather than letting the later value win, so a report has one reading.
        if (seen[slot]) {
            reason = "the report has the field \"" + name + "\" twice";
            return false;
        }
        seen[slot] = true;
        *into = value;
    }
    // Unknown and repeated fields are already refused, so passing here means exactly the seven
    // fields, in any order.
    for (bool s : seen)
        if (!s) {
            reason = "the report lacks a field";
            return false;
        }
    if (out.board != game::KSGameServiceManager::leaderboardIDScore) {
        reason = "the report names a board the game does not have";
        return false;
    }
    if (!IsSafeId(out.player) || !IsSafeId(out.run)) {
        reason = "the report's player or run id is malformed";
        return false;
    }
    if (!EntryMillis(out.start)) {
        reason = "the report's start is not a stream entry id";
        return false;
    }
    if (out.build.size() > replay::MaxRecordText) {
        reason = "the report's build is too long";
        return false;
    }
    const char* end = score.data() + score.size();
    const auto [p, ec] = std::from_chars(score.data(), end, out.score);
    // "12x" stops before the end, "-5" is below 0 and a number too large for 64 bits sets ec; each
    // is refused.
    if (score.empty() || ec != std::errc() || p != end || out.score < 0) {
        reason = "the claimed score is not a whole number from 0 up";
        return false;
    }
    if (out.record.size() > replay::MaxRecordBytes) {
        reason = "the record is larger than " + std::to_string(replay::MaxRecordBytes) + " bytes";
        return false;
    }
    return true;
}

std::optional<std::int64_t> EntryMillis(std::string_view id) {
    const auto dash = id.find('-');
    // 41 characters hold two 20-digit numbers and the dash.
    if (dash == std::string_view::npos || id.size() > 41) return std::nullopt;
    const std::string_view ms = id.substr(0, dash), seq = id.substr(dash + 1);
    std::int64_t v = 0;
    std::uint64_t n = 0;
    const auto [p, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), v);
    const auto [q, ec2] = std::from_chars(seq.data(), seq.data() + seq.size(), n);
    // Both parts must be digits to their ends: "1766500000000-3" gives 1766500000000, while "-3",
    // "5-" and "5-3-1" give nothing.
    if (ms.empty() || ec != std::errc() || p != ms.data() + ms.size() || v < 0) return std::nullopt;
    if (seq.empty() || ec2 != std::errc() || q != seq.data() + seq.size()) return std::nullopt;
    return v;
}

// With 100 s of play and 20 s covered, the wall time may run from 100 * 0.97 - 2 = 95 s to 120 *
// 1.03 + 2 = 125.6 s.
std::string CheckPace(double gameSeconds, double coveredSeconds, std::int64_t startMs, std::int64_t reportMs) {
    if (reportMs < startMs) return "the run was reported before it began";
    const double wall = static_cast<double>(reportMs - startMs) / 1000.0;
    // Tested on its own because the lower bound below looks at game time alone, and a large
    // covered time would otherwise only raise the upper bound.
    if (coveredSeconds > wall + PaceMarginSeconds)
        return "the record claims " + Seconds(coveredSeconds) + " s of pauses in a run that took " + Seconds(wall) + " s";
    if (wall < gameSeconds * (1 - PaceSlack) - PaceMarginSeconds)
        return "played faster than real time: " + Seconds(gameSeconds) + " s of play were reported " + Seconds(wall) +
               " s after the run began, by the server's clock";
    const double accounted = gameSeconds + coveredSeconds;
    if (wall > accounted * (1 + PaceSlack) + PaceMarginSeconds)
        return "played slower than real time: " + Seconds(gameSeconds) + " s of play and " + Seconds(coveredSeconds) +
               " s of pauses took " + Seconds(wall) + " s by the server's clock";
    return {};
}

}  // namespace verify
