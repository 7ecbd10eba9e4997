// The grid's copy and paste of rows on real SQLite tables, offscreen, through the offscreen
// clipboard: the rows and fields chosen by the selection, the formats, Stop, the paste's source
// order and decoding, all-or-nothing with the user's transaction, and the costs of a paste.
#include "transfer/views/GridClipboard.h"

#include "../../ui/views/GridFixture.h"
#include "datasets/TCursorPager.h"
#include "datasets/TDLTable.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/ClipboardFormats.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TJSONExporter.h"
#include "transfer/TTSVExporter.h"
#include "ui/IMessageDialog.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltOperationProgress.h"
#include "values/StoredDateTime.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The ids run from 1 to 5 in row order, so the row with index 2 is id 3, Cid.
const char *const People = "create table t(id integer primary key, name text, note text);"
                           "insert into t values (1, 'Ann', 'a'), (2, 'Bob', 'b'), (3, 'Cid', 'c'),"
                           " (4, 'Dee', 'd'), (5, 'Eve', 'e');";

// Only the UTF-16 text format is decoded as UTF-16LE, anything else is taken as UTF-8. That does
// not suit the comma-separated formats written as UTF-16, which the tests fetch as bytes instead.
QString ClipboardText(const QString &format = PlainTextClipboardFormat())
{
    QByteArray bytes;
    GetClipboardBytes(format, bytes);
    if (format == Utf16TextClipboardFormat()) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(bytes);
    }
    return QString::fromUtf8(bytes);
}

