#include "foundation/TLogging.h"

#include <QtTest>

using namespace Tallowin;

class TLoggingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void LogsNothingWhileDisabled() { TLogging::Log(QStringLiteral("x")); }
};

QTEST_GUILESS_MAIN(TLoggingTest)
#include "TLoggingTest.moc"
