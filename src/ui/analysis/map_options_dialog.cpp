/*
 * Builds the map options window and reads the user's choices back as the core's map options. The
 * constructor names each control, checks the defaults (title, legend, font button 1 and scheme 1)
 * and gives every colour scheme option a picture strip of its class legends, read from the
 * installation's image folders. options() then copies the check states and the two groups' checked
 * button ids into one MapOptions value, so it is read after exec() returns.
 */
#include "ui/analysis/map_options_dialog.h"

#include "analysis/rank_table.h"
#include "ui/platform/qt_text.h"
#include "ui/platform/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavir::ui {

namespace {

// The legend samples of a scheme's classes side by side; a sample that is
// missing or unreadable leaves its place empty.
QPixmap schemeSamples(const data::Installation& installation, int scheme) {
    // Each class sample gets a 20×14 cell, so with five classes the strip is 100×14 pixels;
    // filling it transparent first lets an absent legend leave a see-through gap.
    const QSize sample(20, 14);
    QPixmap strip(sample.width() * analysis::kMaxRanges, sample.height());
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int k = 1; k <= analysis::kMaxRanges; ++k) {
        // The legend path is Images/<scheme>/<class>/legend.gif, so scheme 2, class 3 reads
        // Images/2/3/legend.gif.
        const QPixmap legend(toQString(
            installation.resolve("Images/" + std::to_string(scheme) + "/" + std::to_string(k) + "/legend.gif").string()));
        // Class k is drawn at x = 20·(k−1), so class 3 starts at 40 and keeps its place even when
        // class 2 is missing.
        if (!legend.isNull()) painter.drawPixmap(QRect(QPoint(sample.width() * (k - 1), 0), sample), legend);
    }
    return strip;
}

}  // namespace

MapOptionsDialog::MapOptionsDialog(const data::Installation& installation, QWidget* parent)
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
    // A checked default matters: checkedId() returns −1 when no button of a group is checked, and
    // options() passes the id on unchanged.
    font_->button(1)->setChecked(true);
    // Schemes 5 to 7 have no caption: each option shows its class colours.
    QGroupBox* scheme = optionBox(this, QString(), "?SCHEME", scheme_, {" 1", " 2", " 3", " 4", "", "", ""}, 1,
                                  Qt::Vertical);
    // Every scheme option gets its strip as an icon, captioned or not; the icon size is set to the
    // strip's own size so that the samples are not shrunk to the default icon size.
    for (int s = 1; s <= analysis::kMapSchemes; ++s) {
        const QPixmap samples = schemeSamples(installation, s);
        scheme_->button(s)->setIcon(QIcon(samples));
        scheme_->button(s)->setIconSize(samples.size());
    }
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

// The font and scheme fields carry the groups' button ids, the same ids that the constructor looks
// up with button(1) and button(s).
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
