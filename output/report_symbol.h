#pragma once

#include "output/parse_result.h"
#include "output/report_template.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The modules of a barcode or QR Code symbol as drawn by zint: `rows` rows of
// `columns` modules each; a linear barcode has one row.
struct BarcodeSymbol {
    int Rows = 0;
    int Columns = 0;
    std::vector<bool> Dark; // row by row

    bool IsDark(int row, int column) const {
        return Dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                    static_cast<std::size_t>(column)];
    }
};

// Error: zint's reason when there is no symbol.
struct BarcodeSymbolResult : ParseResult<BarcodeSymbol> {
    bool TooLong = false;
};

// Encodes the bytes with zint's defaults for the symbology. Code 128 takes
// the bytes as UTF-8 text (Latin-1 characters only); a QR Code takes them as
// raw bytes, with automatic error correction, version and margin.
BarcodeSymbolResult EncodeSymbol(BarcodeType type, const QByteArray& data);
