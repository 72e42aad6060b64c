# Every library the project builds on, found once for all folders: imported targets made
# here, in the top directory, are seen in every folder below it. The Debian packages that
# provide them are listed in scripts/debian-packages.txt.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

# The formats: VCF/BCF and the reference genome (htslib), JSON Lines (nlohmann-json), the
# .xlsx order sheet (libxlsxwriter).
pkg_check_modules(HTSLIB REQUIRED IMPORTED_TARGET htslib)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

# BWA's FM-index for the genome specificity check: Debian's libbwa-dev ships a static
# library and its headers; the library needs zlib, threads and the maths library.
find_library(BWA_LIBRARY NAMES libbwa.a bwa REQUIRED)
find_path(BWA_INCLUDE_DIR bwa/bwt.h REQUIRED)
add_library(zelnor::bwa INTERFACE IMPORTED)
set_target_properties(zelnor::bwa PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${BWA_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${BWA_LIBRARY};ZLIB::ZLIB;Threads::Threads;m")

# The ordered parallel batch.
find_package(TBB REQUIRED)

# The command line's options.
find_package(CLI11 CONFIG REQUIRED)

# The pictures (Gui, Svg), the window (Widgets) and their tests (Test).
set(zelnor_qt_components Gui Svg)
if(ZELNOR_BUILD_APP)
    list(APPEND zelnor_qt_components Widgets)
endif()
if(ZELNOR_BUILD_TESTS)
    list(APPEND zelnor_qt_components Test)
endif()
find_package(Qt6 6.4 REQUIRED COMPONENTS ${zelnor_qt_components})

# The layer check runs as a step of every build, and the suite runs it and its own test.
# The system's interpreter first (Debian's python3): an interpreter reached through a
# version manager's shim on the PATH took 0.19 s a start against 0.01 s. -D
# Python3_EXECUTABLE=... chooses another.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)

if(ZELNOR_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(ZELNOR_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
