// The connection-string editor as a user meets it: the two sources and their enabling and
// focus, Browse and Build through fakes of the file dialog and the builder, OK and Cancel under
// the modal run, the form's size; the builder on the installed drivers and a string's pairs.
#include "transfer/views/TfrmConnEdit.h"

#include "foundation/TServices.h"
#include "support/OdbcTestSources.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/IOpenDialog.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Returns a reference, so initTestCase can store the fake through the call, and the service
// factory and the tests then reach the same pointer. It is null until initTestCase has run, and
// init() dereferences it.
std::shared_ptr<TFakeOpenDialog> &OpenDialog()
{
    static std::shared_ptr<TFakeOpenDialog> dialog;
    return dialog;
}

// Runs act on the active modal window once the modal loop has started.
void WhenModal(const std::function<void(QWidget *)> &act)
{
    // The zero timer fires only once an event loop runs, so WhenModal has to be called before the
    // call that opens the window. The lambda copies act, because the caller's temporary function
    // is gone by the time it runs.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

// A click on the radio button's indicator, where a user clicks.
void ClickRadio(QRadioButton *radio)
{
    // Without a position, mouseClick aims at the widget's centre, which can lie beyond the label
    // on a wide radio button and miss. Half the height serves for both coordinates: at a height of
    // 20 the click lands on (10, 10), near the left edge.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
}

} // namespace

// Qt Test runs initTestCase once, init before each test run, and a slot ending in _data to fill
// the rows of the test with the same name. FIni and the fake dialog are shared by the tests; only
// the dialog is reset between them.
class TfrmConnEditTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TOdbcInstIni> FIni;

    // Reads FIni, so it works only after initTestCase; the _data slots may use it because they run
    // later.
    QString InFolder(const QString &name) const { return FIni->DsnFolder + QLatin1Char('/') + name; }

