#pragma once
// A throwaway redis-server on a free loopback port for one test: started in the constructor, ready
// when `ok()`, stopped (SIGTERM, then SIGKILL) in the destructor. Nothing is saved to disk.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <hiredis/hiredis.h>

namespace testsupport {

// A loopback port nobody listens on right now.
inline int FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then tells which port it was. If either call
    // fails the result stays 0, which Start() refuses.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

inline bool HaveRedisServer() { return ::access("/usr/bin/redis-server", X_OK) == 0; }

class RedisServer {
public:
    explicit RedisServer(int port = FreeLoopbackPort()) : port_(port) { Start(); }
    ~RedisServer() { Stop(); }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    bool ok() const { return ready_; }
    int port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    // One command on a short-lived blocking connection (test set-up and checks only).
    std::string Run(const std::vector<std::string>& args) const {
        // Two seconds, for connecting.
        timeval tv{2, 0};
        redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
        std::string out;
        if (c && !c->err) {
            // Lengths travel beside the pointers, so arguments with spaces or zero bytes arrive
            // whole.
            std::vector<const char*> argv;
            std::vector<std::size_t> lens;
            for (const auto& a : args) {
                argv.push_back(a.data());
                lens.push_back(a.size());
            }
            auto* r = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()));
            if (r) {
                // An error reply comes back as its text. Nil and array replies give an empty
                // string, as a failed connection does.
                if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR)
                    out.assign(r->str, r->len);
                else if (r->type == REDIS_REPLY_INTEGER)
                    out = std::to_string(r->integer);
                freeReplyObject(r);
            }
        }
        if (c) redisFree(c);
        return out;
    }

    void Stop() {
        // Besides skipping a server that never started, this keeps -1 away from kill(), where it
        // would mean every process the user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // About 2 seconds (200 waits of 10 ms) to end by itself before SIGKILL.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                ready_ = false;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        ready_ = false;
    }

private:
    void Start() {
        if (port_ <= 0 || !HaveRedisServer()) return;
        const std::string port = std::to_string(port_);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The server keeps the real clock when the tests run under a faked one (libfaketime): a
            // shared service's clock is not what they test, and redis-server misbehaves under it.
            ::unsetenv("LD_PRELOAD");
            ::unsetenv("FAKETIME");
            ::execl("/usr/bin/redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
                    "--appendonly", "no", "--loglevel", "warning", "--dir", "/tmp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 250 && !ready_; ++i) {
            ready_ = Run({"PING"}) == "PONG";
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace testsupport
