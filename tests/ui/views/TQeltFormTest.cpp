/*
 * Checks how a form closes, reports its modal result, restores and saves its window placement, and
 * fits itself into the screen. Placements run as text through one fake settings object: a test
 * puts "key=text" lines into it, shows or closes a form, then reads back the form's geometry or
 * the lines. The screen list and main form are set once for the whole run, and the expected
 * rectangles are computed from them. The main form must therefore keep its geometry, while the
 * settings lines are emptied before each test.
 */
#include "ui/views/TQeltForm.h"

#include "foundation/ECustomException.h"
#include "support/views/TFakeViewServices.h"
#include "ui/TEventSourceInfos.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TScreenList.h"
#include "ui/views/TWindowPlacement.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Two monitors side by side: the main form's on the left.
class TTwoMonitors : public IScreenList
{
public:
    // The second rectangle of each monitor is 40 pixels shorter than the first, so a result shows
    // whether the full height (800) or the work area (760) was used.
    std::vector<TMonitor> Monitors() const override
    {
        return {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760)},
                {QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 728)}};
    }
};

// Builds the stored text with the product's own encoder. The show command follows the Windows
// values: 1 normal, 2 minimized, 3 maximized.
QString Placement(int showCmd, const QRect &normal)
{
    TWindowPlacement placement;
    placement.ShowCmd = showCmd;
    placement.SetNormalRect(normal);
    return EncodePlacement(placement);
}

// Targets with opposite answers to a close query. They are bound by method name, so the methods
// have to stay invokable through the meta-object.
class TCloseTargets : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void Forbid(QObject *, bool &canClose) { canClose = false; }
    Q_INVOKABLE void Allow(QObject *, bool &canClose) { canClose = true; }
};

} // namespace

class TQeltFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        RegisterWindowEventHandlers();
        SetScreenList(std::make_shared<TTwoMonitors>());
        FMainForm = new QWidget;
        FMainForm->setGeometry(100, 100, 600, 400);
        // The main form is never shown; its geometry alone places it on the left monitor.
        SetApplicationMainForm(FMainForm);
        FSettings = std::make_shared<TFakePlacementSettings>();
        UsePlacementSettings(FSettings);
    }
    void cleanupTestCase()
    {
        delete FMainForm;
        SetScreenList({});
    }
    // Lines saved by one test would otherwise be restored or counted by the next.
    void init() { FSettings->Lines.clear(); }

    void ClosesWhenTheLastCloseQueryTargetAllows()
    {
        TQeltForm form;
        TCloseTargets first;
        TCloseTargets second;
        // Both targets write the same canClose, so the order of binding decides: Forbid sets
        // false, then Allow overwrites it with true.
        ActionBinder().Add(&form, QStringLiteral("OnCloseQuery"), &first, QStringLiteral("Forbid"));
        ActionBinder().Add(&form, QStringLiteral("OnCloseQuery"), &second, QStringLiteral("Allow"));
        form.show();
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());

        // With Allow unbound, Forbid has the last word and the same form refuses to close.
        ActionBinder().Remove(&form, QStringLiteral("OnCloseQuery"), &second, QStringLiteral("Allow"));
        form.show();
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        // The targets are declared after the form and so are destroyed before it; the bindings are
        // dropped while all three still exist.
        ActionBinder().RemoveBindingsForObject(&form);
    }

    // A plain QDialog rejects itself on Esc. Here the key works only if a button is marked as the
    // cancel button, whose modal result the form then takes over.
    void ClosesOnEscOnlyThroughItsCancelButton()
    {
        TQeltForm plain;
        plain.show();
        QTest::keyClick(&plain, Qt::Key_Escape);
        QVERIFY(plain.isVisible());

        TQeltForm dialog;
        auto *cancel = new TQeltButton(&dialog);
        cancel->SetCaption(QStringLiteral("Cancel"));
        cancel->SetCancel(true);
        cancel->SetModalResult(2);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.ModalResult(), 2);
        QVERIFY(plain.isVisible());
    }

    void ReturnsTheModalResultOfTheClickedButtonAndAnnouncesTheModalShowing()
    {
        TQeltForm dialog;
        auto *ok = new TQeltButton(&dialog);
        ok->setObjectName(QStringLiteral("OKButton"));
        ok->SetCaption(QStringLiteral("&OK"));
        ok->SetModalResult(1);
        // ShowModal() blocks until the dialog ends, so both the spy and the click must be arranged
        // before it. The click finds its button by object name, not by caption.
        QSignalSpy begins(&TModalNotifier::Instance(), &TModalNotifier::ModalBegin);
        ClickOnNextModalWindow(QStringLiteral("OKButton"));
        QCOMPARE(dialog.ShowModal(), 1);
        QCOMPARE(begins.count(), 1);
    }

    void RestoresThePlacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("normal, inside") << Placement(1, QRect(50, 60, 300, 200)) << false << QRect(50, 60, 300, 200);
        // The empty rectangle is a filler: geometry is compared only for rows that are not
        // maximized.
        QTest::newRow("maximized stays maximized") << Placement(3, QRect(50, 60, 300, 200)) << true << QRect();
        QTest::newRow("minimized opens normal")
            << Placement(2, QRect(50, 60, 300, 200)) << false << QRect(50, 60, 300, 200);
        // Partly off the main form's monitor: centred on it with its size.
        QTest::newRow("partly off") << Placement(1, QRect(1100, 700, 300, 200)) << false << QRect(490, 300, 300, 200);
        // On the other monitor: moved to the main form's monitor, keeping its offset.
        QTest::newRow("other monitor") << Placement(1, QRect(1300, 20, 300, 200)) << false << QRect(20, 20, 300, 200);
    }
    void RestoresThePlacement()
    {
        QFETCH(QString, text);
        QFETCH(bool, maximized);
        QFETCH(QRect, geometry);
        FSettings->Lines = {QStringLiteral("Options=") + text};
        TQeltForm form;
        // A starting size unlike any expected one, so that a restore that did nothing cannot pass.
        form.resize(100, 100);
        // The key must be given before show(), which is when the placement is applied.
        form.PersistPlacementAs(QStringLiteral("Options"));
        form.show();
        QVERIFY(form.PlacementApplied());
        QCOMPARE(form.isMaximized(), maximized);
        if (!maximized)
            QCOMPARE(form.geometry(), geometry);
    }

    void IgnoresACorruptPlacement_data()
    {
        QTest::addColumn<QString>("text");
        // One digit short of the full 88.
        QTest::newRow("87 characters") << Placement(1, QRect(50, 60, 300, 200)).left(87);
        // Replaces two characters by two, so the length stays 88 and only the digit check can
        // reject the text.
        QTest::newRow("not hexadecimal") << Placement(1, QRect(50, 60, 300, 200)).replace(20, 2, QStringLiteral("G1"));
    }
    void IgnoresACorruptPlacement()
    {
        QFETCH(QString, text);
        // The same text is refused in two ways: applying it returns false and leaves the widget
        // where it was, while decoding it throws.
        QVERIFY(!ApplyPlacementText(FMainForm, text, false));
        QCOMPARE(FMainForm->geometry(), QRect(100, 100, 600, 400));
        QVERIFY_THROWS_EXCEPTION(ECustomException, DecodePlacement(text));
    }

    void SavesThePlacementOnCloseUnderTheKey()
    {
        TQeltForm form;
        form.setObjectName(QStringLiteral("TAboutViewModel"));
        // No key is passed, so the object name becomes the key.
        form.SetPersistPlacement(true);
        form.setGeometry(40, 50, 320, 240);
        form.show();
        form.close();
        QCOMPARE(FSettings->Lines.size(), 1);
        const QString text = PlacementValue(FSettings->Lines, QStringLiteral("TAboutViewModel"));
        // 88 hexadecimal digits are 44 bytes, and the text opens with that size, 2C, low byte
        // first.
        QCOMPARE(text.size(), 88);
        QVERIFY(text.startsWith(QStringLiteral("2C000000"
                                               "00000000"
                                               "01000000"
                                               "FFFFFFFFFFFFFFFF")));
        // Lower-case digits must decode as well, although the encoder writes upper case.
        const TWindowPlacement placement = DecodePlacement(text.toLower());
        QCOMPARE(placement.NormalRect(), QRect(40, 50, 320, 240));
    }

    void NeverStoresAViewFormWithoutAKey()
    {
        TQeltForm form;
        // This object name does not count as a key: the line planted under it must not be applied,
        // and closing must add no other.
        form.setObjectName(QStringLiteral("viewform"));
        form.SetPersistPlacement(true);
        FSettings->Lines = {QStringLiteral("viewform=") + Placement(1, QRect(50, 60, 300, 200))};
        form.show();
        QVERIFY(!form.PlacementApplied());
        form.close();
        QCOMPARE(FSettings->Lines.size(), 1);
    }

    void KeepsTheSizeOfAFixedSizeDialog()
    {
        FSettings->Lines = {QStringLiteral("Wizard=") + Placement(1, QRect(200, 150, 700, 500))};
        QDialog wizard;
        wizard.setFixedSize(400, 300);
        wizard.show();
        // Works on any widget, here a plain dialog that is already visible. The stored position is
        // taken, but the fixed 400 by 300 wins over the stored 700 by 500.
        TFormPlacement placement(&wizard, QStringLiteral("Wizard"));
        placement.Restore();
        QVERIFY(placement.Applied());
        QCOMPARE(wizard.geometry(), QRect(200, 150, 400, 300));
    }

    void CapsTheMinimumClientSizeAndFitsTheFormIntoTheWorkArea()
    {
        TQeltForm form;
        form.setGeometry(10, 10, 300, 200);
        // Only the height exceeds the work area, so it is capped and the width of 200 stays.
        form.SetMinimumClientSize(QSize(200, 5000));
        form.show();
        // Frame included.
        QCOMPARE(form.minimumHeight() + form.frameGeometry().height() - form.height(), 760);
        QCOMPARE(form.minimumWidth(), 200);

        TQeltForm large;
        large.setGeometry(100, 50, 2000, 900);
        large.show();
        QCOMPARE(large.frameGeometry(), QRect(0, 0, 1280, 760));
    }

    void DropsTheCompositedStyleOnTheFourthTick()
    {
        QWidget form;
        int dropped = 0;
        QElapsedTimer clock;
        clock.start();
        StopCompositingAfterOpening(&form, TNotifyEvent(&form, "dropped", [&](QObject *) { ++dropped; }));
        QTRY_COMPARE(dropped, 1);
        // Four ticks of 16 ms make 64; the 5 ms taken off tolerate a timer that fires slightly
        // early.
        QVERIFY(clock.elapsed() >= 4 * 16 - 5);
        QVERIFY(form.findChild<TCompositingStopper *>());
        StopCompositingAfterOpening(&form, TNotifyEvent(&form, "dropped", [&](QObject *) { ++dropped; }));
        QTRY_COMPARE(dropped, 2);
        // A second call notifies again but must leave a single stopper child on the form.
        QCOMPARE(form.findChildren<TCompositingStopper *>().size(), 1);
    }

private:
    QWidget *FMainForm = nullptr;
    // Shared with the placement code, so lines written here are what forms restore from.
    std::shared_ptr<TFakePlacementSettings> FSettings;
};

QTEST_MAIN(TQeltFormTest)
#include "TQeltFormTest.moc"
