// The connection-string editor's dialogs: a data link file or a connection string, and the
// builder of a connection string from the installed ODBC drivers and key=value pairs.
#pragma once

#include "transfer/ADOConnectionEditor.h"
#include "ui/views/TViewForm.h"

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QTableWidget;

namespace Tallowin {

class TQeltButton;
class TQeltEdit;

/// What Browse and Build ask: the text of the combo box or of the edit box in, the new text out.
using TConnectionPrompt = std::function<QString(QWidget *parent, const QString &text)>;

/// The file dialog service's open dialog for "*.dsn" files, starting in the folder of fileName
/// when it is not empty. The chosen file, or fileName on cancel.
QString PromptDataLinkFile(QWidget *parent, const QString &fileName);
/// The connection-string builder on connectionString: the built text on OK, else the input.
/// Failures leave the text unchanged.
QString PromptDataSource(QWidget *parent, const QString &connectionString);

/// "Connection string": a data link file (an ODBC file DSN) or a connection string. Edit runs it
/// modally; Load and Result are the two halves of Edit around the modal run. Main thread.
class TfrmConnEdit : public TViewForm
{
    Q_OBJECT
public:
    explicit TfrmConnEdit(QWidget *parent = nullptr, TConnectionPrompt browse = PromptDataLinkFile,
                          TConnectionPrompt build = PromptDataSource);

    /// The dialog on connectionString; the result on OK, else the input.
    QString Edit(const QString &connectionString);
    /// Shows connectionString in the controls (steps 2 to 4 of Edit).
    void Load(const QString &connectionString);
    /// What OK returns for the controls' present state.
    QString Result() const;

    Q_INVOKABLE void BrowseClick();
    Q_INVOKABLE void BuildClick();

    QGroupBox *SourceGroup() const { return FSourceGroup; }
    QRadioButton *DataLinkRadio() const { return FDataLinkRadio; }
    QRadioButton *ConnectionStringRadio() const { return FConnectionStringRadio; }
    QComboBox *DataLinkCombo() const { return FDataLinkCombo; }
    TQeltEdit *ConnectionStringEdit() const { return FConnectionStringEdit; }
    TQeltButton *BrowseButton() const { return FBrowseButton; }
    TQeltButton *BuildButton() const { return FBuildButton; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }

private:
    void UpdateControls();
    TConnectionEditState State() const;

    TConnectionPrompt FBrowse;
    TConnectionPrompt FBuild;
    QString FDataLinkFolder;
    QGroupBox *FSourceGroup = nullptr;
    QRadioButton *FDataLinkRadio = nullptr;
    QComboBox *FDataLinkCombo = nullptr;
    TQeltButton *FBrowseButton = nullptr;
    QRadioButton *FConnectionStringRadio = nullptr;
    TQeltEdit *FConnectionStringEdit = nullptr;
    TQeltButton *FBuildButton = nullptr;
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
};

/// Runs the editor on connectionString; stores its result and answers true when the text changed.
bool EditConnectionString(QString &connectionString);

/// The builder: the installed drivers and the pairs of the string as editable rows, with the
/// usual keys offered. Result builds "DRIVER={name};KEY=value;..." from them, leaving out rows
/// without a key or a value. Main thread.
class TfrmDataSourceBuilder : public TViewForm
{
    Q_OBJECT
public:
    explicit TfrmDataSourceBuilder(const QString &connectionString, QWidget *parent = nullptr);

    QString Result() const;
    /// Adds an empty row and starts editing its key.
    Q_INVOKABLE void AddClick();

    QComboBox *DriverCombo() const { return FDriverCombo; }
    QTableWidget *PairsGrid() const { return FPairsGrid; }
    TQeltButton *AddButton() const { return FAddButton; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }

private:
    void AddRow(const QString &key, const QString &value);

    QComboBox *FDriverCombo = nullptr;
    QTableWidget *FPairsGrid = nullptr;
    TQeltButton *FAddButton = nullptr;
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
};

} // namespace Tallowin