private Q_SLOTS:
    void initTestCase()
    {
        FIni = std::make_unique<TOdbcInstIni>();
        QFile file(InFolder(QStringLiteral("sales.dsn")));
        // Opening for writing is what creates the file. It stays empty, as the tests need only its
        // name in the folder.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These two units return in the size checks, as 85 * 8 for the width and 15 * 16 for the
        // height.
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16));
        OpenDialog() = std::make_shared<TFakeOpenDialog>();
        // The factory hands out the one shared fake instead of a new one, so a test can set Chosen
        // before the click and read Executions after it.
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([] { return OpenDialog(); });
    }
    // Assigns a fresh value to the existing object and leaves the pointer alone, so counts and
    // choices of an earlier test do not leak into the exact counts checked later.
    void init() { *OpenDialog() = TFakeOpenDialog(); }

    void ShowsTheControlsOfTheSourceGroup()
    {
        TfrmConnEdit form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Connection string"));
        QCOMPARE(form.SourceGroup()->title(), QStringLiteral("Source of connection"));
        QCOMPARE(form.DataLinkRadio()->text(), QStringLiteral("Use data link file"));
        QCOMPARE(form.BrowseButton()->text(), QStringLiteral("Browse..."));
        QCOMPARE(form.ConnectionStringRadio()->text(), QStringLiteral("Use connection string"));
        QCOMPARE(form.BuildButton()->text(), QStringLiteral("Build..."));
        QCOMPARE(form.OkButton()->text(), QStringLiteral("OK"));
        QCOMPARE(form.CancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(form.OkButton()->isDefault());
        // No Load has been called here, so this is the source a new form starts with.
        QVERIFY(form.ConnectionStringRadio()->isChecked());
        // Top to bottom, the side buttons on the right of their boxes.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Maps into the form's coordinates, since a plain y() is relative to each widget's own
        // parent and could not be compared across the group's edge.
        const auto y = [&form](QWidget *w) { return w->mapTo(&form, QPoint()).y(); };
        QVERIFY(y(form.DataLinkRadio()) < y(form.DataLinkCombo()));
        QVERIFY(y(form.DataLinkCombo()) < y(form.ConnectionStringRadio()));
        QVERIFY(y(form.ConnectionStringRadio()) < y(form.ConnectionStringEdit()));
        QVERIFY(y(form.ConnectionStringEdit()) < y(form.OkButton()));
        // The last pixel column of the combo is x + width - 1: at x 10 and width 100 that is 109,
        // so a button starting at 110 passes.
        QVERIFY(form.BrowseButton()->x() > form.DataLinkCombo()->x() + form.DataLinkCombo()->width() - 1);
        QVERIFY(form.CancelButton()->x() > form.OkButton()->x());
        QCOMPARE(form.BrowseButton()->width(), form.BuildButton()->width());
        QCOMPARE(form.width(), 85 * 8);
        // The minimum equals the opening width of 680, so the form cannot be made narrower than it
        // opens.
        QCOMPARE(form.minimumWidth(), 85 * 8);
        QVERIFY(form.height() >= 15 * 16);
        // The combo holds the data link files of unixODBC's folder.
        QCOMPARE(form.DataLinkCombo()->count(), 1);
        QCOMPARE(form.DataLinkCombo()->itemText(0), QStringLiteral("sales.dsn"));
    }

    void TheRadioButtonsSwitchTheEnablingAndTheFocus()
    {
        TfrmConnEdit form;
        form.Load(QStringLiteral("DRIVER={SQLite3};Database=/tmp/x.db"));
        form.show();
        // Waits for activation and not just exposure, because focusWidget() reports a widget only
        // while a window of the application has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.ConnectionStringEdit()->isEnabled());
        QVERIFY(form.BuildButton()->isEnabled());
        QVERIFY(!form.DataLinkCombo()->isEnabled());
        QVERIFY(!form.BrowseButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form.ConnectionStringEdit());

        ClickRadio(form.DataLinkRadio());
        QVERIFY(form.DataLinkRadio()->isChecked());
        QVERIFY(!form.ConnectionStringRadio()->isChecked());
        QVERIFY(form.DataLinkCombo()->isEnabled());
        QVERIFY(form.BrowseButton()->isEnabled());
        QVERIFY(!form.ConnectionStringEdit()->isEnabled());
        QVERIFY(!form.BuildButton()->isEnabled());
        // An editable combo contains a line edit, so either of the two may be reported as holding
        // the focus.
        QVERIFY(QApplication::focusWidget() == form.DataLinkCombo() ||
                QApplication::focusWidget() == form.DataLinkCombo()->lineEdit());

        ClickRadio(form.ConnectionStringRadio());
        QVERIFY(form.ConnectionStringEdit()->isEnabled());
        QVERIFY(!form.DataLinkCombo()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form.ConnectionStringEdit());
    }

    void LoadsTheInputIntoItsSource_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("useFile");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("edit");
        // A file in the DSN folder is shown by its bare name, while one elsewhere keeps its full
        // path.
        QTest::newRow("a file in the DSN folder")
            << "FILE NAME=" + InFolder("sales.dsn") << true << "sales.dsn" << QString();
        QTest::newRow("a file elsewhere") << "FILE NAME=/srv/b.dsn" << true << "/srv/b.dsn" << QString();
        // The prefix is matched by case, so this text counts as a connection string and goes to
        // the edit unchanged.
        QTest::newRow("the prefix in lower case")
            << "file name=/srv/b.dsn" << false << QString() << "file name=/srv/b.dsn";
    }
    void LoadsTheInputIntoItsSource()
    {
        QFETCH(QString, input);
        QFETCH(bool, useFile);
        TfrmConnEdit form;
        form.Load(input);
        QCOMPARE(form.DataLinkRadio()->isChecked(), useFile);
        QCOMPARE(form.DataLinkCombo()->isEnabled(), useFile);
        QTEST(form.DataLinkCombo()->currentText(), "combo");
        QTEST(form.ConnectionStringEdit()->Text(), "edit");
        // Loading and reading back must not alter the text, even where the combo shows only
        // "sales.dsn" and the folder has to be put back in front.
        QCOMPARE(form.Result(), input);
    }

    void BrowseAsksTheFileDialogService()
    {
        TfrmConnEdit form;
        form.Load(QStringLiteral("FILE NAME=/srv/dsn/old.dsn"));
        OpenDialog()->Chosen = QStringLiteral("/srv/other/new.dsn");
        QTest::mouseClick(form.BrowseButton(), Qt::LeftButton);
        QCOMPARE(OpenDialog()->Executions, 1);
        QCOMPARE(OpenDialog()->IsSaveDialog, false);
        // The dialog starts in the folder of the file currently in the combo, here /srv/dsn from
        // /srv/dsn/old.dsn.
        QCOMPARE(OpenDialog()->InitialDirAtExecute, QStringLiteral("/srv/dsn"));
        QVERIFY(OpenDialog()->Filter.contains(QStringLiteral("*.dsn")));
        QCOMPARE(form.DataLinkCombo()->currentText(), QStringLiteral("/srv/other/new.dsn"));
        QCOMPARE(form.Result(), QStringLiteral("FILE NAME=/srv/other/new.dsn"));

        // With nothing chosen the dialog still runs, so the count reaches 2, but the combo must
        // keep the earlier file.
        OpenDialog()->Chosen.clear();
        QTest::mouseClick(form.BrowseButton(), Qt::LeftButton);
        QCOMPARE(OpenDialog()->Executions, 2);
        QCOMPARE(form.DataLinkCombo()->currentText(), QStringLiteral("/srv/other/new.dsn"));
    }

    void BuildAsksTheBuilderWithTheEditText()
    {
        QStringList asked;
        // The builder is passed in as a function, so the click opens no modal window. The lambda
        // refers to asked, which is declared before the form and so outlives it.
        TfrmConnEdit form(nullptr, PromptDataLinkFile, [&asked](QWidget *, const QString &text) {
            asked.append(text);
            return text + QStringLiteral(";Port=5432");
        });
        form.Load(QStringLiteral("DRIVER={PostgreSQL Unicode}"));
        QTest::mouseClick(form.BuildButton(), Qt::LeftButton);
        QCOMPARE(asked, QStringList{QStringLiteral("DRIVER={PostgreSQL Unicode}")});
        // The returned text replaces the edit's content; appending it would show the driver twice.
        QCOMPARE(form.ConnectionStringEdit()->Text(), QStringLiteral("DRIVER={PostgreSQL Unicode};Port=5432"));
        QCOMPARE(OpenDialog()->Executions, 0);
    }

    // The action words are read by their ends: a leading "type" enters text and a trailing
    // "cancel" picks the Cancel button, so "type cancel" does both.
    void OkAndCancelGiveTheirResults_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("changed");
        const QString inFolder = "FILE NAME=" + InFolder("sales.dsn");
        // OK alone does not count as a change; the resulting text has to differ from the input.
        QTest::newRow("OK on a file in the folder keeps the text") << inFolder << "ok" << inFolder << false;
        QTest::newRow("OK on a typed string") << "DSN=x"
                                              << "type"
                                              << "DRIVER={SQLite3};Database=/tmp/a.db" << true;
        QTest::newRow("Cancel after typing keeps the input") << "DSN=x"
                                                             << "type cancel"
                                                             << "DSN=x" << false;
        QTest::newRow("Esc cancels") << "DSN=x"
                                     << "escape"
                                     << "DSN=x" << false;
        // An empty combo must give an empty text, not a lone "FILE NAME=" prefix.
        QTest::newRow("an empty combo gives an empty text") << "DSN=x"
                                                            << "empty file" << QString() << true;
        QTest::newRow("a bare name joins the folder") << "DSN=x"
                                                      << "bare name"
                                                      << "FILE NAME=" + InFolder("sales.dsn") << true;
    }
    void OkAndCancelGiveTheirResults()
    {
        QFETCH(QString, input);
        QFETCH(QString, action);
        // Queued before EditConnectionString, which blocks in its modal loop until this lambda has
        // closed the form.
        WhenModal([action](QWidget *modal) {
            auto *form = qobject_cast<TfrmConnEdit *>(modal);
            QVERIFY(form);
            if (action.startsWith(QStringLiteral("type"))) {
                // The edit already holds the loaded "DSN=x", and keyClicks would add to it.
                form->ConnectionStringEdit()->clear();
                QTest::keyClicks(form->ConnectionStringEdit(), QStringLiteral("DRIVER={SQLite3};Database=/tmp/a.db"));
            } else if (action == QStringLiteral("empty file")) {
                ClickRadio(form->DataLinkRadio());
                form->DataLinkCombo()->setEditText(QString());
            } else if (action == QStringLiteral("bare name")) {
                ClickRadio(form->DataLinkRadio());
                // Index 0 is sales.dsn, the single file created in initTestCase.
                form->DataLinkCombo()->setCurrentIndex(0);
            } else if (action == QStringLiteral("escape")) {
                QTest::keyClick(form, Qt::Key_Escape);
                // Escape has already ended the dialog, so no button is clicked as well.
                return;
            }
            QTest::mouseClick(action.endsWith(QStringLiteral("cancel")) ? form->CancelButton() : form->OkButton(),
                              Qt::LeftButton);
        });
        // EditConnectionString writes its result into its argument, so it gets a copy; the return
        // value tells whether the text changed.
        QString text = input;
        QTEST(EditConnectionString(text), "changed");
        QTEST(text, "expected");
    }

    void TheBuilderShowsTheDriversAndThePairs()
    {
        // The braces around a;b keep its semicolon from ending the pair, so the grid must show the
        // bare value a;b.
        TfrmDataSourceBuilder builder(QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=/run/pg;PWD={a;b}"));
        QStringList drivers;
        for (int i = 0; i < builder.DriverCombo()->count(); ++i)
            drivers.append(builder.DriverCombo()->itemText(i));
        QVERIFY2(drivers.contains(QStringLiteral("SQLite3")), qPrintable(drivers.join(", ")));
        QVERIFY(drivers.contains(QStringLiteral("PostgreSQL Unicode")));
        QCOMPARE(builder.DriverCombo()->currentText(), QStringLiteral("PostgreSQL Unicode"));
        QMap<QString, QString> rows;
        QTableWidget *grid = builder.PairsGrid();
        // Collecting the rows by key makes the checks independent of their order in the grid.
        for (int row = 0; row < grid->rowCount(); ++row)
            rows.insert(grid->item(row, 0)->text(), grid->item(row, 1)->text());
        QCOMPARE(rows.value(QStringLiteral("Servername")), QStringLiteral("/run/pg"));
        QCOMPARE(rows.value(QStringLiteral("PWD")), QStringLiteral("a;b"));
        // The usual keys are offered as empty rows, and left out while empty.
        for (const char *key : {"Port", "Database", "Username"})
            QVERIFY2(rows.contains(QLatin1String(key)) && rows.value(QLatin1String(key)).isEmpty(), key);
        // Unedited pairs come back as the same string: the empty rows drop out and a;b gets its
        // braces again.
        QCOMPARE(builder.Result(), QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=/run/pg;PWD={a;b}"));
    }

    void TheBuilderReturnsTheEditedPairsOnOkOnly()
    {
        const QString input = QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=/run/pg");
        // Both passes make the same edits, so only the button pressed can account for the
        // different results.
        for (const bool ok : {true, false}) {
            WhenModal([ok](QWidget *modal) {
                auto *builder = qobject_cast<TfrmDataSourceBuilder *>(modal);
                QVERIFY(builder);
                builder->DriverCombo()->setEditText(QStringLiteral("SQLite3"));
                QTest::mouseClick(builder->AddButton(), Qt::LeftButton);
                QTableWidget *grid = builder->PairsGrid();
                // The added row is expected at the end of the grid, after the empty rows for the
                // usual keys.
                const int row = grid->rowCount() - 1;
                grid->item(row, 0)->setText(QStringLiteral("Timeout"));
                // The outer spaces belong to the value: they must survive, and they make the
                // builder write it in braces as { 5 }.
                grid->item(row, 1)->setText(QStringLiteral(" 5 "));
                QTest::mouseClick(ok ? builder->OkButton() : builder->CancelButton(), Qt::LeftButton);
            });
            const QString result = PromptDataSource(nullptr, input);
            // After OK the new driver replaces the old one in its place and the added pair comes
            // last; after Cancel the input returns untouched.
            QCOMPARE(result, ok ? QStringLiteral("DRIVER={SQLite3};Servername=/run/pg;Timeout={ 5 }") : input);
        }
    }
};

QTEST_MAIN(TfrmConnEditTest)
#include "TfrmConnEditTest.moc"
