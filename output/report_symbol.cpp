/*
 * Turns bytes into a grid of dark and light modules by letting zint encode them. EncodeSymbol
 * checks the input, picks the symbology, runs zint and has ModulesOf copy the grid into a
 * BarcodeSymbol, so that no zint type leaves this code. Failures come back as a text, with a flag
 * that tells data that are too long from other reasons.
 */
#include "output/report_symbol.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

// Frees the symbol on every way out of EncodeSymbol, the early returns included.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using SymbolPointer = std::unique_ptr<zint_symbol, SymbolDeleter>;

// zint keeps each row as bits, eight modules to a byte, lowest bit first.
bool ModuleIsSet(const zint_symbol& symbol, int row, int column) {
    // Column 10 is in byte 10 >> 3 = 1, at bit 10 & 7 = 2.
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// Taken from the array in zint's own header, so the limits follow the library version this is
// built with.
constexpr int maxRows =
    static_cast<int>(sizeof zint_symbol::encoded_data / sizeof zint_symbol::encoded_data[0]);
constexpr int maxColumns = static_cast<int>(sizeof zint_symbol::encoded_data[0] * 8);

BarcodeSymbol ModulesOf(const zint_symbol& symbol) {
    BarcodeSymbol result;
    // Clamping keeps ModuleIsSet inside encoded_data whatever size zint reports. The row-by-row
    // order below is the one BarcodeSymbol::IsDark counts on.
    result.Rows = std::clamp(symbol.rows, 0, maxRows);
    result.Columns = std::clamp(symbol.width, 0, maxColumns);
    result.Dark.reserve(static_cast<std::size_t>(result.Rows * result.Columns));
    for (int row = 0; row < result.Rows; ++row) {
        for (int column = 0; column < result.Columns; ++column) {
            result.Dark.push_back(ModuleIsSet(symbol, row, column));
        }
    }
    return result;
}

} // namespace

BarcodeSymbolResult EncodeSymbol(BarcodeType type, const QByteArray& data) {
    if (data.isEmpty()) {
        return {{std::nullopt, QStringLiteral("no data")}, false};
    }
    // Far beyond what any symbol holds; zint need not see it.
    if (data.size() > 65536) {
        return {{std::nullopt, QStringLiteral("the data are too long")}, true};
    }
    SymbolPointer symbol(ZBarcode_Create());
    if (!symbol) {
        return {{std::nullopt, QStringLiteral("zint could not start")}, false};
    }
    if (type == BarcodeType::QRCode) {
        symbol->symbology = BARCODE_QRCODE;
        symbol->input_mode = DATA_MODE;
    } else {
        symbol->symbology = BARCODE_CODE128;
        symbol->input_mode = UNICODE_MODE;
    }
    const int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
    // Codes below ZINT_ERROR are warnings: the symbol was still drawn and is used. The error text
    // is copied into a QString before the symbol that holds it is freed.
    if (status >= ZINT_ERROR) {
        return {{std::nullopt, QString::fromUtf8(symbol->errtxt)}, status == ZINT_ERROR_TOO_LONG};
    }
    BarcodeSymbol modules = ModulesOf(*symbol);
    if (modules.Rows == 0 || modules.Columns == 0) {
        return {{std::nullopt, QStringLiteral("zint drew an empty symbol")}, false};
    }
    return {{std::move(modules), {}}, false};
}
