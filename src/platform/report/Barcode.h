#pragma once
#include "report/Layout.h"

#include <QRectF>
#include <QVector>
#include <memory>

namespace report {

// Bars of an encoded symbol in the encoder's own units; bounds encloses them all.
// An empty symbol means the data cannot be encoded: only its text is printed.
struct BarcodeSymbol {
    QVector<QRectF> bars;
    QRectF bounds;
    QString text;  // as written under the bars
    bool empty() const { return bars.isEmpty(); }
};

std::shared_ptr<const BarcodeSymbol> encodeBarcode(BarcodeKind kind, const QString &data, bool checkDigit);

} // namespace report
