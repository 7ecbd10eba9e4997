/*
 * Tests CSV and TSV parsing by rendering records as short strings, so that values, NULLs, errors
 * and the end flag compare as one list. Table rows pass their text to ReadAll, which drives a
 * parser over an in-memory buffer until Eof. For random CSV, ReadAllOneByOne works out the
 * expected list with a small state machine that calls no parser code, so both functions must
 * format a record in exactly the same way. Two tests work apart from these helpers: one on the
 * byte order mark, one on the string builder's capacity.
 */
#include "transfer/TTextParser.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using namespace Tallowin;

namespace {

/// The records of the text, each as its values (null variants shown as "<NULL>"), then the
/// flags of the call that returned it: "eof" when Eof was set, the error when one was set.
QStringList ReadAll(TTextParserClass parserClass, const QString &text, QChar delimiter = u',')
{
    // QBuffer reads from this array without owning it, and the parser reads from the buffer, so
    // the three are declared in this order and destroyed in reverse.
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<TTextParser> parser = parserClass(buffer, TEncoding::UTF8());
    // The TSV tests pass a TAB, which leaves that parser with the delimiter it was created with.
    if (delimiter != u'\t')
        parser->SetDelimiter(delimiter);
    QStringList records;
    // Bounds the loop at 100 calls, so a parser that never sets Eof gives a failed comparison
    // instead of a hang. A text with more records than that would be cut short here.
    for (int guard = 0; guard < 100; ++guard) {
        // LastError and Eof are read after this call because they describe the record it just
        // returned. An error must not linger: the rows with a stray quote expect the next record
        // to show none.
        const QVariantList values = parser->ReadValues();
        QStringList shown;
        for (const QVariant &value : values)
            shown.push_back(value.isNull() ? QStringLiteral("<NULL>") : u'[' + value.toString() + u']');
        QString record = shown.join(u' ');
        if (!parser->LastError().isEmpty())
            record += QStringLiteral(" error: ") + parser->LastError();
        if (parser->Eof())
            record += QStringLiteral(" eof");
        // A record with no values would start with a space, as in " eof". Trimming cannot touch
        // the values themselves, since brackets enclose them.
        records.push_back(record.trimmed());
        // Tested after the record is stored, because the call that sets Eof may also return
        // values: "a,b" gives "[a] [b] eof".
        if (parser->Eof())
            break;
    }
    return records;
}

const QString QuoteError = QStringLiteral("error: CSV parser error: unexpected double-quote character.");

/// The records of the text by the CSV rules read one character at a time, shown as ReadAll shows
/// them: what the parser must give however it scans.
QStringList ReadAllOneByOne(const QString &text, QChar delimiter)
{
    QStringList records;
    qsizetype at = 0;
    for (;;) {
        QStringList shown;
        QString value;
        bool eof = false;
        bool malformed = false;
        // States: 0 no value pending, 1 just after a delimiter, 2 inside quotes, 3 in an unquoted
        // value, 4 just after a quote that either closes the value or starts a doubled one.
        int state = 0;
        // Uses the state from before the change to tell NULL from an empty string: in a,"" the
        // second value ends in state 4 and shows as [], while in "a," it ends in state 1 and shows
        // as <NULL>.
        const auto finish = [&](int next) {
            shown.push_back(value.isEmpty() && state <= 1 ? QStringLiteral("<NULL>") : u'[' + value + u']');
            value.clear();
            state = next;
        };
        for (;;) {
            if (at >= text.size() || text[at].unicode() == 0) {
                eof = true;
                // State 0 means that a line end already closed the last value, so nothing is
                // added. After "a," the state is 1, and the missing value still counts as a NULL.
                if (state != 0)
                    finish(0);
                break;
            }
            const QChar c = text[at++];
            // Inside quotes a line end is data and falls through to be appended. Elsewhere, the
            // empty check makes a blank line one NULL, while the LF of a CR LF adds nothing
            // because the CR has already finished the value.
            if (c == u'\n' && state != 2) {
                if (state != 0 || shown.isEmpty())
                    finish(0);
                break;
            }
            // A CR ends the value but not the record, so "a\rb\r\n" is one record of two values.
            if (c == u'\r' && state != 2) {
                if (state != 0 || shown.isEmpty())
                    finish(0);
                continue;
            }
            // A quote opens a value only at its start. In an unquoted value it marks the record
            // malformed, yet reading goes on to the line end so that the next record starts
            // cleanly.
            if (c == u'"') {
                if (state <= 1)
                    state = 2;
                else if (state == 2)
                    state = 4;
                else if (state == 3)
                    malformed = true;
                else {
                    // The second quote of a pair: one quote is kept and the quoted value
                    // continues, so "say ""hi""" yields say "hi".
                    value += c;
                    state = 2;
                }
                continue;
            }
            if (c == delimiter && state != 2) {
                finish(1);
                continue;
            }
            // State 4 has no branch here, so characters between a closing quote and the next
            // delimiter or line end are dropped: "ab"x gives ab.
            if (state <= 1) {
                value += c;
                state = 3;
            } else if (state <= 3) {
                value += c;
            }
        }
        // A malformed record shows only its error; the values gathered before the stray quote are
        // discarded.
        QString record = malformed ? QString() : shown.join(u' ');
        if (malformed)
            record += QStringLiteral(" ") + QuoteError;
        if (eof)
            record += QStringLiteral(" eof");
        records.push_back(record.trimmed());
        if (eof)
            return records;
    }
}

} // namespace

