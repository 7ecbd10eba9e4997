/*
 * Checks the compare report from the JSON object that is built out of a comparison to the HTML,
 * Markdown and JSON texts rendered from it. Named fixtures run SQL scripts into two database
 * files, or set verdicts by hand, and turn the result into one report object. FixtureJson() keeps
 * that object for the whole run, so tests that use the same name share it and must not change it.
 * Tool name, time, aliases and file names are fixed, because the renderings are compared byte for
 * byte with golden files. The other tests look up single JSON values or search the texts for
 * fragments. A new fixture belongs in the map in Fixtures(), which also puts it through the key
 * order test.
 */
#include "compare/CompareReport.h"

#include "DataCompareTestSupport.h"
#include "SchemaCompareTestSupport.h"
#include "compare/TDataComparer.h"
#include "sql/SQLQuoting.h"
#include "support/TTestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using TJson = TCompareReportJson;

// Stands in the report's "tool" field. A changed text here alters the golden files and the "tool"
// row of JsonHoldsWhatWasFound.
const QString FixedTool = QStringLiteral("Tallowin 6.0.0");

// A constant in place of the clock, since the report prints its time of creation. Hour, minute and
// second are single digits, so the expected "09:05:07" also proves the zero padding.
QDateTime FixedNow()
{
    return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));
}

/// A comparison of two database files made as the compare window makes it: the schema models
/// compared, then, with data, the rows of every table, whose results become the objects' row
/// verdicts and notes.
struct TReportFixture
{
    // Members are destroyed in reverse order, so the comparer and both models are gone before
    // Files, which handed out the file names they were made with. Keep Files first.
    TDatabaseFiles Files;
    std::unique_ptr<TModelOnFile> Left;
    std::unique_ptr<TModelOnFile> Right;
    TComparison Comparison;
    // Null when no rows were compared. Json() then passes a null comparer and a row limit of 0,
    // which is how the report comes to say that data was not compared.
    std::unique_ptr<TDataComparer> Comparer;

    // Returns the report by value, so the result can outlive the fixture and its database files.
    // FixtureJson() relies on that.
    TJson Json() const
    {
        return BuildCompareReportJson(Comparison, Comparer.get(), FixedTool,
                                      Comparer ? Comparer->MaxListedPerTable() : 0, FixedNow());
    }
};

/// The row verdicts of a data comparison added to the compared tables, and each table's reason
/// to the object's note.
void ApplyRowVerdicts(const TDataComparer &comparer, TComparison &comparison)
{
    for (const auto &table : comparer.Tables()) {
        // The schema model keeps a name that is no plain identifier quoted; the comparer does not.
        const auto found =
            std::find_if(comparison.Objects().begin(), comparison.Objects().end(),
                         [&table](const auto &object) { return SameIdentifier(object->LeftName(), table->TableName); });
        // A table without an object of that name is passed over, and its verdict appears on no
        // object.
        if (found == comparison.Objects().end())
            continue;
        TComparedObject *object = found->get();
        // A skipped table gets no row counts and no data verdict; the object keeps the verdict it
        // had. Only the unreadable flag is carried over, which is false when the table was skipped
        // for another reason.
        if (table->Skipped) {
            object->SetRowsUnreadable(table->Unreadable);
        } else {
            object->SetOnlyInLeftRows(table->OnlyInLeft);
            object->SetOnlyInRightRows(table->OnlyInRight);
            object->SetDifferentRows(table->Different);
            // One differing row of any sort is enough for cvDiffers, while a total of 0 means that
            // the rows agree.
            object->SetData(table->Total() > 0 ? TCompareVerdict::cvDiffers : TCompareVerdict::cvSame);
        }
        // The reason is handled outside the branch above, so a table that was compared and still
        // has a reason gets its note as well.
        if (table->SkipReason.isEmpty())
            continue;
        // An existing note is kept and the reason is added after a space: "A." and "B." become "A.
        // B.". A reason that the note already contains is not added twice.
        if (object->Note().isEmpty())
            object->SetNote(table->SkipReason);
        else if (!object->Note().contains(table->SkipReason))
            object->SetNote(object->Note() + u' ' + table->SkipReason);
    }
}

// Replaces whatever names the sides had with fixed ones. The real database files have names that
// depend on the run, and these would make each rendering differ from its golden file.
void SetSides(TComparison &comparison)
{
    comparison.Left().Alias = QStringLiteral("shop");
    comparison.Left().FileName = QStringLiteral("/data/shop.db");
    comparison.Right().Alias = QStringLiteral("shop_copy");
    comparison.Right().FileName = QStringLiteral("/data/shop-copy.db");
}

// Builds both databases from their scripts, compares the schemas and, if asked, the rows. The
// steps depend on each other: the comparer reads the files that the models' scripts have filled,
// and the row verdicts need the objects that CompareDatabases() puts into the comparison.
std::unique_ptr<TReportFixture> CompareFiles(const QString &leftSQL, const QString &rightSQL, bool withData,
                                             int rowLimit = 1000)
{
    auto fixture = std::make_unique<TReportFixture>();
    const QString leftFile = fixture->Files.NewFile();
    const QString rightFile = fixture->Files.NewFile();
    fixture->Left = std::make_unique<TModelOnFile>(leftFile, leftSQL);
    fixture->Right = std::make_unique<TModelOnFile>(rightFile, rightSQL);
    CompareDatabases(*fixture->Left->Model, *fixture->Right->Model, fixture->Comparison);
    // Marked by hand here, as the fixture calls the comparison directly. StateFixture() leaves
    // this flag alone.
    fixture->Comparison.SetCompared(true);
    SetSides(fixture->Comparison);
    if (withData) {
        // The two empty byte arrays go with the left and the right file; the fixtures' databases
        // are created without any key.
        fixture->Comparer = std::make_unique<TDataComparer>(leftFile, rightFile, QByteArray(), QByteArray());
        // The limit has to be in place before Compare() collects the rows. It restricts the
        // listing only: with a limit of 2 and five changed rows the report still counts 5.
        fixture->Comparer->SetMaxListedPerTable(rowLimit);
        fixture->Comparer->Compare();
        ApplyRowVerdicts(*fixture->Comparer, fixture->Comparison);
    }
    return fixture;
}

