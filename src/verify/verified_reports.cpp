/*
 * Takes over the service's score reports and carries each one from the game to a verifier's
 * answer. Route queues a report, OnDeath hands it the record to encode, and Tick moves it on each
 * frame: File sends it and Poll asks for the result. OnRunStart must have had its reply before
 * Route is called, since a report without a start id is dropped. Finish ends a report from any
 * step, and the same Tick or the next one takes it off the list.
 */
#include "verify/verified_reports.h"

#include <algorithm>
#include <future>

#include "platform/engine/log.h"
#include "platform/local/game_service/service_common.h"
#include "verify/verify_protocol.h"

namespace verify {

namespace {
using Clock = std::chrono::steady_clock;
using hl::redis::Reply;
}  // namespace

// One report on its way. The list and the callbacks of its commands share ownership, so a reply
// that comes after the report left the list still finds it alive.
struct VerifiedReports::Pending {
    enum class Step { AwaitRecord, Encoding, Filing, Waiting, Dropped, Finished };
    Step step = Step::AwaitRecord;
    std::string board;
    std::int64_t score = 0;
    std::string run, start;
    hl::GameService::Done done;
    // Counts two things in turn: the frames left to wait for the record, then the frames until the
    // next poll.
    int framesLeft = RecordWaitFrames;
    std::future<std::vector<std::uint8_t>> encoded;
    std::string entryId;
    bool polling = false;  // a GET of the result is in flight
    Clock::time_point deadline{};
    std::string dropped;  // why, told in the next Tick (never inside ReportScore)

    void Finish(bool ok, const std::string& why) {
        // A second ending is ignored: the deadline can pass while a GET is in flight, and its late
        // reply then calls Finish again.
        if (step == Step::Finished) return;
        step = Step::Finished;
        if (!ok) hl::LogInfo("The shared leaderboard did not take the score {}: {}.", score, why);
        if (done) done(ok, ok ? std::string() : why);
    }
};

std::weak_ptr<VerifiedReports> VerifiedReports::Attach(hl::gameservice::RedisGameService& service) {
    auto self = std::make_shared<VerifiedReports>(service);
    // The service holds the only strong handle: the verifier's state lives and dies with it.
    service.RouteReports([self](std::string_view board, std::int64_t score, hl::GameService::Done done) {
        self->Route(board, score, std::move(done));
    }, [self] { self->Tick(); }, [self] { self->SendBeforeClose(); });
    return self;
}

void VerifiedReports::OnRunStart() {
    runId_ = hl::gameservice::NewPlayerId();
    // Cleared before the new announcement, so a report made before the reply comes cannot name the
    // previous run's start.
    startId_.clear();
    if (!service_.isSignedIn() || !service_.connection().ready()) return;
    service_.connection().Command(AnnounceCommand(service_.playerId(), runId_), [this, run = runId_](const Reply& r) {
        if (run != runId_) return;  // a later run has begun
        if (r.type == Reply::Type::String) startId_ = r.str;
        else if (!wrongType_.Note(r, StartsKey, "stream"))
            hl::LogInfo("The run's start did not reach the shared leaderboard: {}.", hl::redis::Describe(r));
    });
}

void VerifiedReports::Route(std::string_view board, std::int64_t score, hl::GameService::Done done) {
    auto p = std::make_shared<Pending>();
    p->board = std::string(board);
    p->score = score;
    // Run and start are copied now, as a new run may begin while this report is still on its way.
    p->run = runId_;
    p->start = startId_;
    p->done = std::move(done);
    pending_.push_back(p);
    // Dropped, not kept for later: a score the server could not see begin cannot be verified.
    if (!service_.connection().ready()) p->dropped = "the shared leaderboard is unavailable; the report is dropped";
    else if (startId_.empty()) p->dropped = "the run's start never reached the server; the report is dropped";
    if (!p->dropped.empty()) p->step = Pending::Step::Dropped;
}

// The record goes to the oldest report still waiting for one, and to that one alone; with none
// waiting, the death is ignored.
void VerifiedReports::OnDeath(const replay::RunRecord& record) {
    for (const auto& p : pending_) {
        if (p->step != Pending::Step::AwaitRecord) continue;
        // A copy for the encoder's thread (a death, not a frame in play), naming whose run it is.
        p->encoded = std::async(std::launch::async, [copy = record, player = service_.playerId(), run = p->run]() mutable {
            copy.player = std::move(player);
            copy.run = std::move(run);
            return replay::EncodeRunRecord(copy);
        });
        p->step = Pending::Step::Encoding;
        return;
    }
}

void VerifiedReports::Tick() {
    // By index: a completion may report again, and a copy of the list would allocate every frame.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // Holding the pointer keeps the report alive if its completion adds another and the list
        // reallocates.
        const std::shared_ptr<Pending> p = pending_[i];
        switch (p->step) {
            case Pending::Step::Dropped: p->Finish(false, p->dropped); break;
            case Pending::Step::AwaitRecord:
                // Starting from 4, the count falls below 0 on the fifth Tick without a record.
                if (--p->framesLeft < 0) p->Finish(false, "the run's record is incomplete");
                break;
            case Pending::Step::Encoding:
                // A zero wait only asks whether the encoder is done, so the frame does not block.
                if (p->encoded.wait_for(std::chrono::seconds(0)) == std::future_status::ready) File(p);
                break;
            case Pending::Step::Waiting:
                if (Clock::now() >= p->deadline) p->Finish(false, "no verifier answered in time");
                else if (!p->polling && --p->framesLeft <= 0) Poll(p);
                break;
            default: break;
        }
    }
    // Erased after the loop, so the indexes stay valid while completions run.
    std::erase_if(pending_, [](const auto& p) { return p->step == Pending::Step::Finished; });
}

