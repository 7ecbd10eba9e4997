// Helpers of the tests that build widget object editors: the fake services they need, a model
// without dialog buttons, the editor built over a source, and the error a misused editor raises.
#pragma once

#include "foundation/ECustomException.h"
#include "objecteditor/IObjectEditorContext.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectViewModel.h"
#include "objecteditor/views/TVclHelper.h"
#include "support/views/TFakeViewServices.h"

#include <QApplication>
#include <QSize>
#include <QWidget>

#include <memory>

namespace Tallowin::Test {

/// The layout metrics, stored properties and placements every built editor asks for.
inline void UseObjectEditorTestServices()
{
    UseUxGuide(std::make_shared<TFakeUxGuide>(8, 13));
    UsePersistedProperties(std::make_shared<TFakePersistedProperties>());
    UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
}

/// A model embedded in a page: no OK, Cancel or Apply buttons.
inline std::unique_ptr<TObjectViewModel> MakeEmbeddedModel()
{
    auto model = std::make_unique<TObjectViewModel>();
    model->SetShowOkButton(false);
    model->SetShowCancelButton(false);
    model->SetShowApplyButton(false);
    return model;
}

/// Builds the editor of sourceClass into panel, gives it the source and shows the panel at size.
inline TVclHelper *BuildObjectEditor(QWidget &panel, const QMetaObject &sourceClass,
                                     const std::shared_ptr<IObjectEditorContext> &context, QObject *source,
                                     const QSize &size)
{
    auto *helper = static_cast<TVclHelper *>(ObjectEditorClass().MakeObjectView(sourceClass, &panel, context));
    helper->SetSource(source);
    panel.resize(size);
    panel.show();
    QApplication::processEvents();
    return helper;
}

/// The message of the error editor raises when it builds row into container; empty when none.
inline QString AddPropertyEditorError(const TPropertyEditor &editor, const QMetaObject &sourceClass, TProperty &row,
                                      QObject *container)
{
    QWidget panel;
    auto *helper = new TVclHelper(&panel);
    try {
        editor.AddPropertyEditor(sourceClass, row.Name(), *helper, container, row);
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return QString();
}

} // namespace Tallowin::Test
