#pragma once

// Controls bound to a db::DataSource: they follow its dataset's current row and
// state and keep working when the dataset is closed, reopened or replaced. One class
// per header; here the factories that make them in the style of form.h.

#include "platform/ui/datasetmodel.h"
#include "platform/ui/dbedit.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dblookupcombobox.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/form.h"
#include "platform/ui/lengthlimit.h"

namespace ui {

DBGrid* dbGrid(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const Look& look = {});
DBNavigator* dbNavigator(QWidget* parent, const QString& name, const QRect& rect,
                         db::DataSource* source);
DBEdit* dbEdit(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const QString& field, const Look& look = {});
DBLookupComboBox* dbLookupComboBox(QWidget* parent, const QString& name, const QRect& rect,
                                   db::DataSource* source, const QString& dataField,
                                   db::DataSource* listSource, const QString& keyField,
                                   const QString& listField, const Look& look = {});

} // namespace ui
