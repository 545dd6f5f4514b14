// `hoplark --deliver-reminders` against a notification daemon on a private session bus: the due
// reminder reaches the daemon with its plain summary, its escaped body, the game's icon and menu entry,
// and its daemon id is kept for the next launch. Without a session bus it is kept due, one line says
// why and the run fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/local/notifications/reminder_store.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

class ReminderDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; the folder is
        // emptied first because an id can come round again.
        dir = fs::temp_directory_path() / ("hl_delivery_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The store is local to this function, so it is closed before the game's process opens the
        // same file.
        hl::notifications::ReminderStore store(dir / "reminders.sqlite");
        // The title holds markup and the body an ampersand, so a test can tell the plain summary
        // from the escaped body.
        id = store.Add(1000, "Your <b>reward</b>", "Come & get it", 0);  // long due
        ASSERT_GT(id, 0);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that cannot be opened reads as empty text, so the searches in it fail instead of the
    // read.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir;
    std::int64_t id = 0;
};

TEST_F(ReminderDelivery, DueReminderReachesTheDesktopDaemonWithItsIconAndEntry) {
    if (std::system("command -v dbus-run-session > /dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-run-session";
    const fs::path out = dir / "daemon.txt";
    // The fake daemon runs in the background on the private bus, and the loop waits up to 50 * 0.1
    // = 5 seconds for its "ready" line, because a reminder sent earlier would find no daemon. The
    // game's exit code is saved in rc before the kill, which would otherwise replace it.
    const std::string script =
        "\"" HOPLARK_BINARY_DIR "/tests/fake_notify_daemon_main\" > \"" + out.string() + "\" & daemon=$!; "
        "for i in $(seq 50); do grep -q ready \"" + out.string() + "\" 2>/dev/null && break; sleep 0.1; done; "
        "DISPLAY= timeout 30 \"" HOPLARK_BINARY_DIR "/src/hoplark\" --deliver-reminders --data-dir \"" + dir.string() + "\"; "
        "rc=$?; kill $daemon; exit $rc";
    // The script is passed in single quotes, which is why the paths inside it use double quotes.
    const std::string command = "dbus-run-session -- sh -c '" + script + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string printed = Read(out);
    // The summary keeps its <b> as typed, while the & of the body arrives as &amp;.
    EXPECT_NE(printed.find("notify 1 Hop Lark|Your <b>reward</b>|Come &amp; get it|icon=file://"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("/Textures/UI/noti_largeIcon.png|desktop-entry=com.hoplark.game"), std::string::npos)
        << printed;
    // Opened only after the run has ended, to read what the other process left on disk.
    hl::notifications::ReminderStore store(dir / "reminders.sqlite");
    const auto row = store.Find(id);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->deliveredUtc);
    // The same number as in "notify 1" above: the id the daemon gave is the one stored.
    EXPECT_EQ(row->daemonId, 1u);
}

TEST_F(ReminderDelivery, WithoutASessionBusTheReminderIsKeptAndTheRunFails) {
    const fs::path err = dir / "stderr.txt";
    // Removing the bus address is not enough, since a client may fall back to a socket named bus
    // in XDG_RUNTIME_DIR; pointing that at the test folder, where there is none, closes this way
    // too.
    const std::string command = "env -u DBUS_SESSION_BUS_ADDRESS DISPLAY= WAYLAND_DISPLAY= XDG_RUNTIME_DIR=\"" +
                                dir.string() + "\" timeout 60 \"" HOPLARK_BINARY_DIR "/src/hoplark\" --deliver-reminders --data-dir \"" +
                                dir.string() + "\" > /dev/null 2> \"" + err.string() + "\"";
    const int status = std::system(command.c_str());
    // The exit code below has a meaning only if the process ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    // The exact code matters: timeout reports 124 when it has to stop the run, which a check for
    // any failure would let through.
    EXPECT_EQ(WEXITSTATUS(status), 4);
    const std::string printed = Read(err);
    EXPECT_NE(printed.find("hoplark: 1 reminder(s) not shown, kept for the next delivery: "), std::string::npos) << printed;
    // One line break in all, so nothing else was written to the error output.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    hl::notifications::ReminderStore store(dir / "reminders.sqlite");
    const auto row = store.Find(id);
    ASSERT_TRUE(row);
    // With no delivered time the row still counts as due, so a later run can offer it again.
    EXPECT_FALSE(row->deliveredUtc);
}

}  // namespace
}  // namespace game::test
