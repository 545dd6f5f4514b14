# Every outside library the game builds on, in one place. Debian package names are in scripts/packages.txt
# (the tests' own in scripts/packages-test.txt).
find_package(SDL2 2.26 REQUIRED CONFIG)
find_package(SDL2_mixer 2.6 REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED CONFIG)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(spdlog 1.10 REQUIRED CONFIG)
find_package(CLI11 2.1 REQUIRED CONFIG)
find_package(harfbuzz REQUIRED CONFIG)
find_package(Freetype REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)  # run records
# The shared services' Redis client (Debian 12: 0.14, no TLS; remote servers go through a local TLS tunnel).
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
pkg_check_modules(LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)  # desktop reminders (freedesktop notifications)
if(HOPLARK_TESTS)
  find_package(GTest REQUIRED CONFIG)
  find_package(benchmark REQUIRED CONFIG)
endif()
