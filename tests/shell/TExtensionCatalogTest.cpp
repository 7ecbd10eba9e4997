// The extension catalogue: its format, checksums and error texts, the shipped and user copies,
// and the refresh against a real HTTP(S) server on the loopback address.

#include "shell/TExtensionCatalog.h"

#include "../sqlite/SQLiteTestLibraries.h"
#include "foundation/ECustomException.h"
#include "foundation/TAppFolders.h"
#include "foundation/TTestFiles.h"
#include "foundation/TallowinFolders.h"
#include "shell/WebUpdateTools.h"
#include "support/TLoopbackHttpServer.h"
#include "support/TTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Sixty-four lower-case hexadecimal digits, the full length of a SHA-256 value. The checksum rows
// derive their variants from it: upper-cased, cut to 63 digits, or with the last digit replaced.
const QString Digest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// The entries text is spliced in unchanged, so the caller passes zero or more comma-separated JSON
// values. The updated text lands inside quotes and must hold no characters that need escaping.
QString Catalogue(const QString &entries, const QString &updated = QStringLiteral("2026-12-01"))
{
    // The two-argument form of arg replaces both markers in one pass, so a percent sign inside the
    // updated text cannot be mistaken for the second marker.
    return QStringLiteral(R"({"updated": "%1", "extensions": [%2]})").arg(updated, entries);
}

QString TlsFile(const QString &name)
{
    return TestSourceDir() + QStringLiteral("/shell/data/tls/") + name;
}

// The stem picks a certificate and key pair, so "test" reads test-server.pem and test-server.key.
// The two have to belong together for a TLS handshake to succeed.
QSslConfiguration ServerTls(const QString &stem)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // value(0) yields a null certificate when the path matches nothing, where indexing the empty
    // list would be invalid.
    tls.setLocalCertificate(QSslCertificate::fromPath(TlsFile(stem + QStringLiteral("-server.pem"))).value(0));
    QFile key(TlsFile(stem + QStringLiteral("-server.key")));
    if (key.open(QIODevice::ReadOnly))
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    // On the server side this means no certificate is demanded from the client. The client's own
    // check of the server is not affected.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

} // namespace

