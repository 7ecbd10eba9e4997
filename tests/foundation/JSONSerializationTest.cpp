/*
 * Writes objects to JSON through their Qt properties, reads them back, and pins down the exact
 * text and the exact error messages. An object becomes a "Type" with its class name and a "Value"
 * with its properties, and nested objects and lists repeat that form. The small classes at the top
 * each bring the property kinds that one group of cases needs. Classes that are created by name
 * have to be registered first, and that registration is shared by the whole process, so it
 * outlasts the case that makes it.
 */
#include "foundation/JSONSerialization.h"

#include "foundation/ECustomException.h"
#include "foundation/TEvent.h"
#include "foundation/TIdentString.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "foundation/TRtti.h"
#include "support/RaisedMessage.h"

#include <QTest>

using namespace Tallowin;
using Tallowin::Test::RaisedMessage;

namespace {

// The value kinds of the settings file in one object.
class TSample : public QObject
{
    Q_OBJECT
public:
    enum class TShow { srGrid, srText, srTextRecords };
    // Puts the enumerator names into the meta object, where they can be looked up as text; the
    // file holds "srText" and not 1.
    Q_ENUM(TShow)
    enum class TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    // The enumerators are single bits, so a set is their sum: bold with underline is 1 + 4 = 5 and
    // is written as "fsBold,fsUnderline".
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

private:
    // The properties are written in the order they are declared. The expected text in
    // WritesEveryValueKindAndReadsItBack depends on it, so a new or moved property has to be
    // matched there.
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(TShow Show READ Show WRITE SetShow)
    Q_PROPERTY(TStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(double Real READ Real WRITE SetReal)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)

public:
    // An invokable constructor is what allows an object to be made from the meta object alone, as
    // creation by class name requires.
    Q_INVOKABLE explicit TSample(QObject *parent = nullptr) : QObject(parent) {}

    int Number() const { return FNumber; }
    void SetNumber(int value) { FNumber = value; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool value) { FFlag = value; }
    TShow Show() const { return FShow; }
    void SetShow(TShow value) { FShow = value; }
    TStyles Style() const { return FStyle; }
    void SetStyle(TStyles value) { FStyle = value; }
    QString Text() const { return FText; }
    void SetText(const QString &value) { FText = value; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 value) { FBig = value; }
    double Real() const { return FReal; }
    void SetReal(double value) { FReal = value; }
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList &value) { FLines = value; }

    // The fields are public so that a case can prepare and check values without relying on the
    // accessors the serializer uses.
    int FNumber = 0;
    bool FFlag = false;
    TShow FShow = TShow::srGrid;
    TStyles FStyle;
    QString FText;
    qint64 FBig = 0;
    double FReal = 0;
    QStringList FLines;
};

// A registered list item.
class TListEntry : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TListEntry(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}
    QString Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    QString FName;
};

// A list with a class name of its own, since the name is what "Type" records and what reading
// compares.
class TEntryList : public TQeltObjectList<TListEntry>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TEntryList(QObject *parent = nullptr) : TQeltObjectList<TListEntry>(parent) {}
};

// Stands for a list that accepts items written under any class name.
class TExtensionListExt : public TQeltObjectList<TListEntry>
{
    Q_OBJECT
public:
    // Nothing but the class differs from TEntryList, so a different outcome for the same JSON can
    // only come from how the reader treats this class.
    Q_INVOKABLE explicit TExtensionListExt(QObject *parent = nullptr) : TQeltObjectList<TListEntry>(parent) {}
};

// An owner of a nested object, a list and a value after them.
class TOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TSample *Sample READ Sample WRITE SetSample)
    Q_PROPERTY(TEntryList *Entries READ Entries WRITE SetEntries)
    Q_PROPERTY(QString After READ After WRITE SetAfter)
