// Fuzz targets for the readers of outside input: input scripts, scene/template data, and run records (the
// shared board's verifiers replay records from anyone).
// Built with clang and -DHOPLARK_FUZZ=ON they are libFuzzer targets; otherwise mutate_driver.cpp drives them.
// HOPLARK_FUZZ_SCENE picks the scene loader, HOPLARK_FUZZ_RECORD the record reader and player, else the
// script parser.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <spdlog/spdlog.h>

#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/save_file.h"
#include "runtime/headless/script.h"

#ifdef HOPLARK_FUZZ_RECORD
#include <cstring>

#include <zstd.h>

#include "replay/run_player.h"
#include "replay/run_record.h"
#endif

namespace {

namespace fs = std::filesystem;

#ifdef HOPLARK_FUZZ_SCENE
// A resource folder whose Scenes/ holds only the input; every other folder is the game's own, so nested
// templates, sprites and meshes named by the input resolve as in the shipped game.
struct SceneSandbox {
    fs::path root;
    fs::path scene;
    SceneSandbox() {
        const char* tmp = std::getenv("TMPDIR");
        root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("hoplark-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Scenes");
        fs::create_directories(root / "data");
        // Hard links (copies across file systems): the game refuses symbolic links that lead out of its folder.
        for (const auto& entry : fs::directory_iterator(HOPLARK_RESOURCE_DIR)) {
            if (entry.path().filename() == "Scenes") continue;
            std::error_code ec;
            const fs::path to = root / entry.path().filename();
            fs::copy(entry.path(), to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
            if (ec) fs::copy(entry.path(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        }
        scene = root / "Scenes" / "Fuzz.json";
        hl::Resources::SetRoot(root.string());
        hl::Platform().persistentDataPath = (root / "data").string();
        hl::SaveFile::SetDataDirectory((root / "data").string());
        spdlog::set_level(spdlog::level::off);  // every input is damaged; the log lines are the point, not the output
    }
    ~SceneSandbox() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void LoadScene(const std::uint8_t* data, std::size_t size) {
    static SceneSandbox sandbox;
    {
        std::ofstream out(sandbox.scene, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        hl::Engine engine;
        hl::Scene::LoadAdditive("Fuzz");
        // A few frames: Start, the first Updates and routines see the loaded fields.
        for (int i = 0; i < 3 && !engine.quitRequested(); ++i) engine.Frame(1.0 / 60.0);
        engine.Quit();
    }
    hl::Resources::UnloadUnusedAssets();
}
#elif defined(HOPLARK_FUZZ_RECORD)
// The input is a record's body (what the zstd frame holds), so mutations reach the reader's checks rather
// than the decompressor's; input that starts like a whole record is read as one too. A record the reader
// takes is played for a few seconds, as a verifier's replay would play it.
void ReadAndPlayRecord(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        return true;
    }();
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string reason;
    if (input.substr(0, 4) == "HLRR") (void)replay::DecodeRunRecord(input, reason);
    std::string whole(10 + ZSTD_compressBound(size), '\0');
    const std::uint16_t version = replay::RunRecordVersion;
    const auto bodySize = static_cast<std::uint32_t>(size);
    std::memcpy(whole.data(), "HLRR", 4);
    std::memcpy(whole.data() + 4, &version, 2);
    std::memcpy(whole.data() + 6, &bodySize, 4);
    whole.resize(10 + ZSTD_compress(whole.data() + 10, whole.size() - 10, data, size, 1));
    const std::optional<replay::RunRecord> record = replay::DecodeRunRecord(whole, reason);
    if (!record) {
        if (reason.empty()) std::abort();  // a refusal always says why
        return;
    }
    {
        hl::Engine engine;
        replay::RunPlayer player(*record);
        if (player.Start(reason))
            for (int i = 0; i < 600 && player.Step(); ++i) {
            }
    }
    hl::Resources::UnloadUnusedAssets();
}
#else
void ParseScript(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto actions = hl::ParseScript(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!actions && error.empty()) std::abort();  // a refusal always says why
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef HOPLARK_FUZZ_SCENE
    LoadScene(data, size);
#elif defined(HOPLARK_FUZZ_RECORD)
    ReadAndPlayRecord(data, size);
#else
    ParseScript(data, size);
#endif
    return 0;
}
