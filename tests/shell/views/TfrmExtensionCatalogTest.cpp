// The extension catalogue window offscreen: its layout on given base units, the grid and the
// details, the download page (only web addresses open), locating a library whose SHA-256 must
// match, the refresh against a loopback server; and Available Extensions end to end through the
// real main view model into the current database.

#include "shell/views/TfrmExtensionCatalog.h"

#include "../../sqlite/SQLiteTestLibraries.h"
#include "../SettingsTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "schema/TDLSQLiteMetadata.h"
#include "shell/ProductWebSite.h"
#include "shell/TExtensionCatalog.h"
#include "shell/TExtensionOptions.h"
#include "shell/TTallowinMainViewModel.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverList.h"
#include "sqlite/TSQLiteExtension.h"
#include "support/TLoopbackHttpServer.h"
#include "support/TRecordingMessageDialog.h"
#include "support/views/GridTexts.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QGroupBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The entry point named in the catalogue entries for the test library. The tests compare it with
// what the window selects and what the editor is given.
const QString TestEntry = QStringLiteral("sqlite3_tallowintest_init");

// Reads one column as display text through the view's model, so the result has the rows in the
// order the grid shows them. A grid without a model gives an empty list.
QStringList Column(TQeltDBGrid *grid, int column)
{
    QStringList values;
    QAbstractItemModel *model = grid->View()->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        values.append(model->index(row, column).data().toString());
    return values;
}

// Gives 64 lower-case hex digits, the form the catalogue entries hold. One test upper-cases the
// result on purpose.
QString Sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The extra text is raw JSON members without a leading comma, which is added here when there is
// something to add. For example "homepage":"x" becomes ,"homepage":"x" after the platforms. Both
// values go into one arg call, so a percent sign in the extra text is not taken for a place
// marker.
QString Entry(const QString &name, const QString &extra = QString())
{
    return QStringLiteral(R"({"name":"%1","summary":"What %1 does","license":"MIT","platforms":["linux-x86_64"]%2})")
        .arg(name, extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

// Joins finished entry objects with commas. The bytes serve both as a file on disk and as the body
// the loopback server sends.
QByteArray Catalogue(const QStringList &entries, const QString &updated = QStringLiteral("2026-12-01"))
{
    return QStringLiteral(R"({"updated":"%1","extensions":[%2]})")
        .arg(updated, entries.join(QLatin1Char(',')))
        .toUtf8();
}

// The list that comes with the program. It lies in the common data folder and not in the test's
// temporary directory, so the tests have to remove it themselves.
QString ShippedCopy()
{
    return QDir(GetCommonDataFolder()).filePath(QStringLiteral("Data/extensions.json"));
}

// What the user's browser does: fetches the file and saves it.
QString FetchWithOwnClient(const QString &url, const QString &fileName)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    // The reply reports its end from the event loop, so connecting after the request has started
    // loses nothing. The reply is a child of the manager and goes with it on return.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    WriteFile(fileName, reply->readAll());
    return fileName;
}

} // namespace

