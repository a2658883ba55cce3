/*
 * Each factory creates a control, sets its name, place and appearance, and connects it to its data
 * source last, so its first fill meets a control already set up. The parent owns the result, as
 * usual in Qt. With a null parent, the caller does.
 */
#include "platform/ui/dbcontrols.h"

namespace ui {

DBGrid* dbGrid(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const Look& look) {
    auto* w = new DBGrid(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    applyLook(w, look);
    w->setTitleFont(qfont(look.font));
    // The font metrics are read after applyLook so that a font it sets counts: a font 15 pixels
    // high gives rows of 19.
    w->verticalHeader()->setDefaultSectionSize(w->fontMetrics().height() + 4);
    w->setDataSource(source);
    return w;
}

DBNavigator* dbNavigator(QWidget* parent, const QString& name, const QRect& rect,
                         db::DataSource* source) {
    auto* w = new DBNavigator(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    w->setDataSource(source);
    return w;
}

DBEdit* dbEdit(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const QString& field, const Look& look) {
    auto* w = new DBEdit(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    w->setPassword(look.password);
    applyLook(w, look);
    w->bind(source, field);
    return w;
}

DBLookupComboBox* dbLookupComboBox(QWidget* parent, const QString& name, const QRect& rect,
                                   db::DataSource* source, const QString& dataField,
                                   db::DataSource* listSource, const QString& keyField,
                                   const QString& listField, const Look& look) {
    auto* w = new DBLookupComboBox(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    applyLook(w, look);
    // The list is set before the data field is bound, so the choices are in place when the current
    // value is first looked up.
    w->setList(listSource, keyField, listField);
    w->bind(source, dataField);
    return w;
}

} // namespace ui
