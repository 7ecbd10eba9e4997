// The JSON export's option dialog: its model, the file-name context, and the dialog on the
// object editor as a user meets it, the file chosen through the "..." button.
#include "objecteditor/TFileNameProperty.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "transfer/views/ExportFileNameProp.h"
#include "transfer/views/TJsonExportOptionsViewModel.h"
#include "transfer/views/TextTransferTestSupport.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;
using TJsonValues = TJsonExportOptions::TJsonExportValues;

namespace {

// Has a Qt property, but none called FileName, so that the context can be tried on an object it
// has nothing to check on.
class TNoFileName : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    QString Title() const { return QString(); }
    void SetTitle(const QString &) {}
};

// Keeps the order of the model's rows, so a comparison also catches a moved or an additional row.
// The static_cast is unchecked and relies on every item being a TProperty.
QStringList RowNames(const TObjectViewModel &model)
{
    QStringList names;
    for (int i = 0; i < model.Properties().Count(); ++i)
        names.append(static_cast<TProperty *>(model.Properties().Items(i))->Name());
    return names;
}

} // namespace

class ExportOptionsDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
        RegisterVclObjectEditor();
        RegisterJsonExportOptionsViewModel();
    }
    // Runs before every test and every data row, so a stored folder or a chosen file from one case
    // does not reach the next.
    void init() { FServices = std::make_unique<TTextDialogServices>(); }
    void cleanup() { FServices.reset(); }

    void TheContextRequiresAFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("empty") << "" << QStringList{"A file name is required"};
        QTest::newRow("given") << "out.json" << QStringList();
        // A single space passes: the name is not trimmed before it is judged.
        QTest::newRow("blank is a name") << " " << QStringList();
    }
    void TheContextRequiresAFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, errors);
        const std::shared_ptr<IObjectEditorContext> context = CreateExportFileNameContext();
        QVERIFY(context->GetAcceptSameValue());
        QCOMPARE(context->GetValidatorRows(), 0);
        TJsonExportOptions options;
        options.SetFileName(fileName);
        // The old entry shows that Validate replaces the list rather than adding to it. With a
        // file name given, the expected result is an empty list.
        QStringList found{QStringLiteral("stale")};
        context->Validate(&options, found);
        QCOMPARE(found, errors);
        TNoFileName other;
        // In the "empty" row the list still holds the error of the first call, so this call must
        // clear it for an object without the property.
        context->Validate(&other, found);
        QCOMPARE(found, QStringList());
    }

    void TheModelListsTheFileTheSourceAndTheChoices()
    {
        // Stored before the model is constructed, which is expected to offer it as the dialog's
        // initial folder.
        FServices->Settings->SetValues(QStringLiteral("LastJSONFileFolder"), QStringLiteral("/data/json"));
        // The view model is looked up by the meta-object of the options class, which works through
        // the registration in initTestCase.
        QCOMPARE(FindViewModelClass(TJsonExportOptions::staticMetaObject),
                 &TJsonExportOptionsViewModel::staticMetaObject);
        TJsonExportOptionsViewModel model;
        QCOMPARE(model.Title(), QStringLiteral("JSON export options"));
        QVERIFY(!model.ShowApplyButton());
        QVERIFY(model.ShowOkButton() && model.ShowCancelButton());
        QCOMPARE(RowNames(model), (QStringList{"FileName", "Source", "JsonValues", "IncludeBlobs", "Indented"}));
        auto *file = qobject_cast<TFileNameProperty *>(model.GetPropertyByName(QStringLiteral("FileName")));
        QVERIFY(file);
        QCOMPARE(file->GetValue(QStringLiteral("Label")), QStringLiteral("File Name"));
        QCOMPARE(file->Title, QStringLiteral("Export To JSON"));
        QCOMPARE(file->DefaultExt, QStringLiteral(".json"));
        QCOMPARE(file->Filter, QStringLiteral("JSON files (*.json)|*.json|All files (*.*)|*.*"));
        QCOMPARE(file->InitialDir, QStringLiteral("/data/json"));
        QVERIFY(file->IsSaveDialog);
        QVERIFY(file->Options.testFlag(TOpenOption::ofOverwritePrompt));
        TProperty *source = model.GetPropertyByName(QStringLiteral("Source"));
        QCOMPARE(source->GetValue(QStringLiteral("Label")), QStringLiteral("Source"));
        QCOMPARE(source->GetValue(QStringLiteral("ReadOnly")), QStringLiteral("True"));
        auto *values = qobject_cast<TPickListProperty *>(model.GetPropertyByName(QStringLiteral("JsonValues")));
        QVERIFY(values);
        QCOMPARE(values->GetValue(QStringLiteral("Label")), QStringLiteral("JSON values"));
        QCOMPARE(values->EditorType(), TPickListProperty::TPickListEditorType::plRadioGroup);
        // The two lists belong together by index: "As JSON-escaped strings" is shown for jevText,
        // the pair the dialog test relies on.
        QCOMPARE(values->Items(), (QStringList{"jevEmbedded", "jevText"}));
        QCOMPARE(values->DisplayValues(), (QStringList{"Embedded in the file", "As JSON-escaped strings"}));
        QCOMPARE(model.GetPropertyByName(QStringLiteral("IncludeBlobs"))->GetValue(QStringLiteral("Label")),
                 QStringLiteral("Include BLOB columns"));
        QCOMPARE(model.GetPropertyByName(QStringLiteral("Indented"))->GetValue(QStringLiteral("Label")),
                 QStringLiteral("Format JSON"));
    }

    // The services are new for each test, so the folder stored by the test before is gone and
    // InitialDir stays empty.
    void WithoutAStoredFolderTheDialogStartsNowhere()
    {
        TJsonExportOptionsViewModel model;
        auto *file = qobject_cast<TFileNameProperty *>(model.GetPropertyByName(QStringLiteral("FileName")));
        QCOMPARE(file->InitialDir, QString());
    }

    void TheDialogTakesAChosenFileAndTheSecondChoice()
    {
        FServices->Dialog->Chosen = QStringLiteral("/data/json/orders.json");
        TJsonExportOptions options;
        options.SetSource(QStringLiteral("orders"));
        bool okAtFirst = true;
        bool okAfterChoice = false;
        QString title;
        QString source;
        bool sourceReadOnly = false;
        // Has to be set up before EditObject, which does not return until the dialog is closed.
        // The lambda only records what it sees, and the checks follow after the dialog: a failing
        // QVERIFY in here would merely leave the lambda and keep the dialog open. The captured
        // locals outlive the call.
        OnNextModalWindow([&](QWidget *window) {
            title = window->windowTitle();
            auto *ok = window->findChild<TQeltButton *>(QStringLiteral("btnOK"));
            okAtFirst = ok->isEnabled();
            auto *sourceEdit = window->findChild<TQeltEdit *>(QStringLiteral("edtSource"));
            source = sourceEdit->Text();
            sourceReadOnly = sourceEdit->isReadOnly();
            QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("btnFileName")), Qt::LeftButton);
            // The radio buttons are told apart by their caption, so this text must stay equal to
            // the display value of jevText.
            for (QRadioButton *radio : window->findChildren<QRadioButton *>()) {
                if (radio->text() == QLatin1String("As JSON-escaped strings"))
                    ClickIndicator(radio);
            }
            okAfterChoice = ok->isEnabled();
            // A click on a disabled button does nothing and the modal loop would never end. Cancel
            // closes the dialog in that case, and the checks below then report the failure.
            QTest::mouseClick(okAfterChoice ? ok : window->findChild<TQeltButton *>(QStringLiteral("btnCancel")),
                              Qt::LeftButton);
        });
        QVERIFY(ObjectEditorClass().EditObject(options, CreateExportFileNameContext()));
        QCOMPARE(title, QStringLiteral("JSON export options"));
        QVERIFY(!okAtFirst);
        QVERIFY(okAfterChoice);
        QCOMPARE(source, QStringLiteral("orders"));
        QVERIFY(sourceReadOnly);
        const TFakeOpenDialog &dialog = *FServices->Dialog;
        QCOMPARE(dialog.Title, QStringLiteral("Export To JSON"));
        QCOMPARE(dialog.DefaultExt, QStringLiteral(".json"));
        QVERIFY(dialog.IsSaveDialog);
        QVERIFY(dialog.Options.testFlag(TOpenOption::ofOverwritePrompt));
        QCOMPARE(options.FileName(), QStringLiteral("/data/json/orders.json"));
        QCOMPARE(options.JsonValues(), TJsonValues::jevText);
        // The test never touches these two, so they must still have their initial true after OK.
        QVERIFY(options.IncludeBlobs() && options.Indented());
    }

    void CancelLeavesTheOptionsAsTheyWere()
    {
        FServices->Dialog->Chosen = QStringLiteral("/data/json/other.json");
        TJsonExportOptions options;
        options.SetFileName(QStringLiteral("/data/json/orders.json"));
        OnNextModalWindow([](QWidget *window) {
            QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("btnFileName")), Qt::LeftButton);
            QTest::mouseClick(window->findChild<TQeltButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        QVERIFY(!ObjectEditorClass().EditObject(options, CreateExportFileNameContext()));
        QCOMPARE(options.FileName(), QStringLiteral("/data/json/orders.json"));
        // The file dialog got the current name, which proves that the "..." button was really
        // pressed. Without this check the test would also pass if no other file had ever been
        // chosen.
        QCOMPARE(FServices->Dialog->GivenFileName, QStringLiteral("/data/json/orders.json"));
    }

    // Nothing is edited here, yet OK must be enabled and EditObject must return true. That is the
    // same-value acceptance which TheContextRequiresAFileName checks on the context itself.
    void OkWithUnchangedValuesIsAccepted()
    {
        TJsonExportOptions options;
        options.SetFileName(QStringLiteral("/data/json/orders.json"));
        bool okEnabled = false;
        OnNextModalWindow([&okEnabled](QWidget *window) {
            auto *ok = window->findChild<TQeltButton *>(QStringLiteral("btnOK"));
            okEnabled = ok->isEnabled();
            // Falls back to Cancel for the same reason as above: the dialog has to close even when
            // OK is disabled.
            QTest::mouseClick(okEnabled ? ok : window->findChild<TQeltButton *>(QStringLiteral("btnCancel")),
                              Qt::LeftButton);
        });
        QVERIFY(ObjectEditorClass().EditObject(options, CreateExportFileNameContext()));
        QVERIFY(okEnabled);
    }

private:
    std::unique_ptr<TTextDialogServices> FServices;
};

// The dialog consists of widgets, so the test needs the QApplication this macro creates.
QTEST_MAIN(ExportOptionsDialogTest)

#include "ExportOptionsDialogTest.moc"
