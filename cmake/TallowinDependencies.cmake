# Imported targets for the libraries Debian ships without CMake packages.
# SQLite is deliberately absent: the engine is loaded at run time, never linked.

find_package(PkgConfig REQUIRED)

# QScintilla for Qt 6 ships neither a CMake nor a pkg-config file.
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6)
find_library(QSCINTILLA_LIBRARY qscintilla2_qt6)
if(QSCINTILLA_INCLUDE_DIR AND QSCINTILLA_LIBRARY)
    add_library(Tallowin::QScintilla UNKNOWN IMPORTED)
    set_target_properties(Tallowin::QScintilla PROPERTIES
        IMPORTED_LOCATION "${QSCINTILLA_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${QSCINTILLA_INCLUDE_DIR}"
        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
        INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport")
else()
    message(FATAL_ERROR "QScintilla for Qt 6 not found: run scripts/install-deps.sh")
endif()

pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
# The C++ build of Lua: a Lua error is a C++ exception, so it unwinds the frames of our functions.
pkg_check_modules(LUA51CXX REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Qt6Keychain REQUIRED)
