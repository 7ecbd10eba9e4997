// The import and export commands in the real main window as the program starts it, on a copy of
// the demo database: a 1,000-row CSV imported through Import/Export, the new table in the tree
// and the Data tab, exported again to CSV, TSV and JSON, and the CSV imported once more into a
// second table with the same rows. With TALLOWIN_SCREENSHOT set (under Xvfb) it saves the two
// dialogs' pictures instead.

#include "datasets/TDLQuery.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "maintenance/TDbPropertiesItems.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "support/views/MainWindowRunner.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/views/DataGridRoutines.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinDataView.h"
#include "tabs/views/TabViews.h"
#include "transfer/ITextTransferUi.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TJsonExportOptions.h"
#include "transfer/views/OpenExportedFile.h"
#include "transfer/views/TTextTransferUiVcl.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltTreeList.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Tallowin;

namespace {

// Works the program's main window with mouse clicks and key presses and checks the outcome in the
// written files, the stored settings and the database file. A dialog is handled in two steps:
// ImportTyped, ExportTyped or a direct OnNextModalWindow call first leaves a handler for the next
// modal window, then ClickMenuItem opens that window, and the results are there when the click
// returns. TDemoCopy gives each run a database to change, and OpenInDataTab has to make a grid
// current before an export. One test swaps the dialogs for a recorder and calls the commands
// directly. main runs either the tests or the screenshots inside the started window.
TTallowinMainViewModel *MainModel()
{
    return qobject_cast<TTallowinMainViewModel *>(TViewFactory::MainViewModel());
}

TTallowinMainViewPanel *Panel()
{
    // This is null as long as there is no panel; main uses that to tell when the window is ready.
    return TTallowinMainViewPanel::Instance();
}

QString WithoutAccelerators(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Clicks the menu bar's entry and then the item of its menu, as a user does.
bool ClickMenuItem(const QString &menuCaption, const QString &itemCaption)
{
    auto *menuBar = ApplicationMainForm()->findChild<QMenuBar *>(QStringLiteral("bar_MainMenu"));
    QAction *menuAction = nullptr;
    for (QAction *action : menuBar->actions()) {
        if (WithoutAccelerators(action->text()) == menuCaption)
            menuAction = action;
    }
    if (!menuAction)
        return false;
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(menuAction).center());
    // The menu has to be on screen before its item can be clicked, as actionGeometry is asked for
    // a position inside the visible popup.
    if (!QTest::qWaitFor([menuAction] { return menuAction->menu()->isVisible(); }))
        return false;
    QAction *item = nullptr;
    for (QAction *action : menuAction->menu()->actions()) {
        if (WithoutAccelerators(action->text()) == itemCaption)
            item = action;
    }
    // The item may become enabled a little later than the menu opens, so it gets time. On failure
    // the menu is hidden again, or the open popup would catch the next clicks.
    if (!item || !QTest::qWaitFor([item] { return item->isEnabled(); })) {
        menuAction->menu()->hide();
        return false;
    }
    // A command that opens a modal dialog runs it inside this click. Callers rely on that and read
    // the log or the written file as soon as this function returns.
    QTest::mouseClick(menuAction->menu(), Qt::LeftButton, {}, menuAction->menu()->actionGeometry(item).center());
    return true;
}

// A copy of the demo database, open in the window.
struct TDemoCopy
{
    TDemoCopy()
    {
        FileName = Folder.filePath(QStringLiteral("dbdemos.db3"));
        QFile::copy(QStringLiteral(TALLOWIN_DEMO_DATABASE_FILE), FileName);
        // QFile::copy takes over the permissions of the source, so a read-only demo file would
        // give a copy that no import could write to.
        QFile(FileName).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        MainModel()->OpenDatabase(FileName, QStringLiteral("demo"), false);
        // This stays null when the alias is not found. OpenInDataTab accepts that and returns
        // false.
        Metadata = MainModel()->MetadataList()->FindAlias(QStringLiteral("demo"));
    }
    // The destructor's body runs before the members are destroyed, so the database is closed
    // before Folder deletes the file under it.
    ~TDemoCopy() { MainModel()->acFileCloseAllExecute(nullptr); }

