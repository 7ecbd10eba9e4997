/*
 * Pins down how TExtensionList identifies, finds, copies and replaces TSQLiteExtension entries. Qt
 * Test runs a slot whose name ends in _data first and then calls its partner once per row, so the
 * two tables feed the duplicate check and the lookup check. Add answers with the index of the new
 * entry, or with -1 when it refuses one, and that index is what Item takes. The later tests cover
 * lookup by address, copying with Assign, and the same list driven through IObjectList.
 */
#include "sqlite/TExtensionList.h"

#include <QTest>

using namespace Tallowin;

namespace {

std::unique_ptr<TSQLiteExtension> Entry(const QString &file, const QString &entry, bool isAuto)
{
    return std::make_unique<TSQLiteExtension>(file, entry, isAuto);
}

} // namespace

class TExtensionListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AddsAnEntryOnlyOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("isAuto");
        QTest::addColumn<int>("index");
        QTest::newRow("equal") << "/ext/pcre.so"
                               << "sqlite3_extension_init" << true << -1;
        QTest::newRow("file name in other letter case is another file") << "/EXT/PCRE.so"
                                                                        << "sqlite3_extension_init" << true << 1;
        // Entry point names compare without regard to letter case, so this equals the entry
        // already at index 0 and Add answers -1. File names do count their case, as the row before
        // shows.
        QTest::newRow("entry point in other letter case") << "/ext/pcre.so"
                                                          << "SQLITE3_EXTENSION_INIT" << true << -1;
        // Auto is part of what Add compares: one file and entry point may be listed twice, with
        // true at index 0 and with false at index 1.
        QTest::newRow("other Auto is another entry") << "/ext/pcre.so"
                                                     << "sqlite3_extension_init" << false << 1;
        QTest::newRow("other entry point") << "/ext/pcre.so"
                                           << "sqlite3_pcre_init" << true << 1;
        QTest::newRow("other file") << "/ext/other.so"
                                    << "sqlite3_extension_init" << true << 1;
    }
    void AddsAnEntryOnlyOnce()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(bool, isAuto);
        QFETCH(int, index);
        TExtensionList list;
        QCOMPARE(list.Add(Entry("/ext/pcre.so", "sqlite3_extension_init", true)), 0);
        QCOMPARE(list.Add(Entry(file, entry, isAuto)), index);
        // Checks the list itself besides the answer: a refusal must leave one entry, an accepted
        // entry makes two.
        QCOMPARE(list.Count(), index < 0 ? 1 : 2);
    }

    void FindsEntriesByFileAndEntryPoint_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("found");
        QTest::newRow("exact") << "/ext/b.so"
                               << "init_b" << 1;
        QTest::newRow("entry point letter case ignored") << "/ext/b.so"
                                                         << "INIT_B" << 1;
        QTest::newRow("file letter case counts") << "/EXT/B.SO"
                                                 << "init_b" << -1;
        // A path is matched by the file it names, not by its spelling: /ext/./b.so has to reach
        // the entry stored as /ext/b.so at index 1.
        QTest::newRow("same file written with a redundant folder step") << "/ext/./b.so"
                                                                        << "init_b" << 1;
        QTest::newRow("first of two") << "/ext/a.so"
                                      << "init_a" << 0;
        QTest::newRow("entry point differs") << "/ext/a.so"
                                             << "init_b" << -1;
        QTest::newRow("file differs") << "/ext/c.so"
                                      << "init_a" << -1;
    }
    void FindsEntriesByFileAndEntryPoint()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(int, found);
        TExtensionList list;
        list.Add(Entry("/ext/a.so", "init_a", true));
        list.Add(Entry("/ext/b.so", "init_b", false));
        // Differs from index 0 in Auto alone, so it is a third entry at index 2. Find takes no
        // Auto argument and must stop at the earlier match, index 0.
        list.Add(Entry("/ext/a.so", "init_a", false));
        const TSQLiteExtension *result = list.Find(file, entry);
        // Compares addresses, so Find has to return the stored entry itself and not an equal copy.
        QCOMPARE(result, found < 0 ? nullptr : list.Item(found));
    }

    void FindsAnEntryByItsAddress()
    {
        TExtensionList list;
        int marker = 0;
        list.Add(Entry("/ext/a.so", "init_a", true));
        list.Add(Entry("/ext/b.so", "init_b", true));
        list.Item(1)->EntryPointAddr = &marker;
        QCOMPARE(list.FindByEntryPointAddr(&marker), list.Item(1));
        QCOMPARE(list.FindByEntryPointAddr(this), nullptr);
    }

    void AssignCopiesNamesButNoHandles()
    {
        TExtensionList source;
        source.Add(Entry("/ext/a.so", "init_a", true));
        source.Add(Entry("/ext/b.so", "init_b", false));
        int marker = 0;
        source.Item(0)->ExtensionHandle = &marker;
        source.Item(0)->EntryPointAddr = &marker;
        TExtensionList target;
        // An entry that must be gone afterwards: a count of 2 shows that Assign replaces the
        // content, where appending would give 3.
        target.Add(Entry("/ext/old.so", "init_old", true));
        target.Assign(source);
        QCOMPARE(target.Count(), 2);
        QCOMPARE(target.Item(0)->FileName(), QStringLiteral("/ext/a.so"));
        QCOMPARE(target.Item(1)->EntryPoint(), QStringLiteral("init_b"));
        QVERIFY(target.Item(0)->Auto());
        QVERIFY(!target.Item(1)->Auto());
        // The source entry had both pointers set. The copy starts with null ones, so a copied
        // entry does not pass for one that is already loaded.
        QVERIFY(target.Item(0)->ExtensionHandle == nullptr);
        QVERIFY(target.Item(0)->EntryPointAddr == nullptr);
    }

    void TakesOnlyExtensionsThroughTheObjectListInterface()
    {
        TExtensionList list;
        IObjectList &objects = list;
        QCOMPARE(objects.Add(new TSQLiteExtension(QStringLiteral("/ext/a.so"), QStringLiteral("init"), false)), 0);
        // The interface accepts a plain QObject pointer, so the type is checked at run time: an
        // object that is no TSQLiteExtension gets -1 and the count stays at 1.
        QCOMPARE(objects.Add(new QObject), -1);
        QCOMPARE(objects.GetCount(), 1);
        objects.SetItem(0, new TSQLiteExtension(QStringLiteral("/ext/b.so"), QStringLiteral("init"), true));
        QCOMPARE(list.Item(0)->FileName(), QStringLiteral("/ext/b.so"));
        QCOMPARE(objects.GetItem(0), list.Item(0));
        objects.Delete(0);
        QCOMPARE(list.Count(), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class is complete.
QTEST_GUILESS_MAIN(TExtensionListTest)
#include "TExtensionListTest.moc"
