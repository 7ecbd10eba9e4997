/*
 * Checks the way of a caught exception: HandleCurrentException, called inside a catch block,
 * passes it to the handler set with SetApplicationExceptionHandler or, without one, reports it as
 * a warning. The handler is process-wide, so cleanup removes it after each test.
 */
#include "foundation/ExceptionHandling.h"

#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;

class ExceptionHandlingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { SetApplicationExceptionHandler({}); }

    void PassesTheCurrentExceptionToTheHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("system exception") << 0 << "Table is locked";
        QTest::newRow("standard exception") << 1 << "bad thing";
        QTest::newRow("anything else") << 2 << "Unknown exception";
    }
    void PassesTheCurrentExceptionToTheHandler()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QStringList reported;
        // Refers to a local list, which works because the handler runs inside
        // HandleCurrentException.
        SetApplicationExceptionHandler([&reported](std::exception_ptr ex) { reported.append(ExceptionMessage(ex)); });
        try {
            if (kind == 0)
                throw ECustomException(QStringLiteral("Table is locked"));
            if (kind == 1)
                throw std::runtime_error("bad thing");
            // An int carries no message, hence the fixed text "Unknown exception".
            throw 42;
        } catch (...) {
            HandleCurrentException();
        }
        QCOMPARE(reported, QStringList{message});
    }

    void ShowsTheExceptionWithoutAHandler()
    {
        QVERIFY(!HasApplicationExceptionHandler());
        // Has to precede the call; the test fails if this warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "nobody listens");
        try {
            throw std::runtime_error("nobody listens");
        } catch (...) {
            HandleCurrentException();
        }
    }

    void SurvivesAFailingHandler()
    {
        SetApplicationExceptionHandler([](std::exception_ptr) { throw std::runtime_error("handler failed"); });
        try {
            throw std::runtime_error("first");
        } catch (...) {
            // An exception escaping from here would leave the catch block and fail the test.
            HandleCurrentException();
        }
        QVERIFY(HasApplicationExceptionHandler());
    }
};

QTEST_GUILESS_MAIN(ExceptionHandlingTest)
#include "ExceptionHandlingTest.moc"
