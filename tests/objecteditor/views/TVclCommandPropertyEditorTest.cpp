/*
 * Checks the property row that pairs a command button with a read-only text, mostly by building it
 * in a panel over a small folder object. The context supplies the row's attributes and its
 * command, Build connects the folder as the source, and a click runs the command on the helper's
 * buffer. The folder's file count is changed directly, with no notification, so the text can
 * follow only if the editor reads the property again. The first and last tests use the editor
 * object without a panel, to check which rows it accepts and how it fails.
 */
#include "objecteditor/views/TVclCommandPropertyEditor.h"

#include "foundation/ECustomException.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TCommandProperty.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/views/SimplePropertyEditors.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "support/TestPropertyMacro.h"
#include "support/views/ObjectEditorTestSupport.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QApplication>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A folder summary whose text only a command changes (its setter ignores what the editor writes).
class TFolder : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Summary READ Summary WRITE SetSummary)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    // Q_INVOKABLE lets code that holds only the meta-object create a TFolder through it.
    Q_INVOKABLE explicit TFolder(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    // Computed from Files at each read and stored nowhere, so a new count shows up at the next
    // read: 3 gives "3 files".
    QString Summary() const { return QStringLiteral("%1 files").arg(Files); }
    // Keeps the property writable for the meta-object while the count stays as it is.
    void SetSummary(const QString &) {}
    TALLOWIN_TEST_PROPERTY(QString, Name)

    int Files = 3;

private:
    QString FName;
};

/// The Summary row as a command row (or, with Command off, as a plain text row).
class TFolderContext : public TObjectEditorContext
{
public:
    // Reads Attributes and Execute at the moment of the call, so a test must set them before it
    // builds the editor. The class argument is ignored.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &) override
    {
        std::unique_ptr<TObjectViewModel> model = MakeEmbeddedModel();
        if (Command) {
            auto *row = model->Add<TCommandProperty>(QStringLiteral("Summary"), Attributes);
            row->SetOnExecute(Execute);
        }
        // A second row of a different kind; the invalid cast test passes it to the command editor.
        model->Add<TStringProperty>(QStringLiteral("Name"), QStringLiteral("Label=Name"));
        return model;
    }

    bool Command = true;
    QString Attributes = QStringLiteral("Label=Files,ButtonCaption=Clear");
    // Tests that want a button with no command behind it leave this unassigned.
    TNotifyEvent Execute;
};

} // namespace

