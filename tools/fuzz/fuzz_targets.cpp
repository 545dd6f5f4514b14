// Fuzz targets for the two readers of outside text: input scripts and scene/template data.
// Built with clang and -DHOPLARK_FUZZ=ON they are libFuzzer targets; otherwise mutate_driver.cpp drives them.
// HOPLARK_FUZZ_SCENE picks the scene loader, else the script parser.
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
        for (const auto& entry : fs::directory_iterator(HOPLARK_RESOURCE_DIR))
            if (entry.path().filename() != "Scenes") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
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
#else
    ParseScript(data, size);
#endif
    return 0;
}
