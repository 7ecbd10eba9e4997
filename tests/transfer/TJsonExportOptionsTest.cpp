/*
 * Checks the JSON export options: their defaults, how stored texts are read and written back,
 * which changes are announced, and the order in which the properties are published. Settings pass
 * through an in-memory map, so Load and Save run without a real store. Notices attaches an
 * observer around a single change and returns the property names it heard. Each slot builds its
 * own options object, so the slots can run in any order.
 */
#include "transfer/TJsonExportOptions.h"

#include "foundation/IKeyValueSettings.h"

#include <QMap>
#include <QTest>

using namespace Tallowin;
using TJsonValues = TJsonExportOptions::TJsonExportValues;

namespace {

// The map is public so that tests can ask whether a key exists at all, which GetValues cannot tell
// them: a missing key also reads as an empty text.
class TMapSettings : public IKeyValueSettings
{
public:
    QString GetValues(const QString &key) const override { return Values.value(key); }
    void SetValues(const QString &key, const QString &value) override
    {
        // An empty text removes the key, so a data row holding "" behaves like a setting that was
        // never saved.
        if (value.isEmpty())
            Values.remove(key);
        else
            Values.insert(key, value);
    }
    QMap<QString, QString> Values;
};

// Runs the change with a temporary observer attached and returns the announced names in the order
// they arrived, repeats included.
QStringList Notices(TJsonExportOptions &options, const std::function<void()> &change)
{
    QStringList names;
    QObject observer;
    // The callback refers to the local list, so it must not run after this function returns.
    // Repeated calls on one options object rely on the registration ending with the observer.
    options.AddObserver(
        TPropertyChangedEvent{&observer, "record", [&names](QObject *, const QString &name) { names.append(name); }});
    change();
    return names;
}

} // namespace

class TJsonExportOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void StartsEmbeddedWithBlobsAndIndentation()
    {
        TJsonExportOptions options;
        QCOMPARE(options.JsonValues(), TJsonValues::jevEmbedded);
        QVERIFY(options.IncludeBlobs());
        QVERIFY(options.Indented());
        QCOMPARE(options.ValueFormat(), 0);
        TMapSettings empty;
        // Loading from a store without keys must leave the defaults as they were.
        options.Load(empty);
        QCOMPARE(options.JsonValues(), TJsonValues::jevEmbedded);
        QVERIFY(options.IncludeBlobs());
        QVERIFY(options.Indented());
    }

    void LoadsTheStoredTexts_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("indented");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("indentedOn");
        QTest::newRow("text") << "text"
                              << "" << true << true;
        // The stored word is compared by exact case, so "Text" is not taken for "text".
        QTest::newRow("Text is not text") << "Text"
                                          << "" << false << true;
        QTest::newRow("embedded") << "embedded"
                                  << "0" << false << false;
        QTest::newRow("1 is on") << ""
                                 << "1" << false << true;
        // Both 1 and -1 read as on; -1 is the form that Save writes.
        QTest::newRow("-1 is on") << ""
                                  << "-1" << false << true;
        QTest::newRow("FALSE is off") << ""
                                      << "FALSE" << false << false;
        QTest::newRow("true is on") << ""
                                    << "true" << false << true;
        // "yes" is neither a number nor true or false, so the default, on, survives.
        QTest::newRow("unreadable keeps the default") << ""
                                                      << "yes" << false << true;
    }
    void LoadsTheStoredTexts()
    {
        QFETCH(QString, values);
        QFETCH(QString, indented);
        QFETCH(bool, text);
        QFETCH(bool, indentedOn);
        TMapSettings settings;
        settings.SetValues(QStringLiteral("JSONExportValues"), values);
        settings.SetValues(QStringLiteral("JSONExportIndented"), indented);
        TJsonExportOptions options;
        options.Load(settings);
        QCOMPARE(options.JsonValues() == TJsonValues::jevText, text);
        QCOMPARE(options.ValueFormat(), text ? 1 : 0);
        QCOMPARE(options.Indented(), indentedOn);
    }

    void AStoredOneLoadsAsOnAndSavesAsMinusOne()
    {
        TMapSettings settings;
        settings.SetValues(QStringLiteral("JSONExportIndented"), QStringLiteral("1"));
        TJsonExportOptions options;
        options.Load(settings);
        QVERIFY(options.Indented());
        // Both values are moved off their defaults, so the saved texts must come from these calls.
        options.SetIncludeBlobs(false);
        options.SetJsonValues(TJsonValues::jevText);
        options.Save(settings);
        QCOMPARE(settings.Values.value(QStringLiteral("JSONExportIndented")), QStringLiteral("-1"));
        QCOMPARE(settings.Values.value(QStringLiteral("JSONExportIncludeBlobs")), QStringLiteral("0"));
        QCOMPARE(settings.Values.value(QStringLiteral("JSONExportValues")), QStringLiteral("text"));
        QVERIFY(!settings.Values.contains(QStringLiteral("FileName")));
    }

    void AnnouncesOnlyRealChanges()
    {
        TJsonExportOptions options;
        // Set before an observer is attached, so this first change is not recorded.
        options.SetFileName(QStringLiteral("a.json"));
        QCOMPARE(Notices(options, [&options] { options.SetFileName(QStringLiteral("a.json")); }), QStringList());
        // File names are compared by exact case: going from a.json to A.json is a change.
        QCOMPARE(Notices(options, [&options] { options.SetFileName(QStringLiteral("A.json")); }),
                 QStringList{QStringLiteral("FileName")});
        // Six calls give four notices: SetIndented(true) repeats the default and the second
        // SetJsonValues repeats the first.
        QCOMPARE(Notices(options,
                         [&options] {
                             options.SetSource(QStringLiteral("t"));
                             options.SetIndented(true);
                             options.SetIndented(false);
                             options.SetIncludeBlobs(false);
                             options.SetJsonValues(TJsonValues::jevText);
                             options.SetJsonValues(TJsonValues::jevText);
                         }),
                 (QStringList{QStringLiteral("Source"), QStringLiteral("Indented"), QStringLiteral("IncludeBlobs"),
                              QStringLiteral("JsonValues")}));
    }

    void PublishesItsOptionsInOrder()
    {
        const QMetaObject &meta = TJsonExportOptions::staticMetaObject;
        QStringList names;
        // The loop starts at 0 and so also lists inherited properties; that is why only relative
        // positions are compared below.
        for (int i = 0; i < meta.propertyCount(); ++i)
            names.append(QString::fromLatin1(meta.property(i).name()));
        QVERIFY(names.indexOf(QStringLiteral("FileName")) < names.indexOf(QStringLiteral("Source")));
        QVERIFY(names.indexOf(QStringLiteral("Source")) < names.indexOf(QStringLiteral("JsonValues")));
        QVERIFY(names.indexOf(QStringLiteral("JsonValues")) < names.indexOf(QStringLiteral("IncludeBlobs")));
        QVERIFY(names.indexOf(QStringLiteral("IncludeBlobs")) < names.indexOf(QStringLiteral("Indented")));
    }
};

// Runs the slots without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TJsonExportOptionsTest)

#include "TJsonExportOptionsTest.moc"
