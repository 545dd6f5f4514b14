// The one resolver of the game's folders: absolute XDG values are used, relative ones count as unset,
// HOME is the fallback, and a folder chosen at start-up is what the cloud and share readers get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

// Puts the variables back as they were, and the chosen folders back to none.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : Variables) {
            const char* value = std::getenv(v);
            saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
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
        {UserFolder::Pictures, "XDG_PICTURES_DIR", "pics", "/home/ann", "/home/ann/Pictures/Hop Lark"},
        {UserFolder::Pictures, "XDG_PICTURES_DIR", nullptr, nullptr, ""},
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
