/*
 * Checks how a value read from one Qt property is carried into another, often of a different type.
 * The table-driven tests set a property of a source TKinds by name, let TPropertyBinding::Add
 * carry it across and compare what the target then returns. Other tests ask FindPropertyConverter
 * which converter a pair of properties gets, or call one converter directly. TKinds counts its
 * setter calls, so a test can tell an untouched target from one rewritten with an equal value. The
 * converter registered in initTestCase is not taken out again by any test; it answers to the Shout
 * property alone, so the other pairs keep their usual converters.
 */
#include "ui/TPropertyConverter.h"

#include "ui/EBindingException.h"
#include "ui/TPropertyBinding.h"
#include "ui/TPropertyConverters.h"

#include <QTest>

#include <typeinfo>

using namespace Tallowin;

namespace {

/// An object with one published property of every kind the converters tell apart.
class TKinds : public QObject
{
    Q_OBJECT
public:
    // The enumerators have the values 0, 1 and 2, so Blue converts to 2 and the integer 1 to
    // Green. Q_ENUM puts their names into the meta-object, where a conversion to or from text can
    // find them.
    enum class TColor { Red, Green, Blue };
    Q_ENUM(TColor)
    enum TOption { OptA = 1, OptB = 2, OptC = 4 };
    // Each option has its own bit, so a set is the OR of its members: OptA with OptC is 1 + 4 = 5,
    // and 3 stands for OptA with OptB. Q_FLAG makes the set type known to the meta-object, which
    // can then write it as key names joined by a bar.
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

private:
    // The tables below refer to these properties by name in strings, so a renamed property breaks
    // rows at run time and not at compile time. None declares a NOTIFY signal; the tests rest on
    // the transfer made when a binding is added, not on later changes.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(QObject *Item READ Item WRITE SetItem)
    Q_PROPERTY(TKinds *Sibling READ Sibling WRITE SetSibling)
    Q_PROPERTY(QString Shout READ Shout WRITE SetShout)

public:
    QString Text() const { return FText; }
    void SetText(const QString &value) { Write(FText, value); }
    int Number() const { return FNumber; }
    void SetNumber(int value) { Write(FNumber, value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { Write(FColor, value); }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions value) { Write(FOptions, value); }
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList &value) { Write(FLines, value); }
    bool Flag() const { return FFlag; }
    void SetFlag(bool value) { Write(FFlag, value); }
    double Ratio() const { return FRatio; }
    void SetRatio(double value) { Write(FRatio, value); }
    QObject *Item() const { return FItem; }
    void SetItem(QObject *value) { Write(FItem, value); }
    TKinds *Sibling() const { return FSibling; }
    void SetSibling(TKinds *value) { Write(FSibling, value); }
    QString Shout() const { return FShout; }
    void SetShout(const QString &value) { Write(FShout, value); }

    /// Number of setter calls, changing or not.
    int Writes = 0;

private:
    // Counts before storing and compares nothing, so setting an equal value still raises Writes.
    // With an equality check here, a converter that writes needlessly would go unnoticed.
    template <class T> void Write(T &field, const T &value)
    {
        ++Writes;
        field = value;
    }

    QString FText;
    int FNumber = 0;
    TColor FColor = TColor::Red;
    TOptions FOptions;
    QStringList FLines;
    bool FFlag = false;
    double FRatio = 0;
    // Neither object pointer is owned; the tests point them at objects on their own stack.
    QObject *FItem = nullptr;
    TKinds *FSibling = nullptr;
    QString FShout;
};

// A name the class does not have gives index -1, for which Qt returns an invalid QMetaProperty.
// Nothing fails here, so a misspelt name shows up only in the caller.
QMetaProperty PropertyOf(const QObject &object, const QByteArray &name)
{
    return object.metaObject()->property(object.metaObject()->indexOfProperty(name.constData()));
}

/// A converter registered by the test: passes "Shout" on in capitals.
class TShoutConverter : public TPropertyConverter
{
public:
    // Tests the source by name and the target by type. Without the name test this converter, being
    // searched first, would take every pair with a string target, and the row "same type" would
    // arrive as "SAME TYPE".
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override
    {
        return qstrcmp(source.name(), "Shout") == 0 && target.metaType() == QMetaType::fromType<QString>();
    }
    // Writes without comparing with the target's present value, so it would not meet the rule that
    // equal values leave the target alone; no row of that test uses Shout.
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override
    {
        targetProperty.write(target, sourceProperty.read(source).toString().toUpper());
    }
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the ending _data. The
// type given to QFETCH has to be the one the column was declared with.
class TPropertyConverterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test slot, so the converter is in place for every
    // lookup. The unique_ptr hands its ownership over.
    void initTestCase() { RegisterPropertyConverter(std::make_unique<TShoutConverter>()); }

