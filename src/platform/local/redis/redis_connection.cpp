/*
 * Moves commands through three lists: Command puts them in queued_, FlushQueue sends them and
 * shifts them to inFlight_, and OnReply or FailAll shifts them to finished_, from which Deliver
 * runs the callbacks. Poll drives all of this and the connection state, and needs to be called
 * regularly for anything to progress. The hiredis callbacks only record flags, replies and a
 * reason in failure_; Poll acts on that reason after they return, so a context is not freed from
 * within its own callback. The address helpers decide which hosts may be contacted, and the reply
 * helpers turn errors and server times into usable values.
 */
#include "platform/local/redis/redis_connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <thread>

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include "platform/engine/log.h"

namespace hl::redis {

namespace {

// Makes a deep copy, nested arrays included, because hiredis frees an asynchronous reply after its
// callback returns. A null reply is what hiredis passes when the connection goes away with the
// command unanswered; Describe compares against the exact text set here.
Reply Convert(const redisReply* r) {
    Reply out;
    if (!r) {
        out.type = Reply::Type::Error;
        out.str = "connection lost";
        return out;
    }
    switch (r->type) {
        // Assigned with the length, so values containing zero bytes survive.
        case REDIS_REPLY_STRING: out.type = Reply::Type::String; out.str.assign(r->str, r->len); break;
        case REDIS_REPLY_STATUS: out.type = Reply::Type::Status; out.str.assign(r->str, r->len); break;
        case REDIS_REPLY_ERROR: out.type = Reply::Type::Error; out.str.assign(r->str, r->len); break;
        case REDIS_REPLY_INTEGER: out.type = Reply::Type::Integer; out.integer = r->integer; break;
        case REDIS_REPLY_ARRAY:
            out.type = Reply::Type::Array;
            out.elements.reserve(r->elements);
            for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(Convert(r->element[i]));
            break;
        // Besides a real nil, any reply type not listed above ends up as Nil.
        default: out.type = Reply::Type::Nil; break;
    }
    return out;
}

Reply ErrorReply(std::string_view why) {
    Reply r;
    r.type = Reply::Type::Error;
    r.str = std::string(why);
    return r;
}

bool IsNumericAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// Blocking name lookup, run on a helper thread: the first address, or empty.
std::string Resolve(std::string host) {
    addrinfo hints{};
    // Only IPv4 addresses are asked for, so a name that has none gives an empty result, which Poll
    // reports as unresolvable.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // Must run before freeaddrinfo, since `in` points into the list.
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    const std::string h(host);
    return inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool ParseUrl(std::string_view url, Endpoint& out, std::string& error) {
    constexpr std::string_view scheme = "redis://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "a server address starts with redis://";
        return false;
    }
    std::string_view rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find('@') != std::string_view::npos) {
        error = "a server address carries no user or password; put the password in the config file";
        return false;
    }
    if (rest.find('/') != std::string_view::npos || rest.find('?') != std::string_view::npos) {
        error = "a server address is redis://host[:port]";
        return false;
    }
    std::string_view host = rest;
    int port = 6379;
    // A port is split off only when there is exactly one colon. An IPv6 address such as "::1" has
    // several, so it stays whole and keeps port 6379.
    if (const auto colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(':') == colon) {
        host = rest.substr(0, colon);
        const std::string_view p = rest.substr(colon + 1);
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
        // The end check refuses trailing text such as "6379x"; an empty port after the colon fails
        // through `ec`.
        if (ec != std::errc() || end != p.data() + p.size() || port < 1 || port > 65535) {
            error = "the port must be a number from 1 to 65535";
            return false;
        }
    }
    if (host.empty()) {
        error = "the server address names no host";
        return false;
    }
    out.host = std::string(host);
    out.port = port;
    return true;
}

// Does not connect; the first Poll does that from Idle. An allowed host must match the configured
// text exactly. A refused connection stays refused for good, because Poll tests refused_ before it
// looks at the retry time.
Connection::Connection(Endpoint endpoint, std::string label) : endpoint_(std::move(endpoint)), label_(std::move(label)) {
    const bool allowed = IsLoopbackHost(endpoint_.host) ||
                         std::find(endpoint_.allowedHosts.begin(), endpoint_.allowedHosts.end(), endpoint_.host) !=
                             endpoint_.allowedHosts.end();
    if (!allowed) {
        refused_ = true;
        state_ = State::Down;
        LogError("{}: {} is neither a loopback address nor an allowed host in the config file; it is not contacted.",
                 label_, endpoint_.host);
    }
    finished_.reserve(16);
}

Connection::~Connection() {
    if (ctx_) {
        redisAsyncContext* c = ctx_;
        ctx_ = nullptr;
        // redisAsyncFree runs the callbacks of unanswered commands, and with no data they return
        // without touching this object. Those commands are dropped and their `done` is not called.
        c->data = nullptr;
        redisAsyncFree(c);
    }
    // A running lookup cannot be cancelled, so destruction may take as long as the lookup does.
    if (resolving_.valid()) resolving_.wait();
}

void Connection::Command(std::vector<std::string> args, Callback done) {
    auto p = std::make_unique<Pending>();
    p->args = std::move(args);
    p->done = std::move(done);
    queued_.push_back(std::move(p));
}

void Connection::StartConnect() {
    // Taken before the lookup, so the time limit on connecting includes the time spent resolving.
    connectStartedAt_ = Clock::now();
    failure_.clear();
    // IsLoopbackHost accepts this name without a lookup, so it goes to a fixed loopback address
    // rather than to whatever a resolver might say.
    if (endpoint_.host == "localhost") {
        OpenSocket("127.0.0.1");
    } else if (IsNumericAddress(endpoint_.host)) {
        OpenSocket(endpoint_.host);
    } else {
        state_ = State::Resolving;
        resolving_ = std::async(std::launch::async, Resolve, endpoint_.host);
    }
}

void Connection::OpenSocket(const std::string& address) {
    state_ = State::Connecting;
    // Flags left from an earlier socket say nothing about this one.
    wantRead_ = wantWrite_ = false;
    redisAsyncContext* c = redisAsyncConnect(address.c_str(), endpoint_.port);
    if (!c) {
        Fail("cannot be reached (out of memory)");
        return;
    }
    // hiredis can return a context that already holds an error. Its text lives inside the context,
    // so it is copied before the free; ctx_ is not set yet, so Fail does not free it again.
    if (c->err) {
        const std::string why = std::string("cannot be reached (") + c->errstr + ")";
        redisAsyncFree(c);
        Fail(why);
        return;
    }
    // `data` is what the connect, disconnect and reply callbacks read; `ev.data` is what the five
    // event hooks receive as `self`.
    c->data = this;
    c->ev.data = this;
    c->ev.addRead = AddRead;
    c->ev.delRead = DelRead;
    c->ev.addWrite = AddWrite;
    c->ev.delWrite = DelWrite;
    c->ev.cleanup = Cleanup;
    ctx_ = c;
    redisAsyncSetConnectCallback(c, OnConnect);
    redisAsyncSetDisconnectCallback(c, OnDisconnect);
    AddWrite(this);  // a non-blocking connect finishes when the socket turns writable
}

// hiredis calls these to say what it waits for. They only set flags, from which Poll and
// WaitForTraffic build the poll mask.
void Connection::AddRead(void* self) { static_cast<Connection*>(self)->wantRead_ = true; }
void Connection::DelRead(void* self) { static_cast<Connection*>(self)->wantRead_ = false; }
void Connection::AddWrite(void* self) { static_cast<Connection*>(self)->wantWrite_ = true; }
void Connection::DelWrite(void* self) { static_cast<Connection*>(self)->wantWrite_ = false; }
void Connection::Cleanup(void* self) {
    auto* conn = static_cast<Connection*>(self);
    conn->wantRead_ = conn->wantWrite_ = false;
}

// On failure the state stays Connecting; the reason in failure_ makes Poll call Fail, which sets
// Down and the retry time.
void Connection::OnConnect(const redisAsyncContext* c, int status) {
    auto* self = static_cast<Connection*>(c->data);
    if (!self) return;
    if (status != REDIS_OK) {
        self->failure_ = c->errstr[0] ? std::string("cannot be reached (") + c->errstr + ")" : "refused the connection";
        self->ctx_ = nullptr;  // hiredis frees it after this returns
        return;
    }
    self->state_ = State::Ready;
    ++self->connectCount_;
    if (self->outageLogged_) LogInfo("{}: the server at {}:{} answers again.", self->label_, self->endpoint_.host,
                                     self->endpoint_.port);
    self->outageLogged_ = false;
    if (!self->endpoint_.password.empty()) {
        auto auth = std::make_unique<Pending>();
        auth->args = {"AUTH", self->endpoint_.password};
        auth->internal = true;
        // Goes to the front, ahead of commands queued while the connection was being made, which
        // would otherwise be sent unauthenticated.
        self->queued_.push_front(std::move(auth));
    }
}

void Connection::OnDisconnect(const redisAsyncContext* c, int status) {
    auto* self = static_cast<Connection*>(c->data);
    if (!self) return;
    self->ctx_ = nullptr;  // hiredis frees it after this returns
    // An earlier reason is kept, since it tells more than the disconnect that followed it.
    if (status != REDIS_OK && self->failure_.empty())
        self->failure_ = c->errstr[0] ? std::string("dropped the connection (") + c->errstr + ")" : "closed the connection";
    if (status == REDIS_OK && self->failure_.empty()) self->failure_ = "closed the connection";
}

// Redis answers in the order of sending, so the reply belongs to the front of inFlight_ and no
// pointer to the command has to be passed along.
void Connection::OnReply(redisAsyncContext* c, void* reply, void*) {
    auto* self = static_cast<Connection*>(c->data);
    if (!self || self->inFlight_.empty()) return;
    Finished f{std::move(self->inFlight_.front()), Convert(static_cast<redisReply*>(reply))};
    self->inFlight_.pop_front();
    if (f.pending->internal && !f.reply.ok()) self->failure_ = "refused the password from the config file";
    self->finished_.push_back(std::move(f));
}

// The pointers refer to the strings in p.args and need to live only through the call, as hiredis
// formats the command into its own buffer. Explicit lengths keep arguments with zero bytes intact.
void Connection::Send(Pending& p) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    argv.reserve(p.args.size());
    lens.reserve(p.args.size());
    for (const std::string& a : p.args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    p.sentAt = Clock::now();
    redisAsyncCommandArgv(ctx_, OnReply, nullptr, static_cast<int>(argv.size()), argv.data(), lens.data());
}

void Connection::FlushQueue() {
    while (ctx_ && state_ == State::Ready && !queued_.empty()) {
        std::unique_ptr<Pending> p = std::move(queued_.front());
        queued_.pop_front();
        Pending& ref = *p;
        // Entered before sending, so the command has its place in the reply order. `ref` stays
        // valid because moving the unique_ptr does not move the Pending.
        inFlight_.push_back(std::move(p));
        Send(ref);
    }
}

std::string Describe(const Reply& error) {
    if (error.str == "connection lost") return "the connection to the server was lost";
    // The server's own errors start with their code in capitals ("ERR", "WRONGTYPE", "NOAUTH").
    if (!error.str.empty() && error.str[0] >= 'A' && error.str[0] <= 'Z') return "the server answered " + error.str;
    // Reasons made by this class are written as predicates, so "is not reachable" becomes "the
    // server is not reachable".
    return "the server " + error.str;
}

// The two texts are seconds and microseconds: "1700000000" and "123456" give 1700000000123.
// Negative, partly numeric or empty text gives nothing.
std::optional<std::int64_t> TimeMillis(const Reply& reply) {
    if (reply.type != Reply::Type::Array || reply.elements.size() != 2) return std::nullopt;
    std::int64_t seconds = 0, micros = 0;
    for (auto [text, into] : {std::pair{&reply.elements[0].str, &seconds}, std::pair{&reply.elements[1].str, &micros}}) {
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), *into);
        if (text->empty() || ec != std::errc() || end != text->data() + text->size() || *into < 0) return std::nullopt;
    }
    // The bound on seconds, 2^40, keeps the multiplication by 1000 far inside 64 bits.
    if (micros >= 1'000'000 || seconds > (std::int64_t{1} << 40)) return std::nullopt;
    return seconds * 1000 + micros / 1000;
}

