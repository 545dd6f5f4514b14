// Sharing on the desktop: the share folder, the clipboard and the networks' web share pages; and the
// social SDK's local stand-in.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/engine/clock.h"
#include "platform/local/social/share_folder.h"
#include "platform/social_sdk.h"
#include "platform/user_folders.h"

namespace hl {

namespace fs = std::filesystem;

// Turns a share request into files on disk, then hands the text on by the clipboard or a web page.
// Show checks that the chosen view can work, writes a text file and, if there is one, a picture
// through WriteShareFiles, and only then fills the clipboard or opens a composer address built by
// the URL helpers. Its outcome goes to the caller's callback before Show returns. A second class
// answers social SDK calls locally with log lines and fixed results. Both services are reached
// through Current, which prefers an instance installed with SetCurrent over the built-in one.
std::string_view ToString(ShareView view) {
    switch (view) {
        case ShareView::Sheet: return "sheet";
        case ShareView::FacebookComposer: return "facebook";
        case ShareView::TwitterComposer: return "twitter";
    }
    return "unknown";
}

// Success reads "written", not "shared": Show reports Shared once the files are saved.
std::string_view ToString(ShareResult result) {
    switch (result) {
        case ShareResult::Shared: return "written";
        case ShareResult::Cancelled: return "cancelled";
        case ShareResult::Failed: return "failed";
    }
    return "unknown";
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "é" is C3 A9 and
// gives "%C3%A9", while a space gives "%20". The reserve covers the worst case of three characters
// for each byte.
std::string PercentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative, and c >> 4 would then index
        // before the start of Hex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

// Text and link are encoded separately, so an "&" or "#" inside either cannot end its parameter
// early. An empty link leaves a bare "&url=" at the end.
std::string TwitterComposerUrl(std::string_view text, std::string_view link) {
    return "https://twitter.com/intent/tweet?text=" + PercentEncode(text) + "&url=" + PercentEncode(link);
}

std::string FacebookComposerUrl(std::string_view text, std::string_view link) {
    return "https://www.facebook.com/sharer/sharer.php?u=" + PercentEncode(link) + "&quote=" + PercentEncode(text);
}

// ---- share folder ----

fs::path ShareFolder() { return UserFolderPath(UserFolder::Pictures); }

// The text file is written first, and its path is kept in the result even when saving the picture
// then fails. Callers must therefore look at error, not at textFile, to tell success. A null or
// fully clear picture is no error; pictureFile just stays empty.
ShareFiles WriteShareFiles(const fs::path& folder, std::string_view stem, std::string_view text,
                           const Texture2D* picture) {
    ShareFiles out;
    if (folder.empty()) {
        out.error = "no home folder to keep shared pictures in";
        return out;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        out.error = "cannot create " + folder.string() + ": " + ec.message();
        return out;
    }
    // A second share within the same second gets the next free number.
    fs::path base;
    for (int n = 0; n < 1000; ++n) {
        // The first try uses the bare stem, the second (n = 1) appends " 2", the third " 3".
        base = folder / (std::string(stem) + (n ? " " + std::to_string(n + 1) : std::string()));
        // Both names must be free, so that a text file and its picture always share one number.
        // The extension is appended as text because the stem may contain dots: replacing the
        // extension of "09.07.02" would cut off the seconds.
        if (!fs::exists(base.string() + ".txt", ec) && !fs::exists(base.string() + ".png", ec)) break;
    }
    const std::string textFile = base.string() + ".txt";
    {
        std::ofstream f(textFile, std::ios::binary | std::ios::trunc);
        f << text << '\n';
        // Closing flushes the buffer, so a write that fails only at that point still shows in the
        // check below.
        f.close();
        if (!f) {
            out.error = "cannot write " + textFile;
            return out;
        }
    }
    out.textFile = textFile;
    // A screenshot that was never taken is all clear pixels: there is no picture to keep.
    bool drawn = false;
    // Pixels are four bytes each with alpha last, so the scan reads bytes 3, 7, 11 and so on, and
    // stops at the first that is not zero.
    if (picture && picture->LoadPixels())
        for (std::size_t i = 3; i < picture->pixels.size() && !drawn; i += 4) drawn = picture->pixels[i] != 0;
    if (drawn && picture->width > 0) {
        const std::string png = base.string() + ".png";
        if (!picture->SavePng(png)) {
            out.error = "cannot write " + png;
            return out;
        }
        out.pictureFile = png;
    }
    return out;
}

namespace {

std::string StampNow() {
    const DateTime now = Clock::Now();
    char buf[48];
    // Dots separate the time, as in "09.07.02", because the stamp becomes part of a file name and
    // colons are not allowed there on Windows.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d.%02d.%02d", now.year(), now.month(), now.day(), now.hour(),
                  now.minute(), now.second());
    return buf;
}

class DesktopShareService : public ShareService {
public:
    bool IsAvailable(ShareView view) override {
        if (view == ShareView::Sheet) return true;
        return Platform().openUrl != nullptr;  // a composer is a web page: it needs a browser
    }

    // Calls done at most once, before returning, with a reference to a local outcome; a callback
    // that needs it later must copy it. Composer views save the files too, so a failed write means
    // no page is opened.
    void Show(const ShareRequest& request, Function<void(const ShareOutcome&)> done) override {
        ShareOutcome outcome;
        const std::string textAndLink = request.link.empty() ? request.text : request.text + " " + request.link;
        if (request.view != ShareView::Sheet && !IsAvailable(request.view)) {
            outcome.result = ShareResult::Failed;
            outcome.message = "no browser to open the share page in";
        } else {
            const ShareFiles files =
                WriteShareFiles(ShareFolder(), "Hop Lark " + StampNow(), textAndLink, request.picture.get());
            if (!files.error.empty()) {
                LogWarning("Sharing failed: {}.", files.error);
                outcome.result = ShareResult::Failed;
                outcome.message = files.error;
            } else {
                outcome.result = ShareResult::Shared;
                outcome.pictureFile = files.pictureFile;
                if (request.view == ShareView::Sheet) {
                    if (Platform().setClipboardText) Platform().setClipboardText(textAndLink);
                    else LogInfo("No clipboard here; the shared text is in {}.", files.textFile);
                } else {
                    Application::OpenURL(request.view == ShareView::TwitterComposer
                                             ? TwitterComposerUrl(request.text, request.link)
                                             : FacebookComposerUrl(request.text, request.link));
                }
            }
        }
        if (done) done(outcome);
    }
};

// Logs what the SDK would do and answers as a real one does.
class LocalSocialSdk : public SocialSdk {
public:
    bool IsInitialized() override { return initialised_; }
    // The flag is set before the callback runs, so code inside it already sees IsInitialized
    // return true. The second callback is never called.
    void Init(Function<void()> onInitComplete, Function<void(bool)>) override {
        initialised_ = true;
        LogInfo("Social SDK (local): initialised.");
        if (onInitComplete) onInitComplete();
    }
    void ActivateApp() override { LogInfo("Social SDK (local): app activated."); }
    bool IsLoggedIn() override { return loggedIn_; }
    // Each attempt ends as cancelled and leaves loggedIn_ false.
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  Function<void(const SocialLoginResult&)> done) override {
        LogInfo("Social SDK (local): log-in asked for {} read permissions; the desktop has no account, so it is "
                "cancelled.",
                permissions.size());
        SocialLoginResult r;
        r.cancelled = true;
        if (done) done(r);
    }
    void ShareLink(std::string_view contentUrl, std::string_view, std::string_view, std::string_view,
                   Function<void(const SocialShareResult&)> done) override {
        LogInfo("Social SDK (local): share link {}.", contentUrl);
        SocialShareResult r;
        r.postId = "local";
        if (done) done(r);
    }
    void AppInvite(std::string_view appLinkUrl, std::string_view, Function<void(const SocialShareResult&)> done) override {
        LogInfo("Social SDK (local): app invite {}.", appLinkUrl);
        SocialShareResult r;
        r.resultText = "{}";
        if (done) done(r);
    }

private:
    bool initialised_ = false;
    bool loggedIn_ = false;
};

// Null selects the built-in service. These pointers do not own their targets, so an installed
// object must outlive its use here or be replaced first.
ShareService* g_share = nullptr;
SocialSdk* g_sdk = nullptr;

}  // namespace

ShareService& ShareService::Current() {
    // Built on the first call, even when another service is installed.
    static DesktopShareService desktop;
    return g_share ? *g_share : desktop;
}
void ShareService::SetCurrent(ShareService* service) { g_share = service; }

SocialSdk& SocialSdk::Current() {
    static LocalSocialSdk local;
    return g_sdk ? *g_sdk : local;
}
void SocialSdk::SetCurrent(SocialSdk* sdk) { g_sdk = sdk; }

}  // namespace hl
