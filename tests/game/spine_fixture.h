/*
 * SetUp points the platform at a temporary directory and swaps the default logger, Launch builds
 * the engine and boots the game, and TearDown undoes it all. Frames run through Step, which adds
 * each frame's length to a simulated clock; RunFor and RunUntil loop over it, so Launch has to
 * come first. Quit may be followed by a second Launch on the same directory, which lets a test
 * check what was saved.
 */
#pragma once
// A fresh data directory, engine and game per test, with the log lines written meanwhile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_game_manager.h"
#include "platform/engine.h"
#include "platform/native_services.h"
#include "platform/save_file.h"

namespace game::test {

class LogCapture : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is only a view into the message, so its text is copied before the call
        // returns.
        if (msg.level >= spdlog::level::warn) lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-spine-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        hl::PlatformState& p = hl::Platform();
        p.persistentDataPath = dir.string();
        p.headless = true;
        p.screenWidth = 1080;
        p.screenHeight = 1920;
        p.dpi = 480;
        hl::Random::InitState(7);
        sink = std::make_shared<LogCapture>();
        previousLogger = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("spine-test", sink));
    }

    void TearDown() override {
        // The engine goes and the save files close before their directory is removed.
        Quit();
        hl::CloudKeyValueStore::SetCurrent(nullptr);
        spdlog::set_default_logger(previousLogger);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Boots the game and runs frames until the first home state has begun.
    void Launch() {
        engine = std::make_unique<hl::Engine>();
        now = 0;
        game::Boot({});
        ASSERT_TRUE(RunUntil(KSGameState::HomeBegin, 5.0)) << "no HomeBegin after the splash";
    }

    void Quit() {
        // Lets a test quit by itself although TearDown quits again.
        if (!engine) return;
        engine->Quit();
        engine.reset();
        hl::SaveFile::CloseAll();
    }

    void Step() {
        const double dt = engine->DesiredFrameSeconds();
        engine->Frame(dt);
        now += dt;
        const KSGameState s = gm() ? gm()->currGameState : KSGameState::None;
        // Compared once per frame, so a state entered and left within one frame goes unnoticed.
        if (s != lastState) {
            lastState = s;
            enteredAt = hl::Time::time();
        }
    }

    void RunFor(double seconds) {
        // The tolerance keeps rounding in the summed frame times from adding an extra frame.
        const double end = now + seconds;
        while (now < end - 1e-9) Step();
    }

    bool RunUntil(KSGameState state, double maxSeconds) {
        const double end = now + maxSeconds;
        while (now < end) {
            // Checked before stepping, so a state already reached costs no frame; the check after
            // the loop covers the last one.
            if (gm() && gm()->currGameState == state) return true;
            Step();
        }
        return gm() && gm()->currGameState == state;
    }

    static KSGameManager* gm() { return KSGameManager::Instance; }
    static KSDataManager* data() { return KSDataManager::Instance; }

    bool Logged(std::string_view text) const {
        for (const auto& l : sink->lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir;
    std::unique_ptr<hl::Engine> engine;
    double now = 0;
    KSGameState lastState = KSGameState::None;
    float enteredAt = 0;  // scaled time the current state was first seen
    std::shared_ptr<LogCapture> sink;
    std::shared_ptr<spdlog::logger> previousLogger;
};

}  // namespace game::test
