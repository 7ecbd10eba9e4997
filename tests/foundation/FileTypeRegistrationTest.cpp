/*
 * Checks the registration of file types on a freedesktop system, where one call writes three
 * things: a MIME package per extension, a desktop entry per ProgId and the entries in
 * mimeapps.list that link the two. The XDG variables are redirected into a temporary home before
 * the first call, and init empties that home before each test. The tests compare the text of the
 * written files, covering derived names, refused input, escaping, the merge with existing entries,
 * unchanged files and removal.
 */
#include "foundation/FileTypeRegistration.h"

#include <QStandardPaths>
#include <QTest>

using namespace Tallowin;

namespace {

// A file that cannot be opened gives a null string. Checks for contained text then fail, whereas
// checks for absent text pass.
QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A failed QVERIFY is recorded but returns only from this helper, so the calling test runs on.
void WriteText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class FileTypeRegistrationTest : public QObject
{
    Q_OBJECT
private:
    // One folder for the whole run, not one per test; init deletes the contents that the tests
    // produce.
    QTemporaryDir FHome;

    QString DataHome() const { return FHome.filePath(QStringLiteral("data")); }
    // Named after the extension, while the desktop entry is named after the ProgId. Two extensions
    // with the same ProgId therefore have two packages but share one desktop entry.
    QString Package(const QString &ext) const
    {
        return DataHome() + QStringLiteral("/mime/packages/tallowin-filetype-%1.xml").arg(ext);
    }
    QString Desktop(const QString &progId) const
    {
        return DataHome() + QStringLiteral("/applications/%1.desktop").arg(progId);
    }
    QString MimeApps() const { return FHome.filePath(QStringLiteral("config/mimeapps.list")); }

private Q_SLOTS:
    void initTestCase()
    {
        // Never the user's own folders, whatever the environment says.
        QVERIFY(FHome.isValid());
        // Set before the first registration, since these variables decide where the files go. The
        // data folder itself is not created here.
        qputenv("XDG_DATA_HOME", DataHome().toUtf8());
        qputenv("XDG_CONFIG_HOME", FHome.filePath(QStringLiteral("config")).toUtf8());
    }
    void init()
    {
        // Removes the data folder itself and not just its files, because the refusal tests check
        // that it does not exist.
        QDir(DataHome()).removeRecursively();
        QFile::remove(MimeApps());
    }

    void RegistersTheExtensionUnderItsProgId_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<QString>("mimeType");
        // Leading dots are dropped, so "..db" becomes "db". Without a ProgId the name is built
        // from the extension as "db_auto_file".
        QTest::newRow("two dots and db, no ProgId") << "..db"
                                                    << ""
                                                    << "db"
                                                    << "db_auto_file"
                                                    << "application/x-db_auto_file";
        // The MIME type is in lower case, while the desktop entry keeps the spelling of the
        // ProgId.
        QTest::newRow("dotted extension, own ProgId") << ".sqlite"
                                                      << "Tallowin.Database"
                                                      << "sqlite"
                                                      << "Tallowin.Database"
                                                      << "application/x-tallowin.database";
        QTest::newRow("extension without dot") << "s3db"
                                               << ""
                                               << "s3db"
                                               << "s3db_auto_file"
                                               << "application/x-s3db_auto_file";
    }
    void RegistersTheExtensionUnderItsProgId()
    {
        QFETCH(QString, extension);
        QFETCH(QString, progId);
        QFETCH(QString, ext);
        QFETCH(QString, desktopId);
        QFETCH(QString, mimeType);
        QVERIFY(RegisterFileType(extension, progId, QStringLiteral("SQLite database"),
                                 QStringLiteral("/opt/tallowin/tallowin"), QStringLiteral("tallowin")));
        const QString package = ReadText(Package(ext));
        QVERIFY(package.contains(QStringLiteral("<mime-type type=\"%1\">").arg(mimeType)));
        QVERIFY(package.contains(QStringLiteral("<glob pattern=\"*.%1\"/>").arg(ext)));
        QVERIFY(package.contains(QStringLiteral("<comment>SQLite database</comment>")));
        QVERIFY(package.contains(QStringLiteral("<icon name=\"tallowin\"/>")));
        const QString desktop = ReadText(Desktop(desktopId));
        QVERIFY(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(desktop.contains(QStringLiteral("\nName=SQLite database\n")));
        // The program is quoted but the field code %f stands outside the quotes, where the desktop
        // replaces it with the file.
        QVERIFY(desktop.contains(QStringLiteral("\nExec=\"/opt/tallowin/tallowin\" %f\n")));
        QVERIFY(desktop.contains(QStringLiteral("\nMimeType=%1;\n").arg(mimeType)));
        QVERIFY(desktop.contains(QStringLiteral("\nIcon=tallowin\n")));
        const QString apps = ReadText(MimeApps());
        // The patterns include the section header, so the entry has to stand directly below it.
        // The default is a single desktop name, whereas the added associations are a list, in
        // which each name ends with a semicolon.
        QVERIFY(apps.contains(QStringLiteral("[Default Applications]\n%1=%2.desktop\n").arg(mimeType, desktopId)));
        QVERIFY(apps.contains(QStringLiteral("[Added Associations]\n%1=%2.desktop;\n").arg(mimeType, desktopId)));
    }

    void RefusesWhatItCannotRegisterSafely_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("command");
        // Nothing is left once the leading dots are dropped.
        QTest::newRow("only dots") << ".."
                                   << ""
                                   << "/bin/app";
        QTest::newRow("empty command") << "db"
                                       << ""
                                       << "";
        // The extension becomes part of a file name, and the slashes would lead out of the
        // packages folder. The same goes for the ProgId in the last row.
        QTest::newRow("path in the extension") << "../../x"
                                               << ""
                                               << "/bin/app";
        QTest::newRow("blank in the extension") << "d b"
                                                << ""
                                                << "/bin/app";
        // The extension also ends up in a glob pattern, where a star would match other extensions
        // as well.
        QTest::newRow("glob in the extension") << "d*"
                                               << ""
                                               << "/bin/app";
        QTest::newRow("path in the ProgId") << "db"
                                            << "../evil"
                                            << "/bin/app";
    }
    void RefusesWhatItCannotRegisterSafely()
    {
        QFETCH(QString, extension);
        QFETCH(QString, progId);
        QFETCH(QString, command);
        QVERIFY(!RegisterFileType(extension, progId, QStringLiteral("x"), command));
        // Not even a folder may appear, which means the input has to be checked before the first
        // write.
        QVERIFY(!QFileInfo::exists(DataHome()));
        QVERIFY(!QFileInfo::exists(MimeApps()));
    }

