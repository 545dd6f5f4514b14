// The desktop reminder service: kept across launches with a UTC fire time, shown when due (headless:
// to the trace), kept while no daemon takes them, cleared unshown at the next launch, cancelled by id,
// and a damaged store moved aside.
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "../game/spine_fixture.h"
#include "../services/fake_services.h"
#include "platform/local/notifications/desktop_notification_service.h"

namespace game::test {
namespace {

namespace n = hl::notifications;

// A presenter that answers when told to, as a daemon on another thread would.
class ScriptedPresenter : public n::ReminderPresenter {
public:
    std::vector<std::int64_t> shown;
    std::vector<std::uint32_t> closed;
    // Answers wait here until Drain collects them, so the service learns the outcome of Show later
    // and not from the call itself.
    std::vector<n::PresenterEvent> answers;
    // Read at each Show, so a change affects the reminders shown afterwards and not the answers
    // already queued.
    bool noDaemon = false;
    const char* name() const override { return "desktop"; }
    // The daemon id is 100 + id, reminder 1 becoming 101, so a mix-up of the two kinds of id makes
    // a check fail.
    void Show(std::int64_t id, const std::string&, const std::string&) override {
        shown.push_back(id);
        if (noDaemon) answers.push_back({n::PresenterEvent::Kind::NoDaemon, id, 0, "no daemon"});
        else answers.push_back({n::PresenterEvent::Kind::Shown, id, static_cast<std::uint32_t>(100 + id), {}});
    }
    void Close(std::uint32_t id) override { closed.push_back(id); }
    // Adds to the caller's list without clearing it, then empties its own, so each answer is
    // handed over once.
    void Drain(std::vector<n::PresenterEvent>& out) override {
        out.insert(out.end(), answers.begin(), answers.end());
        answers.clear();
    }
};

class ReminderServiceTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        // Set after the base fixture's own setup, so that every test here starts at 10:00 whatever
        // clock that setup leaves.
        hl::Clock::Set(*hl::DateTime::Parse("2026-12-22T10:00:00"));
    }
    void TearDown() override {
        hl::Clock::UseSystemClock();
        SpineTest::TearDown();
    }
    // The service owns the presenter; the pointer handed back is for looking into it and is valid
    // only while that service lives. Each call opens the same file, so a second service finds the
    // reminders of the first, as a later launch does.
    std::unique_ptr<n::DesktopNotificationService> Open(ScriptedPresenter*& presenter) {
        auto p = std::make_unique<ScriptedPresenter>();
        presenter = p.get();
        return std::make_unique<n::DesktopNotificationService>(dir / "reminders.sqlite", std::move(p));
    }
    // The time is local and without a zone, as the game's clock gives it.
    static hl::LocalNotification At(const char* iso) {
        hl::LocalNotification note;
        note.fireDate = *hl::DateTime::Parse(iso);
        note.alertTitle = "Your <b>reward</b> & more";
        note.alertBody = "Come back";
        return note;
    }
};

TEST_F(ReminderServiceTest, DueRemindersAreShownOnceKeptAcrossLaunchesAndClearedAtTheNext) {
    ScriptedPresenter* p = nullptr;
    std::string early, late;
    {
        auto service = Open(p);
        early = service->ScheduleLocalNotification(At("2026-12-22T14:00:00"));
        late = service->ScheduleLocalNotification(At("2026-12-23T04:00:00"));
        ASSERT_FALSE(early.empty());
        // It is 10:00 and the reminders are for 14:00 and 04:00 the next day, so neither is due.
        service->Poll();
        EXPECT_TRUE(p->shown.empty());
    }
    auto service = Open(p);  // a later launch finds them
    std::vector<std::string> received;
    service->onReceivedLocalNotification = [&](const std::string& id) { received.push_back(id); };
    // 10:00 plus 4 hours is exactly 14:00, so a reminder is due at its fire time and not only
    // after it.
    hl::Clock::Advance(4 * 3600.0);
    service->Poll();
    // The second poll leaves room for the answer to be drained, and would show the reminder twice
    // if it were still counted as due.
    service->Poll();
    EXPECT_EQ(p->shown, std::vector<std::int64_t>{std::stoll(early)});
    EXPECT_EQ(received, std::vector<std::string>{early});
    const auto row = service->store().Find(std::stoll(early));
    ASSERT_TRUE(row && row->deliveredUtc);
    EXPECT_EQ(row->daemonId, 100u + row->id);

    // Clearing closes the notification by its daemon id, which had to be stored for this, and
    // removes the row.
    service->ClearDeliveredNotifications();
    EXPECT_EQ(p->closed, std::vector<std::uint32_t>{100u + static_cast<std::uint32_t>(row->id)});
    EXPECT_FALSE(service->store().Find(std::stoll(early)));
    service->CancelLocalNotification(late);
    // An empty id is what the game holds when it has no reminder. Neither it nor a text that is no
    // number may throw or write a log line, which the last check confirms.
    service->CancelLocalNotification("");
    service->CancelLocalNotification("not a number");
    EXPECT_FALSE(service->store().Find(std::stoll(late)));
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
}

