#pragma once

#include "output/report_template.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The modules of a barcode or QR Code symbol as drawn by zint: `rows` rows of
// `columns` modules each; a linear barcode has one row.
struct BarcodeSymbol {
    int rows = 0;
    int columns = 0;
    std::vector<bool> dark; // row by row

    bool isDark(int row, int column) const {
        return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column)];
    }
};

struct BarcodeSymbolResult {
    std::optional<BarcodeSymbol> symbol;
    QString error; // zint's reason when there is no symbol
    bool tooLong = false;
};

// Encodes the bytes with zint's defaults for the symbology. Code 128 takes
// the bytes as UTF-8 text (Latin-1 characters only); a QR Code takes them as
// raw bytes, with automatic error correction, version and margin.
BarcodeSymbolResult encodeSymbol(BarcodeType type, const QByteArray& data);
