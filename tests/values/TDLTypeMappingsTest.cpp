// The run-time type-mapping list: the default table, declared type to field type and back.
#include "values/TDLTypeMappings.h"

#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;
using enum Tallowin::TFieldType;

// Covers the list both ways, from a declared type to a field type with SQLStrToDataType and back
// with DataTypeToSQLStr. Most tests read the shared default table; those that need a gap or an
// unusual mapping build a small list of their own.
class TDLTypeMappingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FillsTheDefaultTableInOrder()
    {
        TDLTypeMappings mappings;
        // An entry put in beforehand must be gone afterwards: filling replaces the content and
        // does not add to it.
        mappings.AddTypeMapping(QStringLiteral("LEFTOVER"), ftBlob);
        FillDefaultTypeMappings(mappings);

        QStringList declared;
        mappings.GetDeclaredTypes(declared);
        // The order is part of the contract. Where several entries fit a field type the first one
        // wins, so moving a line can change which declared type is written.
        const QStringList expected = {"INTEGER",   "INT",       "SMALLINT",
                                      "TINYINT",   "WORD",      "DEC",
                                      "DECIMAL",   "DOUBLE",    "DOUBLE PRECISION",
                                      "FLOAT",     "NUMERIC",   "NUMBER",
                                      "REAL",      "BIGINT",    "LARGEINT",
                                      "INT64",     "GUID",      "UNIQUEIDENTIFIER",
                                      "CHAR",      "VARCHAR",   "VARCHAR2",
                                      "TEXT",      "DATETEXT",  "NCHAR",
                                      "NVARCHAR",  "NVARCHAR2", "NTEXT",
                                      "BLOB_TEXT", "CLOB",      "MEMO",
                                      "CURRENCY",  "MONEY",     "SMALLMONEY",
                                      "BLOB",      "RAW",       "BINARY",
                                      "VARBINARY", "JSON",      "JSONB",
                                      "DATE",      "TIME",      "DATETIME",
                                      "TIMESTAMP", "BOOLEAN",   "BOOL",
                                      "GRAPHIC",   "IMAGE",     "PICTURE",
                                      "PHOTO",     "ANY"};
        QCOMPARE(declared, expected);
        QCOMPARE(mappings.Count(), 50);
        // The shared table must be the same size as a freshly filled list.
        QCOMPARE(DefaultTypeMappings().Count(), 50);
    }

    void MapsDefaultDeclaredTypes_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<TFieldType>("expected");

        // One line for each field type with its declared types separated by blanks. Together with
        // the row added after the loop they make up the 50 entries of the table.
        const struct
        {
            const char *Types;
            TFieldType DataType;
        } groups[] = {
            {"INTEGER INT SMALLINT TINYINT WORD BIGINT LARGEINT INT64", ftLargeint},
            {"DEC DECIMAL DOUBLE FLOAT NUMERIC NUMBER REAL", ftFloat},
            {"GUID UNIQUEIDENTIFIER", ftGuid},
            {"CHAR VARCHAR VARCHAR2 TEXT DATETEXT NCHAR NVARCHAR NVARCHAR2 NTEXT BLOB_TEXT JSON ANY", ftWideString},
            {"CLOB MEMO", ftWideMemo},
            {"CURRENCY MONEY SMALLMONEY", ftCurrency},
            {"BLOB RAW BINARY VARBINARY JSONB", ftBlob},
            {"DATE", ftDate},
            {"TIME", ftTime},
            {"DATETIME TIMESTAMP", ftDateTime},
            {"BOOLEAN BOOL", ftBoolean},
            {"GRAPHIC IMAGE PICTURE PHOTO", ftGraphic},
        };
        for (const auto &group : groups) {
            for (const QString &type : QString::fromLatin1(group.Types).split(u' '))
                QTest::newRow(qPrintable(type)) << type << group.DataType;
        }
        // Needs its own row because the name contains a blank and would be split in two by the
        // loop above.
        QTest::newRow("DOUBLE PRECISION") << QStringLiteral("DOUBLE PRECISION") << ftFloat;
    }

    void MapsDefaultDeclaredTypes()
    {
        QFETCH(QString, declaredType);
        QFETCH(TFieldType, expected);

        const TDLTypeMapping *entry = DefaultTypeMappings().FindDeclaredType(declaredType);
        // Checked before the entry is read, since FindDeclaredType returns null for a name that is
        // not in the table.
        QVERIFY(entry);
        QCOMPARE(entry->DataType, expected);
    }

    void ResolvesDeclaredTypes_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<TFieldType>("expected");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scale");

        // The two "not given" values differ: a missing size reads as 0, a missing scale as -1.
        QTest::newRow("varchar(10)") << "varchar(10)" << ftWideString << 10 << -1;
        // A string this long becomes a memo and its size is dropped, hence 0 and not 9000. The
        // next row shows that 8000 still fits.
        QTest::newRow("VARCHAR(9000) becomes a memo") << "VARCHAR(9000)" << ftWideMemo << 0 << -1;
        QTest::newRow("VARCHAR(8000) stays a string") << "VARCHAR(8000)" << ftWideString << 8000 << -1;
        QTest::newRow("NUMERIC(10, 2)") << "NUMERIC(10, 2)" << ftFloat << 10 << 2;
        // Blanks around the name, the parentheses and both numbers do not matter, so this gives
        // DECIMAL with 12 and 4.
        QTest::newRow("blanks inside and around") << "  DECIMAL ( 12 , 4 )  " << ftFloat << 12 << 4;
        // Texts that are no numbers count as not given: size 0 and scale -1, without an exception.
        QTest::newRow("non-numeric size and scale") << "CHAR(n,m)" << ftWideString << 0 << -1;
        QTest::newRow("Integer ignores case") << "Integer" << ftLargeint << 0 << -1;
        // Not in the table itself, so the type is found through a part of the name, here INT. The
        // rows down to DOUBLE2 work in the same way.
        QTest::newRow("BIGINT UNSIGNED") << "BIGINT UNSIGNED" << ftLargeint << 0 << -1;
        // A part matches anywhere in the name, even at its end, so POINT counts as an integer
        // type.
        QTest::newRow("POINT through INT") << "POINT" << ftLargeint << 0 << -1;
        QTest::newRow("MEDIUMTEXT") << "MEDIUMTEXT" << ftWideString << 0 << -1;
        QTest::newRow("NATIONAL CHARACTER") << "NATIONAL CHARACTER(20)" << ftWideString << 20 << -1;
        // CLOB itself maps to ftWideMemo, but a name that merely contains CLOB is resolved as text
        // and gives ftWideString.
        QTest::newRow("LONGCLOB through CLOB is text") << "LONGCLOB" << ftWideString << 0 << -1;
        QTest::newRow("MEDIUMBLOB") << "MEDIUMBLOB" << ftBlob << 0 << -1;
        QTest::newRow("REALLY through REAL") << "REALLY" << ftFloat << 0 << -1;
        QTest::newRow("FLOATING") << "FLOATING" << ftFloat << 0 << -1;
        QTest::newRow("DOUBLE2") << "DOUBLE2" << ftFloat << 0 << -1;
        // DATETIME is in the table, but a longer name containing it is not matched by that part.
        // It ends at ftWideString, as XYZ and the empty text do.
        QTest::newRow("DATETIME2") << "DATETIME2" << ftWideString << 0 << -1;
        QTest::newRow("XYZ") << "XYZ" << ftWideString << 0 << -1;
        QTest::newRow("empty") << "" << ftWideString << 0 << -1;
        QTest::newRow("JSON exact") << "JSON" << ftWideString << 0 << -1;
        QTest::newRow("JSONB exact in any case") << "jsonb" << ftBlob << 0 << -1;
        QTest::newRow("DATETEXT exact beats TEXT") << "DATETEXT" << ftWideString << 0 << -1;
        // By its part BLOB the name would be binary. The exact entry is looked up first and makes
        // it a string.
        QTest::newRow("BLOB_TEXT exact beats BLOB") << "BLOB_TEXT" << ftWideString << 0 << -1;
        // A closing parenthesis without an opening one is tolerated and no size is read. The
        // opposite case, "CHAR(10", throws.
        QTest::newRow("CHAR 10) without an opening") << "CHAR 10)" << ftWideString << 0 << -1;
    }

    void ResolvesDeclaredTypes()
    {
        QFETCH(QString, declaredType);
        QFETCH(TFieldType, expected);
        QFETCH(int, size);
        QFETCH(int, scale);

        TFieldType dataType = ftUnknown;
        // Neither size nor scale is ever expected to be -7, so a call that left one of them unset
        // would fail the comparison.
        int actualSize = -7;
        int actualScale = -7;
        DefaultTypeMappings().SQLStrToDataType(declaredType, dataType, actualSize, actualScale);
        QCOMPARE(dataType, expected);
        QCOMPARE(actualSize, size);
        QCOMPARE(actualScale, scale);
    }

    void SplitsDeclaredTypesIntoTexts_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("scale");

        // The name is trimmed but keeps its case; upper and lower case are made equal only when an
        // entry is looked up.
        QTest::newRow("bare") << " text "
                              << "text"
                              << ""
                              << "";
        QTest::newRow("size") << "VARCHAR( 40 )"
                              << "VARCHAR"
                              << "40"
                              << "";
        // The text between the parentheses is trimmed as a whole and then split at the comma. " 10
        // , 2 " becomes "10 , 2" and then "10 " and " 2", so callers of this overload must expect
        // blanks.
        QTest::newRow("size and scale keep inner blanks") << "NUMERIC ( 10 , 2 )"
                                                          << "NUMERIC"
                                                          << "10 "
                                                          << " 2";
        // The split is made at the first comma, and everything behind it belongs to the scale.
        QTest::newRow("second comma stays in the scale") << "X(1,2,3)"
                                                         << "X"
                                                         << "1"
                                                         << "2,3";
    }

    void SplitsDeclaredTypesIntoTexts()
    {
        QFETCH(QString, declaredType);
        QFETCH(QString, typeName);
        QFETCH(QString, size);
        QFETCH(QString, scale);

        QString actualName;
        QString actualSize;
        QString actualScale;
        // This static overload only takes the text apart. It needs no list and looks up no field
        // type.
        TDLTypeMappings::SQLStrToDataType(declaredType, actualName, actualSize, actualScale);
        QCOMPARE(actualName, typeName);
        QCOMPARE(actualSize, size);
        QCOMPARE(actualScale, scale);
    }

    void RejectsMisplacedParentheses_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::newRow("no closing parenthesis") << QStringLiteral("CHAR(10");
        QTest::newRow("two size groups") << QStringLiteral("NUMERIC(10)(2)");
        // The closing parenthesis has to end the text, so a constraint behind the size must be cut
        // off by the caller.
        QTest::newRow("text after the size") << QStringLiteral("CHAR(10) NOT NULL");
    }

    void RejectsMisplacedParentheses()
    {
        QFETCH(QString, declaredType);
        TFieldType dataType = ftUnknown;
        int size = 0;
        int scale = 0;
        try {
            DefaultTypeMappings().SQLStrToDataType(declaredType, dataType, size, scale);
            // Returning normally is a failure here; a size that was merely ignored would not be
            // enough.
            QFAIL("no exception");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Error reading field size"));
        }
    }

    void KeepsTheCallersTypeWhenTheFallbackEntryIsMissing()
    {
        TDLTypeMappings mappings;
        mappings.AddTypeMapping(QStringLiteral("INT"), ftInteger);
        // A type that none of the lookups below should produce, so it shows whether the call has
        // written to the parameter.
        TFieldType dataType = ftBCD;
        QString size;
        QString scale;
        // Neither VARCHAR nor a text entry to fall back on is in this list, so dataType stays as
        // the caller set it. Callers must therefore give it a value before the call.
        mappings.SQLStrToDataType(QStringLiteral("VARCHAR(10)"), dataType, size, scale);
        QCOMPARE(dataType, ftBCD);
        // Found through its part INT. The result is the type this list gives to INT, ftInteger,
        // and not the ftLargeint of the default table.
        mappings.SQLStrToDataType(QStringLiteral("MEDIUMINT"), dataType, size, scale);
        QCOMPARE(dataType, ftInteger);
    }

    void NeverResolvesToAnEightBitStringType_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<TFieldType>("expected");
        QTest::addColumn<QString>("size");

        QTest::newRow("string") << "ASTR(20)" << ftWideString << "20";
        // Both rules apply: the 8-bit string turns into its wide form, and the size of 9000 makes
        // that a memo. This overload reports the dropped size as an empty text, the one with
        // numbers as 0.
        QTest::newRow("long string becomes a memo") << "ASTR(9000)" << ftWideMemo << "";
        QTest::newRow("memo") << "AMEMO" << ftWideMemo << "";
    }

    void NeverResolvesToAnEightBitStringType()
    {
        QFETCH(QString, declaredType);
        QFETCH(TFieldType, expected);
        QFETCH(QString, size);

        TDLTypeMappings mappings;
        // The list itself accepts 8-bit types and keeps them. They are changed to the wide ones
        // only when a declared type is resolved.
        mappings.AddTypeMapping(QStringLiteral("ASTR"), ftString);
        mappings.AddTypeMapping(QStringLiteral("AMEMO"), ftMemo);
        TFieldType dataType = ftUnknown;
        QString actualSize;
        QString scale;
        mappings.SQLStrToDataType(declaredType, dataType, actualSize, scale);
        QCOMPARE(dataType, expected);
        QCOMPARE(actualSize, size);
    }

    void WritesDeclaredTypesForFieldTypes_data()
    {
        QTest::addColumn<TFieldType>("dataType");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("smallint") << ftSmallint << 0 << 0 << "INTEGER";
        QTest::newRow("autoinc") << ftAutoInc << 0 << 0 << "INTEGER";
        // It falls outside the integer family that AreCompatibleFieldTypes knows, finds no entry
        // and is written as TEXT.
        QTest::newRow("longword is not of the integer family") << ftLongWord << 0 << 0 << "TEXT";
        QTest::newRow("memo") << ftMemo << 0 << 0 << "TEXT";
        // A size above zero is written in parentheses. With a scale of 0 the comma is left out
        // too.
        QTest::newRow("wide string with size") << ftWideString << 40 << 0 << "TEXT(40)";
        QTest::newRow("float with size and scale") << ftFloat << 10 << 2 << "FLOAT(10,2)";
        // Without a usable size the scale is dropped as well, so 2 does not appear in the result.
        QTest::newRow("negative size is bare") << ftFloat << -1 << 2 << "FLOAT";
        QTest::newRow("boolean") << ftBoolean << 0 << 0 << "BOOLEAN";
        QTest::newRow("currency") << ftCurrency << 0 << 0 << "CURRENCY";
        QTest::newRow("date") << ftDate << 0 << 0 << "DATE";
        QTest::newRow("time") << ftTime << 0 << 0 << "TIME";
        QTest::newRow("date-time") << ftDateTime << 0 << 0 << "DATETIME";
        QTest::newRow("blob") << ftBlob << 0 << 0 << "BLOB";
        QTest::newRow("graphic") << ftGraphic << 0 << 0 << "GRAPHIC";
        QTest::newRow("guid") << ftGuid << 0 << 0 << "GUID";
        // Field types with no name of their own and no compatible entry are written as TEXT, not
        // refused.
        QTest::newRow("bcd has no entry") << ftBCD << 0 << 0 << "TEXT";
        QTest::newRow("bytes have no entry") << ftBytes << 0 << 0 << "TEXT";
    }

    void WritesDeclaredTypesForFieldTypes()
    {
        QFETCH(TFieldType, dataType);
        QFETCH(int, size);
        QFETCH(int, scale);
        QFETCH(QString, expected);

        QCOMPARE(DefaultTypeMappings().DataTypeToSQLStr(dataType, size, scale), expected);
    }

    void WritesTheFirstCompatibleEntryWhenTheDefaultNameIsNotMapped_data()
    {
        QTest::addColumn<TFieldType>("dataType");
        QTest::addColumn<QString>("expected");

        QTest::newRow("wide string without TEXT") << ftWideString << "VARCHAR";
        QTest::newRow("memo without TEXT") << ftMemo << "VARCHAR";
        // The usual name INTEGER is taken by ftFloat in this list, and writing it would read back
        // as a float. The search goes on to BIGINT, the first entry of the integer family.
        QTest::newRow("integer through INTEGER mapped to float") << ftInteger << "BIGINT";
        // Nothing in the list fits ftTime, so the usual name is written although the list does not
        // map it.
        QTest::newRow("no compatible entry") << ftTime << "TIME";
    }

    void WritesTheFirstCompatibleEntryWhenTheDefaultNameIsNotMapped()
    {
        QFETCH(TFieldType, dataType);
        QFETCH(QString, expected);

        TDLTypeMappings mappings;
        mappings.AddTypeMapping(QStringLiteral("INTEGER"), ftFloat);
        mappings.AddTypeMapping(QStringLiteral("BIGINT"), ftLargeint);
        mappings.AddTypeMapping(QStringLiteral("VARCHAR"), ftWideString);
        // Fits a wide string just as well as VARCHAR, but stands behind it and so must not be
        // chosen.
        mappings.AddTypeMapping(QStringLiteral("NVARCHAR"), ftWideString);
        // Size and scale are left at their defaults, which give the bare name.
        QCOMPARE(mappings.DataTypeToSQLStr(dataType), expected);
    }

    void TellsWhichFieldTypesItSupports_data()
    {
        QTest::addColumn<TFieldType>("dataType");
        QTest::addColumn<bool>("expected");

        QTest::newRow("wide memo through CLOB") << ftWideMemo << true;
        QTest::newRow("bcd") << ftBCD << false;
        // The default table has wide string entries only, so an 8-bit memo counts as not
        // supported. DataTypeToSQLStr still writes TEXT for it, so the two methods answer
        // different questions.
        QTest::newRow("memo needs an 8-bit string entry") << ftMemo << false;
        QTest::newRow("guid") << ftGuid << true;
    }

    void TellsWhichFieldTypesItSupports()
    {
        QFETCH(TFieldType, dataType);
        QFETCH(bool, expected);
        QCOMPARE(DefaultTypeMappings().SupportsDataType(dataType), expected);
    }

    void SupportsMemosThroughTheirStringTypes()
    {
        TDLTypeMappings mappings;
        mappings.AddTypeMapping(QStringLiteral("S"), ftString);
        mappings.AddTypeMapping(QStringLiteral("W"), ftWideString);
        // No memo entry is in the list: ftMemo is supported through ftString and ftWideMemo
        // through ftWideString.
        QVERIFY(mappings.SupportsDataType(ftMemo));
        QVERIFY(mappings.SupportsDataType(ftWideMemo));
        // Lists the types of the entries themselves. The memo types, though supported, are not
        // part of the set.
        QCOMPARE(mappings.GetDataTypes(), (TFieldTypes{ftString, ftWideString}));
    }

    void FindsEntriesAndStoresDeclaredTypesUpperCase()
    {
        TDLTypeMappings mappings;
        mappings.AddTypeMapping(QStringLiteral("myType"), ftInteger);
        mappings.AddTypeMapping(QStringLiteral("other"), ftInteger);
        QCOMPARE(mappings.Item(0)->DeclaredType, QStringLiteral("MYTYPE"));
        QCOMPARE(mappings.FindDeclaredType(QStringLiteral("MyType")), mappings.Item(0));
        // Both entries have this type, and the first in list order is returned.
        QCOMPARE(mappings.FindDataType(ftInteger), mappings.Item(0));
        QCOMPARE(mappings.FindDataType(ftBlob), nullptr);
        QCOMPARE(mappings.FindDeclaredType(QStringLiteral("none")), nullptr);
    }

    void RefusesToAddADeclaredTypeTwice()
    {
        TDLTypeMappings mappings;
        mappings.AddTypeMapping(QStringLiteral("TEXT"), ftWideString);
        // The comparison ignores case, so "text" collides with TEXT. The checks below make sure
        // that the refused call neither added an entry nor changed the type of the existing one.
        QVERIFY_THROWS_EXCEPTION(ECustomException, mappings.AddTypeMapping(QStringLiteral("text"), ftBlob));
        QCOMPARE(mappings.Count(), 1);
        QCOMPARE(mappings.Item(0)->DataType, ftWideString);
    }

    void AssignsDeepCopiesInOrder()
    {
        TDLTypeMappings source;
        source.AddTypeMapping(QStringLiteral("B"), ftBlob);
        source.AddTypeMapping(QStringLiteral("A"), ftInteger);
        TDLTypeMappings copy;
        copy.AddTypeMapping(QStringLiteral("OLD"), ftFloat);
        copy.Assign(source);
        // Changed after the copy was made. If the two lists shared entries, the copy would show
        // ftFloat below instead of ftBlob.
        source.Item(0)->DataType = ftFloat;

        QCOMPARE(copy.Count(), 2);
        QCOMPARE(copy.Item(0)->DeclaredType, QStringLiteral("B"));
        QCOMPARE(copy.Item(0)->DataType, ftBlob);
        QCOMPARE(copy.Item(1)->DeclaredType, QStringLiteral("A"));
        // The copy constructor must copy the entries as well, not their addresses, or both lists
        // would hold the same objects.
        const TDLTypeMappings constructed(copy);
        QCOMPARE(constructed.Count(), 2);
        QVERIFY(constructed.Item(0) != copy.Item(0));
    }

    void NamesFieldTypesForDisplay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TFieldType>("dataType");

        QTest::newRow("WideString") << "WideString" << ftWideString;
        QTest::newRow("lower case") << "widestring" << ftWideString;
        QTest::newRow("upper case") << "WIDESTRING" << ftWideString;
        QTest::newRow("first value") << "Unknown" << ftUnknown;
        QTest::newRow("last value") << "single" << ftSingle;
        QTest::newRow("unknown word") << "Gizmo" << ftUnknown;
        // Display names come without the prefix, and it is not removed from the input, so the name
        // of an enumerator is not understood.
        QTest::newRow("with the prefix is unknown") << "ftString" << ftUnknown;
    }

    void NamesFieldTypesForDisplay()
    {
        QFETCH(QString, name);
        QFETCH(TFieldType, dataType);

        QCOMPARE(DisplayNameToFieldType(name), dataType);
        // "Gizmo" and "ftString" both end at ftUnknown, whose display name is a different word.
        // They are left out here, while "Unknown" itself has to work in both directions.
        if (dataType != ftUnknown || name.compare(u"Unknown", Qt::CaseInsensitive) == 0)
            QCOMPARE(FieldTypeDisplayName(dataType).compare(name, Qt::CaseInsensitive), 0);
    }

    void DisplayNamesCoverEveryFieldType()
    {
        // Relies on the field types being numbered from 0 without gaps, so that each value below
        // FieldTypeCount is a valid one.
        for (int i = 0; i < FieldTypeCount; ++i) {
            const auto dataType = static_cast<TFieldType>(i);
            QVERIFY(!FieldTypeDisplayName(dataType).isEmpty());
            // Also proves that the display names are unique: if two types shared a name, the
            // lookup could return only one of them.
            QCOMPARE(DisplayNameToFieldType(FieldTypeDisplayName(dataType)), dataType);
        }
        // Fixes the number of field types, so adding or removing one fails here until the display
        // names and this figure have been looked at again.
        QCOMPARE(FieldTypeCount, 52);
    }

    void ComparesFieldTypeFamilies_data()
    {
        QTest::addColumn<TFieldType>("a");
        QTest::addColumn<TFieldType>("b");
        QTest::addColumn<bool>("compatible");

        QTest::newRow("same") << ftBCD << ftBCD << true;
        // Strings and memos, 8-bit or wide, belong to one family, which is why a memo can be
        // written as TEXT.
        QTest::newRow("string and wide memo") << ftString << ftWideMemo << true;
        QTest::newRow("smallint and largeint") << ftSmallint << ftLargeint << true;
        QTest::newRow("word and autoinc") << ftWord << ftAutoInc << true;
        // The integer family is narrower than its name: ftLongWord and ftByte are outside it and
        // are compatible only with themselves among the integers shown here.
        QTest::newRow("integer and longword") << ftInteger << ftLongWord << false;
        QTest::newRow("integer and byte") << ftInteger << ftByte << false;
        // A fixed-length string is kept apart from the string family.
        QTest::newRow("fixed char is no string") << ftFixedChar << ftString << false;
        QTest::newRow("integer and float") << ftInteger << ftFloat << false;
    }

    void ComparesFieldTypeFamilies()
    {
        QFETCH(TFieldType, a);
        QFETCH(TFieldType, b);
        QFETCH(bool, compatible);
        QCOMPARE(AreCompatibleFieldTypes(a, b), compatible);
        // Asked again with the arguments swapped, since the answer must not depend on their order.
        QCOMPARE(AreCompatibleFieldTypes(b, a), compatible);
    }
};

// Runs each test slot once for every row of the matching _data slot, so the two names must stay in
// step.
QTEST_GUILESS_MAIN(TDLTypeMappingsTest)
#include "TDLTypeMappingsTest.moc"
