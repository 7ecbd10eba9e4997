// Typed field reads and writes of the in-memory dataset that go straight to the active record's
// slot: each must leave the record exactly as the variant path (TDLRecData::SetField) leaves it,
// read what Value() reads, keep every error, and follow the field list when it changes.

#include "SQLDataSetTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TDLStringField.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TMemoryStream.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

using namespace Tallowin;

namespace {

// Names the typed setter that a data row exercises, so that one table-driven test can run several
// setters through CallSetter. A row may pair a setter with a field of another type, for example
// Float with the ftInteger field, to cover the conversions as well.
enum class TSetter { Integer, LargeInt, Boolean, Float, DateTime, String };

// I ftInteger, L ftLargeint, B ftBoolean, F ftFloat, C ftCurrency, D ftDate, T ftDateTime,
// S ftString (size 5), W ftWideString (size 5); open and empty.
std::unique_ptr<TDLMemDataSet> MakeTypedDataSet()
{
    // The fields are added before Open because the store takes its slots from the field list at
    // that point. The caller owns the dataset, while the TField pointers taken from it with
    // FieldByName are borrowed and must not be used after it is gone.
    auto dataSet = std::make_unique<TDLMemDataSet>();
    dataSet->AddField(QStringLiteral("I"), TFieldType::ftInteger);
    dataSet->AddField(QStringLiteral("L"), TFieldType::ftLargeint);
    dataSet->AddField(QStringLiteral("B"), TFieldType::ftBoolean);
    dataSet->AddField(QStringLiteral("F"), TFieldType::ftFloat);
    dataSet->AddField(QStringLiteral("C"), TFieldType::ftCurrency);
    dataSet->AddField(QStringLiteral("D"), TFieldType::ftDate);
    dataSet->AddField(QStringLiteral("T"), TFieldType::ftDateTime);
    // The size of 5 is smaller than several texts the rows store on purpose: ten characters put
    // into S are expected back whole, so the size must not cut a value on either path.
    dataSet->AddField(QStringLiteral("S"), TFieldType::ftString, 5);
    dataSet->AddField(QStringLiteral("W"), TFieldType::ftWideString, 5);
    dataSet->Open();
    return dataSet;
}

// Converts the row's variant to the argument type of the chosen setter and makes exactly one call.
// Exceptions pass through untouched, which TypedSettersKeepTheirErrors relies on. The conversion
// happens before the setter sees the value, so a row has to hold something that QVariant converts
// without loss, or the setter is tested with another number than the one written down.
void CallSetter(TField *field, TSetter setter, const QVariant &value)
{
    switch (setter) {
    case TSetter::Integer:
        field->SetAsInteger(value.toInt());
        break;
    case TSetter::LargeInt:
        field->SetAsLargeInt(value.toLongLong());
        break;
    case TSetter::Boolean:
        field->SetAsBoolean(value.toBool());
        break;
    case TSetter::Float:
        field->SetAsFloat(value.toDouble());
        break;
    // A date-time travels as a double that counts days, with the time as the fraction: 45000.75 is
    // day 45000 at 18:00.
    case TSetter::DateTime:
        field->SetAsDateTime(value.toDouble());
        break;
    case TSetter::String:
        field->SetAsString(value.toString());
        break;
    }
}

// Counts the field changes a data link hears.
class TFieldChangeLink : public TDataLink
{
public:
    // Runs on from zero for the life of the link and is not reset, so a test that expects an exact
    // number has to attach a fresh link before the writes it wants counted.
    int FieldChanges = 0;

protected:
    void RecordChanged(TField *field) override
    {
        // A call with a null field names no single field. Leaving it out keeps notices about the
        // record as a whole, such as those around Append, from mixing with the count of typed
        // writes.
        if (field != nullptr)
            ++FieldChanges;
    }
};

} // namespace

// Lets QTest columns and QFETCH carry the enum inside a QVariant. The macro has to stand at global
// scope and ahead of the first addColumn that uses the type, hence its place between the unnamed
// namespace and the test class.
Q_DECLARE_METATYPE(TSetter)
Q_DECLARE_METATYPE(TFieldKind)

class TDLFieldSlotAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three columns describe one write: the setter's argument, the value the general path gives
    // the record, and what Value() returns after Post. They may all differ in type or content. For
    // "integer from a float rounds" they are 2.6, 3 and 3; for "text up to a NUL" the first two
    // keep five characters and the last is "ab".
    void TypedSettersLeaveTheRecordAsTheNativeValueDoes_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<TSetter>("setter");
        QTest::addColumn<QVariant>("value");
        // What the field's own variant path hands to the record for the same call.
        QTest::addColumn<QVariant>("native");
        QTest::addColumn<QVariant>("readBack");

        // Five characters with a NUL in third place. The record gets the whole text on both paths,
        // and the read is expected to end before the NUL.
        const QString nul = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
        QTest::newRow("integer") << "I" << TSetter::Integer << QVariant(-7) << QVariant(qint32(-7)) << QVariant(-7);
        QTest::newRow("integer at its limit")
            << "I" << TSetter::Integer << QVariant(INT_MIN) << QVariant(qint32(INT_MIN)) << QVariant(INT_MIN);
        QTest::newRow("integer from a float rounds")
            << "I" << TSetter::Float << QVariant(2.6) << QVariant(qint32(3)) << QVariant(3);
        QTest::newRow("large integer") << "L" << TSetter::LargeInt << QVariant(qint64(1) << 40)
                                       << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
        QTest::newRow("large integer from an integer")
            << "L" << TSetter::Integer << QVariant(-3) << QVariant(qint64(-3)) << QVariant(qint64(-3));
        QTest::newRow("boolean true") << "B" << TSetter::Boolean << QVariant(true) << QVariant(true) << QVariant(true);
        QTest::newRow("boolean false") << "B" << TSetter::Boolean << QVariant(false) << QVariant(false)
                                       << QVariant(false);
        QTest::newRow("float") << "F" << TSetter::Float << QVariant(2.5) << QVariant(2.5) << QVariant(2.5);
        // Minus zero equals plus zero in a plain comparison, so this row needs the separate sign
        // check at the end of the test to mean anything.
        QTest::newRow("float negative zero")
            << "F" << TSetter::Float << QVariant(-0.0) << QVariant(-0.0) << QVariant(-0.0);
        QTest::newRow("float from a large integer")
            << "F" << TSetter::LargeInt << QVariant(qint64(9)) << QVariant(9.0) << QVariant(9.0);
        QTest::newRow("currency") << "C" << TSetter::Float << QVariant(1.25) << QVariant(1.25) << QVariant(1.25);
        QTest::newRow("date") << "D" << TSetter::DateTime << QVariant(45000.0) << QVariant(45000.0)
                              << QVariant(45000.0);
        QTest::newRow("date-time") << "T" << TSetter::DateTime << QVariant(45000.75) << QVariant(45000.75)
                                   << QVariant(45000.75);
        QTest::newRow("date-time from a float")
            << "T" << TSetter::Float << QVariant(-1.5) << QVariant(-1.5) << QVariant(-1.5);
        QTest::newRow("text") << "S" << TSetter::String << QVariant(QStringLiteral("abc"))
                              << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("abc"));
        QTest::newRow("text longer than the size")
            << "S" << TSetter::String << QVariant(QStringLiteral("abcdefghij"))
            << QVariant(QStringLiteral("abcdefghij")) << QVariant(QStringLiteral("abcdefghij"));
        QTest::newRow("text up to a NUL")
            << "S" << TSetter::String << QVariant(nul) << QVariant(nul) << QVariant(QStringLiteral("ab"));
        QTest::newRow("empty text") << "S" << TSetter::String << QVariant(QString()) << QVariant(QString())
                                    << QVariant(QString());
        QTest::newRow("wide text") << "W" << TSetter::String << QVariant(QStringLiteral("\u00fcn\u00efc\u00f6de"))
                                   << QVariant(QStringLiteral("\u00fcn\u00efc\u00f6de"))
                                   << QVariant(QStringLiteral("\u00fcn\u00efc\u00f6de"));
        QTest::newRow("text from an integer") << "W" << TSetter::Integer << QVariant(42)
                                              << QVariant(QStringLiteral("42")) << QVariant(QStringLiteral("42"));
    }

    // Writes through the typed setter into the active record, builds a second record through
    // SetField, and compares the two slot by slot before Post. Only then is the value posted and
    // read back, so a failure shows whether the write or the read went wrong.
    void TypedSettersLeaveTheRecordAsTheNativeValueDoes()
    {
        QFETCH(QString, fieldName);
        QFETCH(TSetter, setter);
        QFETCH(QVariant, value);
        QFETCH(QVariant, native);
        QFETCH(QVariant, readBack);
        auto dataSet = MakeTypedDataSet();
        TField *field = dataSet->FieldByName(fieldName);
        // The setters refuse to write in browse state, so the record under test is a fresh one in
        // insert state, with no earlier value in its slots.
        dataSet->Append();
        CallSetter(field, setter, value);
        TDLRecData *active = dataSet->GetActiveRecData();
        // The reference record comes from the same dataset and so has the same layout. It is not
        // put into the store; the unique_ptr frees it at the end of the test.
        std::unique_ptr<TDLRecData> expected = dataSet->CreateRecData();
        expected->SetField(field, &native);
        if (native.typeId() == QMetaType::QString && native.toString().isEmpty())
            expected->SetHasData(field, true); // the string field's own rule for an empty text
        // One slot number serves both records because they share a layout. Comparing flags and raw
        // content, not just the value, catches a setter that stores the right number but leaves
        // the slot's state bits different.
        const int slot = active->SlotOf(field);
        QCOMPARE(active->FlagsAt(slot), expected->FlagsAt(slot));
        QCOMPARE(active->RawAt(slot), expected->RawAt(slot));
        QVERIFY(dataSet->Modified());
        // Post and First move the read from the edit state to the stored record, so the value must
        // also survive being posted.
        dataSet->Post();
        dataSet->First();
        QCOMPARE(field->Value(), readBack);
        // -0.0 == 0.0 holds, so the comparison above would pass if the sign were lost. Comparing
        // sign bits closes that gap for the fields that read back as a double.
        if (readBack.typeId() == QMetaType::Double)
            QCOMPARE(std::signbit(field->AsFloat()), std::signbit(readBack.toDouble()));
    }

    // The texts change length in both directions, "ab" to a much longer one and "a long text" to
    // "x", because a replaced text must neither be cut to the old length nor keep a tail of the
    // old value. The numbers and the boolean replace a value in place.
    void TypedSettersReplaceValuesInEditState_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<TSetter>("setter");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");

        QTest::newRow("a longer text") << "W" << TSetter::String << QVariant(QStringLiteral("ab"))
                                       << QVariant(QStringLiteral("a text longer than the first"));
        QTest::newRow("a shorter text") << "S" << TSetter::String << QVariant(QStringLiteral("a long text"))
                                        << QVariant(QStringLiteral("x"));
        QTest::newRow("an integer") << "I" << TSetter::Integer << QVariant(5) << QVariant(-5);
        QTest::newRow("a boolean") << "B" << TSetter::Boolean << QVariant(true) << QVariant(false);
        QTest::newRow("a float") << "F" << TSetter::Float << QVariant(0.5) << QVariant(1e300);
    }

    // Runs the same replacement twice from the same stored value: first undone with Cancel, then
    // kept with Post. The first pass shows that a typed write goes to the edited copy and not to
    // the stored record.
    void TypedSettersReplaceValuesInEditState()
    {
        QFETCH(QString, fieldName);
        QFETCH(TSetter, setter);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        auto dataSet = MakeTypedDataSet();
        TField *field = dataSet->FieldByName(fieldName);
        dataSet->Append();
        CallSetter(field, setter, first);
        dataSet->Post();
        // Taken from the field rather than from the row, so that the check after Cancel compares
        // like with like even where the field's type differs from the type of the row's variant.
        const QVariant stored = field->Value();
        const TBookmark bookmark = dataSet->GetBookmark();

        dataSet->Edit();
        CallSetter(field, setter, second);
        // The typed write must mark the field as modified in the record itself, just as a write by
        // variant would; the value alone would not show a missing mark.
        QVERIFY(dataSet->GetActiveRecData()->GetModified(field));
        dataSet->Cancel();
        QCOMPARE(field->Value(), stored);

        dataSet->Edit();
        CallSetter(field, setter, second);
        dataSet->Post();
        dataSet->First();
        dataSet->GotoBookmark(bookmark);
        // Compared as text because the variant in the row and the one the field returns may hold
        // different types for the same value.
        QCOMPARE(field->Value().toString(), second.toString());
        // An edit that is posted must replace the record. A count of 2 would mean that the changed
        // copy had been added next to the old one.
        QCOMPARE(dataSet->RecordCount(), 1);
    }

    // Crosses three setters with three situations, giving nine rows. The message is fixed for each
    // situation, whichever setter is used, so a direct write has to make the same checks as the
    // general one before it touches a slot.
    void TypedSettersKeepTheirErrors_data()
    {
        QTest::addColumn<TSetter>("setter");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("error");

        for (const auto &[name, setter] : {std::pair{"integer", TSetter::Integer}, std::pair{"float", TSetter::Float},
                                           std::pair{"text", TSetter::String}}) {
            QTest::addRow("%s while browsing", name) << setter << "browse"
                                                     << "Dataset not in edit or insert mode";
            QTest::addRow("%s into a read-only field", name) << setter << "read-only"
                                                             << "Field 'X' cannot be modified";
            QTest::addRow("%s into a field without a dataset", name) << setter << "no dataset"
                                                                     << "Field 'X' has no dataset";
        }
    }

    // The field starts outside any dataset and is handed over only where the situation needs it.
    // Each situation is arranged so that a single check can fail, which makes the expected message
    // unambiguous.
    void TypedSettersKeepTheirErrors()
    {
        QFETCH(TSetter, setter);
        QFETCH(QString, situation);
        QFETCH(QString, error);
        const TFieldType type = setter == TSetter::Integer ? TFieldType::ftInteger
                                : setter == TSetter::Float ? TFieldType::ftFloat
                                                           : TFieldType::ftWideString;
        TDLMemDataSet dataSet;
        // DefaultFieldClass returns a factory for the type, and the second pair of parentheses
        // calls it. The new field belongs to this unique_ptr until it is moved into the dataset.
        std::unique_ptr<TField> loose = DefaultFieldClass(type)();
        loose->SetFieldName(QStringLiteral("X"));
        TField *field = loose.get();
        if (situation != QLatin1String("no dataset")) {
            // The move empties the unique_ptr, so the pointer to work with is the one AddField
            // returns. In the "no dataset" case this block is skipped and the field stays with its
            // first owner.
            field = dataSet.AddField(std::move(loose));
            dataSet.Open();
            // Gives the browse case an active record, so the error comes from the dataset's state
            // and not from an empty dataset.
            dataSet.AppendRecord({});
            if (situation == QLatin1String("read-only")) {
                field->SetReadOnly(true);
                // Being in insert state satisfies the state check, which leaves the read-only flag
                // as the reason for the refusal.
                dataSet.Append();
            }
        }
        const QVariant value = setter == TSetter::String ? QVariant(QStringLiteral("1")) : QVariant(1);
        try {
            CallSetter(field, setter, value);
            // QFAIL returns from the test function at once and throws nothing, so the catch clause
            // below cannot take it for the expected error.
            QFAIL("the write went through");
        } catch (const EDatabaseError &raised) {
            QCOMPARE(raised.Message(), error);
        }
        // This holds in the read-only case alone: the record is still being inserted, and the
        // refused write must have left the field null. The browse case is not in insert state, and
        // without a dataset nothing was opened.
        if (dataSet.Active() && dataSet.State() == TDataSetState::dsInsert)
            QVERIFY(field->IsNull());
    }

    // A direct write to the slot must still announce itself. Three writes to three fields of
    // different types have to give exactly three notices; fewer would leave bound controls stale,
    // more would make them refresh twice.
    void TypedSettersTellTheLinksOfEachChange()
    {
        auto dataSet = MakeTypedDataSet();
        TDataSource source;
        TFieldChangeLink link;
        // The chain from link to source to dataset has to be complete before the writes, or they
        // go unheard. The locals are destroyed in reverse order, so the link and the source go
        // before the dataset they refer to.
        link.SetDataSource(&source);
        source.SetDataSet(dataSet.get());
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("I"))->SetAsInteger(1);
        dataSet->FieldByName(QStringLiteral("F"))->SetAsFloat(1.5);
        dataSet->FieldByName(QStringLiteral("W"))->SetAsString(QStringLiteral("w"));
        QCOMPARE(link.FieldChanges, 3);
        dataSet->Post();
    }

    // Twelve values in three states, 36 rows. The empty text and the null text both read as an
    // empty string, and the IsNull check tells them apart.
    void TypedReadsMatchTheValue_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("state");

        const QStringList states{"browse", "edit", "filter"};
        for (const QString &state : states) {
            // addRow formats like printf and wants a char pointer, so the converted name is kept
            // in a local that outlives the calls below.
            const QByteArray s = state.toLatin1();
            QTest::addRow("integer, %s", s.constData()) << "I" << QVariant(-12) << state;
            QTest::addRow("large integer, %s", s.constData()) << "L" << QVariant(qint64(-1) << 50) << state;
            QTest::addRow("boolean, %s", s.constData()) << "B" << QVariant(true) << state;
            QTest::addRow("float, %s", s.constData()) << "F" << QVariant(-2.25) << state;
            QTest::addRow("date-time, %s", s.constData()) << "T" << QVariant(45123.5) << state;
            QTest::addRow("text, %s", s.constData()) << "S" << QVariant(QStringLiteral("longer than five")) << state;
            QTest::addRow("wide text, %s", s.constData()) << "W" << QVariant(QStringLiteral("\u00e9")) << state;
            QTest::addRow("empty text, %s", s.constData()) << "W" << QVariant(QStringLiteral("")) << state;
            QTest::addRow("null integer, %s", s.constData()) << "I" << QVariant() << state;
            QTest::addRow("null boolean, %s", s.constData()) << "B" << QVariant() << state;
            QTest::addRow("null float, %s", s.constData()) << "F" << QVariant() << state;
            QTest::addRow("null text, %s", s.constData()) << "S" << QVariant() << state;
        }
    }

    // Stores a decoy record first and the record under test second, then checks that the typed
    // read follows whichever record is current: the active one when browsing or editing, the one
    // being tested while a filter runs.
    void TypedReadsMatchTheValue()
    {
        QFETCH(QString, fieldName);
        QFETCH(QVariant, stored);
        QFETCH(QString, state);
        auto dataSet = MakeTypedDataSet();
        TField *field = dataSet->FieldByName(fieldName);
        // A record with another value first, so that a read of the wrong record shows.
        QVariant other(7);
        // The decoy must differ from the expected read, or a read of the wrong record would go
        // unnoticed. For booleans it is the opposite: a stored true gives false, and a null, which
        // reads as false, gives true. For numbers 7 serves, since no row stores it.
        if (field->DataType() == TFieldType::ftBoolean)
            other = !(stored.isValid() && stored.toBool());
        else if (field->DataType() == TFieldType::ftString || field->DataType() == TFieldType::ftWideString)
            other = QStringLiteral("other");
        dataSet->Append();
        field->SetAsVariant(other);
        dataSet->Post();
        dataSet->Append();
        // A null is made by leaving the field of the new record unset, not by writing an empty
        // variant.
        if (stored.isValid())
            field->SetAsVariant(stored);
        dataSet->Post();

        // Chooses the typed getter that belongs to the field's type; both text types end in the
        // default branch. It takes no record argument, so where it is called decides which record
        // it reads.
        const auto typedRead = [field]() -> QVariant {
            switch (field->DataType()) {
            case TFieldType::ftInteger:
                return field->AsInteger();
            case TFieldType::ftLargeint:
                return field->AsLargeInt();
            case TFieldType::ftBoolean:
                return field->AsBoolean();
            case TFieldType::ftFloat:
                return field->AsFloat();
            case TFieldType::ftDateTime:
                return field->AsDateTime();
            default:
                return field->AsString();
            }
        };
        // A null has a fixed typed result: 0, 0.0, false or an empty text. The last needs no test
        // of its own, since toString of an invalid QVariant is already empty.
        const auto expected = [field, &stored]() -> QVariant {
            switch (field->DataType()) {
            case TFieldType::ftInteger:
                return stored.isValid() ? stored.toInt() : 0;
            case TFieldType::ftLargeint:
                return stored.isValid() ? stored.toLongLong() : 0;
            case TFieldType::ftBoolean:
                return stored.isValid() && stored.toBool();
            case TFieldType::ftFloat:
            case TFieldType::ftDateTime:
                return stored.isValid() ? stored.toDouble() : 0.0;
            default:
                return stored.toString();
            }
        };

        if (state == QLatin1String("filter")) {
            // The filter reads the record under test, not the active one: numbering the records
            // for the filter tests both in store order while the cursor stands on the last.
            dataSet->First();
            const QVariant otherRead = typedRead();
            QList<QVariant> seen;
            // Accepts every record and notes what the typed getter returns during the test. The
            // lambda holds references to locals of this block.
            dataSet->OnFilterRecord = [&](TDataSet *, bool &accept) {
                seen.push_back(typedRead());
                accept = true;
            };
            // Puts the cursor on the second record before filtering. For the integer row a correct
            // read gives 7 and then -12, while a read that stuck to the active record would give
            // -12 both times.
            dataSet->Last();
            dataSet->SetFiltered(true);
            // The dataset may run the filter more than once over the records, so the list may be
            // longer than two; the first two entries are the ones of the first pass.
            QVERIFY(seen.size() >= 2);
            QCOMPARE(seen.at(0), otherRead);
            QCOMPARE(seen.at(1), expected());
            // The handler refers to `seen`, which is destroyed before the dataset, so it must be
            // removed before this block returns.
            dataSet->OnFilterRecord = nullptr;
            dataSet->SetFiltered(false);
            return;
        }
        dataSet->Last();
        if (state == QLatin1String("edit"))
            dataSet->Edit();
        QCOMPARE(typedRead(), expected());
        QCOMPARE(field->IsNull(), !stored.isValid());
        dataSet->First();
        // Moving to the decoy has to change the result. This catches a getter that goes on reading
        // the record it used last.
        QVERIFY(typedRead() != expected());
    }

    // The rows change what a remembered slot number depends on: the position of a field, its name,
    // or the dataset it belongs to. "Reopen" is the control case, where nothing but the opening is
    // new.
    void SlotsFollowTheFieldList_data()
    {
        QTest::addColumn<QString>("change");

        QTest::newRow("reopened unchanged") << "reopen";
        QTest::newRow("a field put before the others") << "insert";
        QTest::newRow("the first field deleted") << "delete";
        QTest::newRow("two fields swap their names") << "swap names";
        QTest::newRow("another dataset of the same layout") << "other dataset";
    }

    // Uses the fields once so that their slots are known, closes the dataset, applies the change,
    // then reopens and writes 100 and 200. Every field is checked afterwards, so a value that
    // landed in a neighbour's slot is found both where it is missing and where it should not be.
    void SlotsFollowTheFieldList()
    {
        QFETCH(QString, change);
        TDLMemDataSet dataSet;
        TField *a = dataSet.AddField(QStringLiteral("A"), TFieldType::ftLargeint);
        TField *b = dataSet.AddField(QStringLiteral("B"), TFieldType::ftLargeint);
        dataSet.Open();
        dataSet.AppendRecord({qint64(1), qint64(2)});
        // Both fields read and written once, so that whatever they keep of their slots is filled.
        QCOMPARE(a->AsLargeInt() + b->AsLargeInt(), 3);
        dataSet.Close();

        // Declared outside the branch so that in the "other dataset" case it stays open while the
        // first dataset is written.
        TDLMemDataSet other;
        if (change == QLatin1String("insert")) {
            // Moves A from position 0 to 1 and B from 1 to 2. A field still using its old position
            // would write A's 100 into Z, which the loop at the end expects to be null.
            dataSet.InsertField(0, DefaultFieldClass(TFieldType::ftLargeint)());
            dataSet.Field(0)->SetFieldName(QStringLiteral("Z"));
        } else if (change == QLatin1String("delete")) {
            // B moves from position 1 to 0. The pointer to A is cleared because that field no
            // longer belongs to the dataset, and the tests of `a` below then skip it.
            dataSet.DeleteField(0);
            a = nullptr;
        } else if (change == QLatin1String("swap names")) {
            // The swap goes through the spare name T, so that at no step do two fields of the
            // dataset share a name.
            a->SetFieldName(QStringLiteral("T"));
            b->SetFieldName(QStringLiteral("A"));
            a->SetFieldName(QStringLiteral("B"));
        } else if (change == QLatin1String("other dataset")) {
            // The same names and types in the same order give a layout that looks identical. The
            // values 10 and 20 must stay as they are while the first dataset's fields are written.
            other.AddField(QStringLiteral("A"), TFieldType::ftLargeint);
            other.AddField(QStringLiteral("B"), TFieldType::ftLargeint);
            other.Open();
            other.AppendRecord({qint64(10), qint64(20)});
        }
        dataSet.Open();
        dataSet.Append();
        if (a)
            a->SetAsLargeInt(100);
        b->SetAsLargeInt(200);
        dataSet.Post();
        if (change == QLatin1String("other dataset")) {
            QCOMPARE(other.FieldByName(QStringLiteral("A"))->AsLargeInt(), 10);
            QCOMPARE(other.FieldByName(QStringLiteral("B"))->AsLargeInt(), 20);
        }
        // The record just posted is expected to be the first one, so the record holding 1 and 2
        // must not have outlived Close.
        dataSet.First();
        if (a)
            QCOMPARE(a->AsLargeInt(), 100);
        QCOMPARE(b->AsLargeInt(), 200);
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            TField *field = dataSet.Field(i);
            // In the "delete" case `a` is null and matches no field, so B alone is expected to
            // have a value. An inserted Z falls through to the null variant.
            const QVariant expected = field == a   ? QVariant(qint64(100))
                                      : field == b ? QVariant(qint64(200))
                                                   : QVariant();
            QCOMPARE(field->Value(), expected);
        }
    }

    void AFieldRenamedWhileOpenLeavesItsSlot_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }

    void AFieldRenamedWhileOpenLeavesItsSlot()
    {
        // The store knows its slots by the names they had at open: a renamed field has none
        // until it gets its name back, also after it was read or written under that name.
        QFETCH(bool, write);
        TDLMemDataSet dataSet;
        TField *id = dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        dataSet.Open();
        dataSet.AppendRecord({qint64(5)});
        QCOMPARE(id->AsLargeInt(), 5);
        // Edit comes before the rename so that the state check is already met, and the failing
        // write gets as far as looking for its slot.
        if (write)
            dataSet.Edit();
        id->SetFieldName(QStringLiteral("OTHER"));
        try {
            if (write)
                id->SetAsLargeInt(6);
            else
                id->AsLargeInt();
            QFAIL("the renamed field reached a slot");
        } catch (const ECustomException &raised) {
            QCOMPARE(raised.Message(), QStringLiteral("Range check error: field 'OTHER' is not in the record"));
        }
        // With the old name back, the same write must succeed in the edit begun above, so the
        // failed attempt may neither end the edit nor leave the field remembering that it has no
        // slot. The result is 6 after the write and the untouched 5 after the read.
        id->SetFieldName(QStringLiteral("ID"));
        if (write) {
            id->SetAsLargeInt(6);
            dataSet.Post();
        }
        QCOMPARE(id->AsLargeInt(), write ? 6 : 5);
    }

    void ATextMarkedNullReadsAsNull_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("string") << "S";
        QTest::newRow("wide string") << "W";
        QTest::newRow("integer") << "I";
        QTest::newRow("float") << "F";
    }

    // Covers number fields as well as texts, since each kind of getter has to look at the
    // has-value bit before it uses the slot's content.
    void ATextMarkedNullReadsAsNull()
    {
        // A slot whose value is kept but whose has-value bit was cleared reads as null.
        QFETCH(QString, fieldName);
        auto dataSet = MakeTypedDataSet();
        TField *field = dataSet->FieldByName(fieldName);
        dataSet->Append();
        // "3" is a valid text for each of the four field types, so one call fills them all.
        field->SetAsString(QStringLiteral("3"));
        // Clears the bit on the record itself, behind the field's back, which leaves the value in
        // the slot. AsVariant must then give an invalid variant, not 3 and not an empty string.
        dataSet->GetActiveRecData()->SetHasData(field, false);
        dataSet->Post();
        dataSet->First();
        QVERIFY(field->IsNull());
        QCOMPARE(field->AsString(), QString());
        QCOMPARE(field->AsVariant(), QVariant());
    }

    // The first column is an SQL expression that goes into the insert statement as it stands, the
    // second the type the column is declared with. Together they decide what SQLite really stores,
    // which need not fit the declaration.
    void TextReadsOfEngineRecordsMatchTheRecordsText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("declaredType");

        QTest::newRow("text") << "'abc'"
                              << "varchar(10)";
        QTest::newRow("empty text") << "''"
                                    << "varchar(10)";
        QTest::newRow("null") << "null"
                              << "varchar(10)";
        // SQLite's printf repeats the character as often as the precision says, which gives 5000
        // times x. The declared length of 10 is not enforced by SQLite, so such a text can reach
        // the field.
        QTest::newRow("longer than the declared size") << "printf('%.*c', 5000, 'x')"
                                                       << "varchar(10)";
        // 128512 lies above 65535 and takes two UTF-16 units, so with the letter a the text has
        // two characters but three units.
        QTest::newRow("text beyond the basic plane") << "char(128512, 97)"
                                                     << "nvarchar(4)";
        // A type name containing CHAR gives the column text affinity, so SQLite turns the number
        // into the text '42' on insert. The real in the next row becomes '2.5' in the same way.
        QTest::newRow("an integer, stored as text") << "42"
                                                    << "varchar(10)";
        QTest::newRow("a real, stored as text") << "2.5"
                                                << "character(3)";
        // Text affinity leaves blobs alone, so this value stays a blob in a text column. The cast
        // in the next row relabels the same bytes as text without checking them, and ff is not
        // valid in UTF-8.
        QTest::newRow("a blob") << "x'41ff42'"
                                << "varchar(10)";
        QTest::newRow("bytes that are no UTF-8") << "cast(x'41ff42' as text)"
                                                 << "varchar(10)";
    }

    void TextReadsOfEngineRecordsMatchTheRecordsText()
    {
        // A text field of the SQL dataset reads the engine record's slot in place while browsing:
        // the same text the record's ReadText gives, null or not, and the same for both rows.
        QFETCH(QString, value);
        QFETCH(QString, declaredType);
        auto db = Test::OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, a %1);"
                                                          "insert into t(a) values(%2);"
                                                          "insert into t(a) values('second');")
                                               .arg(declaredType, value));
        // The order by id fixes which row comes first: the value under test, then 'second'. The
        // second row shows that a read in place follows the cursor.
        auto ds = Test::OpenDataSet(*db, QStringLiteral("select a from t order by id"));
        TField *field = ds->FieldByName(QStringLiteral("a"));
        // Makes sure that the declared type really led to the string field class. With another
        // class the test could pass without touching the reads it is meant for.
        QVERIFY(dynamic_cast<TDLStringField *>(field) != nullptr);
        for (int row = 0; row < 2; ++row) {
            // Fetched anew for each row, because Next makes another record the active one.
            TDLRecData *record = ds->GetActiveRecData();
            QString expected;
            // ReadText gives both the text and whether there is one. AsString cannot tell null
            // from an empty text, so the flag is what decides between an invalid variant and an
            // empty string below.
            const bool hasValue = record->ReadText(record->SlotOf(field), expected);
            QCOMPARE(field->AsString(), expected);
            QCOMPARE(field->AsVariant(), hasValue ? QVariant(expected) : QVariant());
            QCOMPARE(field->IsNull(), !hasValue);
            ds->Next();
        }
    }

    void CalculatedFieldsFollowAKindChangedWhileOpen_data()
    {
        QTest::addColumn<TFieldKind>("kind");
        QTest::addColumn<bool>("calculates");

        QTest::newRow("calculated") << TFieldKind::fkCalculated << true;
        QTest::newRow("lookup") << TFieldKind::fkLookup << true;
        QTest::newRow("internal calculated") << TFieldKind::fkInternalCalc << false;
        QTest::newRow("data") << TFieldKind::fkData << false;
    }

    // Walks the same three records before and after the kind changes. A dataset that settled at
    // Open whether it has calculated fields would fail here, since the change comes while it is
    // open.
    void CalculatedFieldsFollowAKindChangedWhileOpen()
    {
        QFETCH(TFieldKind, kind);
        QFETCH(bool, calculates);
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
        TField *extra = dataSet.AddField(QStringLiteral("EXTRA"), TFieldType::ftLargeint);
        int calculations = 0;
        dataSet.OnCalcFields = [&calculations](TDataSet *) { ++calculations; };
        dataSet.Open();
        for (qint64 i = 1; i <= 3; ++i)
            dataSet.AppendRecord({i});
        dataSet.First();
        while (!dataSet.Eof())
            dataSet.Next();
        QCOMPARE(calculations, 0);

        extra->SetFieldKind(kind);
        dataSet.First();
        while (!dataSet.Eof())
            dataSet.Next();
        // Asks only whether the event was raised at all, as the number of calls for each record is
        // not part of what is tested.
        QCOMPARE(calculations > 0, calculates);

        // The way back matters too: once the last calculated field is plain data again, moving the
        // cursor must stop raising the event. The counter is reset first because the walk above
        // may have raised it.
        extra->SetFieldKind(TFieldKind::fkData);
        calculations = 0;
        dataSet.First();
        QCOMPARE(calculations, 0);
    }

    // `prior` is the SQL value already in the column, often of another storage class than the new
    // one, so that the write has to change the class and not just the content. With `edit` false
    // the setter fills an appended row and `prior` plays no part.
    void TypedSettersOfEngineRecordsLeaveThemAsTheGeneralWriteDoes_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<QString>("prior");
        QTest::addColumn<TSetter>("setter");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("edit"); // false: a new row
        // The row as the engine keeps it: typeof and quote.
        QTest::addColumn<QString>("stored");

        const QString nul = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
        QTest::newRow("large integer over a text")
            << "integer"
            << "'abc'" << TSetter::LargeInt << QVariant(qint64(7)) << true << QString("integer 7");
        QTest::newRow("large integer over a blob")
            << "integer"
            << "x'0102'" << TSetter::LargeInt << QVariant(qint64(1) << 40) << true << QString("integer 1099511627776");
        QTest::newRow("large integer into a new row")
            << "integer"
            << "null" << TSetter::LargeInt << QVariant(qint64(-5)) << false << QString("integer -5");
        // 2.5 becomes 3, not 2: halves round up here, as qRound64 does on the general path.
        QTest::newRow("large integer from a float rounds")
            << "integer"
            << "2" << TSetter::Float << QVariant(2.5) << true << QString("integer 3");
        QTest::newRow("boolean over a text")
            << "boolean"
            << "'yes'" << TSetter::Boolean << QVariant(true) << true << QString("integer 1");
        QTest::newRow("boolean false into a new row")
            << "boolean"
            << "null" << TSetter::Boolean << QVariant(false) << false << QString("integer 0");
        QTest::newRow("float over an integer") << "real"
                                               << "3" << TSetter::Float << QVariant(2.5) << true << QString("real 2.5");
        QTest::newRow("float over a text")
            << "real"
            << "'x'" << TSetter::Float << QVariant(-1e300) << true << QString("real -1.0e+300");
        // The engine's text for the row shows no minus sign. The sign is covered earlier, by
        // comparing the raw slots of the two records before Post.
        QTest::newRow("float negative zero")
            << "real"
            << "null" << TSetter::Float << QVariant(-0.0) << false << QString("real 0.0");
        QTest::newRow("float from a large integer")
            << "real"
            << "1.5" << TSetter::LargeInt << QVariant(qint64(9)) << true << QString("real 9.0");
        QTest::newRow("wide text over an integer")
            << "varchar(5)"
            << "12" << TSetter::String << QVariant(QStringLiteral("longer than five")) << true
            << QString("text 'longer than five'");
        QTest::newRow("text over an integer")
            << "text"
            << "12" << TSetter::String << QVariant(QStringLiteral("name 1")) << true << QString("text 'name 1'");
        QTest::newRow("text over a blob")
            << "text"
            << "x'00ff'" << TSetter::String << QVariant(QStringLiteral("\u00fcn\u00efc\u00f6de \U0001F600")) << true
            << QString(QStringLiteral("text '\u00fcn\u00efc\u00f6de \U0001F600'"));
        QTest::newRow("text into a new row")
            << "text"
            << "null" << TSetter::String << QVariant(QStringLiteral("a")) << false << QString("text 'a'");
        // SQLite's quote() ends a text at its first NUL, so the row shows 'ab' for the five
        // characters handed to the setter.
        QTest::newRow("text with a NUL") << "text"
                                         << "'x'" << TSetter::String << QVariant(nul) << true << QString("text 'ab'");
        // An empty text has to be stored as '' and must not turn into null, even though the
        // QString handed in is a null string.
        QTest::newRow("empty text") << "text"
                                    << "'x'" << TSetter::String << QVariant(QString()) << true << QString("text ''");
        QTest::newRow("text from an integer")
            << "text"
            << "'x'" << TSetter::LargeInt << QVariant(qint64(42)) << true << QString("text '42'");
        // Day 45000 is 2023-03-15 and the fraction .75 is 18 hours; the column keeps the result as
        // text with milliseconds.
        QTest::newRow("date-time") << "datetime"
                                   << "'x'" << TSetter::DateTime << QVariant(45000.75) << true
                                   << QString("text '2023-03-15 18:00:00.000'");
    }

    void TypedSettersOfEngineRecordsLeaveThemAsTheGeneralWriteDoes()
    {
        // Two tables alike: the first written by the field's setter, the second by the general
        // write the setter stands for (the variant through SetFieldData, a text field's value
        // through a blob stream). The records, their storage classes, the events and the stored
        // rows must be the same.
        QFETCH(QString, declaredType);
        QFETCH(QString, prior);
        QFETCH(TSetter, setter);
        QFETCH(QVariant, value);
        QFETCH(bool, edit);
        QFETCH(QString, stored);
        // The repeated %1 and %2 are each replaced at both places, so the two tables get the same
        // declaration and the same starting value.
        auto db = Test::OpenMemoryDatabase(QStringLiteral("create table t(id integer primary key, a %1);"
                                                          "create table u(id integer primary key, a %1);"
                                                          "insert into t(a) values(%2);"
                                                          "insert into u(a) values(%2);")
                                               .arg(declaredType, prior));
        auto direct = Test::OpenDataSet(*db, QStringLiteral("select * from t"));
        auto general = Test::OpenDataSet(*db, QStringLiteral("select * from u"));
        TField *directField = direct->FieldByName(QStringLiteral("a"));
        TField *generalField = general->FieldByName(QStringLiteral("a"));
        QCOMPARE(directField->DataType(), generalField->DataType());
        TDataSource directSource;
        TDataSource generalSource;
        TFieldChangeLink directLink;
        TFieldChangeLink generalLink;
        directLink.SetDataSource(&directSource);
        generalLink.SetDataSource(&generalSource);
        directSource.SetDataSet(direct.get());
        generalSource.SetDataSet(general.get());
        // Both datasets enter the same state after their links are attached, so whatever Edit or
        // Append announces is counted alike on both sides.
        for (TDLSQLDataSet *dataSet : {direct.get(), general.get()}) {
            if (edit)
                dataSet->Edit();
            else
                dataSet->Append();
        }

        CallSetter(directField, setter, value);
        // Text columns can come out as a wide memo, whose general write is a blob stream and not
        // SetFieldData.
        if (generalField->DataType() == TFieldType::ftWideMemo) {
            // Every value reaches a wide memo as its text's UTF-16 bytes.
            const QString text = value.toString();
            std::unique_ptr<TMemoryStream> stream = general->CreateBlobStream(generalField, TBlobStreamMode::bmWrite);
            // size() counts UTF-16 units, so twice that is the length in bytes, surrogate pairs
            // included. An empty text writes zero bytes. The stream is destroyed at the end of
            // this block, before the records are compared.
            stream->Write(text.utf16(), text.size() * 2);
        } else {
            // The native value the field class hands to SetFieldData.
            QVariant native;
            // Repeats the conversion by field type: a large integer 9 for a float field becomes
            // 9.0, and a float 2.5 for a large integer field becomes 3. Other setters pass their
            // value on unchanged.
            switch (setter) {
            case TSetter::LargeInt:
                native = generalField->DataType() == TFieldType::ftFloat
                             ? QVariant(static_cast<double>(value.toLongLong()))
                             : QVariant(value.toLongLong());
                break;
            case TSetter::Float:
                native = generalField->DataType() == TFieldType::ftLargeint ? QVariant(qRound64(value.toDouble()))
                                                                            : QVariant(value.toDouble());
                break;
            default:
                native = value;
                break;
            }
            // A wide string field takes text whatever the setter was, so this comes after the
            // switch and overrides its numeric result.
            if (generalField->DataType() == TFieldType::ftWideString)
                native = native.toString();
            general->SetFieldData(generalField, &native);
        }

        const TDLSQLiteRecData *directRecord = AsSQLiteRecData(direct->GetActiveRecData());
        const TDLSQLiteRecData *generalRecord = AsSQLiteRecData(general->GetActiveRecData());
        // Checked before the pointers are used: if either record were not an engine record, the
        // test must stop here.
        QVERIFY(directRecord != nullptr && generalRecord != nullptr);
        // The tables have the same columns in the same order, so the slot found in one record is
        // valid for the other.
        const int slot = directRecord->SlotOf(directField);
        QCOMPARE(directRecord->FlagsAt(slot), generalRecord->FlagsAt(slot));
        QCOMPARE(directRecord->RawAt(slot), generalRecord->RawAt(slot));
        // The storage class is compared on its own, because a slot may hold the right bits and
        // still carry the class of the value it had before, such as text under a new integer.
        QCOMPARE(directRecord->StorageClassAt(slot), generalRecord->StorageClassAt(slot));
        QCOMPARE(directRecord->GetActualValue(directField), generalRecord->GetActualValue(generalField));
        QCOMPARE(directField->Modified(), generalField->Modified());
        QCOMPARE(directLink.FieldChanges, generalLink.FieldChanges);
        QCOMPARE(directField->AsVariant(), generalField->AsVariant());

        direct->Post();
        general->Post();
        // The highest id is the edited row when the table has one row, and the appended one
        // otherwise. Reading it back by SQL bypasses the datasets' own records.
        const QString row = QStringLiteral("select typeof(a) || ' ' || quote(a) from %1 order by id desc limit 1");
        QCOMPARE(db->GetStringValue(row.arg(QStringLiteral("t"))), db->GetStringValue(row.arg(QStringLiteral("u"))));
        // Two paths that fail in the same way would still agree with each other, so the row is
        // also held against a result written down in the table above.
        QCOMPARE(db->GetStringValue(row.arg(QStringLiteral("t"))), stored);
        QCOMPARE(directField->AsVariant(), generalField->AsVariant());
    }
};

// Generates a main with a QCoreApplication, so the tests need no display. The .moc include below
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TDLFieldSlotAccessTest)
#include "TDLFieldSlotAccessTest.moc"
