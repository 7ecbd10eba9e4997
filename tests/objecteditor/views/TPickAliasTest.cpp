/*
 * Opens two alias dialogs through their actual widgets and checks what they display, when OK is
 * enabled and what ends up in the edited object. Each dialog test hands a callback to
 * OnNextModalWindow before it calls EditObject, since the callback has to act while that call is
 * still running. The callback copies what it sees into locals and closes the dialog with OK or
 * Cancel; the comparisons follow once EditObject has returned. The last test opens no window and
 * questions the view model registry and the contexts directly.
 */
#include "objecteditor/TPickAlias.h"

#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TSelectAttachedDatabase.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"

#include <QApplication>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// What the pick-alias dialog showed after the typing.
struct TAliasSeen
{
    QString Name;
    QString Title;
    QString Label;
    // Text of the edit before any typing, which shows that the dialog opened with the object's own
    // alias.
    QString Opened;
    QString Message;
    // Kept apart from Message because the memo must also be hidden when there is nothing to
    // report; an empty text alone would not prove that.
    bool MessageShown = false;
    bool OkEnabled = false;
};

} // namespace

class TPickAliasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the fake services and the editor
    // registration are in place for all of them.
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterVclObjectEditor();
    }

    void ValidatesTheTypedAlias_data();
    void ValidatesTheTypedAlias();
    void SelectAttachedDatabaseOffersTheAliases_data();
    void SelectAttachedDatabaseOffersTheAliases();
    void ModelsAreRegisteredAndOnlyForTheirClass();
};

void TPickAliasTest::ValidatesTheTypedAlias_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("okEnabled");
    // "<unchanged>" is a marker for leaving the edit alone. It has to differ from the empty
    // string, which stands for clearing the edit in a later row.
    QTest::newRow("unchanged") << "<unchanged>"
                               << "" << true;
    QTest::newRow("the current one in other case") << "SALES"
                                                   << "" << true;
    QTest::newRow("another alias in use, other case") << "Archive"
                                                      << "Alias already exists" << false;
    QTest::newRow("cleared") << ""
                             << "Alias is blank" << false;
    QTest::newRow("blanks only") << "   "
                                 << "Alias is blank" << false;
    QTest::newRow("a new one") << "staging"
                               << "" << true;
}

// The current database is "sales"; "main", "archive" and "sales" are in use.
void TPickAliasTest::ValidatesTheTypedAlias()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, okEnabled);
    auto context = std::make_shared<TPickAliasContext>();
    context->SetAliases({"main", "archive", "sales"});
    context->SetDefaultAlias("sales");
    // Goes with the first two data rows: keeping "sales" or typing "SALES" must leave OK enabled
    // although that alias is in the list.
    context->SetAcceptSameValue(true);
    TPickAlias pick;
    pick.SetAlias("sales");
    TAliasSeen seen;
    // The callback only records. A failing QCOMPARE returns from the function it stands in, so
    // here it would leave the lambda before the click that closes the dialog.
    OnNextModalWindow([&](QWidget *window) {
        seen.Name = window->objectName();
        seen.Title = window->windowTitle();
        auto *label = window->findChild<TQeltLabel *>("lblAlias");
        seen.Label = label ? label->Caption() : QString();
        auto *edit = window->findChild<TQeltEdit *>("edtAlias");
        seen.Opened = edit->Text();
        if (typed != "<unchanged>") {
            // The old text is deleted separately because typing an empty string sends no keys;
            // without this the "cleared" row would still hold "sales".
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
        }
        auto *memo = window->findChild<TQeltMemo *>("mmoValidator");
        seen.Message = memo->Text();
        seen.MessageShown = memo->isVisible();
        seen.OkEnabled = window->findChild<TQeltButton *>("btnOK")->isEnabled();
        // A click on a disabled button does nothing, so rows with a rejected alias leave through
        // Cancel; otherwise the dialog would stay open.
        QTest::mouseClick(window->findChild<TQeltButton *>(seen.OkEnabled ? "btnOK" : "btnCancel"), Qt::LeftButton);
    });
    const bool confirmed = ObjectEditorClass().EditObject(pick, context);
    QCOMPARE(seen.Name, QString("TPickAlias_Editor"));
    QCOMPARE(seen.Title, QString("Select Alias"));
    QCOMPARE(seen.Label, QString("Alias"));
    QCOMPARE(seen.Opened, QString("sales"));
    QCOMPARE(seen.Message, message);
    QCOMPARE(seen.MessageShown, !message.isEmpty());
    QCOMPARE(seen.OkEnabled, okEnabled);
    QCOMPARE(confirmed, okEnabled);
    // Typing "staging" or "SALES" stores exactly that text, case included. "Archive" ends in
    // Cancel and leaves "sales", and the marker row also expects "sales" because the marker was
    // never typed.
    QCOMPARE(pick.Alias(), okEnabled && typed != "<unchanged>" ? typed : QString("sales"));
}