public:
    // The sample and the list are made as children of the owner and are deleted with it, so the
    // raw pointers stay valid as long as the owner lives.
    Q_INVOKABLE explicit TOwner(QObject *parent = nullptr)
        : QObject(parent), FSample(new TSample(this)), FEntries(new TEntryList(this))
    {}
    TSample *Sample() const { return FSample; }
    // The setter ignores its argument. Reading has to fill the object already held; a reader that
    // made a new one and assigned it would leave no trace here, and the case would fail.
    void SetSample(TSample *) {}
    TEntryList *Entries() const { return FEntries; }
    void SetEntries(TEntryList *) {}
    QString After() const { return FAfter; }
    void SetAfter(const QString &value) { FAfter = value; }

    TSample *FSample;
    TEntryList *FEntries;
    // A recognizable starting value, which shows whether reading got as far as this member.
    QString FAfter = QStringLiteral("default");
};

// Pairs an event with a plain number, so that a case can see the event left out while the property
// after it is still written.
class TWithEvent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
public:
    Q_INVOKABLE explicit TWithEvent(QObject *parent = nullptr) : QObject(parent) {}
    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    int Number() const { return FNumber; }
    void SetNumber(int value) { FNumber = value; }
    TNotifyEvent FOnChange;
    int FNumber = 1;
};

// Holds a property of a kind that is not supported. The accessors keep nothing, because the
// property has to be refused for its type before its value matters.
class TWithVariant : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
public:
    Q_INVOKABLE explicit TWithVariant(QObject *parent = nullptr) : QObject(parent) {}
    QVariant Value() const { return {}; }
    void SetValue(const QVariant &) {}
};

// Has a property whose type wraps a text, to show that it is written as a plain string and not as
// a nested object.
class TNamed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TNamed(QObject *parent = nullptr) : QObject(parent) {}
    TIdentString Name() const { return FName; }
    void SetName(const TIdentString &value) { FName = value; }

private:
    TIdentString FName;
};

TJSONValue Parse(const char *text)
{
    return TJSONValue::parse(text);
}

} // namespace

class JSONSerializationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        RegisterEventType<TNotifyEvent>();
        // List items and objects made by name are found through this registration. TGhost is left
        // out on purpose, and TSample is registered only by the case that needs it.
        RegisterPersistentClass(TListEntry::staticMetaObject);
    }

    void WritesAnIdentifierAsItsText()
    {
        TNamed named;
        named.SetName(TIdentString(QStringLiteral("order items")));
        const QString text = ObjectToJSONString(&named);
        QCOMPARE(text, QStringLiteral("{\"Type\":\"TNamed\",\"Value\":{\"Name\":\"order items\"}}"));
        TNamed back;
        JSONStringToObject(text, &back);
        QCOMPARE(back.Name().Value, QStringLiteral("order items"));
    }

    void WritesEveryValueKindAndReadsItBack()
    {
        TSample sample;
        sample.FNumber = 5;
        sample.FFlag = true;
        sample.FShow = TSample::TShow::srText;
        sample.FText = QStringLiteral("a\"b");
        // This is 2 to the power of 32, the first value that no longer fits into 32 unsigned bits,
        // so a path that narrows the number would be noticed.
        sample.FBig = 4294967296;
        // One half is exact in binary, so neither the text nor the comparison depends on rounding.
        sample.FReal = 0.5;
        sample.FLines = {QStringLiteral("x"), QStringLiteral("y")};
        // The style was never set and appears as an empty string, not as a missing member. The
        // string list gets a "Type" and "Value" of its own, with the lines under "Items".
        QCOMPARE(ObjectToJSONString(&sample),
                 QStringLiteral("{\"Type\":\"TSample\",\"Value\":{\"Number\":5,\"Flag\":true,\"Show\":\"srText\","
                                "\"Style\":\"\",\"Text\":\"a\\\"b\",\"Big\":4294967296,\"Real\":0.5,"
                                "\"Lines\":{\"Type\":\"TStringList\",\"Value\":{\"Items\":[\"x\",\"y\"]}}}}"));
        TSample copy;
        JSONStringToObject(ObjectToJSONString(&sample), &copy);
        QVERIFY(ObjectsEqual(&sample, &copy));
    }

    void WritesSetsAsIdentifierLists()
    {
        TSample sample;
        sample.FStyle = TSample::TStyles(TSample::TStyle::fsBold) | TSample::TStyle::fsUnderline;
        const TJSONValue json = ObjectToJSON(&sample);
        // The names are joined by a comma without a blank, in the order of their bits.
        QCOMPARE(JSONStringValue(json["Value"]["Style"]), QStringLiteral("fsBold,fsUnderline"));
        TSample copy;
        JSONToObject(&json, &copy);
        QCOMPARE(copy.FStyle, sample.FStyle);
    }

    void EscapesTextToPureAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // Characters beyond ASCII become four uppercase hexadecimal digits, so the written text
        // does not depend on a file encoding.
        QTest::newRow("e acute") << QStringLiteral("\u00e9") << QStringLiteral("\"\\u00E9\"");
        QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("\"\\t\"");
        QTest::newRow("solidus") << QStringLiteral("/") << QStringLiteral("\"\\/\"");
        QTest::newRow("reverse solidus") << QStringLiteral("\\") << QStringLiteral("\"\\\\\"");
        QTest::newRow("line breaks") << QStringLiteral("\r\n") << QStringLiteral("\"\\r\\n\"");
        QTest::newRow("backspace and form feed") << QStringLiteral("\b\f") << QStringLiteral("\"\\b\\f\"");
        QTest::newRow("other control") << QStringLiteral("\x01") << QStringLiteral("\"\\u0001\"");
        // Although it is a control character, 7F is within ASCII and is written unchanged; the
        // escapes are for the controls below the blank and for everything above ASCII.
        QTest::newRow("delete stays") << QStringLiteral("\x7f") << QStringLiteral("\"\x7f\"");
        // A character outside the 16-bit range takes two units in a QString, and each unit gets
        // its own escape.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                        << QStringLiteral("\"\\uD83D\\uDE00\"");
    }
    void EscapesTextToPureAscii()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(JSONToText(JSONString(text)), written);
        // What is written reads back as the same text.
        QCOMPARE(JSONStringValue(TJSONValue::parse(written.toStdString())), text);
    }

    void ReadsNestedObjectsIntoTheObjectsTheyHold()
    {
        TOwner owner;
        owner.FSample->FNumber = 7;
        auto entry = std::make_unique<TListEntry>();
        entry->FName = QStringLiteral("one");
        // The list takes over the entry, so the local pointer is empty from here on.
        owner.FEntries->Add(std::move(entry));
        const QString text = ObjectToJSONString(&owner);
        TOwner copy;
        // Remembered before reading, so that the comparison below proves the held object was
        // filled and not replaced.
        TSample *held = copy.FSample;
        JSONStringToObject(text, &copy);
        QCOMPARE(copy.FSample, held);
        QCOMPARE(copy.FSample->FNumber, 7);
        QCOMPARE(copy.FEntries->Count(), 1);
        QCOMPARE(copy.FEntries->Items(0)->FName, QStringLiteral("one"));
    }

    void IgnoresUnknownMembersAndKeepsMissingOnes()
    {
        TSample sample;
        sample.FNumber = 3;
        sample.FText = QStringLiteral("kept");
        // "Gone" matches no property and is passed over, while Text is not mentioned and so keeps
        // its value.
        JSONStringToObject(QStringLiteral("{\"Type\":\"TSample\",\"Value\":{\"Gone\":1,\"Number\":9}}"), &sample);
        QCOMPARE(sample.FNumber, 9);
        QCOMPARE(sample.FText, QStringLiteral("kept"));
    }

    void LeavesTheObjectAloneForEmptyOrBrokenText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not JSON") << QStringLiteral("{\"Type\":");
        QTest::newRow("garbage") << QStringLiteral("\x01\x02");
    }
    void LeavesTheObjectAloneForEmptyOrBrokenText()
    {
        QFETCH(QString, text);
        TSample sample;
        sample.FNumber = 4;
        // Nothing may be raised either: text that cannot be parsed is ignored quietly, unlike a
        // well-formed tree with the wrong content, which raises in RejectsWhatItCannotRead.
        JSONStringToObject(text, &sample);
        QCOMPARE(sample.FNumber, 4);
    }

    void RejectsWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Type") << QByteArray("{\"Value\":{}}") << "Field [Type] not found in JSONToObject";
        QTest::newRow("other class") << QByteArray("{\"Type\":\"TOther\",\"Value\":{}}")
                                     << "Class type mismatch in JSONToObject";
        QTest::newRow("no Value") << QByteArray("{\"Type\":\"TSample\"}") << "Field [Value] not found in JSONToObject";
        // A "Value" of the wrong kind is reported as if it were missing.
        QTest::newRow("Value no object") << QByteArray("{\"Type\":\"TSample\",\"Value\":[]}")
                                         << "Field [Value] not found in JSONToObject";
        // The top has to be an object before any field is looked up, hence the typecast message
        // and not the one about "Type".
        QTest::newRow("array at the top") << QByteArray("[1]") << "Invalid class typecast";
        // The number is one more than 32 bits can hold. It has to be refused, as cutting it off
        // would quietly store 0.
        QTest::newRow("above 32 bits") << QByteArray("{\"Type\":\"TSample\",\"Value\":{\"Number\":4294967296}}")
                                       << "Range check error";
        // Text is not converted, even when it spells a valid number.
        QTest::newRow("text for a number")
            << QByteArray("{\"Type\":\"TSample\",\"Value\":{\"Number\":\"5\"}}") << "Invalid class typecast";
        // The message names both the identifier and the property, which makes a bad settings entry
        // easy to find.
        QTest::newRow("unknown identifier") << QByteArray("{\"Type\":\"TSample\",\"Value\":{\"Show\":\"srNone\"}}")
                                            << "Invalid property value \"srNone\" for Show";
        // There is no conversion from 1 to true; a Boolean property takes only a JSON Boolean.
        QTest::newRow("number for a Boolean")
            << QByteArray("{\"Type\":\"TSample\",\"Value\":{\"Flag\":1}}") << "Invalid class typecast";
    }
    void RejectsWhatItCannotRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const TJSONValue tree = TJSONValue::parse(json.toStdString());
        TSample sample;
        // The messages are compared in full, so a change of wording in the serializer has to be
        // carried over to the table.
        QCOMPARE(RaisedMessage([&] { JSONToObject(&tree, &sample); }), message);
    }

    void ComparesTheClassNameIgnoringCase()
    {
        TSample sample;
        JSONStringToObject(QStringLiteral("{\"Type\":\"tsample\",\"Value\":{\"Number\":2}}"), &sample);
        QCOMPARE(sample.FNumber, 2);
    }

    void TheExtensionListTakesAnyRecordedName()
    {
        // TFoo is the name of neither list, and "Items" is empty, so only the check of the list's
        // own name can decide the outcome.
        const TJSONValue json = Parse("{\"Type\":\"TFoo\",\"Value\":{\"Items\":[]}}");
        TExtensionListExt accepting;
        JSONToObject(&json, &accepting);
        TEntryList strict;
        QCOMPARE(RaisedMessage([&] { JSONToObject(&json, &strict); }),
                 QStringLiteral("Class type mismatch in JSONToObject"));
    }

    void StopsAtAnUnregisteredItemClass()
    {
        TOwner owner;
        // Sample, Entries and After stand in the same order here as in the class, so the failure
        // in the list falls between the other two members.
        const TJSONValue json =
            Parse("{\"Type\":\"TOwner\",\"Value\":{\"Sample\":{\"Type\":\"TSample\",\"Value\":{\"Number\":8}},"
                  "\"Entries\":{\"Type\":\"TEntryList\",\"Value\":{\"Items\":[{\"Type\":\"TGhost\",\"Value\":{}}]}},"
                  "\"After\":\"read\"}}");
        QCOMPARE(RaisedMessage([&] { JSONToObject(&json, &owner); }),
                 QStringLiteral("JSONToObject: unregistered class \"TGhost\""));
        // What came before the failing member is read, what follows keeps its value.
        QCOMPARE(owner.FSample->FNumber, 8);
        QCOMPARE(owner.FAfter, QStringLiteral("default"));
    }

    void CreatesRegisteredClassesByName()
    {
        // The caller owns the new object, and its class comes from "Type" alone.
        const std::unique_ptr<QObject> created =
            CreateObjectFromJSON(Parse("{\"Type\":\"TListEntry\",\"Value\":{\"Name\":\"n\"}}"));
        QCOMPARE(qobject_cast<TListEntry *>(created.get())->FName, QStringLiteral("n"));
        // The wording differs from that of reading into an existing object, since here the name is
        // needed before there is any object at all.
        QCOMPARE(RaisedMessage([] { CreateObjectFromJSON(Parse("{\"Value\":{}}")); }),
                 QStringLiteral("JSONToObject: missing \"Type\" property"));
    }

    void RefusesAnItemOfAnotherClass()
    {
        // Registered so that the item can be created. Otherwise the case would end with the error
        // for unregistered classes and never reach the list's own check of the item type.
        RegisterPersistentClass(TSample::staticMetaObject);
        TEntryList list;
        const TJSONValue json =
            Parse("{\"Type\":\"TEntryList\",\"Value\":{\"Items\":[{\"Type\":\"TSample\",\"Value\":{}}]}}");
        QCOMPARE(RaisedMessage([&] { JSONToObject(&json, &list); }), QStringLiteral("Invalid class typecast"));
        // The refused item must not have entered the list before the error was raised.
        QCOMPARE(list.Count(), 0);
    }

    void SkipsEventsWhenWritingAndRefusesThemWhenReading()
    {
        TWithEvent object;
        // The event leaves no member behind, not even a null.
        QCOMPARE(ObjectToJSONString(&object), QStringLiteral("{\"Type\":\"TWithEvent\",\"Value\":{\"Number\":1}}"));
        // Even null is refused, because the kind of the property decides and not the value given
        // for it.
        const TJSONValue json = Parse("{\"Type\":\"TWithEvent\",\"Value\":{\"OnChange\":null}}");
        QCOMPARE(RaisedMessage([&] { JSONToObject(&json, &object); }),
                 QStringLiteral("TSerializer: Unsupported property type: TWithEvent.OnChange :tkMethod"));
    }

    void RefusesUnsupportedKindsBothWays()
    {
        TWithVariant object;
        const QString expected =
            QStringLiteral("TSerializer: Unsupported property type: TWithVariant.Value :tkVariant");
        // Unlike an event, an unsupported kind stops the writing too, so that no value is lost
        // without notice.
        QCOMPARE(RaisedMessage([&] { ObjectToJSON(&object); }), expected);
        const TJSONValue json = Parse("{\"Type\":\"TWithVariant\",\"Value\":{\"Value\":1}}");
        QCOMPARE(RaisedMessage([&] { JSONToObject(&json, &object); }), expected);
    }

    void WritesAMissingObjectAsAnEmptyObject()
    {
        // The empty object is not symmetrical: it is written for a null pointer, but reading it
        // fails below because it has no "Type".
        QCOMPARE(ObjectToJSONString(nullptr), QStringLiteral("{}"));
        const TJSONValue empty = TJSONValue::object();
        TSample sample;
        QCOMPARE(RaisedMessage([&] { JSONToObject(&empty, &sample); }),
                 QStringLiteral("Field [Type] not found in JSONToObject"));
        // A null tree counts as nothing to read. The case passes when this call raises no
        // exception.
        JSONToObject(nullptr, &sample);
    }
};

QTEST_GUILESS_MAIN(JSONSerializationTest)
#include "JSONSerializationTest.moc"