TEST_F(ReminderServiceTest, WithNoDaemonRemindersStayDueAndAreOfferedAgainAMinuteLater) {
    ScriptedPresenter* p = nullptr;
    auto service = Open(p);
    p->noDaemon = true;
    std::vector<std::string> received;
    service->onReceivedLocalNotification = [&](const std::string& id) { received.push_back(id); };
    // Both fire times are before 10:00, so both are due at the first poll.
    service->ScheduleLocalNotification(At("2026-12-22T09:00:00"));
    service->ScheduleLocalNotification(At("2026-12-22T09:30:00"));
    service->Poll();
    service->Poll();
    // Three polls with hardly any time between them must offer each reminder once, or a missing
    // daemon would be asked on every frame.
    service->Poll();
    EXPECT_EQ(p->shown.size(), 2u) << "not asked again every frame";
    EXPECT_EQ(service->notShownCount(), 2);
    EXPECT_EQ(service->notShownReason(), "no daemon");
    EXPECT_TRUE(received.empty());
    // The store compares in UTC seconds while the clock holds local time, so the time is converted
    // before asking what is due.
    const auto nowUtc = [] { return n::LocalToUtcSeconds(hl::Clock::Now().ticks); };
    EXPECT_EQ(service->store().Due(nowUtc()).size(), 2u);

    p->noDaemon = false;  // the daemon has started
    // One second more than the minute that must pass before reminders are offered again.
    hl::Clock::Advance(61);
    service->Poll();
    service->Poll();
    // Two from the first attempt and two from this one; only now are they reported as received.
    EXPECT_EQ(p->shown.size(), 4u);
    EXPECT_EQ(received.size(), 2u);
    EXPECT_TRUE(service->store().Due(nowUtc()).empty());
}

TEST_F(ReminderServiceTest, AtLaunchDueRemindersAreClearedUnshownAndTheLaunchFromOneIsCounted) {
    ScriptedPresenter* p = nullptr;
    auto service = Open(p);
    // An hour overdue at launch, while the next one is four hours ahead: the launch must remove
    // the first and leave the second.
    const std::string due = service->ScheduleLocalNotification(At("2026-12-22T09:00:00"));
    const std::string later = service->ScheduleLocalNotification(At("2026-12-22T14:00:00"));
    FakeAnalytics sdk;
    hl::Analytics::SetCurrent(&sdk);
    hl::LocalNotificationService::SetCurrent(service.get());
    // Marks the overdue reminder as the one that started the game, which the launch reports to
    // analytics.
    hl::LocalNotificationService::SetLaunchReminder(due);
    Launch();
    RunFor(1.0);
    // This is shared by the whole process, so it is reset before later tests launch the game.
    hl::LocalNotificationService::SetLaunchReminder("");
    EXPECT_TRUE(p->shown.empty()) << "shown and withdrawn at once";
    EXPECT_FALSE(service->store().Find(std::stoll(due)));
    EXPECT_TRUE(service->store().Find(std::stoll(later)));
    int launches = 0;
    for (const auto& e : sdk.events)
        if (e.name == "LaunchWith" && e.params.value("NotiType", "") == "Local") ++launches;
    EXPECT_EQ(launches, 1);
    Quit();
    // Taken off after Quit, so the game can still reach both while closing, and before the service
    // and the fake are destroyed at the end of the test.
    hl::LocalNotificationService::SetCurrent(nullptr);
    hl::Analytics::SetCurrent(nullptr);
}

TEST_F(ReminderServiceTest, FireTimeIsAnInstantInTheMachinesZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the text that getenv returned; the old pointer is used
    // afterwards only to tell whether TZ was set.
    const std::string saved = old ? old : "";
    setenv("TZ", "Asia/Seoul", 1);
    // The C library has to reread TZ after each change, or the conversions could go on using the
    // previous zone.
    tzset();
    const auto seoul = n::LocalToUtcSeconds(hl::DateTime::Parse("2026-12-22T09:00:00")->ticks);
    setenv("TZ", "UTC", 1);
    tzset();
    const auto utc = n::LocalToUtcSeconds(hl::DateTime::Parse("2026-12-22T09:00:00")->ticks);
    // Seoul is 9 hours ahead of UTC, so its 09:00 is 00:00 UTC, 32400 seconds before 09:00 UTC.
    EXPECT_EQ(utc - seoul, 9 * 3600);
    EXPECT_EQ(n::UtcSecondsToLocalTicks(utc), hl::DateTime::Parse("2026-12-22T09:00:00")->ticks);
    // A variable that was unset is removed again and not set to an empty text, which would be a
    // different setting.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(ReminderServiceTest, DamagedStoreIsMovedAsideWithOneLogLine) {
    {
        // The inner block closes the file, so the text is on disk before the service opens it.
        std::ofstream out(dir / "reminders.sqlite", std::ios::binary);
        out << "this is not a database at all, just some words that fill more than a header would";
    }
    ScriptedPresenter* p = nullptr;
    auto service = Open(p);
    // An id comes back, so scheduling works at once in the new store that replaced the damaged
    // one.
    EXPECT_FALSE(service->ScheduleLocalNotification(At("2026-12-22T14:00:00")).empty());
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_NE(sink->lines[0].find("moved aside"), std::string::npos) << sink->lines[0];
    // The damaged file is kept under a numbered name and not deleted.
    EXPECT_TRUE(std::filesystem::exists(dir / "reminders.sqlite.damaged-1"));
}

}  // namespace
}  // namespace game::test
