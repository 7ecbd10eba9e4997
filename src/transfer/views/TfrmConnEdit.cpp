/*
 * Edits a connection string in two modal dialogs. TfrmConnEdit offers a data link file or a typed
 * string: its widgets hold the values, and State() rebuilds a TConnectionEditState from them
 * whenever the form must decide what is enabled or what the result is. Its Browse and Build
 * buttons call the two prompts given to the constructor. TfrmDataSourceBuilder takes a string
 * apart into a driver and key-value rows and joins them again in Result(). Cancelling either
 * dialog hands back the string it was opened with.
 */
#include "transfer/views/TfrmConnEdit.h"

#include "foundation/TServices.h"
#include "platform/odbc/OdbcInstaller.h"
#include "ui/IMessageDialog.h"
#include "ui/IOpenDialog.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

// The keys the builder offers besides those of the string.
const QStringList OfferedKeys = {QStringLiteral("Servername"), QStringLiteral("Port"), QStringLiteral("Database"),
                                 QStringLiteral("Username"), QStringLiteral("PWD")};

// The driver has its own combo box, so this test keeps it out of the grid both when a string is
// loaded and when the result is built. Case is ignored, so "Driver" matches too.
bool IsDriverKey(const QString &key)
{
    return key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0;
}

// The form's centre on its owner's, or on the main form's while it has none.
void CentreOnOwner(QWidget *form)
{
    // The parent may be a nested control, hence its window(). With neither a parent nor a main
    // form, the position is left alone.
    QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : UxGuide().GetMainForm();
    if (!owner)
        return;
    const QRect frame = form->frameGeometry();
    // move() places the frame's top left corner, so half the frame is subtracted: an owner centred
    // at (500, 400) and a 300 by 200 frame give (350, 300).
    form->move(owner->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// "OK" (default, modal result OK) and "Cancel" (cancel, modal result Cancel), right-aligned.
QHBoxLayout *MakeOkCancelRow(QWidget *form, IUxGuide &guide, TQeltButton *&ok, TQeltButton *&cancel)
{
    ok = new TQeltButton(form);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->SetCaption(QStringLiteral("OK"));
    ok->SetDefault(true);
    ok->SetModalResult(static_cast<int>(TModalResult::mrOk));
    cancel = new TQeltButton(form);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->SetCaption(QStringLiteral("Cancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(static_cast<int>(TModalResult::mrCancel));
    for (TQeltButton *button : {ok, cancel})
        button->setFixedSize(guide.GetCommandButtonWidth(), guide.GetCommandButtonHeight());
    // The row has no parent yet; the caller must add it to a layout, which then takes ownership.
    auto *row = new QHBoxLayout;
    row->setSpacing(guide.GetSpacingBetweenButtonsHorz());
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QVBoxLayout *MakeFormColumn(QWidget *form, IUxGuide &guide)
{
    // Passing the form to the constructor installs the layout on it, so this is called once per
    // form.
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert(),
                               guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert());
    column->setSpacing(guide.GetSpacingUnrelatedControlsVert());
    return column;
}

} // namespace

QString PromptDataLinkFile(QWidget *parent, const QString &fileName)
{
    // The parameter gives the function the (parent, text) form in which TfrmConnEdit calls its
    // prompts.
    Q_UNUSED(parent);
    const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
    dialog->SetFilter(QStringLiteral("Data link files (*.dsn)|*.dsn"));
    dialog->SetDefaultExt(QStringLiteral("dsn"));
    dialog->SetOptions(TOpenOption::ofFileMustExist | TOpenOption::ofHideReadOnly | TOpenOption::ofEnableSizing);
    if (!fileName.isEmpty()) {
        // The dialog starts in the folder of the current file: "/home/u/db.dsn" opens "/home/u".
        dialog->SetInitialDir(QFileInfo(fileName).absolutePath());
        dialog->SetFileName(fileName);
    }
    // Cancelling returns the name passed in, so the caller can store the answer without checking
    // for a cancel.
    return dialog->Execute() ? dialog->GetFileName() : fileName;
}

QString PromptDataSource(QWidget *parent, const QString &connectionString)
{
    // The builder lives until the function returns, so its widgets can still be read for Result()
    // after the modal loop has ended.
    TfrmDataSourceBuilder builder(connectionString, parent);
    return builder.ShowModal() == static_cast<int>(TModalResult::mrOk) ? builder.Result() : connectionString;
}

// The data link folder is fetched once, so the list of files and each later state refer to the
// same folder.
TfrmConnEdit::TfrmConnEdit(QWidget *parent, TConnectionPrompt browse, TConnectionPrompt build)
    : TViewForm(parent), FBrowse(std::move(browse)), FBuild(std::move(build)), FDataLinkFolder(GetDataLinkFolder())
{
    setObjectName(QStringLiteral("frmConnEdit"));
    setWindowTitle(QStringLiteral("Connection string"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (parent)
        setFont(parent->font());
    IUxGuide &guide = UxGuide();

    FSourceGroup = new QGroupBox(QStringLiteral("Source of connection"), this);
    FSourceGroup->setObjectName(QStringLiteral("gbSource"));
    FDataLinkRadio = new QRadioButton(QStringLiteral("Use data link file"), FSourceGroup);
    FDataLinkRadio->setObjectName(QStringLiteral("rbDataLinkFile"));
    FDataLinkCombo = new QComboBox(FSourceGroup);
    FDataLinkCombo->setObjectName(QStringLiteral("cbDataLinkFile"));
    FDataLinkCombo->setEditable(true);
    // Pressing Enter in the combo must not add the typed text to the list of files found in the
    // folder.
    FDataLinkCombo->setInsertPolicy(QComboBox::NoInsert);
    FDataLinkCombo->setFixedHeight(guide.GetTextBoxHeight());
    QStringList files;
    GetDataLinkFiles(files, FDataLinkFolder);
    FDataLinkCombo->addItems(files);
    // Filling an empty combo box selects its first item; without the reset the form would show a
    // file nobody chose.
    FDataLinkCombo->setCurrentIndex(-1);
    FBrowseButton = new TQeltButton(FSourceGroup);
    FBrowseButton->setObjectName(QStringLiteral("btnBrowse"));
    FBrowseButton->SetCaption(QStringLiteral("Browse..."));
    FConnectionStringRadio = new QRadioButton(QStringLiteral("Use connection string"), FSourceGroup);
    FConnectionStringRadio->setObjectName(QStringLiteral("rbConnectionString"));
    // One button is checked from the start, so the first UpdateControls has a definite choice to
    // work from.
    FConnectionStringRadio->setChecked(true);
    FConnectionStringEdit = new TQeltEdit(FSourceGroup);
    FConnectionStringEdit->setObjectName(QStringLiteral("edConnectionString"));
    FConnectionStringEdit->setFixedHeight(guide.GetTextBoxHeight());
    FBuildButton = new TQeltButton(FSourceGroup);
    FBuildButton->setObjectName(QStringLiteral("btnBuild"));
    FBuildButton->SetCaption(QStringLiteral("Build..."));
    // Both side buttons as wide as the wider one wants, centred on the text box height.
    const int sideWidth = std::max(FBrowseButton->sizeHint().width(), FBuildButton->sizeHint().width());
    for (TQeltButton *button : {FBrowseButton, FBuildButton})
        button->setFixedSize(sideWidth, std::min(guide.GetCommandButtonHeight(), guide.GetTextBoxHeight()));

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(guide.GetSpacingRelatedControlsHorz());
    fileRow->addWidget(FDataLinkCombo, 1);
    fileRow->addWidget(FBrowseButton, 0, Qt::AlignVCenter);
    auto *stringRow = new QHBoxLayout;
    stringRow->setSpacing(guide.GetSpacingRelatedControlsHorz());
    stringRow->addWidget(FConnectionStringEdit, 1);
    stringRow->addWidget(FBuildButton, 0, Qt::AlignVCenter);
    auto *source = new QVBoxLayout(FSourceGroup);
    source->setContentsMargins(
        guide.GetSpacingFromLeftEdgeOfGroupBoxHorz(), guide.GetSpacingFirstControlInGroupBoxVert(),
        guide.GetSpacingFromLeftEdgeOfGroupBoxHorz(), guide.GetSpacingLastControlInGroupBoxVert());
    source->setSpacing(guide.GetSpacingRelatedControlsVert());
    source->addWidget(FDataLinkRadio);
    source->addLayout(fileRow);
    // The layout already puts the related spacing between the two halves, so adding the difference
    // brings the gap to exactly the unrelated spacing.
    source->addSpacing(guide.GetSpacingUnrelatedControlsVert() - guide.GetSpacingRelatedControlsVert());
    source->addWidget(FConnectionStringRadio);
    source->addLayout(stringRow);

    QVBoxLayout *column = MakeFormColumn(this, guide);
    column->addWidget(FSourceGroup);
    column->addStretch(1);
    column->addLayout(MakeOkCancelRow(this, guide, FOkButton, FCancelButton));

    const int width = 85 * guide.GetHorzBaseUnits();
    setMinimumWidth(width);
    // The height is 15 base units or what the layout asks for, whichever is larger.
    resize(width, std::max(15 * guide.GetVertBaseUnits(), sizeHint().height()));

    // clicked is emitted for the user's clicks and not for setChecked(), so code that checks a
    // button itself, as Load does, has to call UpdateControls afterwards.
    connect(FDataLinkRadio, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    connect(FConnectionStringRadio, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    FBrowseButton->SetOnClick(TNotifyEvent(this, "BrowseClick", [this](QObject *) { BrowseClick(); }));
    FBuildButton->SetOnClick(TNotifyEvent(this, "BuildClick", [this](QObject *) { BuildClick(); }));
    // Comes last because it reads and changes widgets created all through the constructor.
    UpdateControls();
}

QString TfrmConnEdit::Edit(const QString &connectionString)
{
    // The contents are loaded before the form is centred and shown, so the user doesn't see it
    // change.
    Load(connectionString);
    CentreOnOwner(this);
    return ShowModal() == static_cast<int>(TModalResult::mrOk) ? Result() : connectionString;
}

void TfrmConnEdit::Load(const QString &connectionString)
{
    // The state object decides from the string which half it belongs to and what text each half
    // shows; the widgets just take over its answers.
    const TConnectionEditState state(connectionString, FDataLinkFolder);
    FDataLinkCombo->setEditText(state.ComboText());
    FConnectionStringEdit->SetText(state.EditText());
    (state.UseDataLinkFile() ? FDataLinkRadio : FConnectionStringRadio)->setChecked(true);
    UpdateControls();
}

TConnectionEditState TfrmConnEdit::State() const
{
    // Starts from an empty string and overwrites all three values from the widgets. As no state is
    // kept between calls, there is no second copy to hold in step with the form.
    TConnectionEditState state(QString(), FDataLinkFolder);
    state.SetUseDataLinkFile(FDataLinkRadio->isChecked());
    state.SetComboText(FDataLinkCombo->currentText());
    state.SetEditText(FConnectionStringEdit->Text());
    return state;
}

QString TfrmConnEdit::Result() const
{
    return State().Result();
}

void TfrmConnEdit::UpdateControls()
{
    // Exactly one half gets the focus. Enabling comes first because a disabled widget can't take
    // it.
    const TConnectionEditState state = State();
    FDataLinkCombo->setEnabled(state.ComboEnabled());
    FBrowseButton->setEnabled(state.ComboEnabled());
    FConnectionStringEdit->setEnabled(state.EditEnabled());
    FBuildButton->setEnabled(state.EditEnabled());
    if (state.ComboEnabled())
        FDataLinkCombo->setFocus();
    else
        FConnectionStringEdit->setFocus();
}

void TfrmConnEdit::BrowseClick()
{
    TConnectionEditState state = State();
    // The state object runs the prompt and takes in its answer; the form passes itself as parent
    // for the prompt's window. Just the combo's text is written back, since browsing concerns that
    // half.
    state.Browse([this](const QString &text) { return FBrowse(this, text); });
    FDataLinkCombo->setEditText(state.ComboText());
}

void TfrmConnEdit::BuildClick()
{
    TConnectionEditState state = State();
    // The counterpart of BrowseClick for the other half: the prompt gets this form as parent, and
    // the result goes to the connection string edit.
    state.Build([this](const QString &text) { return FBuild(this, text); });
    FConnectionStringEdit->SetText(state.EditText());
}

bool EditConnectionString(QString &connectionString)
{
    // The second argument selects the overload that takes an editing function, so this is no
    // recursion. A new form is built for each edit and destroyed when the lambda returns.
    return EditConnectionString(connectionString, [](const QString &text) {
        TfrmConnEdit form(UxGuide().GetMainForm());
        return form.Edit(text);
    });
}

TfrmDataSourceBuilder::TfrmDataSourceBuilder(const QString &connectionString, QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("frmDataSourceBuilder"));
    setWindowTitle(QStringLiteral("Build connection string"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    IUxGuide &guide = UxGuide();

    auto *driverLabel = new QLabel(QStringLiteral("&Driver:"), this);
    FDriverCombo = new QComboBox(this);
    FDriverCombo->setObjectName(QStringLiteral("cbDriver"));
    // Editable, so a string naming a driver that isn't installed on this machine can still be
    // shown and kept.
    FDriverCombo->setEditable(true);
    FDriverCombo->setInsertPolicy(QComboBox::NoInsert);
    FDriverCombo->addItems(OdbcDriverNames());
    // Undoes the automatic selection of the first driver; otherwise a string without a DRIVER key
    // would gain one in Result().
    FDriverCombo->setCurrentIndex(-1);
    driverLabel->setBuddy(FDriverCombo);
    auto *driverRow = new QHBoxLayout;
    driverRow->setSpacing(guide.GetSpacingTextLabelHorz());
    driverRow->addWidget(driverLabel);
    driverRow->addWidget(FDriverCombo, 1);

    FPairsGrid = new QTableWidget(0, 2, this);
    FPairsGrid->setObjectName(QStringLiteral("grdPairs"));
    FPairsGrid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    FPairsGrid->horizontalHeader()->setStretchLastSection(true);
    FPairsGrid->verticalHeader()->hide();
    FPairsGrid->setMinimumHeight(guide.GetDefaultGridHeight());
    FAddButton = new TQeltButton(this);
    FAddButton->setObjectName(QStringLiteral("btnAdd"));
    FAddButton->SetCaption(QStringLiteral("Add"));
    FAddButton->setFixedSize(guide.GetCommandButtonWidth(), guide.GetCommandButtonHeight());
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(FAddButton);
    addRow->addStretch(1);

    QStringList keys;
    // Pairs other than the driver keep their order and spelling as grid rows. Should DRIVER occur
    // more than once, the last value stays in the combo.
    for (const TConnectionStringPair &pair : ParseConnectionString(connectionString)) {
        if (IsDriverKey(pair.Key)) {
            FDriverCombo->setEditText(pair.Value);
            continue;
        }
        AddRow(pair.Key, pair.Value);
        keys.append(pair.Key.toLower());
    }
    // Adds an empty row for each usual key the string lacks. With "SERVERNAME=h" the grid shows
    // that row, then Port, Database, Username and PWD; the lower-case comparison prevents a second
    // Servername.
    for (const QString &key : OfferedKeys) {
        if (!keys.contains(key.toLower()))
            AddRow(key, QString());
    }

    QVBoxLayout *column = MakeFormColumn(this, guide);
    // Replaces the wider spacing set by MakeFormColumn, as these rows belong together; the buttons
    // get the wider gap through addSpacing below.
    column->setSpacing(guide.GetSpacingRelatedControlsVert());
    column->addLayout(driverRow);
    column->addWidget(FPairsGrid, 1);
    column->addLayout(addRow);
    column->addSpacing(guide.GetSpacingUnrelatedControlsVert() - guide.GetSpacingRelatedControlsVert());
    column->addLayout(MakeOkCancelRow(this, guide, FOkButton, FCancelButton));
    setMinimumWidth(60 * guide.GetHorzBaseUnits());
    resize(60 * guide.GetHorzBaseUnits(), std::max(20 * guide.GetVertBaseUnits(), sizeHint().height()));
    FAddButton->SetOnClick(TNotifyEvent(this, "AddClick", [this](QObject *) { AddClick(); }));
}

void TfrmDataSourceBuilder::AddRow(const QString &key, const QString &value)
{
    // The row count before the insertion is the index of the new last row. The table takes
    // ownership of the items.
    const int row = FPairsGrid->rowCount();
    FPairsGrid->insertRow(row);
    FPairsGrid->setItem(row, 0, new QTableWidgetItem(key));
    FPairsGrid->setItem(row, 1, new QTableWidgetItem(value));
}

void TfrmDataSourceBuilder::AddClick()
{
    AddRow(QString(), QString());
    const int row = FPairsGrid->rowCount() - 1;
    FPairsGrid->setCurrentCell(row, 0);
    // Opens the key cell for typing at once. A row left without a key or a value doesn't reach the
    // result.
    FPairsGrid->editItem(FPairsGrid->item(row, 0));
}

QString TfrmDataSourceBuilder::Result() const
{
    TConnectionStringPairs pairs;
    // The driver is written first and under the spelling DRIVER, whatever its place and case in
    // the original string.
    const QString driver = FDriverCombo->currentText().trimmed();
    if (!driver.isEmpty())
        pairs.push_back({QStringLiteral("DRIVER"), driver});
    for (int row = 0; row < FPairsGrid->rowCount(); ++row) {
        // A cell that has no item gives a null pointer, which is read as empty text.
        const QTableWidgetItem *key = FPairsGrid->item(row, 0);
        const QTableWidgetItem *value = FPairsGrid->item(row, 1);
        const QString keyText = key ? key->text().trimmed() : QString();
        const QString valueText = value ? value->text() : QString();
        // Offered keys left blank drop out here, and so do keys that came with an empty value. A
        // DRIVER typed into the grid is ignored in favour of the combo. Keys are trimmed but
        // values aren't, so spaces in a password survive.
        if (!keyText.isEmpty() && !valueText.isEmpty() && !IsDriverKey(keyText))
            pairs.push_back({keyText, valueText});
    }
    return BuildConnectionString(pairs);
}

} // namespace Tallowin
