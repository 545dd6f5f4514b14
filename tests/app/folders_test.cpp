// Where a launched game keeps its files: --config-dir holds the cloud player and both server files,
// relative XDG values are ignored for the HOME defaults, and --cloud's refusals name the option.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/redis_server.h"
#include "support/run_game.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::MakeTempDir("hoplark-folders");
        ASSERT_FALSE(dir.empty());
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const char* value = std::getenv(v);
            saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The defaults point into this test's folder, so nothing reaches the machine's own folders.
        setenv("XDG_CONFIG_HOME", (dir / "xdg-config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir / "xdg-cache").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    testsupport::Finished Run(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        return testsupport::RunGameToEnd(args, dir / "run");
    }
    // A shared cloud address on this machine with nobody listening: the game plays on without it.
    static std::string DeadCloud() { return "redis://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()); }

    fs::path dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(Folders, ConfigDirHoldsThePlayerIdAndTheServerFiles) {
    const fs::path config = dir / "chosen-config", xdgConfig = dir / "xdg-config" / "hoplark";
    const std::vector<std::string> base = {"--data-dir", (dir / "data").string(), "--config-dir", config.string()};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return more;
    };

    testsupport::Finished o = Run(with({"--cloud", DeadCloud(), "--frames", "0"}));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(config / "player-id")) << "the cloud player is made in --config-dir";
    EXPECT_FALSE(fs::exists(xdgConfig / "player-id"));

    // The cloud's own file is read from there: a server it may not contact is refused, naming that file.
    std::ofstream(config / "cloud.json") << R"({"url": "redis://203.0.113.7:6379"})";
    o = Run(with({"--frames", "0"}));
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find((config / "cloud.json").string()), std::string::npos) << o.err;
    fs::remove(config / "cloud.json");

    // And the shared leaderboard's.
    o = Run(with({"--leaderboard", "redis://203.0.113.7:6379", "--frames", "0"}));
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find((config / "leaderboard.json").string()), std::string::npos) << o.err;
}

TEST_F(Folders, RelativeXdgValuesFallBackToTheHomeFolders) {
    const std::string relative = "hoplark-relative-xdg-" + std::to_string(::getpid());
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", relative.c_str(), 1);
    setenv("XDG_CONFIG_HOME", relative.c_str(), 1);
    const testsupport::Finished o = Run({"--cloud", DeadCloud(), "--frames", "0"});
    const bool strayFolder = fs::exists(relative);
    std::error_code ec;
    fs::remove_all(relative, ec);  // only the one a faulty build would have made here
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_FALSE(strayFolder) << "nothing is written under the folder the game was started from";
    EXPECT_TRUE(fs::exists(dir / "home" / ".local" / "share" / "hoplark" / "hoplark.lock"));
    EXPECT_TRUE(fs::is_regular_file(dir / "home" / ".config" / "hoplark" / "player-id"));
}

TEST_F(Folders, CloudRefusalsNameTheOption) {
    const struct {
        const char* url;
        const char* says;
    } cases[] = {
        {"http://127.0.0.1:6379", "hoplark: --cloud: a server address starts with redis://"},
        {"redis://203.0.113.7:6379", "hoplark: --cloud: 203.0.113.7 is not a loopback address"},
        {"redis://127.0.0.1:99999", "hoplark: --cloud: the port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const testsupport::Finished o =
            Run({"--data-dir", (dir / "data").string(), "--config-dir", (dir / "config").string(), "--cloud", c.url});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err.rfind(c.says, 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

}  // namespace
