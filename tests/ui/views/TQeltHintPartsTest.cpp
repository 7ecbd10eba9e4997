/*
 * Checks how a control's hint is composed from a short text and a longer description, and how a
 * caption becomes plain text. SetHintParts stores both parts with the control and writes the hint;
 * UpdateControlHint later composes it again from what was stored. The explain-commands setting
 * picks the short text alone or both parts, and it is not tied to a control, so the tests set it
 * before the hint is written. A control with a Hint property receives the hint there, a plain
 * button as its Qt tool tip.
 */
#include "ui/views/TQeltHintParts.h"

#include "ui/TQeltAction.h"
#include "ui/views/TQeltButton.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// A control that publishes its own Hint.
class THinted : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    QString Hint() const { return FHint; }
    void SetHint(const QString &value) { FHint = value; }

private:
    QString FHint;
};

} // namespace

class TQeltHintPartsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ComposesTheHintFromItsParts_data()
    {
        QTest::addColumn<bool>("explain");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("other");
        QTest::newRow("explain commands on") << true << "Refresh\r\nReads the schema again"
                                             << "Refresh";
        QTest::newRow("explain commands off") << false << "Refresh"
                                              << "Refresh\r\nReads the schema again";
    }
    void ComposesTheHintFromItsParts()
    {
        QFETCH(bool, explain);
        QFETCH(QString, expected);
        QFETCH(QString, other);
        SetExplainCommands(explain);
        TQeltButton button;
        THinted hinted;
        SetHintParts(&button, QStringLiteral("Refresh"), QStringLiteral("Reads the schema again"));
        SetHintParts(&hinted, QStringLiteral("Refresh"), QStringLiteral("Reads the schema again"));
        QCOMPARE(button.toolTip(), expected);
        QCOMPARE(hinted.Hint(), expected);
        QVERIFY(hinted.toolTip().isEmpty());
        // The parts are kept in a child object of the control, which is found by its object name.
        QCOMPARE(button.findChildren<TQeltHintParts *>(QStringLiteral("QeltHintParts")).size(), 1);

        // The setting flips: the stored parts give the hint of the other mode.
        SetExplainCommands(!explain);
        QVERIFY(UpdateControlHint(&button));
        QCOMPARE(button.toolTip(), other);
        QCOMPARE(hinted.Hint(), expected); // not renewed yet
        // Setting parts again, even with an empty short text, reuses that child instead of adding
        // a second one.
        SetHintParts(&button, QString(), QStringLiteral("Only a description"));
        QCOMPARE(button.findChildren<TQeltHintParts *>().size(), 1);
        SetExplainCommands(false);
    }

    void AnswersFalseWithoutHintParts()
    {
        QWidget plain;
        plain.setToolTip(QStringLiteral("kept"));
        // Nothing was stored for this widget, so the call answers false and leaves a tool tip set
        // by other code alone. A null control gets the same answer.
        QVERIFY(!UpdateControlHint(&plain));
        QVERIFY(!UpdateControlHint(nullptr));
        QCOMPARE(plain.toolTip(), QStringLiteral("kept"));
        QCOMPARE(GetControlHint(nullptr), QString());
    }

    void StripsHotKeysFromTheCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("marked") << "&Refresh"
                                << "Refresh";
        // A doubled ampersand stands for one literal ampersand; a single one marks the hot key and
        // disappears.
        QTest::newRow("doubled") << "Save && close"
                                 << "Save & close";
        QTest::newRow("underscore stays") << "file_name"
                                          << "file_name";
    }
    void StripsHotKeysFromTheCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        TQeltButton button;
        button.SetCaption(caption);
        QCOMPARE(GetCaptionText(&button), text);
        QWidget noCaption;
        QCOMPARE(GetCaptionText(&noCaption), QString());
    }
};

QTEST_MAIN(TQeltHintPartsTest)
#include "TQeltHintPartsTest.moc"
