// Runs the test executable again as a child process in a named mode, for start-up paths
// that run once per process and for faults that must not hit the test runner.
#pragma once

#include "support/TTestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace Tallowin::Test {

/// The outcome of one child run: how it ended and what it printed.
struct TChildRun
{
    QProcess::ExitStatus Status = QProcess::NormalExit;
    int ExitCode = -1;
    QString Output;
    QString Errors;

    /// Starts `program` (the test executable itself unless given) with TALLOWIN_TEST_CHILD=mode
    /// and the extra variables (a null QString removes the variable); waits up to 60 s.
    static TChildRun Start(const QString &mode, const QHash<QString, QString> &variables = {},
                           const QString &program = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALLOWIN_TEST_CHILD"), mode);
        for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
            if (it.value().isNull()) {
                environment.remove(it.key());
            } else {
                environment.insert(it.key(), it.value());
            }
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program.isEmpty() ? SelfPath() : program, QStringList());
        TChildRun run;
        if (!process.waitForStarted(30000) || !process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            run.Errors = QStringLiteral("child did not finish: ") + process.errorString();
            return run;
        }
        run.Status = process.exitStatus();
        run.ExitCode = process.exitCode();
        run.Output = QString::fromUtf8(process.readAllStandardOutput());
        run.Errors += QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};

/// The child's side: the mode it was started in, empty in the test runner itself.
inline QString ChildMode()
{
    return qEnvironmentVariable("TALLOWIN_TEST_CHILD");
}

} // namespace Tallowin::Test

/// A test main that runs `childFunction(mode)` (returning the exit code) when started as a
/// child, and the test class otherwise.
#define TALLOWIN_TEST_MAIN_WITH_CHILD(TestClass, childFunction)                                                        \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        const QString childMode = Tallowin::Test::ChildMode();                                                         \
        if (!childMode.isEmpty()) {                                                                                    \
            return childFunction(childMode);                                                                           \
        }                                                                                                              \
        TestClass tc;                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