    // Values are stored as variants of the property's own type. The enumeration and the set go
    // through QVariant::fromValue to keep that type and not turn into plain integers.
    void ConvertsBetweenPropertyKinds_data()
    {
        QTest::addColumn<QString>("sourceProperty");
        QTest::addColumn<QVariant>("sourceValue");
        QTest::addColumn<QString>("targetProperty");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("enumeration to integer")
            << "Color" << QVariant::fromValue(TKinds::TColor::Blue) << "Number" << QVariant(2);
        QTest::newRow("integer to enumeration")
            << "Number" << QVariant(1) << "Color" << QVariant::fromValue(TKinds::TColor::Green);
        QTest::newRow("set to integer") << "Options"
                                        << QVariant::fromValue(TKinds::TOptions(TKinds::OptA | TKinds::OptC))
                                        << "Number" << QVariant(5);
        QTest::newRow("integer to set") << "Number" << QVariant(3) << "Options"
                                        << QVariant::fromValue(TKinds::TOptions(TKinds::OptA | TKinds::OptB));
        QTest::newRow("enumeration to string")
            << "Color" << QVariant::fromValue(TKinds::TColor::Green) << "Text" << QVariant(QStringLiteral("Green"));
        QTest::newRow("string to enumeration")
            << "Text" << QVariant(QStringLiteral("Blue")) << "Color" << QVariant::fromValue(TKinds::TColor::Blue);
        QTest::newRow("set to string") << "Options"
                                       << QVariant::fromValue(TKinds::TOptions(TKinds::OptA | TKinds::OptB)) << "Text"
                                       << QVariant(QStringLiteral("OptA|OptB"));
        QTest::newRow("integer to string") << "Number" << QVariant(42) << "Text" << QVariant(QStringLiteral("42"));
        QTest::newRow("string to integer") << "Text" << QVariant(QStringLiteral("17")) << "Number" << QVariant(17);
        QTest::newRow("Boolean to string") << "Flag" << QVariant(true) << "Text" << QVariant(QStringLiteral("true"));
        // 2.0 has no fraction, so this row settles nothing about how a value such as 2.5 is
        // rounded.
        QTest::newRow("real to integer") << "Ratio" << QVariant(2.0) << "Number" << QVariant(2);
        QTest::newRow("integer to integer") << "Number" << QVariant(-3) << "Number" << QVariant(-3);
        QTest::newRow("text to text") << "Text" << QVariant(QStringLiteral("same type")) << "Text"
                                      << QVariant(QStringLiteral("same type"));
        QTest::newRow("enumeration to enumeration") << "Color" << QVariant::fromValue(TKinds::TColor::Blue) << "Color"
                                                    << QVariant::fromValue(TKinds::TColor::Blue);
        QTest::newRow("string list to string without final line break")
            << "Lines" << QVariant(QStringList{"a", "b"}) << "Text" << QVariant(QStringLiteral("a\r\nb"));
        // The closing CR LF ends the line "b" and does not start a third one, so no empty entry
        // follows it.
        QTest::newRow("string to string list, CR LF")
            << "Text" << QVariant(QStringLiteral("a\r\nb\r\n")) << "Lines" << QVariant(QStringList{"a", "b"});
        QTest::newRow("string to string list, LF and CR")
            << "Text" << QVariant(QStringLiteral("x\ny\rz")) << "Lines" << QVariant(QStringList{"x", "y", "z"});
        QTest::newRow("string list to string list")
            << "Lines" << QVariant(QStringList{"one", "two"}) << "Lines" << QVariant(QStringList{"one", "two"});
        // Other string pairs pass the text on unchanged; the capitals show that TShoutConverter
        // was chosen ahead of the converter that would otherwise take the pair.
        QTest::newRow("registered converter, searched first")
            << "Shout" << QVariant(QStringLiteral("hey")) << "Text" << QVariant(QStringLiteral("HEY"));
    }
    // The target starts with its default values, and nothing calls for an update after Add, so Add
    // itself has to write the target before it returns.
    void ConvertsBetweenPropertyKinds()
    {
        QFETCH(QString, sourceProperty);
        QFETCH(QVariant, sourceValue);
        QFETCH(QString, targetProperty);
        QFETCH(QVariant, expected);
        TKinds source;
        TKinds target;
        // setProperty returns false for an unknown name or an unsuitable value, so a faulty row
        // stops here and is not mistaken for a failed conversion.
        QVERIFY(source.setProperty(sourceProperty.toLatin1().constData(), sourceValue));

        // Declared after both objects and therefore destroyed before them, while the objects it
        // binds still exist.
        TPropertyBinding binder;
        binder.Add(&source, sourceProperty, &target, targetProperty);

        const QVariant actual = target.property(targetProperty.toLatin1().constData());
        QCOMPARE(actual, expected);
    }

