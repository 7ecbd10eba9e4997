/*
 * Checks a dictionary that gives each distinct text a number, counted from 1 in the order in which
 * the texts first come in. Intern finds a text or adds it, while Find only looks and answers 0 for
 * a text it does not hold.
 */
#include "compare/TKeyDictionary.h"

#include <QtTest>

using namespace Tallowin;

class TKeyDictionaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void NumbersTextsInOrderOfFirstAppearance();
    void KeepsKeysWhileGrowing();
    void ClearStartsAgainAtOne();
};

void TKeyDictionaryTest::NumbersTextsInOrderOfFirstAppearance()
{
    TKeyDictionary keys;
    QCOMPARE(keys.Find(u"a"), 0);
    QCOMPARE(keys.Intern(QStringLiteral("b")), 1);
    QCOMPARE(keys.Intern(QStringLiteral("a")), 2);
    QCOMPARE(keys.Intern(QStringLiteral("b")), 1);
    QCOMPARE(keys.Intern(QString()), 3); // the empty text is a text like any other
    QCOMPARE(keys.Intern(QStringLiteral("")), 3);
    QCOMPARE(keys.Intern(QStringLiteral("B")), 4); // ordinal, case-sensitive
    QCOMPARE(keys.Count(), 4);
    QCOMPARE(keys.Find(u"a"), 2);
    QCOMPARE(keys.Find(u"c"), 0);
    // A precomputed hash gives the same answer.
    const QString a = QStringLiteral("a");
    QCOMPARE(keys.Intern(a, TKeyDictionary::Hash(a)), 2);
    QCOMPARE(TKeyDictionary::Hash(u"abc"), TKeyDictionary::Hash(QStringLiteral("abc")));
    // The order of the characters must count in the hash, not just which characters occur.
    QVERIFY(TKeyDictionary::Hash(u"ab") != TKeyDictionary::Hash(u"ba"));
}

void TKeyDictionaryTest::KeepsKeysWhileGrowing()
{
    // No Reserve: the table grows through many rehashes; texts of every length up to a few lanes.
    TKeyDictionary keys;
    // The leading number keeps the texts distinct, and up to 36 added letters make the longest one
    // 41 characters. Keys given before a rehash must stay valid after it.
    for (int i = 0; i < 20000; ++i)
        QCOMPARE(keys.Intern(QString::number(i) + QString(i % 37, u'x')), i + 1);
    for (int i = 0; i < 20000; i += 7)
        QCOMPARE(keys.Find(QString::number(i) + QString(i % 37, u'x')), i + 1);
    // The loop ends at 19999, so this text was never added.
    QCOMPARE(keys.Find(u"20000"), 0);
    QCOMPARE(keys.Count(), 20000);
}

void TKeyDictionaryTest::ClearStartsAgainAtOne()
{
    TKeyDictionary keys;
    keys.Reserve(100);
    keys.Intern(QStringLiteral("x"));
    keys.Intern(QStringLiteral("y"));
    keys.Clear();
    QCOMPARE(keys.Count(), 0);
    QCOMPARE(keys.Find(u"x"), 0);
    QCOMPARE(keys.Intern(QStringLiteral("y")), 1);
}

QTEST_GUILESS_MAIN(TKeyDictionaryTest)
#include "TKeyDictionaryTest.moc"
