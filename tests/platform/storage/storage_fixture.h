/*
 * Gives the stores a new temporary directory before each test and replaces spdlog's default logger
 * by one that records messages in memory; afterwards both are undone. Teardown closes the stores
 * first, because they may still have files open in the directory that is then deleted.
 */
#pragma once
// A fresh data directory per test and the log lines written meanwhile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "platform/obscured.h"
#include "platform/save_file.h"

namespace hl::storage_test {

struct LogLine {
    spdlog::level::level_enum level;
    std::string text;
};

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> lines;

protected:
    // Runs with base_sink's mutex held. The payload is a view that ends with the call, hence the
    // copy; it is the message without spdlog's pattern, so tests can compare exact text.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
};

class StorageTest : public ::testing::Test {
public:
    static void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string ReadBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-storage-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so dir is taken from pattern only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        SaveFile::SetDataDirectory(dir);
        ObscuredPrefs::SetCryptoKey("test-prefs-key");
        ObscuredPrefs::onAlterationDetected = [this] { ++alterations; };
        sink = std::make_shared<CaptureSink>();
        previousLogger = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("storage-test", sink));
    }

    void TearDown() override {
        SaveFile::CloseAll();
        // The callback holds this, so it must not outlive the fixture.
        ObscuredPrefs::onAlterationDetected = nullptr;
        spdlog::set_default_logger(previousLogger);
        // With an error code, a failed removal does not throw out of teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::vector<std::string> LinesAtLeast(spdlog::level::level_enum level) const {
        std::vector<std::string> out;
        for (const auto& l : sink->lines)
            if (l.level >= level) out.push_back(l.text);
        return out;
    }

    std::filesystem::path dir;
    std::shared_ptr<CaptureSink> sink;
    std::shared_ptr<spdlog::logger> previousLogger;
    int alterations = 0;
};

}  // namespace hl::storage_test
