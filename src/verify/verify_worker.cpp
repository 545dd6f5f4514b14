/*
 * Takes reports from the stream one at a time, judges each and writes the result for the game to
 * poll. RunVerifyWorker fetches an entry, its handle step parses it and finds the run's start,
 * Judge checks the record and has the sandbox replay it, and the boards or the rejections are
 * written after that. An entry is acknowledged only once its writes have succeeded. Until then it
 * stays pending in the consumer group, and a later XAUTOCLAIM hands it to this worker or another.
 */
#include "verify/verify_worker.h"

#include <unistd.h>

#include <cstdio>

#include "platform/engine/log.h"
#include "platform/local/game_service/redis_service.h"
#include "platform/local/game_service/service_common.h"
#include "replay/run_record.h"

namespace verify {

namespace {
using hl::redis::Reply;
using Clock = std::chrono::steady_clock;

Verdict Reject(std::string why) { return {Verdict::Kind::Rejected, std::move(why)}; }

// The worker has no frame to wait for: a command is sent and its reply waited for here.
class Caller {
public:
    explicit Caller(hl::redis::Connection& c) : c_(c) {}
    Reply Call(std::vector<std::string> args) {
        // The callback shares ownership of this slot, so a reply that comes after the wait was
        // given up writes to live memory.
        auto reply = std::make_shared<std::optional<Reply>>();
        c_.Command(std::move(args), [reply](const Reply& r) { *reply = r; });
        // Two seconds longer than the connection's own replyTimeout, so this limit is the last
        // resort.
        const auto giveUp = Clock::now() + c_.replyTimeout + std::chrono::seconds(2);
        while (!*reply && Clock::now() < giveUp) {
            c_.Poll();
            if (!*reply) c_.WaitForTraffic(std::chrono::milliseconds(50));
        }
        // Silence is turned into an error reply, so callers handle it like a failed command. Its
        // text begins with no Redis error code, which makes the group's creation below try again.
        if (!*reply) return Reply{Reply::Type::Error, "no reply", 0, {}};
        return **reply;
    }

private:
    hl::redis::Connection& c_;
};

struct Entry {
    std::string id;
    std::vector<std::pair<std::string, std::string>> fields;
    bool deleted = false;  // the id is pending but the entry is gone
};

// Entries as XREADGROUP and XAUTOCLAIM give them: [[id, [field, value, ...]], ...].
std::vector<Entry> ReadEntries(const Reply& list) {
    std::vector<Entry> out;
    // A nil reply, as when a blocking read runs out, gives an empty list.
    if (list.type != Reply::Type::Array) return out;
    for (const Reply& e : list.elements) {
        if (e.type != Reply::Type::Array || e.elements.size() != 2 || e.elements[0].type != Reply::Type::String) continue;
        Entry entry{e.elements[0].str, {}, false};
        const Reply& f = e.elements[1];
        // Something other than a list in place of the fields marks an entry that is gone. In a
        // proper list the fields are taken in pairs, and an odd last one is left out.
        if (f.type != Reply::Type::Array) entry.deleted = true;
        else
            for (std::size_t i = 0; i + 1 < f.elements.size(); i += 2)
                entry.fields.emplace_back(f.elements[i].str, f.elements[i + 1].str);
        out.push_back(std::move(entry));
    }
    return out;
}

std::string DefaultConsumer() {
    char host[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and a cut name still ends.
    // The pid tells apart workers on one host.
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return std::string(host[0] ? host : "worker") + "-" + std::to_string(::getpid());
}

// For log lines only: "1766500000000-3" shows as "176650000000", which does not name one entry.
std::string Show(const std::string& id) { return id.substr(0, 12); }
}  // namespace

// The checks that need only the report and its record come first, and the replay, which may take
// many seconds, comes last. The first check that fails decides the reason the player gets.
Verdict Judge(const Report& report, std::optional<std::int64_t> startMs, std::int64_t reportMs, ReplaySandbox& sandbox) {
    std::string reason;
    const std::optional<replay::RunRecord> record = replay::DecodeRunRecord(report.record, reason);
    if (!record) return Reject("the record cannot be read: " + reason);
    if (record->build != report.build)
        return Reject("the report names the build " + report.build + " but its record was played on " + record->build);
    // The sandbox replays with this worker's program, so a record of another build is turned away
    // before it is played.
    if (record->build != replay::BuildIdentity())
        return Reject("the run was played on another build (" + record->build + "; the verifier is " + replay::BuildIdentity() + ")");
    // The record names who played it: another player's record filed under one's own start is not one's run.
    if (record->player != report.player || record->run != report.run)
        return Reject("the record is of another player's run, or another run, than the report's");
    if (record->score != report.score)
        return Reject("the claimed score " + std::to_string(report.score) + " is not the record's " + std::to_string(record->score));
    // The death count also goes into the key that claims an accepted report.
    if (record->deaths == 0) return Reject("the record ends before a death");
    // Empty when the start entry was trimmed from its stream, or when StartMillis found another
    // player or run in it.
    if (!startMs) return Reject("the run's start was never announced to the server (or it is long gone)");
    const double played = record->PlaySeconds();
    if (std::string slow = CheckPace(played, record->coveredSeconds, *startMs, reportMs); !slow.empty()) return Reject(slow);
    // Covered time comes only with frames the world stood still in, or that the frame cap cut.
    if (record->coveredSeconds > PaceMarginSeconds) {
        bool still = false;
        for (const replay::RecordedFrame& f : record->frames)
            if (f.step == 0 || f.step >= replay::MaxFrameStep) {
                still = true;
                break;
            }
        if (!still) return Reject("the record claims pauses but no frame of it stood still");
    }
    // The limit follows the record's own length: 600 s of play allow the child 40 s.
    const SandboxOutcome played_back = sandbox.Play(report.record, ReplaySandbox::LimitFor(played));
    switch (played_back.kind) {
        // The deaths travel with the verdict because the claim's key needs them.
        case SandboxOutcome::Kind::Matched: return {Verdict::Kind::Accepted, {}, record->deaths};
        case SandboxOutcome::Kind::WentAnotherWay: return Reject("the replay went another way: " + played_back.detail);
        case SandboxOutcome::Kind::Unreadable: return Reject("the replay cannot read the record");
        case SandboxOutcome::Kind::Crashed: return Reject("the replay crashed: " + played_back.detail);
        case SandboxOutcome::Kind::TimedOut: return Reject(played_back.detail);
        case SandboxOutcome::Kind::CannotStart: break;
    }
    // The worker's own fault, not the record's: nothing is written, and the report is tried again.
    return {Verdict::Kind::Retry, played_back.detail};
}

// Returns 2 when the server refuses the consumer group, and 0 after a stop. The flag is looked at
// between rounds, so a report already in hand is finished first.
int RunVerifyWorker(const WorkerOptions& options, const std::atomic<bool>& stop) {
    hl::redis::Connection connection(options.endpoint, "Verifier");
    connection.retryDelay = std::chrono::milliseconds(1000);
    connection.whileDown = "reports wait on the server until it is back";
    hl::redis::WrongTypeLog wrongType("Verifier");
    Caller redis(connection);
    // One sandbox serves the whole loop, which works because handle runs one report at a time.
    ReplaySandbox sandbox(options.program, options.resources);
    const std::string consumer = options.consumer.empty() ? DefaultConsumer() : options.consumer;
    const std::string stream(ReportsKey), group(GroupName);

    // From the stream's start, so reports filed before any worker ran are verified too.
    for (bool made = false; !made && !stop;) {
        const Reply r = redis.Call({"XGROUP", "CREATE", stream, group, "0", "MKSTREAM"});
        // BUSYGROUP means the group already exists, from another worker or an earlier run. ERR and
        // WRONGTYPE end the worker, while any other failure, such as a lost connection, is tried
        // again after a wait.
        if (r.ok() || r.str.rfind("BUSYGROUP", 0) == 0) made = true;
        else if (r.str.rfind("ERR", 0) == 0 || r.str.rfind("WRONGTYPE", 0) == 0) {
            std::fprintf(stderr, "hoplark: --verify-worker: the server refuses the consumer group: %s\n", r.str.c_str());
            return 2;
        } else
            connection.WaitForTraffic(std::chrono::milliseconds(500));
    }
    std::printf("hoplark: verifier %s is taking reports\n", consumer.c_str());
    // Flushed at once, as stdout is block-buffered when it goes to a file or a pipe.
    std::fflush(stdout);

    // Both count reports whose result was written and acknowledged; postponed and deleted entries
    // are in neither.
    std::int64_t acceptedCount = 0, rejectedCount = 0;
    // Returning before the XACK at the end is how this step postpones a report.
    auto handle = [&](const Entry& entry) {
        const Clock::time_point began = Clock::now();
        if (entry.deleted) {
            // Nothing is left to judge, but without the XACK the id would stay pending and could
            // be claimed again.
            redis.Call({"XACK", stream, group, entry.id});
            return;
        }
        // The id holds the server's time of filing, so a long wait in the stream does not count
        // against the run's pace.
        const std::optional<std::int64_t> reportMs = EntryMillis(entry.id);
        Report report;
        std::string reason;
        Verdict verdict;
        if (!reportMs) verdict = Reject("the report's entry id is not a time");
        else if (!ParseReport(entry.fields, report, reason)) verdict = Reject(reason);
        else {
            // The same id at both ends asks for that one entry.
            const Reply start = redis.Call({"XRANGE", std::string(StartsKey), report.start, report.start});
            if (!start.ok()) {  // the server went away, or the key is not a stream: the report stays pending
                wrongType.Note(start, StartsKey, "stream", "its reports wait");
                return;
            }
            std::optional<std::int64_t> startMs;
            // With no entry found, startMs stays empty and Judge rejects the report.
            for (const Entry& s : ReadEntries(start)) startMs = StartMillis(report, s.id, s.fields);
            verdict = Judge(report, startMs, *reportMs, sandbox);
        }
        // Left pending, so it comes back once it has been idle for claimAfter.
        if (verdict.kind == Verdict::Kind::Retry) {
            hl::LogWarning("Verifier: report {} not judged: {}.", Show(entry.id), verdict.reason);
            return;
        }
        if (verdict.accepted()) {
            // The first entry accepted for a run's report claims it; another entry of it is a copy. The
            // claim is this entry's when it wrote it before and died before acknowledging.
            const Reply claim = redis.Call({"SET", AcceptedKey(report.run, verdict.deaths), entry.id, "NX", "GET", "EX",
                                            std::to_string(AcceptedKeepSeconds)});
            if (!claim.ok()) {
                wrongType.Note(claim, "a key hoplark:verify:accepted:*", "string", "its report waits");
                return;
            }
            // SET with NX and GET answers nil when the claim was free and is now made, or else the
            // id already stored. This entry's own id means an earlier try got this far, so the
            // writes go on; a different id turns the verdict into a rejection.
            if (claim.type == Reply::Type::String && claim.str != entry.id)
                verdict = Reject("the run's report was already accepted (entry " + claim.str + ")");
        }
        std::vector<Reply> writes;
        if (verdict.accepted()) {
            const std::string score = std::to_string(report.score);
            // The week is that of the filing, not of the judging: a report filed just before a
            // week ends and judged after it still goes on the old week's board.
            const hl::DateTime utc = hl::DateTime::MinDateTime1970().AddSeconds(static_cast<double>(*reportMs) / 1000.0);
            const std::string week = hl::gameservice::RedisGameService::WeekKeyOf(report.board, utc);
            // Days since 1970 times 86400 give Unix seconds. Being a fixed moment, it does not
            // move when the write is repeated.
            const std::int64_t expireAt = (hl::gameservice::WeekStartDay(utc) + hl::gameservice::RedisGameService::WeekKeepDays) * 86400;
            // GT leaves a higher score in place, so a lower one, or the same write done again,
            // changes nothing.
            writes.push_back(redis.Call({"ZADD", hl::gameservice::RedisGameService::AllTimeKey(report.board), "GT", score, report.player}));
            writes.push_back(redis.Call({"ZADD", week, "GT", score, report.player}));
            writes.push_back(redis.Call({"EXPIREAT", week, std::to_string(expireAt)}));
            // Sent after the board writes, since the game reloads the board once it reads this.
            writes.push_back(redis.Call({"SET", ResultKey(entry.id), std::string(AcceptedResult), "EX", std::to_string(ResultKeepSeconds)}));
        } else {
            // What the entry claimed, as it came (bounded by the entry itself), with the reason.
            std::string player, score, record;
            // Read from the raw fields, because ParseReport may have refused them and left the
            // report incomplete. A record over the limit is left out, and the rejection then
            // carries an empty one.
            for (const auto& [name, value] : entry.fields) {
                if (name == "player") player = value.substr(0, 64);
                else if (name == "score") score = value.substr(0, 24);
                else if (name == "record" && value.size() <= replay::MaxRecordBytes) record = value;
            }
            writes.push_back(redis.Call({"XADD", std::string(RejectedKey), "MAXLEN", "~", std::to_string(RejectedCap), "*", "entry",
                                         entry.id, "player", player, "score", score, "reason", verdict.reason, "record", record}));
            // The prefix is what VerifiedReports::Poll strips before showing the reason.
            writes.push_back(redis.Call({"SET", ResultKey(entry.id), std::string(RejectedPrefix) + verdict.reason, "EX",
                                         std::to_string(ResultKeepSeconds)}));
        }
        // Every write has been sent by now, and one failure is enough to keep the report pending,
        // so the whole set is written again on the next try.
        for (const Reply& w : writes)
            if (!w.ok()) {  // not acknowledged: this worker or another writes it again later
                wrongType.Note(w, verdict.accepted() ? "a board or the result key" : "the rejections or the result key",
                               "key of its kind", "the report waits");
                return;
            }
        // XACK takes the entry off the group's pending list but leaves it in the stream; XDEL then
        // removes it with its record.
        redis.Call({"XACK", stream, group, entry.id});
        redis.Call({"XDEL", stream, entry.id});
        // The conditional picks the counter itself, and the increment applies to that one.
        ++(verdict.accepted() ? acceptedCount : rejectedCount);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
        std::printf("hoplark: report %s %s in %lld ms%s%s\n", entry.id.c_str(), verdict.accepted() ? "accepted" : "rejected",
                    static_cast<long long>(ms), verdict.accepted() ? "" : ": ", verdict.reason.c_str());
        std::fflush(stdout);
    };

    const std::string claimMs = std::to_string(options.claimAfter.count());
    bool notTaking = false;  // the reports key is not a stream
    while (!stop) {
        // Reports a worker took and never acknowledged (it died, or lost the server) come first.
        const Reply claimed = redis.Call({"XAUTOCLAIM", stream, group, consumer, claimMs, "0-0", "COUNT", "1"});
        std::vector<Entry> entries;
        // XAUTOCLAIM answers with the next cursor first and the claimed entries second. The cursor
        // is not used, as each round starts again from "0-0".
        if (claimed.type == Reply::Type::Array && claimed.elements.size() >= 2) entries = ReadEntries(claimed.elements[1]);
        // New entries are asked for only when no abandoned one was claimed. With COUNT 1, a worker
        // that dies holds up no more than the report in hand. The server blocks for at most 1000
        // ms, so an idle worker soon looks at stop again.
        if (entries.empty()) {
            const Reply fresh = redis.Call({"XREADGROUP", "GROUP", group, consumer, "COUNT", "1", "BLOCK", "1000", "STREAMS", stream, ">"});
            if (!fresh.ok()) {
                // The group vanishes with its stream, for instance when the key is deleted. It is
                // made again here and the read is repeated after the wait.
                if (fresh.str.rfind("NOGROUP", 0) == 0) redis.Call({"XGROUP", "CREATE", stream, group, "0", "MKSTREAM"});
                // A reports key of another type cannot be read until someone mends it: say so, and ask seldom.
                if (wrongType.Note(fresh, ReportsKey, "stream", "not taking reports until it is")) notTaking = true;
                connection.WaitForTraffic(std::chrono::milliseconds(notTaking ? 2000 : 200));
                continue;
            }
            // The first good read after a wrong type clears the note, so a later relapse can be
            // told again.
            if (notTaking) {
                notTaking = false;
                wrongType.Clear(ReportsKey);
                std::printf("hoplark: verifier %s is taking reports again\n", consumer.c_str());
                std::fflush(stdout);
            }
            // The reply nests as [[stream, entries]], with one stream asked for. It is nil when
            // the block ran out, and entries then stays empty.
            if (fresh.type == Reply::Type::Array && !fresh.elements.empty() && fresh.elements[0].elements.size() == 2)
                entries = ReadEntries(fresh.elements[0].elements[1]);
        }
        for (const Entry& e : entries) handle(e);
    }
    connection.Drain(std::chrono::milliseconds(500));
    std::printf("hoplark: verifier %s stops: %lld report%s judged, %lld accepted and %lld rejected\n", consumer.c_str(),
                static_cast<long long>(acceptedCount + rejectedCount), acceptedCount + rejectedCount == 1 ? "" : "s",
                static_cast<long long>(acceptedCount), static_cast<long long>(rejectedCount));
    std::fflush(stdout);
    return 0;
}

}  // namespace verify
