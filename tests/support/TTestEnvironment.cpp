#include "TTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

namespace Tallowin::Test {

QString TestSourceDir()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("TALLOWIN_TEST_SOURCE_DIR"));
}

QString TestBinaryDir()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("TALLOWIN_TEST_BINARY_DIR"));
}

QString SelfPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace Tallowin::Test
