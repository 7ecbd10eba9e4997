/*
 * Drives the text export dialog through its real widgets and checks what it shows, writes, logs
 * and reports. A test builds an open query over a small orders table, hands it to the form with a
 * folder and a name, sets the encoding, delimiter and switches by clicks, and then presses Start.
 * The services object made before each test stands in for the dialogs, messages, settings, error
 * handler and file opener: answers are placed in it before a click, and the recorded calls are
 * read from it afterwards. Start is enabled with a delay, so tests wait for the button before they
 * press it. The resulting bytes are compared with a directly configured exporter and, in one test,
 * read back by Python's csv module.
 */
#include "transfer/views/TfrmTextExport.h"

#include "datasets/TDLQuery.h"
#include "support/TTestDatabase.h"
#include "transfer/TCSVExporter.h"
#include "transfer/views/TextTransferTestSupport.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Each row carries something the writer has to treat specially: a null and an empty note, a comma,
// double quotes, a line break inside a value, a non-ASCII letter, a very large number and a tab.
// Tests rely on the number of rows (the log says "4 rows exported") and on their positions, so a
// new row changes expectations further down.
const QString Setup =
    QStringLiteral("create table orders(id integer primary key, name text, amount real, note text);"
                   "insert into orders values(1, 'plain', 1.5, null);"
                   "insert into orders values(2, 'with, comma', 0.1, '');"
                   "insert into orders values(3, 'with \"quotes\"', -2.25, 'line' || char(13, 10) || 'break');"
                   "insert into orders values(4, 'caf' || char(233), 1e300, 'tab' || char(9) || 'inside');");

// An open query over the orders of a fresh database.
struct TOrders
{
    TOrders() : File(Setup)
    {
        Query.SetDatabase(File.Database.get());
        Query.SetSQL(QStringList{QStringLiteral("select * from orders order by id")});
        // The form enables Start only for an open dataset, so the query is opened here and stays
        // open while the fixture lives.
        Query.Open();
    }
    // File is declared before Query on purpose: members are destroyed in reverse order, so the
    // query goes while the database it was given by raw pointer still exists.
    TTestDatabaseFile File;
    TDLQuery Query;
};

// Looks through the whole object tree by object name and by type; a widget of the right name but
// another class counts as not found. A miss ends the test program with qFatal, so callers use the
// result without a null check.
template <class T> T *Child(QWidget &form, const char *name)
{
    T *child = form.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// The opener's settings: the orders, the folder and the dataset's name.
void ProposeOrdersIn(TfrmTextExport &form, TOrders &orders, const QTemporaryDir &folder)
{
    // With these three values the form is expected to propose the folder's orders.csv, or
    // orders.tsv once the delimiter is a tab. No file name is typed, so a test using this helper
    // depends on that proposal.
    form.SetDataSet(&orders.Query);
    form.SetTextDataPath(folder.path());
    form.SetDataSetName(QStringLiteral("orders"));
}

TQeltButton *StartButton(TfrmTextExport &form)
{
    return Child<TQeltButton>(form, "btnStart");
}

// The lines come back as one string joined by line feeds, which lets tests compare the whole log
// or split it again.
QString LogText(TfrmTextExport &form)
{
    return Child<TQeltMemo>(form, "memLog")->Text();
}

} // namespace

class TfrmTextExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so answers and
    // recorded calls do not carry over from one run to the next.
    void init() { FServices = std::make_unique<TTextDialogServices>(); }
    // The old services are destroyed here, before the next init constructs new ones. With the
    // assignment in init alone, the new object would be constructed while the old one still
    // existed.
    void cleanup() { FServices.reset(); }

    void ShowsItsGroupsWithTheirDefaults()
    {
        TfrmTextExport form;
        // The form must be shown before the visibility checks: isVisible is false for a child of a
        // hidden window, whatever the child's own state is.
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Export To Text File (CSV, TSV)"));
        QStringList groups;
        // The boxes arrive in the order of the object tree, so the comparison also fixes the order
        // in which the form adds its groups.
        for (QGroupBox *box : form.findChildren<QGroupBox *>())
            groups.append(box->title());
        QCOMPARE(groups, (QStringList{"Destination", "Encoding", "Delimiter", "Log"}));
        QStringList encodings;
        for (QRadioButton *radio : Child<QGroupBox>(form, "gbEncoding")->findChildren<QRadioButton *>())
            encodings.append(radio->text());
        QCOMPARE(encodings, (QStringList{"Default ANSI code page", "ASCII", "UTF-8", "UTF-16le", "UTF-16be"}));
        QVERIFY(Child<QRadioButton>(form, "rbAnsi")->isChecked());
        QVERIFY(Child<TQeltToggleSwitch>(form, "tsWritePreamble")->Checked());
        QVERIFY(Child<QRadioButton>(form, "rbComma")->isChecked());
        QCOMPARE(Child<QRadioButton>(form, "rbOther")->text(), QStringLiteral("Other: "));
        // A custom delimiter is a single character, in step with Delimiter() returning one QChar.
        QCOMPARE(Child<TQeltEdit>(form, "edOther")->maxLength(), 1);
        QVERIFY(Child<TQeltToggleSwitch>(form, "tsAlwaysQuote")->isVisible());
        QVERIFY(!Child<TQeltToggleSwitch>(form, "tsAlwaysQuote")->Checked());
        QVERIFY(Child<TQeltMemo>(form, "memLog")->isReadOnly());
        QCOMPARE(StartButton(form)->Caption(), QStringLiteral("Start"));
        auto *close = Child<TQeltButton>(form, "btnClose");
        QVERIFY(close->Cancel() && close->Default());
        // Neither a file name nor a dataset has been given yet, so Start is disabled from the
        // beginning.
        QVERIFY(!StartButton(form)->isEnabled());
        QCOMPARE(form.Delimiter(), QChar(u','));
        QCOMPARE(form.EffectivePlacementKey(), QStringLiteral("TextExport"));
        QVERIFY(form.width() >= 85 * 8);
        QVERIFY(form.height() >= 34 * 13);
    }

    void TheCaptionNamesTheSource()
    {
        TfrmTextExport form;
        form.SetSource(QStringLiteral("orders"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Export To Text File (CSV, TSV) - orders"));
    }

    void EscapeCloses()
    {
        TfrmTextExport form;
        bool closed = false;
        // The hook has to be registered before ShowModal, which returns only when the window has
        // closed. The flag records that the modal window was the export form; that the test gets
        // past ShowModal shows that Escape closed it.
        OnNextModalWindow([&closed](QWidget *window) {
            closed = window->objectName() == QLatin1String("frmTextExport");
            QTest::keyClick(window, Qt::Key_Escape);
        });
        form.ShowModal();
        QVERIFY(closed);
    }

    void StartWaitsForAFileADataSetAndADelimiter()
    {
        TOrders orders;
        TfrmTextExport form;
        form.show();
        QTRY_VERIFY(!StartButton(form)->isEnabled());
        QTest::keyClicks(Child<TQeltEdit>(form, "edFileName"), QStringLiteral("data.csv"));
        // A fixed wait is needed here: the button is already disabled, so a QTRY check would pass
        // at once and would not notice a delayed update that enables it by mistake.
        QTest::qWait(250);
        QVERIFY2(!StartButton(form)->isEnabled(), "no dataset");
        form.SetDataSet(&orders.Query);
        QTRY_VERIFY(StartButton(form)->isEnabled());
        ClickIndicator(Child<QRadioButton>(form, "rbOther"));
        QTRY_VERIFY2(!StartButton(form)->isEnabled(), "an empty Other edit");
        // While Other is selected and its edit is empty, the delimiter is the null character,
        // which stands for "none chosen" and keeps Start disabled.
        QCOMPARE(form.Delimiter(), QChar());
        QTest::keyClicks(Child<TQeltEdit>(form, "edOther"), QStringLiteral("|"));
        QTRY_VERIFY(StartButton(form)->isEnabled());
        QCOMPARE(form.Delimiter(), QChar(u'|'));
        // The query is closed behind the form's back, so the form has to find out by itself. QTRY
        // keeps processing events until the button follows or the timeout ends.
        orders.Query.Close();
        QTRY_VERIFY2(!StartButton(form)->isEnabled(), "a closed dataset");
    }

    void TabChangesTheExtensionAndHidesTheQuoting()
    {
        TfrmTextExport form;
        form.show();
        QTest::keyClicks(Child<TQeltEdit>(form, "edFileName"), QStringLiteral("data.csv"));
        // Picking the tab turns data.csv into data.tsv at once, and picking another delimiter
        // turns it back. The quoting switch goes and returns with the same clicks.
        ClickIndicator(Child<QRadioButton>(form, "rbTab"));
        QCOMPARE(form.TextFileName(), QStringLiteral("data.tsv"));
        QVERIFY(!Child<TQeltToggleSwitch>(form, "tsAlwaysQuote")->isVisible());
        ClickIndicator(Child<QRadioButton>(form, "rbSemicolon"));
        QCOMPARE(form.TextFileName(), QStringLiteral("data.csv"));
        QVERIFY(Child<TQeltToggleSwitch>(form, "tsAlwaysQuote")->isVisible());
    }

    void ProposesTheDataSetsFileInTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("semicolon") << "out" << QChar(u';') << "out/orders.csv";
        // A folder with or without a trailing slash must give the same path, with no doubled
        // separator.
        QTest::newRow("trailing slash") << "out/" << QChar(u';') << "out/orders.csv";
        QTest::newRow("tab") << "out" << QChar(u'\t') << "out/orders.tsv";
        QTest::newRow("no folder") << "" << QChar(u',') << "orders.csv";
    }
    void ProposesTheDataSetsFileInTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QChar, delimiter);
        QFETCH(QString, expected);
        QTemporaryDir temporary;
        const QString root = WithSlash(temporary.path());
        TfrmTextExport form;
        // This name is meant to lose: once the dataset's name is set, the form is expected to
        // replace it with the proposal.
        form.SetTextFileName(QStringLiteral("given by the opener.csv"));
        // The folder is only named, not created, because a proposal does not need it to exist. An
        // empty folder is passed without the root, so that the form really gets none.
        form.SetTextDataPath(folder.isEmpty() ? folder : root + folder);
        form.SetDelimiter(delimiter);
        form.SetDataSetName(QStringLiteral("orders"));
        form.show();
        // With the root "/tmp/x/", for example, the tab row expects "/tmp/x/out/orders.tsv".
        QCOMPARE(form.TextFileName(), folder.isEmpty() ? expected : root + expected);
        QCOMPARE(Child<TQeltToggleSwitch>(form, "tsAlwaysQuote")->isVisible(), delimiter != u'\t');
    }

    void BrowseOffersTheSaveDialogOfTextFiles()
    {
        TfrmTextExport form;
        form.SetTextDataPath(QStringLiteral("/data/out"));
        form.SetTextFileName(QStringLiteral("/data/out/a.csv"));
        form.SetDelimiter(u'\t');
        // The fake dialog hands this name back as the user's choice. It must be set before the
        // click, since the click runs the dialog before it returns.
        FServices->Dialog->Chosen = QStringLiteral("/data/new/b.tsv");
        form.show();
        QTest::mouseClick(Child<TQeltButton>(form, "btnBrowse"), Qt::LeftButton);
        const TFakeOpenDialog &dialog = *FServices->Dialog;
        QVERIFY(dialog.IsSaveDialog);
        QCOMPARE(dialog.GivenFileName, QStringLiteral("/data/out/a.csv"));
        QCOMPARE(dialog.InitialDirAtExecute, QStringLiteral("/data/out"));
        // The default extension follows the delimiter, here the tab, and not the .csv of the
        // current file name.
        QCOMPARE(dialog.DefaultExt, QStringLiteral(".tsv"));
        QCOMPARE(dialog.Filter, QStringLiteral("CSV (comma, semicolon or custom delimited) (*.csv)|*.csv|"
                                               "TSV (tab delimited) (*.tsv)|*.tsv|All files (*.*)|*.*"));
        QCOMPARE(form.TextFileName(), QStringLiteral("/data/new/b.tsv"));
        // The folder of the chosen file becomes the new data path, replacing /data/out.
        QCOMPARE(form.TextDataPath(), QStringLiteral("/data/new"));
    }

    void AnExistingFileAnsweredNoStaysAsItWas()
    {
        TOrders orders;
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("orders.csv"));
        WriteBytes(fileName, "old");
        TfrmTextExport form;
        form.SetDataSet(&orders.Query);
        form.SetTextFileName(fileName);
        form.show();
        FServices->Messages->Answer = TModalResult::mrNo;
        QTRY_VERIFY(StartButton(form)->isEnabled());
        QTest::mouseClick(StartButton(form), Qt::LeftButton);
        QCOMPARE(FServices->Messages->Texts, QStringList{QStringLiteral("Overwrite existing file?")});
        QCOMPARE(FServices->Messages->Types.value(0), TMsgDlgType::mtWarning);
        // The old bytes must survive, so the question has to come before the file is opened for
        // writing.
        QCOMPARE(ReadBytes(fileName), QByteArray("old"));
        QCOMPARE(LogText(form), QString());
        QVERIFY(FServices->Opened.isEmpty());
    }

    void WritesWhatTheCSVWriterWritesAndOpensIt_data()
    {
        // The encoding column holds the object name of the radio button to click. The other three
        // say whether the preamble is written, whether text is always quoted and whether the file
        // is opened after the export.
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("preamble");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<bool>("open");
        QTest::newRow("ANSI") << "rbAnsi" << true << false << true;
        QTest::newRow("UTF-8 with mark, quoting") << "rbUtf8" << true << true << true;
        QTest::newRow("UTF-8 without mark") << "rbUtf8" << false << false << true;
        QTest::newRow("UTF-16le, not opened") << "rbUtf16LE" << true << false << false;
        QTest::newRow("UTF-16be") << "rbUtf16BE" << true << false << true;
        QTest::newRow("ASCII") << "rbAscii" << true << false << true;
    }
    void WritesWhatTheCSVWriterWritesAndOpensIt()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, preamble);
        QFETCH(bool, quote);
        QFETCH(bool, open);
        TOrders orders;
        QTemporaryDir folder;
        FServices->Settings->SetOpenExportedFile(open);
        TfrmTextExport form;
        ProposeOrdersIn(form, orders, folder);
        form.show();
        ClickIndicator(Child<QRadioButton>(form, encoding.toLatin1().constData()));
        // The preamble switch starts on and the quoting switch starts off, so one is clicked to
        // clear it and the other to set it. A changed default would invert these clicks.
        if (!preamble)
            ClickIndicator(Child<TQeltToggleSwitch>(form, "tsWritePreamble"));
        if (quote)
            ClickIndicator(Child<TQeltToggleSwitch>(form, "tsAlwaysQuote"));
        QTRY_VERIFY(StartButton(form)->isEnabled());
        QTest::mouseClick(StartButton(form), Qt::LeftButton);
        const QString fileName = folder.filePath(QStringLiteral("orders.csv"));
        // The same two lines are expected for every encoding, ASCII included, although the letter
        // in row 4 lies outside ASCII.
        QCOMPARE(LogText(form), QStringLiteral("4 rows exported\nExport successful!"));

        // Names that match none of the comparisons end up as UTF-16be, so a new encoding row needs
        // its own branch here.
        const TEncoding expected = encoding == QLatin1String("rbAnsi")      ? TEncoding::Ansi()
                                   : encoding == QLatin1String("rbUtf8")    ? TEncoding::UTF8()
                                   : encoding == QLatin1String("rbAscii")   ? TEncoding::FromName("ASCII")
                                   : encoding == QLatin1String("rbUtf16LE") ? TEncoding::UTF16LE()
                                                                            : TEncoding::UTF16BE();
        // A second exporter with the same settings supplies the expected bytes, so the comparison
        // shows that the form passes every choice on. The open query is exported a second time
        // here and must yield all its rows again.
        TCSVExporter writer;
        writer.SetDataSet(&orders.Query);
        writer.SetDelimiter(u',');
        writer.SetEncoding(expected);
        writer.SetWriteEncodingPreamble(preamble);
        writer.SetAlwaysQuoteTextValues(quote);
        QCOMPARE(ReadBytes(fileName), writer.ExportToBytes());
        QCOMPARE(FServices->Opened, open ? QStringList{fileName} : QStringList());
        QCOMPARE(form.TextDataPath(), folder.path());
        QVERIFY(FServices->Errors.isEmpty());
    }

    void ATabExportListsItsReplacementsBeforeTheSuccess()
    {
        TOrders orders;
        QTemporaryDir folder;
        TfrmTextExport form;
        ProposeOrdersIn(form, orders, folder);
        // Changing the delimiter after the proposal also changes the proposed name, which the
        // check on orders.tsv below confirms.
        form.SetDelimiter(u'\t');
        form.show();
        QCOMPARE(form.TextFileName(), folder.filePath(QStringLiteral("orders.tsv")));
        QTRY_VERIFY(StartButton(form)->isEnabled());
        QTest::mouseClick(StartButton(form), Qt::LeftButton);
        const QStringList lines = LogText(form).split(QLatin1Char('\n'));
        // One line stands between the row count and the success message. The notes with the line
        // break and the tab are the values that clash with the structure of a tab-delimited file.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), QStringLiteral("4 rows exported"));
        QVERIFY2(lines.at(1).contains(QStringLiteral("[INVALID_DATA]")), qPrintable(lines.at(1)));
        QCOMPARE(lines.last(), QStringLiteral("Export successful!"));
        QVERIFY(ReadBytes(folder.filePath(QStringLiteral("orders.tsv"))).contains("[INVALID_DATA]"));
    }

    void AFileThatCannotBeCreatedGoesToTheLogAndTheHandler()
    {
        TOrders orders;
        QTemporaryDir folder;
        TfrmTextExport form;
        form.SetDataSet(&orders.Query);
        // The subfolder "missing" does not exist, so creating the file fails after Start was
        // allowed; the form enables the button without testing the path.
        form.SetTextFileName(folder.filePath(QStringLiteral("missing/orders.csv")));
        form.show();
        QTRY_VERIFY(StartButton(form)->isEnabled());
        QTest::mouseClick(StartButton(form), Qt::LeftButton);
        QCOMPARE(FServices->Errors.size(), 1);
        QVERIFY2(FServices->Errors.first().startsWith(QStringLiteral("Cannot create file")),
                 qPrintable(FServices->Errors.first()));
        // The error reaches both the handler and the log with the same text, and the log must end
        // with it, without a success line.
        QVERIFY(LogText(form).endsWith(FServices->Errors.first()));
        QVERIFY(!LogText(form).contains(QStringLiteral("Export successful!")));
        QVERIFY(form.isEnabled());
        QVERIFY(FServices->Opened.isEmpty());
    }

    void PythonsCSVReaderReadsTheFileBack()
    {
        TOrders orders;
        QTemporaryDir folder;
        TfrmTextExport form;
        ProposeOrdersIn(form, orders, folder);
        form.show();
        ClickIndicator(Child<QRadioButton>(form, "rbUtf8"));
        // The preamble is switched off because Python's "utf-8" codec would keep a byte order mark
        // as part of the first field.
        ClickIndicator(Child<TQeltToggleSwitch>(form, "tsWritePreamble"));
        QTRY_VERIFY(StartButton(form)->isEnabled());
        QTest::mouseClick(StartButton(form), Qt::LeftButton);
        QProcess python;
        // newline='' leaves line breaks to the csv reader; without it the \r\n inside the note
        // would arrive as \n. json.dumps escapes non-ASCII characters, so the output does not
        // depend on the console encoding. The test needs python3 on the path and fails if it
        // cannot be started.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f))))\n"),
                      folder.filePath(QStringLiteral("orders.csv"))});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // Five records are the header and four rows; the break inside the quoted note must not
        // start a sixth. Index 0 is the header, so rows.at(2) is the order with id 2, and the
        // columns are id, name, amount and note.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0).toArray().at(1).toString(), QStringLiteral("name"));
        QCOMPARE(rows.at(2).toArray().at(1).toString(), QStringLiteral("with, comma"));
        QCOMPARE(rows.at(3).toArray().at(1).toString(), QStringLiteral("with \"quotes\""));
        QCOMPARE(rows.at(3).toArray().at(3).toString(), QStringLiteral("line\r\nbreak"));
        QCOMPARE(rows.at(4).toArray().at(1).toString(), QStringLiteral("caf\u00e9"));
        // Numbers are compared after parsing, so the exporter may write 1e300 in any notation that
        // gives the same value.
        QCOMPARE(rows.at(4).toArray().at(2).toString().toDouble(), 1e300);
        QCOMPARE(rows.at(2).toArray().at(2).toString().toDouble(), 0.1);
    }

private:
    // QTemporaryDir returns its path without a trailing slash, and the expected names are appended
    // directly to the root.
    static QString WithSlash(const QString &path) { return path.endsWith(u'/') ? path : path + u'/'; }

    std::unique_ptr<TTextDialogServices> FServices;
};

// Creates the QApplication the widgets need and runs the slots. The .moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TfrmTextExportTest)

#include "TfrmTextExportTest.moc"
