#pragma once
// One connection to a Redis server for the shared services (cloud store, leaderboards), driven from
// the frame loop: Poll() connects, writes and reads without blocking (a hiredis async context whose
// socket is polled with a zero timeout) and runs the finished commands' callbacks, so every reply is
// delivered on the main thread inside Poll(). A host name is resolved on a helper thread.
//
// Failures never throw and never block: a server that is down, refuses the connection or does not
// answer within the reply timeout fails the commands in flight (an error reply), logs one line per
// outage and is tried again after the retry delay. Only loopback addresses and the hosts the caller
// allows are contacted. The password, when set, is sent with AUTH first on every connection and is
// never logged. hiredis 0.14 has no TLS: reach a remote server through a local TLS tunnel.
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/function.h"

struct redisAsyncContext;

namespace hl::redis {

struct Endpoint {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string password;  // empty: no AUTH
    // Hosts besides loopback that may be contacted (from the config file); anything else is refused.
    std::vector<std::string> allowedHosts;
};

// "redis://host[:port]" (no user or password in the address; those belong in the config file).
// False with a one-line reason on anything else.
bool ParseUrl(std::string_view url, Endpoint& out, std::string& error);
// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);

struct Reply {
    enum class Type { Nil, Error, Status, Integer, String, Array };
    Type type = Type::Nil;
    std::string str;  // error, status or string
    long long integer = 0;
    std::vector<Reply> elements;
    bool ok() const { return type != Type::Error; }
};

// A key the server holds as another type than ours (written by hand, or by another program on the
// same server) fails every command on it with WRONGTYPE: one warning per key a minute, never a line per
// failed command. `what` names the key's role in the line; a key naming a secret is not passed.
// A failure in words, with its subject: "the server is not reachable", "the server answered ERR ...".
std::string Describe(const Reply& error);
// The milliseconds since 1970 of a TIME reply (the server's clock); nothing for anything else.
std::optional<std::int64_t> TimeMillis(const Reply& reply);

class WrongTypeLog {
public:
    explicit WrongTypeLog(std::string label) : label_(std::move(label)) {}
    // True when `reply` is a WRONGTYPE error; logs it unless `what` was logged less than a minute ago.
    // `meanwhile` says what goes on without it.
    bool Note(const Reply& reply, std::string_view what, std::string_view kind,
              std::string_view meanwhile = "it is not used until it is");
    // Forgets `what`, so its next failure is logged at once (it read well again).
    void Clear(std::string_view what);

private:
    std::string label_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> logged_;
};

class Connection {
public:
    using Callback = Function<void(const Reply&), 96>;
    static constexpr std::chrono::milliseconds DefaultReplyTimeout{3000};
    static constexpr std::chrono::milliseconds DefaultRetryDelay{5000};

    // `label` names the connection in log lines ("Cloud store").
    Connection(Endpoint endpoint, std::string label);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Queues a command; `done` runs in a later Poll with the reply, or with an error reply when the
    // server cannot be reached.
    void Command(std::vector<std::string> args, Callback done = nullptr);
    // One frame's network turn: never waits.
    void Poll();
    // Runs Poll until nothing is queued or in flight, or the time is up (shutdown, tools, tests).
    bool Drain(std::chrono::milliseconds maxWait);
    // Blocks until the socket can be read or written, or the time is up (tools and benchmarks that
    // have no frame to wait for; the game never calls it).
    void WaitForTraffic(std::chrono::milliseconds maxWait);

    bool ready() const { return state_ == State::Ready; }
    bool idle() const { return queued_.empty() && inFlight_.empty(); }
    std::size_t pending() const { return queued_.size() + inFlight_.size(); }
    // Successful connections so far (tests and the cloud store's reloads).
    int connectCount() const { return connectCount_; }

    std::chrono::milliseconds replyTimeout = DefaultReplyTimeout;
    std::chrono::milliseconds retryDelay = DefaultRetryDelay;
    // What the outage line says goes on meanwhile (a verifier does not play a game).
    std::string whileDown = "the game goes on without it";

private:
    enum class State { Idle, Resolving, Connecting, Ready, Down };
    struct Pending {
        std::vector<std::string> args;
        Callback done;
        std::chrono::steady_clock::time_point sentAt{};
        bool internal = false;  // AUTH: its failure is the connection's
    };
    using Clock = std::chrono::steady_clock;

    void StartConnect();
    void OpenSocket(const std::string& address);
    void Send(Pending& p);
    void FlushQueue();
    void Fail(std::string_view why);
    void FailAll(std::string_view why);
    void Deliver();
    static void OnConnect(const redisAsyncContext* c, int status);
    static void OnDisconnect(const redisAsyncContext* c, int status);
    static void OnReply(redisAsyncContext* c, void* reply, void* privdata);
    static void AddRead(void* self);
    static void DelRead(void* self);
    static void AddWrite(void* self);
    static void DelWrite(void* self);
    static void Cleanup(void* self);

    Endpoint endpoint_;
    std::string label_;
    State state_ = State::Idle;
    redisAsyncContext* ctx_ = nullptr;
    bool wantRead_ = false, wantWrite_ = false;
    std::future<std::string> resolving_;
    Clock::time_point retryAt_{};
    bool outageLogged_ = false;
    bool refused_ = false;  // a host that is not allowed: never contacted
    std::string failure_;   // set inside hiredis callbacks, acted on after they return
    Clock::time_point connectStartedAt_{};
    int connectCount_ = 0;
    std::deque<std::unique_ptr<Pending>> queued_;
    std::deque<std::unique_ptr<Pending>> inFlight_;  // in the order sent; replies come back in order
    struct Finished {
        std::unique_ptr<Pending> pending;
        Reply reply;
    };
    std::vector<Finished> finished_;
};

}  // namespace hl::redis