    QTemporaryDir Folder;
    QString FileName;
    TDLSQLiteMetadata *Metadata = nullptr;
};

TTallowinDataView *DataView()
{
    QWidget *form = ApplicationMainForm();
    return form ? form->findChild<TTallowinDataView *>() : nullptr;
}

// Clicks the table's node in the tree (or makes it current), the "Data" tab and a cell of its
// grid, which becomes the focused grid the exports write.
bool OpenInDataTab(TDLSQLiteMetadata *metadata, const QString &table)
{
    QObject *object = metadata ? metadata->FindObject(table) : nullptr;
    if (!object)
        return false;
    if (QStandardItem *node = Panel()->FindNode(object)) {
        TQeltTreeList *tree = Panel()->TreeView();
        // A node below a collapsed parent has no visible rectangle to click, so its parents are
        // expanded from the inside out and the node is then scrolled into view.
        for (QStandardItem *parent = node->parent(); parent; parent = parent->parent())
            tree->expand(parent->index());
        tree->scrollTo(node->index());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node->index()).center());
    } else {
        // Without a node in the tree the table is made current through the model, which leads to
        // the same tab without a click.
        MainModel()->SetCurrentObject(object);
    }
    QTabBar *tabs = Panel()->PageControl()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Data"))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    }
    TTallowinDataView *view = DataView();
    // The rows may arrive after the tab has opened, so up to 20 seconds are allowed. A table
    // without rows ends in false here, because there would be no cell to click.
    if (!view || !QTest::qWaitFor([view] { return view->Grid()->Model()->rowCount() > 0; }, 20000))
        return false;
    TQeltGridDBTableView *grid = view->Grid()->View();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(view->Grid()->Model()->index(0, 1)).center());
    // The click on the cell takes effect through the focus, so success is reported only when the
    // main model has a current dataset for the export commands.
    return QTest::qWaitFor([] { return MainModel()->CurrentDataSet() != nullptr; });
}

QStringList Rows(const QString &fileName, const QString &sql)
{
    // The file is read through a separate reader and not through the window's own dataset, so the
    // checks see what really reached the database. The reader is declared before the query and
    // therefore outlives it.
    std::unique_ptr<TDLSQLiteDatabase> reader = Test::OpenDatabase(fileName);
    TDLQuery query;
    query.SetDatabase(reader.get());
    query.SetSQL(QStringList{sql});
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList row;
        for (int i = 0; i < query.FieldCount(); ++i) {
            if (query.Field(i)->Visible())
                row.append(query.Field(i)->AsString());
        }
        // A row becomes one text with its visible fields joined by bars, so a count and a sum of
        // 1000 and 333 read "1000|333".
        rows.append(row.join(QLatin1Char('|')));
    }
    return rows;
}

