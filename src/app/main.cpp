// hoplark: the game in a window, or headless for tests, tools and CI.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>


#include "app/balance_command.h"
#include "app/command_line.h"
#include "app/desktop_loader.h"
#include "app/install_paths.h"
#include "app/deliver_reminders.h"
#include "app/play_replay.h"
#include "app/verify_worker_command.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_autoplay_driver.h"
#include "game/ks_settings.h"
#include "platform/ad_networks.h"
#include "replay/best_runs.h"
#include "replay/run_recorder.h"
#include "platform/engine.h"
#include "platform/data_folder_lock.h"
#include "platform/game_service.h"
#include "platform/engine/console_log.h"
#include "platform/engine/ui.h"
#include "platform/local/billing/local_store.h"
#include "platform/local/cloud/shared_cloud.h"
#include "platform/local/analytics/event_log.h"
#include "platform/local/game_service/redis_service.h"
#include "platform/localization.h"
#include "platform/local/notifications/desktop_notification_service.h"
#include "platform/native_services.h"
#include "platform/user_folders.h"
#include "runtime/headless/headless_runtime.h"
#include "runtime/headless/script.h"
#include "verify/verified_reports.h"

namespace {

void ApplyCommonOptions(const hl::RunOptions& o) {
    hl::Resources::SetRoot(o.resourceDir);
    // The build's pre-parsed templates, when this program runs from its build tree.
    if (const std::string self = hl::ExecutablePath(); !self.empty()) {
        std::error_code ec;
        const auto preparsed = std::filesystem::path(self).parent_path() / "hoplark-templates";
        if (std::filesystem::is_directory(preparsed, ec)) hl::Resources::SetPreparsedRoot(preparsed.string());
    }
    hl::Platform().persistentDataPath = hl::UserFolderPath(hl::UserFolder::Data).string();
    hl::Platform().configPath = hl::UserFolderPath(hl::UserFolder::Config).string();
    hl::Platform().cachePath = hl::UserFolderPath(hl::UserFolder::Cache).string();
    if (o.seed) hl::Random::InitState(*o.seed);
    else hl::Random::InitState(static_cast<std::uint64_t>(hl::Clock::Now().ticks));
    if (o.clock) hl::Clock::Set(*hl::DateTime::Parse(*o.clock));
    hl::Platform().systemLanguage = o.language ? *o.language : hl::Localization::LanguageOfLocale();
    hl::LocalStoreOptions store;
    store.folder = o.storeDir.empty() ? hl::DefaultStoreFolder(o.dataDir) : std::filesystem::path(o.storeDir);
    if (!o.storeAnswer.empty()) store.answer = hl::ParseStoreAnswer(o.storeAnswer);
    store.currency = o.storeCurrency;
    hl::LocalStore::Configure(std::move(store));
}

// A window needs a display, or a video driver chosen on purpose (SDL_VIDEODRIVER=offscreen for screenshots).
bool CanOpenWindow() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(variable); value && *value) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The balancing report starts this program once per run; it has its own options.
    if (hl::WantsBalance(argc, argv)) return hl::RunBalanceCommand(argc, argv);
    std::string message;
    int exitCode = 0;
    auto options = hl::ParseCommandLine(argc, argv, message, exitCode);
    if (!options) {
        std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", message.c_str());
        return exitCode;
    }
    if (!options->verbose) hl::SetConsoleLevel(hl::LogLevel::Warning);
    // From here every reader (saves, cloud player, server files, keys, window) gets these folders.
    hl::ChooseUserFolder(hl::UserFolder::Data, options->dataDir);
    hl::ChooseUserFolder(hl::UserFolder::Config, options->configDir);
    hl::ChooseUserFolder(hl::UserFolder::Cache, options->cacheDir);
    // Only reads the event log, so it takes no lock and runs beside a playing game.
    if (!options->exportAnalyticsFile.empty()) {
        std::size_t count = 0;
        std::string error;
        if (!hl::analytics::ExportEventLog(options->dataDir, options->exportAnalyticsFile, count, error)) {
            std::fprintf(stderr, "hoplark: cannot export the analytics events: %s\n", error.c_str());
            return 2;
        }
        std::printf("hoplark: %zu analytics events written to %s\n", count, options->exportAnalyticsFile.c_str());
        return 0;
    }
    const auto resources = hl::FindResourceRoot(options->resourceDir, hl::ExecutablePath(), message);
    if (!resources) {
        // A wrong --resources is a bad argument; an installed game without its resources cannot start.
        std::fprintf(stderr, "%s\n", message.c_str());
        return options->resourceDir.empty() ? 1 : 2;
    }
    options->resourceDir = *resources;
    // A bad script is a bad argument: refused before any window opens.
    auto script = hl::LoadScriptFile(options->scriptFile, message);
    if (!script) {
        std::fprintf(stderr, "hoplark: %s\n", message.c_str());
        return 2;
    }
    // A replay reads only its record: no saves, no data folder.
    if (!options->replayFile.empty()) return hl::PlayReplay(*options);
    if (!options->verifyWorkerUrl.empty()) return hl::RunVerifyWorkerCommand(*options);
    std::error_code ec;
    std::filesystem::create_directories(options->dataDir, ec);
    if (ec || !std::filesystem::is_directory(options->dataDir)) {
        std::fprintf(stderr, "hoplark: cannot use the data folder %s: %s\n", options->dataDir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 2;
    }
    // Its own lock: quiet while a game holds the folder, since the running game delivers.
    if (options->deliverReminders) return hl::DeliverReminders(*options);
    // Not an invisible game holding the data folder until someone kills it.
    if (!options->headless && !CanOpenWindow()) {
        std::fprintf(stderr, "hoplark: no display (DISPLAY or WAYLAND_DISPLAY) for the window; to play without "
                             "one, run hoplark --headless --autoplay (or --script FILE).\n");
        return 1;
    }
    // Held until the process ends: a second copy on this folder would overwrite the first one's coins.
    hl::DataFolderLock dataLock;
    switch (dataLock.TryAcquire(options->dataDir)) {
        case hl::DataFolderLock::Status::Held: break;
        case hl::DataFolderLock::Status::Busy: {
            const std::string holder =
                dataLock.holderPid() > 0 ? " (process " + std::to_string(dataLock.holderPid()) + ")" : "";
            std::fprintf(stderr,
                         "hoplark: the game is already running with the data folder %s%s; only one copy can use "
                         "a data folder at a time (close it, or give this one another --data-dir).\n",
                         options->dataDir.c_str(), holder.c_str());
            if (!options->headless && dataLock.RequestHolderComeForward())
                std::fprintf(stderr, "hoplark: its window was asked to come to the front.\n");
            return 3;
        }
        case hl::DataFolderLock::Status::Failed:
            // The stores will most likely fail too; the game still starts and tells the player.
            std::fprintf(stderr, "hoplark: cannot lock the data folder %s (%s); progress may not be saved.\n",
                         options->dataDir.c_str(), dataLock.error().c_str());
            break;
    }
    if (!options->traceFile.empty() && !hl::Trace::Open(options->traceFile)) {
        std::fprintf(stderr, "hoplark: cannot write the trace file %s\n", options->traceFile.c_str());
        return 2;
    }
    ApplyCommonOptions(*options);
    // Without its tamper keys the game would read and write the coin balance under the wrong rows.
    if (const game::KSGameSettings& settings = game::KSGameSettings::Get(); !settings.loaded) {
        std::fprintf(stderr, "hoplark: cannot start: %s.\n", settings.problem.c_str());
        hl::Trace::Close();
        return 1;
    }
    if (!options->fromReminder.empty()) hl::LocalNotificationService::SetLaunchReminder(options->fromReminder);

    // A shared leaderboard address that cannot be used is a bad argument, like a bad cloud address.
    if (!options->leaderboardUrl.empty()) {
        std::optional<hl::redis::Endpoint> board;
        std::string boardError;
        if (!hl::gameservice::SharedBoardEndpoint(options->leaderboardUrl, board, boardError)) {
            std::fprintf(stderr, "hoplark: --leaderboard: %s\n", boardError.c_str());
            return 2;
        }
    }

    // A shared cloud store when asked for; otherwise the embedded one in the data folder.
    std::string cloudError, linkCode;
    std::unique_ptr<hl::CloudKeyValueStore> cloud = hl::cloud::OpenSharedStore(
        {options->cloudUrl, options->cloudPlayer, options->cloudLinkCode}, cloudError, linkCode);
    if (!cloudError.empty()) {
        // Named like the other options' refusals; a message about another cloud option names that one itself.
        const bool namesItsOption = cloudError.rfind("--", 0) == 0;
        std::fprintf(stderr, "hoplark: %s%s\n", namesItsOption ? "" : "--cloud: ", cloudError.c_str());
        return 2;
    }
    if (!linkCode.empty()) std::printf("Link code for another machine (valid for a day): %s\n", linkCode.c_str());
    if (cloud) hl::CloudKeyValueStore::SetCurrent(cloud.get());
    struct CloudRelease {
        hl::CloudKeyValueStore* store;
        ~CloudRelease() {
            if (!store) return;
            store->Flush(1500);
            hl::CloudKeyValueStore::SetCurrent(nullptr);
        }
    } release{cloud.get()};

    // Script "click" lines find their targets on the UI canvas.
    // "Ads/..." paths are the advert overlay's controls (close button, the advert itself); "Store/..." the
    // store's confirmation sheet (Buy Btn, Cancel Btn).
    hl::ScriptPlayer::SetClickResolver([](const std::string& path) -> std::optional<hl::Vector2> {
        float x = 0, y = 0;
        if (path.rfind("Store/", 0) == 0) {
            if (hl::LocalStore* store = hl::LocalStore::Active(); store && store->ControlScreenPoint(path, x, y))
                return hl::Vector2{x, y};
            return std::nullopt;
        }
        if (path.rfind("Ads/", 0) == 0) {
            if (hl::AdNetworks::ControlScreenPoint(path, x, y)) return hl::Vector2{x, y};
            return std::nullopt;
        }
        if (path.rfind("GameService/", 0) == 0) {
            if (hl::GameServices::ControlScreenPoint(path, x, y)) return hl::Vector2{x, y};
            return std::nullopt;
        }
        return hl::UiScreenCentreOf(path);
    });

    game::KSAutoplayDriver autoplay;
    autoplay.quitAfterRuns = options->autoplayRuns.value_or(0);
    // Every run is recorded; the best of each play mode and difficulty is kept in the data folder.
    replay::BestRuns bestRuns(options->dataDir);
    replay::RunRecorder recorder;
    recorder.onRunFinished = [&bestRuns](const replay::RunRecord& run) { bestRuns.Offer(run); };
    // On the shared board a score counts only once a verifier has replayed its record.
    std::weak_ptr<verify::VerifiedReports> verified;
    recorder.onRunStart = [&verified] {
        if (auto v = verified.lock()) v->OnRunStart();
    };
    recorder.onDeath = [&verified](const replay::RunRecord& run) {
        if (auto v = verified.lock()) v->OnDeath(run);
    };
    // The ghost of the best run races each run: its paths are read now, off the frame.
    bestRuns.LoadGhosts();
    replay::GhostLibrary::current = &bestRuns;
    hl::RuntimeHooks hooks;
    hooks.boot = [&recorder, &verified](const hl::RunOptions& o) {
        game::Boot(o);
        if (auto* shared = dynamic_cast<hl::gameservice::RedisGameService*>(&hl::GameServices::Current()))
            verified = verify::VerifiedReports::Attach(*shared);
        recorder.Attach();
        // --lang wins over the language stored by an earlier launch; an unknown name is logged where it is refused.
        if (o.language) hl::Localization::SetCurrentLanguage(*o.language);
    };
    if (options->autoplay) hooks.beforeFrame = [&autoplay] { autoplay.BeforeFrame(); };
    if (!options->headless) {
        // A tap on a reminder this game showed brings its window to the front.
        hl::notifications::DesktopNotificationService::onClickedInAnyService = [](const std::string&) {
            hl::desktop::RaiseWindow();
        };
        return hl::desktop::Run(*options, std::move(*script), hooks);
    }
    hooks.screenshot = [](const std::string& file, int w, int h) { return hl::desktop::RenderSceneToPng(file, w, h); };
    return hl::RunHeadless(*options, std::move(*script), hooks);
}
