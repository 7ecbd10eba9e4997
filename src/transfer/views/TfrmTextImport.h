// The dialog that imports a delimited text file into a new or an existing table of a database.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/views/TViewForm.h"

#include <QChar>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QRadioButton;

namespace Tallowin {

class IAsync;
class TDelimiterGroup;
class TDLTable;
class TEncodingGroup;
class TQeltButton;
class TQeltComboBox;
class TQeltEdit;
class TQeltMemo;
class TQeltToggleSwitch;

/// "Import Text File (CSV, TSV)". The opener sets Database, TextDataPath and TextFileName, shows
/// the dialog modally and reads TextDataPath and TextFileName back. A chosen file is analysed
/// (encoding, delimiter, header row, decimal separator, a table of its name); Start imports it
/// in one transaction under "PRAGMA synchronous = NORMAL;" with the change notifications of the
/// database suspended, and reads "Cancel" meanwhile. A failed or cancelled import is rolled back
/// whole; "PRAGMA synchronous = FULL;" runs after every attempt. Owns the target table; not the
/// connection. Main thread.
///
/// States: idle -> importing (Start) -> idle (completed, failed or cancelled). While importing
/// the dialog refuses to close and only Start (as Cancel) and the delimiter's "Other" stay usable.
class TfrmTextImport : public TViewForm
{
    Q_OBJECT
public:
    explicit TfrmTextImport(QWidget *parent = nullptr);
    ~TfrmTextImport() override;

    TDLSQLiteDatabase *Database() const { return FDatabase; }
    void SetDatabase(TDLSQLiteDatabase *value);
    const QString &TextDataPath() const { return FTextDataPath; }
    void SetTextDataPath(const QString &value) { FTextDataPath = value; }
    QString TextFileName() const;
    void SetTextFileName(const QString &value);
    /// After an import, the table that received the rows; empty otherwise.
    const QString &ImportedTable() const { return FImportedTable; }
    bool Importing() const { return FImporting; }
    /// The decimal separator the analysis found (character 0 before one).
    QChar DecimalSeparator() const { return FDecimalSeparator; }

    /// Reads the database's tables again (connecting it when needed) and repeats the table match.
    void RefreshTables();
    /// Guesses the encoding, delimiter, header row and decimal separator of the file and proposes
    /// a table; nothing for a name that is no existing file.
    void AnalyseFile();
    /// The 100 ms live state.
    void UpdateControls();
    /// "...": the open dialog of text files.
    Q_INVOKABLE void BrowseClick();
    /// Start, or while importing the question whether to cancel.
    Q_INVOKABLE void StartClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void LoadTableList();
    QString ProposedTableName() const;
    void MatchTable();
    void ChooseNewTable(bool newTable);
    void FileNameChanged();
    void Import();
    bool CanStart() const;

    QPointer<TDLSQLiteDatabase> FDatabase;
    std::unique_ptr<TDLTable> FTable;
    QString FTextDataPath;
    QString FImportedTable;
    QStringList FTables;
    QChar FDecimalSeparator;
    bool FImporting = false;
    bool FCanceled = false;

    TQeltEdit *FFileNameEdit = nullptr;
    TQeltButton *FBrowseButton = nullptr;
    std::unique_ptr<TEncodingGroup> FEncoding;
    std::unique_ptr<TDelimiterGroup> FDelimiter;
    QRadioButton *FNewTable = nullptr;
    TQeltEdit *FTableNameEdit = nullptr;
    QRadioButton *FExistingTable = nullptr;
    TQeltComboBox *FTableList = nullptr;
    TQeltToggleSwitch *FDeleteExisting = nullptr;
    TQeltToggleSwitch *FFieldNames = nullptr;
    TQeltToggleSwitch *FAutoDetect = nullptr;
    TQeltMemo *FLog = nullptr;
    TQeltButton *FStartButton = nullptr;
    TQeltButton *FCloseButton = nullptr;
    // The repeating live state; released with the dialog.
    std::shared_ptr<IAsync> FAsync;
};

} // namespace Tallowin