// The services are replaced once for the whole run, and what they record is reset before each test
// and each data row. A test first writes the catalogue it wants, to the shipped or the user's
// place, then creates the window, drives it through its buttons and reads the recorded messages,
// opened addresses and handled exceptions.
class TfrmExtensionCatalogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
        StartApplicationSettings();
        // Set before a test opens a database, since the end-to-end tests load a real extension
        // into a real connection.
        ApplicationSettings()->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
        UseUxGuide(FGuide);
        // The factory reads the field when it is called and not now. That matters because init
        // puts a new fake into the field, and the window must get that one.
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([this]() { return FOpenDialog; });
        // This object stays the same for the whole run, so init empties its lists and must not
        // replace it.
        SetMessageDialog(FMessages);
        // Records the address and reports success, so no browser starts during the tests.
        SetURLOpener([this](const QUrl &url) {
            FOpened.append(url.toString());
            return true;
        });
        // Collects the text of exceptions that reach the application's handler, so a test can tell
        // them from errors shown in a message.
        SetApplicationExceptionHandler(
            [this](std::exception_ptr exception) { FHandled.append(ExceptionMessage(exception)); });
        RegisterExtensionCatalogView();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        // A new fake starts without a chosen file and with its count of executions at zero. The
        // locate test runs for three data rows and expects exactly one execution in each.
        FOpenDialog = std::make_shared<TFakeOpenDialog>();
        FMessages->Texts.clear();
        FMessages->Types.clear();
        FOpened.clear();
        FHandled.clear();
        // Tests write to both places. A list left by one test would otherwise still be there when
        // the next window loads.
        QFile::remove(TExtensionCatalog::UserFileName());
        QFile::remove(ShippedCopy());
        // The end-to-end test sets a source that names its own loopback server, which is gone
        // afterwards. The tests that expect no configured site depend on this reset.
        SetProductSiteURLSource(nullptr);
    }

    void cleanupTestCase()
    {
        // Both callbacks hold a pointer to this test object, so they are taken out before it is
        // destroyed.
        SetURLOpener(nullptr);
        SetApplicationExceptionHandler(nullptr);
        QFile::remove(ShippedCopy());
    }

    void ShowsTheEntriesInTheLayoutOfTheBaseUnits()
    {
        // Two entries, so that the selection can move and the details can be seen to change.
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Alpha")), Entry(QStringLiteral("Beta"))}));
        TfrmExtensionCatalog form;
        // 120 horizontal base units (the offscreen screen, 800 pixels wide, then narrows it).
        QCOMPARE(form.width(), 120 * 8);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Available extensions"));
        QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("gbCatalog"))->title(), QStringLiteral(" Extensions "));
        QCOMPARE(form.DetailsGroup()->title(), QStringLiteral(" Details "));
        IUxGuide &guide = *FGuide;
        // A command button with the smallest vertical space above it and below it.
        const int bottom = guide.GetCommandButtonHeight() + 2 * guide.GetSpacingSmallestSpaceBetweenControlsVert();
        QCOMPARE(form.BottomPanel()->height(), bottom);
        // The details take a quarter of the window's height but at least nine vertical base units,
        // 9 * 13 = 117. The minimum counts for windows less than 468 pixels high.
        QCOMPARE(form.DetailsGroup()->height(), std::max(form.height() / 4, 9 * 13));
        // Twelve text-box heights of grid on first show.
        QVERIFY(form.Grid()->height() >= 12 * guide.GetTextBoxHeight());
        // The grid may come out somewhat taller than twelve text boxes, but by less than two of
        // them.
        QVERIFY(form.Grid()->height() < 14 * guide.GetTextBoxHeight());
        // One gap is added per button, so four buttons bring four gaps and not three. The two
        // dialog margins come on top.
        int buttons = 0;
        for (TQeltButton *button :
             {form.DownloadButton(), form.LocateButton(), form.RefreshButton(), form.CloseButton()})
            buttons += button->width() + guide.GetSpacingBetweenButtonsHorz();
        QCOMPARE(form.MinimumClientSize().width(), buttons + 2 * guide.GetSpacingDialogBoxMarginHorz());
        // The smallest window still has room for five text boxes of grid, the 117 pixels of
        // details and the bottom panel.
        QVERIFY(form.MinimumClientSize().height() >= 5 * guide.GetTextBoxHeight() + 9 * 13 + bottom);
        // A resize keeps the rules.
        form.resize(form.width(), 1200);
        // A quarter of 1200 is 300, which is above the minimum of 117, so here the quarter
        // decides.
        QCOMPARE(form.DetailsGroup()->height(), 300);
        // Qt's bottom() is top plus height minus one. A panel that touches the lower edge
        // therefore ends at the form's height less one.
        QCOMPARE(form.BottomPanel()->geometry().bottom(), form.height() - 1);

        QCOMPARE(Captions(form.Grid()), (QStringList{"Name", "What it does", "Licence", "Builds"}));
        QCOMPARE(Column(form.Grid(), 0), (QStringList{"Alpha", "Beta"}));
        // The catalogue's platform key linux-x86_64 is shown under a readable name.
        QCOMPARE(Column(form.Grid(), 3), (QStringList{"Linux x86-64", "Linux x86-64"}));
        QVERIFY(form.Grid()->ReadOnly());
        QVERIFY(form.Grid()->Sorting());
        QVERIFY(form.LocateButton()->isDefault());
        QVERIFY(form.Details()->isReadOnly());
        // The first row is current after the show without a click. The beginning and the end of
        // the text are compared, and what lies between them is left open.
        QVERIFY(form.Details()->toPlainText().startsWith(QStringLiteral("What Alpha does\n\nLicence: MIT")));
        QVERIFY(form.Details()->toPlainText().endsWith(QStringLiteral("List updated 2026-12-01")));
        // The details follow the selected row.
        form.DataSet()->Next();
        // The cursor was moved in the data set and not by a click in the grid, so the details
        // depend on the current record.
        QVERIFY(form.Details()->toPlainText().startsWith(QStringLiteral("What Beta does")));
        // These entries name neither a file nor a page. Locating is possible all the same, while
        // the download button needs an address to open.
        QVERIFY(form.LocateButton()->isEnabled());
        QVERIFY(!form.DownloadButton()->isEnabled());
    }

    void EscCancels()
    {
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Alpha"))}));
        TfrmExtensionCatalog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The key goes to the form itself and not to a button. The window was shown without a
        // modal loop, so its result can be read directly.
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.ModalResult(), static_cast<int>(TModalResult::mrCancel));
    }

    void AListThatCannotBeReadSaysSo()
    {
        // This is the one list present, because init has removed the shipped copy.
        WriteFile(TExtensionCatalog::UserFileName(), "not json");
        TfrmExtensionCatalog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The message is compared as the whole text, so it stands in place of the details. Without
        // a row, both buttons that act on an entry are off.
        QCOMPARE(form.Details()->toPlainText(), QStringLiteral("The extension list could not be read."));
        QCOMPARE(form.DataSet()->RecordCount(), 0);
        QVERIFY(!form.LocateButton()->isEnabled());
        QVERIFY(!form.DownloadButton()->isEnabled());
    }

    void AUserCopyWhoseExtensionsAreNoArrayReachesTheHandler()
    {
        // This is valid JSON with an object where an array is expected. It takes a different path
        // from unreadable text: the failed cast arrives at the application's handler, exactly
        // once, and the grid stays empty.
        WriteFile(TExtensionCatalog::UserFileName(), R"({"extensions":{}})");
        TfrmExtensionCatalog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(FHandled, QStringList{"Invalid class typecast"});
        QCOMPARE(form.DataSet()->RecordCount(), 0);
    }

    void DownloadPageOpensOnlyWebAddresses_data()
    {
        // The first column holds raw JSON members for the entry. The second holds the address that
        // should be opened, and empty means that the button is off and nothing opens.
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https download page")
            << R"("downloadPage":"https://example.org/get","homepage":"https://example.org/")"
            << "https://example.org/get";
        // Without a download page the homepage is used.
        QTest::newRow("http homepage") << R"("homepage":"http://example.org/home")"
                                       << "http://example.org/home";
        QTest::newRow("file URL") << R"("downloadPage":"file:///bin/sh")"
                                  << "";
        // The homepage here would be acceptable, yet nothing opens: a refused download page does
        // not fall back to the homepage.
        QTest::newRow("script") << R"("downloadPage":"javascript:x","homepage":"https://example.org/")"
                                << "";
        QTest::newRow("relative") << R"("downloadPage":"get/it")"
                                  << "";
        QTest::newRow("a program") << R"("homepage":"/usr/bin/xterm")"
                                   << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void DownloadPageOpensOnlyWebAddresses()
    {
        QFETCH(QString, pages);
        QFETCH(QString, opened);
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Alpha"), pages)}));
        TfrmExtensionCatalog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.DownloadButton()->isEnabled(), !opened.isEmpty());
        if (form.DownloadButton()->isEnabled())
            QTest::mouseClick(form.DownloadButton(), Qt::LeftButton);
        // Calls the handler directly, past the button's state, so the handler has to refuse a bad
        // address by itself. A good address is recorded twice, once for the click and once for
        // this call; a bad one not at all.
        form.DownloadClick();
        QCOMPARE(FOpened, opened.isEmpty() ? QStringList() : (QStringList{opened, opened}));
    }

    void LocateAcceptsOnlyTheCataloguesFile_data()
    {
        QTest::addColumn<bool>("changeByte");
        QTest::addColumn<bool>("withChecksum");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("matching") << false << true << true;
        QTest::newRow("one byte changed") << true << true << false;
        // The file is unchanged in this row, so the refusal comes from the missing checksum alone.
        QTest::newRow("no checksum for this build") << false << false << false;
    }
    void LocateAcceptsOnlyTheCataloguesFile()
    {
        QFETCH(bool, changeByte);
        QFETCH(bool, withChecksum);
        QByteArray library = ReadFile(TestLib(QStringLiteral("testext")));
        QVERIFY(!library.isEmpty());
        // Taken before the byte is changed, so the catalogue describes the original file. Hashing
        // afterwards would make the changed file match.
        const QString checksum = Sha256Of(library);
        // Flips the lowest bit of the middle byte. The size stays the same and the content alone
        // tells the two files apart.
        if (changeByte)
            library[library.size() / 2] = char(library.at(library.size() / 2) ^ 1);
        const QString located = FDir.filePath(QStringLiteral("located/libtallowintest.so"));
        WriteFile(located, library);
        // The row without a checksum still gives the right sum, but under another platform. A
        // check that took a sum from the wrong platform would accept the file and fail this row.
        const QString sums = withChecksum ? QStringLiteral(R"("sha256":{"linux-x86_64":"%1"})").arg(checksum)
                                          : QStringLiteral(R"("sha256":{"win32":"%1"})").arg(checksum);
        WriteFile(ShippedCopy(),
                  Catalogue({Entry(QStringLiteral("Test"), QStringLiteral(R"("fileName":"libtallowintest.so",
                            "entryPoint":"%1",%2)")
                                                               .arg(TestEntry, sums))}));
        // The dialog is expected to start in this directory, so it must be set before the click.
        GetService<IKeyValueSettings>()->SetValues(QStringLiteral("LastExtensionDirectory"), FDir.path());
        FOpenDialog->Chosen = located;
        TfrmExtensionCatalog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.LocateButton(), Qt::LeftButton);

        // What the window handed to the dialog is the same for the three rows, so it is checked
        // before they part. The title and the proposed name come from the entry's fileName.
        QCOMPARE(FOpenDialog->Executions, 1);
        QCOMPARE(FOpenDialog->Title, QStringLiteral("Look for: libtallowintest.so"));
        QCOMPARE(FOpenDialog->GivenFileName, QStringLiteral("libtallowintest.so"));
        QCOMPARE(FOpenDialog->InitialDirAtExecute, FDir.path());
        QCOMPARE(FOpenDialog->DefaultExt, QStringLiteral(".so"));
        QCOMPARE(FOpenDialog->Filter, TExtensionOptionsViewModel::LibraryFilter());
        QCOMPARE(FOpenDialog->Options, TOpenOption::ofPathMustExist | TOpenOption::ofFileMustExist);
        QFETCH(bool, accepted);
        // On success the window closes with mrOk and gives its caller the file, the entry point
        // and the checksum. With the checksum the caller can test the file again before loading
        // it.
        if (accepted) {
            QCOMPARE(form.ModalResult(), static_cast<int>(TModalResult::mrOk));
            QCOMPARE(form.SelectedFileName(), located);
            QCOMPARE(form.SelectedEntryPoint(), TestEntry);
            QCOMPARE(form.SelectedChecksum(), checksum);
            QVERIFY(FMessages->Texts.isEmpty());
            return;
        }
        // A refused file leaves the window open with nothing selected, so another file can be
        // chosen.
        QCOMPARE(form.ModalResult(), 0);
        QVERIFY(form.isVisible());
        QVERIFY(form.SelectedFileName().isEmpty());
        QCOMPARE(FMessages->Texts,
                 QStringList{withChecksum ? ChecksumMismatchText(located) : NoChecksumText(QStringLiteral("Test"))});
        QCOMPARE(FMessages->Types, QList<TMsgDlgType>{TMsgDlgType::mtWarning});
        // The comparison above uses the program's own text functions. This one spells the wording
        // out, so a change inside those functions is noticed too.
        QCOMPARE(FMessages->Texts.first(),
                 withChecksum ? QStringLiteral("The file %1 does not match the extension catalogue's checksum, so it "
                                               "has not been loaded.")
                                    .arg(located)
                              : QStringLiteral("The extension catalogue has no checksum for this build of Test, so the "
                                               "file cannot be checked and has not been loaded."));
    }

    void RefreshWithoutAnAddressSaysNoSiteIsConfigured()
    {
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Alpha"))}));
        TfrmExtensionCatalog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Neither the window nor the product site has an address here. That is reported as
        // information and not as a warning.
        QTest::mouseClick(form.RefreshButton(), Qt::LeftButton);
        QCOMPARE(FMessages->Texts, QStringList{"No product web site is configured."});
        QCOMPARE(FMessages->Types, QList<TMsgDlgType>{TMsgDlgType::mtInformation});
    }

    void RefreshRefillsTheGridOrShowsItsError_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("names");
        // The updated value is put into the message as it stands, so a word does as well as a
        // date.
        QTest::newRow("up to date") << Catalogue({Entry(QStringLiteral("New")), Entry(QStringLiteral("Newer"))},
                                                 QStringLiteral("today"))
                                    << "The extension list is up to date (today)." << QStringList{"New", "Newer"};
        // A readable list without entries counts as an error, and the entries already shown stay.
        QTest::newRow("no entries") << QByteArray(R"({"extensions":[]})") << "The extension catalogue has no entries."
                                    << QStringList{"Alpha"};
        // Empty bytes mean that nothing is served. The word download is a marker which the test
        // replaces with the full message, because the server's address is not known until it runs.
        QTest::newRow("not found") << QByteArray() << "download" << QStringList{"Alpha"};
    }
    void RefreshRefillsTheGridOrShowsItsError()
    {
        QFETCH(QByteArray, served);
        QFETCH(QString, message);
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Alpha"))}));
        TLoopbackHttpServer server;
        if (!served.isEmpty())
            server.Serve(QStringLiteral("/v6/extensions.json"), served);
        TfrmExtensionCatalog form;
        const QString url = server.Url(QStringLiteral("/v6/extensions.json"));
        form.SetRefreshURL(url);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // While the download runs (its local event loop still serves timers), the button is off
        // and the hourglass shows.
        bool enabledMeanwhile = true;
        // Both variables start with the values that would fail the checks, so a timer that did not
        // fire during the download cannot go unnoticed.
        int busyMeanwhile = 0;
        // Queued before the click, so it fires inside the click as soon as the download's event
        // loop runs.
        QTimer::singleShot(0, &form, [&] {
            enabledMeanwhile = form.RefreshButton()->isEnabled();
            busyMeanwhile = BusyCursorDepth();
        });
        QTest::mouseClick(form.RefreshButton(), Qt::LeftButton);
        // The click returns after the refresh has ended, so the results can be checked without
        // waiting.
        QVERIFY(!enabledMeanwhile);
        QCOMPARE(busyMeanwhile, 1);
        QVERIFY(form.RefreshButton()->isEnabled());
        QCOMPARE(BusyCursorDepth(), 0);
        QTEST(Column(form.Grid(), 0), "names");
        if (message == QLatin1String("download"))
            message = QStringLiteral("The extension catalogue could not be downloaded from ") + url;
        QCOMPARE(FMessages->Texts, QStringList{message});
        // The catalogue of the successful row is the one that begins this way. The other two rows
        // expect a warning.
        QCOMPARE(FMessages->Types.first(),
                 served.startsWith("{\"updated\":\"today\"") ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning);
    }

    void RefreshOfExtensionsThatAreNoArrayReachesTheHandlerAndOverwritesNothing()
    {
        // Kept so that the user's copy can be compared byte by byte after the failed refresh.
        const QByteArray mine = Catalogue({Entry(QStringLiteral("Mine"))});
        WriteFile(TExtensionCatalog::UserFileName(), mine);
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/c.json"), QByteArray(R"({"extensions":{}})"));
        TfrmExtensionCatalog form;
        form.SetRefreshURL(server.Url(QStringLiteral("/c.json")));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.RefreshButton(), Qt::LeftButton);
        QCOMPARE(FHandled, QStringList{"Invalid class typecast"});
        // The failed cast goes to the handler and no message appears beside it.
        QVERIFY(FMessages->Texts.isEmpty());
        QCOMPARE(ReadFile(TExtensionCatalog::UserFileName()), mine);
        QCOMPARE(Column(form.Grid(), 0), QStringList{"Mine"});
        // The button must come back on when the refresh ends in an exception as well.
        QVERIFY(form.RefreshButton()->isEnabled());
    }

    void AvailableExtensionsLoadsTheLocatedLibrary_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the located file") << false;
        // The file passes the check in the window and is changed afterwards, while the editor is
        // open.
        QTest::newRow("replaced before OK") << true;
    }
    void AvailableExtensionsLoadsTheLocatedLibrary()
    {
        QFETCH(bool, replaced);
        const QByteArray library = ReadFile(TestLib(QStringLiteral("testext")));
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/files/libtallowintest.so"), library);
        // The checksum is in upper case here while the others are in lower case, so the comparison
        // must not depend on the case of the hex digits.
        const QString entry =
            Entry(QStringLiteral("Test"), QStringLiteral(R"("fileName":"libtallowintest.so",
            "entryPoint":"%1","downloadPage":"%2","sha256":{"linux-x86_64":"%3"})")
                                              .arg(TestEntry, server.Url(QStringLiteral("/files/libtallowintest.so")),
                                                   Sha256Of(library).toUpper()));
        server.Serve(QStringLiteral("/v6/extensions.json"), Catalogue({entry}, QStringLiteral("served")));
        // The shipped list and the served list have different names, so the name in the grid shows
        // which of them was loaded.
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Shipped"))}));
        const QString site = server.Url(QString());
        // This address ends with a slash. The refresh address expected below has a single slash at
        // that place, so the joining must not double it.
        SetProductSiteURLSource([site] { return site + QStringLiteral("/"); });

        TTallowinMainViewModel model;
        model.acFileNewMemoryExecute(nullptr);
        auto *connection = qobject_cast<TDLSQLiteDatabaseExt *>(model.CurrentMetadata()->Database());
        QVERIFY(connection);
        // The count is taken first because the new extension is looked up at this index, behind
        // those already loaded.
        const int loadedBefore = connection->LoadedExtensions().Count();

        QString presetFile;
        QString presetEntry;
        const QString downloaded = FDir.filePath(QStringLiteral("downloads/libtallowintest.so"));
        TTallowinMainViewModel::TDatabasePrompts prompts;
        // Stands in for the editor and answers as if OK had been pressed. It notes the preset
        // values first, then in the replaced row rewrites the file, which puts the change after
        // the window's check and before the loading.
        prompts.EditObject = [&](QObject &source, const std::shared_ptr<IObjectEditorContext> &) {
            presetFile = source.property("FileName").toString();
            presetEntry = source.property("EntryPoint").toString();
            if (replaced)
                WriteFile(downloaded, library + QByteArray("tail"));
            return true;
        };
        model.SetDatabasePrompts(prompts);

        QString refreshURL;
        // Registered before the command, because the command does not return while its modal
        // window is open. A failing QCOMPARE in here leaves the lambda and not the test.
        OnNextModalWindow([&](QWidget *window) {
            auto *form = qobject_cast<TfrmExtensionCatalog *>(window);
            // Should a step fail, the window still goes.
            QTimer::singleShot(10000, window, &QWidget::close);
            if (!form)
                return;
            refreshURL = form->RefreshURL();
            QCOMPARE(Column(form->Grid(), 0), QStringList{"Shipped"});
            QTest::mouseClick(form->RefreshButton(), Qt::LeftButton);
            QCOMPARE(Column(form->Grid(), 0), QStringList{"Test"});
            // The user opens the download page and the browser saves the file.
            QTest::mouseClick(form->DownloadButton(), Qt::LeftButton);
            QCOMPARE(FOpened.size(), 1);
            FetchWithOwnClient(FOpened.first(), downloaded);
            FOpenDialog->Chosen = downloaded;
            // An accepted file ends the modal window, and the command goes on to the editor.
            QTest::mouseClick(form->LocateButton(), Qt::LeftButton);
        });
        model.acBrowseExtensionsExecute(nullptr);

        // The window has closed by now, so its address was copied while it was open.
        QCOMPARE(refreshURL, site + QStringLiteral("/v6/extensions.json"));
        QCOMPARE(presetFile, downloaded);
        QCOMPARE(presetEntry, TestEntry);
        QCOMPARE(FMessages->Texts.first(), QStringLiteral("The extension list is up to date (served)."));
        // The second check finds the appended bytes, reports the mismatch and leaves the number of
        // loaded extensions unchanged.
        if (replaced) {
            QCOMPARE(FMessages->Texts.last(), ChecksumMismatchText(downloaded));
            QCOMPARE(connection->LoadedExtensions().Count(), loadedBefore);
            return;
        }
        // The message from the refresh stays the only one, and exactly one extension has been
        // added.
        QCOMPARE(FMessages->Texts.size(), 1);
        QCOMPARE(connection->LoadedExtensions().Count(), loadedBefore + 1);
        QCOMPARE(connection->LoadedExtensions().Item(loadedBefore)->FileName(), downloaded);
    }

    void AvailableExtensionsWithoutASiteShowsTheShippedEntries()
    {
        WriteFile(ShippedCopy(), Catalogue({Entry(QStringLiteral("Shipped"))}));
        TTallowinMainViewModel model;
        // Starts with a value other than the expected empty address, so a callback that did not
        // run is noticed.
        QString refreshURL = QStringLiteral("unset");
        QStringList names;
        OnNextModalWindow([&](QWidget *window) {
            auto *form = qobject_cast<TfrmExtensionCatalog *>(window);
            if (form) {
                refreshURL = form->RefreshURL();
                names = Column(form->Grid(), 0);
            }
            // Closes whatever window came up, so the command can return even if the cast failed.
            window->close();
        });
        model.acBrowseExtensionsExecute(nullptr);
        QCOMPARE(refreshURL, QString());
        QCOMPARE(names, QStringList{"Shipped"});
    }

    void ALibraryThatNoLongerMatchesIsNeverPreset()
    {
        TTallowinMainViewModel model;
        bool edited = false;
        TTallowinMainViewModel::TDatabasePrompts prompts;
        // Notes that the editor was reached and would accept.
        prompts.EditObject = [&](QObject &, const std::shared_ptr<IObjectEditorContext> &) { return edited = true; };
        model.SetDatabasePrompts(prompts);
        const QString file = TestLib(QStringLiteral("testext"));
        // Calls the loading step directly, without the window and its check. The mismatch must be
        // found before the editor opens, so a wrong file is not offered there at all.
        model.LoadCatalogueExtension(file, TestEntry, QString(64, QLatin1Char('0')));
        QVERIFY(!edited);
        QCOMPARE(FMessages->Texts, QStringList{ChecksumMismatchText(file)});
    }

private:
    // The base units are 8 wide and 13 high. The literal 8 and 13 in the layout test are these
    // values and must change with them.
    std::shared_ptr<TFakeUxGuide> FGuide = std::make_shared<TFakeUxGuide>(8, 13);
    std::shared_ptr<TFakeOpenDialog> FOpenDialog = std::make_shared<TFakeOpenDialog>();
    std::shared_ptr<TRecordingMessageDialog> FMessages = std::make_shared<TRecordingMessageDialog>();
    QStringList FOpened;
    QStringList FHandled;
    // Lives as long as the test object, so files written by one test remain for the later ones.
    // The tests keep theirs apart in the folders located and downloads.
    QTemporaryDir FDir;
};

QTEST_MAIN(TfrmExtensionCatalogTest)
#include "TfrmExtensionCatalogTest.moc"
