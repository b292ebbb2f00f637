/*
 * Turns Decimal and double values into plain decimal text. For a double, scaledDigits first builds
 * the digits of the rounded, scaled magnitude, and placePoint then adds the sign, leading zeros
 * and the point. For a Decimal, the digits come from milli() and go through the same placePoint.
 * formatNumber strips trailing zeros from the fixed form, and the spreadsheet forms then swap the
 * point for a comma.
 */
#include "platform/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavir::platform {

namespace {

// Digits of |value| × 10^decimals rounded half away from zero, after |value|
// has been taken with 15 significant digits; empty for zero.
std::string scaledDigits(double magnitude, int decimals) {
    if (magnitude == 0) return {};
    char buf[32];
    // Precision 14 gives 15 significant digits, so a computed 0.30000000000000004 comes out as
    // 3.00000000000000e-01 and the binary noise is gone before any rounding.
    auto end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14).ptr;
    // "d.ddddddddddddddde±x": the value is 0.ddd… × 10^(x + 1).
    std::string digits(1, buf[0]);
    // buf[1] is the point, so the 14 digits after it are buf[2] to buf[15]; buf[16] is 'e' and
    // buf[17] the exponent's sign.
    digits.append(buf + 2, buf + 16);
    int exponent = 0;
    // from_chars takes a leading '-' but not a '+', so a '+' is stepped over.
    std::from_chars(buf + 17 + (buf[17] == '+'), end, exponent);
    // Example: 12.5 with 2 decimals reads 1.25000000000000e+01, exponent 1, keep 4, giving "1250".
    int keep = exponent + 1 + decimals;  // digits that form the integer part of the scaled value
    if (keep >= 15) return digits + std::string(keep - 15, '0');
    // Below a tenth of the last decimal place the value rounds to zero: 0.0009 with 2 decimals has
    // exponent -4 and keep -1.
    if (keep < 0) return {};
    // The first dropped digit decides; with keep 0 it is the leading digit, so 0.006 with 2
    // decimals yields "1", shown as 0.01.
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        // A carry runs through trailing nines and, past the first digit, prepends a 1: 0.995 with
        // 2 decimals turns "99" into "100".
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) ++digits[i];
        else digits.insert(digits.begin(), '1');
    }
    return digits;
}

// "-12.50" from the digits of the scaled magnitude "1250", with 2 decimals.
std::string placePoint(bool negative, std::string digits, int decimals) {
    // A value that rounded to zero loses its sign, so -0.001 with 2 decimals shows as 0.00.
    if (digits.empty() || digits.find_first_not_of('0') == std::string::npos) negative = false;
    // Pads until a digit stands before the point: "5" with 2 decimals becomes "005", then "0.05".
    if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

std::string stripZeros(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    text.erase(text.find_last_not_of('0') + 1);
    // "3.00" loses its zeros to "3." and then the bare point.
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string withComma(std::string text) {
    if (auto point = text.find('.'); point != std::string::npos) text[point] = ',';
    return text;
}

}  // namespace

std::string formatFixed(Decimal value, int decimals) {
    Decimal r = value.rounded(decimals < 3 ? decimals : 3);
    // Negating in unsigned arithmetic keeps the most negative milli() from overflowing.
    uint64_t magnitude = r.milli() < 0 ? 0 - static_cast<uint64_t>(r.milli()) : static_cast<uint64_t>(r.milli());
    // Example: a value rounded to 1.3 has milli() 1300; two divisions give 13, placed as "1.3".
    for (int d = decimals; d < 3; ++d) magnitude /= 10;  // exact: rounded to `decimals` above
    std::string digits = std::to_string(magnitude);
    // Beyond three places there are no more digits, so zeros fill: milli() 1250 with 5 decimals
    // gives "125000", shown as "1.25000".
    if (decimals > 3) digits.append(decimals - 3, '0');
    return placePoint(r.milli() < 0, digits, decimals);
}

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    // signbit is also set for -0.0; placePoint drops that sign again because the digits are empty.
    return placePoint(std::signbit(value), scaledDigits(std::fabs(value), decimals), decimals);
}

std::string formatNumber(Decimal value, int maxDecimals) { return stripZeros(formatFixed(value, maxDecimals)); }

std::string formatNumber(double value, int maxDecimals) { return stripZeros(formatFixed(value, maxDecimals)); }

std::string formatNumber(Decimal value) { return formatNumber(value, 3); }

std::string formatNumber(double value) { return formatNumber(value, 10); }

std::string formatSpreadsheet(double value, int maxDecimals) { return withComma(formatNumber(value, maxDecimals)); }

std::string formatSpreadsheet(Decimal value, int maxDecimals) { return withComma(formatNumber(value, maxDecimals)); }

std::string formatSpreadsheetCut(Decimal value, int maxDecimals) {
    std::string text = formatNumber(value);
    // Cuts the three-decimal text without rounding: 1.239 with 2 becomes "1.23"; -0.004 becomes
    // "-0.00", then "-0" after stripping, which is replaced below.
    if (auto point = text.find('.'); point != std::string::npos && text.size() > point + 1 + maxDecimals) {
        // A negative maxDecimals counts as 0 and cuts right after the point, which stripZeros then
        // removes.
        text.resize(point + 1 + static_cast<size_t>(std::max(maxDecimals, 0)));
        text = stripZeros(std::move(text));
        if (text == "-0") text = "0";
    }
    return withComma(std::move(text));
}

}  // namespace tavir::platform
