/*
 * Checks two lookups that can be chained: an ODBC SQL type and its signedness give an ADO type
 * code, and an ADO type code with a precision and scale gives a TFieldType. Each lookup is tested
 * by a pair of slots, where the _data slot fills a table and the slot of the same name runs once
 * per row. The name and C++ type in each addColumn must agree with the QFETCH that reads it. Rows
 * share no state, so they can be added or reordered freely.
 */
#include "transfer/ADOTypes.h"

#include <QtTest>

#include <sql.h>
#include <sqlext.h>

using namespace Tallowin;

class ADOTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The values of a row must follow the order and types of the addColumn calls. The int casts
    // keep the first value an int, whatever form the ODBC header gives the constant.
    void MapsOdbcTypesToADOCodes_data()
    {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<bool>("isUnsigned");
        QTest::addColumn<int>("adoType");
        // Integer types come in signed and unsigned rows because the flag selects a different
        // code: SMALLINT gives 2 when signed and 18 when unsigned.
        QTest::newRow("SMALLINT") << int(SQL_SMALLINT) << false << 2;
        QTest::newRow("unsigned SMALLINT") << int(SQL_SMALLINT) << true << 18;
        QTest::newRow("INTEGER") << int(SQL_INTEGER) << false << 3;
        QTest::newRow("unsigned INTEGER") << int(SQL_INTEGER) << true << 19;
        QTest::newRow("TINYINT") << int(SQL_TINYINT) << false << 16;
        QTest::newRow("unsigned TINYINT") << int(SQL_TINYINT) << true << 17;
        QTest::newRow("BIGINT") << int(SQL_BIGINT) << false << 20;
        QTest::newRow("unsigned BIGINT") << int(SQL_BIGINT) << true << 21;
        QTest::newRow("REAL") << int(SQL_REAL) << false << 4;
        // FLOAT and DOUBLE share code 5, while REAL keeps its own code 4.
        QTest::newRow("FLOAT") << int(SQL_FLOAT) << false << 5;
        QTest::newRow("DOUBLE") << int(SQL_DOUBLE) << false << 5;
        QTest::newRow("DECIMAL") << int(SQL_DECIMAL) << false << 14;
        QTest::newRow("NUMERIC") << int(SQL_NUMERIC) << false << 131;
        QTest::newRow("BIT") << int(SQL_BIT) << false << 11;
        QTest::newRow("CHAR") << int(SQL_CHAR) << false << 129;
        QTest::newRow("WCHAR") << int(SQL_WCHAR) << false << 130;
        QTest::newRow("VARCHAR") << int(SQL_VARCHAR) << false << 200;
        QTest::newRow("WVARCHAR") << int(SQL_WVARCHAR) << false << 202;
        QTest::newRow("LONGVARCHAR") << int(SQL_LONGVARCHAR) << false << 201;
        QTest::newRow("WLONGVARCHAR") << int(SQL_WLONGVARCHAR) << false << 203;
        QTest::newRow("BINARY") << int(SQL_BINARY) << false << 128;
        QTest::newRow("VARBINARY") << int(SQL_VARBINARY) << false << 204;
        QTest::newRow("LONGVARBINARY") << int(SQL_LONGVARBINARY) << false << 205;
        QTest::newRow("GUID") << int(SQL_GUID) << false << 72;
        // ODBC 3 and ODBC 2 number the date and time types differently, so SQL_TYPE_DATE and
        // SQL_DATE are distinct inputs that must both give 133. The same holds for the time and
        // timestamp pairs.
        QTest::newRow("TYPE_DATE") << int(SQL_TYPE_DATE) << false << 133;
        QTest::newRow("DATE") << int(SQL_DATE) << false << 133;
        QTest::newRow("TYPE_TIME") << int(SQL_TYPE_TIME) << false << 134;
        QTest::newRow("TIME") << int(SQL_TIME) << false << 134;
        QTest::newRow("TYPE_TIMESTAMP") << int(SQL_TYPE_TIMESTAMP) << false << 135;
        QTest::newRow("TIMESTAMP") << int(SQL_TIMESTAMP) << false << 135;
        // A type without a counterpart gives 0 and raises nothing. The second lookup turns that 0
        // into ftUnknown.
        QTest::newRow("an interval") << int(SQL_INTERVAL_DAY_TO_SECOND) << false << 0;
        QTest::newRow("a driver type") << -150 << false << 0;
        QTest::newRow("unsigned means nothing for text") << int(SQL_VARCHAR) << true << 200;
    }
    void MapsOdbcTypesToADOCodes()
    {
        QFETCH(int, sqlType);
        QFETCH(bool, isUnsigned);
        QFETCH(int, adoType);
        QCOMPARE(OdbcTypeToADOType(sqlType, isUnsigned), adoType);
    }

    void MapsADOCodesToFieldTypes_data()
    {
        using FT = TFieldType;
        QTest::addColumn<int>("adoType");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<FT>("fieldType");
        // These codes run with precision and scale 0. Several codes may share a field type, as 3
        // and 19 both give ftInteger, and unlisted codes such as 999 must give ftUnknown.
        const std::vector<std::pair<int, FT>> plain = {
            {2, FT::ftSmallint},   {16, FT::ftSmallint},    {3, FT::ftInteger},         {10, FT::ftInteger},
            {19, FT::ftInteger},   {4, FT::ftFloat},        {5, FT::ftFloat},           {6, FT::ftBCD},
            {7, FT::ftDateTime},   {64, FT::ftDateTime},    {135, FT::ftDateTime},      {137, FT::ftDateTime},
            {8, FT::ftWideString}, {202, FT::ftWideString}, {9, FT::ftIDispatch},       {11, FT::ftBoolean},
            {12, FT::ftVariant},   {138, FT::ftVariant},    {13, FT::ftInterface},      {17, FT::ftWord},
            {18, FT::ftWord},      {20, FT::ftLargeint},    {21, FT::ftLargeint},       {72, FT::ftGuid},
            {128, FT::ftBytes},    {129, FT::ftFixedChar},  {130, FT::ftFixedWideChar}, {133, FT::ftDate},
            {134, FT::ftTime},     {136, FT::ftDataSet},    {200, FT::ftString},        {201, FT::ftMemo},
            {203, FT::ftWideMemo}, {204, FT::ftVarBytes},   {205, FT::ftBlob},          {0, FT::ftUnknown},
            {132, FT::ftUnknown},  {999, FT::ftUnknown},
        };
        for (const auto &[code, type] : plain)
            QTest::newRow(qPrintable(QStringLiteral("code %1").arg(code))) << code << 0 << 0 << type;
        // For these codes precision and scale decide the type. (19,4) still fits ftBCD; (20,2)
        // exceeds the precision alone and (12,5) the scale alone, and either is enough for
        // ftFMTBcd.
        for (const int code : {14, 131, 139}) {
            const QByteArray name = QByteArray::number(code);
            QTest::newRow((name + " (18,2)").constData()) << code << 18 << 2 << FT::ftBCD;
            QTest::newRow((name + " (19,4)").constData()) << code << 19 << 4 << FT::ftBCD;
            QTest::newRow((name + " (20,2)").constData()) << code << 20 << 2 << FT::ftFMTBcd;
            QTest::newRow((name + " (12,5)").constData()) << code << 12 << 5 << FT::ftFMTBcd;
            QTest::newRow((name + " (18,6)").constData()) << code << 18 << 6 << FT::ftFMTBcd;
        }
    }
    void MapsADOCodesToFieldTypes()
    {
        QFETCH(int, adoType);
        QFETCH(int, precision);
        QFETCH(int, scale);
        // FT in the data slot is an alias of this type, so the column and the fetch match.
        QFETCH(TFieldType, fieldType);
        QCOMPARE(ADOTypeToFieldType(adoType, precision, scale), fieldType);
    }
};

// The lookups need no window system, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(ADOTypesTest)
#include "ADOTypesTest.moc"
