/*
 * Checks the row that lists syntax colour schemes and the dialog in which they are modified. The
 * Modify button opens the dialog through a replaceable function, RunSchemeEditor, so a test can
 * play the user and decide between OK and Cancel without a modal loop. Accepted edits come back
 * through the setter of TSchemes, which counts the real changes. The last test uses the dialog
 * alone and follows an edit from its controls to the scheme and on to the preview. The replaced
 * function is shared by all tests, so cleanup puts the normal one back after each.
 */
#include "objecteditor/views/TVclHighlighterListPropertyEditor.h"

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/views/TColorBox.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "support/views/TFakeViewServices.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TSynKitHighlighters.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TQeltButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Settings with colour schemes, as the Options dialog edits them.
class TSchemes : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TQeltSyntaxHighlighterList *Highlighters READ Highlighters WRITE SetHighlighters)
public:
    // Fills the list with the default schemes, whose number, order and colours the tests below
    // rely on.
    Q_INVOKABLE explicit TSchemes(QObject *parent = nullptr) : TNotifyPropertyChanged(parent)
    {
        ResetDefaultHighlighters(*FHighlighters);
    }

    TQeltSyntaxHighlighterList *Highlighters() const { return FHighlighters.get(); }
    // Copies the contents and leaves the passed list with its owner. Null, the own list and an
    // equal list are ignored, so neither the counter nor the notification reacts to a write that
    // changes nothing. Null is tested first because SameAs needs an object.
    void SetHighlighters(TQeltSyntaxHighlighterList *value)
    {
        if (!value || value == FHighlighters.get() || FHighlighters->SameAs(*value))
            return;
        // Assigns into the existing list instead of replacing it, so a pointer obtained earlier
        // from Highlighters() still refers to the current list.
        FHighlighters->Assign(*value);
        ++Writes;
        NotifyPropertyChanged(QStringLiteral("Highlighters"));
    }

    int Writes = 0;

private:
    std::unique_ptr<TQeltSyntaxHighlighterList> FHighlighters = std::make_unique<TQeltSyntaxHighlighterList>();
};

class TSchemesContext : public TObjectEditorContext
{
public:
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        auto model = std::make_unique<TObjectViewModel>();
        model->SetShowOkButton(false);
        model->SetShowCancelButton(false);
        model->SetShowApplyButton(false);
        // Attributes is appended as it stands, so a value must bring its own comma:
        // ",ReadOnly=True" gives "Label=Syntax colors,ReadOnly=True".
        model->Add<TProperty>("Highlighters", "Label=Syntax colors" + Attributes);
        return model;
    }

    QString Attributes;
};