// Each slot ending in _data fills the table for the test of the same name, which Qt Test then runs
// once per row.
class TTextParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ReadsCSVRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("NULL apart from the empty string") << "a,\"x,y\",,\"\"\r\n"
                                                          << QStringList{"[a] [x,y] <NULL> []", "eof"};
        QTest::newRow("a doubled quote") << "\"say \"\"hi\"\"\"\r\n" << QStringList{"[say \"hi\"]", "eof"};
        QTest::newRow("a quoted CR LF is kept") << "\"a\r\nb\",c\r\n" << QStringList{"[a\r\nb] [c]", "eof"};
        QTest::newRow("a quote inside an unquoted value, then a normal line")
            << "a,b\"c\r\nd,e\r\n"
            << QStringList{QuoteError, "[d] [e]", "eof"};
        QTest::newRow("characters after a closing quote are dropped") << "\"ab\"x,c\r\n"
                                                                      << QStringList{"[ab] [c]", "eof"};
        QTest::newRow("no final line end: Eof with the values") << "a,b" << QStringList{"[a] [b] eof"};
        QTest::newRow("a final CR LF: Eof on the next call") << "a,b\r\n" << QStringList{"[a] [b]", "eof"};
        QTest::newRow("a lone CR inside a line") << "a\rb\r\n" << QStringList{"[a] [b]", "eof"};
        QTest::newRow("an empty line is one NULL") << "a\r\n\r\nb\r\n" << QStringList{"[a]", "<NULL>", "[b]", "eof"};
        QTest::newRow("a trailing delimiter is a trailing NULL") << "a,\n" << QStringList{"[a] <NULL>", "eof"};
        // The length is given because the literal holds a NUL, at which a conversion without it
        // would stop.
        QTest::newRow("character 0 ends the text")
            << QStringView(u"a,b\0c,d\r\n", 9).toString() << QStringList{"[a] [b] eof"};
        QTest::newRow("an unterminated quote runs to the end") << "\"ab\r\n" << QStringList{"[ab\r\n] eof"};
        QTest::newRow("an empty text") << "" << QStringList{"eof"};
        QTest::newRow("a NUL inside a quoted value ends the text")
            << QStringView(u"\"ab\0cd\",e\r\n", 11).toString() << QStringList{"[ab] eof"};
        QTest::newRow("a CR inside a long unquoted value") << "abc\rdef,g\n" << QStringList{"[abc] [def] [g]", "eof"};
        // The value has BlockSize + 2 characters, so it starts in one block and ends in the next.
        QTest::newRow("an unquoted value across a block")
            << QString(TBuffer::BlockSize - 3, u'a') + "bcdef,g\r\n"
            << QStringList{u'[' + QString(TBuffer::BlockSize - 3, u'a') + "bcdef] [g]", "eof"};
        // Counting from 0, the opening quote and the run of q fill positions up to BlockSize - 2.
        // The doubled quote then sits at BlockSize - 1 and BlockSize, split between two blocks.
        QTest::newRow("a quoted value with a doubled quote across a block")
            << u'"' + QString(TBuffer::BlockSize - 2, u'q') + "\"\"x,y\",z\n"
            << QStringList{u'[' + QString(TBuffer::BlockSize - 2, u'q') + "\"x,y] [z]", "eof"};
        QTest::newRow("a quote after a long unquoted run") << "abcdefgh\"ij,k\nl\n"
                                                           << QStringList{QuoteError, "[l]", "eof"};
        QTest::newRow("records longer and shorter than the one before")
            << "a,b\r\nc,d,e,f\r\ng\r\nh,i\r\n"
            << QStringList{"[a] [b]", "[c] [d] [e] [f]", "[g]", "[h] [i]", "eof"};
        {
            QStringList many;
            QStringList shown;
            // The records hold 70, 71 and 2 values in turn, so the last one would expose values
            // left over from the longer records.
            for (int i = 0; i < 70; ++i) {
                many.push_back(QString::number(i));
                shown.push_back(u'[' + QString::number(i) + u']');
            }
            QTest::newRow("more values than the first room, then fewer")
                << many.join(u',') + "\n" + many.join(u',') + ",x\ny,z\n"
                << QStringList{shown.join(u' '), shown.join(u' ') + " [x]", "[y] [z]", "eof"};
        }
        QTest::newRow("a long value past the builder's first room")
            << QString(600, u'v') + ",w\n"
            << QStringList{u'[' + QString(600, u'v') + "] [w]", "eof"};
        // The values of a record share one room, which grows while the record is read.
        QTest::newRow("a record whose values together outgrow the room, then a short one")
            << QString(200, u'p') + ",\"" + QString(200, u'q') + "\",," + QString(300, u'r') + ",\"\"\nx,y\n"
            << QStringList{u'[' + QString(200, u'p') + "] [" + QString(200, u'q') + "] <NULL> [" + QString(300, u'r') +
                               "] []",
                           "[x] [y]", "eof"};
    }
    void ReadsCSVRecords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QCOMPARE(ReadAll(&TCSVParser::Create, text), records);
    }

    void ReadsRandomCSVAsOneCharacterAtATime_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<QChar>("delimiter");
        // Repeating a character in an alphabet makes it more likely: here "a" has 2 chances in 10,
        // and in the "mostly quotes" row a quote has 3 in 6.
        QTest::newRow("comma") << QStringLiteral("aab,\"\r\n ;\u00e9") << QChar(u',');
        QTest::newRow("semicolon") << QStringLiteral("ab;;,\"\"\r\n") << QChar(u';');
        QTest::newRow("mostly quotes") << QStringLiteral("\"\"\"a,\n") << QChar(u',');
        QTest::newRow("with NUL") << QStringView(u"ab,\"\n\0", 6).toString() << QChar(u',');
    }
    void ReadsRandomCSVAsOneCharacterAtATime()
    {
        QFETCH(QString, alphabet);
        QFETCH(QChar, delimiter);
        // The fixed seed makes a failure repeatable, and each row starts again from the same
        // sequence.
        QRandomGenerator random(20261218);
        for (int round = 0; round < 300; ++round) {
            QString text;
            // Lengths run from 0 to 59, so empty texts can occur too.
            const int length = int(random.bounded(60));
            for (int i = 0; i < length; ++i)
                text += alphabet[int(random.bounded(int(alphabet.size())))];
            const QStringList expected = ReadAllOneByOne(text, delimiter);
            if (expected.size() >= 100)
                continue; // beyond ReadAll's guard
            QCOMPARE(ReadAll(&TCSVParser::Create, text, delimiter), expected);
        }
    }

    void ReadsCSVWithAnotherDelimiter()
    {
        QCOMPARE(ReadAll(&TCSVParser::Create, QStringLiteral("a,b;\"c;d\"\n"), u';'),
                 QStringList({"[a,b] [c;d]", "eof"}));
    }

    void ReadsTSVRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");
        // Unlike in CSV, a missing value in TSV is an empty string and not NULL.
        QTest::newRow("an empty value between two TABs") << "a\t\tb\r\n" << QStringList{"[a] [] [b]", "eof"};
        QTest::newRow("LF-only blank lines are skipped") << "a\tb\n\n\nc\td\n"
                                                         << QStringList{"[a] [b]", "[c] [d]", "eof"};
        QTest::newRow("a CR LF blank line is one empty string") << "a\r\n\r\nb\r\n"
                                                                << QStringList{"[a]", "[]", "[b]", "eof"};
        QTest::newRow("quotes are plain characters") << "\"a\tb\"\n" << QStringList{"[\"a] [b\"]", "eof"};
        QTest::newRow("no final line end") << "a\tb" << QStringList{"[a] [b] eof"};
        QTest::newRow("a trailing TAB") << "a\t\n" << QStringList{"[a] []", "eof"};
        // The values take 200 + 300 characters together. The second line starts with a TAB, so its
        // first value must come out empty, with nothing left from the long ones.
        QTest::newRow("values that together outgrow the room")
            << QString(200, u'p') + "\t" + QString(300, u'q') + "\n\tz\n"
            << QStringList{u'[' + QString(200, u'p') + "] [" + QString(300, u'q') + u']', "[] [z]", "eof"};
    }
    void ReadsTSVRecords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QCOMPARE(ReadAll(&TTSVParser::Create, text, u'\t'), records);
    }

    void ReadsInTheEncodingOrByTheMark()
    {
        // A UTF-16 little-endian mark, then four two-byte characters: 10 bytes, with the length
        // given because of the zeros. The literal is split after \xFE, or the following "a" would
        // be read as another hex digit.
        QByteArray bytes("\xFF\xFE"
                         "a\0,\0\xE9\0\n\0",
                         10);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TCSVParser parser(buffer, TEncoding::UTF8());
        // The parser was created with UTF-8, so getting these values shows that the mark takes
        // precedence over the encoding passed in.
        QCOMPARE(parser.ReadValues(), (QVariantList{u"a"_qs, u"\u00E9"_qs}));
    }

    void GrowsAndShrinksTheStringBuilder()
    {
        TFastStringBuilder builder;
        QCOMPARE(builder.Capacity(), 256);
        // One character more than the starting capacity of 256, which forces a single growth to
        // 512.
        for (int i = 0; i < 257; ++i)
            builder.Append(u'x');
        QCOMPARE(builder.Capacity(), 512);
        QCOMPARE(builder.ToString(), QString(257, u'x'));
        builder.Clear();
        QCOMPARE(builder.Length(), 0);
        // Clear gives back the grown room as well as resetting the length.
        QCOMPARE(builder.Capacity(), 256);
    }
};

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TTextParserTest)
#include "TTextParserTest.moc"
