/*
 * Checks the JSON importer from finding the records in a document to writing them into a data set.
 * Loading analyses the text at once, so tables, columns and the row count can be read straight
 * afterwards. An import then follows a fixed order: CreateFields, open the data set, Import.
 * Elements that cannot be imported are noted in Errors by their one-based row number while the
 * remaining ones carry on. The last test does this inside a SQLite transaction, to show that a
 * cancelled import can be undone completely.
 */
#include "transfer/TJsonImporter.h"

#include "ImportTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLTable.h"
#include "foundation/TEncoding.h"
#include "platform/dataaccess/TField.h"
#include "platform/json/TJsonDocument.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Taking a QByteArray lets the tests pass string literals directly. An error raised while loading
// passes through to the caller, which RefusesFilesWithoutRows depends on.
void Load(TJsonImporter &importer, const QByteArray &text)
{
    LoadBytes(importer, text);
}

} // namespace

class TJsonImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a document and what the analysis must find in it: the tables on offer, the
    // selected one, the record count, the columns as name:type, and whether the columns were
    // declared by the document.
    void FindsTheRecordsOfEachShape_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("declared");
        QTest::newRow("root array") << QByteArray(R"([{"a":1},{"a":2.5,"b":null}])") << QStringList() << "" << 2
                                    << QStringList{"a:float", "b:text"} << false;
        // The declared list is filtered: the decimal column p and the entry without a name are
        // dropped, while a missing or unreadable size does not cost a column its place. The count
        // comes from "rows", not from "columns".
        QTest::newRow("exported document")
            << QByteArray(R"({"columns":[{"name":"id","type":"integer","size":0},
            {"name":"p","type":"decimal","size":0},{"name":"n","type":"text"},{"type":"text"},
            {"name":"when","type":"DateTime","size":"x"}],"rows":[{"id":1}]})")
            << QStringList() << "" << 1 << QStringList{"id:integer", "n:text", "when:DateTime"} << true;
        // Dropping the decimal leaves no declared column, so the columns are inferred from the
        // rows instead: 1.5 makes p a float, "x" makes q text, and the result no longer counts as
        // declared.
        QTest::newRow("only a declared decimal") << QByteArray(R"({"columns":[{"name":"p","type":"decimal","size":0}],
            "rows":[{"p":1.5},{"q":"x"}]})") << QStringList()
                                                 << "" << 2 << QStringList{"p:float", "q:text"} << false;
        // With several array members each is offered as a table and the first is selected, so the
        // count of 1 belongs to "a". The number n is passed over.
        QTest::newRow("two arrays") << QByteArray(R"({"a":[{"x":1}],"n":5,"b":[{"y":"s"},{"y":"t"}]})")
                                    << QStringList{"a", "b"} << "a" << 1 << QStringList{"x:integer"} << false;
        // A single array member is used directly, and the table list stays empty because there is
        // nothing to choose.
        QTest::newRow("one array member") << QByteArray(R"({"meta":1,"items":[{"x":true},{"x":false}]})")
                                          << QStringList() << "" << 2 << QStringList{"x:boolean"} << false;
        // The name "rows" counts only when it holds an array; here the search moves on to "list".
        QTest::newRow("rows that is no array") << QByteArray(R"({"rows":5,"list":[{"x":1}]})") << QStringList() << ""
                                               << 1 << QStringList{"x:integer"} << false;
        // Without an array directly below the root, the object itself is the one record; the array
        // nested inside o does not count. Names x and X share one column under the first spelling,
        // and 1 with 2.5 widens it to float.
        QTest::newRow("object without arrays") << QByteArray(R"({"x":1,"y":"s","X":2.5,"o":{"k":[]}})") << QStringList()
                                               << "" << 1 << QStringList{"x:float", "y:text", "o:text"} << false;
        // Elements that are no objects are included in the count but contribute no columns.
        QTest::newRow("elements that are no objects")
            << QByteArray(R"([true,{"x":1},3])") << QStringList() << "" << 3 << QStringList{"x:integer"} << false;
    }
    void FindsTheRecordsOfEachShape()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, tables);
        QFETCH(QString, selected);
        QFETCH(int, count);
        QFETCH(QStringList, columns);
        QFETCH(bool, declared);
        TJsonImporter importer;
        Load(importer, text);
        QCOMPARE(importer.Tables(), tables);
        QCOMPARE(importer.SelectedTable(), selected);
        QCOMPARE(importer.Count(), count);
        QCOMPARE(ColumnList(importer), columns);
        QCOMPARE(importer.DeclaredColumns(), declared);
        // The flag on each column must agree with the importer's own answer.
        for (const TQeltImportColumn &column : importer.Columns())
            QCOMPARE(column.Declared, declared);
    }

    // Two refusals are kept apart: text that does not parse, which includes an empty file and a
    // trailing comma, and valid JSON that holds no records.
    void RefusesFilesWithoutRows_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("malformed") << QByteArray(R"([{"a":1},])") << "The file does not contain JSON";
        QTest::newRow("empty file") << QByteArray() << "The file does not contain JSON";
        QTest::newRow("empty array") << QByteArray("[]") << "The file contains no rows to import";
        QTest::newRow("a number") << QByteArray("42") << "The file contains no rows to import";
        QTest::newRow("a string") << QByteArray(R"("rows")") << "The file contains no rows to import";
        // An empty "rows" array still decides the matter; the filled array beside it is not used
        // as a fallback.
        QTest::newRow("empty rows") << QByteArray(R"({"rows":[],"other":[{"a":1}]})")
                                    << "The file contains no rows to import";
    }
    void RefusesFilesWithoutRows()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TJsonImporter importer;
        QCOMPARE(RaisedMessage([&] { Load(importer, text); }), message);
        QCOMPARE(importer.Count(), 0);
    }

    // Each text is a comma-separated list of JSON values, and every value ends up in a record of
    // its own under the same column.
    void InfersKindsFromTheValues_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<TFieldType>("type");
        QTest::newRow("1 and 2.5") << QByteArray("1,2.5") << "float" << TFieldType::ftFloat;
        QTest::newRow("1 and a string") << QByteArray(R"(1,"x")") << "text" << TFieldType::ftWideMemo;
        // Ten billion does not fit 32 bits, but integer columns are ftLargeint, so it stays an
        // integer.
        QTest::newRow("10000000000") << QByteArray("10000000000") << "integer" << TFieldType::ftLargeint;
        // This number is above 9223372036854775807, the largest signed 64-bit value. It becomes
        // text, not float, which would lose digits.
        QTest::newRow("beyond 64 bits") << QByteArray("12345678901234567890") << "text" << TFieldType::ftWideMemo;
        // The exponent makes this a float although its value, 2000, is whole.
        QTest::newRow("2e3") << QByteArray("2e3") << "float" << TFieldType::ftFloat;
        QTest::newRow("null then true") << QByteArray("null,true") << "boolean" << TFieldType::ftBoolean;
        // A column that only ever holds null is still created, as text.
        QTest::newRow("only null") << QByteArray("null") << "text" << TFieldType::ftWideMemo;
        // Booleans and numbers have no common kind, so mixing them falls back to text.
        QTest::newRow("true then 1") << QByteArray("true,1") << "text" << TFieldType::ftWideMemo;
        QTest::newRow("an object") << QByteArray(R"({"a":1})") << "text" << TFieldType::ftWideMemo;
        QTest::newRow("an array and a number") << QByteArray("[1],2") << "text" << TFieldType::ftWideMemo;
    }
    void InfersKindsFromTheValues()
    {
        QFETCH(QByteArray, values);
        QFETCH(QString, typeName);
        QFETCH(TFieldType, type);
        // One record per value, the column spelt in changing case, a record without it between.
        QByteArray text = "[{}";
        int i = 0;
        // The brackets turn the list into one JSON array, so the parser splits it and commas
        // inside objects or arrays do no harm.
        const auto document = TJsonDocument::Parse(QByteArrayView("[" + values + "]"));
        QVERIFY(document);
        // For "1,2.5" the finished text is [{},{"v":1},{"V":2.5}]. The leading empty record shows
        // that a missing member does not influence the kind.
        for (qsizetype v = 0; v < document->Root().Size(); ++v, ++i)
            text += QByteArray(i % 2 ? ",{\"V\":" : ",{\"v\":") + document->Root().At(v).CompactText().c_str() + "}";
        text += "]";
        TJsonImporter importer;
        Load(importer, text);
        // A single column proves that v and V were merged; its name is the spelling met first.
        QCOMPARE(importer.Columns().size(), size_t(1));
        const TQeltImportColumn &column = importer.Columns().front();
        QCOMPARE(column.Name, QStringLiteral("v"));
        QCOMPARE(column.TypeName, typeName);
        QCOMPARE(column.DataType, type);
        QCOMPARE(column.Size, 0);
    }

    // Switching tables analyses the document again, so count and columns follow the selection in
    // both directions.
    void OffersArrayMembersAsTablesIgnoringCase()
    {
        TJsonImporter importer;
        Load(importer, R"({"a":[{"x":1}],"b":[{"y":"s"},{"y":"t"},7]})");
        QCOMPARE(importer.Tables(), (QStringList{"a", "b"}));
        importer.SelectTable(QStringLiteral("B"));
        // The name reported is the one in the document, not the spelling passed in.
        QCOMPARE(importer.SelectedTable(), QStringLiteral("b"));
        // The bare 7 is included in the count and only turns into an error during Import.
        QCOMPARE(importer.Count(), 3);
        QCOMPARE(ColumnList(importer), QStringList{"y:text"});
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QCOMPARE(Rows(dataSet), (QStringList{"s", "t"}));
        QCOMPARE(importer.Errors(), QStringList{"Row 3 is not an object and was skipped"});
        importer.SelectTable(QStringLiteral("A"));
        QCOMPARE(importer.SelectedTable(), QStringLiteral("a"));
        QCOMPARE(importer.Count(), 1);
    }

    // The total given to the progress handler is 3, skipped elements included, but only row 2, the
    // one real record, is reported.
    void SkipsElementsThatAreNoObjects()
    {
        TJsonImporter importer;
        Load(importer, "[true, {\"x\":1}, 3]");
        QCOMPARE(importer.Count(), 3);
        QList<std::pair<int, int>> progress;
        importer.SetOnProgress([&](TQeltDataImporter *, qint32 row, qint32 total, bool &) {
            progress.append({row, total});
        });
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QCOMPARE(Rows(dataSet), QStringList{"1"});
        QCOMPARE(importer.Errors(),
                 (QStringList{"Row 1 is not an object and was skipped", "Row 3 is not an object and was skipped"}));
        QCOMPARE(progress, (QList<std::pair<int, int>>{{2, 3}}));
    }

    void ImportsTheSingleObjectAsOneRecord()
    {
        TJsonImporter importer;
        Load(importer, R"({"name":"Ann","age":41,"tags":{"a":[1,"é"]},"name":"dup"})");
        QCOMPARE(importer.Count(), 1);
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        // The first of duplicate keys wins; objects become their compact text.
        QCOMPARE(Rows(dataSet), QStringList{R"(Ann|41|{"a":[1,"\u00e9"]})"});
        QVERIFY(importer.Errors().isEmpty());
    }

    void ReadsFilesInTheirEncoding()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("people.json"));
        const QString text = QString::fromUtf8(R"([{"name":"Jürgen €"},{"name":"Zoë"}])");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The preamble is the byte order mark, from which the loader has to recognise UTF-16. The
        // euro sign lies outside Latin-1, so a wrong decoding would show in the result.
        file.write(TEncoding::UTF16LE().Preamble() + TEncoding::UTF16LE().Encode(text));
        // Closing flushes the buffered bytes; the importer opens the file by name and would
        // otherwise risk reading it incomplete.
        file.close();
        TJsonImporter importer;
        importer.LoadFromFile(fileName);
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QCOMPARE(Rows(dataSet), (QStringList{QString::fromUtf8("Jürgen €"), QString::fromUtf8("Zoë")}));
        // Only the start of the message is compared, so the test does not depend on what follows
        // it.
        QCOMPARE(RaisedMessage([&] {
                     importer.LoadFromFile(folder.filePath(QStringLiteral("missing.json")));
                 }).startsWith(QStringLiteral("Cannot open file")),
                 true);
    }

    void ResetForgetsTheFile()
    {
        TJsonImporter importer;
        Load(importer, R"({"a":[{"x":1}],"b":[{"y":2}]})");
        // Cancelling at the first report sets the flag that Reset must clear later on.
        importer.SetOnProgress([](TQeltDataImporter *, qint32, qint32, bool &cancel) { cancel = true; });
        TDLMemDataSet dataSet;
        importer.CreateFields(dataSet);
        dataSet.Open();
        importer.Import(dataSet);
        QVERIFY(importer.Canceled());
        importer.Reset();
        QCOMPARE(importer.Count(), 0);
        QVERIFY(importer.Tables().isEmpty());
        QVERIFY(importer.SelectedTable().isEmpty());
        QVERIFY(importer.Columns().empty());
        QVERIFY(!importer.DeclaredColumns());
        QVERIFY(!importer.Canceled());
        // After Reset no document is held, so a new analysis fails with the same message as an
        // unreadable file.
        QCOMPARE(RaisedMessage([&] { importer.Analyze(); }), QStringLiteral("The file does not contain JSON"));
    }

    void ImportsIntoATableReportingBadRecords()
    {
        QTemporaryDir folder;
        auto db = OpenDatabase(folder.filePath(QStringLiteral("target.db")));
        // Record 2 has no born and imports as null. Record 3 has a date that is not in
        // year-month-day form and is the one expected error.
        const QByteArray text = R"({"columns":[{"name":"id","type":"integer","size":0},
            {"name":"name","type":"text","size":0},{"name":"born","type":"date","size":0}],
            "rows":[{"id":1,"name":"a","born":"2001-02-03"},{"id":2,"name":"b"},
                    {"id":3,"name":"c","born":"03.02.2001"},{"id":4,"name":"d","born":"2004-05-06"},
                    {"id":5,"name":"e","born":"2005-06-07"}]})";
        // Imports the same document into a new table, cancelling at row cancelAt. Rows start at 1,
        // so 0 never matches and the import runs to its end. A failing check in here leaves only
        // this lambda, not the test.
        const auto run = [&](const QString &tableName, int cancelAt) {
            TJsonImporter importer;
            Load(importer, text);
            QVERIFY(importer.DeclaredColumns());
            QStringList events;
            importer.SetOnProgress([&](TQeltDataImporter *, qint32 row, qint32 total, bool &cancel) {
                events << QStringLiteral("%1/%2").arg(row).arg(total);
                cancel = row == cancelAt;
            });
            TDLTable table;
            table.SetDatabase(db.get());
            // The transaction starts before CreateFields makes the table, so a rollback removes
            // the table as well as its rows.
            db->BeginTransaction();
            table.SetTableName(tableName);
            importer.CreateFields(table);
            // As the import wizard does: close, drop the fields, open on the new table.
            table.Close();
            table.ClearFields();
            table.Open();
            importer.Import(table);
            table.Close();
            if (importer.Canceled())
                db->Rollback();
            else
                db->Commit();
            // Holds for both runs: cancelling at row 3 still leaves the error of that same row
            // recorded.
            QCOMPARE(importer.Errors(), QStringList{"Row 3: Invalid date/time value: 03.02.2001"});
            // The failing row is reported too: a full run gives 5 events, one cancelled at row 3
            // gives 3.
            QCOMPARE(events.size(), cancelAt > 0 ? cancelAt : 5);
        };
        run(QStringLiteral("people"), 0);
        // In SQL, joining text with null gives null, so coalesce puts '-' for the missing date;
        // otherwise record 2 would vanish from the list. Record 3 is absent because it was
        // refused.
        QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(id || ':' || name || ':' || "
                                                   "coalesce(born, '-'), ' ') from people")),
                 QStringLiteral("1:a:2001-02-03 2:b:- 4:d:2004-05-06 5:e:2005-06-07"));
        run(QStringLiteral("stopped"), 3);
        // SQLite undoes table creation on rollback, so not even an empty table may remain.
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from sqlite_master where name = 'stopped'")),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TJsonImporterTest)
#include "TJsonImporterTest.moc"