// --- the three golden fixtures ---

QString ShopSchema()
{
    // Holds a table with an index, a reference between tables, a view, a trigger and a NULL value,
    // so that the identical report covers more than plain tables.
    return QStringLiteral("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT);\n"
                          "CREATE INDEX customers_name ON customers(name);\n"
                          "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id),"
                          " total REAL);\n"
                          "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100;\n"
                          "CREATE TRIGGER orders_check BEFORE INSERT ON orders BEGIN SELECT 1; END;\n"
                          "INSERT INTO customers VALUES (1, 'Ann', 'ann@example.org'), (2, 'Bo', NULL);\n"
                          "INSERT INTO orders VALUES (1, 1, 120.5), (2, 2, 30);\n");
}

// Runs the same script on both sides and compares the rows too, so each object has to come out as
// identical. The renderings then end in "No differences." and have no detail section.
std::unique_ptr<TReportFixture> IdenticalFixture()
{
    return CompareFiles(ShopSchema(), ShopSchema(), true);
}

// Covers each kind of structural change without comparing rows. In customers, name loses NOT NULL,
// email gives way to phone and the index changes; the view's bound moves from 100 to 500; archive
// exists only on the left and orders_log only on the right. The table orders is the single
// identical object.
std::unique_ptr<TReportFixture> StructureFixture()
{
    return CompareFiles(
        QStringLiteral("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT);\n"
                       "CREATE INDEX customers_name ON customers(name);\n"
                       "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER, total REAL);\n"
                       "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100;\n"
                       "CREATE TABLE archive(id INTEGER PRIMARY KEY, note TEXT);\n"),
        QStringLiteral("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, phone TEXT);\n"
                       "CREATE INDEX customers_phone ON customers(phone);\n"
                       "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER, total REAL);\n"
                       "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 500;\n"
                       "CREATE TRIGGER orders_log AFTER INSERT ON orders BEGIN SELECT 1; END;\n"),
        false);
}

/// 2,500 characters: "ab" repeated.
const char *const LongText = "replace(hex(zeroblob(1250)), '00', 'ab')";

std::unique_ptr<TReportFixture> DataFixture()
{
    // Both sides share this definition, so items differs in its rows alone. Row 1 agrees, rows 2,
    // 3 and 4 each differ in one column, row 5 is left only and row 6 right only. The tests reach
    // these rows by index, so an added row or table shifts their JSON pointers.
    const QString items =
        QStringLiteral("CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, price REAL, photo BLOB, notes TEXT);\n");
    // The other tables cover one case each. "a<b" needs quoting and escaping, and its row 2 is
    // left only. The table tags has no primary key, shares 'red' and differs in 'blue' and
    // 'green'. The table loose has column a on one side and b on the other, so it is skipped.
    // LongText goes in for %1 as an unquoted SQL expression, which SQLite evaluates while
    // inserting.
    return CompareFiles(
        items + QStringLiteral("INSERT INTO items VALUES (1, 'pen', 1.5, NULL, NULL), (2, 'ink', 2, X'0102', NULL),"
                               " (3, 'pad', 3.25, NULL, 'a|b' || char(13, 10) || 'c'), (4, 'cap', NULL, NULL, NULL),"
                               " (5, 'scroll', 1, NULL, %1);\n"
                               "CREATE TABLE \"a<b\"(id INTEGER PRIMARY KEY, v TEXT);\n"
                               "INSERT INTO \"a<b\" VALUES (1, 'x'), (2, 'y');\n"
                               "CREATE TABLE tags(tag TEXT);\n"
                               "INSERT INTO tags VALUES ('red'), ('blue');\n"
                               "CREATE TABLE loose(a);\n"
                               "INSERT INTO loose VALUES (1);\n")
                    .arg(QLatin1String(LongText)),
        items + QStringLiteral("INSERT INTO items VALUES (1, 'pen', 1.5, NULL, NULL), (2, 'ink', 2, X'010203', NULL),"
                               " (3, 'pad', 3.25, NULL, 'a b'), (4, 'cap', 7, NULL, NULL), (6, 'new', 9, NULL, NULL);\n"
                               "CREATE TABLE \"a<b\"(id INTEGER PRIMARY KEY, v TEXT);\n"
                               "INSERT INTO \"a<b\" VALUES (1, 'x');\n"
                               "CREATE TABLE tags(tag TEXT);\n"
                               "INSERT INTO tags VALUES ('red'), ('green');\n"
                               "CREATE TABLE loose(b);\n"
                               "INSERT INTO loose VALUES (1);\n"),
        true);
}

// --- smaller fixtures for single behaviours ---

/// One table "t" on both sides of hand-set verdicts, without any rows compared.
std::unique_ptr<TReportFixture> StateFixture(TComparePresence presence, TCompareVerdict structure, TCompareVerdict data,
                                             bool unreadable)
{
    // No comparer is created, so the report says that data was not compared and has a row limit of
    // 0, whatever the data verdict passed in.
    auto fixture = std::make_unique<TReportFixture>();
    SetSides(fixture->Comparison);
    // The side that lacks the object gets an empty name. For a right-only table the label "t" in
    // the report must therefore come from the right name.
    TComparedObject &object = fixture->Comparison.Add(
        TCompareObjectKind::cokTable, presence == TComparePresence::cpRightOnly ? QString() : QStringLiteral("t"),
        presence == TComparePresence::cpLeftOnly ? QString() : QStringLiteral("t"));
    object.SetPresence(presence);
    object.SetStructure(structure);
    object.SetData(data);
    object.SetRowsUnreadable(unreadable);
    return fixture;
}