// The command row as a user meets it: the button, the read-only text beside it, and a click.
class TVclCommandPropertyEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        UseObjectEditorTestServices();
        RegisterVclObjectEditor();
    }

    void IsRegisteredAfterTheRadioGroup()
    {
        const QList<const QMetaObject *> editors = RegisteredPropertyEditors();
        const qsizetype radio = editors.indexOf(&TVclRadioPropertyEditor::staticMetaObject);
        // Must come before the next check: if the radio editor were not registered, indexOf would
        // give -1 and radio + 1 would point at the first editor.
        QVERIFY(radio >= 0);
        // value() returns null past the end of the list, so a radio editor in last place fails the
        // comparison instead of reading out of range.
        QCOMPARE(editors.value(radio + 1), &TVclCommandPropertyEditor::staticMetaObject);
        TVclCommandPropertyEditor editor;
        TCommandProperty command;
        TStringProperty text;
        // The same property goes into both calls below, so the differing answers can come only
        // from the class of the row.
        const QMetaProperty info =
            TFolder::staticMetaObject.property(TFolder::staticMetaObject.indexOfProperty("Summary"));
        QVERIFY(editor.HandlesProperty(info, command));
        QVERIFY(!editor.HandlesProperty(info, text));
        QCOMPARE(editor.GetHeightUnits(command), 1);
        QVERIFY(!editor.RequiresSeparators());
    }

    void ShowsTheButtonAndTheTextBesideIt_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("caption");
        QTest::newRow("captioned") << "Label=Files,ButtonCaption=Clear"
                                   << "Clear";
        // With no ButtonCaption attribute the button falls back to three dots.
        QTest::newRow("no caption") << "Label=Files"
                                    << "...";
    }
    void ShowsTheButtonAndTheTextBesideIt()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, caption);
        auto context = std::make_shared<TFolderContext>();
        context->Attributes = attributes;
        TFolder folder;
        QWidget panel;
        Build(panel, context, &folder);
        auto *button = panel.findChild<TQeltButton *>(QStringLiteral("btnSummary"));
        auto *edit = panel.findChild<TQeltEdit *>(QStringLiteral("edtSummary"));
        QVERIFY(button);
        QVERIFY(edit);
        QCOMPARE(button->Caption(), caption);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->Text(), QStringLiteral("3 files"));
        IUxGuide &guide = UxGuide();
        QCOMPARE(button->width(), guide.GetCommandButtonWidth());
        // The button at the row's right edge, the edit filling the rest up to the smallest gap.
        const QWidget *row = button->parentWidget();
        // Geometry is relative to the parent, so the positions below can be compared only if both
        // controls sit in the same row.
        QCOMPARE(edit->parentWidget(), row);
        QCOMPARE(button->geometry().right(), row->contentsRect().right());
        // QRect::right() is the last pixel inside, hence the + 1. An edit at x 0 with width 100
        // has right() 99, so a button at x 104 leaves a gap of 104 - 100 = 4.
        QCOMPARE(button->x() - (edit->geometry().right() + 1), guide.GetSpacingSmallestSpaceBetweenControlsHorz());
        // Both centred in the row.
        QCOMPARE(edit->height(), guide.GetTextBoxHeight());
        // Integer division rounds an odd remainder down: a 21 pixel edit in a 24 pixel row starts
        // at 1.
        QCOMPARE(edit->y(), (row->height() - edit->height()) / 2);
        QCOMPARE(button->y(), edit->y());
    }

    void AClickRunsTheCommandWithTheBufferAndShowsTheNewValue()
    {
        auto context = std::make_shared<TFolderContext>();
        QObject *sender = nullptr;
        TFolder folder;
        // The command has to be in the context before Build, which creates the row from it. The
        // handler notes the object it was given and changes the count on that same object.
        context->Execute = TNotifyEvent(&folder, "Clear", [&sender](QObject *buffer) {
            sender = buffer;
            qobject_cast<TFolder *>(buffer)->Files = 0;
        });
        QWidget panel;
        TVclHelper *helper = Build(panel, context, &folder);
        auto *button = panel.findChild<TQeltButton *>(QStringLiteral("btnSummary"));
        auto *edit = panel.findChild<TQeltEdit *>(QStringLiteral("edtSummary"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The command receives the object being edited, not the button or the row.
        QCOMPARE(sender, helper->Buffer());
        // The buffer announced nothing, yet the edit reads it again.
        QCOMPARE(edit->Text(), QStringLiteral("0 files"));
    }

    void AClickWithoutACommandOnlyShowsTheValueAgain()
    {
        auto context = std::make_shared<TFolderContext>();
        TFolder folder;
        QWidget panel;
        TVclHelper *helper = Build(panel, context, &folder);
        // Changes the count unannounced, so only the click can bring "7 files" into the edit. This
        // shows that the refresh does not depend on a command being assigned.
        qobject_cast<TFolder *>(helper->Buffer())->Files = 7;
        QTest::mouseClick(panel.findChild<TQeltButton *>(QStringLiteral("btnSummary")), Qt::LeftButton);
        QCOMPARE(panel.findChild<TQeltEdit *>(QStringLiteral("edtSummary"))->Text(), QStringLiteral("7 files"));
    }

    void ANewSourceReplacesTheShownValue()
    {
        auto context = std::make_shared<TFolderContext>();
        TFolder first;
        TFolder second;
        second.Files = 12;
        QWidget panel;
        TVclHelper *helper = Build(panel, context, &first);
        auto *edit = panel.findChild<TQeltEdit *>(QStringLiteral("edtSummary"));
        // The source is switched after the row was built with "3 files"; the existing edit must
        // take over the new text without a rebuild.
        helper->SetSource(&second);
        QCOMPARE(edit->Text(), QStringLiteral("12 files"));
    }

    void ARowOfAnotherKindIsAnInvalidCast()
    {
        TVclCommandPropertyEditor editor;
        TFolderContext context;
        std::unique_ptr<TObjectViewModel> model = context.CreateViewModel(TFolder::staticMetaObject);
        QWidget row;
        // The name row is no TCommandProperty, so adding it must fail with the cast error text.
        QCOMPARE(AddPropertyEditorError(editor, TFolder::staticMetaObject,
                                        *model->GetPropertyByName(QStringLiteral("Name")), &row),
                 QStringLiteral("Invalid class typecast"));
        // A plain QObject is not a widget, so it cannot hold the row's controls. The row itself is
        // of the right kind here, which leaves the parent as the only cause of the error.
        QObject notWindowed;
        const QString error = AddPropertyEditorError(
            editor, TFolder::staticMetaObject, *model->GetPropertyByName(QStringLiteral("Summary")), &notWindowed);
        // Only the start is compared, so the rest of the assertion text may vary.
        QVERIFY2(error.startsWith(QLatin1String("Assertion failure")), qPrintable(error));
    }

private:
    // Returns the helper because tests need its buffer or want to change its source. Callers
    // declare the panel after the context and the folder, so it is destroyed first and its
    // controls do not outlive the source.
    TVclHelper *Build(QWidget &panel, const std::shared_ptr<TFolderContext> &context, TFolder *source)
    {
        return BuildObjectEditor(panel, TFolder::staticMetaObject, context, source, QSize(500, 300));
    }
};

QTEST_MAIN(TVclCommandPropertyEditorTest)
#include "TVclCommandPropertyEditorTest.moc"
