/*
 * Checks a list of syntax highlighters that serve as colour schemes: filling it with defaults,
 * finding a scheme by name, colouring another highlighter from it, copying it and storing it as
 * JSON. Many tests fill a local list with ResetDefaultHighlighters and read it back through
 * display names, properties or JSON text. The calls that colour an editor or a printout take no
 * list, so their tests fill the shared GlobalHighlighters, which cleanup empties afterwards. A
 * counter hung on a list checks how often a change is announced, and failures are compared by
 * their message.
 */
#include "ui/TQeltSyntaxHighlighterList.h"

#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"
#include "foundation/TRtti.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TSynKitHighlighters.h"

#include <QPoint>
#include <QTest>

using namespace Tallowin;

namespace {

/// A highlighter with a property the copy cannot handle: copying it fails.
class TUncopyableSyn : public TSynAttributeHighlighter
{
    Q_OBJECT
    Q_PROPERTY(QPoint Anchor READ Anchor WRITE SetAnchor)
public:
    // Q_INVOKABLE lets Qt's meta-object system create an instance from the static meta-object
    // alone, which is what initTestCase registers.
    Q_INVOKABLE explicit TUncopyableSyn(QObject *parent = nullptr) : TSynAttributeHighlighter(parent)
    {
        FSpace = AddAttribute(QStringLiteral("Space"), QStringLiteral("Space"), {});
    }
    QPoint Anchor() const { return {}; }
    void SetAnchor(QPoint) {}
    QString GetLanguageName() const override { return QStringLiteral("Uncopyable"); }
    TSynHighlighterAttributes *GetDefaultAttribute(int index) const override
    {
        return index == int(TSynDefaultAttribute::Whitespace) ? FSpace : nullptr;
    }

private:
    TSynHighlighterAttributes *FSpace;
};

// Reads an attribute through Qt's property system, so that a data row can name it as text. A
// misspelt name or a property of another type gives null and no error.
TSynHighlighterAttributes *AttributeOf(const TSynCustomHighlighter &highlighter, const char *property)
{
    return highlighter.property(property).value<TSynHighlighterAttributes *>();
}

QStringList DisplayNames(const TQeltSyntaxHighlighterList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(HighlighterDisplayName(*list.Items(i)));
    return names;
}

/// Counts the list's announcements.
struct TChangeCounter : QObject
{
    // Subscribes at once, so declare the counter after any setup whose announcements should not
    // count. It keeps a reference to the list and must be destroyed first; a local declared after
    // the list is, because locals are destroyed in reverse order.
    explicit TChangeCounter(TQeltSyntaxHighlighterList &list) : FList(list)
    {
        list.AddObserver(this, &TChangeCounter::Changed);
    }
    // Passes the same object and method that were registered, so the list keeps no pointer to a
    // dead counter.
    ~TChangeCounter() override { FList.RemoveObserver(this, &TChangeCounter::Changed); }
    void Changed(QObject *, const QString &) { ++Count; }

    TQeltSyntaxHighlighterList &FList;
    int Count = 0;
};

// Turns a raised ECustomException into its message, so that success and failure can both be
// compared as text. Empty text stands for no exception; exceptions of other types pass through.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return {};
}

} // namespace

class TQeltSyntaxHighlighterListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterPersistentClass(TUncopyableSyn::staticMetaObject); }
    // Runs after each test and each data row. Without it, schemes loaded by one row would still be
    // there for rows that expect none, such as "no scheme on light".
    void cleanup() { GlobalHighlighters().Clear(); }

    void AnEmptyListGetsTheEightDefaultSchemes()
    {
        TQeltSyntaxHighlighterList list;
        TChangeCounter changes(list);
        ResetDefaultHighlighters(list);
        // Each language takes two neighbouring places, light then dark, so even indexes are light
        // and odd ones dark. Later tests rely on these positions: 2 is JSON, 5 is ObjectPascal
        // Dark, 6 is Lua.
        QCOMPARE(DisplayNames(list), QStringList({"SQL", "SQL Dark", "JSON", "JSON Dark", "ObjectPascal",
                                                  "ObjectPascal Dark", "Lua", "Lua Dark"}));
        QStringList classes;
        for (int i = 0; i < list.Count(); i += 2)
            classes.append(ClassNameOf(*list.Items(i)));
        QCOMPARE(classes, QStringList({"TQeltSynSQLiteSyn", "TSynJSONSyn", "TSynPasSyn", "TSynLuaSyn"}));
        QCOMPARE(changes.Count, 1);
        // A second reset starts again from nothing.
        ResetDefaultHighlighters(list);
        QCOMPARE(list.Count(), 8);
    }

    // The "unnamed" rows cover attributes to which the scheme gives no colour of their own: they
    // show 0 on the light background 0xFFFFFF and 0xFFFFFF on the dark background 0.
    void TheDefaultSchemesHaveTheirColours_data()
    {
        QTest::addColumn<QString>("scheme");
        // Qt Test stores a plain literal as QString and checks each value against its column's
        // type, so the rows have to spell out QByteArray here.
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<qint32>("foreground");
        QTest::addColumn<qint32>("background");
        QTest::newRow("SQL comment") << "SQL" << QByteArray("CommentAttri") << 0x808080 << 0xFFFFFF;
        QTest::newRow("SQL dark conditional comment")
            << "SQL Dark" << QByteArray("ConditionalCommentAttri") << 0xC0C0C0 << 0;
        QTest::newRow("SQL keyword") << "SQL" << QByteArray("KeyAttri") << 0x800000 << 0xFFFFFF;
        QTest::newRow("SQL dark keyword") << "SQL Dark" << QByteArray("KeyAttri") << 0xFFFF00 << 0;
        QTest::newRow("SQL number") << "SQL" << QByteArray("NumberAttri") << 0x008000 << 0xFFFFFF;
        QTest::newRow("SQL dark string") << "SQL Dark" << QByteArray("StringAttri") << 0x00FF00 << 0;
        QTest::newRow("SQL dark table name") << "SQL Dark" << QByteArray("TableNameAttri") << 0xFFFFFF << 0;
        QTest::newRow("SQL unnamed keeps the plain colour") << "SQL" << QByteArray("PLSQLAttri") << 0 << 0xFFFFFF;
        QTest::newRow("SQL dark unnamed") << "SQL Dark" << QByteArray("ExceptionAttri") << 0xFFFFFF << 0;
        QTest::newRow("JSON key") << "JSON" << QByteArray("KeyAttri") << 0x800000 << 0xFFFFFF;
        QTest::newRow("JSON reserved") << "JSON" << QByteArray("ReservedAttri") << 0x800080 << 0xFFFFFF;
        QTest::newRow("JSON dark reserved") << "JSON Dark" << QByteArray("ReservedAttri") << 0x00FFFF << 0;
        QTest::newRow("JSON escape") << "JSON" << QByteArray("EscapeAttri") << 0x008080 << 0xFFFFFF;
        QTest::newRow("JSON dark escape") << "JSON Dark" << QByteArray("EscapeAttri") << 0xFF00FF << 0;
        QTest::newRow("JSON illegal char") << "JSON" << QByteArray("IllegalCharAttri") << 0x0000FF << 0xFFFFFF;
        QTest::newRow("JSON dark illegal char") << "JSON Dark" << QByteArray("IllegalCharAttri") << 0x0000FF << 0;
        QTest::newRow("Pascal float") << "ObjectPascal" << QByteArray("FloatAttri") << 0x008000 << 0xFFFFFF;
        QTest::newRow("Pascal dark comment") << "ObjectPascal Dark" << QByteArray("CommentAttri") << 0xC0C0C0 << 0;
        QTest::newRow("Pascal dark asm") << "ObjectPascal Dark" << QByteArray("AsmAttri") << 0xFFFFFF << 0;
        QTest::newRow("Lua long string") << "Lua" << QByteArray("LuaMStringAttri") << 0x008000 << 0xFFFFFF;
        QTest::newRow("Lua dark keyword") << "Lua Dark" << QByteArray("KeyAttri") << 0xFFFF00 << 0;
        QTest::newRow("Lua dark unnamed") << "Lua Dark" << QByteArray("NumberAttri") << 0xFFFFFF << 0;
    }

    void TheDefaultSchemesHaveTheirColours()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, attribute);
        QFETCH(qint32, foreground);
        QFETCH(qint32, background);
        TQeltSyntaxHighlighterList list;
        ResetDefaultHighlighters(list);
        const TSynCustomHighlighter *found = list.Find(scheme);
        QVERIFY(found);
        const TSynHighlighterAttributes *attri = AttributeOf(*found, attribute.constData());
        QVERIFY(attri);
        QCOMPARE(attri->Foreground().Value, foreground);
        QCOMPARE(attri->Background().Value, background);
    }

    // A scheme already in the list stands in for its default. The one added here has background
    // 0x202020 and so counts as SQL Dark; the call keeps it at index 0 and adds the other seven,
    // which makes eight.
    void AUsersSchemeIsKeptAndTheOthersAdded()
    {
        TQeltSyntaxHighlighterList list;
        auto own = std::make_unique<TQeltSynSQLiteSyn>();
        SetSchemeColors(*own, TColor(0x202020));
        own->KeyAttri()->SetForeground(TColor(0x1234));
        // Taken before the move, after which own is empty. The later checks compare this address
        // to prove that the object itself was kept.
        TSynCustomHighlighter *kept = own.get();
        list.Add(std::move(own));
        TChangeCounter changes(list);
        AddMissingDefaultHighlighters(list);
        QCOMPARE(list.Count(), 8);
        QCOMPARE(list.Items(0), kept);
        // The second argument asks for the dark variant, and the name matches without regard to
        // case.
        QCOMPARE(list.Find(QStringLiteral("sql"), true), kept);
        QCOMPARE(AttributeOf(*kept, "KeyAttri")->Foreground(), TColor(0x1234));
        QCOMPARE(DisplayNames(list).count(QStringLiteral("SQL Dark")), 1);
        QCOMPARE(changes.Count, 1);
        // Nothing missing: nothing added, nothing announced.
        AddMissingDefaultHighlighters(list);
        QCOMPARE(list.Count(), 8);
        QCOMPARE(changes.Count, 1);
    }

    // Light or dark follows the whitespace background: NoColor counts as light and 0x808080 as
    // dark, and the display name changes with it.
    void AnUncolouredSchemeCountsAsLight()
    {
        TSynJSONSyn json;
        QCOMPARE(json.SpaceAttri()->Background(), NoColor);
        QVERIFY(!IsDarkScheme(json));
        QCOMPARE(HighlighterDisplayName(json), QStringLiteral("JSON"));
        json.SpaceAttri()->SetBackground(TColor(0x808080));
        QVERIFY(IsDarkScheme(json));
        QCOMPARE(HighlighterDisplayName(json), QStringLiteral("JSON Dark"));
        TQeltSyntaxHighlighterList list;
        ResetDefaultHighlighters(list);
        QCOMPARE(list.Find(QStringLiteral("lua dark")), list.Items(7));
        QCOMPARE(list.Find(QStringLiteral("Lua Light")), nullptr);
        QCOMPARE(list.Find(QStringLiteral("Missing"), false), nullptr);
    }

    // With schemes loaded, the background chooses between the light and the dark one, so 0xF0F0F0
    // still yields the light keyword colour 0x800000. Without schemes the text is plain: 0 on a
    // light background, 0xFFFFFF on a dark one.
    void ColoursAHighlighterFromTheSchemeOfItsBackground_data()
    {
        QTest::addColumn<bool>("schemes");
        QTest::addColumn<qint32>("background");
        QTest::addColumn<qint32>("keyword");
        QTest::addColumn<qint32>("identifier");
        QTest::newRow("light scheme") << true << 0xF0F0F0 << 0x800000 << 0;
        QTest::newRow("white is light") << true << 0xFFFFFF << 0x800000 << 0;
        QTest::newRow("dark scheme") << true << 0x202020 << 0xFFFF00 << 0xFFFFFF;
        QTest::newRow("no scheme on light") << false << 0xF0F0F0 << 0 << 0;
        QTest::newRow("no scheme on dark") << false << 0x202020 << 0xFFFFFF << 0xFFFFFF;
    }

    void ColoursAHighlighterFromTheSchemeOfItsBackground()
    {
        QFETCH(bool, schemes);
        QFETCH(qint32, background);
        QFETCH(qint32, keyword);
        QFETCH(qint32, identifier);
        if (schemes)
            ResetDefaultHighlighters(GlobalHighlighters());
        TQeltSynSQLiteSyn editor;
        // Clears any style the highlighter starts with, so bold at the end can only have come from
        // the scheme.
        editor.KeyAttri()->SetStyle({});
        ApplyHighlighterColors(editor, TColor(background));
        QCOMPARE(editor.KeyAttri()->Foreground().Value, keyword);
        QCOMPARE(editor.IdentifierAttri()->Foreground().Value, identifier);
        // The background asked for wins over the scheme's own: with 0x202020 each attribute gets
        // 0x202020, although the SQL Dark scheme itself uses 0.
        for (const TSynHighlighterAttributes *attribute : editor.Attributes())
            QCOMPARE(attribute->Background().Value, background);
        // The scheme's styles come with its colours.
        QCOMPARE(editor.KeyAttri()->Style().testFlag(TFont::TFontStyle::fsBold), schemes);
        QCOMPARE(editor.SQLDialect(), TQeltSynSQLSyn::TSQLDialect::sqlSQLite);
    }

    void PrintingTakesTheLightScheme()
    {
        ResetDefaultHighlighters(GlobalHighlighters());
        TSynLuaSyn lua;
        // Colours the highlighter dark first, so the light colours seen afterwards must come from
        // the second call, which takes no background and ends up on white.
        ApplyHighlighterColors(lua, Black);
        QCOMPARE(lua.KeyAttri()->Foreground(), TColor(0xFFFF00));
        ApplyLightHighlighterColors(lua);
        QCOMPARE(lua.KeyAttri()->Foreground(), TColor(0x800000));
        QCOMPARE(lua.StringAttri()->Background(), White);
    }

    void CopyingAHighlighterCopiesValuesNotObjects()
    {
        TQeltSyntaxHighlighterList list;
        ResetDefaultHighlighters(list);
        const auto &scheme = static_cast<const TQeltSynSQLiteSyn &>(*list.Find(QStringLiteral("SQL Dark")));
        TQeltSynSQLiteSyn copy;
        // Remembered to show that copying writes into the attribute object the target already has
        // and does not swap the pointer.
        TSynHighlighterAttributes *ownKey = copy.KeyAttri();
        // The scheme's own table names are empty, yet "orders" survives the copy: table names stay
        // with the target and are not taken from the source.
        copy.TableNames()->SetStrings({QStringLiteral("orders")});
        scheme.Options()->Title = QStringLiteral("Scheme");
        CopyHighlighterProperties(scheme, copy);
        QCOMPARE(copy.KeyAttri(), ownKey);
        QCOMPARE(copy.KeyAttri()->Foreground(), TColor(0xFFFF00));
        QCOMPARE(copy.SpaceAttri()->Background(), Black);
        QCOMPARE(copy.Options()->Title, QStringLiteral("Scheme"));
        QCOMPARE(copy.TableNames()->Strings(), QStringList({QStringLiteral("orders")}));

        TSynLuaSyn lua;
        QCOMPARE(ErrorOf([&] { CopyHighlighterProperties(scheme, lua); }),
                 QStringLiteral("Cannot copy TQeltSynSQLiteSyn to TSynLuaSyn"));
    }

    void AssignCopiesEveryScheme()
    {
        TQeltSyntaxHighlighterList source;
        ResetDefaultHighlighters(source);
        TQeltSyntaxHighlighterList copy;
        TChangeCounter changes(copy);
        copy.Assign(source);
        QCOMPARE(changes.Count, 1);
        QCOMPARE(copy.Count(), 8);
        QVERIFY(copy.SameAs(source));
        // SameAs compares contents, so equal lists still hold separate objects, and changing one
        // colour in the copy is enough to end the equality.
        QVERIFY(copy.Items(0) != source.Items(0));
        static_cast<TQeltSynSQLiteSyn *>(copy.Items(0))->KeyAttri()->SetForeground(TColor(0x42));
        QVERIFY(!copy.SameAs(source));
    }

    // Items are copied in order and a failure is not rolled back: JSON stays in the target, the
    // uncopyable one is not added, Lua is not reached and no change is announced. After an error
    // the caller holds a partly filled list that observers were not told about.
    void AssignStopsAtAFailingHighlighter()
    {
        TQeltSyntaxHighlighterList source;
        source.Add(std::make_unique<TSynJSONSyn>());
        source.Add(std::make_unique<TUncopyableSyn>());
        source.Add(std::make_unique<TSynLuaSyn>());
        TQeltSyntaxHighlighterList copy;
        TChangeCounter changes(copy);
        const QString error = ErrorOf([&] { copy.Assign(source); });
        QVERIFY2(error.startsWith(QStringLiteral("Can not copy property TUncopyableSyn.Anchor")), qPrintable(error));
        QCOMPARE(copy.Count(), 1);
        QCOMPARE(ClassNameOf(*copy.Items(0)), QStringLiteral("TSynJSONSyn"));
        QCOMPARE(changes.Count, 0);
    }

    void CopyPropertiesAnnouncesOnceMoreThanAssign()
    {
        TQeltSyntaxHighlighterList source;
        ResetDefaultHighlighters(source);
        TQeltSyntaxHighlighterList list;
        TChangeCounter changes(list);
        list.CopyProperties(source);
        QCOMPARE(changes.Count, 2);
        QCOMPARE(list.Count(), 8);
        // A source that is not a highlighter list leaves the items alone and raises nothing, but
        // still announces once, which takes the count from 2 to 3.
        TSynJSONSyn other;
        list.CopyProperties(other);
        QCOMPARE(changes.Count, 3);
        QCOMPARE(list.Count(), 8);
    }

    // The first comparison covers the whole text, so it fixes property order, class names and
    // number format. Nested objects are written as Type and Value, and colours in decimal:
    // 0x800000 appears as 8388608 and 0xFFFFFF as 16777215.
    void TheStoredFormIsTheSettingsObjectForm()
    {
        TQeltSyntaxHighlighterList list;
        ResetDefaultHighlighters(list);
        const QString json = JSONToText(ObjectToJSON(list.Items(2)));
        QCOMPARE(
            json,
            QStringLiteral(
                R"({"Type":"TSynJSONSyn","Value":{"Name":"","Tag":0,"DefaultFilter":"JSON Files (*.json)|*.json",)"
                R"("Enabled":true,"Options":{"Type":"TSynEditHighlighterOptions","Value":{"AutoDetectEnabled":false,)"
                R"("AutoDetectLineLimit":0,"AutoDetectMatchExpression":"","DefaultExtension":"",)"
                R"("LineCommentarEnd":"","LineCommentarStart":"","Title":"","Visible":true}},)"
                R"("KeyAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":8388608,"Style":""}},)"
                R"("StringAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":32768,"Style":""}},)"
                R"("NumberAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":32768,"Style":""}},)"
                R"("ReservedAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":8388736,"Style":"fsBold"}},)"
                R"("EscapeAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":32896,"Style":""}},)"
                R"("IllegalCharAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":255,"Style":""}},)"
                R"("SymbolAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":0,"Style":""}},)"
                R"("SpaceAttri":{"Type":"TSynHighlighterAttributes","Value":{"Background":16777215,"Foreground":0,"Style":""}}}})"));

        const QString sql = JSONToText(ObjectToJSON(list.Items(1)));
        QVERIFY(sql.startsWith(QStringLiteral(R"({"Type":"TQeltSynSQLiteSyn","Value":{"Name":"","Tag":0,)"
                                              R"("DefaultFilter":"SQL Files (*.sql)|*.sql","Enabled":true,)")));
        QVERIFY(sql.contains(QStringLiteral(R"("CommentAttri":{"Type":"TSynHighlighterAttributes","Value":)"
                                            R"({"Background":0,"Foreground":12632256,"Style":"fsItalic"}})")));
        QVERIFY(sql.contains(QStringLiteral(R"("TableNames":{"Type":"TStringList","Value":{"Items":[]}},)"
                                            R"("FunctionNames":{"Type":"TStringList","Value":{"Items":[)")));
        QVERIFY(sql.endsWith(QStringLiteral(R"("SQLDialect":"sqlSQLite"}})")));
        QCOMPARE(sql.count(QStringLiteral("TSynHighlighterAttributes")), 17);
        const QString pascal = JSONToText(ObjectToJSON(list.Items(4)));
        QVERIFY(pascal.endsWith(QStringLiteral(R"("LanguageVersion":"plvModernObjectPascal","PackageSource":true}})")));

        // Colours outside the RGB range are stored as signed numbers.
        list.Items(6)->Attributes().front()->SetBackground(SystemWindow);
        // The stored number is the bit pattern 0xFF000005 read as signed 32-bit: 4278190085 -
        // 4294967296 = -16777211.
        QVERIFY(JSONToText(list.ToJSON()).contains(QStringLiteral("\"Background\":-16777211")));
    }

    void TheStoredListReadsBack()
    {
        TQeltSyntaxHighlighterList written;
        ResetDefaultHighlighters(written);
        // This edit and the next move a value off its default, true for PackageSource and empty
        // for Title, so a reader that skipped either would be caught.
        static_cast<TSynPasSyn *>(written.Items(5))->SetPackageSource(false);
        written.Items(0)->Options()->Title = QStringLiteral("Mine");
        const TJSONValue stored = TJSONValue::parse(JSONToText(ObjectToJSON(&written)).toStdString());
        TQeltSyntaxHighlighterList read;
        TChangeCounter changes(read);
        JSONToObject(&stored, &read);
        QCOMPARE(changes.Count, 1);
        QVERIFY(read.SameAs(written));
        QCOMPARE(DisplayNames(read), DisplayNames(written));
        QVERIFY(!static_cast<TSynPasSyn *>(read.Items(5))->PackageSource());
        QCOMPARE(read.Items(0)->Options()->Title, QStringLiteral("Mine"));
    }

    // The list holds eight schemes before each read, and count is what is left afterwards. 8 means
    // the input was refused before the list was cleared; in the failing rows with 0 or 1 it was
    // cleared first and reading then stopped. Only the row that succeeds announces a change.
    void ReadingABadListFails_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("changes");
        QTest::newRow("another list") << R"({"Type":"TQeltObjectList","Items":[]})"
                                      << "Assertion failure" << 8 << 0;
        QTest::newRow("no type") << R"({"Items":[]})"
                                 << "Field [Type] not found in JSONToObject" << 8 << 0;
        // The type name matches regardless of case, and a missing Items field reads as an empty
        // list, so this row succeeds with no error text, no items and one announcement.
        QTest::newRow("type in another case") << R"({"Type":"tqeltsyntaxhighlighterlist"})"
                                              << "" << 0 << 1;
        // Lua was added before the unknown class stopped the reading, so one item stays; the JSON
        // entry behind it is not read.
        QTest::newRow("unknown class after a known one")
            << R"({"Type":"TQeltSyntaxHighlighterList","Items":[{"Type":"TSynLuaSyn","Value":{}},)"
               R"({"Type":"TSynCppSyn","Value":{}},{"Type":"TSynJSONSyn","Value":{}}]})"
            << "Class TSynCppSyn not found" << 1 << 0;
        QTest::newRow("item without type") << R"({"Type":"TQeltSyntaxHighlighterList","Items":[{"Value":{}}]})"
                                           << "Invalid class typecast" << 0 << 0;
        QTest::newRow("items no array") << R"({"Type":"TQeltSyntaxHighlighterList","Items":{}})"
                                        << "Invalid class typecast" << 0 << 0;
        QTest::newRow("a class that is no highlighter")
            << R"({"Type":"TQeltSyntaxHighlighterList","Items":[{"Type":"TSynHighlighterAttributes","Value":{}}]})"
            << "Class TSynHighlighterAttributes not found" << 0 << 0;
    }

    void ReadingABadListFails()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        QFETCH(int, count);
        QFETCH(int, changes);
        TQeltSyntaxHighlighterList list;
        ResetDefaultHighlighters(list);
        TChangeCounter counter(list);
        // For the row that succeeds, ErrorOf returns a null QString, which compares equal to the
        // empty text of the row.
        QCOMPARE(ErrorOf([&] { list.FromJSON(TJSONValue::parse(json.toStdString())); }), error);
        QCOMPARE(list.Count(), count);
        QCOMPARE(counter.Count, changes);
    }
};

QTEST_GUILESS_MAIN(TQeltSyntaxHighlighterListTest)
#include "TQeltSyntaxHighlighterListTest.moc"
