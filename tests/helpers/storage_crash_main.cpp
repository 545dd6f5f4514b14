// Adds 1 to the protected "coin" value in a loop and prints each value once its Save returned;
// the storage crash test kills it at random moments.
#include <cstdio>

#include "platform/obscured.h"
#include "platform/save_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: storage_crash_main DATA_DIR\n");
        return 2;
    }
    hl::SaveFile::SetDataDirectory(argv[1]);
    hl::ObscuredPrefs::SetCryptoKey("crash-test-key");
    int coin = hl::ObscuredPrefs::GetInt("coin", 0);
    for (;;) {
        ++coin;
        hl::ObscuredPrefs::SetInt("coin", coin);
        hl::ObscuredPrefs::Save();
        std::printf("%d\n", coin);
        std::fflush(stdout);
    }
}
