// The one resolver of the game's folders: absolute XDG values are used, relative ones count as unset,
// HOME is the fallback, the pictures folder follows the desktop's user-dirs.dirs, and a folder chosen
// at start-up is what the cloud and share readers get.
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/cloud/shared_cloud.h"
#include "platform/local/social/share_folder.h"
#include "platform/user_folders.h"

namespace {

namespace fs = std::filesystem;
using hl::UserFolder;

constexpr const char* Variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_PICTURES_DIR"};

// Puts the variables back as they were, and the chosen folders back to none. The desktop's folders come
// from a user-dirs.dirs of the test's own, never the machine's.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : Variables) {
            const char* value = std::getenv(v);
            saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
        }
        configHome_ = fs::temp_directory_path() / ("hl_user_dirs_" + std::to_string(::getpid()));
        fs::create_directories(configHome_);
        UseUserDirs("XDG_PICTURES_DIR=\"/desk/Bilder\"");
    }
    // GLib reads user-dirs.dirs once per process; it is read again here with XDG_CONFIG_HOME pointing at
    // the test's file. (An entry that disappears keeps GLib's earlier value.)
    void UseUserDirs(const std::string& lines) {
        std::ofstream(configHome_ / "user-dirs.dirs") << "# written by the test\n" << lines << "\n";
        const char* old = std::getenv("XDG_CONFIG_HOME");
        const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        g_reload_user_special_dirs_cache();
        g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);  // the first read of a process loads the file
        if (saved) setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        fs::remove_all(configHome_);
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        for (UserFolder kind : {UserFolder::Data, UserFolder::Config, UserFolder::Cache, UserFolder::Pictures})
            hl::ChooseUserFolder(kind, {});
    }
    static void Set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }

private:
    fs::path configHome_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserFolders, AbsoluteXdgValuesAreUsedRelativeOnesFallBackToHome) {
    const struct {
        UserFolder kind;
        const char* variable;
        const char* value;  // nullptr: unset
        const char* home;   // nullptr: unset
        const char* expected;
    } cases[] = {
        {UserFolder::Data, "XDG_DATA_HOME", "/xdg/data", "/home/ann", "/xdg/data/hoplark"},
        {UserFolder::Data, "XDG_DATA_HOME", "reldata", "/home/ann", "/home/ann/.local/share/hoplark"},
        {UserFolder::Data, "XDG_DATA_HOME", "", "/home/ann", "/home/ann/.local/share/hoplark"},
        {UserFolder::Data, "XDG_DATA_HOME", nullptr, "/home/ann", "/home/ann/.local/share/hoplark"},
        {UserFolder::Data, "XDG_DATA_HOME", "./reldata", nullptr, "./hoplark-data"},
        {UserFolder::Config, "XDG_CONFIG_HOME", "/xdg/config", "/home/ann", "/xdg/config/hoplark"},
        {UserFolder::Config, "XDG_CONFIG_HOME", "relconfig", "/home/ann", "/home/ann/.config/hoplark"},
        {UserFolder::Config, "XDG_CONFIG_HOME", nullptr, nullptr, "./hoplark-config"},
        {UserFolder::Cache, "XDG_CACHE_HOME", "/xdg/cache", "/home/ann", "/xdg/cache/hoplark"},
        {UserFolder::Cache, "XDG_CACHE_HOME", "../cache", "/home/ann", "/home/ann/.cache/hoplark"},
        {UserFolder::Pictures, "XDG_PICTURES_DIR", "/media/pics", "/home/ann", "/media/pics/Hop Lark"},
        {UserFolder::Pictures, "XDG_PICTURES_DIR", "pics", "/home/ann", "/desk/Bilder/Hop Lark"},
        {UserFolder::Pictures, "XDG_PICTURES_DIR", nullptr, nullptr, "/desk/Bilder/Hop Lark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
        Set(c.variable, c.value);
        Set("HOME", c.home);
        EXPECT_EQ(hl::DefaultUserFolder(c.kind), fs::path(c.expected));
        EXPECT_EQ(hl::UserFolderPath(c.kind), fs::path(c.expected));
        // The readers that used to resolve their folders themselves.
        if (c.kind == UserFolder::Config) {
            EXPECT_EQ(hl::cloud::ConfigDirectory(), fs::path(c.expected));
        }
        if (c.kind == UserFolder::Pictures) {
            EXPECT_EQ(hl::ShareFolder(), fs::path(c.expected));
        }
        Set(c.variable, nullptr);
    }
}

TEST_F(UserFolders, PicturesFollowTheDesktopsUserDirsAndNeverARelativeEntry) {
    Set("HOME", "/home/ann");
    Set("XDG_PICTURES_DIR", nullptr);
    UseUserDirs("XDG_DESKTOP_DIR=\"/srv/ann/Schreibtisch\"\nXDG_PICTURES_DIR=\"/srv/ann/Bilder\"");
    EXPECT_EQ(hl::DefaultUserFolder(UserFolder::Pictures), fs::path("/srv/ann/Bilder/Hop Lark"));
    EXPECT_EQ(hl::ShareFolder(), fs::path("/srv/ann/Bilder/Hop Lark"));
    UseUserDirs("XDG_PICTURES_DIR=\"Bilder\"");
    const fs::path withRelative = hl::DefaultUserFolder(UserFolder::Pictures);
    EXPECT_TRUE(withRelative.is_absolute()) << withRelative;
    Set("XDG_PICTURES_DIR", "/media/pics");
    EXPECT_EQ(hl::DefaultUserFolder(UserFolder::Pictures), fs::path("/media/pics/Hop Lark")) << "the variable still wins";
}

TEST_F(UserFolders, TheChosenFolderWinsOverTheEnvironmentUntilCleared) {
    Set("HOME", "/home/ann");
    Set("XDG_CONFIG_HOME", "/xdg/config");
    hl::ChooseUserFolder(UserFolder::Config, "/chosen/config");
    EXPECT_EQ(hl::UserFolderPath(UserFolder::Config), fs::path("/chosen/config"));
    EXPECT_EQ(hl::cloud::ConfigDirectory(), fs::path("/chosen/config")) << "the cloud's player-id and cloud.json follow --config-dir";
    EXPECT_EQ(hl::DefaultUserFolder(UserFolder::Config), fs::path("/xdg/config/hoplark"));
    EXPECT_EQ(hl::UserFolderPath(UserFolder::Data), fs::path("/home/ann/.local/share/hoplark")) << "other kinds keep their default";
    hl::ChooseUserFolder(UserFolder::Config, {});
    EXPECT_EQ(hl::cloud::ConfigDirectory(), fs::path("/xdg/config/hoplark"));
}

}  // namespace