// 1,000 rows: a header, quoted texts with commas and quotes, integers, reals, empty strings and
// empty cells.
QByteArray ThousandRows()
{
    QByteArray text = "id,name,quantity,price,note\r\n";
    for (int i = 1; i <= 1000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Row 7 becomes 7,"Item 7, ""special"" edition",49,1,note 7. The name holds both a comma
        // and doubled quotes, so it is read correctly only by a parser that follows the quoting.
        // Seventeen significant digits are enough to bring a double back exactly.
        QByteArray line = n + ",\"Item " + n + ", \"\"special\"\" edition\"," + QByteArray::number(i * 7 % 101) + "," +
                          QByteArray::number(i / 7.0, 'g', 17) + ",";
        // The note takes turns by i % 3: 333 rows get a quoted empty string, 334 get a text and
        // the remaining 333 get nothing at all. The import has to keep the quoted empty string
        // apart from the missing value, which becomes NULL.
        if (i % 3 == 0)
            line += "\"\"";
        else if (i % 3 == 1)
            line += "note " + n;
        text += line + "\r\n";
    }
    return text;
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // Opening for writing alone truncates an existing file. A failed write stops the whole run,
    // since the later checks would otherwise report the wrong cause.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(fileName));
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file gives empty bytes, so a missing export shows up as a failed comparison in
    // the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <class T> T *Child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// In the import dialog: the path typed, Start, and the log's last line once the import is done.
void ImportTyped(const QString &fileName, QString &lastLine)
{
    // This only leaves the handler behind; nothing happens until a modal window opens, so it must
    // be called before ClickMenuItem. The file name is copied, but lastLine is held by reference
    // and has to live until the dialog is closed.
    Test::OnNextModalWindow([fileName, &lastLine](QWidget *window) {
        auto *edit = Child<TQeltEdit>(window, "edFileName");
        // The dialog can open with a stored path in the edit, so the old text is removed before
        // the new one is typed.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, fileName);
        auto *start = Child<TQeltButton>(window, "btnStart");
        // Start becomes enabled in response to the typed path. If it does not, the handler only
        // warns and goes on, so that it still reaches Close and the modal loop can end.
        if (!QTest::qWaitFor([start] { return start->isEnabled(); }))
            qWarning("Start stays disabled");
        QTest::mouseClick(start, Qt::LeftButton);
        // The log is read straight after the click, so the import has to be finished when the
        // click returns. With an empty log the index is -1, and value then gives an empty string
        // instead of failing.
        lastLine =
            Child<TQeltMemo>(window, "memLog")->Lines().value(Child<TQeltMemo>(window, "memLog")->Lines().size() - 1);
        // Closing the dialog ends its modal loop, which lets the menu click in ClickMenuItem
        // return to the test.
        QTest::mouseClick(Child<TQeltButton>(window, "btnClose"), Qt::LeftButton);
    });
}

// In the export dialog: the delimiter clicked, the file typed, Start, the log's text.
void ExportTyped(const char *delimiterButton, const QString &fileName, QString &log)
{
    Test::OnNextModalWindow([delimiterButton, fileName, &log](QWidget *window) {
        auto *radio = Child<QRadioButton>(window, delimiterButton);
        // The click goes 6 pixels from the left edge, onto the indicator, because the middle of a
        // radio button stretched across the dialog may lie outside the part that takes clicks.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        auto *edit = Child<TQeltEdit>(window, "edFileName");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, fileName);
        auto *start = Child<TQeltButton>(window, "btnStart");
        if (!QTest::qWaitFor([start] { return start->isEnabled(); }, 3000))
            qWarning("Start stays disabled");
        QTest::mouseClick(start, Qt::LeftButton);
        // The whole text is kept here, not just the last line, because callers compare the row
        // count and the success message, which stand on two lines.
        log = Child<TQeltMemo>(window, "memLog")->Text();
        QTest::mouseClick(Child<TQeltButton>(window, "btnClose"), Qt::LeftButton);
    });
}

QString StoredValue(const QString &key)
{
    return GetRequiredService<IKeyValueSettings>()->GetValues(key);
}

// The demo's largest table out to CSV, TSV and JSON through the menu and the CSV back into a new
// table; what differs, or empty when everything came back.
QString RoundTripLargestTable(TDemoCopy &demo, const QString &folder)
{
    if (!OpenInDataTab(demo.Metadata, QStringLiteral("order_items")))
        return QStringLiteral("order_items is not in the Data tab");
    // The expected number comes from the database file itself, so the checks do not depend on how
    // many rows the demo table happens to hold.
    const int count = Rows(demo.FileName, QStringLiteral("select count(*) from order_items")).value(0).toInt();
    QString log;
    const QString csv = QDir(folder).filePath(QStringLiteral("order_items.csv"));
    ExportTyped("rbComma", csv, log);
    // The order of the two conditions matters: the click on the left runs the export and fills
    // log, and only then may the right side look at it.
    if (!ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To Text File (CSV, TSV)")) ||
        !log.endsWith(QStringLiteral("%1 rows exported\nExport successful!").arg(count)))
        return QStringLiteral("CSV export: ") + log;
    const QString tsv = QDir(folder).filePath(QStringLiteral("order_items.tsv"));
    ExportTyped("rbTab", tsv, log);
    // The file has one line end for the header and one for each row, so 3 rows would give 4. This
    // holds as long as no field contains a line break of its own.
    if (!ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To Text File (CSV, TSV)")) ||
        ReadAll(tsv).count("\r\n") != count + 1)
        return QStringLiteral("TSV export: ") + log;
    const QString json = QDir(folder).filePath(QStringLiteral("order_items.json"));
    Test::OnNextModalWindow([json](QWidget *window) {
        Child<TQeltEdit>(window, "edtFileName")->SetText(json);
        QTest::mouseClick(Child<TQeltButton>(window, "btnOK"), Qt::LeftButton);
    });
    // A missing or broken file parses to an empty document, whose "rows" array has size 0 and so
    // differs from the count.
    if (!ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To JSON")) ||
        QJsonDocument::fromJson(ReadAll(json)).object().value(QStringLiteral("rows")).toArray().size() != count)
        return QStringLiteral("JSON export");
    // The new table is named after the file. Importing order_items.csv itself would aim at the
    // existing table, so a copy under another name is imported.
    const QString again = QDir(folder).filePath(QStringLiteral("order_items_again.csv"));
    QFile::copy(csv, again);
    QString lastLine;
    ImportTyped(again, lastLine);
    if (!ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Import Text File (CSV, TSV)")) ||
        !lastLine.startsWith(QStringLiteral("Import complete in ")))
        return QStringLiteral("import: ") + lastLine;
    const QString columns = QStringLiteral("order_id, line_no, product_id, quantity, unit_price");
    // EXCEPT reports only rows of the left side that the right side lacks, so it is run both ways:
    // once for lost or altered rows and once for rows that were added.
    for (const auto &[left, right] :
         {std::pair{"order_items", "order_items_again"}, std::pair{"order_items_again", "order_items"}}) {
        const QString differing =
            Rows(demo.FileName, QStringLiteral("select count(*) from (select %1 from %2 except select %1 from %3)")
                                    .arg(columns, QLatin1String(left), QLatin1String(right)))
                .value(0);
        if (differing != QLatin1String("0"))
            return QStringLiteral("%1 rows of %2 are not in %3")
                .arg(differing, QLatin1String(left), QLatin1String(right));
    }
    return QString();
}

/// Records what the commands hand over, answering with set values; the grid caption is set.
class TRecordingTextTransferUi : public ITextTransferUi
{
public:
    void ImportTextFile(TDLSQLiteDatabase &, const QFont &, QString &path, QString &file) override
    {
        // The incoming values are saved before the answers overwrite them, because path and file
        // are passed by reference and serve both directions.
        Given = {path, file};
        path = AnswerPath;
        file = AnswerFile;
    }
    void ExportTextFile(TTextExportArgs &args) override
    {
        // The copy is taken first, so Export holds what the command proposed, while the command
        // goes on with the answers set below.
        Export = args;
        args.TextDataPath = AnswerPath;
        args.TextFileName = AnswerFile;
        args.Delimiter = AnswerDelimiter;
    }
    bool EditJsonExportOptions(TJsonExportOptions &options) override
    {
        JsonFileName = options.FileName();
        JsonSource = options.Source();
        // False means the options were cancelled, so the command must neither write a file nor
        // store its name.
        return false;
    }
    void OpenExportedFile(const QString &) override {}
    // An empty Caption makes the main model find a title from the query instead.
    QString GridCaption(QObject *) override { return Caption; }

    QStringList Given;
    TTextExportArgs Export;
    QString JsonFileName, JsonSource, Caption;
    QString AnswerPath, AnswerFile;
    QChar AnswerDelimiter;
};

} // namespace

class TextTransferWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // What a written file would open is recorded, never started.
        SetExportedFileOpener([this](const QString &fileName) { FOpened.append(fileName); });
    }
    void init()
    {
        // The settings file lives on between runs: every test starts without the keys it reads.
        const std::shared_ptr<IKeyValueSettings> settings = GetRequiredService<IKeyValueSettings>();
        for (const char *key : {"LastTextFileFolder", "LastTextFile", "LastDelimiter", "LastJSONFileFolder",
                                "LastJSONFile", "JSONExportValues", "JSONExportIncludeBlobs", "JSONExportIndented"})
            settings->SetValues(QLatin1String(key), QString());
    }

    void ImportsExportsAndImportsAgain()
    {
        TDemoCopy demo;
        QVERIFY(demo.Metadata);
        QTemporaryDir files;
        const QString source = files.filePath(QStringLiteral("people.csv"));
        WriteFile(source, ThousandRows());

        // Import/Export > Import Text File: the typed path, detection, Start.
        QString lastLine;
        ImportTyped(source, lastLine);
        QVERIFY(ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Import Text File (CSV, TSV)")));
        QVERIFY2(lastLine.startsWith(QStringLiteral("Import complete in ")) && lastLine.endsWith(QStringLiteral(" ms")),
                 qPrintable(lastLine));
        QCOMPARE(StoredValue(QStringLiteral("LastTextFile")), source);
        QCOMPARE(StoredValue(QStringLiteral("LastTextFileFolder")), files.path());
        // The metadata and the tree are given time to take up the new table, as either may follow
        // only after the dialog has closed.
        QTRY_VERIFY(demo.Metadata->FindObject(QStringLiteral("people")) != nullptr);
        QTRY_VERIFY(Panel()->FindNode(demo.Metadata->FindObject(QStringLiteral("people"))) != nullptr);
        // The numbers follow from ThousandRows: 334 texts and 333 empty strings make 667 notes
        // that are not NULL, and 333 of them equal ''. The last two sums show that each price was
        // stored as a real, whole ones such as 7 / 7 included, and each quantity as an integer.
        QCOMPARE(Rows(demo.FileName, QStringLiteral("select count(*), count(note), sum(note = ''), "
                                                    "sum(typeof(price) = 'real'), sum(typeof(quantity) = 'integer') "
                                                    "from people")),
                 QStringList{QStringLiteral("1000|667|333|1000|1000")});
        // The doubled quotes have become single ones, and the comma inside the quotes has not
        // split the field.
        QCOMPARE(Rows(demo.FileName, QStringLiteral("select name from people where id = 7")),
                 QStringList{QStringLiteral("Item 7, \"special\" edition")});

        // The Data tab shows its rows; the grid becomes the one the exports write.
        QVERIFY(OpenInDataTab(demo.Metadata, QStringLiteral("people")));
        TTallowinDataView *view = DataView();
        // The grid reads its rows a window at a time; its dataset counts all of them.
        QVERIFY(view->Grid()->Model()->rowCount() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(MainModel()->CurrentDataSet()->RecordCount(), 1000, 20000);

        // Export To Text File with Comma: the bytes the CSV writer gives for the same dataset; the
        // program's setting OpenExportedFile, switched on, hands the file to the opener.
        auto *settings = dynamic_cast<QObject *>(GetRequiredService<IKeyValueSettings>().get());
        QVERIFY(settings && settings->setProperty("OpenExportedFile", true));
        // A failed check returns from the test at once, and the guard then still switches the
        // setting off for the tests that follow. On the normal path it is switched off below,
        // before the next export.
        const auto settingOff = qScopeGuard([settings] { settings->setProperty("OpenExportedFile", false); });
        const QString csv = files.filePath(QStringLiteral("people-out.csv"));
        QString log;
        ExportTyped("rbComma", csv, log);
        QVERIFY(ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To Text File (CSV, TSV)")));
        // Exactly one entry is expected: the file was handed over once, under the typed path.
        QCOMPARE(FOpened, QStringList{csv});
        settings->setProperty("OpenExportedFile", false);
        FOpened.clear();
        QVERIFY2(log.endsWith(QStringLiteral("1000 rows exported\nExport successful!")), qPrintable(log));
        // The expected bytes come from a second writer on the same dataset. Its delimiter,
        // encoding and preamble must equal what the dialog uses without further clicks, because
        // the comparison covers each byte.
        TCSVExporter writer;
        writer.SetDataSet(MainModel()->CurrentDataSet());
        writer.SetDelimiter(u',');
        writer.SetEncoding(TEncoding::Ansi());
        writer.SetWriteEncodingPreamble(true);
        QCOMPARE(ReadAll(csv), writer.ExportToBytes());
        QCOMPARE(StoredValue(QStringLiteral("LastDelimiter")), QStringLiteral(","));
        QCOMPARE(StoredValue(QStringLiteral("LastTextFile")), csv);

        // With Tab: a .tsv.
        const QString tsv = files.filePath(QStringLiteral("people-out.tsv"));
        ExportTyped("rbTab", tsv, log);
        QVERIFY(ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To Text File (CSV, TSV)")));
        QVERIFY2(log.endsWith(QStringLiteral("Export successful!")), qPrintable(log));
        QVERIFY(ReadAll(tsv).startsWith("id\tname\tquantity\tprice\tnote\r\n"));
        QCOMPARE(StoredValue(QStringLiteral("LastDelimiter")), QStringLiteral("\t"));

        // Export To JSON, OK: "columns" name the table's columns, "rows" hold 1,000 objects.
        const QString json = files.filePath(QStringLiteral("people.json"));
        QString proposed;
        Test::OnNextModalWindow([json, &proposed](QWidget *window) {
            auto *edit = Child<TQeltEdit>(window, "edtFileName");
            proposed = edit->Text();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, json);
            QTest::mouseClick(Child<TQeltButton>(window, "btnOK"), Qt::LeftButton);
        });
        QVERIFY(ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To JSON")));
        // The proposal has no folder in front because init has cleared LastJSONFileFolder; the
        // table's name alone gives the file name.
        QCOMPARE(proposed, QStringLiteral("people.json"));
        const QJsonObject document = QJsonDocument::fromJson(ReadAll(json)).object();
        QStringList columns;
        for (const QJsonValue &column : document.value(QStringLiteral("columns")).toArray())
            columns.append(column.toObject().value(QStringLiteral("name")).toString());
        QCOMPARE(columns, (QStringList{"id", "name", "quantity", "price", "note"}));
        const QJsonArray rows = document.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 1000);
        QVERIFY(rows.at(0).isObject());
        QCOMPARE(StoredValue(QStringLiteral("LastJSONFile")), json);
        QCOMPARE(StoredValue(QStringLiteral("LastJSONFileFolder")), files.path());
        // The handler above touched only the file name, so this value is what the dialog stores
        // for an option left as it was.
        QCOMPARE(StoredValue(QStringLiteral("JSONExportIndented")), QStringLiteral("-1"));

        // The exported CSV into a second new table: the same rows, reals bit for bit.
        const QString again = files.filePath(QStringLiteral("people2.csv"));
        // The file name decides the table name, so the copy goes into people2 and leaves people in
        // place for the comparison.
        QVERIFY(QFile::copy(csv, again));
        ImportTyped(again, lastLine);
        QVERIFY(ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Import Text File (CSV, TSV)")));
        QVERIFY2(lastLine.startsWith(QStringLiteral("Import complete in ")), qPrintable(lastLine));
        const QString columnsList = QStringLiteral("id, name, quantity, price, note");
        for (const auto &[left, right] : {std::pair{"people", "people2"}, std::pair{"people2", "people"}}) {
            QCOMPARE(
                Rows(demo.FileName, QStringLiteral("select count(*) from (select %1 from %2 except select %1 from %3)")
                                        .arg(columnsList, QLatin1String(left), QLatin1String(right))),
                QStringList{QStringLiteral("0")});
        }
        // EXCEPT compares distinct rows and would not notice a row that came in twice, so the
        // number of rows is checked as well.
        QCOMPARE(Rows(demo.FileName, QStringLiteral("select count(*) from people2")), QStringList{"1000"});
        QCOMPARE(Rows(demo.FileName, QStringLiteral("PRAGMA synchronous")), QStringList{"2"});
        // With OpenExportedFile off no export opened anything.
        QVERIFY(FOpened.isEmpty());
    }

    void TheDemosLargestTableGoesOutAndComesBack()
    {
        TDemoCopy demo;
        QTemporaryDir files;
        const QString problem = RoundTripLargestTable(demo, files.path());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void TheCommandsNameTheExportAndStoreWhatTheDialogsLeave()
    {
        TDemoCopy demo;
        const std::shared_ptr<IKeyValueSettings> settings = GetRequiredService<IKeyValueSettings>();
        // The stored value has two characters on purpose: the command must pass on only the first,
        // as the check for ';' below shows.
        settings->SetValues(QStringLiteral("LastDelimiter"), QStringLiteral(";x"));
        settings->SetValues(QStringLiteral("LastTextFileFolder"), QStringLiteral("/data/text"));
        settings->SetValues(QStringLiteral("LastTextFile"), QStringLiteral("/data/text/last.csv"));
        settings->SetValues(QStringLiteral("LastJSONFileFolder"), QStringLiteral("/data/json"));
        auto recording = std::make_shared<TRecordingTextTransferUi>();
        // This caption holds characters that do not belong in a file name and a double blank. The
        // cleaned name drops them and leaves single blanks: "orders items 2024 q1 all".
        recording->Caption = QStringLiteral("orders * items / 2024 ? [q1]  \\ all");
        recording->AnswerPath = QStringLiteral("/data/other");
        recording->AnswerFile = QStringLiteral("/data/other/o.tsv");
        recording->AnswerDelimiter = u'\t';
        SetTextTransferUi(recording);
        // The recorder replaces the dialogs for the whole program, so the guard registers the
        // usual ones again, just as main did at the start.
        const auto restore = qScopeGuard([] { RegisterTextTransferUi(&GetGridCaption); });

        // A query over two tables: the grid's caption names the file, cleaned.
        TDLQuery query;
        query.SetDatabase(demo.Metadata->Database());
        query.SetSQL(QStringList{QStringLiteral(
            "select o.order_id, i.quantity from orders o join order_items i on i.order_id = o.order_id")});
        query.Open();
        // A bare widget will do as the current grid, because the recorder's GridCaption ignores
        // its argument and returns Caption.
        QWidget grid;
        MainModel()->SetCurrentGrid(&grid);
        MainModel()->SetCurrentDataSet(&query);
        QCOMPARE(MainModel()->DefaultExportName(), QStringLiteral("orders items 2024 q1 all"));
        QCOMPARE(MainModel()->ExportTitle(), recording->Caption);
        // The result is the stored JSON folder, the cleaned caption and the given extension.
        // LastJSONFile is empty at this point.
        QCOMPARE(MainModel()->DefaultExportFile(QStringLiteral(".json"), QStringLiteral("LastJSONFileFolder"),
                                                QStringLiteral("LastJSONFile")),
                 QStringLiteral("/data/json/orders items 2024 q1 all.json"));
        MainModel()->acExportToTextFileExecute(nullptr);
        QCOMPARE(recording->Export.Delimiter, QChar(u';'));
        QCOMPARE(recording->Export.TextDataPath, QStringLiteral("/data/text"));
        // The stored file is offered as it is, while the name made from the caption travels
        // separately in DataSetName. Source keeps the caption uncleaned.
        QCOMPARE(recording->Export.TextFileName, QStringLiteral("/data/text/last.csv"));
        QCOMPARE(recording->Export.DataSetName, QStringLiteral("orders items 2024 q1 all"));
        QCOMPARE(recording->Export.Source, recording->Caption);
        QCOMPARE(recording->Export.DataSet, &query);
        // The recorder's answers have replaced the three stored values, so the tab now stands
        // where ";x" was.
        QCOMPARE(StoredValue(QStringLiteral("LastDelimiter")), QStringLiteral("\t"));
        QCOMPARE(StoredValue(QStringLiteral("LastTextFileFolder")), QStringLiteral("/data/other"));
        QCOMPARE(StoredValue(QStringLiteral("LastTextFile")), QStringLiteral("/data/other/o.tsv"));

        // Without a caption: a query of one table names it; Cancel of the JSON options ends there.
        recording->Caption.clear();
        TDLQuery single;
        single.SetDatabase(demo.Metadata->Database());
        single.SetSQL(QStringList{QStringLiteral("select * from \"orders\"")});
        single.Open();
        MainModel()->SetCurrentDataSet(&single);
        QCOMPARE(MainModel()->ExportTitle(), QStringLiteral("orders"));
        MainModel()->acExportToJSONExecute(nullptr);
        QCOMPARE(recording->JsonFileName, QStringLiteral("/data/json/orders.json"));
        QCOMPARE(recording->JsonSource, QStringLiteral("orders"));
        // init has emptied this key and the recorder cancels, so a value here would mean that the
        // command stored a name without an export.
        QVERIFY(StoredValue(QStringLiteral("LastJSONFile")).isEmpty());

        // The import gets the stored folder and file and stores what the dialog leaves.
        settings->SetValues(QStringLiteral("LastTextFileFolder"), QStringLiteral("/data/in"));
        settings->SetValues(QStringLiteral("LastTextFile"), QStringLiteral("/data/in/a.csv"));
        MainModel()->SetCurrentDataSet(nullptr);
        MainModel()->SetCurrentGrid(nullptr);
        MainModel()->acImportTextFileExecute(nullptr);
        QCOMPARE(recording->Given, (QStringList{"/data/in", "/data/in/a.csv"}));
        QCOMPARE(StoredValue(QStringLiteral("LastTextFileFolder")), QStringLiteral("/data/other"));

        // A query of two tables without a caption is a "Query result".
        MainModel()->SetCurrentDataSet(&query);
        QCOMPARE(MainModel()->ExportTitle(), QStringLiteral("Query result"));
        QCOMPARE(MainModel()->DefaultExportName(), QString());
        // The model holds a plain pointer to the local query, so it is cleared before the query is
        // destroyed at the end of the test.
        MainModel()->SetCurrentDataSet(nullptr);
    }

private:
    QStringList FOpened;
};

namespace {

// The result serves as the exit code: 2, 3 and 4 name the step that could not be reached, and
// otherwise it is the number of failed pictures plus one for a failed round trip.
int SaveScreenshots()
{
    QWidget *form = ApplicationMainForm();
    form->resize(1200, 760);
    form->move(0, 0);
    QTest::qWait(1500);
    TDemoCopy demo;
    QTemporaryDir files;
    const QString source = files.filePath(QStringLiteral("products.csv"));
    WriteFile(source, ThousandRows());
    const QString folder = qEnvironmentVariable("TALLOWIN_SCREENSHOT");
    QDir().mkpath(folder);
    int failures = 0;
    const auto grab = [&failures, &folder](QWidget *window, const QString &name) {
        QTest::qWait(800);
        // The picture is cut from the whole screen, so it shows the dialog with its frame as
        // displayed. The rectangle is limited to the screen because a frame can reach beyond its
        // edge.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QImage picture = screen.copy(window->frameGeometry().intersected(screen.rect()));
        const int colours = Test::ColourCount(picture, picture.rect());
        std::printf("%s: %d colours\n", qPrintable(name), colours);
        // A picture of one or two colours is taken as a window that was not painted, and counts as
        // a failure.
        if (colours <= 2)
            ++failures;
        picture.save(QDir(folder).filePath(name));
    };
    Test::OnNextModalWindow([&grab, source](QWidget *window) {
        // The path is set only for the picture. The dialog is closed without Start, so these rows
        // never reach the database.
        Child<TQeltEdit>(window, "edFileName")->SetText(source);
        grab(window, QStringLiteral("text-import.png"));
        QTest::mouseClick(Child<TQeltButton>(window, "btnClose"), Qt::LeftButton);
    });
    if (!ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Import Text File (CSV, TSV)")))
        return 2;
    // The export command needs a current dataset, so a table is opened in the Data tab before its
    // menu item is clicked.
    if (!OpenInDataTab(demo.Metadata, QStringLiteral("order_items")))
        return 3;
    Test::OnNextModalWindow([&grab](QWidget *window) {
        grab(window, QStringLiteral("text-export.png"));
        QTest::mouseClick(Child<TQeltButton>(window, "btnClose"), Qt::LeftButton);
    });
    if (!ClickMenuItem(QStringLiteral("Import/Export"), QStringLiteral("Export To Text File (CSV, TSV)")))
        return 4;
    // On the X server too: the largest table out to CSV, TSV and JSON and the CSV back in.
    const QString problem = RoundTripLargestTable(demo, files.path());
    std::printf("round trip of order_items: %s\n", problem.isEmpty() ? "same rows" : qPrintable(problem));
    return failures + (problem.isEmpty() ? 0 : 1);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool screenshot = !qEnvironmentVariableIsEmpty("TALLOWIN_SCREENSHOT");
    // The three callbacks have separate tasks: the first registers what the main window is built
    // from, the second says when its panel exists, and the third does the work and returns the
    // exit code.
    Test::RunInMainWindow(
        argc, argv,
        [] {
            RegisterVclObjectEditor(&RegisterThemePropertyEditor);
            RegisterTallowinSettingsViewModel();
            RegisterDbPropertiesViewModels();
            RegisterTextTransferUi(&GetGridCaption);
            RegisterTabViews();
            RegisterMainWindowViews();
        },
        [] { return Panel() != nullptr; },
        [screenshot, argc, argv] {
            // Only one of the two runs: with the variable set the test class is not created, so
            // its opener and its clearing of the settings are not in effect either.
            if (screenshot)
                return SaveScreenshots();
            TextTransferWindowTest test;
            return QTest::qExec(&test, argc, argv);
        });
}

#include "TextTransferWindowTest.moc"