void TPickAliasTest::SelectAttachedDatabaseOffersTheAliases_data()
{
    QTest::addColumn<QStringList>("aliases");
    QTest::newRow("none attached") << QStringList();
    QTest::newRow("two attached") << QStringList{"archive", "logs"};
}

void TPickAliasTest::SelectAttachedDatabaseOffersTheAliases()
{
    QFETCH(QStringList, aliases);
    auto context = std::make_shared<TSelectAttachedDatabaseContext>();
    context->SetAliases(aliases);
    TSelectAttachedDatabase select;
    QString title;
    QString label;
    QStringList offered;
    // Starts with the value the test rejects, so the check below can pass only if the callback
    // really read the button.
    bool okAtFirst = true;
    bool okAfterChoice = false;
    OnNextModalWindow([&](QWidget *window) {
        title = window->windowTitle();
        auto *labelControl = window->findChild<TQeltLabel *>("lblAlias");
        label = labelControl ? labelControl->Caption() : QString();
        auto *combo = window->findChild<TQeltComboBox *>("cbxAlias");
        auto *ok = window->findChild<TQeltButton *>("btnOK");
        okAtFirst = ok->isEnabled();
        // Items are read while the popup is open, so a list that is filled on opening is seen as
        // well.
        combo->showPopup();
        offered = combo->Items();
        combo->hidePopup();
        // Chooses the last alias: with "archive" and "logs" the index is 2 - 1 = 1, so "logs". An
        // empty list would give -1, hence the guard.
        if (!offered.isEmpty())
            combo->SetItemIndex(int(offered.size()) - 1);
        okAfterChoice = ok->isEnabled();
        QTest::mouseClick(okAfterChoice ? ok : window->findChild<TQeltButton *>("btnCancel"), Qt::LeftButton);
    });
    const bool confirmed = ObjectEditorClass().EditObject(select, context);
    QCOMPARE(title, QString("Select Attached Database"));
    QCOMPARE(label, QString("Alias"));
    QCOMPARE(offered, aliases);
    // The alias never changes without a choice, so OK stays disabled.
    QVERIFY(!okAtFirst);
    QCOMPARE(okAfterChoice, !aliases.isEmpty());
    QCOMPARE(confirmed, !aliases.isEmpty());
    QCOMPARE(select.Alias(), aliases.isEmpty() ? QString() : aliases.last());
}

void TPickAliasTest::ModelsAreRegisteredAndOnlyForTheirClass()
{
    // Meta-objects are compared by address, so the registry must return this very class and not
    // just one with the same name.
    QCOMPARE(FindViewModelClass(TPickAlias::staticMetaObject), &TPickAliasViewModel::staticMetaObject);
    QCOMPARE(FindViewModelClass(TSelectAttachedDatabase::staticMetaObject),
             &TSelectAttachedDatabaseViewModel::staticMetaObject);
    TPickAliasContext pickContext;
    TSelectAttachedDatabaseContext selectContext;
    // A context answers with a null model for a class it does not serve.
    QVERIFY(!pickContext.CreateViewModel(TSelectAttachedDatabase::staticMetaObject));
    QVERIFY(!selectContext.CreateViewModel(TPickAlias::staticMetaObject));
    std::unique_ptr<TObjectViewModel> select = selectContext.CreateViewModel(TSelectAttachedDatabase::staticMetaObject);
    QVERIFY(!select->ShowApplyButton());
    // The cast gives null both for an absent row and for a row of another class, so it is verified
    // before use.
    auto *row = qobject_cast<TPickListProperty *>(select->GetPropertyByName("Alias"));
    QVERIFY(row);
    QCOMPARE(row->EditorType(), TPickListProperty::TPickListEditorType::plDropDownList);
    QCOMPARE(row->GetValue("Label"), QString("Alias"));
    // The select context has no validation area, no errors and no defaults.
    TSelectAttachedDatabase object;
    object.SetAlias("x");
    // The list starts with an entry so that Validate has to clear it; with an empty list, a
    // Validate that did nothing would pass too.
    QStringList errors{"stale"};
    selectContext.Validate(&object, errors);
    QVERIFY(errors.isEmpty());
    QCOMPARE(selectContext.GetValidatorRows(), 0);
    selectContext.SetDefault(&object);
    QCOMPARE(object.Alias(), QString("x"));
}

QTEST_MAIN(TPickAliasTest)
#include "TPickAliasTest.moc"