// All five rows share their keys and differ in v, while the limit is 2. The report then has
// "changed" 5, "listed" 2 and "truncated" true.
std::unique_ptr<TReportFixture> TruncatedFixture()
{
    // The column v has no declared type; the values are integers on both sides, such as 1 against
    // 10 for the first row.
    const QString table = QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v);\n");
    return CompareFiles(table + "INSERT INTO t VALUES (1, 1), (2, 2), (3, 3), (4, 4), (5, 5);",
                        table + "INSERT INTO t VALUES (1, 10), (2, 20), (3, 30), (4, 40), (5, 50);", true, 2);
}

/// The comparer's table is "items"; the object was added under "ITEMS".
std::unique_ptr<TReportFixture> CaseFixture()
{
    // The rows are compared first and the objects are replaced afterwards. The comparer thus still
    // knows "items" with one left-only row, and only the report's own lookup can connect it with
    // the new object.
    auto fixture = CompareFiles(QStringLiteral("CREATE TABLE items(id INTEGER PRIMARY KEY, v);"
                                               "INSERT INTO items VALUES (1, 'a');"),
                                QStringLiteral("CREATE TABLE items(id INTEGER PRIMARY KEY, v);"), true);
    // Clearing also drops the row verdicts that ApplyRowVerdicts() had set. The new object has
    // none, so the expected "leftOnly" of 1 has to come from the comparer.
    fixture->Comparison.Clear();
    fixture->Comparison.Add(TCompareObjectKind::cokTable, QStringLiteral("ITEMS"), QStringLiteral("ITEMS"));
    return fixture;
}

/// A left-only row whose text has a surrogate pair at units 1000 and 1001 (indexes 999, 1000).
std::unique_ptr<TReportFixture> SurrogateFixture()
{
    // SQLite makes 1000 characters of repeated "ab", and substr() keeps 999 of them. char(128512)
    // lies above U+FFFF and takes two UTF-16 units, and "tail" adds four: 999 + 2 + 4 = 1005
    // units. Changing the 999 moves the pair away from the limit of 1000 and the test would no
    // longer prove anything.
    const QString table = QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);\n");
    return CompareFiles(table + QStringLiteral("INSERT INTO t VALUES (1, substr(replace(hex(zeroblob(500)), '00', "
                                               "'ab'), 1, 999) || char(128512) || 'tail');"),
                        table, true);
}

// Takes an object that would count as identical and marks the whole comparison as cancelled, so
// the notice cannot stem from a difference.
std::unique_ptr<TReportFixture> CancelledFixture()
{
    auto fixture =
        StateFixture(TComparePresence::cpBoth, TCompareVerdict::cvSame, TCompareVerdict::cvNotCompared, false);
    fixture->Comparison.SetCancelled(true);
    return fixture;
}

/// An object whose rows could not be read and which has no verdict.
std::unique_ptr<TReportFixture> UnreadableFixture()
{
    return StateFixture(TComparePresence::cpBoth, TCompareVerdict::cvNotCompared, TCompareVerdict::cvNotCompared, true);
}

using TFixtureMaker = std::function<std::unique_ptr<TReportFixture>()>;

// Holds the functions that make the fixtures, not the fixtures, so listing the names creates no
// database. The map is sorted by name, which is also the order of the rows in
// JsonParsesBackInTheDocumentedOrder.
const std::map<QString, TFixtureMaker> &Fixtures()
{
    static const std::map<QString, TFixtureMaker> fixtures{
        {QStringLiteral("identical"), IdenticalFixture}, {QStringLiteral("structure"), StructureFixture},
        {QStringLiteral("data"), DataFixture},           {QStringLiteral("truncated"), TruncatedFixture},
        {QStringLiteral("case"), CaseFixture},           {QStringLiteral("surrogate"), SurrogateFixture},
        {QStringLiteral("cancelled"), CancelledFixture}, {QStringLiteral("unreadable"), UnreadableFixture},
    };
    return fixtures;
}

std::unique_ptr<TReportFixture> MakeFixture(const QString &name)
{
    const auto found = Fixtures().find(name);
    // A misspelt name ends the program through qFatal(), so the end iterator is never dereferenced
    // below.
    if (found == Fixtures().end())
        qFatal("no fixture %s", qPrintable(name));
    return found->second();
}

/// The report object of a named fixture, built once per test run.
const TJson &FixtureJson(const QString &name)
{
    // A std::map leaves its elements in place when others are inserted. References handed out
    // earlier therefore stay valid for the rest of the run.
    static std::map<QString, TJson> built;
    const auto found = built.find(name);
    if (found != built.end())
        return found->second;
    // The fixture is a temporary that is destroyed, with its files, at the end of this statement;
    // only the report object remains in the cache.
    return built.emplace(name, MakeFixture(name)->Json()).first->second;
}

// The format names double as the extensions of the golden files. Any name other than "json" and
// "md" is rendered as HTML, so a misspelt format would not be reported here.
QString Render(const TJson &json, const QString &format)
{
    if (format == QLatin1String("json"))
        return RenderCompareReport(json, TCompareReportFormat::crfJson);
    if (format == QLatin1String("md"))
        return RenderCompareReport(json, TCompareReportFormat::crfMarkdown);
    return RenderCompareReport(json, TCompareReportFormat::crfHtml);
}

