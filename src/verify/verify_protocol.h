#pragma once
// What the game and the verifier workers share on the Redis server: the keys, the fields of a report,
// and the pace rule a run is held to. A score reaches the shared boards only through its run's record:
// the game announces each run's start, then reports each death with the record so far; a worker replays
// the record and only a replay that gives the claimed score is added to the boards.
//
//   hoplark:verify:reports             stream, one entry per report (XADD by the game), read by the
//                                      workers' consumer group "verifiers"; deleted once its result is
//                                      written and acknowledged
//   hoplark:verify:starts              stream of run starts (player, run), capped: the entry's id is the
//                                      server's time the run began, and each report names it
//   hoplark:verify:result:<entry id>   "accepted" or "rejected: <reason>", for the game to poll; an hour
//   hoplark:verify:rejected            capped stream of rejected reports: entry, player, score, reason, record
//   hoplark:verify:accepted:<run>:<n>  the entry accepted for the run's report at its n-th death (35 days)
//
// An entry's time (its id) is the server's clock, so the run's wall time (start entry to report entry) is
// measured on the server alone; the record's game time plus the time its world stood still must account
// for it, and the game time must have had the time to pass. The record names its player and run, which
// must be the report's and the announcement's. Players need no scripts: XADD on the two streams, GET of results and the boards' reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verify {

inline constexpr std::string_view ReportsKey = "hoplark:verify:reports";
inline constexpr std::string_view RejectedKey = "hoplark:verify:rejected";
inline constexpr std::string_view StartsKey = "hoplark:verify:starts";
inline constexpr std::string_view GroupName = "verifiers";
inline constexpr std::string_view AcceptedResult = "accepted";
inline constexpr std::string_view RejectedPrefix = "rejected: ";
inline constexpr int ResultKeepSeconds = 3600;
inline constexpr std::size_t ReportsCap = 100000;  // approximate (MAXLEN ~)
inline constexpr std::size_t RejectedCap = 1000;
inline constexpr std::size_t StartsCap = 200000;  // approximate; far more than a day's runs in flight

std::string ResultKey(std::string_view entryId);

// The XADD that announces a run; its reply is the start's entry id, which the run's reports name.
std::vector<std::string> AnnounceCommand(std::string_view player, std::string_view run);

struct Report {
    std::string board;
    std::string player;
    std::string run;
    std::string start;  // the announcement's entry id
    std::string build;
    std::int64_t score = 0;
    std::string record;  // the encoded run record up to the death
};

// The XADD that files a report (the stream capped near ReportsCap).
std::vector<std::string> ReportCommand(const Report& report);
// A report from an entry's field-value pairs, which anyone may have written: false with a one-line reason
// when a field is missing, repeated, unknown, malformed, or names a board the game does not have.
bool ParseReport(const std::vector<std::pair<std::string, std::string>>& fields, Report& out, std::string& reason);
// Player and run ids: 1 to 64 of [0-9a-zA-Z_-].
bool IsSafeId(std::string_view id);

// The milliseconds of a stream entry id ("1766500000000-3"); nothing for anything else.
std::optional<std::int64_t> EntryMillis(std::string_view entryId);
// The announcement a report names, as XRANGE gives it: its time when it is the same player's same run.
std::optional<std::int64_t> StartMillis(const Report& report, std::string_view entryId,
                                        const std::vector<std::pair<std::string, std::string>>& fields);

// The run's wall time on the server (start to report) must fit the record's game time both ways:
//   slowed-down play: it may exceed the record's game time plus covered time by PaceSlack of it plus
//   PaceMarginSeconds (the report's trip to the server, a frame's jitter), no more;
//   play faster than real time (a record made headless, or by a tool, in less time than it claims): it may
//   fall short of the game time by PaceSlack of it plus PaceMarginSeconds (the start's own trip), no more.
// Empty when it fits, else the reason.
inline constexpr double PaceSlack = 0.03;
inline constexpr double PaceMarginSeconds = 2.0;
std::string CheckPace(double gameSeconds, double coveredSeconds, std::int64_t startMs, std::int64_t reportMs);

// A run's report accepted once is not accepted again: each (run, deaths) is claimed on the server by the
// first entry accepted for it, for as long as a weekly board lasts and more.
std::string AcceptedKey(std::string_view run, std::uint32_t deaths);
inline constexpr int AcceptedKeepSeconds = 35 * 86400;

}  // namespace verify