bool WrongTypeLog::Note(const Reply& reply, std::string_view what, std::string_view kind, std::string_view meanwhile) {
    if (reply.type != Reply::Type::Error || reply.str.rfind("WRONGTYPE", 0) != 0) return false;
    const auto now = std::chrono::steady_clock::now();
    auto it = std::find_if(logged_.begin(), logged_.end(), [what](const auto& l) { return l.first == what; });
    // Still returns true, as only the logging is held back. The stored time is not renewed, so a
    // key failing constantly is logged at 0 s, silent at 30 s and logged again at 60 s.
    if (it != logged_.end() && now - it->second < std::chrono::minutes(1)) return true;
    LogWarning("{}: {} on the server is not a {} (another program wrote it); {}.", label_, what, kind, meanwhile);
    if (it != logged_.end()) it->second = now;
    else logged_.emplace_back(std::string(what), now);
    return true;
}

void WrongTypeLog::Clear(std::string_view what) {
    std::erase_if(logged_, [what](const auto& l) { return l.first == what; });
}

// Ends the current attempt or connection, whatever its state. outageLogged_ stays set until
// OnConnect succeeds, so repeated failed retries add no lines.
void Connection::Fail(std::string_view why) {
    if (!outageLogged_) {
        LogWarning("{}: the server at {}:{} {}; {} and tries again every {} s.", label_, endpoint_.host, endpoint_.port,
                   why, whileDown, retryDelay.count() / 1000);
        outageLogged_ = true;
    }
    state_ = State::Down;
    retryAt_ = Clock::now() + retryDelay;
    if (ctx_) {
        redisAsyncContext* c = ctx_;
        ctx_ = nullptr;
        c->data = nullptr;  // its callbacks find no connection; FailAll answers what was in flight
        redisAsyncFree(c);
    }
    FailAll(why);
}

