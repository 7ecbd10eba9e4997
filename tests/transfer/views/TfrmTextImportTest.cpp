/*
 * Drives the text import dialog from choosing a file to the rows in a SQLite database. A test
 * writes a text file and a database into temporary places and gives both to the form, which
 * analyses the file and proposes encoding, delimiter, header and destination table. It then waits
 * for Start, clicks it and reads the log, the recorded errors and the tables. The click returns
 * only when the import has finished, so results are checked directly after it. Questions such as
 * deleting rows or cancelling are answered by the services object, whose answer must be set before
 * the click. Cancelled and failed imports must leave tables, transaction state and synchronous
 * setting in a defined condition.
 */
#include "transfer/views/TfrmTextImport.h"

#include "datasets/TDLQuery.h"
#include "support/TTestDatabase.h"
#include "transfer/views/TextTransferTestSupport.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The search covers all descendants and needs both the object name and the class to match. On a
// miss the test program stops, so the returned pointer is never null.
template <class T> T *Child(QWidget &form, const char *name)
{
    T *child = form.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// Turns a result into one string per row with the fields joined by "|", so that whole tables can
// be compared as lists. Null and empty text look alike in it; a test that must tell them apart
// selects typeof() as well. An empty result gives an empty list.
QStringList Values(TDLSQLiteDatabase &database, const QString &sql)
{
    TDLQuery query;
    query.SetDatabase(&database);
    query.SetSQL(QStringList{sql});
    query.Open();
    QStringList values;
    for (; !query.Eof(); query.Next()) {
        QStringList row;
        for (int i = 0; i < query.FieldCount(); ++i) {
            // Fields marked as not visible are left out, so a row can have fewer parts than the
            // query has fields.
            if (query.Field(i)->Visible())
                row.append(query.Field(i)->AsString());
        }
        values.append(row.join(QLatin1Char('|')));
    }
    return values;
}

// SQLite reports the setting as a number: 0 is OFF, 1 is NORMAL and 2 is FULL. The tests expect
// "2" after an import, whether it succeeded, failed or was cancelled.
QString Synchronous(TDLSQLiteDatabase &database)
{
    return Values(database, QStringLiteral("PRAGMA synchronous")).value(0);
}

// A database file with the tables of the setup and a folder for the text files.
struct TImportFixture
{
    // The setup script decides which tables the form can match the file name against; by default
    // there is only Customers. Tests declare the fixture before the form, so the form is destroyed
    // first and its raw database pointer stays valid for its whole life.
    explicit TImportFixture(const QString &setup = QStringLiteral("create table Customers(name text, city text);"))
        : Data(setup)
    {}
    // Returns the full path, because the base name of the file matters: the form derives the
    // proposed table from it.
    QString WriteText(const QString &name, const QByteArray &bytes)
    {
        const QString fileName = Files.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }
    TTestDatabaseFile Data;
    // Text files live in their own temporary folder, which is removed with the fixture.
    QTemporaryDir Files;
};

QByteArray Rows(int count)
{
    QByteArray text = "id,name,amount\r\n";
    for (int i = 1; i <= count; ++i)
        text +=
            QByteArray::number(i) + ",\"name " + QByteArray::number(i) + "\"," + QByteArray::number(i * 0.5) + "\r\n";
    return text;
}

} // namespace

class TfrmTextImportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. A fresh object means an empty list of errors and
    // messages, which lets tests compare these lists as a whole.
    void init() { FServices = std::make_unique<TTextDialogServices>(); }
    void cleanup() { FServices.reset(); }

    void ShowsItsGroupsAndControls()
    {
        TImportFixture fixture;
        TfrmTextImport form;
        form.SetDatabase(fixture.Data.Database.get());
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Import Text File (CSV, TSV)"));
        QStringList groups;
        for (QGroupBox *box : form.findChildren<QGroupBox *>())
            groups.append(box->title());
        QCOMPARE(groups, (QStringList{"Source", "Encoding", "Delimiter", "Destination", "Options", "Log"}));
        QCOMPARE(Child<QRadioButton>(form, "rbNewTable")->text(), QStringLiteral("New Table:"));
        QCOMPARE(Child<QRadioButton>(form, "rbExistingTable")->text(), QStringLiteral("Existing table:"));
        QCOMPARE(Child<QRadioButton>(form, "rbOther")->text(), QStringLiteral("Other:"));
        // Without a file the destination defaults to an existing table, and that is why the
        // auto-detect switch, which belongs to new tables, is hidden below.
        QVERIFY(Child<QRadioButton>(form, "rbExistingTable")->isChecked());
        QCOMPARE(Child<TQeltToggleSwitch>(form, "tsDeleteExisting")->Caption(), QStringLiteral("Delete existing data"));
        QCOMPARE(Child<TQeltToggleSwitch>(form, "tsFieldNames")->Caption(), QStringLiteral("Field names on first row"));
        QVERIFY(!Child<TQeltToggleSwitch>(form, "tsAutoDetect")->isVisible());
        QCOMPARE(Child<TQeltComboBox>(form, "cbTables")->Items(), QStringList{QStringLiteral("Customers")});
        QCOMPARE(Child<TQeltButton>(form, "btnStart")->Caption(), QStringLiteral("Start"));
        QVERIFY(!Child<TQeltButton>(form, "btnStart")->isEnabled());
        QCOMPARE(form.EffectivePlacementKey(), QStringLiteral("TextImport"));
        // The offscreen screen is narrower than the dialog: it is fitted into it, frame included.
        const QSize screen = form.screen()->availableSize();
        // The wanted size is 888 by 611, reduced to the screen less 16 and 32 pixels for the
        // frame. On a screen of 800 by 800 the bounds are 784 and 611.
        QVERIFY(form.width() >= std::min(111 * 8, screen.width() - 16));
        QVERIFY(form.height() >= std::min(47 * 13, screen.height() - 32));
    }

    void AFileIsAnalysedAndMatchedToATable_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("table");
        // The file is customers.csv and the table is Customers: the match ignores case, and the
        // combo box must show the database's own spelling.
        QTest::newRow("a table of another case")
            << "create table Customers(name text, city text);" << true << "Customers";
        // With no matching table the form switches to a new table named after the file.
        QTest::newRow("no such table") << "create table other(x);" << false << "customers";
    }
    void AFileIsAnalysedAndMatchedToATable()
    {
        QFETCH(QString, setup);
        QFETCH(bool, existing);
        QFETCH(QString, table);
        TImportFixture fixture(setup);
        const QString fileName = fixture.WriteText(QStringLiteral("customers.csv"), "name,city\r\nAda,London\r\n");
        TfrmTextImport form;
        form.SetDatabase(fixture.Data.Database.get());
        form.show();
        // The path is typed key by key, and the checks that follow do not wait. The analysis
        // therefore has to be complete when the last key has been handled.
        QTest::keyClicks(Child<TQeltEdit>(form, "edFileName"), fileName);
        QCOMPARE(form.TextDataPath(), fixture.Files.path());
        QCOMPARE(Child<QRadioButton>(form, "rbExistingTable")->isChecked(), existing);
        QCOMPARE(Child<QRadioButton>(form, "rbNewTable")->isChecked(), !existing);
        if (existing)
            QCOMPARE(Child<TQeltComboBox>(form, "cbTables")->Text(), table);
        // The edit for a new table gets the file's base name in both rows, even when an existing
        // table is chosen.
        QCOMPARE(Child<TQeltEdit>(form, "edTableName")->Text(), table.toLower());
        QCOMPARE(Child<TQeltToggleSwitch>(form, "tsAutoDetect")->isVisible(), !existing);
        QCOMPARE(Child<TQeltToggleSwitch>(form, "tsAutoDetect")->Checked(), !existing);
        QVERIFY(Child<TQeltToggleSwitch>(form, "tsFieldNames")->Checked());
        QVERIFY(Child<QRadioButton>(form, "rbComma")->isChecked());
        // The file is plain ASCII without a mark and is expected to be taken for UTF-8, which
        // covers ASCII.
        QVERIFY(Child<QRadioButton>(form, "rbUtf8")->isChecked());
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
    }

    void TheDetectionSetsEncodingDelimiterHeaderAndDecimalSeparator_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QChar>("decimal");
        // The first line holds only text above a column of numbers, so it counts as a header. The
        // values 1,5 and 2,25 make the comma the decimal separator, which is possible because the
        // semicolon separates the fields.
        QTest::newRow("semicolons, decimal commas") << QByteArray("a;b\r\nx;1,5\r\ny;2,25\r\n") << "rbUtf8"
                                                    << "rbSemicolon" << true << QChar(u',');
        // The first line already contains numbers, so it is data and the header switch must be
        // off.
        QTest::newRow("tabs, no header") << QByteArray("1\t2.5\r\n3\t4.5\r\n") << "rbUtf8"
                                         << "rbTab" << false << QChar(u'.');
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end: 2 bytes of mark and 10 characters of 2 bytes make 22. The literal is split
        // after the mark since "\xFEa" would be read as one hexadecimal escape.
        QTest::newRow("UTF-16le mark") << QByteArray("\xFF\xFE"
                                                     "a\0,\0b\0\r\0\n\0x\0,\0y\0\r\0\n\0",
                                                     22)
                                       << "rbUtf16LE"
                                       << "rbComma" << true << QChar(u'.');
        // The pipe has no button of its own, so it has to appear under Other. No value has
        // decimals here; beside the pipe the comma is expected as decimal separator, while the row
        // above, delimited by commas, expects the point.
        QTest::newRow("UTF-16be mark") << QByteArray("\xFE\xFF"
                                                     "\0a\0|\0b\0\r\0\n\0x\0|\0y\0\r\0\n",
                                                     22)
                                       << "rbUtf16BE"
                                       << "rbOther" << false << QChar(u',');
    }
    void TheDetectionSetsEncodingDelimiterHeaderAndDecimalSeparator()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, delimiter);
        QFETCH(bool, header);
        QFETCH(QChar, decimal);
        TImportFixture fixture;
        TfrmTextImport form;
        form.SetDatabase(fixture.Data.Database.get());
        // The file is assigned by the program and not typed, so this also covers the analysis for
        // a name set before the form is shown.
        form.SetTextFileName(fixture.WriteText(QStringLiteral("values.txt"), bytes));
        form.show();
        QVERIFY(Child<QRadioButton>(form, encoding.toLatin1().constData())->isChecked());
        QVERIFY(Child<QRadioButton>(form, delimiter.toLatin1().constData())->isChecked());
        // The Other edit matters only when its button is chosen, so the remaining rows leave it
        // unchecked.
        if (delimiter == QLatin1String("rbOther"))
            QCOMPARE(Child<TQeltEdit>(form, "edOther")->Text(), QStringLiteral("|"));
        QCOMPARE(Child<TQeltToggleSwitch>(form, "tsFieldNames")->Checked(), header);
        QCOMPARE(form.DecimalSeparator(), decimal);
    }

    void ANewTableNamedLikeAnExistingOneCannotStart()
    {
        TImportFixture fixture;
        TfrmTextImport form;
        form.SetDatabase(fixture.Data.Database.get());
        form.SetTextFileName(fixture.WriteText(QStringLiteral("people.csv"), "name,city\r\nAda,London\r\n"));
        form.show();
        // No table is called people, so the form proposes a new one and Start becomes available
        // without further input.
        QVERIFY(Child<QRadioButton>(form, "rbNewTable")->isChecked());
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        // An activation proposes the file's table again; the user types after it.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *name = Child<TQeltEdit>(form, "edTableName");
        // The proposed name is selected so that typing replaces it instead of adding to it.
        name->selectAll();
        // SQLite compares table names without regard to ASCII case, so CUSTOMERS collides with
        // Customers. One more character makes it CUSTOMERS2, which is free, and Start must come
        // back.
        QTest::keyClicks(name, QStringLiteral("CUSTOMERS"));
        QTRY_VERIFY(!Child<TQeltButton>(form, "btnStart")->isEnabled());
        QTest::keyClicks(name, QStringLiteral("2"));
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
    }

    void ImportsIntoANewTable()
    {
        TImportFixture fixture;
        TDLSQLiteDatabase &database = *fixture.Data.Database;
        // Starting from OFF makes the later check meaningful: the value 2 can then only come from
        // the import, not from the initial state.
        database.Execute(QStringLiteral("PRAGMA synchronous = OFF;"));
        // The three rows cover a comma inside quotes, doubled quotes that stand for one, an empty
        // amount and an empty name.
        const QString fileName =
            fixture.WriteText(QStringLiteral("people.csv"),
                              "id,name,amount\r\n1,\"Ada, Countess\",1.5\r\n2,\"Bob \"\"B\"\"\",\r\n3,,0.1\r\n");
        TfrmTextImport form;
        form.SetDatabase(&database);
        form.show();
        QTest::keyClicks(Child<TQeltEdit>(form, "edFileName"), fileName);
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        const QStringList log = Child<TQeltMemo>(form, "memLog")->Lines();
        // The duration varies from run to run, so only the text around the number is compared.
        QVERIFY2(log.last().startsWith(QStringLiteral("Import complete in ")) &&
                     log.last().endsWith(QStringLiteral(" ms")),
                 qPrintable(log.join(u'\n')));
        QVERIFY(FServices->Errors.isEmpty());
        QCOMPARE(form.ImportedTable(), QStringLiteral("people"));
        QVERIFY(Child<TQeltComboBox>(form, "cbTables")->Items().contains(QStringLiteral("people")));
        // After a successful import neither destination is selected and the name is cleared, so
        // the form no longer points at the table it has just filled.
        QVERIFY(!Child<QRadioButton>(form, "rbNewTable")->isChecked());
        QVERIFY(!Child<QRadioButton>(form, "rbExistingTable")->isChecked());
        QCOMPARE(Child<TQeltEdit>(form, "edTableName")->Text(), QString());
        // typeof shows how the values were stored: 1.5 and 0.1 are real, so the detected column
        // type was applied, and the empty amount became null and not an empty text.
        QCOMPARE(Values(database, QStringLiteral("select id, name, amount, typeof(amount) from people order by id")),
                 (QStringList{"1|Ada, Countess|1.5|real", "2|Bob \"B\"||null", "3||0.1|real"}));
        // The import leaves the connection at FULL instead of putting back the OFF that was set
        // before it.
        QCOMPARE(Synchronous(database), QStringLiteral("2"));
        QVERIFY(!database.GetInTransaction());
        QCOMPARE(Child<TQeltButton>(form, "btnStart")->Caption(), QStringLiteral("Start"));
    }

    void ImportsIntoAnExistingTable_data()
    {
        QTest::addColumn<bool>("deleteExisting");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        // Nothing is to be deleted in this row, so the prepared No must not stop the import and
        // the new row follows the old one.
        QTest::newRow("kept rows") << false << int(TModalResult::mrNo) << QStringList{"Old|Town", "Ada|London"};
        QTest::newRow("deleted rows") << true << int(TModalResult::mrYes) << QStringList{"Ada|London"};
        // Refusing the deletion abandons the whole import: the old row stays and Ada is not added.
        QTest::newRow("deletion refused") << true << int(TModalResult::mrNo) << QStringList{"Old|Town"};
    }
    void ImportsIntoAnExistingTable()
    {
        QFETCH(bool, deleteExisting);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        TImportFixture fixture;
        TDLSQLiteDatabase &database = *fixture.Data.Database;
        database.Execute(QStringLiteral("insert into Customers values('Old', 'Town');"));
        TfrmTextImport form;
        form.SetDatabase(&database);
        form.SetTextFileName(fixture.WriteText(QStringLiteral("customers.csv"), "name,city\r\nAda,London\r\n"));
        form.show();
        // The switch is off until clicked, so the row that keeps its data simply leaves it alone.
        if (deleteExisting)
            ClickIndicator(Child<TQeltToggleSwitch>(form, "tsDeleteExisting"));
        FServices->Messages->Answer = TModalResult(answer);
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        // The question must name the table in the database's spelling, although the file name is
        // in lower case.
        if (deleteExisting)
            QCOMPARE(FServices->Messages->Texts,
                     QStringList{QStringLiteral("Delete the existing data in the destination table \"Customers\"?")});
        QCOMPARE(Values(database, QStringLiteral("select name, city from Customers order by rowid")), expected);
        // The refused case is recognised by its expected result, a single Old|Town row. The
        // deleted case has one row too, but a different one, and there the imported table must be
        // reported.
        QCOMPARE(form.ImportedTable(), expected.size() == 1 && expected.first() == QLatin1String("Old|Town")
                                           ? QString()
                                           : QStringLiteral("Customers"));
    }

    void MalformedLinesAreListedAndSkipped()
    {
        TImportFixture fixture;
        TDLSQLiteDatabase &database = *fixture.Data.Database;
        TfrmTextImport form;
        form.SetDatabase(&database);
        form.SetTextFileName(
            fixture.WriteText(QStringLiteral("customers.csv"),
                              "name,city\r\nAda,London\r\nBob,x\"y\r\nCy,Paris\r\nDi,u\"v\r\nEd,Rome\r\n"));
        form.show();
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        const QStringList log = Child<TQeltMemo>(form, "memLog")->Lines();
        // One line comes before the two errors and the completion message after them. A bad line
        // must neither end the import nor take its neighbour with it, so Ada, Cy and Ed arrive.
        QCOMPARE(log.size(), 4);
        QVERIFY2(log.at(1).startsWith(QStringLiteral("Line 3: ")), qPrintable(log.join(u'\n')));
        QVERIFY2(log.at(2).startsWith(QStringLiteral("Line 5: ")), qPrintable(log.join(u'\n')));
        QVERIFY(log.at(3).startsWith(QStringLiteral("Import complete in ")));
        QCOMPARE(Values(database, QStringLiteral("select name from Customers order by rowid")),
                 (QStringList{"Ada", "Cy", "Ed"}));
    }

    void CancellingHalfWayLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<bool>("newTable");
        QTest::newRow("existing table emptied first") << false;
        QTest::newRow("new table") << true;
    }
    void CancellingHalfWayLeavesTheDatabaseAsItWas()
    {
        QFETCH(bool, newTable);
        // The one existing row is the witness: if the emptied table is not restored after the
        // cancellation, "kept" is missing.
        TImportFixture fixture(QStringLiteral("create table big(id integer, name text, amount real);"
                                              "insert into big values(0, 'kept', 0);"));
        TDLSQLiteDatabase &database = *fixture.Data.Database;
        TfrmTextImport form;
        form.SetDatabase(&database);
        // The file name selects the destination, since big.csv matches the table big and fresh.csv
        // matches none. 20000 rows keep the import busy long enough to process pending messages
        // before it is done.
        form.SetTextFileName(
            fixture.WriteText(newTable ? QStringLiteral("fresh.csv") : QStringLiteral("big.csv"), Rows(20000)));
        form.show();
        if (!newTable)
            ClickIndicator(Child<TQeltToggleSwitch>(form, "tsDeleteExisting"));
        // One answer serves both questions, deleting the existing data and cancelling the import.
        FServices->Messages->Answer = TModalResult::mrYes;
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        // The click on Cancel arrives with the first pending messages the import processes.
        QString captionWhileImporting;
        // The timer has to be armed before the click on Start, because that click returns only
        // after the import has ended. Its slot runs inside the import, when pending messages are
        // processed.
        QTimer::singleShot(0, &form, [&form, &captionWhileImporting] {
            // Brings the controls up to date at once, so that the caption read next is the one
            // belonging to the running import.
            form.UpdateControls();
            captionWhileImporting = Child<TQeltButton>(form, "btnStart")->Caption();
            // A failing QVERIFY returns from the lambda only. The click on Cancel would then be
            // skipped, and the checks after the import would fail as well.
            QVERIFY(!Child<TQeltButton>(form, "btnClose")->isEnabled());
            // The Start button serves as Cancel during an import, so the same button is clicked
            // again from within its own first click.
            QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        QCOMPARE(captionWhileImporting, QStringLiteral("Cancel"));
        // The list may also hold the question about deleting data, so it is searched and not
        // compared as a whole.
        QVERIFY(FServices->Messages->Texts.contains(QStringLiteral("Cancel import?")));
        const QStringList log = Child<TQeltMemo>(form, "memLog")->Lines();
        QCOMPARE(log, (QStringList{"The import has been canceled.", "No data has been imported."}));
        QCOMPARE(FServices->Errors, QStringList{QStringLiteral("The import has been canceled.")});
        // Must hold for both rows: the deletion is undone for the existing table, and the
        // new-table import has not touched big at all.
        QCOMPARE(Values(database, QStringLiteral("select name from big")), QStringList{QStringLiteral("kept")});
        // Creating the table belongs to the cancelled work too, so no trace of fresh may remain in
        // the schema.
        QCOMPARE(Values(database, QStringLiteral("select count(*) from sqlite_master where name = 'fresh'")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(Synchronous(database), QStringLiteral("2"));
        QVERIFY(!database.GetInTransaction());
        QVERIFY(form.ImportedTable().isEmpty());
        QVERIFY(!form.Importing());
    }

    void ARowTheEngineRefusesIsLoggedAndSkipped()
    {
        // The trigger aborts just the insert for Rome. In SQLite, abort undoes the failing
        // statement and leaves the transaction open, so the rows before and after it can still be
        // stored.
        TImportFixture fixture(QStringLiteral("create table Customers(name text, city text);"
                                              "create trigger no_rome before insert on Customers when new.city = "
                                              "'Rome' begin select raise(abort, 'no Rome'); end;"));
        TDLSQLiteDatabase &database = *fixture.Data.Database;
        TfrmTextImport form;
        form.SetDatabase(&database);
        form.SetTextFileName(
            fixture.WriteText(QStringLiteral("customers.csv"), "name,city\r\nAda,London\r\nEd,Rome\r\nFay,Oslo\r\n"));
        form.show();
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        const QString log = Child<TQeltMemo>(form, "memLog")->Text();
        QVERIFY2(log.contains(QStringLiteral("Line 3: ")) && log.contains(QStringLiteral("no Rome")), qPrintable(log));
        QVERIFY(Child<TQeltMemo>(form, "memLog")->Lines().last().startsWith(QStringLiteral("Import complete in ")));
        QCOMPARE(Values(database, QStringLiteral("select name from Customers order by rowid")),
                 (QStringList{"Ada", "Fay"}));
    }

    void AFailedImportIsRolledBackAndSynchronisationIsFull_data()
    {
        QTest::addColumn<bool>("newTable");
        QTest::newRow("existing table") << false;
        QTest::newRow("new table") << true;
    }
    void AFailedImportIsRolledBackAndSynchronisationIsFull()
    {
        QFETCH(bool, newTable);
        // The old row shows whether the deletion confirmed below is undone when the import fails.
        TImportFixture fixture(QStringLiteral("create table Customers(name text, city text);"
                                              "insert into Customers values('Old', 'Town');"));
        TDLSQLiteDatabase &database = *fixture.Data.Database;
        database.Execute(QStringLiteral("PRAGMA synchronous = OFF;"));
        const QString fileName = fixture.WriteText(
            newTable ? QStringLiteral("fresh.csv") : QStringLiteral("customers.csv"), "name,city\r\nAda,London\r\n");
        TfrmTextImport form;
        form.SetDatabase(&database);
        form.SetTextFileName(fileName);
        form.show();
        if (!newTable)
            ClickIndicator(Child<TQeltToggleSwitch>(form, "tsDeleteExisting"));
        FServices->Messages->Answer = TModalResult::mrYes;
        // Start has to be enabled while the file still exists, and only then is the file removed,
        // so the failure happens inside the import.
        QTRY_VERIFY(Child<TQeltButton>(form, "btnStart")->isEnabled());
        // The file goes after the analysis: the import cannot open it.
        QVERIFY(QFile::remove(fileName));
        QTest::mouseClick(Child<TQeltButton>(form, "btnStart"), Qt::LeftButton);
        const QStringList log = Child<TQeltMemo>(form, "memLog")->Lines();
        QCOMPARE(log.last(), QStringLiteral("No data has been imported."));
        QCOMPARE(FServices->Errors.size(), 1);
        // An error text can span several lines, and the log holds them separately, so its first
        // line is compared with the first line of the error.
        QCOMPARE(log.first(), FServices->Errors.first().split(u'\n').first());
        // In the existing-table row the user agreed to the deletion, yet the old data must be back
        // because nothing replaced it.
        QCOMPARE(Values(database, QStringLiteral("select name, city from Customers")), QStringList{"Old|Town"});
        QCOMPARE(Values(database, QStringLiteral("select count(*) from sqlite_master where name = 'fresh'")),
                 QStringList{QStringLiteral("0")});
        // The connection was set to OFF above, so this shows that a failed import also ends at
        // FULL.
        QCOMPARE(Synchronous(database), QStringLiteral("2"));
        QVERIFY(!database.GetInTransaction());
    }

    void BrowseOffersTheOpenDialogOfTextFiles()
    {
        TImportFixture fixture;
        const QString fileName = fixture.WriteText(QStringLiteral("customers.csv"), "name,city\r\nAda,London\r\n");
        TfrmTextImport form;
        form.SetDatabase(fixture.Data.Database.get());
        // The folder exists only as text; the fake dialog merely records it as its starting point.
        form.SetTextDataPath(QStringLiteral("/data/in"));
        FServices->Dialog->Chosen = fileName;
        form.show();
        QTest::mouseClick(Child<TQeltButton>(form, "btnBrowse"), Qt::LeftButton);
        const TFakeOpenDialog &dialog = *FServices->Dialog;
        QVERIFY(!dialog.IsSaveDialog);
        QCOMPARE(dialog.InitialDirAtExecute, QStringLiteral("/data/in"));
        QVERIFY(dialog.Options.testFlag(TOpenOption::ofFileMustExist));
        QCOMPARE(dialog.Filter, QStringLiteral("CSV (comma, semicolon or custom delimited) (*.csv)|*.csv|"
                                               "TSV (tab delimited) (*.tsv)|*.tsv|All files (*.*)|*.*"));
        QCOMPARE(form.TextFileName(), fileName);
        // The folder of the chosen file replaces /data/in, so the next dialog can start there.
        QCOMPARE(form.TextDataPath(), fixture.Files.path());
        // A file chosen in the dialog is analysed like a typed one: customers.csv has found its
        // table.
        QVERIFY(Child<QRadioButton>(form, "rbExistingTable")->isChecked());
    }

private:
    // Exists only between init and cleanup, so test functions can use it without checking, but
    // nothing may touch it outside them.
    std::unique_ptr<TTextDialogServices> FServices;
};

QTEST_MAIN(TfrmTextImportTest)

#include "TfrmTextImportTest.moc"
