#pragma once

#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/form.h"

// The monthly top readers report: never shown, it carries the report's dataset and
// layout. The admin panel's report panel runs it.
class TForm13 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);

    db::Query* cokcul;
    report::Report* QuickRep1;
    db::DataSource* DataSource1;

    static report::Layout duzen();
};

extern TForm13* Form13;
