/*
 * Holds the breakdown window's state: it reads a form's tables and columns for a year, builds the
 * marking grid, keeps the mark list in step with that grid, saves and loads definitions, and
 * builds and presents the result. readForm loads the form and its tables, and selectTable then
 * calls buildGrid to fill grafa_, columns_ and grid_. redrawMarks recomputes every grid row's
 * flags from marks_, so each change to marks_ that toggle does not already show in the grid is
 * followed by it. done passes marks_ to buildBreakdown, stores result_ and range_ and enters the
 * result mode; from then on the list, chart, print and export methods read result_.
 */
#include "analysis/breakdown_window.h"

#include "analysis/breakdown_definitions.h"
#include "data/periods.h"
#include "entry/choosers.h"
#include "platform/number_format.h"
#include "platform/picture.h"
#include "platform/text.h"

#include <algorithm>

namespace tavir::analysis {

using platform::Status;

namespace {

// Widths, in characters, to which row codes, row names and column names are cut.
constexpr size_t kRowCodeWidth = 9;
constexpr size_t kNameWidth = 120;
constexpr size_t kColumnNameWidth = 100;
constexpr ChartColour kRowCodeColour{255, 255, 204};
// Backgrounds of the region and name columns of the result list.
constexpr ChartColour kRegionColour{225, 255, 255};
constexpr ChartColour kNameColour{240, 255, 240};

// The default range of a form's period type when it differs from the caller's.
std::pair<int64_t, int64_t> defaultRange(int periodType) {
    // Type 0 has no period and gets 0..0; types 1, 2 and 3 get 1..12, 1..4 and 1..2, and any other
    // type gets 1..1.
    switch (periodType) {
        case 0: return {0, 0};
        case 1: return {1, 12};
        case 2: return {1, 4};
        case 3: return {1, 2};
        default: return {1, 1};
    }
}

// Daily marks show MES1 as a day through formatDayNumber, and every other type shows it as a plain
// number.
std::string periodCell(const Mark& m) {
    if (m.periodType == static_cast<int>(data::PeriodType::Daily)) return data::formatDayNumber(m.MES1);
    return platform::formatNumber(m.MES1);
}

}  // namespace

// The year and period range start from the request, but open() must still be called to load the
// form and its tables.
BreakdownWindow::BreakdownWindow(const data::Installation& installation, const app::SharedState& state,
                                 platform::Interaction& ui, registry::AnalysisRequest request)
    : installation_(installation), state_(state), ui_(ui), request_(std::move(request)) {
    year_ = request_.year;
    from_ = request_.lower;
    to_ = request_.upper;
}

Status BreakdownWindow::open() {
    if (Status st = readForm(year_, request_.form); !st) return st;
    // A form of period type 0 has no period, so the range becomes 0..0 whatever the request asked.
    if (form_.TIP == 0) from_ = to_ = 0;
    return Status::ok();
}

std::string BreakdownWindow::caption() const { return form_.COD + " " + form_.NAME; }

std::string BreakdownWindow::periodTypeName() const {
    auto type = data::periodTypeFromCode(form_.TIP);
    return type ? std::string(data::periodWord(*type)) : std::string();
}

// The window keeps year_, form_ and tables_ until the form and tables have both been read, so a
// failed read or a missing form leaves them as they were. current_ is then reset to -1 and
// selectTable(0) rebuilds the grid; a form with no tables leaves the grid and columns empty.
Status BreakdownWindow::readForm(int year, int code) {
    data::Forma form;
    bool found = false;
    data::RecordFile<data::Forma> forma(installation_.formaFile(year));
    if (Status st = forma.forEachEqual("FOR:KEYUNICOD", {code}, [&](const data::Forma& f) {
            form = f;
            found = true;
        });
        !st)
        return st;
    // A missing form fails with NoRecord and the reference data message of that year.
    if (!found) return Status::fail(platform::ErrorKind::NoRecord, entry::noReferenceDataMessage(year));
    std::vector<data::Tabl> tables;
    data::RecordFile<data::Tabl> tabl(installation_.tablFile(year));
    if (Status st = tabl.forEachEqual("TAB:TAB1", {code}, [&](const data::Tabl& t) { tables.push_back(t); }); !st)
        return st;
    year_ = year;
    form_ = form;
    tables_ = std::move(tables);
    current_ = -1;
    return selectTable(0);
}

Status BreakdownWindow::chooseForm() {
    entry::ChooserContext ctx = entry::currentContext(installation_, ui_, state_);
    ctx.year = year_;
    entry::FormChoice choice;
    if (Status st = entry::chooseForm(ctx, 150, choice); !st) return st;
    // A cancelled chooser (code 0) or the form already shown changes nothing.
    if (choice.code == 0 || choice.code == form_.UNICOD) return Status::ok();
    return setForm(choice.code);
}

Status BreakdownWindow::setForm(int code) {
    if (Status st = readForm(year_, code); !st) {
        ui_.message(st.message());
        return st;
    }
    // The request's range is kept only when the new form has the request's period type; otherwise
    // the type's full range is used, e.g. type 2 gives 1..4.
    if (form_.TIP == request_.periodType) {
        from_ = request_.lower;
        to_ = request_.upper;
    } else {
        std::tie(from_, to_) = defaultRange(form_.TIP);
    }
    return Status::ok();
}

Status BreakdownWindow::setYear(int year) {
    if (year == year_) return Status::ok();
    // Taken before readForm replaces tables_; it is 0 when no table is shown.
    const int tableCode = table() ? table()->CODTABL : 0;
    if (Status st = readForm(year, form_.UNICOD); !st) {
        ui_.message(st.message());
        return st;
    }
    // The same table stays current when the year has it.
    for (size_t i = 0; i < tables_.size(); ++i) {
        if (tables_[i].CODTABL == tableCode) return selectTable(static_cast<int>(i));
    }
    // When the new year lacks that table, the first table, already selected by readForm, stays
    // current.
    return Status::ok();
}

const data::Tabl* BreakdownWindow::table() const {
    return current_ >= 0 && current_ < static_cast<int>(tables_.size()) ? &tables_[static_cast<size_t>(current_)] : nullptr;
}

Status BreakdownWindow::chooseTable() {
    platform::PickRequest pick;
    pick.caption = "Выбор таблицы";
    pick.name = "Выбор таблицы";
    pick.columns = {{"Код", 8, platform::Align::Right}, {"Наименование", 80}};
    for (const data::Tabl& t : tables_) pick.lines.push_back({std::to_string(t.CODTABL), t.NAME});
    pick.startLine = std::max(current_, 0);
    std::optional<int> chosen = ui_.pick(pick);
    // A cancelled pick keeps the current table.
    return chosen ? selectTable(*chosen) : Status::ok();
}

Status BreakdownWindow::selectTable(int index) {
    // An index out of range, such as nextTable past the end, is ignored while there are tables;
    // only an empty table list clears the selection, the grid and the columns.
    if (index < 0 || index >= static_cast<int>(tables_.size())) {
        if (!tables_.empty()) return Status::ok();
        current_ = -1;
        grid_.clear();
        columns_.clear();
        return Status::ok();
    }
    current_ = index;
    return buildGrid();
}

Status BreakdownWindow::buildGrid() {
    grid_.clear();
    columns_.clear();
    grafa_.clear();
    // Reached only through selectTable with a valid index, so table() is not null here.
    const data::Tabl& t = *table();
    data::RecordFile<data::Grafa> grafa(installation_.grafaFile(year_));
    if (Status st = grafa.forEachEqual("GRA:GRA1", {form_.UNICOD, t.CODTABL},
                                       [&](const data::Grafa& g) { grafa_.push_back(g); });
        !st)
        return st;
    // Value index k maps to GRA:COD = TAB:SM + k; e.g. SM 10 and k 3 look up COD 13, and the
    // heading is "13" followed directly by its NAMEL. Only the first kMarkableColumns columns are
    // flagged as markable.
    for (int k = 1; k <= t.A; ++k) {
        auto g = std::find_if(grafa_.begin(), grafa_.end(), [&](const data::Grafa& x) { return x.COD == t.SM + k; });
        columns_.push_back({k, std::to_string(t.SM + k) + (g == grafa_.end() ? "" : g->NAMEL), k <= kMarkableColumns});
    }
    data::RecordFile<data::Stroka> stroka(installation_.strokaFile(year_));
    if (Status st = stroka.forEachEqual("STR:STRNUM", {form_.UNICOD, t.CODTABL},
                                        [&](const data::Stroka& s) {
                                            GridRow row;
                                            row.CODSTR = platform::cutToWidth(s.CODSTR, kRowCodeWidth);
                                            row.S = platform::cutToWidth(s.NAMEL, kNameWidth);
                                            row.POL = s.POL;
                                            row.UNICODSTR = s.UNICOD;
                                            row.NUMBER = s.NUMBER;
                                            grid_.push_back(std::move(row));
                                        });
        !st)
        return st;
    // The new grid at once shows the marks already listed for this year, form and table.
    redrawMarks();
    return Status::ok();
}

// A mark lights a cell only when its year, form and table are the ones shown and its value index
// is within the markable columns; periods are ignored, so marks of several periods light the same
// cell.
void BreakdownWindow::redrawMarks() {
    const data::Tabl* t = table();
    for (GridRow& row : grid_) {
        row.DATA.fill(false);
        for (const Mark& m : marks_) {
            if (t && m.YEAR == year_ && m.FORMA == form_.UNICOD && m.CODTABL == t->CODTABL &&
                m.UNICODSTR == row.UNICODSTR && m.GR >= 1 && m.GR <= kMarkableColumns)
                row.DATA[static_cast<size_t>(m.GR - 1)] = true;
        }
    }
}

void BreakdownWindow::setPeriods(int64_t from, int64_t to) {
    from_ = from;
    to_ = to;
}

void BreakdownWindow::sortMarks() { analysis::sortMarks(marks_, order_); }

// Same match as redrawMarks without the range check on the value index, and it also ignores
// periods.
bool BreakdownWindow::ofCell(const Mark& m, const GridRow& row, int valueIndex) const {
    const data::Tabl* t = table();
    return t && m.YEAR == year_ && m.FORMA == form_.UNICOD && m.CODTABL == t->CODTABL && m.UNICODSTR == row.UNICODSTR &&
           m.GR == valueIndex;
}

std::vector<size_t> BreakdownWindow::marksOfCell(int row, int valueIndex) const {
    std::vector<size_t> out;
    if (row < 0 || row >= static_cast<int>(grid_.size())) return out;
    for (size_t i = 0; i < marks_.size(); ++i) {
        if (ofCell(marks_[i], grid_[static_cast<size_t>(row)], valueIndex)) out.push_back(i);
    }
    return out;
}

// An invalid row or column, or no table, beeps. A lit cell is cleared by removing every mark of
// that cell, whatever its period; an unlit cell gets exactly one new mark.
void BreakdownWindow::toggle(int row, int k) {
    const data::Tabl* t = table();
    if (!t || row < 0 || row >= static_cast<int>(grid_.size()) || k < 1 || k > std::min(t->A, kMarkableColumns)) {
        ui_.beep();
        return;
    }
    GridRow& r = grid_[static_cast<size_t>(row)];
    bool& cell = r.DATA[static_cast<size_t>(k - 1)];
    if (cell) {
        cell = false;
        // Erasing shifts the indices of later marks, so the selection is dropped.
        std::erase_if(marks_, [&](const Mark& m) { return ofCell(m, r, k); });
        selected_ = -1;
        sortMarks();
        return;
    }
    // The list holds at most 105 marks: the 106th is refused.
    if (marks_.size() >= static_cast<size_t>(kMaxMarks)) {
        ui_.message(kTooManyMarksMessage);
        return;
    }
    cell = true;
    Mark m;
    m.YEAR = year_;
    m.periodType = form_.TIP;
    // Forms without a period store 0..0 instead of the period fields.
    m.MES1 = form_.TIP == 0 ? 0 : from_;
    m.MES2 = form_.TIP == 0 ? 0 : to_;
    m.FORMA = form_.UNICOD;
    m.CODTABL = t->CODTABL;
    m.CODSTR = r.CODSTR;
    // The row description is the row name, with "/" and the sex mark appended when POL is not
    // blank, cut to kNameWidth.
    m.NAMESTR = platform::cutToWidth(platform::trimRight(r.POL).empty() ? r.S : r.S + "/" + r.POL, kNameWidth);
    // CODGR is the column's GRA:COD, value index plus TAB:SM; without a matching GRA record the
    // mark's column name and picture stay empty.
    m.CODGR = k + t->SM;
    auto g = std::find_if(grafa_.begin(), grafa_.end(), [&](const data::Grafa& x) { return x.COD == m.CODGR; });
    if (g != grafa_.end()) {
        m.NAMEGR = platform::cutToWidth(g->NAME, kColumnNameWidth);
        m.FORMATGR = g->FORMAT;
    }
    m.UNICODSTR = r.UNICODSTR;
    m.GR = k;
    marks_.push_back(std::move(m));
    sortMarks();
}

void BreakdownWindow::doubleClick(int row, int k) {
    const data::Tabl* t = table();
    switch (markMode_) {
        case MarkMode::Cell: toggle(row, k); break;
        case MarkMode::Row:
            if (!t || row < 0 || row >= static_cast<int>(grid_.size())) {
                ui_.beep();
                return;
            }
            // Each markable column of the row is toggled separately, so lit cells go dark and dark
            // cells light up, and additions stop with a message once the mark limit is reached.
            for (int c = 1; c <= std::min(t->A, kMarkableColumns); ++c) toggle(row, c);
            break;
        case MarkMode::Column:
            if (!t || k < 1 || k > std::min(t->A, kMarkableColumns)) {
                ui_.beep();
                return;
            }
            // Likewise each grid row is toggled separately in column k.
            for (int r = 0; r < static_cast<int>(grid_.size()); ++r) toggle(r, k);
            break;
    }
}

void BreakdownWindow::copyMark() {
    if (marks_.empty()) return;
    if (marks_.size() >= static_cast<size_t>(kMaxMarks)) {
        ui_.message(kTooManyMarksMessage);
        return;
    }
    // The selected mark is copied, or the last mark when none is selected. The copy takes the
    // current year and period fields but keeps its own form, table, cell and period type, and that
    // type decides whether the range is zeroed.
    const size_t source = selected_ >= 0 && selected_ < static_cast<int>(marks_.size()) ? static_cast<size_t>(selected_)
                                                                                        : marks_.size() - 1;
    Mark copy = marks_[source];
    copy.YEAR = year_;
    copy.MES1 = copy.periodType == 0 ? 0 : from_;
    copy.MES2 = copy.periodType == 0 ? 0 : to_;
    marks_.push_back(std::move(copy));
    sortMarks();
    // The copy may belong to the shown year, form and table, so the grid flags are recomputed.
    redrawMarks();
}

bool BreakdownWindow::timeSeries(int64_t first, int64_t last) {
    // addTimeSeries changes marks_; when it returns false the grid is left alone.
    if (!addTimeSeries(marks_, selected_, first, last, year_, order_, ui_)) return false;
    redrawMarks();
    return true;
}

void BreakdownWindow::setOrder(MarkOrder order) {
    order_ = order;
    sortMarks();
}

void BreakdownWindow::removeMark() {
    if (selected_ < 0 || selected_ >= static_cast<int>(marks_.size())) return;
    marks_.erase(marks_.begin() + selected_);
    selected_ = -1;
    sortMarks();
    redrawMarks();
}

void BreakdownWindow::resetSelection() {
    marks_.clear();
    selected_ = -1;
    redrawMarks();
}

std::vector<std::string> BreakdownWindow::markListHeadings() {
    return {"N", "Год", "c", "по", "Форма", "Таблица", "NСтроки", "NГрафы", "Строка", "Графа"};
}

std::vector<std::string> BreakdownWindow::markListLine(const Mark& m) const {
    Mark to = m;
    // The "по" cell reuses periodCell by putting MES2 into a copy's MES1.
    to.MES1 = m.MES2;
    return {std::to_string(m.NN), std::to_string(m.YEAR), periodCell(m), periodCell(to), std::to_string(m.FORMA),
            std::to_string(m.CODTABL), m.CODSTR, std::to_string(m.CODGR), m.NAMESTR, m.NAMEGR};
}

// Without a definition number the next free number is taken and its record stored. Afterwards
// every save overwrites the cells of that same number, and the name is then ignored.
Status BreakdownWindow::saveDefinitionAs(const std::string& name) {
    if (definition_ == 0) {
        std::vector<data::Rasresn> list;
        if (Status st = listDefinitions(installation_, list); !st) return st;
        const int number = nextDefinitionNumber(list);
        if (Status st = addDefinition(installation_, number, name); !st) return st;
        definition_ = number;
    }
    return saveDefinitionCells(installation_, definition_, marks_);
}

Status BreakdownWindow::saveDefinition() {
    std::string name;
    // The name is asked only for a new definition, suggesting "Разрез N" with the number the save
    // will take; cancelling saves nothing and returns ok.
    if (definition_ == 0) {
        std::vector<data::Rasresn> list;
        Status st = listDefinitions(installation_, list);
        if (!st) {
            ui_.message(st.message());
            return st;
        }
        std::optional<std::string> typed =
            ui_.enterText("Название разреза", "Разрез N " + std::to_string(nextDefinitionNumber(list)), "", "Добавить");
        if (!typed) return Status::ok();
        name = *typed;
    }
    Status st = saveDefinitionAs(name);
    if (!st) ui_.message(st.message());
    return st;
}

Status BreakdownWindow::loadDefinitionNumber(int number) {
    std::vector<Mark> loaded;
    // Every loaded mark gets the current year and period range; on failure the mark list and
    // definition number stay as they were.
    if (Status st = analysis::loadDefinition(installation_, number, year_, from_, to_, loaded); !st) return st;
    marks_ = std::move(loaded);
    selected_ = -1;
    definition_ = number;
    redrawMarks();
    return Status::ok();
}

Status BreakdownWindow::loadDefinition() {
    std::vector<data::Rasresn> list;
    Status st = listDefinitions(installation_, list);
    if (st) {
        platform::PickRequest pick;
        pick.caption = "Список";
        pick.name = "Список";
        pick.columns = {{"код", 6, platform::Align::Right}, {"наименование", 80}};
        for (const data::Rasresn& d : list) pick.lines.push_back({std::to_string(d.IDQW), d.NAME});
        std::optional<int> chosen = ui_.pick(pick);
        if (!chosen) return Status::ok();
        // The chosen line index selects the definition whose number is IDQW.
        st = loadDefinitionNumber(list[static_cast<size_t>(*chosen)].IDQW);
    }
    // Errors from listing or loading are shown and returned, while a cancelled pick returns ok
    // without a message.
    if (!st) ui_.message(st.message());
    return st;
}

Status BreakdownWindow::done(platform::Progress* progress) {
    if (marks_.empty()) {
        ui_.message(kNoMarksMessage);
        return Status::ok();
    }
    BreakdownInput input;
    input.request = request_;
    input.marks = marks_;
    // In row mode, with a table shown, the breakdown also receives the current form, the table and
    // the code and name of every grid row.
    if (rowMode_ && table()) {
        input.rowForm = form_.UNICOD;
        input.rowTable = table()->CODTABL;
        for (const GridRow& r : grid_) input.tableRows.push_back({r.UNICODSTR, r.CODSTR, r.S});
    }
    BreakdownResult result;
    Status st = buildBreakdown(installation_, input, ui_, result, progress);
    if (!st) {
        ui_.message(st.message());
        return st;
    }
    result_ = std::move(result);
    if (result_.grouping == Grouping::Rows) grid_.clear();
    std::vector<std::vector<double>> values;
    for (const ResultRow& r : result_.rows) {
        values.emplace_back();
        for (platform::Decimal v : r.DATA) values.back().push_back(v.toDouble());
    }
    // One range over the values of all rows, kept for charts drawn with "График общий".
    range_ = chartRange(values);
    resultMode_ = true;
    return Status::ok();
}

std::string BreakdownWindow::counterText() const { return "ВСЕГО : " + std::to_string(result_.count()); }

std::vector<ResultColumn> BreakdownWindow::resultColumns() const {
    std::vector<ResultColumn> cols;
    switch (result_.grouping) {
        case Grouping::Districts:
            cols = {{"Регион", 70, 17, kRegionColour, -1}, {"", 1, 0, kNameColour, -1}};
            break;
        case Grouping::Facilities:
            cols = {{"Регион", 30, 17, kRegionColour, -1}, {"ЛПУ", 60, 50, kNameColour, -1}};
            break;
        case Grouping::Rows:
            cols = {{"Регион", 10, 17, kRegionColour, -1}, {"ЛПУ", 60, 150, kNameColour, -1}};
            break;
    }
    // At most kListedMarks value columns are listed, and each one records the index of its mark.
    for (size_t h = 0; h < result_.marks.size() && h < static_cast<size_t>(kListedMarks); ++h)
        cols.push_back({columnHeading(result_.marks[h], result_.grouping), 40, 0, {255, 255, 255}, static_cast<int>(h)});
    return cols;
}

std::string BreakdownWindow::valueText(const ResultRow& row, size_t h) const {
    // A row or mark without value h yields empty text rather than a formatted zero.
    if (h >= row.DATA.size() || h >= result_.marks.size()) return {};
    return platform::formatPictureOrPlain(platform::parsePicture(result_.marks[h].FORMATGR), row.DATA[h]);
}

void BreakdownWindow::showFilledOnly() { dropEmptyRows(result_.rows); }

LineChart BreakdownWindow::chart(int row, bool general, bool oneRow) const {
    // No option ticked or a row out of range gives an empty chart.
    if ((!general && !oneRow) || row < 0 || row >= static_cast<int>(result_.rows.size())) return {};
    auto doubles = [](const ResultRow& r) {
        std::vector<double> v;
        for (platform::Decimal d : r.DATA) v.push_back(d.toDouble());
        return v;
    };
    LineChartInput in;
    in.selected = doubles(result_.rows[static_cast<size_t>(row)]);
    in.pointLabels = defaultPointLabels(static_cast<int>(in.selected.size()));
    // "По 1строке" alone scales to the row's own values; with "общий" the shared range of all rows
    // is used and every other row is drawn as background.
    in.range = oneRow && !general ? chartRange(std::span<const double>(in.selected)) : range_;
    if (general) {
        for (size_t i = 0; i < result_.rows.size(); ++i)
            if (static_cast<int>(i) != row) in.background.push_back(doubles(result_.rows[i]));
    }
    return layoutLineChart(in);
}

RowInfo BreakdownWindow::rowInfo(int row, int mark) const {
    RowInfo info;
    if (row < 0 || row >= static_cast<int>(result_.rows.size())) return info;
    const ResultRow& r = result_.rows[static_cast<size_t>(row)];
    // The district is trimmed on the right and followed by a blank and the facility name.
    info.place = std::string(platform::trimRight(r.REG)) + " " + r.UCH;
    if (mark >= 0 && mark < static_cast<int>(result_.marks.size()))
        info.mark = markCaption(result_.marks[static_cast<size_t>(mark)], year_);
    return info;
}

}  // namespace tavir::analysis
