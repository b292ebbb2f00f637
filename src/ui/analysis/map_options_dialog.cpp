#include "ui/analysis/map_options_dialog.h"

#include "ui/platform/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavir::ui {

MapOptionsDialog::MapOptionsDialog(QWidget* parent)
    : QDialog(parent),
      values_(new QCheckBox("таблица со значениями", this)),
      title_(new QCheckBox("название показателя", this)),
      font_(new QButtonGroup(this)),
      legend_(new QCheckBox("Легенда", this)),
      scheme_(new QButtonGroup(this)),
      region_(new QCheckBox("Показатель по области", this)) {
    setObjectName("MapOptions");
    setWindowTitle("Карта");
    values_->setObjectName("?VALUES");
    title_->setObjectName("?SHOWTITLE");
    title_->setChecked(true);
    legend_->setObjectName("?LEGEND");
    legend_->setChecked(true);
    region_->setObjectName("?REGIONVALUE");

    QGroupBox* font = optionBox(this, "шрифт", "?FONT", font_, {"мелкий", "средний", "крупный"}, 1, Qt::Horizontal);
    font_->button(1)->setChecked(true);
    // Schemes 5 to 7 have no caption: their legend samples show them.
    QGroupBox* scheme = optionBox(this, QString(), "?SCHEME", scheme_, {" 1", " 2", " 3", " 4", "", "", ""}, 1,
                                  Qt::Horizontal);
    scheme_->button(1)->setChecked(true);

    QPushButton* ok = namedButton(this, "?OK", "&OK");
    ok->setDefault(true);
    QPushButton* cancel = namedButton(this, "?CANCEL", "&Cancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(values_);
    layout->addWidget(title_);
    layout->addWidget(font);
    layout->addWidget(legend_);
    layout->addWidget(scheme);
    layout->addWidget(region_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

analysis::MapOptions MapOptionsDialog::options() const {
    analysis::MapOptions o;
    o.valuesTable = values_->isChecked();
    o.title = title_->isChecked();
    o.font = font_->checkedId();
    o.legend = legend_->isChecked();
    o.scheme = scheme_->checkedId();
    o.regionValue = region_->isChecked();
    return o;
}

}  // namespace tavir::ui
