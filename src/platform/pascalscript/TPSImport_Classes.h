// The classes import: TPersistent, TComponent with its owner and components, the string lists, and the
// exception classes EConvertError and EAbort.
#pragma once

#include "platform/pascalscript/TPSScriptDebugger.h"

#include <QStringList>

namespace Tallowin {

/// A TComponent or descendant: its name, tag, owner and the components it owns (and frees when it is freed).
class TPSComponentObject : public TPSObject
{
public:
    QString Name;
    qint64 Tag = 0;
    /// Handle of the owner (0 for none) and of the owned components, in the order they were added.
    qint64 Owner = 0;
    std::vector<qint64> Components;

    /// Makes the component owned by owner (a live TPSComponentObject handle, or 0).
    void SetOwner(TPSExec &exec, qint64 self, qint64 owner);
    void Freeing(TPSExec &exec, qint64 self) override;
};

enum class TPSDuplicates { Ignore, Accept, Error };

/// A TStrings or TStringList.
class TPSStringsObject : public TPSObject
{
public:
    QStringList Items;
    bool Sorted = false;
    TPSDuplicates Duplicates = TPSDuplicates::Ignore;
    bool CaseSensitive = false;
    QChar Delimiter = u',';
    QChar QuoteChar = u'"';
    int UpdateCount = 0;

    int Compare(const QString &a, const QString &b) const;
    /// Binary search of a sorted list: true when found, index the first match or where s belongs.
    bool Find(const QString &s, int &index) const;
    int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    void Sort();
    /// Joined by the delimiter; an item is quoted with doubled quote characters when it holds a blank, a control
    /// character, the delimiter or the quote character.
    QString DelimitedText() const;
    /// Split at the delimiter and at blanks outside quotes; quoted items keep their blanks. Like SetText, false
    /// when a sorted list refused a duplicate (see Settle).
    bool SetDelimitedText(const QString &text);
    /// Each item followed by CR LF.
    QString Text() const;
    /// Split at CR LF, LF or CR; a last line break makes no empty item.
    bool SetText(const QString &text);
    /// What a sorted list does with a text it read: puts it in order and applies Duplicates (the first of equal
    /// items stays); false when Duplicates is dupError and the text held a duplicate.
    bool Settle();
};

/// The import unit of TObject's descendants for everyday work: lists of strings, components, the usual
/// exceptions. TObject and Exception come with the run time.
class TPSImport_Classes : public TPSPlugin
{
public:
    void CompileImport(TPSCompiler &compiler) override;
};

} // namespace Tallowin