    void QuotesTheProgramSoItStaysOneArgument_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("exec");
        QTest::newRow("blank in the path") << "/opt/My Apps/tallowin"
                                           << "Exec=\"/opt/My Apps/tallowin\" %f";
        // Two layers of escaping add up. Quoting puts a backslash before the quote and the dollar
        // sign, and the string rules of desktop files double that backslash, so the file holds two
        // in front of each.
        QTest::newRow("quote and dollar") << "/tmp/a\"$b"
                                          << "Exec=\"/tmp/a\\\\\"\\\\$b\" %f";
        // A percent sign starts a field code, so one that belongs to the path is doubled.
        QTest::newRow("field code") << "/tmp/%u"
                                    << "Exec=\"/tmp/%%u\" %f";
        // The single backslash of the path is doubled by the quoting and again by the string
        // rules, which makes four in the file.
        QTest::newRow("backslash") << "/tmp/a\\b"
                                   << "Exec=\"/tmp/a\\\\\\\\b\" %f";
    }
    void QuotesTheProgramSoItStaysOneArgument()
    {
        QFETCH(QString, command);
        QFETCH(QString, exec);
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("x"), command));
        // Compares whole lines, so anything extra before or after the expected text fails too.
        const QStringList lines = ReadText(Desktop(QStringLiteral("db_auto_file"))).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(QLatin1Char('|'))));
    }

    void EscapesTheDescription()
    {
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("A <b> & \"c\"\nnext"),
                                 QStringLiteral("/bin/app")));
        // In the XML package the angle brackets, the ampersand and the quotes become entities.
        QVERIFY(ReadText(Package(QStringLiteral("db"))).contains(QStringLiteral("A &lt;b&gt; &amp; &quot;c&quot;")));
        // The desktop entry keeps those characters as they are, but the line break has to become a
        // backslash and an "n". A real one would end the Name value and leave "next" as a line of
        // its own.
        QVERIFY(ReadText(Desktop(QStringLiteral("db_auto_file")))
                    .contains(QStringLiteral("\nName=A <b> & \"c\"\\nnext\n")));
    }

    void KeepsTheOtherEntriesOfMimeApps()
    {
        // Starts with a section that needs a new entry and one that must stay untouched; the
        // section for added associations is absent.
        WriteText(MimeApps(), QStringLiteral("[Default Applications]\ntext/plain=editor.desktop\n\n"
                                             "[Removed Associations]\nimage/png=viewer.desktop;\n"));
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("x"), QStringLiteral("/bin/app")));
        // The new default goes to the end of its section, before the blank line, and the absent
        // section is appended at the end. Comparing the whole text shows that the foreign entries
        // keep their place.
        QCOMPARE(ReadText(MimeApps()), QStringLiteral("[Default Applications]\ntext/plain=editor.desktop\n"
                                                      "application/x-db_auto_file=db_auto_file.desktop\n\n"
                                                      "[Removed Associations]\nimage/png=viewer.desktop;\n\n"
                                                      "[Added Associations]\n"
                                                      "application/x-db_auto_file=db_auto_file.desktop;\n"));
    }

    void WritesOnlyWhatDiffers()
    {
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("one"), QStringLiteral("/bin/app")));
        const QStringList paths{Package(QStringLiteral("db")), Desktop(QStringLiteral("db_auto_file")), MimeApps()};
        // Three days back, so that a rewrite stands out clearly from the stored time.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        for (const QString &path : paths) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // The same arguments again: the contents would be identical, so all three files must keep
        // their old time.
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("one"), QStringLiteral("/bin/app")));
        for (const QString &path : paths)
            QCOMPARE(QFileInfo(path).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        // Only the description changes. It is part of the package, which is rewritten, but not of
        // mimeapps.list, which keeps its time.
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("two"), QStringLiteral("/bin/app")));
        QVERIFY(QFileInfo(paths[0]).lastModified() > old);
        QCOMPARE(QFileInfo(paths[2]).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }

    void RefreshesTheUsersMimeDatabase()
    {
        // The refresh is done by an external tool, so without it there is no result to check.
        if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QSKIP("update-mime-database is not installed");
        QVERIFY(RegisterFileType(QStringLiteral("tlwdb"), QString(), QStringLiteral("x"), QStringLiteral("/bin/app")));
        // The tool generates globs2 from the packages. A line there starts with a weight, so the
        // check looks only for the type and pattern that follow it.
        QVERIFY(ReadText(DataHome() + QStringLiteral("/mime/globs2"))
                    .contains(QStringLiteral("application/x-tlwdb_auto_file:*.tlwdb")));
    }

    void UnregistersTheExtensionButKeepsTheProgId()
    {
        QVERIFY(RegisterFileType(QStringLiteral("db"), QString(), QStringLiteral("x"), QStringLiteral("/bin/app")));
        // Registered without a dot and removed with one: both spellings mean the same extension.
        QVERIFY(UnregisterFileType(QStringLiteral(".db")));
        QVERIFY(!QFileInfo::exists(Package(QStringLiteral("db"))));
        // The desktop entry belongs to the ProgId, which other extensions may use, so it outlives
        // the extension.
        QVERIFY(QFileInfo::exists(Desktop(QStringLiteral("db_auto_file"))));
        QVERIFY(!ReadText(MimeApps()).contains(QStringLiteral("application/x-db_auto_file")));
        // The second removal finds nothing registered and reports that with false.
        QVERIFY(!UnregisterFileType(QStringLiteral("db")));
    }

    void KeepsTheDefaultWhileAnotherExtensionSharesTheProgId()
    {
        // The MIME type comes from the ProgId, so both extensions share one type and one default
        // entry.
        const QString id = QStringLiteral("Tallowin.Database");
        QVERIFY(RegisterFileType(QStringLiteral("db"), id, QStringLiteral("x"), QStringLiteral("/bin/app")));
        QVERIFY(RegisterFileType(QStringLiteral("sqlite"), id, QStringLiteral("x"), QStringLiteral("/bin/app")));
        // "sqlite" still uses the type, so the default has to stay. It goes only when the last
        // extension is removed.
        QVERIFY(UnregisterFileType(QStringLiteral("db")));
        QVERIFY(
            ReadText(MimeApps()).contains(QStringLiteral("application/x-tallowin.database=Tallowin.Database.desktop")));
        QVERIFY(UnregisterFileType(QStringLiteral("sqlite")));
        QVERIFY(!ReadText(MimeApps()).contains(QStringLiteral("application/x-tallowin.database")));
    }
};

// The main function made here creates no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(FileTypeRegistrationTest)
#include "FileTypeRegistrationTest.moc"
