// The affinity and the STRICT type a declared column type gives.
#include "values/SQLiteValueInfo.h"

#include <QTest>

using namespace Tallowin;

Q_DECLARE_METATYPE(Tallowin::TSQLiteAffinity)
Q_DECLARE_METATYPE(Tallowin::TSQLiteStrictType)

class SQLiteValueInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FollowsSQLitesAffinityRules_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<TSQLiteAffinity>("affinity");

        QTest::newRow("VARCHAR(20)") << "VARCHAR(20)" << TSQLiteAffinity::afText;
        QTest::newRow("CLOB") << "CLOB" << TSQLiteAffinity::afText;
        QTest::newRow("lower-case text") << "text" << TSQLiteAffinity::afText;
        QTest::newRow("BIGINT") << "BIGINT" << TSQLiteAffinity::afInteger;
        QTest::newRow("CHARINT: INT wins over CHAR") << "CHARINT" << TSQLiteAffinity::afInteger;
        QTest::newRow("FLOATING POINT: INT wins over FLOA") << "FLOATING POINT" << TSQLiteAffinity::afInteger;
        QTest::newRow("FLOAT") << "FLOAT" << TSQLiteAffinity::afReal;
        QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << TSQLiteAffinity::afReal;
        QTest::newRow("empty") << "" << TSQLiteAffinity::afBlob;
        QTest::newRow("BLOB") << "BLOB" << TSQLiteAffinity::afBlob;
        QTest::newRow("DECIMAL(10,2)") << "DECIMAL(10,2)" << TSQLiteAffinity::afNumeric;
        QTest::newRow("BOOLEAN") << "BOOLEAN" << TSQLiteAffinity::afNumeric;
        QTest::newRow("blanks only are not empty") << "  " << TSQLiteAffinity::afNumeric;
    }

    void FollowsSQLitesAffinityRules()
    {
        QFETCH(QString, declared);
        QFETCH(TSQLiteAffinity, affinity);
        QCOMPARE(AffinityFromDeclaredType(declared), affinity);
    }

    void NamesOnlyTheSixStrictTypes_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<TSQLiteStrictType>("strictType");

        QTest::newRow(" int ") << " int " << TSQLiteStrictType::stInt;
        QTest::newRow("Integer") << "Integer" << TSQLiteStrictType::stInt;
        QTest::newRow("real") << "real" << TSQLiteStrictType::stReal;
        QTest::newRow("Text") << "Text" << TSQLiteStrictType::stText;
        QTest::newRow("BLOB") << "BLOB" << TSQLiteStrictType::stBlob;
        QTest::newRow("any") << "any" << TSQLiteStrictType::stAny;
        QTest::newRow("INT8") << "INT8" << TSQLiteStrictType::stNone;
        QTest::newRow("VARCHAR") << "VARCHAR" << TSQLiteStrictType::stNone;
        QTest::newRow("empty") << "" << TSQLiteStrictType::stNone;
    }

    void NamesOnlyTheSixStrictTypes()
    {
        QFETCH(QString, declared);
        QFETCH(TSQLiteStrictType, strictType);
        QCOMPARE(StrictTypeFromDeclaredType(declared), strictType);
    }
};

QTEST_GUILESS_MAIN(SQLiteValueInfoTest)
#include "SQLiteValueInfoTest.moc"
