/*
 * Checks what the importer base class offers to every file format. Texts are sorted into value
 * kinds, the kinds of one column are merged, and the result is mapped to a type name and a field
 * type. CreateFields then turns the columns into fields, or into a new database table when the
 * target is one. Table selection and cancelling are tested through a fake importer that reads no
 * data and has its columns and selection set directly.
 */
#include "transfer/TQeltDataImporter.h"

#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

using TKind = TQeltValueKind;
// Lets the enum travel through QVariant, which QTest needs for typed data columns. The macro has
// to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(TQeltValueKind)

namespace {

/// Counts the analyses; its columns are set by the test.
class TFakeImporter : public TQeltDataImporter
{
public:
    qint32 Count() const override { return 0; }
    // Counting the calls makes it visible whether SelectTable triggered a new analysis.
    void Analyze() override { ++Analyses; }
    void LoadFromFile(const QString &) override {}
    void LoadFromStream(QIODevice &) override {}
    void Import(TDataSet &) override {}
    void SetColumns(TQeltImportColumns columns) { FColumns = std::move(columns); }
    // Writes the field directly instead of going through SelectTable, so preparing a test does not
    // count as an analysis.
    void SetSelected(const QString &name) { FSelectedTable = name; }

    int Analyses = 0;
};

// The field type is left at ftUnknown, so CreateFields has to work from the type name and the size
// alone.
TQeltImportColumn Column(const QString &name, const QString &typeName, int size = 0)
{
    return {name, TFieldType::ftUnknown, typeName, size, false};
}

// Writes each field as name:type:size, for example id:ftLargeint:0, so a whole layout can be
// compared in one step.
QStringList FieldList(const TDataSet &dataSet)
{
    QStringList list;
    for (const auto &field : dataSet.Fields())
        list << QStringLiteral("%1:%2:%3").arg(field->FieldName(), FieldTypeName(field->DataType())).arg(field->Size());
    return list;
}

} // namespace

class TQeltDataImporterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DetectsValueKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TKind>("kind");
        // Leading zeros make 007 and 00 text, since a number would lose them, while 0.0 and .5 are
        // floats. Whole numbers must fit signed 64 bits: 9223372036854775807 is an integer, one
        // more is text and not float. Exponents, spaces and decimal commas also lead to text, and
        // an empty text has no kind.
        const QList<std::pair<const char *, TKind>> cases = {
            {"42", TKind::vkInt},
            {"-42", TKind::vkInt},
            {"4.2", TKind::vkFloat},
            {"-0.5", TKind::vkFloat},
            {"0", TKind::vkInt},
            {"007", TKind::vkText},
            {"1.2.3", TKind::vkText},
            {"1-2", TKind::vkText},
            {"1e5", TKind::vkText},
            {"12abc", TKind::vkText},
            {"TRUE", TKind::vkBool},
            {"false", TKind::vkBool},
            {"x'00'", TKind::vkBlob},
            {"", TKind::vkNone},
            {"+7", TKind::vkInt},
            {"-0", TKind::vkInt},
            {"-", TKind::vkText},
            {"00", TKind::vkText},
            {"0.0", TKind::vkFloat},
            {"9223372036854775807", TKind::vkInt},
            {"9223372036854775808", TKind::vkText},
            {"-9223372036854775808", TKind::vkInt},
            {"1,5", TKind::vkText},
            {" 1", TKind::vkText},
            {".5", TKind::vkFloat},
            {"truth", TKind::vkText},
        };
        // The empty text gets a readable row name, so it can be recognised in the test output.
        for (const auto &[text, kind] : cases)
            QTest::newRow(*text ? text : "(empty)") << QString::fromLatin1(text) << kind;
    }
    void DetectsValueKinds()
    {
        QFETCH(QString, text);
        QFETCH(TKind, kind);
        QCOMPARE(TQeltDataImporter::DetectValueKind(text), kind);
    }

    void ReadsDecimalsWithAPointWhateverTheLocale()
    {
        // A default-constructed QLocale is a copy of the current default, kept here to be
        // restored.
        const QLocale saved;
        // German writes decimals with a comma, so a detection that followed the locale would swap
        // the two results.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const TKind point = TQeltDataImporter::DetectValueKind(QStringLiteral("4.25"));
        const TKind comma = TQeltDataImporter::DetectValueKind(QStringLiteral("4,25"));
        // The locale is restored before the comparisons, because a failing QCOMPARE returns at
        // once and would leave German set for the tests that follow.
        QLocale::setDefault(saved);
        QCOMPARE(point, TKind::vkFloat);
        QCOMPARE(comma, TKind::vkText);
    }

    // vkNone is neutral on either side, so empty values do not spoil a column. Integer and float
    // widen to float in both orders, equal kinds stay, and the other mixtures shown here end as
    // text.
    void MergesValueKinds_data()
    {
        QTest::addColumn<TKind>("soFar");
        QTest::addColumn<TKind>("next");
        QTest::addColumn<TKind>("merged");
        QTest::newRow("int then float") << TKind::vkInt << TKind::vkFloat << TKind::vkFloat;
        QTest::newRow("float then int") << TKind::vkFloat << TKind::vkInt << TKind::vkFloat;
        QTest::newRow("int then text") << TKind::vkInt << TKind::vkText << TKind::vkText;
        QTest::newRow("none then bool") << TKind::vkNone << TKind::vkBool << TKind::vkBool;
        QTest::newRow("bool then none") << TKind::vkBool << TKind::vkNone << TKind::vkBool;
        QTest::newRow("bool then int") << TKind::vkBool << TKind::vkInt << TKind::vkText;
        QTest::newRow("blob then none") << TKind::vkBlob << TKind::vkNone << TKind::vkBlob;
        QTest::newRow("blob then blob") << TKind::vkBlob << TKind::vkBlob << TKind::vkBlob;
        QTest::newRow("blob then int") << TKind::vkBlob << TKind::vkInt << TKind::vkText;
        QTest::newRow("none then none") << TKind::vkNone << TKind::vkNone << TKind::vkNone;
    }
    void MergesValueKinds()
    {
        QFETCH(TKind, soFar);
        QFETCH(TKind, next);
        QFETCH(TKind, merged);
        QCOMPARE(TQeltDataImporter::MergeValueKind(soFar, next), merged);
    }

    // vkNone maps to the same type as vkText, so a column without a single value still gets a
    // usable type.
    void NamesTheTypeOfEachKind()
    {
        const QList<std::tuple<TKind, QString, TFieldType>> cases = {
            {TKind::vkNone, "text", TFieldType::ftWideMemo},   {TKind::vkBool, "boolean", TFieldType::ftBoolean},
            {TKind::vkInt, "integer", TFieldType::ftLargeint}, {TKind::vkFloat, "float", TFieldType::ftFloat},
            {TKind::vkBlob, "blob", TFieldType::ftBlob},       {TKind::vkText, "text", TFieldType::ftWideMemo},
        };
        for (const auto &[kind, name, type] : cases) {
            QCOMPARE(TQeltDataImporter::ValueKindTypeName(kind), name);
            QCOMPARE(TQeltDataImporter::ValueKindFieldType(kind), type);
        }
    }

    void SetsBlobLiteralsAsBytes()
    {
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("B"), TFieldType::ftBlob);
        dataSet.AddField(QStringLiteral("T"), TFieldType::ftWideString, 20);
        dataSet.Open();
        dataSet.Append();
        // In a blob field the hex pairs are decoded, giving the three bytes 00, FF and 41. The
        // text field below receives the same literal and keeps its characters.
        TQeltDataImporter::SetFieldFromText(*dataSet.FieldByName(QStringLiteral("B")), QStringLiteral("x'00FF41'"));
        TQeltDataImporter::SetFieldFromText(*dataSet.FieldByName(QStringLiteral("T")), QStringLiteral("x'00FF41'"));
        dataSet.Post();
        // The length is passed explicitly because the data begins with a zero byte, which would
        // otherwise end the string at once.
        QCOMPARE(dataSet.FieldByName(QStringLiteral("B"))->AsBytes(), QByteArray("\x00\xFF\x41", 3));
        QCOMPARE(dataSet.FieldByName(QStringLiteral("T"))->AsString(), QStringLiteral("x'00FF41'"));
        dataSet.Edit();
        // Text that is not a blob literal is stored in the blob as its plain characters.
        TQeltDataImporter::SetFieldFromText(*dataSet.FieldByName(QStringLiteral("B")), QStringLiteral("plain"));
        dataSet.Post();
        QCOMPARE(dataSet.FieldByName(QStringLiteral("B"))->AsBytes(), QByteArray("plain"));
    }

    // A name that differs only in case neither starts an analysis nor replaces the spelling
    // already held. Any real change stores the new name and analyses once.
    void SelectsAnotherTableOnlyWhenTheNameDiffersIgnoringCase()
    {
        TFakeImporter importer;
        importer.SetSelected(QStringLiteral("Orders"));
        importer.SelectTable(QStringLiteral("ORDERS"));
        QCOMPARE(importer.Analyses, 0);
        QCOMPARE(importer.SelectedTable(), QStringLiteral("Orders"));
        importer.SelectTable(QStringLiteral("Items"));
        QCOMPARE(importer.Analyses, 1);
        QCOMPARE(importer.SelectedTable(), QStringLiteral("Items"));
    }

    // DoProgress returns whether to go on. Its caller has to stop on false, as the handler can
    // only ask for it through the cancel flag.
    void ReportsProgressUntilCancelled()
    {
        TFakeImporter importer;
        QVERIFY(importer.DoProgress(1, 3)); // no handler
        QList<std::pair<int, int>> seen;
        importer.SetOnProgress([&](TQeltDataImporter *sender, qint32 row, qint32 total, bool &cancel) {
            QCOMPARE(sender, &importer);
            seen.append({row, total});
            // Assigned on every call, so row 1 explicitly leaves the import running and row 2
            // stops it.
            cancel = row == 2;
        });
        QVERIFY(importer.DoProgress(1, 3));
        QVERIFY(!importer.DoProgress(2, 3));
        QVERIFY(importer.Canceled());
        // Removing the handler shows that the refusal comes from the remembered cancel state. It
        // also explains why row 3 is missing from the list of seen rows.
        importer.SetOnProgress({});
        QVERIFY(!importer.DoProgress(3, 3)); // stays cancelled
        QCOMPARE(seen, (QList<std::pair<int, int>>{{1, 3}, {2, 3}}));
    }

    void CreatesOneFieldPerKnownColumn()
    {
        TFakeImporter importer;
        // Nine columns give eight fields, because decimal has no field type and price is left out.
        // Type names match in any case, and a text column becomes ftWideString when it has a size
        // and ftWideMemo when it has none.
        importer.SetColumns({Column("id", "integer"), Column("price", "decimal"), Column("name", "text", 40),
                             Column("note", "TEXT"), Column("when", "DateTime"), Column("ok", "boolean"),
                             Column("data", "blob"), Column("amount", "Currency"), Column("g", "guid", 38)});
        TDLMemDataSet dataSet;
        // A field left from earlier use, in a data set already created; CreateFields must clear
        // both before adding its own.
        dataSet.AddField(QStringLiteral("old"), TFieldType::ftInteger);
        dataSet.CreateDataSet();
        importer.CreateFields(dataSet);
        QCOMPARE(FieldList(dataSet),
                 (QStringList{"id:ftLargeint:0", "name:ftWideString:40", "note:ftWideMemo:0", "when:ftDateTime:0",
                              "ok:ftBoolean:0", "data:ftBlob:0", "amount:ftCurrency:0", "g:ftGuid:38"}));
        QCOMPARE(dataSet.FieldDefs().Count(), 8); // CreateTable built the definitions afresh
        for (const auto &field : dataSet.Fields())
            QCOMPARE(field->FieldKind(), TFieldKind::fkData);
        dataSet.Open();
        // The values follow the field order, with null for when, data and g. Appending a record
        // shows that the created layout can really be used.
        dataSet.AppendRecord(
            {qint64(1), QStringLiteral("a"), QStringLiteral("b"), QVariant(), true, QVariant(), 1.5, QVariant()});
        QCOMPARE(dataSet.RecordCount(), 1);
    }

    // The table does not exist beforehand, so with a TDLTable as target CreateFields must also
    // create it in the database.
    void CreatesTheTableOfANewTableTarget()
    {
        QTemporaryDir folder;
        auto db = OpenDatabase(folder.filePath(QStringLiteral("target.db")));
        TFakeImporter importer;
        importer.SetColumns(
            {Column("id", "integer"), Column("name", "text"), Column("price", "decimal"), Column("amount", "float")});
        TDLTable table;
        table.SetDatabase(db.get());
        table.SetTableName(QStringLiteral("new_items"));
        importer.CreateFields(table);
        QVERIFY(table.Exists());
        table.Open();
        QVERIFY(table.FindField(QStringLiteral("id")) != nullptr);
        QVERIFY(table.FindField(QStringLiteral("amount")) != nullptr);
        // The decimal column is missing from the table itself and not merely from an import's
        // field list.
        QVERIFY(table.FindField(QStringLiteral("price")) == nullptr);
        table.Close();
        // Reads the layout back from SQLite, so the declared column types are checked
        // independently of the table object.
        QCOMPARE(db->GetStringValue(QStringLiteral("select group_concat(name || ' ' || type, ', ') from "
                                                   "pragma_table_info('new_items')")),
                 QStringLiteral("id INTEGER, name TEXT, amount FLOAT"));
    }
};

QTEST_GUILESS_MAIN(TQeltDataImporterTest)
#include "TQeltDataImporterTest.moc"