    // A table column cannot hold a type, so the expected class is given by its typeid name. That
    // text differs between compilers, but both sides of the comparison come from the same build.
    void PicksConverterForPair_data()
    {
        QTest::addColumn<QString>("sourceProperty");
        QTest::addColumn<QString>("targetProperty");
        QTest::addColumn<QString>("converter");

        QTest::newRow("enumeration, integer") << "Color"
                                              << "Number" << typeid(TPropertyConverterEnumToOrdinal).name();
        QTest::newRow("integer, enumeration") << "Number"
                                              << "Color" << typeid(TPropertyConverterOrdinalToEnum).name();
        QTest::newRow("set, integer") << "Options"
                                      << "Number" << typeid(TPropertyConverterSetToInteger).name();
        QTest::newRow("integer, set") << "Number"
                                      << "Options" << typeid(TPropertyConverterIntegerToSet).name();
        // The choice rests on the declared types, QObject* and TKinds*. Whether the object really
        // held fits the target can be settled only when a value is transferred.
        QTest::newRow("object, object") << "Item"
                                        << "Sibling" << typeid(TPropertyConverterObject).name();
        QTest::newRow("string list, string list") << "Lines"
                                                  << "Lines" << typeid(TPropertyConverterStrings).name();
        QTest::newRow("string list, string") << "Lines"
                                             << "Text" << typeid(TPropertyConverterStringsToString).name();
        QTest::newRow("string, string list") << "Text"
                                             << "Lines" << typeid(TPropertyConverterStringToStrings).name();
        // The base class is a working converter itself. The row asks for exactly this class, so a
        // new converter that takes over the pair makes it fail.
        QTest::newRow("string, integer falls to the base") << "Text"
                                                           << "Number" << typeid(TPropertyConverter).name();
        QTest::newRow("enumeration, string falls to the base") << "Color"
                                                               << "Text" << typeid(TPropertyConverter).name();
    }
    void PicksConverterForPair()
    {
        QFETCH(QString, sourceProperty);
        QFETCH(QString, targetProperty);
        QFETCH(QString, converter);
        TKinds object;
        const TPropertyConverter *found = FindPropertyConverter(PropertyOf(object, sourceProperty.toLatin1()),
                                                                PropertyOf(object, targetProperty.toLatin1()));
        // typeid on a dereferenced null pointer throws std::bad_typeid, so the pointer is checked
        // first. Dereferencing it gives the class of the object found and not the static type of
        // the pointer.
        QVERIFY(found);
        QCOMPARE(QString::fromLatin1(typeid(*found).name()), converter);
    }

    void LeavesTargetAloneWhenValueIsTheSame_data()
    {
        QTest::addColumn<QString>("sourceProperty");
        QTest::addColumn<QVariant>("sourceValue");
        QTest::addColumn<QString>("targetProperty");
        QTest::addColumn<QVariant>("targetValue");

        // A trailing empty line does not count as a difference: the target keeps its three entries
        // although the source has two.
        QTest::newRow("string lists differing in trailing line breaks")
            << "Lines" << QVariant(QStringList{"a", "b"}) << "Lines" << QVariant(QStringList{"a", "b", ""});
        QTest::newRow("string lists differing in trailing spaces")
            << "Lines" << QVariant(QStringList{"a", "b  "}) << "Lines" << QVariant(QStringList{"a", "b"});
        // The types differ, so equality has to be judged after conversion: the list gives
        // "a\r\nb", which the target already holds.
        QTest::newRow("string list and its text")
            << "Lines" << QVariant(QStringList{"a", "b"}) << "Text" << QVariant(QStringLiteral("a\r\nb"));
        QTest::newRow("text and its string list")
            << "Text" << QVariant(QStringLiteral("a\r\nb")) << "Lines" << QVariant(QStringList{"a", "b"});
        QTest::newRow("number and its text") << "Number" << QVariant(7) << "Text" << QVariant(QStringLiteral("7"));
        QTest::newRow("same integer") << "Number" << QVariant(7) << "Number" << QVariant(7);
        QTest::newRow("same text") << "Text" << QVariant(QStringLiteral("t")) << "Text"
                                   << QVariant(QStringLiteral("t"));
        QTest::newRow("same real") << "Ratio" << QVariant(0.5) << "Ratio" << QVariant(0.5);
        QTest::newRow("same ordinal") << "Color" << QVariant::fromValue(TKinds::TColor::Blue) << "Number"
                                      << QVariant(2);
    }
    void LeavesTargetAloneWhenValueIsTheSame()
    {
        QFETCH(QString, sourceProperty);
        QFETCH(QVariant, sourceValue);
        QFETCH(QString, targetProperty);
        QFETCH(QVariant, targetValue);
        TKinds source;
        TKinds target;
        QVERIFY(source.setProperty(sourceProperty.toLatin1().constData(), sourceValue));
        QVERIFY(target.setProperty(targetProperty.toLatin1().constData(), targetValue));
        // Setting up the target has already called a setter once. Without this reset the check
        // below would find 1 even if the binding wrote nothing.
        target.Writes = 0;

        TPropertyBinding binder;
        binder.Add(&source, sourceProperty, &target, targetProperty);

        QCOMPARE(target.Writes, 0);
        // The target must keep its own form, not just an equal one: in the first row it still has
        // to hold the extra empty line.
        QCOMPARE(target.property(targetProperty.toLatin1().constData()), targetValue);
    }

