// The logic of the connection-string editor: data link files (ODBC file DSNs here), the
// connection string's key=value pairs by ODBC's rules, and the editor's states from an input
// text to a result, without widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace Tallowin {

/// The folder of data link files: unixODBC's folder of file data sources.
QString GetDataLinkFolder();
/// Clears list and adds the name of every file (not folder) matching "*.dsn" in folder, in the
/// order the file system gives them; an empty folder means GetDataLinkFolder. Returns the count.
int GetDataLinkFiles(QStringList &list, const QString &folder = QString());

/// One key=value pair of a connection string.
struct TConnectionStringPair
{
    QString Key;
    QString Value;
    bool operator==(const TConnectionStringPair &other) const = default;
};
using TConnectionStringPairs = std::vector<TConnectionStringPair>;

/// The pairs by ODBC's rules: ";" between pairs, "{...}" braced values (in which ";" is plain
/// and "}}" is one "}"); keys trimmed, empty pairs skipped.
TConnectionStringPairs ParseConnectionString(const QString &connectionString);
/// "KEY=value;..." in pair order; the DRIVER value always braced, another value braced when it
/// holds ";", a brace or blanks at either end.
QString BuildConnectionString(const TConnectionStringPairs &pairs);

/// The editor's state: which source is used, the combo text (a data link file) and the edit text
/// (a connection string). Made from the input text; Result gives the text OK returns.
class TConnectionEditState
{
public:
    /// Steps 2 and 3 of the editor: "FILE NAME=" (exact case) picks the data link file (the bare
    /// name when it lies in dataLinkFolder, else the full path), anything else the connection
    /// string.
    TConnectionEditState(const QString &input, const QString &dataLinkFolder);

    bool UseDataLinkFile() const { return FUseDataLinkFile; }
    void SetUseDataLinkFile(bool value) { FUseDataLinkFile = value; }
    const QString &ComboText() const { return FComboText; }
    void SetComboText(const QString &value) { FComboText = value; }
    const QString &EditText() const { return FEditText; }
    void SetEditText(const QString &value) { FEditText = value; }
    const QString &DataLinkFolder() const { return FDataLinkFolder; }

    /// The combo box and Browse only with a data link file; the edit box and Build otherwise.
    bool ComboEnabled() const { return FUseDataLinkFile; }
    bool EditEnabled() const { return !FUseDataLinkFile; }

    /// Browse: the combo text becomes what prompt returns for it; Build: the same for the edit text.
    void Browse(const std::function<QString(const QString &)> &prompt) { FComboText = prompt(FComboText); }
    void Build(const std::function<QString(const QString &)> &prompt) { FEditText = prompt(FEditText); }

    /// What OK returns: the edit text, or for a data link file "" (no file), "FILE NAME=" + the
    /// text (a path) or "FILE NAME=" + the folder + "/" + the text (a bare name).
    QString Result() const;

private:
    QString FDataLinkFolder;
    bool FUseDataLinkFile = false;
    QString FComboText;
    QString FEditText;
};

/// Runs edit on connectionString; stores its result and answers true when the text changed.
bool EditConnectionString(QString &connectionString, const std::function<QString(const QString &)> &edit);

} // namespace Tallowin
