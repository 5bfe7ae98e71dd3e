#include "report/Barcode.h"

#include <zint.h>

namespace report {

std::shared_ptr<const BarcodeSymbol> encodeBarcode(BarcodeKind kind, const QString &data, bool checkDigit)
{
    auto symbol = std::make_shared<BarcodeSymbol>();
    symbol->text = data;
    const QByteArray bytes = data.toUtf8();
    if (bytes.isEmpty())
        return symbol;
    zint_symbol *z = ZBarcode_Create();
    if (!z)
        return symbol;
    z->symbology = kind == BarcodeKind::Ean13 ? BARCODE_EANX : BARCODE_CODE39;
    z->show_hrt = 0;  // the text is ours, in the element's font
    if (kind == BarcodeKind::Code39)
        z->option_2 = checkDigit ? 1 : 0;
    // Warnings (below 5) still give a symbol; errors give none, and a wrong symbol is
    // worse than none: the label then shows the text only.
    if (ZBarcode_Encode(z, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size())) < ZINT_ERROR
        && ZBarcode_Buffer_Vector(z, 0) < ZINT_ERROR && z->vector) {
        for (const zint_vector_rect *r = z->vector->rectangles; r; r = r->next) {
            const QRectF bar(r->x, r->y, r->width, r->height);
            symbol->bars.append(bar);
            symbol->bounds = symbol->bounds.isNull() ? bar : symbol->bounds.united(bar);
        }
        if (kind == BarcodeKind::Ean13)  // with the check digit the encoder worked out
            symbol->text = QString::fromLatin1(reinterpret_cast<const char *>(z->text));
    }
    ZBarcode_Delete(z);
    return symbol;
}

} // namespace report
