/*
 * Turns argv into RunOptions in three steps: the options are registered with CLI11, parsed, then
 * checked one after another here. Options with a strict format are first read as text, so that the
 * checks can quote what was typed and name the accepted range. The first check that fails ends the
 * parse with one message, so the order of the checks decides which mistake is reported. Default
 * folders are filled in near the end, and the last check needs them.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <CLI/CLI.hpp>

#include "app/install_paths.h"
#include "platform/engine/clock.h"
#include "platform/local/billing/store_settings.h"
#include "platform/strict_number.h"
#include "platform/user_folders.h"

namespace hl {

// An empty result is not always an error: help and version also return nothing, with their text in
// `message` and `exitCode` 0, while bad arguments give 2. On success `message` is left untouched.
std::optional<RunOptions> ParseCommandLine(int argc, char** argv, std::string& message, int& exitCode) {
    RunOptions o;
    CLI::App app{"Hop Lark: climb the shaft, dodge the lines, chain the coins."};
    // CLI11 writes into these while parsing; they are converted and checked further down, and only
    // accepted values reach `o`.
    std::string seed, clock, language, window, resources, frames, seconds, autoplayRuns;
    std::vector<std::string> shots;
    app.set_version_flag("--version", std::string("hoplark ") + HOPLARK_VERSION, "Print the version and exit");
    app.add_flag("--headless", o.headless, "Run without a window on a fixed frame clock (default: a window)");
    app.add_flag("--real-time", o.realTime,
                 "Headless: frames keep pace with the wall clock, as a player's would (default: as fast as the CPU allows)");
    // The option handle is kept because the string alone cannot tell `--data-dir ""` from no
    // option at all. The other handles answer the same question for their options.
    auto* dataDirOpt = app.add_option("--data-dir", o.dataDir,
                                      "Folder for saves (default: " + DefaultUserFolder(UserFolder::Data).string() + ")");
    app.add_option("--config-dir", o.configDir,
                   "Folder for this machine's window, key, cloud and leaderboard settings (default: " +
                       DefaultUserFolder(UserFolder::Config).string() + ")");
    auto* seedOpt = app.add_option("--seed", seed, "Random seed (default: from the clock)");
    auto* clockOpt = app.add_option("--clock", clock,
                                    "Local time to start the clock at, e.g. 2026-12-22T09:00:00 (default: now)");
    auto* langOpt = app.add_option("--lang", language, "Language by English name, e.g. Korean (default: the last one chosen)");
    // ExistingFile is checked inside app.parse, so a missing script ends in the ParseError branch
    // with CLI11's own text and exit code 2. The checks on --replay and --resources work the same
    // way.
    app.add_option("--script", o.scriptFile, "Timed input script (default: none)")->check(CLI::ExistingFile);
    app.add_option("--trace", o.traceFile, "Write a JSON-lines trace here (default: none)");
    app.add_option("--screenshot-at", shots, "SECONDS:FILE.png, repeatable (default: none)");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames (default: no limit)");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after S seconds (default: 30 headless, none in a window)");
    app.add_flag("--autoplay", o.autoplay, "A simple built-in player plays (default: off)");
    app.add_flag("--verbose", o.verbose, "Show every log line on the console (default: warnings and errors only)");
    auto* autoplayRunsOpt = app.add_option("--autoplay-runs", autoplayRuns,
                                           "With --autoplay: quit after the built-in player's Nth run (default: plays on)");
    bool balance = false;  // main hands --balance to the report before this parser; here for --help
    app.add_flag("--balance", balance, "Play seeded autoplay runs and write a balancing report; see hoplark --balance --help");
    auto* windowOpt = app.add_option("--window", window, "Window size WxH (default: as last left, else 540x960)");
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (default: as last left; F11 or Alt+Enter toggles)");
    app.add_option("--store-dir", o.storeDir, "Folder of the local store's account (default: beside the data folder)");
    app.add_option("--store-answer", o.storeAnswer,
                   "The store's answer to purchases: ask, buy, not-checked, verification-failed, failed, cancelled, "
                   "refunded or no-transaction, optionally @SECONDS of delay (default: ask)");
    app.add_option("--store-currency", o.storeCurrency, "ISO currency code of a new store account, e.g. EUR (default: from the settings or the system locale)");
    app.add_option("--from-reminder", o.fromReminder,
                   "Launched by a tap on this reminder (set by the reminder itself; default: none)");
    app.add_flag("--deliver-reminders", o.deliverReminders,
                 "Show the reminders that are due and exit (for a user timer); quiet while a game runs (default: off)");
    app.add_option("--replay", o.replayFile, "Play a run record back; exit 1 when it does not give the run's score (default: none)")
        ->check(CLI::ExistingFile);
    app.add_option("--resources", o.resourceDir,
                   "Resource folder (default: ../share/hoplark next to the program)")->check(CLI::ExistingDirectory);
    app.add_option("--cloud", o.cloudUrl, "Shared cloud store, redis://host:port; password from the config file (default: the embedded store)");
    app.add_option("--cloud-player", o.cloudPlayer, "Join a cloud player by its id or link code (default: this machine's own player)");
    app.add_flag("--cloud-link-code", o.cloudLinkCode, "Print this player's link code for another machine (default: off)");
    app.add_option("--export-analytics", o.exportAnalyticsFile,
                   "Write the data folder's analytics events to FILE (outside the data folder) as JSON lines, then stop "
                   "(default: none)");
    app.add_option("--leaderboard", o.leaderboardUrl,
                   "Shared leaderboard server, redis://host:port; password from the config file (default: the settings' choice)");
    app.add_option("--verify-worker", o.verifyWorkerUrl,
                   "Verify the shared board's reports by replaying their records, redis://host:port; password from the "
                   "leaderboard's config file (default: off)");
    // Bound as a number, unlike the texts above, so CLI11 itself rejects what is not one. The
    // initial 60 is the value used when the option is absent.
    double claimAfter = 60;
    auto* claimOpt = app.add_option("--claim-after", claimAfter,
                                    "A verifier takes over a report another one left unfinished after S seconds (default: 60)");
    // CLI11 reports help and version by throwing, and both exceptions derive from ParseError.
    // Their handlers must stay ahead of the general one, or --help would print an error and exit
    // with 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        message = std::string("hoplark ") + HOPLARK_VERSION;
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        message = std::string("hoplark: ") + e.what() + " (see --help)";
        exitCode = 2;
        return std::nullopt;
    }
    // Set ahead for all the checks below, which only fill `message` and return. A new check can do
    // the same, as long as it stands before the line that sets 0 again.
    exitCode = 2;
    // An empty name, as from an unset shell variable, would otherwise be replaced by the default
    // folder below, and the run would use the player's real saves.
    if (*dataDirOpt && o.dataDir.empty()) {
        message = "hoplark: --data-dir wants a folder, got an empty name";
        return std::nullopt;
    }
    if (*seedOpt) {
        o.seed = ParseWhole<std::uint64_t>(seed);
        // Tests whether there is a value, not whether it is zero, so seed 0 is accepted. Without
        // the option the field stays unset.
        if (!o.seed) {
            message = "hoplark: --seed wants a whole number from 0 to 18446744073709551615, got \"" + seed + "\"";
            return std::nullopt;
        }
    }
    if (*clockOpt) {
        // Only tests the text, which is stored unparsed. DeliverReminders parses it again and
        // dereferences the result without a test of its own, so it depends on this check.
        if (!DateTime::Parse(clock)) {
            message = "hoplark: --clock wants a local time like 2026-12-22T09:00:00, got \"" + clock + "\"";
            return std::nullopt;
        }
        o.clock = clock;
    }
    if (*langOpt) o.language = language;
    if (*framesOpt) {
        o.frames = ParseWhole<std::int64_t>(frames);
        // As with the seed, 0 is a valid count and differs from no limit, which is an unset field.
        if (!o.frames) {
            message = "hoplark: --frames wants a count from 0 to 9223372036854775807, got \"" + frames + "\"";
            return std::nullopt;
        }
    }
    if (*secondsOpt) {
        o.seconds = ParseSeconds(seconds);
        if (!o.seconds) {
            message = "hoplark: --seconds wants a finite duration of 0 or more, got \"" + seconds + "\"";
            return std::nullopt;
        }
    }
    if (*autoplayRunsOpt) {
        o.autoplayRuns = ParseWhole<int>(autoplayRuns);
        // The upper bound comes from the int type; the lower one has to be tested here, since 0
        // would parse. The emptiness test comes first and guards the dereference.
        if (!o.autoplayRuns || *o.autoplayRuns < 1) {
            message = "hoplark: --autoplay-runs wants a count from 1 to 2147483647, got \"" + autoplayRuns + "\"";
            return std::nullopt;
        }
        // Reached only when a count was given; --autoplay may stand before or after it, because
        // all of argv has been parsed by now.
        if (!o.autoplay) {
            message = "hoplark: --autoplay-runs counts the built-in player's runs; give --autoplay too";
            return std::nullopt;
        }
    }
    if (*windowOpt) {
        // For 540x960 the separator is at 3, so the width is read from "540" and the height from
        // "960". Without a separator both stay empty, and npos is never used as a position.
        const auto x = window.find_first_of("xX");
        const auto w = x == std::string::npos ? std::nullopt : ParseWhole<int>(std::string_view(window).substr(0, x));
        const auto h = x == std::string::npos ? std::nullopt : ParseWhole<int>(std::string_view(window).substr(x + 1));
        // The two emptiness tests must come first, since the comparisons after them dereference
        // the values. Both 64 and 16384 are accepted.
        if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384) {
            message = "hoplark: --window wants WxH from 64 to 16384 such as 540x960, got \"" + window + "\"";
            return std::nullopt;
        }
        o.windowWidth = *w;
        o.windowHeight = *h;
        // Lets later code tell a size asked for on the command line from the values the fields
        // hold anyway.
        o.windowSizeGiven = true;
    }
    for (const std::string& s : shots) {
        // Only the first colon splits, so the file name may contain more: 2.5:a:b.png means 2.5
        // seconds and a:b.png.
        const auto colon = s.find(':');
        const auto at = colon == std::string::npos ? std::nullopt : ParseSeconds(std::string_view(s).substr(0, colon));
        // Rejects an empty file name: "3:" has its colon at 1 and size 2, so 1 + 1 >= 2. With no
        // colon, `at` is empty and the test stops before using the position.
        if (!at || colon + 1 >= s.size()) {
            message = "hoplark: --screenshot-at wants SECONDS:FILE.png with finite seconds, got \"" + s + "\"";
            return std::nullopt;
        }
        o.screenshots.push_back({*at, s.substr(colon + 1)});
    }
    // Checked here so that a typing mistake stops the start, but the text itself is what `o`
    // keeps. Empty means the option's default applies.
    if (!o.storeAnswer.empty() && !ParseStoreAnswer(o.storeAnswer)) {
        message = "hoplark: --store-answer wants ask, buy, not-checked, verification-failed, failed, cancelled, refunded "
                  "or no-transaction, optionally followed by @SECONDS (0 to 600), got \"" + o.storeAnswer + "\"";
        return std::nullopt;
    }
    // Checks the form only: "eur" and "EURO" are refused, while three capitals that name no
    // currency pass.
    if (!o.storeCurrency.empty() && (o.storeCurrency.size() != 3 || !std::all_of(o.storeCurrency.begin(), o.storeCurrency.end(),
                                                                              [](char c) { return c >= 'A' && c <= 'Z'; }))) {
        message = "hoplark: --store-currency wants an ISO code of three capital letters such as EUR, got \"" + o.storeCurrency + "\"";
        return std::nullopt;
    }
    // The number stays text and its length is not limited; one character other than a digit is
    // enough to refuse it.
    if (!o.fromReminder.empty() &&
        o.fromReminder.find_first_not_of("0123456789") != std::string::npos) {
        message = "hoplark: --from-reminder wants a reminder number, got \"" + o.fromReminder + "\"";
        return std::nullopt;
    }
    // Tested by count, so the default 60 does not demand --verify-worker when --claim-after is
    // absent.
    if (claimOpt->count() > 0) {
        // The isfinite test is needed for NaN, which would pass both comparisons because each of
        // them is false for it.
        if (!std::isfinite(claimAfter) || claimAfter < 0.05 || claimAfter > 86400) {
            message = "hoplark: --claim-after wants seconds from 0.05 to 86400";
            return std::nullopt;
        }
        if (o.verifyWorkerUrl.empty()) {
            message = "hoplark: --claim-after goes with --verify-worker";
            return std::nullopt;
        }
    }
    // Stored whether or not the option was given, so the field holds 60 or a value that passed the
    // checks.
    o.claimAfterSeconds = claimAfter;
    // A replay takes its taps from the record, so other sources of input are refused rather than
    // ignored.
    if (!o.replayFile.empty() && (o.autoplay || !o.scriptFile.empty() || o.deliverReminders)) {
        message = "hoplark: --replay plays the record's own taps; it takes no --autoplay, --script or --deliver-reminders";
        return std::nullopt;
    }
    // Must come before the export check below, which compares against the final data folder,
    // default or given. An empty --config-dir falls back to its default here, unlike --data-dir.
    if (o.dataDir.empty()) o.dataDir = DefaultUserFolder(UserFolder::Data).string();
    if (o.configDir.empty()) o.configDir = DefaultUserFolder(UserFolder::Config).string();
    // No option sets the cache folder, so it stays in the default place even when --data-dir moves
    // the saves.
    o.cacheDir = DefaultUserFolder(UserFolder::Cache).string();
    // The export replaces its file whole: inside the data folder that could be a store or the log itself.
    if (!o.exportAnalyticsFile.empty() && IsInsideDirectory(o.exportAnalyticsFile, o.dataDir)) {
        message = "hoplark: --export-analytics refuses " + o.exportAnalyticsFile + ": it is inside the data folder " +
                  o.dataDir + ", whose files it would overwrite; write it elsewhere";
        return std::nullopt;
    }
    // Undoes the 2 set before the checks; reached only when they have all passed.
    exitCode = 0;
    return o;
}

}  // namespace hl
