// The datasets import: TDataSet, TFields and TField of the data-access kit, bound by hand-written thunks, and
// EDatabaseError.
#pragma once

#include "platform/pascalscript/TPSImport_Classes.h"

#include <QHash>
#include <QPointer>

namespace Tallowin {

class TDataSet;
class TField;

/// A dataset as the script sees it. A dataset the script constructed is owned here; one the host handed over is
/// watched, so that a dataset gone is "The object has been freed.", never a dangling dataset.
class TPSDataSetObject : public TPSComponentObject
{
public:
    QPointer<TDataSet> DataSet;
    std::unique_ptr<TDataSet> Owned;

    TPSDataSetObject();
    ~TPSDataSetObject() override;
    /// The dataset; the freed-object error when it is gone.
    TDataSet &Get(TPSExec &exec) const;
};

/// A field of a dataset, valid while its dataset has it in its field list (closing a dataset frees its default
/// fields).
class TPSFieldObject : public TPSComponentObject
{
public:
    QPointer<TDataSet> DataSet;
    TField *Field = nullptr;

    bool IsValid() const;
    TField &Get(TPSExec &exec) const;
};

/// The field list of a dataset.
class TPSFieldsObject : public TPSObject
{
public:
    QPointer<TDataSet> DataSet;
};

/// Declares the dataset classes and hands out the handles of datasets and fields: one handle per dataset and per
/// field for a run, so that a loop over the rows makes no new objects.
class TPSImport_DB : public TPSPlugin
{
public:
    void CompileImport(TPSCompiler &compiler) override;
    /// Forgets the handles of the previous run.
    void ExecuteImport(TPSExec &exec) override;

    /// The handle of a dataset the host hands to the script (the host keeps it; the script cannot free it).
    qint64 DataSetHandle(TPSExec &exec, TDataSet *dataSet, const QString &className = QStringLiteral("TDataSet"));
    /// Hands a dataset to the script as its own (freed with the handle).
    qint64 AddDataSet(TPSExec &exec, std::unique_ptr<TDataSet> dataSet, const TPSClass *cls);
    qint64 FieldHandle(TPSExec &exec, TField *field);
    qint64 FieldsHandle(TPSExec &exec, TDataSet *dataSet);
    /// Frees the handles of fields the dataset no longer has (after it closed, say).
    void ForgetLostFields(TPSExec &exec, const TDataSet *dataSet);

private:
    QHash<const TDataSet *, qint64> FDataSets;
    QHash<const TDataSet *, qint64> FFieldLists;
    QHash<const TField *, qint64> FFields;
};

} // namespace Tallowin
