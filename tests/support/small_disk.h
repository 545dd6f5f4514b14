#pragma once
// A full or read-only disk for the data folder. As root: a small tmpfs mounted over the folder,
// filled to the last byte or remounted read-only. Otherwise the stores are made to fail to open and
// to write through the platform layer, as the full disk would make them.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/local/storage/kv_store.h"

namespace testsupport {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` over `folder` when it can; otherwise the disk is simulated.
    explicit SmallDisk(std::filesystem::path folder, std::size_t bytes = 4u << 20)
        : folder_(std::move(folder)), options_("size=" + std::to_string(bytes)) {
        real_ = geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
    }
    ~SmallDisk() {
        Free();
        hl::storage::SimulateOpenFailure(false);
        hl::storage::SimulateWriteFailure(false);
        if (real_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool real() const { return real_; }

    // Takes every free byte with a filler file.
    void Fill() {
        if (!real_) {
            hl::storage::SimulateOpenFailure(true);
            hl::storage::SimulateWriteFailure(true);
            return;
        }
        int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        static char block[65536];
        for (std::size_t size : {sizeof block, std::size_t{4096}, std::size_t{1}})
            while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }
    void Free() {
        std::error_code ec;
        std::filesystem::remove(Filler(), ec);
        hl::storage::SimulateOpenFailure(false);
        hl::storage::SimulateWriteFailure(false);
    }
    void SetReadOnly(bool readOnly) {
        if (!real_) {
            hl::storage::SimulateOpenFailure(readOnly);
            hl::storage::SimulateWriteFailure(readOnly);
            return;
        }
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options_.c_str());
    }

private:
    std::filesystem::path Filler() const { return folder_ / "filler"; }

    std::filesystem::path folder_;
    std::string options_;
    bool real_ = false;
};

// The disk fills while the stores are open: from here until destruction every write, delete and
// commit of the stores fails with "database or disk is full", at a moment the test chooses. (A real
// full disk lets some writes through into space the stores' logs already hold.)
class FullDiskWrites {
public:
    FullDiskWrites() { hl::storage::SimulateWriteFailure(true); }
    ~FullDiskWrites() { hl::storage::SimulateWriteFailure(false); }
    FullDiskWrites(const FullDiskWrites&) = delete;
    FullDiskWrites& operator=(const FullDiskWrites&) = delete;
};

}  // namespace testsupport
