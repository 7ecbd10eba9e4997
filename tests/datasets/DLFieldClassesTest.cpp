// The system's field classes: ISO date-time texts, texts kept whole, empty texts as values,
// blob and memo reads, float scales and text formats.
#include "datasets/DLFieldClasses.h"

#include "datasets/TDLDateTimeField.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLMemDataSet.h"
#include "platform/dataaccess/TMemoryStream.h"
#include "values/StoredDateTime.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// An open in-memory dataset with one appended record in insert state.
struct TOneRecord
{
    TDLMemDataSet DataSet;
    // The order matters: the field is defined before Open, and Append then starts the record that
    // the tests write into, so a setter can be called straight after construction. The size is
    // needed only by tests that care about a declared text length.
    explicit TOneRecord(TFieldType type, int size = 0)
    {
        DataSet.AddField(QStringLiteral("F"), type, size);
        DataSet.Open();
        DataSet.Append();
    }
    // Looks the field up by name on each call, so tests hold no pointer of their own across Post
    // and Edit.
    TField *Field() { return DataSet.FieldByName(QStringLiteral("F")); }
};

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data: that one runs first and
// fills a table, and the test then runs once per row, reading its columns with QFETCH.
class DLFieldClassesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before all other slots, including the _data ones. The expected texts use a decimal
    // point and a comma for grouping, so the default locale must not depend on the machine running
    // the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void RegistersTheSystemsFieldClasses()
    {
        // Registration comes before the fixtures, because TOneRecord adds its field and opens the
        // dataset while it is being constructed.
        RegisterDLFieldClasses();
        TOneRecord dateTime(TFieldType::ftDateTime);
        QVERIFY(dynamic_cast<TDLDateTimeField *>(dateTime.Field()) != nullptr);
        TOneRecord currency(TFieldType::ftCurrency);
        QVERIFY(dynamic_cast<TDLCurrencyField *>(currency.Field()) != nullptr);
    }

    void DateTimeFieldsReadAndShowIsoTexts_data()
    {
        // The field type travels as an int and is cast back in the test, which spares declaring
        // the enum as a Qt metatype.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        using FT = TFieldType;
        // Missing seconds and milliseconds are read as zero but are always shown, so the output is
        // longer than the input.
        QTest::newRow("date-time without seconds") << int(FT::ftDateTime) << "2024-02-29 14:30"
                                                   << "2024-02-29 14:30:00.000";
        QTest::newRow("date") << int(FT::ftDate) << "2024-02-29"
                              << "2024-02-29";
        QTest::newRow("time") << int(FT::ftTime) << "13:05:09.123"
                              << "13:05:09.123";
        // A plain number is read as a Julian day. Those days begin at noon, so the whole number
        // 2451545.0 gives 12:00 on 2000-01-01 and not midnight.
        QTest::newRow("Julian day number") << int(FT::ftDateTime) << "2451545.0"
                                           << "2000-01-01 12:00:00.000";
        // This date has the day count 0, which must still show as a date and not be mistaken for a
        // missing value.
        QTest::newRow("the day count's zero") << int(FT::ftDateTime) << "1899-12-30"
                                              << "1899-12-30 00:00:00.000";
    }

    void DateTimeFieldsReadAndShowIsoTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, input);
        QFETCH(QString, text);
        TOneRecord fixture(static_cast<TFieldType>(type));
        fixture.Field()->SetAsString(input);
        QCOMPARE(fixture.Field()->DisplayText(), text);
        QCOMPARE(fixture.Field()->Text(), text);
    }

    void EmptyTextMakesADateTimeNull()
    {
        TOneRecord fixture(TFieldType::ftDateTime);
        // A value is stored first, so that the null seen afterwards must come from the empty text
        // and not from the freshly appended record.
        fixture.Field()->SetAsString(QStringLiteral("2024-01-01"));
        fixture.Field()->SetAsString(QString());
        QVERIFY(fixture.Field()->IsNull());
        QCOMPARE(fixture.Field()->Text(), QString());
    }

    void UnreadableDateTimeTextRaisesAndKeepsTheValue_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("wrong order") << "29.02.2024";
        // The shape is right but the day does not exist: February 2024 has 29 days, so checking
        // the pattern alone would not reject it.
        QTest::newRow("no such day") << "2024-02-30";
        QTest::newRow("words") << "yesterday";
    }

    void UnreadableDateTimeTextRaisesAndKeepsTheValue()
    {
        QFETCH(QString, input);
        TOneRecord fixture(TFieldType::ftDateTime);
        fixture.Field()->SetAsString(QStringLiteral("2024-01-01 10:00"));
        try {
            fixture.Field()->SetAsString(input);
            // Reached only when the setter accepts the text; QFAIL then records the failure and
            // leaves the test.
            QFAIL("no error");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Invalid date/time value: ") + input);
        }
        // The failed set must leave the earlier value untouched, so the text has to be parsed
        // completely before anything is stored.
        QCOMPARE(fixture.Field()->Text(), QStringLiteral("2024-01-01 10:00:00.000"));
    }

    void LongTextsAreKeptWhole_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("string") << int(TFieldType::ftString);
        QTest::newRow("wide string") << int(TFieldType::ftWideString);
    }

    void LongTextsAreKeptWhole()
    {
        QFETCH(int, type);
        // The declared size is 10 while the text has 25 characters, so cutting to the declared
        // size would show up in the comparisons below.
        TOneRecord fixture(static_cast<TFieldType>(type), 10);
        const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxy"); // 25 characters
        fixture.Field()->SetAsString(text);
        fixture.DataSet.Post();
        QCOMPARE(fixture.Field()->AsString(), text);
        QCOMPARE(fixture.Field()->AsVariant(), QVariant(text));
        // 25 characters of two bytes each plus a two-byte terminator make (25 + 1) * 2 = 52 bytes.
        // The data size must follow the stored text, not the declared size of 10.
        QVERIFY(fixture.Field()->DataSize() >= 52);
        // Post ended the insert state, so the record has to be put into edit state before the
        // field can be written again.
        fixture.DataSet.Edit();
        fixture.Field()->SetAsWideString(text + QLatin1Char('z'));
        fixture.DataSet.Post();
        QCOMPARE(fixture.Field()->AsString().size(), 26);
    }

    void EmptyTextIsAValueNotNull_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("string") << int(TFieldType::ftString);
        QTest::newRow("wide string") << int(TFieldType::ftWideString);
    }

    void EmptyTextIsAValueNotNull()
    {
        QFETCH(int, type);
        TOneRecord fixture(static_cast<TFieldType>(type), 10);
        QVERIFY(fixture.Field()->IsNull());
        QVERIFY(fixture.Field()->AsVariant().isNull());
        // Even a null QString counts as a value here, unlike in date-time fields, where empty text
        // makes the field null. Only Clear brings a text field back to null.
        fixture.Field()->SetAsString(QString());
        QVERIFY(!fixture.Field()->IsNull());
        QCOMPARE(fixture.Field()->AsVariant(), QVariant(QString()));
        fixture.Field()->Clear();
        QVERIFY(fixture.Field()->IsNull());
    }

    void BlobAndMemoTextsReadWholeCharacters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("characters");
        // The explicit length is needed because the literal contains zero bytes; without it
        // QByteArray would stop after the first letter. Six bytes give 6 / 2 = 3 wide characters.
        QTest::newRow("wide memo of 6 bytes") << int(TFieldType::ftWideMemo) << QByteArray("a\0b\0c\0", 6) << 3;
        // Five bytes hold two whole wide characters, 5 / 2 = 2, and the odd last byte must not
        // produce a third.
        QTest::newRow("blob of 5 bytes as wide text") << int(TFieldType::ftBlob) << QByteArray("abcde") << 2;
    }

    void BlobAndMemoTextsReadWholeCharacters()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(int, characters);
        TOneRecord fixture(static_cast<TFieldType>(type));
        fixture.Field()->SetAsBytes(bytes);
        QCOMPARE(fixture.Field()->AsWideString().size(), characters);
    }

    void MemoFieldsShowTheirText_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("memo") << int(TFieldType::ftMemo);
        QTest::newRow("wide memo") << int(TFieldType::ftWideMemo);
    }

    void MemoFieldsShowTheirText()
    {
        QFETCH(int, type);
        TOneRecord fixture(static_cast<TFieldType>(type));
        QVERIFY(fixture.Field()->AsVariant().isNull());
        // The non-ASCII letter makes the test notice a memo that loses characters when its text is
        // converted to stored bytes and back.
        fixture.Field()->SetAsString(QStringLiteral("line ä"));
        QCOMPARE(fixture.Field()->DisplayText(), QStringLiteral("line ä"));
        QCOMPARE(fixture.Field()->AsVariant(), QVariant(QStringLiteral("line ä")));
        fixture.Field()->Clear();
        QVERIFY(fixture.Field()->IsNull());
    }

    void BlobValueIsABytesVariant()
    {
        TOneRecord fixture(TFieldType::ftBlob);
        QVERIFY(fixture.Field()->AsVariant().isNull());
        fixture.Field()->SetAsBytes(QByteArray("\x01\x02", 2));
        // Checked once before Post and again after it, so both the record being edited and the
        // posted one must return the same bytes.
        QCOMPARE(fixture.Field()->AsVariant(), QVariant(QByteArray("\x01\x02", 2)));
        fixture.DataSet.Post();
        QCOMPARE(fixture.Field()->AsBytes(), QByteArray("\x01\x02", 2));
    }

    void ScalesAreClamped_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("expected");
        // The test sets the precision to 10, which is the upper limit for the scale: 12 becomes
        // 10.
        QTest::newRow("float above precision") << int(TFieldType::ftFloat) << 12 << 10;
        QTest::newRow("float negative") << int(TFieldType::ftFloat) << -3 << 0;
        // Currency fields keep a negative scale, whereas a float field raises -3 to 0. The upper
        // limit applies to both.
        QTest::newRow("currency negative stays") << int(TFieldType::ftCurrency) << -3 << -3;
        QTest::newRow("currency above precision") << int(TFieldType::ftCurrency) << 12 << 10;
    }

    void ScalesAreClamped()
    {
        QFETCH(int, type);
        QFETCH(int, scale);
        QFETCH(int, expected);
        TOneRecord fixture(static_cast<TFieldType>(type));
        auto *field = dynamic_cast<TDLFloatField *>(fixture.Field());
        QVERIFY(field);
        QCOMPARE(field->Scale(), -1);
        // The precision is set before the handler is attached, so the list of changes records only
        // what SetScale reports.
        field->SetPrecision(10);
        QStringList changes;
        field->OnPropertyChanged = [&](TField *, const QString &name) { changes.push_back(name); };
        field->SetScale(scale);
        QCOMPARE(field->Scale(), expected);
        QCOMPARE(changes, QStringList{QStringLiteral("Scale")});
        // Asking for the same scale again must not notify a second time. In the rows with 12 the
        // field already holds 10, so the comparison has to use the clamped value: 12 against 10
        // would look like a change.
        field->SetScale(scale);
        QCOMPARE(changes.size(), 1);
    }

    void FloatTextsFollowFormatsAndScale_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("displayFormat");
        QTest::addColumn<QString>("editFormat");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("edit");
        QTest::newRow("general") << int(TFieldType::ftFloat) << ""
                                 << "" << -1 << "1234.5"
                                 << "1234.5";
        // With no edit format, the edit text falls back to the display format, so both show two
        // decimals.
        QTest::newRow("display format") << int(TFieldType::ftFloat) << "0.00"
                                        << "" << -1 << "1234.50"
                                        << "1234.50";
        // When both formats are given each text uses its own, and grouping commas appear only
        // where the format asks for them.
        QTest::newRow("grouped edit format") << int(TFieldType::ftFloat) << "0.0"
                                             << "#,##0.000" << -1 << "1234.5"
                                             << "1,234.500";
        // Without formats, the display text is the locale's currency text with 3 decimals, while
        // the edit text is a plain fixed number without symbol or grouping. QLocale() here is the
        // default set in initTestCase.
        QTest::newRow("currency fixed edit with scale")
            << int(TFieldType::ftCurrency) << ""
            << "" << 3 << QLocale().toCurrencyString(1234.5, QString(), 3) << "1234.500";
    }

    void FloatTextsFollowFormatsAndScale()
    {
        QFETCH(int, type);
        QFETCH(QString, displayFormat);
        QFETCH(QString, editFormat);
        QFETCH(int, scale);
        QFETCH(QString, display);
        QFETCH(QString, edit);
        TOneRecord fixture(static_cast<TFieldType>(type));
        auto *field = dynamic_cast<TDLFloatField *>(fixture.Field());
        field->SetDisplayFormat(displayFormat);
        field->SetEditFormat(editFormat);
        field->SetScale(scale);
        field->SetAsFloat(1234.5);
        QCOMPARE(field->DisplayText(), display);
        QCOMPARE(field->Text(), edit);
        // A cleared field shows an empty text, not a formatted zero.
        field->Clear();
        QCOMPARE(field->DisplayText(), QString());
    }

    void MemoStreamsGrowInStepsOf64Bytes()
    {
        TOneRecord fixture(TFieldType::ftMemo);
        auto stream = fixture.DataSet.CreateBlobStream(fixture.Field(), TBlobStreamMode::bmWrite);
        stream->Write("x", 1);
        // One byte already takes a full step of 64. The next write brings the size to 1 + 100 =
        // 101 bytes, which rounds up to two steps, 128.
        QCOMPARE(stream->Capacity(), qint64(64));
        const QByteArray block(100, 'y');
        stream->Write(block.constData(), block.size());
        QCOMPARE(stream->Capacity(), qint64(128));
    }
};

// Supplies a main function with a QCoreApplication only, so the tests run without a display. The
// moc file is included after it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(DLFieldClassesTest)
#include "DLFieldClassesTest.moc"
