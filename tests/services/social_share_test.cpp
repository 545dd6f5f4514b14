// Sharing: the texts as the game words them, the composers' encoded links, every view's end counted
// (a cancelled share too), and the social SDK hiding the game stopping its time.
#include <fstream>

#include "../support/counting_renders.h"
#include "../game/spine_fixture.h"
#include "platform/engine/trace.h"
#include "platform/social_sdk.h"
#include "services/ks_facebook_manager.h"
#include "services/ks_social_share.h"
#include "ui/screens/ks_ui_settings_panel.h"

namespace game::test {
namespace {

// The comparisons are exact, down to the blank at the end: the result and download texts end in a
// space, the unlock text does not. A score of 0 gets the same sentence as any other number.
TEST(ShareTexts, AsTheGameWordsThem) {
    EXPECT_EQ(ResultShareText(1234), "I just scored 1234 points! #Hoplark @KESTRO ");
    EXPECT_EQ(ResultShareText(0), "I just scored 0 points! #Hoplark @KESTRO ");
    EXPECT_EQ(DownloadShareText, "Download #Hoplark ");
    EXPECT_EQ(CharacterUnlockShareText, "I just unlocked a new character in #Hoplark");
}

TEST(ShareTexts, ComposerLinksArePercentEncoded) {
    // Letters, digits and the four marks - . _ ~ pass unchanged; the other characters here become
    // % and two upper-case hex digits per byte. A space is %20, not +, and é gives two groups,
    // %C3%A9, because its UTF-8 form has two bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"#Hoplark", "%23Hoplark"},
        {"a b&c=d?", "a%20b%26c%3Dd%3F"},
        {"Az09-._~", "Az09-._~"},
        {"https://hoplark.example/", "https%3A%2F%2Fhoplark.example%2F"},
        {"é", "%C3%A9"},
        {"I just scored 5 points! #Hoplark @KESTRO ", "I%20just%20scored%205%20points%21%20%23Hoplark%20%40KESTRO%20"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(hl::PercentEncode(in), out) << in;
    // The link is encoded as well as the text, so its own colon and slashes cannot be taken for
    // parts of the composer's address; the one bare & separates the two parameters.
    EXPECT_EQ(hl::TwitterComposerUrl(CharacterUnlockShareText, "https://hoplark.example/"),
              "https://twitter.com/intent/tweet?text=I%20just%20unlocked%20a%20new%20character%20in%20%23Hoplark"
              "&url=https%3A%2F%2Fhoplark.example%2F");
    // The arguments come as text, then link, but this address carries the link first, as u, and
    // the text after it, as quote.
    EXPECT_EQ(hl::FacebookComposerUrl("#Hoplark", "https://hoplark.example/"),
              "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fhoplark.example%2F&quote=%23Hoplark");
}

// A share view that the player closes without sharing.
class CancellingShare : public hl::ShareService {
public:
    bool IsAvailable(hl::ShareView) override { return true; }
    // Calls done before returning, so the outcome has been delivered by the time the caller gets
    // control back and the test need not run frames to wait for it.
    void Show(const hl::ShareRequest& request, hl::Function<void(const hl::ShareOutcome&)> done) override {
        last = request;
        hl::ShareOutcome o;
        o.result = hl::ShareResult::Cancelled;
        done(o);
    }
    hl::ShareRequest last;
};

// An SDK whose own screens can cover the game.
class CoveringSdk : public hl::SocialSdk {
public:
    bool IsInitialized() override { return initialised; }
    // The flag is set before complete runs, so code called from there already sees IsInitialized()
    // as true. The hide callback is kept for the test to call in the SDK's place.
    void Init(hl::Function<void()> complete, hl::Function<void(bool)> hide) override {
        initialised = true;
        onHide = std::move(hide);
        complete();
    }
    void ActivateApp() override { ++activations; }
    bool IsLoggedIn() override { return false; }
    void LogInWithReadPermissions(const std::vector<std::string>& p, hl::Function<void(const hl::SocialLoginResult&)> d) override {
        permissions = p;
        d({});
    }
    void ShareLink(std::string_view, std::string_view, std::string_view, std::string_view,
                   hl::Function<void(const hl::SocialShareResult&)>) override {}
    void AppInvite(std::string_view, std::string_view, hl::Function<void(const hl::SocialShareResult&)>) override {}
    bool initialised = false;
    int activations = 0;
    std::vector<std::string> permissions;
    hl::Function<void(bool)> onHide;
};

// Both doubles are installed before Launch, which is where the game activates the SDK: the count
// is already 1 right after it.
TEST_F(SpineTest, CancelledShareIsCountedAndTheSdkCoveringTheGameStopsTime) {
    CancellingShare share;
    CoveringSdk sdk;
    hl::ShareService::SetCurrent(&share);
    hl::SocialSdk::SetCurrent(&sdk);
    hl::Trace::Open((dir / "trace.jsonl").string());
    Launch();
    EXPECT_EQ(sdk.activations, 1);
    ShareThrough("Result", hl::ShareView::Sheet, ResultShareText(77), nullptr, ShareTypeResult);
    EXPECT_EQ(share.last.text, "I just scored 77 points! #Hoplark @KESTRO ");
    EXPECT_EQ(share.last.link, "https://hoplark.example/");

    // An empty callback must end the test here, since the next steps call it.
    ASSERT_TRUE(sdk.onHide);
    hl::Time::SetTimeScale(0.0f);  // paused before the SDK covers the game
    sdk.onHide(false);
    EXPECT_EQ(hl::Time::timeScale(), 0.0f);
    // The argument tells whether the game is visible again. Its return sets the scale to 1 even
    // though it was 0 before the cover, so the earlier scale is not brought back.
    sdk.onHide(true);
    EXPECT_EQ(hl::Time::timeScale(), 1.0f);
    KSFacebookManager::Instance->LogIn();
    EXPECT_EQ(sdk.permissions, (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    // The doubles are locals of this test, so they are unregistered before they go out of scope,
    // and after Quit so that the game does not lose them while it runs. The trace is closed before
    // it is read back.
    Quit();
    hl::Trace::Close();
    hl::ShareService::SetCurrent(nullptr);
    hl::SocialSdk::SetCurrent(nullptr);

    std::ifstream in(dir / "trace.jsonl");
    // One cancelled view has to leave two records: the share event with its result, and the
    // analytics event that counts the share whatever the result was.
    int cancelled = 0, counted = 0;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.value("event", "") == "share" && j.value("result", "") == "cancelled") ++cancelled;
        if (j.value("event", "") == "analytics" && j.value("name", "") == "Share" && j["params"]["ShareType"] == "Result")
            ++counted;
    }
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(counted, 1);
}

TEST_F(SpineTest, SettingsShareSendsTheDownloadTextTheWebPageAndAShotTakenNow) {
    CancellingShare share;
    testsupport::CountingRenders backend;
    hl::ShareService::SetCurrent(&share);
    hl::RenderBackend::SetCurrent(&backend);
    hl::Trace::Open((dir / "trace.jsonl").string());
    Launch();
    if (!hl::Camera::main()) hl::GameObject::Create("Main Camera")->AddComponent<hl::Camera>();
    ASSERT_TRUE(RunUntil(KSGameState::Home, 3.0));
    hl::Transform* button = KSUISettingsPanel::Instance->transform().Find("Window/Rows/Share Btn");
    ASSERT_NE(button, nullptr);
    button->gameObject().GetComponent<KSUIShareBtn>()->OnClick();
    EXPECT_EQ(share.last.text, "Download #Hoplark ");
    EXPECT_EQ(share.last.link, "https://hoplark.example/");
    EXPECT_EQ(share.last.view, hl::ShareView::Sheet);
    ASSERT_NE(share.last.picture, nullptr);
    ASSERT_FALSE(share.last.picture->pixels.empty());
    EXPECT_EQ(share.last.picture->pixels[0], static_cast<std::uint8_t>(backend.renders)) << "taken at the tap";
    Quit();
    hl::Trace::Close();
    hl::RenderBackend::SetCurrent(nullptr);
    hl::ShareService::SetCurrent(nullptr);

    std::ifstream in(dir / "trace.jsonl");
    int counted = 0;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.value("event", "") == "analytics" && j.value("name", "") == "Share" && j["params"]["ShareType"] == "Native")
            ++counted;
    }
    EXPECT_EQ(counted, 1);
}

}  // namespace
}  // namespace game::test
