/*
 * Checks the import of delimited text in its stages: guessing field types, turning lines into
 * parameterised inserts, running those inserts, and filling a data set. Results are read from
 * callbacks, in-memory databases or the filled set. Where the import's own statement runner is
 * tested against the connection's ordinary binding, both get the same rows and have to store the
 * same. The last tests feed the output of the CSV and TSV writers back in, so importer and writers
 * have to change together.
 */
#include "transfer/TTextImporter.h"

#include "ExportTestSupport.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "support/RaisedMessage.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TTSVExporter.h"
#include "values/TFieldType.h"

#include <QBuffer>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <charconv>
#include <cstring>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A readable stream over the UTF-8 bytes of a text; the bytes live with the object.
struct TTextStream
{
    explicit TTextStream(const QString &text) : Bytes(text.toUtf8()), Buffer(&Bytes)
    {
        Buffer.open(QIODevice::ReadOnly);
    }
    explicit TTextStream(const QByteArray &bytes) : Bytes(bytes), Buffer(&Bytes) { Buffer.open(QIODevice::ReadOnly); }
    // Has to stay declared before Buffer: members are initialised in this order, and Buffer keeps
    // a pointer to these bytes.
    QByteArray Bytes;
    QBuffer Buffer;
};

/// "NAME:type:size" per field the detection creates.
QStringList DetectedFields(const QString &text, QChar delimiter = u',', bool hasNames = true, bool autoDetect = true)
{
    TTextStream stream(text);
    TDLMemDataSet dataSet;
    TTextImporter importer;
    importer.DetectFields(dataSet, stream.Buffer, autoDetect, delimiter, u'.', TEncoding::UTF8(), hasNames);
    QStringList fields;
    for (const auto &field : dataSet.Fields()) {
        // The key is the enumerator's name, so a text of three characters in column v reads
        // v:ftWideString:3.
        fields.push_back(QStringLiteral("%1:%2:%3")
                             .arg(field->FieldName(), QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(
                                                          int(field->DataType()))))
                             .arg(field->Size()));
    }
    return fields;
}

/// Parameters for the values: a string, an integer, a double, bytes or a Boolean of that kind,
/// an invalid variant a NULL text; named ":p1", ":p2", ... when named.
TParams ImportParams(const QVariantList &values, bool named)
{
    TParams params;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // Strings and invalid variants stay with this type. An int would too, as of the integers
        // just the 64-bit kind is matched below, so the test rows spell integers as qlonglong.
        TFieldType type = TFieldType::ftString;
        switch (value.typeId()) {
        case QMetaType::LongLong:
            type = TFieldType::ftLargeint;
            break;
        case QMetaType::Double:
            type = TFieldType::ftFloat;
            break;
        case QMetaType::QByteArray:
            type = TFieldType::ftBlob;
            break;
        case QMetaType::Bool:
            type = TFieldType::ftBoolean;
            break;
        default:
            break;
        }
        TParam &param = params.CreateParam(type, named ? QStringLiteral(":p%1").arg(i + 1) : QString());
        param.SetValue(value);
    }
    return params;
}

/// A statement callback that compiles each statement, binds its parameters through the
/// connection and runs it: the reference for the import's own runner.
TSQLCallbackEvent ConnectionRunner(TDLSQLiteDatabase &db)
{
    // The callback keeps a reference to db, so the database has to outlive the importer that calls
    // it.
    return [&db](const QString &sql, const TParams &params) {
        std::unique_ptr<TSQLHandle> handle = db.CreateSQLHandle(sql);
        db.Prepare(handle.get());
        auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
        db.BindParams(handle.get(), &params);
        // One step completes an insert, which returns no rows. The code is kept before the reset,
        // so CheckResult judges the step and not the reset.
        const int code = db.SQLite3Driver()->sqlite3_step(sqliteHandle->Handle());
        if (code != 101) { // SQLITE_DONE
            sqliteHandle->Reset();
            db.CheckResult(code, sql);
        }
    };
}

/// Each row of t as its columns' typeof and quote, in insertion order.
QStringList StoredRows(TDLSQLiteDatabase &db)
{
    QStringList rows;
    // typeof tells an integer from a real or a text, and quote tells NULL from an empty text and a
    // blob from a string; a row reads text 'k' | text 'first'.
    db.GetValues(QStringLiteral("select typeof(a) || ' ' || quote(a) || ' | ' || typeof(b) || ' ' || quote(b) "
                                "from t order by rowid"),
                 rows);
    return rows;
}

} // namespace

class TTextImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each text goes through detection with a heading line. A field gets the narrowest type that
    // fits its values, and a one-line text gets the length of its longest value as size; the other
    // types have size 0.
    void DetectsFieldTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("integers") << "v\r\n1\r\n2\r\n3\r\n" << QStringList{"v:ftLargeint:0"};
        QTest::newRow("signed integers") << "v\r\n+5\r\n-12\r\n9223372036854775807\r\n"
                                         << QStringList{"v:ftLargeint:0"};
        // The quotes keep the comma from ending the value, and as a grouping character it does not
        // stop 1,234.5 from being a number. One such value turns the integer column into a float
        // column.
        QTest::newRow("integers, then a grouped float") << "v\r\n5\r\n\"1,234.5\"\r\n" << QStringList{"v:ftFloat:0"};
        QTest::newRow("1 and 2.5") << "v\r\n1\r\n2.5\r\n" << QStringList{"v:ftFloat:0"};
        QTest::newRow("TRUE and false") << "v\r\nTRUE\r\nfalse\r\n" << QStringList{"v:ftBoolean:0"};
        QTest::newRow("1 and abc") << "v\r\n1\r\nabc\r\n" << QStringList{"v:ftWideString:3"};
        // Reading 007 as a number would drop the zeros, so it counts as a text; in 0.5 the zero is
        // the whole integer part.
        QTest::newRow("007 stays text") << "v\r\n007\r\n" << QStringList{"v:ftWideString:3"};
        QTest::newRow("0.5 stays a float") << "v\r\n0.5\r\n" << QStringList{"v:ftFloat:0"};
        // The largest 64-bit integer has 19 digits. A longer one becomes a text and not a float,
        // since a double could not hold all twenty digits.
        QTest::newRow("twenty digits") << "v\r\n12345678901234567890\r\n" << QStringList{"v:ftWideString:20"};
        QTest::newRow("a line break") << "v\r\n\"a\r\nb\"\r\n" << QStringList{"v:ftWideMemo:0"};
        // Unquoted empty values say nothing about the type, so v ends as a text of size 50. The w
        // column shows that the rows themselves were read.
        QTest::newRow("only empty unquoted values") << "v,w\r\n,1\r\n,2\r\n"
                                                    << QStringList{"v:ftWideString:50", "w:ftLargeint:0"};
        // Quoted, an empty value is a text, so the later 1 cannot make the column an integer. The
        // size 1 comes from that 1.
        QTest::newRow("a quoted empty value keeps text") << "v\r\n\"\"\r\n1\r\n" << QStringList{"v:ftWideString:1"};
        QTest::newRow("a blob literal") << "v\r\nx'01AB'\r\n" << QStringList{"v:ftBlob:0"};
        // Once a value rules out an integer column, whether a later value is an integer still
        // decides between a float and a text.
        QTest::newRow("a float, then twenty digits") << "v\r\n2.5\r\n12345678901234567890\r\n"
                                                     << QStringList{"v:ftWideString:20"};
        QTest::newRow("a float, then a grouped integer") << "v\r\n2.5\r\n\"1,234\"\r\n" << QStringList{"v:ftFloat:0"};
        QTest::newRow("a text, then twenty digits") << "v\r\nabc\r\n12345678901234567890\r\n"
                                                    << QStringList{"v:ftWideString:20"};
        QTest::newRow("a NUL, a CR or an LF inside makes a memo")
            << "a,b,c,d\r\nx,x,x,x\r\n\"p\rq\",\"p\nq\",\"pq\r\",plain\r\n"
            << QStringList{"a:ftWideMemo:0", "b:ftWideMemo:0", "c:ftWideMemo:0", "d:ftWideString:5"};
        // The line-break test reads four characters at a time: a break in every place of a
        // group and of the rest after the last whole group; control characters other than CR,
        // LF and NUL keep a one-line text.
        QTest::newRow("a line break in every place")
            << "a,b,c,d,e,f\r\n\"\rbcdefghi\",\"abc\ndefghi\",\"abcd\refghi\",\"abcdefg\nhi\",\"abcdefgh\r\","
               "\"ab\n\"\r\n"
            << QStringList{"a:ftWideMemo:0", "b:ftWideMemo:0", "c:ftWideMemo:0",
                           "d:ftWideMemo:0", "e:ftWideMemo:0", "f:ftWideMemo:0"};
        // The sizes count the control characters: x, tab, y, 0B and z make 5, the second value
        // makes 7, and four tabs with 0B make 5.
        QTest::newRow("other control characters stay one-line texts")
            << "a,b,c\r\n\"x\ty\x0Bz\",\"p\x0Cq\x0Er\x1Fs\",\"\t\t\t\t\x0B\"\r\n"
            << QStringList{"a:ftWideString:5", "b:ftWideString:7", "c:ftWideString:5"};
        // Short integers are taken without being read; the longest go through the full reading.
        QTest::newRow("18 digits with and without a sign")
            << "v\r\n123456789012345678\r\n-999999999999999999\r\n+100000000000000000\r\n"
            << QStringList{"v:ftLargeint:0"};
        QTest::newRow("19 digits at the ends of the range") << "v\r\n9223372036854775807\r\n-9223372036854775808\r\n"
                                                            << QStringList{"v:ftLargeint:0"};
        // The value is one more than the largest 64-bit integer, so the column turns to text of
        // size 19 although its first value is an integer.
        QTest::newRow("19 digits past the range") << "v\r\n1\r\n9223372036854775808\r\n"
                                                  << QStringList{"v:ftWideString:19"};
        QTest::newRow("a lone sign") << "v,w\r\n1,2\r\n+,-\r\n" << QStringList{"v:ftWideString:1", "w:ftWideString:1"};
        QTest::newRow("a digit after a sign and a letter") << "v,w\r\n1,2\r\n+1a,-12345678901234567x\r\n"
                                                           << QStringList{"v:ftWideString:3", "w:ftWideString:19"};
        // Plain decimals are taken as floats without being read; the others go through the full
        // reading, which also rules out the values a double cannot hold.
        QTest::newRow("plain decimals") << "v\r\n1.5\r\n-0.25\r\n+3.0\r\n00.5\r\n" << QStringList{"v:ftFloat:0"};
        QTest::newRow("a separator at an end") << "v,w\r\n1.5,2.5\r\n2.,.5\r\n"
                                               << QStringList{"v:ftFloat:0", "w:ftFloat:0"};
        QTest::newRow("two separators") << "v\r\n1.5\r\n1.2.3\r\n" << QStringList{"v:ftWideString:5"};
        // A point with digits on one side is a number, so -.5 passes, while +. has no digit at all
        // and turns w to text. Its size 3 comes from 1.5, the longer value.
        QTest::newRow("a sign alone before the separator") << "v,w\r\n1.5,1.5\r\n-.5,+.\r\n"
                                                           << QStringList{"v:ftFloat:0", "w:ftWideString:3"};
        QTest::newRow("the longest plain decimal") << "v\r\n1.5\r\n1" + QString(296, u'0') + ".5\r\n"
                                                   << QStringList{"v:ftFloat:0"};
        // Near 1e310 there is no finite double, so the column becomes text: 1 + 310 + 2 characters
        // give the size 313.
        QTest::newRow("a decimal too large for a double") << "v\r\n1.5\r\n1" + QString(310, u'0') + ".5\r\n"
                                                          << QStringList{"v:ftWideString:313"};
        // The value is 1e-331, below the smallest positive double of about 4.9e-324, and would
        // read as zero. As text it has 2 + 330 + 1 = 333 characters.
        QTest::newRow("a decimal too small for a double") << "v\r\n1.5\r\n0." + QString(330, u'0') + "1\r\n"
                                                          << QStringList{"v:ftWideString:333"};
        // Names are compared without regard to case. The first keeps its name; later ones keep
        // their spelling and add a running number.
        QTest::newRow("names made unique") << "id,ID,id\r\n1,2,3\r\n"
                                           << QStringList{"id:ftLargeint:0", "ID_1:ftLargeint:0", "id_2:ftLargeint:0"};
    }
    void DetectsFieldTypes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(DetectedFields(text), fields);
    }

    // Without a heading line the fields are numbered from 1 and the first line counts as data.
    // Without detection the type is a memo of size 0, even for the columns of 1 and 2 here, which
    // would otherwise be integers.
    void NumbersFieldsWithoutNamesOrDetection()
    {
        QCOMPARE(DetectedFields(QStringLiteral("1,a,2\r\n3,b\r\n"), u',', false),
                 QStringList({"Field_1:ftLargeint:0", "Field_2:ftWideString:1", "Field_3:ftLargeint:0"}));
        QCOMPARE(DetectedFields(QStringLiteral("x\ty\r\n1\t2\r\n"), u'\t', true, false),
                 QStringList({"x:ftWideMemo:0", "y:ftWideMemo:0"}));
    }

    void BuildsOneParameterisedInsertPerRow()
    {
        // The heading holds a name with a blank, which needs brackets in the statement. The second
        // row is one value short and the third has one too many; neither counts as an error.
        TTextStream stream(QStringLiteral("a,b c\r\n1,x'01'\r\n2.5\r\n\"it's\",\"\",extra\r\n"));
        QStringList statements;
        QList<QVariantList> rows;
        TTextImporter importer;
        importer.SetOnSQLCallback([&](const QString &sql, const TParams &params) {
            statements.push_back(sql);
            QVariantList values;
            for (int i = 0; i < params.Count(); ++i)
                values.push_back(params[i].Value());
            rows.push_back(values);
        });
        // No field list is given, so 1 and 2.5 stay strings, but a blob literal is still turned
        // into its bytes.
        importer.SQLImport(nullptr, stream.Buffer, QStringLiteral("main.t"), u',', u'.', TEncoding::UTF8(), true);
        QCOMPARE(statements.size(), 3);
        QCOMPARE(statements.front(), QStringLiteral("insert into main.t(a, [b c]) values(?, ?)"));
        QCOMPARE(rows.at(0), (QVariantList{u"1"_qs, QByteArray("\x01")}));
        // The absent second value is an invalid variant, so NULL, while the quoted empty value of
        // the next row is an empty text.
        QCOMPARE(rows.at(1), (QVariantList{u"2.5"_qs, QVariant()}));
        QCOMPARE(rows.at(2), (QVariantList{u"it's"_qs, QString(u""_qs)}));
        QVERIFY(importer.Errors().isEmpty());
    }

    void GivesEachRowParametersOfItsOwnValues_data()
    {
        // Each row's parameters as "type=value", the rows one after another through one import.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        // An empty unquoted value is a NULL of type String even in the Float column, as the third
        // row shows. The quoted empty value in the last row is a text of no characters.
        QTest::newRow("kinds that change from row to row")
            << "a,b\r\nx'01',1.5\r\n,2\r\nt,\r\n\"\",x'02'\r\n"
            << QStringList{"Blob=\x01|Float=1.5", "String=NULL|Float=2", "String=t|String=NULL", "String=|Blob=\x02"};
        // The absent values have to be NULL and not the 2 and 3 of the row before. The third
        // column has no field in the list the test passes, so its values stay strings.
        QTest::newRow("a short row after full ones")
            << "a,b,c\r\n1,2,3\r\n4\r\n5,6,7\r\n"
            << QStringList{"String=1|Float=2|String=3", "String=4|String=NULL|String=NULL",
                           "String=5|Float=6|String=7"};
        QTest::newRow("a long row after a short one") << "a,b\r\n1\r\n2,3,4\r\n"
                                                      << QStringList{"String=1|String=NULL", "String=2|Float=3"};
    }
    void GivesEachRowParametersOfItsOwnValues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        TTextStream stream(text);
        TDLMemDataSet fields;
        fields.AddField(QStringLiteral("a"), TFieldType::ftWideString, 10);
        fields.AddField(QStringLiteral("b"), TFieldType::ftFloat);
        QStringList seen;
        TTextImporter importer;
        importer.SetOnSQLCallback([&](const QString &, const TParams &params) {
            QStringList values;
            for (int i = 0; i < params.Count(); ++i) {
                const TParam &param = params[i];
                // The markers are plain question marks, so parameters match by position and carry
                // no name. A failed check here leaves just the callback, not the test.
                QVERIFY(param.Name().isEmpty());
                QCOMPARE(param.ParamType(), TParamType::ptInput);
                const QString value = param.IsNull() ? QStringLiteral("NULL")
                                      : param.Value().typeId() == QMetaType::QByteArray
                                          ? QString::fromLatin1(param.Value().toByteArray())
                                          : param.Value().toString();
                // Cuts the leading ft from the type name, so a float of 1.5 shows as Float=1.5.
                values.push_back(FieldTypeName(param.DataType()).mid(2) + u'=' + value);
            }
            seen.push_back(values.join(u'|'));
        });
        importer.SQLImport(&fields, stream.Buffer, QStringLiteral("t"), u',', u'.', TEncoding::UTF8(), true);
        QCOMPARE(seen, rows);
    }

    void RunsEachRowsInsertAsTheConnectionBindsIt_data()
    {
        // Rows run one after another through one prepared insert; each must store what the
        // connection's own binding of the same parameters stores.
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QList<QVariantList>>("rows");
        // Values chosen for their borders: NULL, an empty text, bytes with a zero inside, text
        // beyond Latin-1 and beyond 16 bits, a text with an embedded NUL, a lone surrogate and a
        // long text. The smallest 64-bit integer is written as a subtraction because its digits
        // without the sign do not fit the type.
        const QList<QVariantList> kinds = {
            {u"abc"_qs, qlonglong(7)},
            {QVariant(), 2.5},
            {QString(u""_qs), QByteArray("\x01\x00\x02", 3)},
            {u"caf\u00e9 \u20ac"_qs + QStringLiteral("\U0001F600"), QByteArray()},
            {QString(u"a\0b"_qs), qlonglong(-9223372036854775807LL - 1)},
            {QString(1, QChar(0xD800)) + u"x"_qs, u"lone surrogate before"_qs},
            {true, u"a Boolean is the connection's to bind"_qs},
            {QString(5000, u'w'), 1e300},
        };
        QTest::newRow("every kind, UTF-8") << "UTF-8" << false << kinds;
        QTest::newRow("every kind, UTF-16 database") << "UTF-16le" << false << kinds;
        QTest::newRow("only empty texts first")
            << "UTF-8" << false
            << QList<QVariantList>{
                   {QString(u""_qs), QString(u""_qs)}, {QString(u""_qs), u"x"_qs}, {QString(), QString(u""_qs)}};
        QTest::newRow("named parameters") << "UTF-8" << true << QList<QVariantList>{{u"n"_qs, qlonglong(1)}};
        // A run with fewer values keeps the earlier value of the others, as the connection's
        // binding of a reset statement does.
        QTest::newRow("a row with fewer values after a text")
            << "UTF-8" << false
            << QList<QVariantList>{{qlonglong(1), u"kept"_qs}, {qlonglong(2)}, {qlonglong(3), u"new"_qs}};
        // The insert has two markers, so the third value has no place to go; both ways of binding
        // have to treat it alike and still store two rows.
        QTest::newRow("more values than markers")
            << "UTF-8" << false << QList<QVariantList>{{u"x"_qs, u"y"_qs, u"z"_qs}, {u"p"_qs, u"q"_qs}};
    }
    void RunsEachRowsInsertAsTheConnectionBindsIt()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, named);
        QFETCH(QList<QVariantList>, rows);
        const QString setup = QStringLiteral("pragma encoding = '%1'; create table t(a, b);").arg(encoding);
        auto db = OpenMemoryDatabase(setup);
        auto reference = OpenMemoryDatabase(setup);
        const QString sql = named ? QStringLiteral("insert into t(a, b) values(:p1, :p2)")
                                  : QStringLiteral("insert into t(a, b) values(?, ?)");
        {
            // Lives in a block with the reference handle, so both are gone before the tables are
            // read and the databases are destroyed.
            TSQLImportStatements statements(*db);
            // The reference: one compiled statement, reset and bound by the connection each row.
            std::unique_ptr<TSQLHandle> handle = reference->CreateSQLHandle(sql);
            reference->Prepare(handle.get());
            auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
            for (const QVariantList &row : rows) {
                const TParams params = ImportParams(row, named);
                statements.Execute(sql, params);
                // A statement that has been stepped has to be reset before SQLite accepts new
                // bindings. On the first row nothing has run yet and the reset changes nothing.
                sqliteHandle->Reset();
                reference->BindParams(handle.get(), &params);
                QCOMPARE(reference->SQLite3Driver()->sqlite3_step(sqliteHandle->Handle()), 101); // SQLITE_DONE
            }
        }
        QCOMPARE(StoredRows(*db), StoredRows(*reference));
        // Guards against two stores that agree because both lack rows.
        QCOMPARE(StoredRows(*db).size(), rows.size());
    }

    void RunsTheImportsRowsAsTheirParametersRun_data()
    {
        // The import's own statement runner takes the rows without parameters; what it stores,
        // and what fails, must be what the parameters of the same rows store and fail with when
        // the connection binds them.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        const QString plain = QStringLiteral("create table t(a, b, c)");
        // Declared types make SQLite convert what is bound, for example a whole number into a real
        // in column b. Running the same rows against both tables compares the values as bound and
        // as converted.
        const QString typed = QStringLiteral("create table t(a TEXT, b REAL, c INTEGER)");
        // Covers empty values with and without quotes, doubled quotes, a grouped float, a sign
        // with a leading zero, an exponent in a text column, a text in the float column and an
        // integer one past the 64-bit range.
        const QString kinds =
            QStringLiteral("a,b,c\r\nx,1.5,7\r\n,,\r\n\"\",-2,\"\"\r\n\"say \"\"hi\"\"\",\"1,234.5\",+08\r\n"
                           "1e3,abc,9223372036854775808\r\n");
        for (const QByteArray &encoding : {QByteArray("UTF-8"), QByteArray("UTF-16le")}) {
            QTest::newRow(("texts, numbers and NULLs, " + encoding).constData()) << encoding << plain << kinds;
            QTest::newRow(("declared types, " + encoding).constData()) << encoding << typed << kinds;
            QTest::newRow(("beyond Latin-1, " + encoding).constData())
                << encoding << plain
                << QStringLiteral("a,b,c\r\n\u9999\u00e9,2,\uE000\uFFFD\r\nabc\u20ac,3,\U0001F600 pair\r\n"
                                  "\U0001F600,4,5\r\ncaf\u00e9,5,na\u00efve \u007f\r\n");
        }
        QTest::newRow("blob literals, an empty one NULL")
            << QByteArray("UTF-8") << plain << QStringLiteral("a,b,c\r\nx'01ff',x'AB',x''\r\nX'00',1,x'0'\r\n");
        QTest::newRow("short and long rows")
            << QByteArray("UTF-8") << plain << QStringLiteral("a,b,c\r\n1\r\n1,2,3,4,5\r\n,\r\n1,2\r\n");
        QTest::newRow("a blank line and a malformed one")
            << QByteArray("UTF-8") << plain << QStringLiteral("a,b,c\r\n1,2,3\r\n\r\n4,5\"x,6\r\n7,8,9\r\n");
        // The second and fourth rows repeat a key and fail; the first and third are stored. The
        // third runs after a failure, so the runner has to recover its statement.
        QTest::newRow("rows that break a key")
            << QByteArray("UTF-8") << QStringLiteral("create table t(a primary key, b, c)")
            << QStringLiteral("a,b,c\r\n1,2,3\r\n1,5,6\r\n2,,\r\n2,1,1\r\n");
    }
    void RunsTheImportsRowsAsTheirParametersRun()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, table);
        QFETCH(QString, text);
        const QString setup = QStringLiteral("pragma encoding = '%1'; %2;").arg(QString::fromLatin1(encoding), table);
        // Each call starts from a fresh database, stream and importer, so the two runs share
        // nothing but the text and the setup.
        const auto import = [&](bool direct, QStringList &errors) {
            auto db = OpenMemoryDatabase(setup);
            TTextStream stream(text);
            TDLMemDataSet fields;
            fields.AddField(QStringLiteral("a"), TFieldType::ftWideString, 20);
            fields.AddField(QStringLiteral("b"), TFieldType::ftFloat);
            fields.AddField(QStringLiteral("c"), TFieldType::ftLargeint);
            TSQLImportStatements statements(*db);
            TTextImporter importer;
            // Failing rows have to end up in Errors and let the import go on; otherwise the first
            // one would raise and the comparison would end there.
            importer.SetIgnoreErrors(true);
            importer.SetOnSQLCallback(direct ? statements.Callback() : ConnectionRunner(*db));
            importer.SQLImport(&fields, stream.Buffer, QStringLiteral("t"), u',', u'.', TEncoding::UTF8(), true);
            errors = importer.Errors();
            QStringList rows;
            db->GetValues(QStringLiteral("select typeof(a) || ' ' || quote(a) || ' | ' || typeof(b) || ' ' || "
                                         "quote(b) || ' | ' || typeof(c) || ' ' || quote(c) from t order by rowid"),
                          rows);
            return rows;
        };
        QStringList directErrors;
        QStringList paramErrors;
        const QStringList params = import(false, paramErrors);
        const QStringList direct = import(true, directErrors);
        // Two empty results would compare as equal, so at least one row has to be stored.
        QVERIFY(!params.isEmpty());
        QCOMPARE(direct, params);
        QCOMPARE(directErrors, paramErrors);
    }

    void ReadsTheNumbersOfAFloatFieldExactly_data()
    {
        // Each text read for a Float field gives the double the standard library reads from it
        // (with a "." for the separator), short or long, with or without an exponent.
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        // Some texts are chosen for rounding: above 2^53 = 9007199254740992 doubles lie 2 apart,
        // so 9007199254740993.5 has to become 9007199254740994. The 1 followed by 310 zeros
        // exceeds the range of a double, and the parentheses in the last entry mean a negative
        // number.
        const QStringList texts = {"0.1",
                                   "0.30000000000000004",
                                   "-0.0",
                                   "+2.5",
                                   "45.52000000000000313",
                                   "7",
                                   "-123456789012345678901234567890.125",
                                   "9007199254740993.5",
                                   "1" + QString(298, u'0'),
                                   "0." + QString(296, u'0') + "1",
                                   "1" + QString(310, u'0'),
                                   "1e-5",
                                   "-2.5E+300",
                                   ".5",
                                   "3.",
                                   "(1.5)"};
        for (const QString &text : texts)
            QTest::newRow(qPrintable(QStringLiteral("point ") + text.left(40))) << QChar(u'.') << text;
        // With a comma as the separator the point takes over grouping, so 1.234,5 is 1234.5.
        for (const QString &text : {QStringLiteral("0,1"), QStringLiteral("-12,75"), QStringLiteral("1.234,5")})
            QTest::newRow(qPrintable(QStringLiteral("comma ") + text)) << QChar(u',') << text;
    }
    void ReadsTheNumbersOfAFloatFieldExactly()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, text);
        TTextStream stream(QStringLiteral("v;w\r\n\"%1\";x\r\n").arg(text));
        TDLMemDataSet fields;
        fields.AddField(QStringLiteral("v"), TFieldType::ftFloat);
        fields.AddField(QStringLiteral("w"), TFieldType::ftWideString, 10);
        QVariantList values;
        TTextImporter importer;
        importer.SetOnSQLCallback([&](const QString &, const TParams &params) { values.push_back(params[0].Value()); });
        importer.SQLImport(&fields, stream.Buffer, QStringLiteral("t"), u';', separator, TEncoding::UTF8(), true);
        QCOMPARE(values.size(), 1);
        QString plain = text;
        // The grouping points go first. In the other order the new decimal point would be removed
        // as well, and 1.234,5 would become 12345.
        if (separator == u',')
            plain.remove(u'.').replace(u',', u'.');
        const bool negative = plain.startsWith(u'(');
        if (negative)
            plain = plain.mid(1, plain.size() - 2);
        // std::from_chars accepts a leading minus but no plus.
        if (plain.startsWith(u'+'))
            plain.remove(0, 1);
        const QByteArray latin1 = plain.toLatin1();
        double expected = 0;
        const auto [last, error] = std::from_chars(latin1.constData(), latin1.constData() + latin1.size(), expected);
        // The reading has to take in the whole text. This also holds for a number out of range,
        // where from_chars still moves past the digits.
        QCOMPARE(last, latin1.constData() + latin1.size());
        expected = negative ? -expected : expected;
        if (error != std::errc()) {
            QCOMPARE(values.front(), QVariant(text)); // no double holds it: it stays a text
        } else {
            QCOMPARE(values.front().typeId(), QMetaType::Double);
            // Compared through Bits because QCOMPARE on doubles allows a small difference, while
            // this test asks for the exact number.
            QCOMPARE(Bits(values.front().toDouble()), Bits(expected));
        }
    }

    void BindsALoneSurrogateAsItsParameterDoes()
    {
        // Read from UTF-16, a lone surrogate reaches the runner, which leaves such a row to the
        // connection's binding.
        const QString text = QStringLiteral("a,b\r\nx") + QChar(0xD800) + QStringLiteral(",y\r\n") + QChar(0xDFFF) +
                             QStringLiteral("z,w\r\n");
        // utf16 gives the code units in the byte order of the machine, which is UTF-16LE on a
        // little-endian one. Going through UTF-8 would lose the lone surrogates, as UTF-8 cannot
        // express them.
        const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const auto import = [&](bool direct) {
            auto db = OpenMemoryDatabase(QStringLiteral("create table t(a, b)"));
            TTextStream stream(bytes);
            TSQLImportStatements statements(*db);
            TTextImporter importer;
            importer.SetOnSQLCallback(direct ? statements.Callback() : ConnectionRunner(*db));
            importer.SQLImport(nullptr, stream.Buffer, QStringLiteral("t"), u',', u'.', TEncoding::UTF16LE(), true);
            QStringList rows;
            // hex shows the stored bytes themselves, without a conversion back to QString that
            // could hide a difference.
            db->GetValues(QStringLiteral("select hex(a) || ' ' || hex(b) from t order by rowid"), rows);
            return rows;
        };
        const QStringList params = import(false);
        QCOMPARE(params.size(), 2);
        QCOMPARE(import(true), params);
    }

    void ReportsAFailingRowAndRunsTheNext()
    {
        auto db = OpenMemoryDatabase(QStringLiteral("create table t(a primary key, b);"));
        TSQLImportStatements statements(*db);
        const QString sql = QStringLiteral("insert into t(a, b) values(?, ?)");
        statements.Execute(sql, ImportParams({u"k"_qs, u"first"_qs}, false));
        const QString message = RaisedMessage([&] {
            statements.Execute(sql, ImportParams({u"k"_qs, u"again"_qs}, false));
        });
        QVERIFY2(message.contains(u"UNIQUE"), qPrintable(message));
        // The same insert has to run again after the failed one, with nothing of the refused row
        // left behind.
        statements.Execute(sql, ImportParams({u"m"_qs, u"second"_qs}, false));
        QCOMPARE(StoredRows(*db), (QStringList{"text 'k' | text 'first'", "text 'm' | text 'second'"}));
    }

    void ReportsAMalformedLineAndGoesOn()
    {
        TTextStream stream(QStringLiteral("a,b\r\n1,2\r\n3,4\r\n5,6\r\n7,x\"y\r\n9,10\r\n"));
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("a"), TFieldType::ftLargeint);
        dataSet.AddField(QStringLiteral("b"), TFieldType::ftWideString, 10);
        TTextImporter importer;
        QStringList progress;
        importer.SetOnProgress([&](TTextImporter *, const QString &msg, bool &) { progress.push_back(msg); });
        importer.LoadDataSet(dataSet, stream.Buffer, u',', u'.', TEncoding::UTF8(), true);
        QCOMPARE(importer.Errors(), QStringList{"Line 5: CSV parser error: unexpected double-quote character."});
        QCOMPARE(dataSet.RecordCount(), 4);
        QCOMPARE(progress, QStringList{"4 rows imported, 1 rows skipped"});
    }

    void SkipsOrRaisesARowThatCannotBeStored_data()
    {
        QTest::addColumn<bool>("ignoreErrors");
        QTest::newRow("ignoring errors") << true;
        QTest::newRow("raising") << false;
    }
    // Ignoring errors skips the bad row and stores the two others. Raising stops at it, with the
    // row before it already stored and left in place.
    void SkipsOrRaisesARowThatCannotBeStored()
    {
        QFETCH(bool, ignoreErrors);
        TTextStream stream(QStringLiteral("d\r\n2024-01-02\r\nnot a date\r\n2024-03-04\r\n"));
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("d"), TFieldType::ftDate);
        TTextImporter importer;
        importer.SetIgnoreErrors(ignoreErrors);
        if (ignoreErrors) {
            importer.LoadDataSet(dataSet, stream.Buffer, u',', u'.', TEncoding::UTF8(), true);
            QCOMPARE(importer.Errors(), QStringList{"Line 3: Invalid date/time value: not a date"});
            QCOMPARE(dataSet.RecordCount(), 2);
        } else {
            try {
                importer.LoadDataSet(dataSet, stream.Buffer, u',', u'.', TEncoding::UTF8(), true);
                QFAIL("no error");
            } catch (const ECustomException &e) {
                QCOMPARE(e.Message(), QStringLiteral("Line 3: Invalid date/time value: not a date"));
            }
            QCOMPARE(dataSet.RecordCount(), 1);
        }
        // Has to hold on both paths: after an exception, too, the data set may not be left with
        // its controls disabled.
        QVERIFY(!dataSet.ControlsDisabled());
    }

    void StopsWhenTheProgressHandlerCancels()
    {
        QString text = QStringLiteral("n\r\n");
        // Progress is first reported at 1024 rows, so the text needs more than that. The handler
        // cancels at once, and the other 3976 rows do not reach the data set.
        for (int i = 0; i < 5000; ++i)
            text += QString::number(i) + QStringLiteral("\r\n");
        TTextStream stream(text);
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("n"), TFieldType::ftLargeint);
        TTextImporter importer;
        QStringList progress;
        importer.SetOnProgress([&](TTextImporter *, const QString &msg, bool &canceled) {
            progress.push_back(msg);
            canceled = true;
        });
        importer.LoadDataSet(dataSet, stream.Buffer, u',', u'.', TEncoding::UTF8(), true);
        QCOMPARE(progress, QStringList{"1024 rows imported, 0 rows skipped"});
        QCOMPARE(dataSet.RecordCount(), 1024);
        QVERIFY(importer.Canceled());
        // A cancelled importer does nothing more.
        importer.LoadDataSet(dataSet, stream.Buffer, u',', u'.', TEncoding::UTF8(), true);
        QCOMPARE(dataSet.RecordCount(), 1024);
    }

    void RoundTripsWhatTheCSVWriterWrites_data()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("C locale") << false;
        QTest::newRow("de_DE") << true;
    }
    void RoundTripsWhatTheCSVWriterWrites()
    {
        QFETCH(bool, german);
        // Takes the default locale before the change; the guard below puts it back even when a
        // failed check returns early. Under de_DE a decimal comma must not slip into the file or
        // the reading.
        const QLocale oldDefault;
        if (german)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(oldDefault); });
        // The fixed seed gives the same rows in each run, so a failure can be repeated.
        QRandomGenerator random(42);
        const QString pieces[] = {QStringLiteral("ab"), QStringLiteral(","), QStringLiteral("\""), QStringLiteral("\r"),
                                  QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("x")};
        QList<QVariantList> rows;
        for (int i = 0; i < 200; ++i) {
            // The leading t keeps a text from looking like a number, an empty value or a blob
            // literal.
            QString text = QStringLiteral("t");
            for (int k = int(random.bounded(6)); k > 0; --k)
                text += pieces[random.bounded(7)];
            const int kind = int(random.bounded(10));
            // About one text in ten is NULL and one in ten empty, a difference the CSV file has to
            // carry.
            const QVariant textValue = kind == 0 ? QVariant() : kind == 1 ? QVariant(QString(u""_qs)) : QVariant(text);
            QByteArray blob(int(random.bounded(5)), '\0');
            for (char &c : blob)
                c = char(random.bounded(256));
            const double number = (random.generateDouble() - 0.5) * std::pow(10.0, int(random.bounded(40)) - 20);
            // The shift leaves 0 to 2^62 - 1, so after the subtraction the integers run from -2^60
            // to 3 * 2^60 - 1, with both signs and inside 64 bits.
            rows.push_back({textValue, qint64(random.generate64() >> 2) - (qint64(1) << 60),
                            i % 7 == 0 ? QVariant() : QVariant(number), i % 5 == 0 ? QVariant() : QVariant(blob)});
        }
        auto source = MakeDataSet({{QStringLiteral("T"), TFieldType::ftWideMemo},
                                   {QStringLiteral("I"), TFieldType::ftLargeint},
                                   {QStringLiteral("F"), TFieldType::ftFloat},
                                   {QStringLiteral("B"), TFieldType::ftBlob}},
                                  rows);
        TCSVExporter exporter;
        exporter.SetDataSet(source.get());
        exporter.SetDelimiter(u',');
        exporter.SetEncoding(TEncoding::UTF8());
        TTextStream stream(exporter.ExportToBytes());
        TDLMemDataSet target;
        // The target has no fields: they come from detection, which the type checks below confirm.
        // The decimal separator precedes the delimiter here, the reverse of SQLImport and
        // LoadDataSet.
        LoadTextToMemData(target, stream.Buffer, TEncoding::UTF8(), u'.', u',');
        QCOMPARE(target.RecordCount(), rows.size());
        QCOMPARE(target.FieldByName(QStringLiteral("I"))->DataType(), TFieldType::ftLargeint);
        QCOMPARE(target.FieldByName(QStringLiteral("F"))->DataType(), TFieldType::ftFloat);
        QCOMPARE(target.FieldByName(QStringLiteral("B"))->DataType(), TFieldType::ftBlob);
        target.First();
        for (const QVariantList &row : rows) {
            TField *t = target.FieldByName(QStringLiteral("T"));
            // NULL and the empty text have to come back as different things, so null and text are
            // checked separately.
            QCOMPARE(t->IsNull(), row.at(0).isNull());
            QCOMPARE(t->AsString(), row.at(0).toString());
            QCOMPARE(target.FieldByName(QStringLiteral("I"))->AsLargeInt(), row.at(1).toLongLong());
            TField *f = target.FieldByName(QStringLiteral("F"));
            QCOMPARE(f->IsNull(), row.at(2).isNull());
            if (!row.at(2).isNull())
                QCOMPARE(Bits(f->AsFloat()), Bits(row.at(2).toDouble()));
            TField *b = target.FieldByName(QStringLiteral("B"));
            QCOMPARE(b->IsNull(), row.at(3).isNull());
            QCOMPARE(b->AsBytes(), row.at(3).toByteArray());
            target.Next();
        }
    }

    void RoundTripsWhatTheTSVWriterWrites()
    {
        auto source = MakeDataSet(
            {{QStringLiteral("T"), TFieldType::ftWideString, 20}, {QStringLiteral("F"), TFieldType::ftFloat}},
            {{u"a,\"b\""_qs, 0.1 + 0.2}, {QVariant(), 1e300}, {QString(u""_qs), -2.5e-8}});
        TTSVExporter exporter;
        exporter.SetDataSet(source.get());
        exporter.SetEncoding(TEncoding::UTF8());
        TTextStream stream(exporter.ExportToBytes());
        TDLMemDataSet target;
        LoadTextToMemData(target, stream.Buffer, TEncoding::UTF8(), u'.', u'\t');
        QCOMPARE(target.RecordCount(), 3);
        // The TSV writer leaves NULL and an empty text both blank, so the two cannot be told apart
        // on reading; the test compares the text and not IsNull.
        const QStringList texts = {u"a,\"b\""_qs, QString(), QString()};
        const double numbers[] = {0.1 + 0.2, 1e300, -2.5e-8};
        target.First();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(target.FieldByName(QStringLiteral("T"))->AsString(), texts.at(i));
            QCOMPARE(Bits(target.FieldByName(QStringLiteral("F"))->AsFloat()), Bits(numbers[i]));
            target.Next();
        }
    }
};

QTEST_GUILESS_MAIN(TTextImporterTest)
#include "TTextImporterTest.moc"