/// The value at a JSON pointer, written compactly; "(absent)" when there is none.
QString ValueAt(const TJson &json, const QString &pointer)
{
    // A path such as "/objects/1/note" steps through objects by key and through arrays by an index
    // that starts at 0.
    const TJson::json_pointer path(pointer.toStdString());
    // Asked first because at() throws for a path that does not exist. It also keeps a missing key,
    // "(absent)", apart from a key whose value is null, "null".
    if (!json.contains(path))
        return QStringLiteral("(absent)");
    // Strings keep their quotes in the compact form, so the tests expect "\"Tallowin 6.0.0\"" but
    // a bare true or 1000.
    return QString::fromStdString(json.at(path).dump());
}

// The documented key order of each kind of object in the report.
const std::vector<std::string> RootKeys{
    "report",           "schema",          "tool",      "generated", "left",   "right", "dataCompared",
    "rowLimitPerTable", "valueLimitChars", "cancelled", "summary",   "objects"};
// The same for both sides. The "object" entry is null when whole databases are compared.
const std::vector<std::string> SideKeys{"alias", "file", "object"};
const std::vector<std::string> SummaryKeys{"objects", "differing", "identical", "notCompared", "unreadable"};
// All of these are required except "rowDifferences", which is left out altogether when there are
// no compared rows for the object.
const std::vector<std::string> ObjectKeys{"name",          "leftName", "rightName",      "kind", "presence",
                                          "structure",     "data",     "rowsUnreadable", "note", "structureDifferences",
                                          "rowDifferences"};
const std::vector<std::string> DifferenceKeys{"change", "category", "name", "left", "right"};
// No key is optional here, so a skipped table such as loose has to carry its counts and its rows
// entry as well.
const std::vector<std::string> TableKeys{"skipped",   "skipReason", "unreadable", "hasKey",    "leftOnly",
                                         "rightOnly", "changed",    "listed",     "truncated", "rows"};
const std::vector<std::string> RowKeys{"where", "key", "predicate", "columns"};
const std::vector<std::string> ColumnKeys{"name", "left", "right"};
// The list fixes the order only. A blob, for example, has just "kind" and "bytes", and NULL has
// just "kind".
const std::vector<std::string> ValueKeys{"kind", "bytes", "text", "truncated", "length"};

/// The object's keys, in their order, are a subsequence of the documented keys; the keys the
/// documentation does not mark optional are all there.
void VerifyKeyOrder(const TJson &object, const std::vector<std::string> &documented, const std::string &where,
                    const std::vector<std::string> &optional = {})
{
    // The QVERIFY2 macros return from this function alone, and the caller goes on. A test that
    // uses it has to ask QTest::currentTestFailed() afterwards.
    QVERIFY2(object.is_object(), where.c_str());
    // This index only moves forward. With documented keys change, category, name and an object
    // holding change, name, it skips category, and the loop at the end reports that key. For name,
    // change it has already passed change, runs to the end of the list and fails. An unknown key
    // fails in the same way.
    size_t next = 0;
    std::vector<std::string> seen;
    for (const auto &[key, value] : object.items()) {
        while (next < documented.size() && documented[next] != key)
            ++next;
        QVERIFY2(next < documented.size(), (where + ": key out of order or unknown: " + key).c_str());
        seen.push_back(key);
        ++next;
    }
    // The first loop cannot notice a key that was skipped, so each documented key that is not
    // optional is looked up among those seen.
    for (const std::string &key : documented)
        if (std::find(optional.begin(), optional.end(), key) == optional.end())
            QVERIFY2(std::find(seen.begin(), seen.end(), key) != seen.end(), (where + ": missing " + key).c_str());
}

void VerifyValue(const TJson &value, const std::string &where)
{
    // JSON null means that the row has no such side, as in a left-only row. A NULL stored in the
    // database is an object with the kind "null" and goes through the checks below.
    if (value.is_null())
        return;
    // The list is passed as the optional keys too, so only order and unknown keys are checked;
    // "kind" is then required separately.
    VerifyKeyOrder(value, ValueKeys, where, ValueKeys);
    QVERIFY2(value.contains("kind"), where.c_str());
}

// Walks down the report from the root to the single values, with the key list that belongs to each
// level. A failed check does not stop the walk, since each helper returns only from itself.
void VerifyReportKeyOrder(const TJson &report)
{
    VerifyKeyOrder(report, RootKeys, "root");
    VerifyKeyOrder(report["left"], SideKeys, "left");
    VerifyKeyOrder(report["right"], SideKeys, "right");
    VerifyKeyOrder(report["summary"], SummaryKeys, "summary");
    for (const TJson &object : report["objects"]) {
        VerifyKeyOrder(object, ObjectKeys, "object", {"rowDifferences"});
        for (const TJson &difference : object["structureDifferences"])
            VerifyKeyOrder(difference, DifferenceKeys, "difference");
        // Objects without compared rows end here, for example all those of the structure fixture.
        if (!object.contains("rowDifferences"))
            continue;
        const TJson &table = object["rowDifferences"];
        VerifyKeyOrder(table, TableKeys, "table");
        for (const TJson &row : table["rows"]) {
            VerifyKeyOrder(row, RowKeys, "row");
            for (const TJson &column : row["columns"]) {
                VerifyKeyOrder(column, ColumnKeys, "column");
                VerifyValue(column["left"], "left value");
                VerifyValue(column["right"], "right value");
            }
        }
    }
}

QString GoldenPath(const QString &fixture, const QString &format)
{
    // Gives, for instance, "compare/data/report-data.md" below the test sources. The call to arg()
    // binds to the literal alone, so a percent sign in the source directory is not taken for a
    // placeholder.
    return TestSourceDir() + QStringLiteral("/compare/data/report-%1.%2").arg(fixture, format);
}

} // namespace

class CompareReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the first test function, so it takes effect before a
    // fixture opens a database.
    void initTestCase() { UseProcessDriver(); }

    void FormatFollowsTheExtension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("format");
        // The enum values are stored in the table as int and compared as int in the test, so the
        // column needs no metatype for the enum.
        const int html = int(TCompareReportFormat::crfHtml);
        const int markdown = int(TCompareReportFormat::crfMarkdown);
        const int json = int(TCompareReportFormat::crfJson);
        // The values of a row must follow the order and the types of the columns above. Qt Test
        // turns plain literals into QString.
        QTest::newRow(".md") << "/tmp/report.md" << markdown;
        QTest::newRow(".MD") << "C:/Reports/REPORT.MD" << markdown;
        QTest::newRow(".markdown") << "report.markdown" << markdown;
        QTest::newRow(".json") << "report.json" << json;
        QTest::newRow(".JSON") << "report.JSON" << json;
        QTest::newRow(".html") << "report.html" << html;
        QTest::newRow(".htm") << "report.htm" << html;
        // An extension that is not known falls back to HTML, and so does a name without any.
        QTest::newRow(".txt") << "report.txt" << html;
        QTest::newRow("no extension") << "report" << html;
        // Only the last part of the path counts. A search for the last dot in the whole string
        // would find ".json/report" here.
        QTest::newRow("dot in the folder only") << "/tmp/x.json/report" << html;
    }

    void FormatFollowsTheExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(int, format);
        QCOMPARE(int(ReportFormatForFileName(fileName)), format);
    }

    void DefaultExtensionOfEachFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("html") << int(TCompareReportFormat::crfHtml) << ".html";
        QTest::newRow("markdown") << int(TCompareReportFormat::crfMarkdown) << ".md";
        QTest::newRow("json") << int(TCompareReportFormat::crfJson) << ".json";
    }

    void DefaultExtensionOfEachFormat()
    {
        QFETCH(int, format);
        QFETCH(QString, extension);
        const auto reportFormat = TCompareReportFormat(format);
        QCOMPARE(ReportDefaultExtension(reportFormat), extension);
        // Goes the other way as well: the extension, which includes its dot, must lead back to the
        // format it came from.
        QCOMPARE(ReportFormatForFileName(QStringLiteral("report") + extension), reportFormat);
    }

    // A default-constructed TJson is JSON null. Each renderer has to return an empty text for it,
    // not an empty document or the word "null".
    void NullObjectRendersNothing()
    {
        for (const auto format :
             {TCompareReportFormat::crfHtml, TCompareReportFormat::crfMarkdown, TCompareReportFormat::crfJson})
            QCOMPARE(RenderCompareReport(TJson(), format), QString());
    }

    void RendersEqualToGoldenFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("format");
        // Three fixtures in three formats give nine rows, named "identical json" to "data md".
        // Each one needs its golden file.
        for (const char *fixture : {"identical", "structure", "data"})
            for (const char *format : {"json", "html", "md"})
                QTest::addRow("%s %s", fixture, format) << fixture << format;
    }

    void RendersEqualToGoldenFiles()
    {
        // The report is compared as UTF-8 bytes, and the file is opened without QIODevice::Text.
        // Line endings are therefore compared as they stand on disk, and a conversion by an editor
        // or a checkout makes the test fail.
        QFETCH(QString, fixture);
        QFETCH(QString, format);
        const QByteArray actual = Render(FixtureJson(fixture), format).toUtf8();
        QFile golden(GoldenPath(fixture, format));
        // TALLOWIN_WRITE_GOLDEN=1 writes the renderings as the new golden files (to be reviewed).
        if (qEnvironmentVariableIsSet("TALLOWIN_WRITE_GOLDEN")) {
            // Truncating keeps the tail of a longer old file from staying behind the new text.
            QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(actual);
            // Nothing is compared in this mode, so the test passes whatever the renderer wrote.
            return;
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QByteArray expected = golden.readAll();
        // Line by line first, so that a failure names the line.
        const QList<QByteArray> actualLines = actual.split('\n');
        const QList<QByteArray> expectedLines = expected.split('\n');
        // Runs to the end of the shorter text only. Additional or missing lines at the end are
        // left to the comparison of the whole texts below.
        for (qsizetype i = 0; i < qMin(actualLines.size(), expectedLines.size()); ++i)
            QCOMPARE(QString::fromUtf8(actualLines.at(i)), QString::fromUtf8(expectedLines.at(i)));
        QCOMPARE(actual, expected);
    }

    void JsonParsesBackInTheDocumentedOrder_data()
    {
        QTest::addColumn<QString>("fixture");
        // Takes every fixture in the map, including those without compared rows, so the optional
        // parts are checked both present and absent.
        for (const auto &[name, maker] : Fixtures())
            QTest::newRow(qPrintable(name)) << name;
    }

    void JsonParsesBackInTheDocumentedOrder()
    {
        QFETCH(QString, fixture);
        const TJson json = FixtureJson(fixture);
        const QString text = RenderCompareReport(json, TCompareReportFormat::crfJson);
        const TJson parsed = TJson::parse(text.toStdString());
        // Equality alone is about the content; the order of the keys and the layout of the text
        // get checks of their own.
        QVERIFY(parsed == json);
        VerifyReportKeyOrder(parsed);
        // A failure in the helpers above has only returned from those helpers, so this test has to
        // stop by itself.
        if (QTest::currentTestFailed())
            return;
        // Two-space indentation.
        QVERIFY(text.startsWith(QStringLiteral("{\n  \"report\": \"tallowinCompare\",\n  \"schema\": 1,")));
    }

    void JsonHoldsWhatWasFound_data()
    {
        // Each row names a fixture, a JSON pointer and the expected value in compact JSON.
        // ValueAt() compares text, so quotes around strings and the order of keys inside an object
        // matter.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");

        // The root and the sides.
        QTest::newRow("tool") << "structure"
                              << "/tool"
                              << "\"Tallowin 6.0.0\"";
        QTest::newRow("generated") << "structure"
                                   << "/generated"
                                   << "\"2026-03-14T09:05:07\"";
        QTest::newRow("whole database") << "structure"
                                        << "/left/object"
                                        << "null";
        QTest::newRow("value limit") << "structure"
                                     << "/valueLimitChars"
                                     << "1000";
        // The five objects are archive, big_orders, customers, orders and orders_log, of which
        // only orders is the same. Indexes are not counted as objects; their changes belong to the
        // table.
        QTest::newRow("summary") << "structure"
                                 << "/summary"
                                 << R"({"objects":5,"differing":4,"identical":1,"notCompared":0,"unreadable":0})";
        // Without data.
        QTest::newRow("no data: not compared") << "structure"
                                               << "/dataCompared"
                                               << "false";
        // This limit comes from Json(), which passes 0 when there is no comparer.
        QTest::newRow("no data: no limit") << "structure"
                                           << "/rowLimitPerTable"
                                           << "0";
        // The key has to be missing, not null or empty, so that a reader cannot take it for rows
        // that were compared and agreed.
        QTest::newRow("no data: no rows") << "structure"
                                          << "/objects/1/rowDifferences"
                                          << "(absent)";
        QTest::newRow("empty note") << "structure"
                                    << "/objects/1/note"
                                    << "null";
        // With data.
        QTest::newRow("data compared") << "data"
                                       << "/dataCompared"
                                       << "true";
        // The default of CompareFiles(), a number of rows. It is not connected with the value
        // limit of 1000 characters, although both numbers are equal.
        QTest::newRow("limit") << "data"
                               << "/rowLimitPerTable"
                               << "1000";
        // Rows are listed left only, right only, then changed: 5, 6, 2, 3, 4 by id. Index 4 is
        // therefore row 4, with a NULL price against 7. A changed row lists only the columns that
        // differ, so price has index 0.
        QTest::newRow("null value") << "data"
                                    << "/objects/1/rowDifferences/rows/4/columns/0/left"
                                    << R"({"kind":"null"})";
        // Row 2 differs in photo alone. The right side, X'010203', is given by its size of 3 bytes
        // and not by its content.
        QTest::newRow("blob value") << "data"
                                    << "/objects/1/rowDifferences/rows/2/columns/0/right"
                                    << R"({"kind":"blob","bytes":3})";
        // Row 5 exists on the left only, so there is no value at all on the right; this must not
        // look like a stored NULL.
        QTest::newRow("no right in a left-only row") << "data"
                                                     << "/objects/1/rowDifferences/rows/0/columns/0/right"
                                                     << "null";
        QTest::newRow("no left in a right-only row") << "data"
                                                     << "/objects/1/rowDifferences/rows/1/columns/0/left"
                                                     << "null";
        // A one-sided row lists all its columns, so notes, the fifth one, has index 4.
        QTest::newRow("long value cut") << "data"
                                        << "/objects/1/rowDifferences/rows/0/columns/4/left/truncated"
                                        << "true";
        QTest::newRow("long value length") << "data"
                                           << "/objects/1/rowDifferences/rows/0/columns/4/left/length"
                                           << "2500";
        // The table tags has no primary key, and its rows are told apart without a predicate that
        // could select them.
        QTest::newRow("key without predicate") << "data"
                                               << "/objects/3/rowDifferences/rows/0/predicate"
                                               << "null";
        // The comparer knows the table as a<b, while the object bears a quoted name. The count of
        // 1, row 2 on the left, shows that both were matched.
        QTest::newRow("quoted name finds its rows") << "data"
                                                    << "/objects/0/rowDifferences/leftOnly"
                                                    << "1";
        QTest::newRow("skipped table") << "data"
                                       << "/objects/2/rowDifferences/skipReason"
                                       << "\"The two tables have no columns in common.\"";
        // Single behaviours.
        QTest::newRow("cancelled") << "cancelled"
                                   << "/cancelled"
                                   << "true";
        // These three rows belong together: the listing stops at 2 rows, the flag says so, and the
        // count still covers all 5.
        QTest::newRow("truncated listing") << "truncated"
                                           << "/objects/0/rowDifferences/truncated"
                                           << "true";
        QTest::newRow("truncated listing counts") << "truncated"
                                                  << "/objects/0/rowDifferences/changed"
                                                  << "5";
        QTest::newRow("truncated listing rows") << "truncated"
                                                << "/objects/0/rowDifferences/listed"
                                                << "2";
        // The object is called "ITEMS" and the comparer's table "items". A lookup that respects
        // case would leave the whole entry out.
        QTest::newRow("table found ignoring case") << "case"
                                                   << "/objects/0/rowDifferences/leftOnly"
                                                   << "1";
        QTest::newRow("unreadable") << "unreadable"
                                    << "/objects/0/rowsUnreadable"
                                    << "true";
        // Counted in UTF-16 units before the cut, 999 + 2 + 4.
        QTest::newRow("surrogate pair length") << "surrogate"
                                               << "/objects/0/rowDifferences/rows/0/columns/1/left/length"
                                               << "1005";
    }

    void JsonHoldsWhatWasFound()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QCOMPARE(ValueAt(FixtureJson(fixture), pointer), value);
    }

    void LongValueKeepsItsFirstThousandCharacters()
    {
        const TJson &json = FixtureJson(QStringLiteral("data"));
        const TJson &value = json.at(TJson::json_pointer("/objects/1/rowDifferences/rows/0/columns/4/left"));
        const QString text = QString::fromStdString(value.at("text").get<std::string>());
        // LongText has 2500 characters, and the first 1000 are "ab" 500 times.
        QCOMPARE(text.size(), 1000);
        QCOMPARE(text, QStringLiteral("ab").repeated(500));
        // The notice must be the last thing in the cell, which is why the closing tag, or the bar
        // in Markdown, belongs to the searched text.
        QVERIFY(RenderCompareReportHtml(json).contains(text + " ... [cut after 1000 of 2500 characters]</td>"));
        QVERIFY(RenderCompareReportMarkdown(json).contains(text + " ... [cut after 1000 of 2500 characters] |"));
    }

    void CutNeverSplitsASurrogatePair()
    {
        const TJson &json = FixtureJson(QStringLiteral("surrogate"));
        const TJson &value = json.at(TJson::json_pointer("/objects/0/rowDifferences/rows/0/columns/1/left"));
        const QString text = QString::fromStdString(value.at("text").get<std::string>());
        // A cut after 1000 units would keep the first half of the pair at index 999. That unit is
        // dropped too, so 999 remain.
        QCOMPARE(text.size(), 999);
        QVERIFY(!text.back().isSurrogate());
        QCOMPARE(value.at("length").get<int>(), 1005);
        // The notice still speaks of the limit and the full length.
        const QString html = RenderCompareReportHtml(json);
        QVERIFY(html.contains(text + " ... [cut after 1000 of 1005 characters]"));
        // Half a pair cannot be written as UTF-8 and would show up as the replacement character
        // after the conversion.
        QVERIFY(!html.contains(QChar::ReplacementCharacter));
    }

    void TextsSayWhatWasFound_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("present");
        // A text that must not occur anywhere in the rendering. An empty one means that only the
        // presence is checked.
        QTest::addColumn<QString>("absent");

        const QString none;
        const QString notCompared = QStringLiteral("The rows were not compared -- Compare data was not ticked. "
                                                   "Nothing here says the rows agree.");
        const QString cancelled = QStringLiteral("The comparison was cancelled before it finished.");
        QTest::newRow("html: not compared") << "structure"
                                            << "html"
                                            << "<p class=\"note\">" + notCompared + "</p>"
                                            << "<h3>Row differences</h3>";
        QTest::newRow("md: not compared") << "structure"
                                          << "md"
                                          << "> " + notCompared + "\r\n\r\n"
                                          << "### Row differences";
        // The opposite of the two rows above: once rows were compared, the section has to appear
        // and the notice must be gone.
        QTest::newRow("html: compared") << "data"
                                        << "html"
                                        << "<h3>Row differences</h3>" << notCompared;
        QTest::newRow("md: compared") << "data"
                                      << "md"
                                      << "### Row differences" << notCompared;
        QTest::newRow("html: cancelled") << "cancelled"
                                         << "html"
                                         << "<p class=\"note\">" + cancelled + "</p>" << none;
        QTest::newRow("md: cancelled") << "cancelled"
                                       << "md"
                                       << "> " + cancelled + "\r\n\r\n"
                                       << none;
        // The fragment searched for is merely the start of the document; the row is about the
        // missing notice.
        QTest::newRow("html: not cancelled") << "data"
                                             << "html"
                                             << "<!DOCTYPE html>\r\n"
                                             << cancelled;
        // The searched text runs up to the closing tags, so the sentence must be the last content
        // of the page.
        QTest::newRow("html: identical") << "identical"
                                         << "html"
                                         << "<p>No differences.</p>\r\n</body></html>\r\n"
                                         << "<td>Structure";
        QTest::newRow("md: identical") << "identical"
                                       << "md"
                                       << "| customers | Table | Identical | - |"
                                       << "## customers";
        QTest::newRow("md: ends with no differences") << "identical"
                                                      << "md"
                                                      << "\r\nNo differences.\r\n"
                                                      << none;
        QTest::newRow("html: differences") << "data"
                                           << "html"
                                           << "<h2>items <span class=\"q\">Table</span></h2>"
                                           << "No differences.";
        // A dash marks the side without a value, which keeps it distinct from a stored empty
        // string.
        QTest::newRow("html: empty value") << "data"
                                           << "html"
                                           << "<td class=\"v q\">&mdash;</td>" << none;
        // The name appears in brackets because it is no plain identifier. The unescaped form must
        // not occur anywhere in the page, headings and notes included.
        QTest::newRow("html: angle bracket") << "data"
                                             << "html"
                                             << "<td>[a&lt;b]</td>"
                                             << "a<b";
        QTest::newRow("md: angle bracket in heading") << "data"
                                                      << "md"
                                                      << "\r\n## [a<b] (Table)\r\n"
                                                      << none;
        // The stored text is a|b, a line break and c. A bare bar would start a new cell in
        // Markdown and a line break would end the table row, so they become \| and <br>.
        QTest::newRow("md: bar and line break") << "data"
                                                << "md"
                                                << "| a\\|b<br>c | a b |" << none;
        // HTML needs neither replacement, and the carriage return and line feed of the value pass
        // through unchanged.
        QTest::newRow("html: line break kept") << "data"
                                               << "html"
                                               << "<td class=\"v\">a|b\r\nc</td>" << none;
        // An empty note is written as "-" in Markdown, whereas the HTML table leaves its cell
        // empty.
        QTest::newRow("md: empty note") << "structure"
                                        << "md"
                                        << "| big_orders | View | Structure | - |" << none;
        QTest::newRow("html: truncated") << "truncated"
                                         << "html"
                                         << "<p class=\"note\">More rows differ than are listed here; the listing "
                                            "stops at 2 per table. The counts above are exact.</p>"
                                         << none;
        QTest::newRow("md: truncated") << "truncated"
                                       << "md"
                                       << "> More rows differ than are listed here; the listing stops at 2 per "
                                          "table. The counts above are exact.\r\n\r\n"
                                       << none;
        QTest::newRow("md: counts") << "truncated"
                                    << "md"
                                    << "\r\n0 row(s) left only, 0 right only, 5 changed\r\n"
                                    << none;
        // The verdicts of this object are both cvNotCompared, and the unreadable rows must win
        // over that label. The search respects case, so a sentence with "not compared" in small
        // letters does not count.
        QTest::newRow("html: rows not read") << "unreadable"
                                             << "html"
                                             << "<td>Table</td><td>Rows not read</td>"
                                             << "Not compared";
        QTest::newRow("md: rows not read") << "unreadable"
                                           << "md"
                                           << "| t | Table | Rows not read | - |"
                                           << "Not compared";
        // A row of tags has a single column, hence the rowspan of 1. Without a predicate the key
        // cell stays empty.
        QTest::newRow("html: no key without predicate")
            << "data"
            << "html"
            << "<tr><td rowspan=\"1\">Left only</td><td rowspan=\"1\" class=\"k\"></td><td>tag</td>" << none;
        QTest::newRow("md: no key without predicate") << "data"
                                                      << "md"
                                                      << "| Left only | - | tag | blue | - |" << none;
        // Row 5 of items lists its five columns below each other. The first two cells span all
        // five lines, and the key cell shows the id, which is also 5.
        QTest::newRow("html: key with predicate")
            << "data"
            << "html"
            << "<tr><td rowspan=\"5\">Left only</td><td rowspan=\"5\" class=\"k\">5</td><td>id</td>" << none;
    }

    void TextsSayWhatWasFound()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, format);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        const QString text = Render(FixtureJson(fixture), format);
        // The whole rendering is printed when a check fails, so the actual wording can be read
        // from the test log.
        QVERIFY2(text.contains(present), qPrintable(text));
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(text));
    }

    void StateLabelFollowsTheVerdicts_data()
    {
        QTest::addColumn<int>("presence");
        QTest::addColumn<int>("structure");
        QTest::addColumn<int>("data");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("label");
        // Tells whether the object gets a section of its own below the summary table.
        QTest::addColumn<bool>("inDetail");

        const int both = int(TComparePresence::cpBoth);
        const int none = int(TCompareVerdict::cvNotCompared);
        const int same = int(TCompareVerdict::cvSame);
        const int differs = int(TCompareVerdict::cvDiffers);
        // Presence decides first: both verdicts say cvDiffers here, and the label is still "Left
        // only".
        QTest::newRow("left only") << int(TComparePresence::cpLeftOnly) << differs << differs << false << "Left only"
                                   << true;
        QTest::newRow("right only") << int(TComparePresence::cpRightOnly) << none << none << false << "Right only"
                                    << true;
        // Known differences come before unreadable rows. The flag is set here and in the "data"
        // row, yet neither label mentions it.
        QTest::newRow("structure and data") << both << differs << differs << true << "Structure and data" << true;
        QTest::newRow("structure") << both << differs << same << false << "Structure" << true;
        QTest::newRow("data") << both << same << differs << true << "Data" << true;
        // Unreadable rows outrank an equal structure; otherwise the table would pass as identical
        // although nobody has seen its rows.
        QTest::newRow("rows not read") << both << same << none << true << "Rows not read" << true;
        QTest::newRow("rows not read, no verdict") << both << none << none << true << "Rows not read" << true;
        // One verdict of cvSame is enough for "Identical" as long as the other one is merely
        // missing.
        QTest::newRow("identical by structure") << both << same << none << false << "Identical" << false;
        QTest::newRow("identical by data") << both << none << same << false << "Identical" << false;
        // Without any verdict the object is not called identical, but it gets no detail section
        // either.
        QTest::newRow("not compared") << both << none << none << false << "Not compared" << false;
    }

    void StateLabelFollowsTheVerdicts()
    {
        QFETCH(int, presence);
        QFETCH(int, structure);
        QFETCH(int, data);
        QFETCH(bool, unreadable);
        QFETCH(QString, label);
        QFETCH(bool, inDetail);
        // Built anew for each row, since these combinations are not in the map of named fixtures.
        // Json() returns a value, so the fixture may vanish at the end of the statement.
        const TJson json =
            StateFixture(TComparePresence(presence), TCompareVerdict(structure), TCompareVerdict(data), unreadable)
                ->Json();
        const QString markdown = RenderCompareReportMarkdown(json);
        const QString html = RenderCompareReportHtml(json);
        // The name has to be "t" in every row, even for the right-only object, whose left name is
        // empty.
        QVERIFY2(markdown.contains(QStringLiteral("| t | Table | %1 | - |").arg(label)), qPrintable(markdown));
        QVERIFY2(html.contains(QStringLiteral("<tr><td>t</td><td>Table</td><td>%1</td><td></td></tr>").arg(label)),
                 qPrintable(html));
        QCOMPARE(markdown.contains(QStringLiteral("\r\n## t (Table)\r\n")), inDetail);
        QCOMPARE(html.contains(QStringLiteral("<h2>t <span class=\"q\">Table</span></h2>")), inDetail);
        // The closing sentence and a detail section exclude each other. It also ends the report of
        // an object that was not compared.
        QCOMPARE(markdown.endsWith(QStringLiteral("\r\nNo differences.\r\n")), !inDetail);
    }

    void EveryLineEndsWithCarriageReturnAndLineFeed_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("html") << "html";
        QTest::newRow("md") << "md";
    }

    void EveryLineEndsWithCarriageReturnAndLineFeed()
    {
        QFETCH(QString, format);
        const QString text = Render(FixtureJson(QStringLiteral("structure")), format);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        // Each line feed must belong to a pair, and the next check demands the same of each
        // carriage return. Together they rule out a lone character of either sort.
        QCOMPARE(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        QCOMPARE(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// afterwards because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(CompareReportTest)
#include "CompareReportTest.moc"