// One final line break is cut, as split would otherwise add an empty last line: "id\r\n1\r\n"
// becomes "id" and "1". A CRLF within a value would be split too, which works because the plain
// text format does not write one.
QStringList ClipboardLines()
{
    QString text = ClipboardText();
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// The clipboard takes ownership of the data object. Each call replaces the whole content, so
// formats that are to be offered together must come in one call.
void SetClipboard(const QList<QPair<QString, QByteArray>> &formats)
{
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : formats)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The row is an index into the model's loaded rows, counted from 0, and must be visible in the
// view. visualRect answers in viewport coordinates, so the click goes to the viewport and not to
// the view.
void ClickRow(TGridFixture &f, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTableView *view = f.Grid.View();
    const QRect cell = view->visualRect(f.Grid.Model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

/// Every statement the connection executes.
struct TStatementTrace
{
    // Records from its construction on. The tests create it after the fixture has made its tables,
    // so the list holds only what the paste runs.
    explicit TStatementTrace(TDLSQLiteDatabase &database) : FDatabase(database)
    {
        FDatabase.BeforeExecute = [this](TDLSQLiteDatabase *, const QString &sql) { Statements.append(sql); };
    }
    // The handler captures this object, while the connection lives on in the fixture, so it must
    // be removed here.
    ~TStatementTrace() { FDatabase.BeforeExecute = nullptr; }
    // Finds the word anywhere in a statement: "savepoint" also matches "release savepoint" and
    // "rollback to savepoint".
    bool Mentions(const QString &word) const
    {
        return std::any_of(Statements.begin(), Statements.end(),
                           [&](const QString &sql) { return sql.contains(word, Qt::CaseInsensitive); });
    }
    QStringList Statements;

private:
    TDLSQLiteDatabase &FDatabase;
};

} // namespace

class GridClipboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterGridClipboard(); }
    // Runs before every test and data row, so that content left by an earlier case cannot satisfy
    // a comparison.
    void init() { QGuiApplication::clipboard()->clear(); }

    // --- copy ---

    void CtrlASelectsEveryDataRecordAndCopiesThemAll()
    {
        TGridFixture f(People);
        f.Grid.View()->setFocus();
        QTest::keyClick(f.Grid.View(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.Grid.GetSelectedCount(), 5);
        f.Grid.CopySelection();
        QCOMPARE(ClipboardLines(),
                 QStringList({"id\tname\tnote", "1\tAnn\ta", "2\tBob\tb", "3\tCid\tc", "4\tDee\td", "5\tEve\te"}));
    }

    void CtrlAOnAHundredThousandRowsCopiesEveryRowFromAWindow()
    {
        // The recursive query counts n from 1 to 100000, and v is "v" followed by n, so any line
        // of the copy can be checked against its number.
        TGridFixture f("create table t(id integer primary key, v text);"
                       "with recursive r(n) as (select 1 union all select n + 1 from r where n < 100000) "
                       "insert into t select n, 'v' || n from r;");
        // The total is waited for rather than read at once, with up to 20 seconds of event
        // processing. Selecting everything needs the full count.
        QTRY_COMPARE_WITH_TIMEOUT(f.Grid.Model()->RecordCount(), 100000, 20000);
        QTest::keyClick(f.Grid.View(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.Grid.GetSelectedCount(), 100000);
        // The model keeps no more than BufferRecords rows, yet the copy must contain all of them.
        // A copy that read only the model's rows would fail the count below.
        QVERIFY(f.Grid.Model()->rowCount() <= TDataSetTableModel::BufferRecords);
        f.Grid.CopySelection();
        const QStringList lines = ClipboardLines();
        // 100,000 records and the line with the field names.
        QCOMPARE(lines.size(), 100001);
        QCOMPARE(lines.at(1), QStringLiteral("1\tv1"));
        QCOMPARE(lines.last(), QStringLiteral("100000\tv100000"));
    }

    void RowsPickedByCtrlClickComeInTheOrderPicked()
    {
        TGridFixture f(People);
        // Row 2 is clicked first and row 0 second, so id 3 comes before id 1 in the copy, against
        // the order of the table.
        ClickRow(f, 2);
        ClickRow(f, 0, Qt::ControlModifier);
        QCOMPARE(f.Grid.GetSelectedCount(), 2);
        f.Grid.CopySelection();
        QCOMPARE(ClipboardLines(), QStringList({"id\tname\tnote", "3\tCid\tc", "1\tAnn\ta"}));
    }

    // Sizing the columns again for the cells' measures (a font, the first paint) keeps the rows
    // the user picked; new data starts a new selection.
    void ALayoutKeepsTheSelectionUnlessTheDataChanged_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("font") << false << QStringList({"id\tname\tnote", "1\tAnn\ta", "2\tBob\tb", "3\tCid\tc"});
        // Reopening discards the three picked rows, and the copy then holds the first record only.
        QTest::newRow("reopened") << true << QStringList({"id\tname\tnote", "1\tAnn\ta"});
    }
    void ALayoutKeepsTheSelectionUnlessTheDataChanged()
    {
        QFETCH(bool, reopen);
        QFETCH(QStringList, lines);
        TGridFixture f(People);
        ClickRow(f, 0);
        ClickRow(f, 2, Qt::ShiftModifier);
        QCOMPARE(f.Grid.GetSelectedCount(), 3);
        // Taken before the change, so that the wait below can tell a new layout from earlier ones.
        // Copying before the new layout had happened would prove nothing about the selection.
        const int layouts = f.Grid.LayoutCount();
        if (reopen) {
            f.Table.Close();
            f.Table.Open();
        } else {
            QFont font = f.Grid.font();
            font.setPointSize(font.pointSize() + 4);
            f.Grid.setFont(font);
        }
        QTRY_VERIFY(f.Grid.LayoutCount() > layouts);
        f.Grid.CopySelection();
        QCOMPARE(ClipboardLines(), lines);
    }

    void ShiftCtrlEndSelectsToTheLastRecordBeyondTheWindow()
    {
        TGridFixture f("create table t(id integer primary key);"
                       "with recursive r(n) as (select 1 union all select n + 1 from r where n < 2000) "
                       "insert into t select n from r;");
        QTRY_COMPARE_WITH_TIMEOUT(f.Grid.Model()->RecordCount(), 2000, 20000);
        // Row 1 is id 2, so the selection runs from 2 to 2000: 1999 records, and 2000 lines with
        // the field names.
        ClickRow(f, 1);
        QTest::keyClick(f.Grid.View(), Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(f.Grid.GetSelectedCount(), 1999);
        f.Grid.CopySelection();
        const QStringList lines = ClipboardLines();
        QCOMPARE(lines.size(), 2000);
        QCOMPARE(lines.at(1), QStringLiteral("2"));
        QCOMPARE(lines.last(), QStringLiteral("2000"));
    }

    void TwoColumnsInCellSelectionModeCopyOnlyThoseFields()
    {
        TGridFixture f(People);
        f.Grid.SetCellSelect(true);
        // A rectangle from "name" in row 1 to "note" in row 2. The id column is outside it and
        // must be missing from the copy, names and values alike.
        QItemSelection cells(f.Index(1, "name"), f.Index(2, "note"));
        f.Grid.View()->selectionModel()->select(cells, QItemSelectionModel::ClearAndSelect);
        f.Grid.CopySelection();
        QCOMPARE(ClipboardLines(), QStringList({"name\tnote", "Bob\tb", "Cid\tc"}));
    }

    void ExtraNamesFollowEveryFieldAndAMarkerMakesSevenFormats()
    {
        TGridFixture f(People);
        // The hidden field leaves the layout, so only the extra name passed to CopySelection can
        // bring it into the copy.
        f.Table.FieldByName(QStringLiteral("note"))->SetVisible(false);
        f.Grid.LayoutColumns();
        ClickRow(f, 0);
        f.Grid.CopySelection(QStringLiteral("application/x-tallowin-test"), {QStringLiteral("note")});
        QCOMPARE(ClipboardLines(), QStringList({"id\tname\tnote", "1\tAnn\ta"})); // the hidden rowid stays out
        const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
        for (const QString &format : {PlainTextClipboardFormat(), Utf16TextClipboardFormat(), CsvClipboardFormat(),
                                      CsvBinaryClipboardFormat(), CsvBinaryQuotedClipboardFormat(),
                                      JsonDataSetClipboardFormat(), QStringLiteral("application/x-tallowin-test")})
            QVERIFY2(formats.contains(format), qPrintable(format));
        QByteArray marker;
        QVERIFY(GetClipboardBytes(QStringLiteral("application/x-tallowin-test"), marker));
        // The caller's format is the seventh. It carries a single zero byte and no rows.
        QCOMPARE(marker, QByteArray(1, '\0'));
    }

    void TheOneWalkWritesWhatEachExporterWritesAlone()
    {
        // The values are those on which formats differ: a TAB, quotes, a line break, BLOBs, nulls,
        // a negative and a very large number, and dates with and without a time.
        TGridFixture f(
            "create table t(id integer primary key, i integer, r real, s text, b blob, d datetime);"
            "insert into t values (1, 7, 2.5, 'tab\there', x'00ff', '2024-01-31 10:00:00'),"
            " (2, null, -0.25, 'say \"hi\"', null, null), (3, 9, 1e10, 'two\r\nlines', x'41', '2020-02-29');");
        ClickRow(f, 2);
        ClickRow(f, 0, Qt::ControlModifier);
        f.Grid.CopySelection();
        // Record numbers count from 1 while rows count from 0: the clicks on rows 2 and 0 are
        // records 3 and 1, in the order picked.
        const QList<qint32> numbers{3, 1};
        // Exports the same records through one exporter. The export runs at once, so an exporter's
        // settings must be complete before it is passed in.
        const auto alone = [&](TDataSetExporter &exporter) {
            exporter.SetDataSet(&f.Table);
            exporter.SetRecordNumbers(numbers);
            return exporter.ExportToBytes();
        };
        // These settings have to match those of the grid's copy, because the results are compared
        // byte for byte. The tab-separated text leaves BLOBs out, while the other two include
        // them. Whoever changes a setting of the copy must change it here too.
        TTSVExporter text;
        text.SetEncoding(TEncoding::UTF8());
        text.SetIncludeBlobs(false);
        TCSVExporter csv;
        csv.SetWriteEncodingPreamble(true);
        csv.SetEncoding(TEncoding::UTF16LE());
        csv.SetDelimiter(u',');
        csv.SetIncludeBlobs(true);
        csv.SetAlwaysQuoteTextValues(true);
        TJSONExporter json;
        json.SetIndented(false);
        json.SetJsonValues(TJSONExporter::JsonNever);
        json.SetIncludeBlobs(true);
        QByteArray bytes;
        QVERIFY(GetClipboardBytes(PlainTextClipboardFormat(), bytes));
        QCOMPARE(bytes, alone(text));
        QVERIFY(GetClipboardBytes(CsvBinaryQuotedClipboardFormat(), bytes));
        QCOMPARE(bytes, alone(csv));
        QVERIFY(GetClipboardBytes(JsonDataSetClipboardFormat(), bytes));
        QCOMPARE(bytes, alone(json));
    }

    void OtherProgramsReadTabsQuotesAndLineBreaksBack()
    {
        TGridFixture f("create table t(id integer primary key, s text);"
                       "insert into t values (1, 'tab\there'), (2, 'say \"hi\"'), (3, 'two\r\nlines'), (4, 'a, b');");
        QTest::keyClick(f.Grid.View(), Qt::Key_A, Qt::ControlModifier);
        f.Grid.CopySelection();
        // The comma-separated rows keep every value, quoted where needed.
        QByteArray bytes;
        QVERIFY(GetClipboardBytes(CsvClipboardFormat(), bytes));
        QProcess python;
        // Python's csv module serves as the independent reader. Decoding as utf-16 takes the byte
        // order from the mark at the start and removes it, and newline='' keeps the CRLF inside a
        // value unchanged. The rows are printed as JSON, so tabs and line breaks come back as
        // visible escapes on one line.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, io, sys, json\n"
                                     "text = sys.stdin.buffer.read().decode('utf-16')\n"
                                     "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n")});
        QVERIFY(python.waitForStarted());
        python.write(bytes);
        // The script reads its input to the end, so without closing the channel it would go on
        // waiting and waitForFinished would time out.
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished());
        QCOMPARE(python.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("[[\"id\", \"s\"], [\"1\", \"tab\\there\"], [\"2\", \"say \\\"hi\\\"\"], "
                                "[\"3\", \"two\\r\\nlines\"], [\"4\", \"a, b\"]]"));
        // The tab-separated text never quotes: what a line cannot hold is marked.
        QCOMPARE(ClipboardLines(),
                 QStringList({"id\ts", "1\t[INVALID_DATA]", "2\tsay \"hi\"", "3\t[INVALID_DATA]", "4\ta, b"}));
    }

    void StopLeavesTheEarlierClipboardContent()
    {
        TGridFixture f(People);
        SetClipboard({{PlainTextClipboardFormat(), QByteArray("before")}});
        TQeltOperationProgress progress(&f.Grid);
        f.Grid.SetOperationProgress(&progress);
        // Stop is requested before the copy starts, so the copy meets it without any timing in the
        // test and raises EAbort.
        progress.BeginOperation();
        progress.Stop();
        progress.EndOperation();
        QTest::keyClick(f.Grid.View(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY_THROWS_EXCEPTION(EAbort, f.Grid.CopySelection());
        // The old text must still be there, so the copy may not clear or fill the clipboard until
        // it has all its rows.
        QCOMPARE(ClipboardText(), QStringLiteral("before"));
    }

    // --- paste ---

    void TheSystemsJsonIsPreferredOverTheOtherFormats()
    {
        // The bytes are kept outside the block, so the grid they come from is gone before the
        // paste into a second database.
        QByteArray json;
        {
            TGridFixture source("create table t(id integer primary key, name text); insert into t values (7, 'json');");
            source.Grid.SelectAllRecords();
            source.Grid.CopySelection();
            QVERIFY(GetClipboardBytes(JsonDataSetClipboardFormat(), json));
        }
        TGridFixture f("create table t(id integer primary key, name text);");
        // Each format carries a different name, so the stored value tells which one was read.
        SetClipboard({{JsonDataSetClipboardFormat(), json},
                      {CsvClipboardFormat(), QByteArray("name\r\ncsv\r\n")},
                      {PlainTextClipboardFormat(), QByteArray("name\r\ntext\r\n")}});
        f.Grid.PasteData(QString(), false);
        QCOMPARE(f.File.Value(QStringLiteral("select group_concat(name) from t")), QStringLiteral("json"));
    }

    void TextPastesFillOnlyTheMatchingWritableColumns_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // "NAME" matches the column name despite its case, and the column "unknown" is dropped
        // without an error.
        QTest::newRow("spreadsheet text")
            << QByteArray("text/plain") << QByteArray("NAME\tunknown\tnote\r\nAnn\tx\ta\r\nBob\ty\tb\r\n")
            << "Ann|a,Bob|b";
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        QTest::newRow("UTF-16 without a mark")
            << QByteArray("text/plain;charset=utf-16le")
            << QByteArray(utf16(QStringLiteral("name\tnote\r\nÄrger\tz\r\n"))) << "Ärger|z";
        // The mark must be removed before the names are read. Left in place it would become part
        // of the first name, which would then match no column. The text has no note, so nothing
        // follows the bar.
        QTest::newRow("UTF-8 with a mark")
            << QByteArray("text/plain") << QByteArray("\xEF\xBB\xBFname\r\n\xC3\x84rger\r\n") << "Ärger|";
    }
    void TextPastesFillOnlyTheMatchingWritableColumns()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TGridFixture f("create table t(id integer primary key, name text, note text);");
        SetClipboard({{QString::fromLatin1(format), bytes}});
        f.Grid.PasteData(QString(), false);
        // The subquery fixes the order of the joined rows. ifnull is needed because joining a text
        // with null gives null, and group_concat leaves null rows out.
        QCOMPARE(f.File.Value(QStringLiteral("select group_concat(name || '|' || ifnull(note, ''), ',') from "
                                             "(select * from t order by id)")),
                 expected);
    }

    void ADateTextReachesADateTimeColumnAsADateTime()
    {
        TGridFixture f("create table t(id integer primary key, at datetime);");
        SetClipboard({{PlainTextClipboardFormat(), QByteArray("at\r\n2024-01-31 10:00\r\n")}});
        f.Grid.PasteData(QString(), false);
        // The expected value goes through the same conversion and storage settings as the
        // application's own, so the test does not depend on which form dates are stored in. The
        // last check makes sure the pasted text was not stored as it came.
        const QVariant stored = DateTimeToStoredValue(
            TFieldType::ftDateTime, TextToDateTime(QStringLiteral("2024-01-31 10:00"), StorageSettings().NumTimeType));
        QCOMPARE(f.File.Value(QStringLiteral("select at from t")), stored.toString());
        QVERIFY(f.File.Value(QStringLiteral("select at from t")) != QStringLiteral("2024-01-31 10:00"));
    }

    void AFailingRowLeavesTheTableAsItWas_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // The failing value is in the third row, after two that can be stored, so there is
        // something to undo when the error comes.
        QTest::newRow("unreadable date") << "create table t(id integer primary key, at datetime);"
                                            "insert into t values (1, '2000-01-01 00:00:00.000');"
                                         << QByteArray("at\r\n2024-01-31\r\n2024-02-01\r\nnever\r\n")
                                         << "Invalid date/time value: never";
        QTest::newRow("UNIQUE on the third row") << "create table t(id integer primary key, u text unique);"
                                                    "insert into t values (1, 'taken');"
                                                 << QByteArray("u\r\nfree1\r\nfree2\r\ntaken\r\n") << "UNIQUE";
    }
    void AFailingRowLeavesTheTableAsItWas()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        // Each case runs without and with a transaction of the user's. The paste must undo its own
        // rows in both, and may neither end the user's transaction nor leave one of its own open.
        for (const bool userTransaction : {false, true}) {
            TGridFixture f(setup);
            TDLSQLiteDatabase &database = *f.Table.Database();
            if (userTransaction) {
                database.Execute(QStringLiteral("begin"));
                // Created inside the open transaction, this table shows whether the user's own
                // work survived: rolling back the whole transaction instead of just the paste
                // would remove it.
                database.Execute(QStringLiteral("create table mine(x)"));
            }
            SetClipboard({{PlainTextClipboardFormat(), text}});
            // Stays empty when nothing is thrown, so a paste that wrongly succeeds fails at the
            // check for the error text.
            QString message;
            try {
                f.Grid.PasteData(QString(), false);
            } catch (const std::exception &e) {
                message = QString::fromUtf8(e.what());
            }
            QVERIFY2(message.contains(error), qPrintable(message));
            QCOMPARE(f.File.Value(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
            QCOMPARE(database.GetInTransaction(), userTransaction);
            if (userTransaction) {
                QCOMPARE(f.File.Value(QStringLiteral("select count(*) from sqlite_schema where name = 'mine'")),
                         QStringLiteral("1"));
                database.Execute(QStringLiteral("commit"));
            }
            // The open table must agree with the file and not go on counting rows that were
            // undone.
            QCOMPARE(f.Table.RecordCount(), 1);
        }
    }

    void AfterAPasteGridInsertsLeaveOmittedColumnsToTheirDefaults()
    {
        TGridFixture f("create table t(a text, b integer not null default 0);");
        SetClipboard({{PlainTextClipboardFormat(), QByteArray("a\tb\r\nx\t5\r\n")}});
        f.Grid.PasteData(QString(), false);
        // Only column a is set in the new row. Its insert must leave b out, as a null for b would
        // break the NOT NULL rule. The default then gives "y0", next to the pasted "x5".
        f.Table.Append();
        f.Table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("y"));
        f.Table.Post();
        QCOMPARE(f.File.Value(QStringLiteral("select group_concat(a || b) from t")), QStringLiteral("x5,y0"));
    }

    void NothingToPasteExecutesNoSavepoint_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::newRow("a mapping that keeps nothing") << "keep nothing";
        QTest::newRow("no matching name") << "no match";
        QTest::newRow("an absent format") << "absent format";
    }
    void NothingToPasteExecutesNoSavepoint()
    {
        QFETCH(QString, case_);
        TGridFixture f("create table t(id integer primary key, name text);");
        // Only the "no match" case gets a name the table does not have. In the other two the name
        // would fit, so nothing but the mapping or the absent format can stop the paste.
        SetClipboard(
            {{PlainTextClipboardFormat(), QByteArray(case_ == "no match" ? "other\r\nx\r\n" : "name\r\nx\r\n")}});
        f.Grid.SetOnMapFields(
            [](TQeltDBGrid *, TDataSet *, TDataSet *, QStringList &source, QStringList &dest, const QString &) {
                source.clear();
                dest.clear();
            });
        TStatementTrace trace(*f.Table.Database());
        if (case_ == "absent format")
            f.Grid.PasteData(QStringLiteral("application/x-tallowin-test"), false);
        else
            f.Grid.PasteData(QString(), case_ == "keep nothing");
        // The savepoint may only be opened once it is certain that there are rows and fields to
        // write, so a paste without effect stays out of the user's transaction.
        QVERIFY2(!trace.Mentions(QStringLiteral("savepoint")), qPrintable(trace.Statements.join(u';')));
        QCOMPARE(f.File.Value(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
    }

    void TheMappingHandlerGetsThePromptAndChoosesThePairs()
    {
        TGridFixture f("create table t(id integer primary key, name text, note text);");
        // Neither x nor y is a column of the table, so any pair must come from the handler.
        SetClipboard({{PlainTextClipboardFormat(), QByteArray("x\ty\r\n1\t2\r\n")}});
        QString prompt;
        QStringList offered;
        f.Grid.SetOnMapFields(
            [&](TQeltDBGrid *, TDataSet *, TDataSet *, QStringList &source, QStringList &dest, const QString &text) {
                prompt = text;
                // Saved before the handler overwrites the list, since dest is both what is offered
                // and what is returned.
                offered = dest;
                // The lists pair up by index: y goes to name and x to note. With x = 1 and y = 2
                // the row holds "2" and "1", read back as "21".
                source = QStringList{QStringLiteral("y"), QStringLiteral("x")};
                dest = QStringList{QStringLiteral("name"), QStringLiteral("note")};
            });
        TStatementTrace trace(*f.Table.Database());
        f.Grid.PasteData(QString(), true);
        QCOMPARE(prompt, QStringLiteral("Please review the field mapping for the Paste operation:"));
        QCOMPARE(offered, QStringList({"id", "name", "note"}));
        QCOMPARE(f.File.Value(QStringLiteral("select name || note from t")), QStringLiteral("21"));
        // Both statements are compared as a whole, with their exact text. Together with the
        // transaction check they show that the paste closed what it opened.
        QVERIFY(trace.Statements.contains(QStringLiteral("savepoint tallowin_paste_transaction")));
        QVERIFY(trace.Statements.contains(QStringLiteral("release savepoint tallowin_paste_transaction")));
        QVERIFY(!f.Table.Database()->GetInTransaction());
    }

    void AThousandPastedRowsCostAtMostTwoSeeks()
    {
        TGridFixture f("create table t(id integer primary key, name text);");
        QByteArray text("name\r\n");
        for (int i = 1; i <= 1000; ++i)
            text += "row" + QByteArray::number(i) + "\r\n";
        SetClipboard({{PlainTextClipboardFormat(), text}});
        QVERIFY(f.Table.Pager());
        // Opening the table may have cost seeks of its own, so only the difference is counted.
        const int before = f.Table.Pager()->Stats().KeysetSeeks;
        f.Grid.PasteData(QString(), false);
        QCOMPARE(f.File.Value(QStringLiteral("select count(*) from t")), QStringLiteral("1000"));
        // The pager may be gone after the paste, in which case the seeks count as 0. The limit of
        // 2 for 1000 rows rules out one seek for each row.
        const int seeks = f.Table.Pager() ? f.Table.Pager()->Stats().KeysetSeeks - before : 0;
        QVERIFY2(seeks <= 2, qPrintable(QString::number(seeks)));
        // The count is read from the open table as well, so the few seeks must not come at the
        // price of a stale record count.
        QCOMPARE(f.Table.RecordCount(), 1000);
    }
};

QTEST_MAIN(GridClipboardTest)
#include "GridClipboardTest.moc"