// Qt Test calls the private slots as tests, and a slot ending in _data feeds rows to the slot of
// the same name without that ending. The tests share state through files on disk, namely the user
// copy and the common copy of the catalogue, so init clears both. Some tests also change
// process-wide state, the default TLS configuration or the environment, and put it back through a
// scope guard so that later tests are not affected.
class TExtensionCatalogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and again before each data row. A copy left by an earlier
    // test would otherwise be found by Load or ShippedFileName. Removing a file that does not
    // exist merely returns false, which is ignored here.
    void init()
    {
        QFile::remove(TExtensionCatalog::UserFileName());
        QFile::remove(QDir(GetCommonDataFolder()).filePath(QStringLiteral("Data/extensions.json")));
    }

    // Each row must leave exactly one usable entry, because the test body checks for a count of 1
    // and then looks at item 0. An entry that names no known platform reads "none" and does not
    // run here.
    void ReadsTheCatalogueFormat_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("platforms");
        QTest::addColumn<bool>("runsHere");
        QTest::addColumn<QString>("checksum");
        // The nameless object comes first, so item 0 being "A" shows that it was dropped and not
        // merely skipped over in the display.
        QTest::newRow("without name dropped") << R"({"summary":"no name"}, {"name":"A"})"
                                              << "A"
                                              << "none" << false << "";
        QTest::newRow("64-bit in capitals") << R"({"name":"A","platforms":["WIN64"]})"
                                            << "A"
                                            << "64-bit" << false << "";
        // Platform names match in any mix of case, and the unknown "arm" adds nothing to the text.
        // One known name for this build is enough for RunsHere.
        QTest::newRow("every build, others ignored")
            << R"({"name":"A","platforms":["win32","Win64","LINUX-X86_64","arm"]})"
            << "A"
            << "32-bit, 64-bit, Linux x86-64" << true << "";
        QTest::newRow("only Linux") << R"({"name":"A","platforms":["linux-x86_64"]})"
                                    << "A"
                                    << "Linux x86-64" << true << "";
        QTest::newRow("empty platforms") << R"({"name":"A","platforms":[]})"
                                         << "A"
                                         << "none" << false << "";
        QTest::newRow("platforms no array") << R"({"name":"A","platforms":"win32"})"
                                            << "A"
                                            << "none" << false << "";
        // A number is converted to its text, so the entry counts as named and is kept.
        QTest::newRow("number as name") << R"({"name":5})"
                                        << "5"
                                        << "none" << false << "";
        QTest::newRow("non-object elements skipped") << R"(1, "x", null, [], {"name":"B"})"
                                                     << "B"
                                                     << "none" << false << "";
        // Both the platform key and the digits are in capitals, yet the expected value is the
        // lower-case Digest, so the checksum is normalised on reading. RunsHere stays false, since
        // a checksum does not stand in for the platforms list.
        QTest::newRow("checksum any case")
            << QStringLiteral(R"({"name":"A","sha256":{"LINUX-X86_64":"%1"}})").arg(Digest.toUpper()) << "A"
            << "none" << false << Digest;
        QTest::newRow("checksum of 63 digits")
            << QStringLiteral(R"({"name":"A","sha256":{"linux-x86_64":"%1"}})").arg(Digest.left(63)) << "A"
            << "none" << false << "";
        // This has the right length, 63 digits plus one letter, and fails only because "g" is no
        // hexadecimal digit. The malformed checksum becomes empty while the entry itself is kept.
        QTest::newRow("checksum not hexadecimal")
            << QStringLiteral(R"({"name":"A","sha256":{"linux-x86_64":"%1"}})").arg(Digest.left(63) + 'g') << "A"
            << "none" << false << "";
        QTest::newRow("checksum no string") << R"({"name":"A","sha256":{"linux-x86_64":5}})"
                                            << "A"
                                            << "none" << false << "";
        QTest::newRow("sha256 no object") << QStringLiteral(R"({"name":"A","sha256":"%1"})").arg(Digest) << "A"
                                          << "none" << false << "";
        // ChecksumHere looks only at the key of the running build. The expectations in these rows
        // therefore hold for a Linux x86-64 build.
        QTest::newRow("checksum of another build")
            << QStringLiteral(R"({"name":"A","sha256":{"win64":"%1"}})").arg(Digest) << "A"
            << "none" << false << "";
    }
    void ReadsTheCatalogueFormat()
    {
        QFETCH(QString, entries);
        TExtensionCatalog catalog;
        QString error;
        QVERIFY(catalog.LoadFromText(Catalogue(entries), error));
        QCOMPARE(catalog.Count(), 1);
        // The reference points into the catalogue, so it is used only while the catalogue stays
        // loaded and unchanged.
        const TCatalogEntry &entry = catalog.Items(0);
        QTEST(entry.FName, "name");
        QTEST(entry.PlatformText(), "platforms");
        QTEST(entry.RunsHere(), "runsHere");
        QTEST(entry.ChecksumHere(), "checksum");
        QCOMPARE(catalog.Updated(), QStringLiteral("2026-12-01"));
    }

    // Each key carries a different value, so two fields swapped by the reader would show up. Two
    // values are not strings on purpose: the number 7 becomes "7", and the object under notes
    // becomes its compact JSON text.
    void ReadsEveryStringKey()
    {
        TExtensionCatalog catalog;
        QString error;
        QVERIFY(catalog.LoadFromText(
            QStringLiteral(R"({"updated":7,"extensions":[{"id":"i","name":"n","summary":"s","publisher":"p",
                "license":"l","licenseNote":"ln","homepage":"h","downloadPage":"d","fileName":"f",
                "entryPoint":"e","notes":{"a":1}}]})"),
            error));
        const TCatalogEntry &e = catalog.Items(0);
        // The fields are listed in the order of the keys in the JSON above, which the comparison
        // depends on.
        const QStringList got{e.FId,       e.FName,         e.FSummary,  e.FPublisher,  e.FLicense, e.FLicenseNote,
                              e.FHomepage, e.FDownloadPage, e.FFileName, e.FEntryPoint, e.FNotes};
        QCOMPARE(got, (QStringList{"i", "n", "s", "p", "l", "ln", "h", "d", "f", "e", R"({"a":1})"}));
        QCOMPARE(catalog.Updated(), QStringLiteral("7"));
    }

    void RefusesWhatIsNoCatalogue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("The extension catalogue is not valid JSON.");
        const QString empty = QStringLiteral("The extension catalogue has no entries.");
        QTest::newRow("not JSON") << "{\"extensions\": [" << invalid;
        // Well-formed JSON whose top level is not an object gets the same error as text that
        // cannot be parsed.
        QTest::newRow("top-level array") << R"([{"name":"A"}])" << invalid;
        QTest::newRow("top-level string") << R"("x")" << invalid;
        QTest::newRow("empty object") << "{}" << empty;
        QTest::newRow("empty array") << R"({"extensions":[]})" << empty;
        // An empty name counts as no name, so nothing is left after filtering. The "new" date is
        // there to be rejected with the rest: the body expects Updated to still say "old".
        QTest::newRow("only nameless entries")
            << R"({"updated":"new","extensions":[{"summary":"x"},{"name":""}]})" << empty;
    }
    void RefusesWhatIsNoCatalogue()
    {
        QFETCH(QString, text);
        TExtensionCatalog catalog;
        QString error;
        // A good catalogue is loaded first so that the refused text has something to damage. A
        // failed load must leave the entries and the date as they were.
        QVERIFY(catalog.LoadFromText(Catalogue(R"({"name":"Kept"})", QStringLiteral("old")), error));
        QVERIFY(!catalog.LoadFromText(text, error));
        QTEST(error, "error");
        QCOMPARE(catalog.Count(), 1);
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Kept"));
        QCOMPARE(catalog.Updated(), QStringLiteral("old"));
    }

    // A missing or empty extensions value makes LoadFromText return false with an error text, but
    // a value of another type raises an exception. Callers have to be ready for both.
    void ExtensionsThatAreNoArrayRaiseTheCastError()
    {
        TExtensionCatalog catalog;
        QString error;
        QVERIFY(catalog.LoadFromText(Catalogue(R"({"name":"Kept"})"), error));
        try {
            catalog.LoadFromText(QStringLiteral(R"({"extensions":{}})"), error);
            QFAIL("no exception");
        } catch (const ECustomException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid class typecast"));
        }
        // The exception leaves the earlier entry in place, just as an ordinary refusal does.
        QCOMPARE(catalog.Count(), 1);
    }

    void ItemsOutsideTheRangeRaise()
    {
        TExtensionCatalog catalog;
        // The catalogue is empty, so even index 0 lies outside the range; with one entry loaded, 0
        // would be valid.
        for (int index : {-1, 0}) {
            try {
                catalog.Items(index);
                QFAIL("no exception");
            } catch (const ECustomException &e) {
                QCOMPARE(e.Message(), QStringLiteral("Argument out of range"));
            }
        }
    }

    // The expected texts fix the blank lines too. The summary line and a blank line come first,
    // then whichever of the publisher, licence and file lines exist, then another blank line
    // before the notes or the architecture message.
    void DetailsListTheLinesInOrder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("details");
        const QString arch = QStringLiteral("There is no Linux x86-64 build of this extension. Tallowin can only load "
                                            "extensions of its own architecture.");
        QTest::newRow("everything") << R"({"name":"A","summary":"Sum","publisher":"Pub","license":"MIT",
            "licenseNote":"Keep the notice","fileName":"liba.so","notes":"More","platforms":["linux-x86_64"]})"
                                    << "2026-12-01"
                                    << "Sum\n\nPublished by Pub\nLicence: MIT\nKeep the notice\nLook for: liba.so\n\n"
                                       "More\n\nList updated 2026-12-01";
        // With no publisher, licence or file name, the two blank lines around that block meet,
        // which gives three line breaks after "Sum". The empty date leaves out the "List updated"
        // line altogether.
        QTest::newRow("bare, another build") << R"({"name":"A","summary":"Sum","platforms":["WIN64"]})"
                                             << ""
                                             << "Sum\n\n\n" + arch;
        // The missing summary still takes up its own line. That empty line and the two blank ones
        // make the three line breaks before "N".
        QTest::newRow("notes without licence") << R"({"name":"A","notes":"N","platforms":["linux-x86_64"]})"
                                               << "u"
                                               << "\n\n\nN\n\nList updated u";
    }
    void DetailsListTheLinesInOrder()
    {
        QFETCH(QString, entry);
        QFETCH(QString, updated);
        TExtensionCatalog catalog;
        QString error;
        QVERIFY(catalog.LoadFromText(Catalogue(entry, updated), error));
        QTEST(catalog.Items(0).DetailsText(catalog.Updated()), "details");
    }

    void LoadsFiles()
    {
        TExtensionCatalog catalog;
        QString error;
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-catalogue.json"));
        QVERIFY(!catalog.LoadFromFile(missing, error));
        // The error text ends with the full path that was tried.
        QCOMPARE(error, QStringLiteral("The extension catalogue file was not found: ") + missing);

        QTemporaryDir dir;
        const QString withBom = dir.filePath(QStringLiteral("bom.json"));
        WriteFile(withBom, "\xEF\xBB\xBF" + Catalogue(R"({"name":"Caf\u00e9 é"})").toUtf8());
        QVERIFY2(catalog.LoadFromFile(withBom, error), qPrintable(error));
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Caf\u00e9 \u00e9"));
    }

    // Load tries the user copy first and turns to the shipped one when the user copy is invalid,
    // still returning true. Once the user copy is valid it wins, although the shipped file is
    // still there.
    void LoadFallsBackFromAnInvalidUserCopy()
    {
        WriteFile(QDir(GetCommonDataFolder()).filePath(QStringLiteral("Data/extensions.json")),
                  Catalogue(R"({"name":"Shipped"})").toUtf8());
        WriteFile(TExtensionCatalog::UserFileName(), "not json");
        TExtensionCatalog catalog;
        QVERIFY(catalog.Load());
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Shipped"));

        WriteFile(TExtensionCatalog::UserFileName(), Catalogue(R"({"name":"Mine"})").toUtf8());
        QVERIFY(catalog.Load());
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Mine"));
    }

    void ShippedFileIsTheCommonThenTheProgramFolders()
    {
        const QString common = QDir(GetCommonDataFolder()).filePath(QStringLiteral("Data/extensions.json"));
        // This relies on init having removed the common copy; with that file present the answer
        // would be the common path, as the next check shows.
        QCOMPARE(TExtensionCatalog::ShippedFileName(),
                 QDir(GetProgramFolder()).filePath(QStringLiteral("Data/extensions.json")));
        // The content has no entries and would not load. The choice of the shipped file depends on
        // the common file being there, not on what it holds.
        WriteFile(common, "{}");
        QCOMPARE(TExtensionCatalog::ShippedFileName(), common);
        // The name is appended with no separator, so the user data folder is expected to end in
        // one already.
        QCOMPARE(TExtensionCatalog::UserFileName(), GetUserDataFolder() + QStringLiteral("extensions.json"));
    }

    void TheRepositoryCopyLoads()
    {
        TExtensionCatalog catalog;
        QString error;
        QVERIFY2(catalog.LoadFromFile(TestSourceDir() + QStringLiteral("/../data/extensions.json"), error),
                 qPrintable(error));
        QVERIFY(catalog.Count() > 0);
        // Every checksum it ships is that of the Debian build it names (scripts/install-deps.sh
        // installs both packages).
        const QStringList debianFiles{PcreExtension(),
                                      DebianLibFolder() + QStringLiteral("/libsqlite3_mod_impexp-0.9998.so")};
        // Entries without a checksum for this build are skipped. An entry that has one must name
        // one of the files above, so adding a checksum to the shipped catalogue also means adding
        // its file to that list, or the test fails.
        for (int i = 0; i < catalog.Count(); ++i) {
            const TCatalogEntry &entry = catalog.Items(i);
            if (entry.ChecksumHere().isEmpty())
                continue;
            QString file;
            for (const QString &candidate : debianFiles)
                if (QFileInfo(candidate).fileName() == entry.FFileName)
                    file = candidate;
            QVERIFY2(!file.isEmpty(), qPrintable(entry.FName));
            QVERIFY2(FileMatchesChecksum(file, entry.ChecksumHere()), qPrintable(file));
            // A checksum for this build without the matching platform would describe an extension
            // that is listed as unable to run here.
            QVERIFY2(entry.RunsHere(), qPrintable(entry.FName));
        }
        // The build puts it beside the programs it installs.
        QVERIFY(catalog.LoadFromFile(TestBinaryDir() + QStringLiteral("/../src/app/Data/extensions.json"), error));
    }

    // The text column holds "unchanged" wherever the download fails, since the output string must
    // be written only on success.
    void DownloadsThroughHttp_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("requireLength");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole body") << "/ok" << true << true << "caf\u00e9";
        QTest::newRow("byte-order mark dropped") << "/bom" << false << true << "x";
        // This row and the next fetch the same answer and differ only in requireLength, which
        // decides whether a reply without a stated length is accepted.
        QTest::newRow("no length allowed") << "/nolength" << false << true << "open";
        QTest::newRow("no length refused") << "/nolength" << true << false << "unchanged";
        QTest::newRow("404") << "/missing" << false << false << "unchanged";
        QTest::newRow("500 with a body") << "/error" << false << false << "unchanged";
        // Success is not tied to status 200. The empty body replaces the earlier text, so an empty
        // result is different from an untouched one.
        QTest::newRow("204 is success") << "/empty" << false << true << "";
        QTest::newRow("cut short of its length") << "/cut" << false << false << "unchanged";
        QTest::newRow("redirect followed") << "/moved" << false << true << "caf\u00e9";
    }
    void DownloadsThroughHttp()
    {
        QFETCH(QString, path);
        QFETCH(bool, requireLength);
        TLoopbackHttpServer server;
        QVERIFY(server.IsListening());
        server.Serve(QStringLiteral("/ok"), QByteArray("caf\xC3\xA9"));
        server.Serve(QStringLiteral("/bom"), QByteArray("\xEF\xBB\xBFx"));
        server.Serve(QStringLiteral("/nolength"), TLoopbackResponse{200, "open", {}, true});
        server.Serve(QStringLiteral("/error"), TLoopbackResponse{500, "broken", {}});
        server.Serve(QStringLiteral("/empty"), TLoopbackResponse{204, "", {}});
        // The body is 1000 bytes but only 10 are sent, so the connection ends before the announced
        // length is reached. The client must treat this as a failure and not hand over the partial
        // text.
        server.Serve(QStringLiteral("/cut"), TLoopbackResponse{200, QByteArray(1000, 'x'), {}, false, 10});
        server.Serve(QStringLiteral("/moved"),
                     TLoopbackResponse{302, "", {{"Location", server.Url(QStringLiteral("/ok")).toUtf8()}}});
        QString text = QStringLiteral("unchanged");
        QTEST(DownloadToString(server.Url(path), requireLength, text), "result");
        QTEST(text, "text");
        // This is checked for the failing rows as well, so the request must have gone out in every
        // one of them.
        QVERIFY(server.LastRequestHeaders().contains("User-Agent: Mozilla/5.0"));
    }

    // A plain path is read as a file, but a file: or data: address is refused and leaves the text
    // untouched. Local files need no length, so passing true for requireLength makes no difference
    // to them.
    void ReadsOnlyWebAddressesAndLocalFiles()
    {
        QString text = QStringLiteral("unchanged");
        QVERIFY(!DownloadToString(QStringLiteral("/no/such/file.json"), false, text));
        QVERIFY(!DownloadToString(QStringLiteral("file:///etc/hostname"), false, text));
        QVERIFY(!DownloadToString(QStringLiteral("data:,hello"), false, text));
        QCOMPARE(text, QStringLiteral("unchanged"));
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("c.json")), "\xEF\xBB\xBFlocal");
        QVERIFY(DownloadToString(dir.filePath(QStringLiteral("c.json")), true, text));
        QCOMPARE(text, QStringLiteral("local"));
        // After C++ escaping this is a network share path starting with two backslashes, and it
        // counts as local.
        QVERIFY(IsLocalPath(QStringLiteral("\\\\server\\share\\c.json")));
        QVERIFY(!IsLocalPath(QStringLiteral("https://example.invalid/c.json")));
    }

    void ASilentServerOrNoServerFails()
    {
        TLoopbackHttpServer server;
        TLoopbackResponse silent;
        silent.Silent = true;
        server.Serve(QStringLiteral("/silent"), silent);
        QByteArray body("unchanged");
        // The last argument limits the wait, so that a server which takes the request and never
        // answers cannot hold up the caller.
        QVERIFY(!HttpGetToBytes(server.Url(QStringLiteral("/silent")), false, body, 300));
        QCOMPARE(body, QByteArray("unchanged"));
        // The recorded path proves that the request arrived, so the failure comes from the missing
        // answer and not from a failed connection.
        QCOMPARE(server.RequestedPaths(), QStringList{"/silent"});

        QTcpServer closed;
        // Port 0 lets the system pick a free port. Closing the listener straight away leaves a
        // port number at which no one answers.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QString text;
        QVERIFY(!DownloadToString(QStringLiteral("http://127.0.0.1:%1/x").arg(port), false, text));
    }

    // Three cases build on one another: a server signed by an added authority, a server that
    // authority does not vouch for, and a redirect from https to http. The text from the first
    // success must survive the second case.
    void DownloadsThroughHttpsWithTheSystemAuthorities()
    {
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        // The copy is taken before the test authority is added, so restoring it removes that
        // authority again.
        const QSslConfiguration saved = client;
        client.addCaCertificates(TlsFile(QStringLiteral("test-ca.pem")));
        QSslConfiguration::setDefaultConfiguration(client);
        // The default configuration applies to the whole process, and a failing check returns
        // early from the function. The guard restores it on either way out.
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(saved); });

        TLoopbackHttpServer trusted(ServerTls(QStringLiteral("test")));
        QVERIFY(trusted.IsListening());
        trusted.Serve(QStringLiteral("/c.json"), QByteArray("secure"));
        QString text;
        QVERIFY(DownloadToString(trusted.Url(QStringLiteral("/c.json")), false, text));
        QCOMPARE(text, QStringLiteral("secure"));

        TLoopbackHttpServer stranger(ServerTls(QStringLiteral("other")));
        stranger.Serve(QStringLiteral("/c.json"), QByteArray("forged"));
        // The client has only the "test" authority added, so the handshake with this server must
        // fail before any content is accepted.
        QVERIFY(!DownloadToString(stranger.Url(QStringLiteral("/c.json")), false, text));
        QCOMPARE(text, QStringLiteral("secure"));

        // https never falls back to http on a redirect.
        TLoopbackHttpServer plain;
        plain.Serve(QStringLiteral("/c.json"), QByteArray("downgraded"));
        trusted.Serve(QStringLiteral("/down"),
                      TLoopbackResponse{302, "", {{"Location", plain.Url(QStringLiteral("/c.json")).toUtf8()}}});
        QVERIFY(!DownloadToString(trusted.Url(QStringLiteral("/down")), false, text));
        // A false result alone could also come from a failed plain request. The empty list shows
        // that no request was sent to the http server at all.
        QVERIFY(plain.RequestedPaths().isEmpty());
    }

    // The stored file is not a byte copy of the download: it gains a UTF-8 byte-order mark, and
    // each LF becomes CR LF. The non-ASCII name stays in UTF-8.
    void RefreshStoresAndTakesTheCatalogue()
    {
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/v6/extensions.json"),
                     QByteArray("{\"updated\": \"today\",\n \"extensions\": [{\"name\": \"Caf\xC3\xA9\"}]}\n"));
        TExtensionCatalog catalog;
        QString error;
        QVERIFY2(catalog.Refresh(server.Url(QStringLiteral("/v6/extensions.json")), error), qPrintable(error));
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Caf\u00e9"));
        QCOMPARE(catalog.Updated(), QStringLiteral("today"));
        const QByteArray stored = ReadFile(TExtensionCatalog::UserFileName());
        QCOMPARE(stored, QByteArray("\xEF\xBB\xBF{\"updated\": \"today\",\r\n \"extensions\": [{\"name\": "
                                    "\"Caf\xC3\xA9\"}]}\r\n"));
        // A fresh object shows that the stored form, with its mark and changed line ends, can be
        // read back from disk.
        TExtensionCatalog reread;
        QVERIFY(reread.Load());
        QCOMPARE(reread.Items(0).FName, QStringLiteral("Caf\u00e9"));
    }

    // Runs the same refresh against an independent server program, so that the client is not
    // tested only against the loopback class of this test suite.
    void RefreshesFromAPlainWebServer()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 is missing: run scripts/install-deps.sh");
        QTemporaryDir site;
        WriteFile(site.filePath(QStringLiteral("v6/extensions.json")),
                  Catalogue(R"({"name":"Served","platforms":["linux-x86_64"]})", QStringLiteral("served")).toUtf8());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // The port number is read before closing, then freed so that the Python process can bind
        // to it.
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess server;
        server.start(python,
                     {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                      QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), site.path(), QString::number(port)});
        QVERIFY(server.waitForStarted());
        // The process must end on every way out, including a failed check, or it would keep
        // running and hold the port and the temporary folder.
        const auto stop = qScopeGuard([&] {
            server.kill();
            server.waitForFinished();
        });
        // waitForStarted only tells that the process runs, not that it listens yet. The lambda
        // makes a new socket for each attempt, waits up to 200 ms for it, and the macro repeats
        // this for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                return socket.waitForConnected(200);
            }(),
            10000);
        TExtensionCatalog catalog;
        QString error;
        QVERIFY2(catalog.Refresh(QStringLiteral("http://127.0.0.1:%1/v6/extensions.json").arg(port), error),
                 qPrintable(error));
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Served"));
        QVERIFY(ReadFile(TExtensionCatalog::UserFileName()).startsWith("\xEF\xBB\xBF{"));
    }

    // "download" is a marker, not the real text. The full message contains the server address,
    // whose port is known only in the test body, so the body builds it there.
    void RefreshFailuresKeepTheUserCopy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // A reply of nothing but white space counts as a failed download, not as invalid JSON,
        // even though the server answers with success.
        QTest::newRow("blanks") << "/blanks"
                                << "download";
        QTest::newRow("no entries") << "/noentries"
                                    << "The extension catalogue has no entries.";
        QTest::newRow("not JSON") << "/notjson"
                                  << "The extension catalogue is not valid JSON.";
        QTest::newRow("404") << "/missing"
                             << "download";
        QTest::newRow("cut short") << "/cut"
                                   << "download";
    }
    void RefreshFailuresKeepTheUserCopy()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/blanks"), QByteArray(" \r\n\t "));
        server.Serve(QStringLiteral("/noentries"), QByteArray(R"({"extensions":[]})"));
        server.Serve(QStringLiteral("/notjson"), QByteArray("<html>"));
        server.Serve(QStringLiteral("/cut"),
                     TLoopbackResponse{200, Catalogue(R"({"name":"B"})").toUtf8(), {}, false, 20});
        // The exact bytes are kept for comparison after the refresh, so even a rewrite with the
        // same meaning but a new mark or line ends would be noticed.
        const QByteArray mine = Catalogue(R"({"name":"Mine"})").toUtf8();
        WriteFile(TExtensionCatalog::UserFileName(), mine);
        TExtensionCatalog catalog;
        QVERIFY(catalog.Load());
        const QString url = server.Url(path);
        QString got;
        QVERIFY(!catalog.Refresh(url, got));
        QCOMPARE(got, error == QLatin1String("download")
                          ? QStringLiteral("The extension catalogue could not be downloaded from ") + url
                          : error);
        QCOMPARE(ReadFile(TExtensionCatalog::UserFileName()), mine);
        // The catalogue in memory must keep its entries too, not just the file on disk.
        QCOMPARE(catalog.Items(0).FName, QStringLiteral("Mine"));
    }

    void RefreshOfBlanksWritesNoFile()
    {
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/blanks"), QByteArray("   "));
        TExtensionCatalog catalog;
        QString error;
        QVERIFY(!catalog.Refresh(server.Url(QStringLiteral("/blanks")), error));
        // init removed the user copy, so any file found here would have been created by the failed
        // refresh.
        QVERIFY(!QFile::exists(TExtensionCatalog::UserFileName()));
    }

    // The type error passes through Refresh to the caller. It has to be raised before the file is
    // stored, or an unusable user copy would be left behind.
    void RefreshOfExtensionsThatAreNoArrayRaisesAndWritesNothing()
    {
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/c.json"), QByteArray(R"({"extensions":{}})"));
        TExtensionCatalog catalog;
        QString error;
        QVERIFY_THROWS_EXCEPTION(ECustomException, catalog.Refresh(server.Url(QStringLiteral("/c.json")), error));
        QVERIFY(!QFile::exists(TExtensionCatalog::UserFileName()));
    }

    void RefreshIntoAnUnwritableFolderSaysSo()
    {
        // A file where the user folder belongs: no folder can be made there, whoever runs the test.
        const QString folder = QFileInfo(TExtensionCatalog::UserFileName()).absolutePath();
        QTemporaryDir dir;
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        WriteFile(blocked, "a file");
        const QString savedXdg = qEnvironmentVariable("XDG_DATA_HOME");
        const QString savedHome = qEnvironmentVariable("HOME");
        // The path leads through a regular file, so no folder can be created below it. HOME is
        // changed as well, in case the user folder is derived from that.
        qputenv("XDG_DATA_HOME", (blocked + QStringLiteral("/share")).toUtf8());
        qputenv("HOME", blocked.toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", savedXdg.toUtf8());
            qputenv("HOME", savedHome.toUtf8());
        });
        // If the name still lies in the old folder, the change had no effect and the refresh would
        // write into the ordinary user folder, so the test is skipped.
        if (TExtensionCatalog::UserFileName().startsWith(folder))
            QSKIP("the user data folder does not follow the environment");
        TLoopbackHttpServer server;
        server.Serve(QStringLiteral("/c.json"), Catalogue(R"({"name":"B"})").toUtf8());
        TExtensionCatalog catalog;
        QString error;
        QVERIFY(!catalog.Refresh(server.Url(QStringLiteral("/c.json")), error));
        QVERIFY2(error.startsWith(QStringLiteral("The extension catalogue was downloaded but could not be saved: ")),
                 qPrintable(error));
        // The download was valid, yet no entries are taken when saving fails. Refresh therefore
        // must not change the object before the file is stored.
        QCOMPARE(catalog.Count(), 0);
    }
};

// Creates a QCoreApplication, which the network classes need, without requiring a display. The
// .moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TExtensionCatalogTest)
#include "TExtensionCatalogTest.moc"
