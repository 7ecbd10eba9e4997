// File associations the XDG way, in the temporary data and configuration folders of the test:
// discovery of what opens with this program, the list's refresh and apply, and the main view
// model applying the list it is given.

#include "SettingsTestSupport.h"
#include "foundation/FileTypeRegistration.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinMainViewModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Every test that refreshes or applies a list passes these extensions. They stand in sorted order,
// and the expected lists depend on that, since QCOMPARE on string lists compares position by
// position.
const QStringList Defaults{".db", ".db3", ".dbsqlite", ".sqlite", ".sqlite3"};

QString Program()
{
    return QCoreApplication::applicationFilePath();
}

QString DataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DesktopEntry()
{
    return DataHome() + QStringLiteral("/applications/sqlitedb.desktop");
}

QString MimeApps()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

// The extension comes without its dot here, unlike in the lists: "db" gives a path ending in
// /mime/packages/tallowin-filetype-db.xml.
QString Package(const QString &extension)
{
    return DataHome() + QStringLiteral("/mime/packages/tallowin-filetype-%1.xml").arg(extension);
}

QStringList Selected(const TFileAssociationList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Items(i)->Selected())
            names.append(list.Items(i)->Extension());
    }
    return names;
}

QStringList Extensions(const TFileAssociationList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.Items(i)->Extension());
    return names;
}

// An extension that the list does not hold changes nothing and raises no failure, so a test has to
// refresh the list before it selects anything.
void SetSelected(TFileAssociationList &list, const QString &extension, bool selected)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Items(i)->Extension() == extension)
            list.Items(i)->SetSelected(selected);
    }
}

QDateTime Modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

class FileAssociationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The registrations live in
    // files that outlast a single test, so what one test associates would otherwise show up as
    // selected in the next. The extension .sdb is added because one test registers it although it
    // is not among the defaults.
    void init()
    {
        UnregisterProgId(QStringLiteral("sqlitedb"));
        for (const QString &extension : Defaults + QStringList{".sdb"})
            UnregisterFileType(extension);
    }

    // The registration is made before the refresh, so the list can only learn of .sdb by finding
    // it on the system. It has to appear in sorted place, between .dbsqlite and .sqlite, and be
    // the sole selected entry, while the five defaults are listed unselected.
    void AnAssociatedExtensionOutsideTheDefaultsIsListedSelected()
    {
        QVERIFY(RegisterFileType(QStringLiteral(".sdb"), QStringLiteral("sqlitedb"), QStringLiteral("SQLite Database"),
                                 Program()));
        TFileAssociationList list;
        list.Refresh(Defaults);
        QCOMPARE(Extensions(list), (QStringList{".db", ".db3", ".dbsqlite", ".sdb", ".sqlite", ".sqlite3"}));
        QCOMPARE(Selected(list), QStringList{".sdb"});
        QCOMPARE(list.AssociatedExtensions(), QStringList{".sdb"});
    }

    void ApplyingWritesOnceAndThenNothing()
    {
        TFileAssociationList list;
        list.Refresh(Defaults);
        QVERIFY(Selected(list).isEmpty());
        SetSelected(list, QStringLiteral(".db"), true);
        list.Apply(Defaults);
        QCOMPARE(Selected(list), QStringList{".db"});
        // Asks the registration functions directly, so the result does not rest on what the list
        // says about itself.
        QCOMPARE(GetAssociatedExtensions(QStringLiteral("sqlitedb"), Program()), QStringList{".db"});
        const QStringList files{Package(QStringLiteral("db")), DesktopEntry(), MimeApps()};
        QList<QDateTime> times;
        for (const QString &file : files) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            times.append(Modified(file));
        }
        // Lets the clock move on, so that a file written again by the second apply would carry a
        // later time than the one recorded. Without the pause both writes could fall on the same
        // timestamp and go unnoticed.
        QTest::qWait(20);
        list.Apply(Defaults);
        for (qsizetype i = 0; i < files.size(); ++i)
            QCOMPARE(Modified(files[i]), times[i]);
    }

    void DeselectingEverythingRemovesTheProgramsFileType()
    {
        TFileAssociationList list;
        list.Refresh(Defaults);
        SetSelected(list, QStringLiteral(".db"), true);
        SetSelected(list, QStringLiteral(".sqlite"), true);
        list.Apply(Defaults);
        QCOMPARE(Selected(list), (QStringList{".db", ".sqlite"}));
        for (int i = 0; i < list.Count(); ++i)
            list.Items(i)->SetSelected(false);
        list.Apply(Defaults);
        QVERIFY(Selected(list).isEmpty());
        QVERIFY(!QFileInfo::exists(Package(QStringLiteral("db"))));
        QVERIFY(!QFileInfo::exists(Package(QStringLiteral("sqlite"))));
        QVERIFY(!QFileInfo::exists(DesktopEntry()));
        // Unlike the package files and the desktop entry, mimeapps.list must still exist and open.
        // Only its mention of the program's id has to be gone.
        QFile apps(MimeApps());
        QVERIFY(apps.open(QIODevice::ReadOnly));
        QVERIFY(!apps.readAll().contains("sqlitedb"));
    }

    // The path of the test program is known only at run time, so the rows carry the mark
    // <program>, which the test replaces with that path.
    void AnotherProgramsCommandIsNotCounted_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::newRow("another program") << "\"/usr/bin/other\" %f";
        QTest::newRow("this program without quotes") << "<program> %f";
        QTest::newRow("this program without the file") << "\"<program>\"";
    }
    void AnotherProgramsCommandIsNotCounted()
    {
        QFETCH(QString, exec);
        QVERIFY(RegisterFileType(QStringLiteral(".db"), QStringLiteral("sqlitedb"), QStringLiteral("SQLite Database"),
                                 Program()));
        // Shows that the untouched entry counts, so the empty result at the end can only come from
        // the changed command line.
        QCOMPARE(GetAssociatedExtensions(QStringLiteral("sqlitedb"), Program()), QStringList{".db"});
        QFile entry(DesktopEntry());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(entry.readAll());
        entry.close();
        // Cuts out the text from "Exec=" up to, but not including, the line break, so the rest of
        // the entry stays as it was written.
        const qsizetype at = text.indexOf(QStringLiteral("Exec="));
        const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        text.replace(at, end - at,
                     QStringLiteral("Exec=") + QString(exec).replace(QStringLiteral("<program>"), Program()));
        QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write(text.toUtf8());
        entry.close();
        QVERIFY(GetAssociatedExtensions(QStringLiteral("sqlitedb"), Program()).isEmpty());
    }

    void TheMainViewModelAppliesTheListItIsGiven()
    {
        StartApplicationSettings();
        TTallowinMainViewModel model;
        TFileAssociationList chosen;
        // This list is filled by hand and never refreshed. Its one entry must reach both the
        // system's registrations and the model's own list.
        chosen.Add(std::make_unique<TFileAssociation>(QStringLiteral(".db3"), true));
        model.SetFileAssociations(&chosen);
        QCOMPARE(GetAssociatedExtensions(QStringLiteral("sqlitedb"), Program()), QStringList{".db3"});
        QCOMPARE(model.FileAssociations()->AssociatedExtensions(), QStringList{".db3"});
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FileAssociationsTest)
#include "FileAssociationsTest.moc"