// Called once per report: get() empties the future, and the step leaves Encoding on every path
// from here.
void VerifiedReports::File(const std::shared_ptr<Pending>& p) {
    const std::vector<std::uint8_t> bytes = p->encoded.get();
    if (bytes.empty()) return p->Finish(false, "the run's record could not be compressed");
    if (!service_.connection().ready()) return p->Finish(false, "the shared leaderboard is unavailable; the report is dropped");
    Report report{p->board, service_.playerId(), p->run, p->start, replay::BuildIdentity(), p->score,
                  std::string(bytes.begin(), bytes.end())};
    // Set before the command is sent, because its reply moves the step on to Waiting.
    p->step = Pending::Step::Filing;
    service_.connection().Command(ReportCommand(report), [this, p](const Reply& r) {
        if (r.type != Reply::Type::String) {
            wrongType_.Note(r, ReportsKey, "stream");
            // A reply that is no error yet no string has no error text to describe.
            return p->Finish(false, r.ok() ? "the server did not file the report" : hl::redis::Describe(r));
        }
        p->entryId = r.str;
        p->step = Pending::Step::Waiting;
        p->framesLeft = PollEveryFrames;
        // The timeout counts from the filing, so time spent encoding does not shorten it.
        p->deadline = Clock::now() + ResultTimeout;
    });
}

void VerifiedReports::Poll(const std::shared_ptr<Pending>& p) {
    // Tick sends no second GET while this is set, and the count of frames starts again only with
    // the reply.
    p->polling = true;
    service_.connection().Command({"GET", ResultKey(p->entryId)}, [p](const Reply& r) {
        p->polling = false;
        p->framesLeft = PollEveryFrames;
        if (!r.ok()) return p->Finish(false, hl::redis::Describe(r));
        if (r.type != Reply::Type::String) return;  // not judged yet
        if (r.str == AcceptedResult) return p->Finish(true, {});
        // "rejected: too slow" gives "too slow"; text without the prefix is passed on whole.
        const std::string why = r.str.rfind(RejectedPrefix, 0) == 0 ? r.str.substr(RejectedPrefix.size()) : r.str;
        p->Finish(false, "the run was not verified: " + why);
    });
}

std::size_t VerifiedReports::Unsent() const {
    return static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(), [](const auto& p) {
        using Step = Pending::Step;
        // Waiting is left out because the server has then already confirmed the entry.
        return !p->start.empty() && (p->step == Step::AwaitRecord || p->step == Step::Encoding || p->step == Step::Filing);
    }));
}

void VerifiedReports::SendBeforeClose(std::chrono::milliseconds maxWait) {
    // Cleared before the loop, since the Tick calls below may finish reports.
    for (const auto& p : pending_) p->done = nullptr;
    const Clock::time_point end = Clock::now() + maxWait;
    // The loop drives the connection and Tick itself, in place of the frames. A report still
    // without a record runs out of its frame count here too.
    while (Unsent() > 0 && Clock::now() < end) {
        service_.connection().Poll();
        Tick();
        if (Unsent() > 0) service_.connection().WaitForTraffic(std::chrono::milliseconds(5));
    }
    if (const std::size_t n = Unsent())
        hl::LogWarning("The shared leaderboard: {} score report{} could not be sent before the game closed.", n, n == 1 ? "" : "s");
}

}  // namespace verify
