// Import from the billing program's dBase tables: the tables of one folder
// loaded as reports of one facility, for the period the window gives or the
// one each file's name carries.
#pragma once

#include "app/shared_state.h"
#include "data/paths.h"
#include "platform/decimal.h"
#include "platform/interaction.h"
#include "platform/status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::exchange {

inline constexpr std::string_view kDbfPathCaption = "Загрузка отчетов из программы ОМС ";
inline constexpr std::string_view kDbfLoadCaption = "Загрузка отчетов из новой прогр. счета ЛПУ";
inline constexpr std::string_view kDbfPrompt = "Отметте  файлы для загрузки";
inline constexpr std::string_view kDbfDrives = "PS: Диски - латинские буквы";
inline constexpr std::string_view kDbfPaths[] = {"\\import\\", "C:\\1\\", "F:\\", "A:\\"};

// Layouts of a billing table (QP:TIP).
inline constexpr int kUnreadable = 0;
inline constexpr int kLayoutImport1 = 1;  // form, row, 25 values
inline constexpr int kLayoutVov4000 = 2;  // form, row, a person's name, 5 values

// One row of an `import1` table.
struct BillingRow {
    int64_t form = 0;
    int64_t row = 0;
    std::array<platform::Decimal, 25> values{};
};

// A billing table as the import reads it: its layout, decided by the field
// structure (count, kinds and widths; the names are the billing program's),
// and for `import1` its rows. Form and row fields must hold whole numbers
// and value fields numbers (blank reads as 0); a table that breaks any of
// that is refused whole with the reason.
struct BillingTable {
    int type = kUnreadable;
    int64_t rowCount = 0;
    int64_t firstForm = 0;
    std::vector<BillingRow> rows;  // `import1` only
};
platform::Status readBillingTable(const std::filesystem::path& path, BillingTable& table);

// Month and year from the six characters before the first "." of a file
// name ("…102013.dbf": month 10 of 2013); 0 for a part that is not digits.
void periodFromName(std::string_view name, int& year, int& month);

// A line of the file list (QP).
struct BillingFile {
    bool MARK = false;
    int YEAR = 0;
    int MES = 0;
    int64_t CODFORM = 0;
    int TIP = kUnreadable;
    std::string S;  // file name
    int64_t ZAP = 0;
    std::filesystem::path path;
    std::string reason;  // why the table is unreadable
};

// The procedure's state from the facility pick to the last load.
class DbfImport {
public:
    // `currentMonth` is the month of today's date (1..12).
    DbfImport(const data::Installation& installation, platform::Interaction& ui, int workingYear,
              const app::Subject& subject, int currentMonth);

    // The district and facility pick lists. `chosen` is false when no
    // district was picked: the procedure ends.
    platform::Status chooseFacility(bool& chosen);
    // Or set directly (command line, tests).
    void setFacility(int district, std::string districtName, int facility, std::string facilityName);
    int district() const { return district_; }
    int facility() const { return facility_; }
    // Facility code + " " + district name + " " + facility name.
    std::string label() const;

    // The start of each round: target year the working year, target month
    // the month before the current one (12 in January).
    void startRound();
    // The folder of a path of the path window, listed: every "*.dbf" (letter
    // case ignored) with its period and layout. A folder that cannot be
    // reached is a failure with its reason.
    platform::Status listFolder(std::string_view chosenPath);
    std::vector<BillingFile>& files() { return files_; }
    const std::filesystem::path& folder() const { return folder_; }

    // "Загружать в " with its year and "месяц(кварт)".
    bool loadInto = true;
    int targetYear = 0;
    int targetMonth = 0;

    // "ЗАГРУЗИТЬ": nothing without a selected line; otherwise every marked
    // file loaded, each of its forms in one transaction, and "ГОТОВО "
    // with the loaded and refused rows of the whole load.
    void load(std::optional<size_t> selectedLine);
    int64_t loaded() const { return loaded_; }
    int64_t errors() const { return errors_; }

private:
    struct FormEntry;
    void loadFile(const BillingFile& file);
    void loadForm(const FormEntry& form, const BillingTable& table);

    const data::Installation& installation_;
    platform::Interaction& ui_;
    int workingYear_;
    app::Subject subject_;
    int currentMonth_;
    int district_ = 0;
    std::string districtName_;
    int facility_ = 0;
    std::string facilityName_;
    std::filesystem::path folder_;
    std::vector<BillingFile> files_;
    int64_t loaded_ = 0;
    int64_t errors_ = 0;
};

}  // namespace tavir::exchange