// Searches the children at any depth and ends the program with the name if there is no match, so
// callers use the result without a null check.
template <class T> T *Find(QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

// Scintilla packs a colour with red in the lowest byte and blue in the third. 0xFFFF00 thus gives
// red 0, green 255 and blue 255, which is cyan.
QColor StyleFore(const QsciScintilla &editor, int style)
{
    const long bgr = editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, ulong(style));
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

class TVclHighlighterListPropertyEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
        UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        RegisterVclObjectEditor();
    }

    // Qt Test calls this after every test and data row, also after a failed one. The OK and Cancel
    // test installs a lambda that refers to its own locals, and that lambda must not remain once
    // they are gone.
    void cleanup()
    {
        THighlighterListPropertyHelper::RunSchemeEditor() = [](THighlighterSchemeEditor &editor) {
            return editor.exec() == QDialog::Accepted;
        };
    }

    void ShowsTheSchemesWithAModifyButton_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<bool>("modify");
        // The value counts and not just the presence of the attribute: "True" in either case hides
        // the button, while "False" keeps it.
        QTest::newRow("editable") << "" << true;
        QTest::newRow("read-only") << ",ReadOnly=True" << false;
        QTest::newRow("read-only in other case") << ",ReadOnly=true" << false;
        QTest::newRow("not read-only") << ",ReadOnly=False" << true;
    }

    void ShowsTheSchemesWithAModifyButton()
    {
        QFETCH(QString, attributes);
        QFETCH(bool, modify);
        auto context = std::make_shared<TSchemesContext>();
        context->Attributes = attributes;
        QWidget panel;
        TSchemes source;
        Build(panel, context, &source);
        auto *button = Find<TQeltButton>(&panel, "btnModify");
        // isVisible() is true only when the parents are shown too, so this relies on Build having
        // shown the panel.
        QCOMPARE(button->isVisible(), modify);
        QCOMPARE(button->Caption(), QStringLiteral("Modify"));
        QCOMPARE(button->width(), UxGuide().GetCommandButtonWidth());
        QCOMPARE(button->parentWidget()->height(), UxGuide().GetCommandButtonHeight());
        auto *schemes = Find<QListWidget>(&panel, "lstSchemesHighlighters");
        QCOMPARE(schemes->count(), 8);
        QCOMPARE(schemes->item(1)->text(), QStringLiteral("SQL Dark"));
        // The row is as tall as ten text boxes plus one vertical gap.
        QCOMPARE(Find<QWidget>(&panel, "rowHighlighters")->height(),
                 10 * UxGuide().GetTextBoxHeight() + UxGuide().GetSpacingRelatedControlsVert());
    }

    void OkWritesTheEditedSchemesAndCancelDropsThem_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void OkWritesTheEditedSchemesAndCancelDropsThem()
    {
        QFETCH(bool, accept);
        QWidget panel;
        TSchemes source;
        Build(panel, std::make_shared<TSchemesContext>(), &source);
        auto *schemes = Find<QListWidget>(&panel, "lstSchemesHighlighters");
        // Rows count from 0, so this is the fourth scheme. The dialog must open on the scheme
        // selected in the list, which the name recorded below confirms.
        schemes->setCurrentRow(3);
        QString shown;
        // Stands in for the modal run; the returned value plays OK or Cancel. The edits are made
        // in both cases, so the Cancel row proves that they are dropped and not merely absent.
        THighlighterListPropertyHelper::RunSchemeEditor() = [&](THighlighterSchemeEditor &editor) {
            shown = HighlighterDisplayName(*editor.CurrentScheme());
            // The user makes the dark JSON keys red and bold.
            if (!editor.SelectAttribute(QStringLiteral("Key")))
                return false;
            Find<TColorBox>(&editor, "cbForeground")->SetSelected(TColor(0x0000FF));
            Find<QCheckBox>(&editor, "chkBold")->setChecked(true);
            return accept;
        };
        Find<TQeltButton>(&panel, "btnModify")->click();
        QCOMPARE(shown, QStringLiteral("JSON Dark"));
        // Looked up after the click, so the checks see the scheme the source holds now. The cast
        // gives null if it is absent or of another class.
        const auto *json = qobject_cast<TSynJSONSyn *>(source.Highlighters()->Find(QStringLiteral("JSON Dark")));
        QVERIFY(json);
        // After Cancel the key colour is still the default 0xFFFF00.
        QCOMPARE(json->KeyAttri()->Foreground(), accept ? TColor(0x0000FF) : TColor(0xFFFF00));
        QCOMPARE(json->KeyAttri()->Style().testFlag(TFont::TFontStyle::fsBold), accept);
        // Colour and bold were both changed, yet they arrive as a single write.
        QCOMPARE(source.Writes, accept ? 1 : 0);
        QCOMPARE(source.Highlighters()->Count(), 8);
    }

    void TheEditorPreviewsTheSchemeLive()
    {
        TQeltSyntaxHighlighterList list;
        ResetDefaultHighlighters(list);
        THighlighterSchemeEditor editor(list);
        editor.show();
        QCOMPARE(Find<QComboBox>(&editor, "cbScheme")->count(), 8);
        // Scheme names are found regardless of case. An unknown name returns false and leaves the
        // current scheme selected, as the checks that follow still see SQL Dark.
        QVERIFY(editor.SelectScheme(QStringLiteral("sql dark")));
        QVERIFY(!editor.SelectScheme(QStringLiteral("Cobol")));
        QsciScintilla *preview = editor.Preview();
        QVERIFY(preview->text().contains(QStringLiteral("SELECT")));
        QCOMPARE(preview->paper(), QColor(Qt::black));
        // The unchecked cast relies on SQL Dark having just been selected.
        auto *sql = static_cast<TQeltSynSQLiteSyn *>(editor.CurrentScheme());
        const int keyStyle = 8; // the keyword attribute's index, and so its style
        // Ties the fixed number to the attribute: if the order of the attributes changed, this
        // would fail before a wrong style is read.
        QCOMPARE(sql->Attributes()[size_t(keyStyle)], sql->KeyAttri());
        QCOMPARE(StyleFore(*preview, keyStyle), QColor(0, 0xFF, 0xFF));
        QVERIFY(editor.SelectAttribute(QStringLiteral("Reserved Word")));
        QCOMPARE(Find<TColorBox>(&editor, "cbForeground")->Selected(), TColor(0xFFFF00));
        QVERIFY(Find<QCheckBox>(&editor, "chkBold")->isChecked());
        // No OK is needed: the new colour must reach the scheme and the preview at once.
        Find<TColorBox>(&editor, "cbForeground")->SetSelected(TColor(0x00FF00));
        QCOMPARE(sql->KeyAttri()->Foreground(), TColor(0x00FF00));
        QCOMPARE(StyleFore(*preview, keyStyle), QColor(0, 0xFF, 0));

        // A scheme of QScintilla's own lexers previews the same way.
        QVERIFY(editor.SelectScheme(QStringLiteral("Lua")));
        QCOMPARE(preview->paper(), QColor(Qt::white));
        QVERIFY(preview->text().startsWith(QStringLiteral("-- Counts")));
        QVERIFY(editor.SelectAttribute(QStringLiteral("Comment")));
        QVERIFY(Find<QCheckBox>(&editor, "chkItalic")->isChecked());
        // The check box has to work in both directions: it showed the comment's italic, and
        // clearing it must remove that flag from the scheme.
        Find<QCheckBox>(&editor, "chkItalic")->setChecked(false);
        QVERIFY(!static_cast<TSynLuaSyn *>(editor.CurrentScheme())
                     ->CommentAttri()
                     ->Style()
                     .testFlag(TFont::TFontStyle::fsItalic));
        // The dialog edits the schemes of the list it was given, not copies: the list still
        // returns the very object that was changed above, even after the switch to Lua.
        QCOMPARE(list.Find(QStringLiteral("SQL Dark")), sql);
    }

private:
    // The events are processed so that showing and layout have taken effect before a test reads
    // sizes or visibility.
    void Build(QWidget &panel, const std::shared_ptr<TSchemesContext> &context, TSchemes *source)
    {
        TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(TSchemes::staticMetaObject, &panel, context);
        helper->SetSource(source);
        panel.resize(600, 500);
        panel.show();
        QApplication::processEvents();
    }
};

QTEST_MAIN(TVclHighlighterListPropertyEditorTest)
#include "TVclHighlighterListPropertyEditorTest.moc"