// Commands in flight go first, then the queued ones, which keeps the order in which they were
// given. Callbacks do not run here but in Deliver. An AUTH is dropped, because the next connection
// queues a fresh one.
void Connection::FailAll(std::string_view why) {
    for (auto* list : {&inFlight_, &queued_}) {
        while (!list->empty()) {
            std::unique_ptr<Pending> p = std::move(list->front());
            list->pop_front();
            if (p->internal) continue;
            finished_.push_back({std::move(p), ErrorReply(why)});
        }
    }
}

void Connection::Deliver() {
    if (finished_.empty()) return;
    // Callbacks may queue more commands; they go out on the next turn.
    std::vector<Finished> batch;
    // Swapping first keeps the loop valid whatever a callback does to finished_.
    batch.swap(finished_);
    finished_.reserve(16);
    for (Finished& f : batch)
        if (f.pending->done) f.pending->done(f.reply);
}

// The order matters: connect or retry, take the lookup result, serve the socket, act on a recorded
// failure, check the time limits, send, and deliver last, so that failures found in this turn are
// also reported in it.
void Connection::Poll() {
    const Clock::time_point now = Clock::now();
    if (refused_) {
        FailAll("is not an allowed host");
        Deliver();
        return;
    }
    if (state_ == State::Idle || (state_ == State::Down && now >= retryAt_)) StartConnect();
    if (state_ == State::Resolving && resolving_.valid() &&
        resolving_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const std::string address = resolving_.get();
        if (address.empty()) Fail("has a name that cannot be resolved");
        else OpenSocket(address);
    }
    if (ctx_) {
        pollfd pfd{ctx_->c.fd, static_cast<short>((wantRead_ ? POLLIN : 0) | (wantWrite_ ? POLLOUT : 0)), 0};
        if (pfd.events && ::poll(&pfd, 1, 0) > 0) {
            // Errors and hang-ups also go to the handlers, so hiredis notices them. ctx_ is tested
            // again before reading because the write handler can run callbacks that clear it.
            if (ctx_ && wantWrite_ && (pfd.revents & (POLLOUT | POLLERR | POLLHUP))) redisAsyncHandleWrite(ctx_);
            if (ctx_ && wantRead_ && (pfd.revents & (POLLIN | POLLERR | POLLHUP))) redisAsyncHandleRead(ctx_);
        }
    }
    if (!failure_.empty()) {
        const std::string why = std::move(failure_);
        failure_.clear();
        Fail(why);
    }
    if (state_ == State::Connecting && now - connectStartedAt_ > replyTimeout) Fail("does not accept the connection");
    if (state_ == State::Ready) {
        FlushQueue();
        if (ctx_ && wantWrite_) redisAsyncHandleWrite(ctx_);  // send this turn rather than next
        // Checking the oldest command is enough, since the others were sent no earlier.
        if (!inFlight_.empty() && now - inFlight_.front()->sentAt > replyTimeout) Fail("does not answer");
    }
    // While down, commands fail at once instead of waiting for the retry; during Resolving and
    // Connecting they stay queued.
    if (state_ == State::Down && !queued_.empty()) FailAll("is not reachable");
    Deliver();
}

void Connection::WaitForTraffic(std::chrono::milliseconds maxWait) {
    // Clamped because a negative timeout would make poll wait without limit.
    const int ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(maxWait.count(), 0));
    if (state_ == State::Ready && !queued_.empty()) return;  // the next Poll sends them
    // With no socket to watch, as during a lookup or between retries, it simply sleeps.
    if (!ctx_ || !(wantRead_ || wantWrite_)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    pollfd pfd{ctx_->c.fd, static_cast<short>((wantRead_ ? POLLIN : 0) | (wantWrite_ ? POLLOUT : 0)), 0};
    ::poll(&pfd, 1, ms);
}

// True means that nothing is waiting any more, not that the commands succeeded, as failed ones
// count as finished. Callbacks may queue more, which is waited for too. The waits are kept to 1 ms
// so Poll keeps checking its time limits; a `maxWait` of 0 makes no turn at all.
bool Connection::Drain(std::chrono::milliseconds maxWait) {
    const Clock::time_point end = Clock::now() + maxWait;
    while (!idle() && Clock::now() < end) {
        Poll();
        if (!idle()) WaitForTraffic(std::chrono::milliseconds(1));
    }
    return idle();
}

}  // namespace hl::redis
