// Window "Карта": the options of the district map page. "&OK" accepts them,
// "&Cancel" closes the window and no page is written.
//
// Objects: "?VALUES", "?SHOWTITLE", the group "?FONT" (":1" … ":3"),
// "?LEGEND", the group "?SCHEME" (":1" … ":7"), "?REGIONVALUE", "?OK", "?CANCEL".
#pragma once

#include "analysis/district_map.h"
#include "data/paths.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace tavir::ui {

class MapOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // The colour scheme options show the installation's legend samples of
    // their five classes.
    explicit MapOptionsDialog(const data::Installation& installation, QWidget* parent = nullptr);
    analysis::MapOptions options() const;

private:
    QCheckBox* values_;
    QCheckBox* title_;
    QButtonGroup* font_;
    QCheckBox* legend_;
    QButtonGroup* scheme_;
    QCheckBox* region_;
};

}  // namespace tavir::ui
