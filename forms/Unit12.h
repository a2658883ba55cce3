#pragma once

#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/form.h"

// The overdue loans report: never shown, it carries the report's datasets and layout.
// The admin panel's report panel runs the marking pass and the print step on them.
class TForm12 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);

    db::Query* rapor;
    db::Query* Query1;
    db::Query* sorgusonuc;
    report::Report* QuickRep1;
    db::DataSource* DataSource1;

    // The printed page, band by band, as it is designed.
    static report::Layout duzen();
    // The report's own statement, as it is designed (two blanks before "from").
    static QString sorgu();
};

extern TForm12* Form12;
