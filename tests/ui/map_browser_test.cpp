// The district map page as a user sees it: written for the demo
// installation, rendered by headless Chromium, and the screenshot checked:
// each drawn district shows its class's legend colour at its centre, and
// the district pictures lie on one another at one position.
//
// The screenshot stays in the build folder as map_page.png for review.
#include "../app/demo_installation.h"
#include "analysis/district_map.h"
#include "window_test_support.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifndef TAVIR_CLI_PATH
#define TAVIR_CLI_PATH ""
#endif

using namespace tavir;

namespace {

constexpr int kViewWidth = 1000, kViewHeight = 1600;
// The page puts the pictures at left 15px, top 30px, 90% of a block that is
// 90% of the view wide.
constexpr double kLeft = 15, kTop = 30, kShownWidth = kViewWidth * 0.9 * 0.9;

QString browser() {
    for (const char* name : {"chromium-headless-shell", "chromium", "chromium-browser", "google-chrome"}) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return path;
    }
    return {};
}

// A point well inside the district's area in picture coordinates: among the
// points whose whole neighbourhood is district and free of the names
// overlay, the one nearest the area's centre.
std::optional<QPoint> inside(const QImage& layer, const QImage& names) {
    double sx = 0, sy = 0, count = 0;
    auto isDistrict = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < layer.width() && y < layer.height() && qAlpha(layer.pixel(x, y)) == 255 &&
               qGray(layer.pixel(x, y)) != 90;  // the grey border line
    };
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            if (!isDistrict(x, y)) continue;
            sx += x;
            sy += y;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    const QPointF centre(sx / count, sy / count);
    std::optional<QPoint> best;
    double bestDistance = 1e18;
    const int r = 6;
    for (int y = r; y < layer.height() - r; ++y) {
        for (int x = r; x < layer.width() - r; ++x) {
            const double d = std::hypot(x - centre.x(), y - centre.y());
            if (d >= bestDistance || !isDistrict(x, y)) continue;
            bool clear = true;
            for (int dy = -r; dy <= r && clear; ++dy) {
                for (int dx = -r; dx <= r && clear; ++dx) {
                    clear = isDistrict(x + dx, y + dy) && qAlpha(names.pixel(x + dx, y + dy)) == 0;
                }
            }
            if (!clear) continue;
            best = QPoint(x, y);
            bestDistance = d;
        }
    }
    return best;
}

bool nearColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

}  // namespace

class MapBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void districtsShowInTheirClassColours() {
        const QString chromium = browser();
        if (chromium.isEmpty()) QSKIP("no Chromium: scripts/install-deps.sh installs chromium-headless-shell");
        fixture::workInScratchFolder();
        auto dir = fixture::demoInstallation(TAVIR_BUILD_DIR, TAVIR_CLI_PATH);
        if (!dir) QSKIP("tavir-cli demo is not available");
        // A page of its own beside the demo's pictures: the window tests write
        // theirs into the demo folder, perhaps at the same time.
        QTemporaryDir own;
        QVERIFY(own.isValid());
        const std::filesystem::path folder = own.path().toStdString();
        std::error_code ec;
        std::filesystem::create_directory_symlink(*dir / "Images", folder / "Images", ec);
        QVERIFY2(!ec, ec.message().c_str());
        const data::Installation installation(folder);

        // Five ranges of width 2; one district in each of three classes and
        // a city in a fourth.
        analysis::MapInput input;
        for (int i = 0; i < 10; ++i) input.bounds[size_t(i)] = platform::Decimal::fromDouble((i + 1) / 2 * 2.0);
        input.rangeCount = 5;
        input.title = "Заболеваемость по районам";
        const std::vector<std::pair<int, int>> districtClass{{7, 1}, {14, 3}, {21, 5}, {101, 4}};
        for (const auto& [district, cls] : districtClass) {
            input.rows.push_back({district, platform::Decimal::fromDouble(cls * 2 - 1), cls});
        }
        input.regionValue = platform::Decimal::fromDouble(5);
        analysis::MapOptions options;
        options.regionValue = true;
        std::filesystem::path page;
        QVERIFY(analysis::writeMapPage(installation, input, options, page).isOk());

        const QString shot = QString(TAVIR_BUILD_DIR) + "/map_page.png";
        QFile::remove(shot);
        QProcess run;
        run.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                             "--force-color-profile=srgb", "--force-device-scale-factor=1",
                             QString("--window-size=%1,%2").arg(kViewWidth).arg(kViewHeight),
                             "--screenshot=" + shot, QUrl::fromLocalFile(QString::fromStdString(page.string())).toString()});
        QVERIFY2(run.waitForFinished(120000), "Chromium did not finish");
        QImage screen(shot);
        QVERIFY2(!screen.isNull(), qPrintable("no screenshot: " + run.readAllStandardError()));
        QCOMPARE(screen.width(), kViewWidth);

        const QImage names(QString::fromStdString((*dir / "Images/name_r.gif").string()));
        QVERIFY(!names.isNull());
        const double scale = kShownWidth / names.width();
        int lowestDistrict = 0;
        std::vector<QColor> colours;
        for (const auto& [district, cls] : districtClass) {
            const int layer = analysis::mapLayerOf(district);
            const std::filesystem::path images = *dir / "Images/1" / std::to_string(cls);
            const QImage picture(QString::fromStdString((images / (std::to_string(layer) + ".gif")).string()));
            const QImage legend(QString::fromStdString((images / "legend.gif").string()));
            QVERIFY(!picture.isNull() && !legend.isNull());
            const QColor expected = legend.pixelColor(legend.width() / 2, legend.height() / 2);
            const auto point = inside(picture.convertToFormat(QImage::Format_ARGB32),
                                      names.convertToFormat(QImage::Format_ARGB32));
            QVERIFY(point);
            const QPoint at(int(kLeft + point->x() * scale), int(kTop + point->y() * scale));
            const QColor seen = screen.pixelColor(at);
            colours.push_back(expected);
            QVERIFY2(nearColour(seen, expected),
                     qPrintable(QString("district %1 at (%2,%3): %4, legend of class %5: %6")
                                    .arg(district).arg(at.x()).arg(at.y()).arg(seen.name()).arg(cls).arg(expected.name())));
            lowestDistrict = std::max(lowestDistrict, at.y());
        }
        // Pictures put one below the other would reach far below one map's
        // height: below it only the legend's small samples show the classes'
        // colours, never a stretch of a district.
        const int mapBottom = int(kTop + names.height() * scale) + 10;
        QVERIFY(lowestDistrict < mapBottom);
        for (int y = mapBottom; y < screen.height(); ++y) {
            for (const QColor& c : colours) {
                int run = 0;
                for (int x = 0; x < screen.width(); ++x) {
                    run = nearColour(screen.pixelColor(x, y), c) ? run + 1 : 0;
                    QVERIFY2(run < 40, qPrintable(QString("a district's colour %1 below the map at (%2,%3)")
                                                      .arg(c.name()).arg(x).arg(y)));
                }
            }
        }
    }
};

QTEST_MAIN(MapBrowserTest)
#include "map_browser_test.moc"