    // Item may hold any QObject, while Sibling takes only a TKinds. The object held here is a
    // TKinds, so the same pointer is passed on.
    void AssignsObjectReferences()
    {
        TKinds source;
        TKinds target;
        TKinds other;
        source.SetItem(&other);
        TPropertyBinding binder;
        binder.Add(&source, QStringLiteral("Item"), &target, QStringLiteral("Sibling"));
        QCOMPARE(target.Sibling(), &other);
    }

    // The declared types have a converter, but a bare QObject cannot be referred to as a TKinds.
    // The message names the class of the object held, QObject without an asterisk, and for the
    // target the property type, TKinds*.
    void RaisesWhenObjectIsNotOfTargetClass()
    {
        TKinds source;
        TKinds target;
        QObject plain;
        source.SetItem(&plain);
        TPropertyBinding binder;
        try {
            binder.Add(&source, QStringLiteral("Item"), &target, QStringLiteral("Sibling"));
            QFAIL("no exception");
        } catch (const EBindingException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Unhandled conversion from QObject to TKinds*"));
        }
        // The refused transfer must leave the target with the null pointer it started with.
        QCOMPARE(target.Sibling(), nullptr);
    }

    void SpecificConverterRaisesForPairItDoesNotHandle_data()
    {
        QTest::addColumn<int>("converter");
        QTest::addColumn<QString>("sourceProperty");
        QTest::addColumn<QString>("targetProperty");
        QTest::addColumn<QString>("message");

        QTest::newRow("enumeration converter, strings") << 0 << "Text"
                                                        << "Text"
                                                        << "Unhandled conversion from QString to QString";
        QTest::newRow("object converter, integers") << 1 << "Number"
                                                    << "Number"
                                                    << "Unhandled conversion from int to int";
        QTest::newRow("string-list converter, string and list") << 2 << "Text"
                                                                << "Lines"
                                                                << "Unhandled conversion from QString to QStringList";
    }
    // Calls UpdateProperty without the search that would have picked a fitting converter, so each
    // class has to check the pair itself.
    void SpecificConverterRaisesForPairItDoesNotHandle()
    {
        QFETCH(int, converter);
        QFETCH(QString, sourceProperty);
        QFETCH(QString, targetProperty);
        QFETCH(QString, message);
        // The rows choose a converter by its index in this array, 0 to 2, so its order and the
        // numbers in the table must change together.
        const std::unique_ptr<TPropertyConverter> converters[] = {std::make_unique<TPropertyConverterEnumToOrdinal>(),
                                                                  std::make_unique<TPropertyConverterObject>(),
                                                                  std::make_unique<TPropertyConverterStrings>()};
        TKinds source;
        TKinds target;
        try {
            // Source and target hold the same defaults, so in the rows with equal types the values
            // are equal as well. The pair must therefore be refused before any shortcut that skips
            // equal values.
            converters[converter]->UpdateProperty(&source, PropertyOf(source, sourceProperty.toLatin1()), &target,
                                                  PropertyOf(target, targetProperty.toLatin1()));
            QFAIL("no exception");
        } catch (const EBindingException &error) {
            QCOMPARE(error.Message(), message);
        }
    }

    void SplitsTextIntoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");

        // Empty text has no lines at all, whereas the single break of the last row ends an empty
        // line and so gives one entry.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one line") << "a" << QStringList{"a"};
        QTest::newRow("final break adds no line") << "a\r\n" << QStringList{"a"};
        QTest::newRow("empty line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        // If CR LF were taken as two breaks, an empty entry would appear between "c" and "d".
        QTest::newRow("mixed breaks") << "a\nb\rc\r\nd" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("only a break") << "\n" << QStringList{""};
    }
    void SplitsTextIntoLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextToStrings(text), lines);
        // Joining and splitting again must return the same list. The list with one empty line is
        // the demanding case: empty text splits into no lines, so StringsText has to write a break
        // for it.
        QCOMPARE(TextToStrings(StringsText(lines)), lines);
    }
};

// Starts the tests with a QCoreApplication, so nothing tested here may need windows or fonts. The
// moc output is included below because the Q_OBJECT classes are declared in this source file.
QTEST_GUILESS_MAIN(TPropertyConverterTest)
#include "TPropertyConverterTest.moc"
