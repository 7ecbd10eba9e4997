// The string builder: growth and shrink rules, replacing, the NUL stop, equality and the range
// errors with their texts.
#include "schema/TStringBuilder.h"

#include "foundation/ECustomException.h"
#include "support/RaisedMessage.h"

#include <QTest>

#include <functional>

using namespace Tallowin;
using Tallowin::Test::RaisedMessage;

// Each test makes its own builders, so the order of the tests does not matter. The default locale
// is the one shared setting changed here, and the test that changes it sets it again.
class TStringBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected capacity is double the old one if the text then fits, otherwise twice the new
    // length.
    void GrowsByTheGrowthRule_data()
    {
        QTest::addColumn<int>("initialCapacity");
        QTest::addColumn<int>("appended");
        QTest::addColumn<int>("capacity");
        QTest::newRow("fits") << 16 << 16 << 16;
        // 17 characters fit into 2 * 16 = 32, so doubling is enough.
        QTest::newRow("17 into 16 doubles") << 16 << 17 << 32;
        // 100 characters do not fit into 32, so the capacity becomes 2 * 100 = 200.
        QTest::newRow("100 into 16 takes twice the length") << 16 << 100 << 200;
        // Doubling 0 gives 0, so the length rule applies: 2 * 5 = 10.
        QTest::newRow("empty start") << 0 << 5 << 10;
    }
    void GrowsByTheGrowthRule()
    {
        QFETCH(int, initialCapacity);
        QFETCH(int, appended);
        QFETCH(int, capacity);
        TStringBuilder builder(initialCapacity);
        builder.Append(QString(appended, u'x'));
        QCOMPARE(builder.Capacity(), capacity);
        QCOMPARE(builder.Length(), appended);
        QCOMPARE(builder.ToString(), QString(appended, u'x'));
    }

    void NewBuilderAndClearHaveCapacity16()
    {
        TStringBuilder builder;
        QCOMPARE(builder.Capacity(), 16);
        // The default limit is the largest 32-bit signed integer.
        QCOMPARE(builder.MaxCapacity(), 2147483647);
        builder.SetCapacity(1000);
        builder.Append(QStringLiteral("abc"));
        // Clear gives up the capacity of 1000 as well as the text and goes back to the starting
        // size.
        builder.Clear();
        QCOMPARE(builder.Capacity(), 16);
        QCOMPARE(builder.Length(), 0);
    }

    // For 9 characters the growth rule would ask for 18, which the limit cuts to 10. Two more
    // characters would need 11, so the call raises an error with that number and leaves the text
    // as it was.
    void GrowthStopsAtMaxCapacity()
    {
        TStringBuilder builder(4, 10);
        builder.Append(QStringLiteral("abcdefghi"));
        QCOMPARE(builder.Capacity(), 10);
        QCOMPARE(RaisedMessage([&] { builder.Append(QStringLiteral("12")); }),
                 QStringLiteral("List capacity out of bounds (11)"));
        QCOMPARE(builder.ToString(), QStringLiteral("abcdefghi"));
    }

    // Remove halves the capacity when the remaining text fits into a quarter of it, here 128 / 4 =
    // 32. 10 remaining characters fit, 90 do not.
    void RemoveShrinksWhenAQuarterIsEnough_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("capacity");
        QTest::newRow("90 of 100 halves") << 90 << 64;
        QTest::newRow("10 of 100 keeps") << 10 << 128;
        // Even with nothing left, one call halves just once, to 64 and not down to a minimum.
        QTest::newRow("all of 100 halves once") << 100 << 64;
    }
    void RemoveShrinksWhenAQuarterIsEnough()
    {
        QFETCH(int, removed);
        QFETCH(int, capacity);
        // 128 is large enough for the 100 characters, so the append does not change the capacity
        // before the removal.
        TStringBuilder builder(128);
        builder.Append(QString(100, u'a'));
        builder.Remove(0, removed);
        QCOMPARE(builder.Capacity(), capacity);
        QCOMPARE(builder.Length(), 100 - removed);
    }

    void RemoveKeepsTheRest()
    {
        TStringBuilder builder(QStringLiteral("abcdef"));
        builder.Remove(1, 3);
        QCOMPARE(builder.ToString(), QStringLiteral("aef"));
        // Removing zero characters is allowed and changes nothing.
        builder.Remove(1, 0);
        QCOMPARE(builder.ToString(), QStringLiteral("aef"));
    }

    // The columns start and count choose the part of the original text in which matches are
    // replaced.
    void ReplacesStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // Each of the three letters becomes two, which gives six. Scanning the inserted text again
        // would find new matches without end.
        QTest::newRow("inserted text is not scanned again") << "aaa"
                                                            << "a"
                                                            << "aa" << 0 << 3 << "aaaaaa";
        QTest::newRow("shorter") << "abcabc"
                                 << "bc"
                                 << "X" << 0 << 6 << "aXaX";
        // The range covers the last two characters, so the first "ab" stays.
        QTest::newRow("range only") << "abab"
                                    << "ab"
                                    << "Z" << 2 << 2 << "abZ";
        // The range covers "aba". The second match starts inside it at index 2 but ends outside,
        // so it is left alone.
        QTest::newRow("match crossing the range end") << "abab"
                                                      << "ab"
                                                      << "Z" << 0 << 3 << "Zab";
        QTest::newRow("to empty") << "x-y-z"
                                  << "-"
                                  << "" << 0 << 5 << "xyz";
    }
    void ReplacesStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, expected);
        TStringBuilder builder(text);
        builder.Replace(oldValue, newValue, start, count);
        QCOMPARE(builder.ToString(), expected);
    }

    // Index 2 with count 3 covers "b.c", so just the middle dot changes. The call without a range
    // then replaces the two dots that are left.
    void ReplacesCharacters()
    {
        TStringBuilder builder(QStringLiteral("a.b.c.d"));
        builder.Replace(u'.', u'-', 2, 3);
        QCOMPARE(builder.ToString(), QStringLiteral("a.b-c.d"));
        builder.Replace(u'.', u'_');
        QCOMPARE(builder.ToString(), QStringLiteral("a_b-c_d"));
    }

    // Appending the whole array stops at the NUL and loses the c behind it. With an explicit start
    // and count the NUL plays no part, so index 3 can still be appended.
    void AppendsCharacterArraysUpToTheNul()
    {
        const QVector<QChar> units{u'a', u'b', u'\0', u'c'};
        TStringBuilder builder;
        builder.Append(units);
        QCOMPARE(builder.ToString(), QStringLiteral("ab"));
        builder.Append(units, 3, 1);
        QCOMPARE(builder.ToString(), QStringLiteral("abc"));
    }

    void AppendsValuesInTheInvariantForm()
    {
        // German writes 2.5 with a comma, so the test would notice a builder that follows the
        // default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TStringBuilder builder;
        builder.Append(true).Append(u' ').Append(std::int64_t(-42)).Append(u' ').Append(2.5).Append(u' ');
        // The 8-bit value has to appear as the number 200, not as a character, and the narrow
        // literal has to be decoded as UTF-8. AppendLine ends the line with CR LF on every
        // platform.
        builder.Append(std::uint8_t(200)).Append(u' ').Append("ü").AppendLine(QStringLiteral("!"));
        builder.AppendFormat(QStringLiteral("%1=%2"), {QStringLiteral("a"), QStringLiteral("b")});
        // Set before the comparison, because a failing QCOMPARE returns from the function and
        // would leave the German locale to later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(builder.ToString(), QStringLiteral("True -42 2.5 200 ü!\r\na=b"));
    }

    void InsertsAndAppendsRepeatedCharacters()
    {
        TStringBuilder builder(QStringLiteral("ad"));
        // The text grows from "ad" to "abcd", then ">abcd", then ">abcd--". Index 5 equals the
        // length at that point, so inserting right at the end is allowed.
        builder.Insert(1, QStringLiteral("bc")).Insert(0, u'>').Insert(5, QStringLiteral("-"), 2);
        builder.Append(u'!', 3);
        QCOMPARE(builder.ToString(), QStringLiteral(">abcd--!!!"));
        // ToString returns its own string, here "ab", so the builder can be changed while
        // inserting a part of itself.
        builder.Insert(0, builder.ToString(1, 2));
        QCOMPARE(builder.ToString(0, 4), QStringLiteral("ab>a"));
    }

    void LengthAndCharsFollowTheBuffer()
    {
        TStringBuilder builder(QStringLiteral("hello"));
        // A smaller length cuts the text off at the end.
        builder.SetLength(2);
        QCOMPARE(builder.ToString(), QStringLiteral("he"));
        builder.SetChars(0, u'H');
        QCOMPARE(builder.Chars(0), QChar(u'H'));
        builder.SetLength(40);
        // The growth rule applies to SetLength too: 2 * 40 = 80.
        QCOMPARE(builder.Capacity(), 80);
        // EnsureCapacity takes the requested number exactly, without doubling, and returns the
        // resulting capacity. A smaller request does not shrink the buffer, as the next line
        // shows.
        QCOMPARE(builder.EnsureCapacity(100), 100);
        QCOMPARE(builder.EnsureCapacity(10), 100);
        QVector<QChar> target(3, u'.');
        // Copies two characters from index 0 of the builder to index 1 of the target, so the first
        // dot stays.
        builder.CopyTo(0, target, 1, 2);
        QCOMPARE(QString(target.constData(), 3), QStringLiteral(".He"));
    }

    // The capacities 16 and 64 do not count, but the limits 100 and 200 do. A null pointer
    // compares as unequal instead of raising an error.
    void EqualsComparesLengthMaxCapacityAndText()
    {
        TStringBuilder a(16, 100);
        TStringBuilder b(64, 100);
        TStringBuilder c(16, 200);
        a.Append(QStringLiteral("same"));
        b.Append(QStringLiteral("same"));
        c.Append(QStringLiteral("same"));
        QVERIFY(a.Equals(&b));
        QVERIFY(!a.Equals(&c));
        QVERIFY(!a.Equals(nullptr));
        b.Append(u'!');
        QVERIFY(!a.Equals(&b));
    }

    // The operation number is an index into the array in RaisesRangeErrors. Add or move a row and
    // its lambda together, or the message is checked against another call.
    void RaisesRangeErrors_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative remove") << 0 << "Parameter RemLength cannot be a negative value";
        QTest::newRow("negative length") << 1 << "Parameter Value cannot be a negative value";
        QTest::newRow("read beyond") << 2 << "List index out of bounds (3)";
        // The reported index is the last one that would be removed: 2 + 3 - 1 = 4, in a text of
        // length 3.
        QTest::newRow("remove beyond") << 3 << "List index out of bounds (4)";
        QTest::newRow("insert beyond") << 4 << "List index out of bounds (4)";
        QTest::newRow("append beyond source") << 5 << "List index out of bounds (2)";
        QTest::newRow("capacity below length") << 6 << "List capacity out of bounds (1)";
        QTest::newRow("capacity beyond max") << 7 << "List index out of bounds (300)";
        QTest::newRow("insert beyond array") << 8 << "Input buffer exceeded for startIndex = 1, charCount = 5";
        QTest::newRow("replace beyond length") << 9 << "Input buffer exceeded for StartIndex = 2, Count = 5";
        QTest::newRow("copy into short array") << 10 << "Input buffer exceeded for DestinationIndex = 1, Count = 2";
        // An empty search text is refused, even though the range 0 to 3 fits the text.
        QTest::newRow("empty old value") << 11 << "List index out of bounds (0)";
        // One more than the limit of 200 given to the second builder.
        QTest::newRow("length beyond max") << 12 << "List capacity out of bounds (201)";
    }
    void RaisesRangeErrors()
    {
        QFETCH(int, operation);
        QFETCH(QString, message);
        // The text has length 3, so index 3 is the first invalid one to read and a capacity of 1
        // is too small.
        TStringBuilder builder(QStringLiteral("abc"), 16);
        TStringBuilder small(16, 200);
        // With two elements, just one is left from index 1 on. Both the copy of 2 and the insert
        // of 5 therefore run past the end.
        QVector<QChar> shortArray(2, u'x');
        // The lambdas hold references to the local builders and the array. Those are made anew for
        // each row and just one lambda runs, so no error case affects the next.
        const std::function<void()> operations[] = {
            [&] { builder.Remove(0, -1); },
            [&] { builder.SetLength(-1); },
            [&] { builder.Chars(3); },
            [&] { builder.Remove(2, 3); },
            [&] { builder.Insert(4, QStringLiteral("x")); },
            [&] { builder.Append(QStringLiteral("xyz"), 2, 2); },
            [&] { builder.SetCapacity(1); },
            [&] { small.EnsureCapacity(300); },
            [&] { builder.Insert(0, shortArray, 1, 5); },
            [&] { builder.Replace(QStringLiteral("a"), QStringLiteral("b"), 2, 5); },
            [&] { builder.CopyTo(0, shortArray, 1, 2); },
            [&] { builder.Replace(QString(), QStringLiteral("b"), 0, 3); },
            [&] { small.SetLength(201); },
        };
        QCOMPARE(RaisedMessage(operations[operation]), message);
    }
};

QTEST_GUILESS_MAIN(TStringBuilderTest)
#include "TStringBuilderTest.moc"
