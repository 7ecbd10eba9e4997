#include "TTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

// The two folders are compiled into this one source only, so that every other compilation of the
// tests stays the same in any clone of the project (and a compiler cache serves it).
#ifndef TALLOWIN_TEST_SOURCE_DIR
#error "TALLOWIN_TEST_SOURCE_DIR must name the source folder of the tests"
#endif
#ifndef TALLOWIN_TEST_BINARY_DIR
#error "TALLOWIN_TEST_BINARY_DIR must name the build folder of the tests"
#endif

namespace Tallowin::Test {

QString TestSourceDir()
{
    return QDir::fromNativeSeparators(QStringLiteral(TALLOWIN_TEST_SOURCE_DIR));
}

QString TestBinaryDir()
{
    return QDir::fromNativeSeparators(QStringLiteral(TALLOWIN_TEST_BINARY_DIR));
}

QString SelfPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace Tallowin::Test
