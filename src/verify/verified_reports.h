#pragma once
// The game's side of verified scores on the shared board (verify_protocol.h). Attached to the shared
// service, it takes over its score reports:
//   - at each run's first PlayBegin it announces the run to the server (an entry whose id is the server's time);
//   - ReportScore (at a PlayDeadBegin) waits for the recorder's record up to that death (the end of the same
//     frame), encodes it on a worker thread, files it on the reports stream, then polls the result key every
//     PollEveryFrames frames; `done` runs once a verifier has accepted (true) or rejected (false, its reason)
//     the run, or after ResultTimeout (false), so the reload that follows shows the verified board.
// Nothing blocks a frame: every command goes through the service's connection and its replies arrive in
// the frame loop, but for the game's close: then the reports of runs the server had announced are given
// up to CloseWait to reach the server (a player who quits at once after a death keeps the score). A report made while the service is unavailable (signed out, no connection, or the run's
// start never sent) is dropped with a failure, never queued for later.
#include <chrono>
#include <memory>

#include "platform/local/game_service/redis_service.h"
#include "replay/run_record.h"

namespace verify {

class VerifiedReports {
public:
    static constexpr int PollEveryFrames = 6;
    static constexpr int RecordWaitFrames = 4;  // the record comes at the end of the report's frame
    static constexpr std::chrono::seconds ResultTimeout{30};
    static constexpr std::chrono::milliseconds CloseWait{2000};

    // Routes `service`'s reports through the verifier for as long as the service lives; the returned
    // handle is for the recorder's calls and expires with the service.
    static std::weak_ptr<VerifiedReports> Attach(hl::gameservice::RedisGameService& service);

    void OnRunStart();
    void OnDeath(const replay::RunRecord& record);
    // As the game closes: waits at most `maxWait` for the announced runs' reports to be filed, and logs
    // the ones that were not. Their completions are not run (nobody is left to tell).
    void SendBeforeClose(std::chrono::milliseconds maxWait = CloseWait);

    explicit VerifiedReports(hl::gameservice::RedisGameService& service) : service_(service) {}
    VerifiedReports(const VerifiedReports&) = delete;
    VerifiedReports& operator=(const VerifiedReports&) = delete;

private:
    struct Pending;
    void Route(std::string_view board, std::int64_t score, hl::GameService::Done done);
    void Tick();
    void File(const std::shared_ptr<Pending>& p);
    void Poll(const std::shared_ptr<Pending>& p);
    std::size_t Unsent() const;

    hl::gameservice::RedisGameService& service_;
    std::string runId_;
    std::string startId_;  // the announcement's entry id, once the server has filed it
    std::vector<std::shared_ptr<Pending>> pending_;
    hl::redis::WrongTypeLog wrongType_{"Shared leaderboard"};
};

}  // namespace verify
