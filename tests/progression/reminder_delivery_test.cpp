// `hoplark --deliver-reminders` against a notification daemon on a private session bus: the due
// reminder reaches the daemon with its texts escaped, and its daemon id is kept for the next launch.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/local/notifications/reminder_store.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Runs the real program as a separate process, so the reminder passes through the store file on
// its way in and the daemon's printed output on its way out.
TEST(ReminderDelivery, DueReminderReachesTheDesktopDaemonEscaped) {
    if (std::system("command -v dbus-run-session > /dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-run-session";
    const fs::path dir = fs::temp_directory_path() / ("hl_delivery_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::int64_t id = 0;
    {
        // The inner scope closes the store before the program opens the same file.
        hl::notifications::ReminderStore store(dir / "reminders.sqlite");
        id = store.Add(1000, "Your <b>reward</b>", "Come & get it", 0);  // long due
        ASSERT_GT(id, 0);
    }
    const fs::path out = dir / "daemon.txt";
    // Waits up to 50 * 0.1 = 5 s for the daemon to say it is ready, then gives the delivery at
    // most 30 s. The exit code is saved before the daemon is killed, or the kill would replace it.
    const std::string script =
        "\"" HOPLARK_BINARY_DIR "/tests/fake_notify_daemon_main\" > \"" + out.string() + "\" & daemon=$!; "
        "for i in $(seq 50); do grep -q ready \"" + out.string() + "\" 2>/dev/null && break; sleep 0.1; done; "
        "DISPLAY= timeout 30 \"" HOPLARK_BINARY_DIR "/src/hoplark\" --deliver-reminders --data-dir \"" + dir.string() + "\"; "
        "rc=$?; kill $daemon; exit $rc";
    // The script stands in single quotes, so $daemon, $? and $(seq 50) are left for the inner
    // shell; the script itself must not contain a single quote.
    const std::string command = "dbus-run-session -- sh -c '" + script + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream printed;
    printed << in.rdbuf();
    EXPECT_NE(printed.str().find("notify 1 Hop Lark|Your &lt;b&gt;reward&lt;/b&gt;|Come &amp; get it"), std::string::npos)
        << printed.str();
    hl::notifications::ReminderStore store(dir / "reminders.sqlite");
    const auto row = store.Find(id);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->deliveredUtc);
    // The id given by the daemon, kept with the row.
    EXPECT_EQ(row->daemonId, 1u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game::test
