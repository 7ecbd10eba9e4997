/*
 * Hands SetFieldClass one factory for each field type listed here, each returning a newly
 * allocated field that its caller owns. Make serves classes built without arguments, MakeTyped a
 * class that has to be told which type it stands for.
 */
#include "datasets/DLFieldClasses.h"

#include "datasets/TDLBlobField.h"
#include "datasets/TDLDateTimeField.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLStringField.h"
#include "platform/dataaccess/TDataSet.h"

#include <mutex>

namespace Tallowin {

namespace {

template <class T> TFieldFactory Make()
{
    return [] { return std::unique_ptr<TField>(new T()); };
}

template <class T> TFieldFactory MakeTyped(TFieldType dataType)
{
    // dataType is captured by value, so the factory stays valid after the loop variable it came
    // from is gone.
    return [dataType] { return std::unique_ptr<TField>(new T(dataType)); };
}

} // namespace

void RegisterDLFieldClasses()
{
    static std::once_flag once;
    // Later calls do nothing, and a concurrent caller waits until the first has finished.
    std::call_once(once, [] {
        using FT = TFieldType;
        SetFieldClass(FT::ftString, Make<TDLStringField>());
        SetFieldClass(FT::ftWideString, Make<TDLWideStringField>());
        SetFieldClass(FT::ftDate, Make<TDLDateField>());
        SetFieldClass(FT::ftTime, Make<TDLTimeField>());
        SetFieldClass(FT::ftDateTime, Make<TDLDateTimeField>());
        SetFieldClass(FT::ftFloat, Make<TDLFloatField>());
        SetFieldClass(FT::ftCurrency, Make<TDLCurrencyField>());
        for (FT type : {FT::ftBlob, FT::ftFmtMemo, FT::ftParadoxOle, FT::ftDBaseOle, FT::ftTypedBinary, FT::ftOraBlob})
            SetFieldClass(type, MakeTyped<TDLBlobField>(type));
        SetFieldClass(FT::ftGraphic, Make<TDLGraphicField>());
        SetFieldClass(FT::ftMemo, Make<TDLMemoField>());
        SetFieldClass(FT::ftWideMemo, Make<TDLWideMemoField>());
        SetFieldClass(FT::ftOraClob, Make<TDLWideMemoField>());
    });
}

} // namespace Tallowin
