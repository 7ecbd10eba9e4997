/*
 * Pins how an exception keeps its message and its named parameters, and how the SQLite exception
 * derives numbers from them. Parameters are set as text by name, read back by name, and appended
 * as "name=value" lines to a list the caller supplies. The SQLite cases set the same kind of text
 * parameters and read them through typed getters, once after a throw and catch and once with most
 * of them left unset.
 */
#include "foundation/ECustomException.h"

#include "sqlite/ESQLiteException.h"

#include <QTest>

using namespace Tallowin;

class ECustomExceptionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void StartsWithMessageAndNoParameters()
    {
        const ECustomException error(QStringLiteral("Something failed: ä"));
        QCOMPARE(error.Message(), QStringLiteral("Something failed: ä"));
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Something failed: ä"));
        QVERIFY(!error.IsFatal());
        QVERIFY(error.ParamNames().isEmpty());
    }

    // The column "sets" is a flat list of alternating names and values, applied from left to
    // right. An absent parameter is expected as QString(), which compares equal to an empty
    // string, so these rows do not tell the two apart.
    void StoresParametersByName_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("dataFields");
        QTest::newRow("never set") << QStringList{} << "ErrorCode" << QString() << QStringList{};
        QTest::newRow("set once") << QStringList{"ErrorCode", "19"} << "ErrorCode"
                                  << "19" << QStringList{"ErrorCode=19"};
        QTest::newRow("set twice keeps one entry with the last value")
            << QStringList{"ErrorCode", "19", "ErrorCode", "26"} << "ErrorCode"
            << "26" << QStringList{"ErrorCode=26"};
        // The second setting replaces the value but not the spelling: ErrorCode=19 followed by
        // ERRORCODE=5 leaves the single line ErrorCode=5.
        QTest::newRow("names ignore case") << QStringList{"ErrorCode", "19", "ERRORCODE", "5"} << "errorcode"
                                           << "5" << QStringList{"ErrorCode=5"};
        QTest::newRow("order of first setting")
            << QStringList{"SQL", "select 1", "ErrorCode", "1", "SQL", "select 2"} << "SQL"
            << "select 2" << QStringList{"SQL=select 2", "ErrorCode=1"};
        QTest::newRow("other name absent")
            << QStringList{"ErrorCode", "1"} << "File" << QString() << QStringList{"ErrorCode=1"};
    }
    void StoresParametersByName()
    {
        QFETCH(QStringList, sets);
        QFETCH(QString, lookup);
        QFETCH(QString, expected);
        QFETCH(QStringList, dataFields);
        ECustomException error(QStringLiteral("x"));
        // Steps through name and value pairs; the bound i + 1 keeps a name without a value from
        // reading past the end.
        for (qsizetype i = 0; i + 1 < sets.size(); i += 2)
            error.SetParam(sets.at(i), sets.at(i + 1));
        QCOMPARE(error.GetParam(lookup), expected);
        // The list starts with a line of its own to show that AddDataFields appends and leaves
        // earlier content in place.
        QStringList fields{QStringLiteral("existing line")};
        error.AddDataFields(fields);
        QCOMPARE(fields, QStringList{QStringLiteral("existing line")} + dataFields);
    }

    void CarriesItsParametersThroughThrowAndCatch()
    {
        try {
            ESQLiteException error(QStringLiteral("UNIQUE constraint failed: t.a"));
            error.SetParam(QStringLiteral("ErrorCode"), QStringLiteral("19"));
            error.SetParam(QStringLiteral("ExtendedErrorCode"), QStringLiteral("2067"));
            error.SetErrorOffset(8);
            throw error;
        } catch (const ECustomException &caught) {
            // Catching by reference to the base keeps the thrown ESQLiteException whole, so the
            // cast succeeds; a catch by value would slice it and lose the derived part.
            const auto *sqliteError = dynamic_cast<const ESQLiteException *>(&caught);
            QVERIFY(sqliteError != nullptr);
            QCOMPARE(sqliteError->ErrorCode(), 19);
            // 2067 is 8 * 256 + 19, so its low byte repeats the primary code 19.
            QCOMPARE(sqliteError->ExtendedErrorCode(), 2067);
            QCOMPARE(sqliteError->ErrorOffset(), 8);
            QCOMPARE(caught.Message(), QStringLiteral("UNIQUE constraint failed: t.a"));
        }
    }

    void ExtendedCodeFallsBackToTheErrorCode()
    {
        ESQLiteException error(QStringLiteral("x"));
        error.SetParam(QStringLiteral("ErrorCode"), QStringLiteral("5"));
        QCOMPARE(error.ExtendedErrorCode(), 5);
        QCOMPARE(error.ErrorOffset(), 0);
        QCOMPARE(error.ErrorLength(), 0);
    }
};

QTEST_GUILESS_MAIN(ECustomExceptionTest)
#include "ECustomExceptionTest.moc"
