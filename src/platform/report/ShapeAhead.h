#pragma once
#include "report/Painting.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace report {

struct Document;
struct PageItem;

// Sets the texts of a document's pages on other threads, a stretch of pages ahead of the
// one being drawn, so that the drawing thread (the only one that may write to the device)
// mostly just writes. Each thread makes its own fonts for the device's resolution and
// hands back glyph indexes and positions (shapeLine), which the drawing thread draws in
// its own font.
class ShapeAhead {
public:
    // The text an item shows on a page (page numbers filled in); called on other threads.
    using TextOf = std::function<QString(int page, const PageItem &item)>;
    using PageShapes = std::vector<std::optional<LineShape>>;

    // Sets pages first to last (counted from 0) for a painter on device.
    ShapeAhead(const Document &document, int first, int last, const QPaintDevice &device,
               Qt::LayoutDirection direction, TextOf textOf);
    ~ShapeAhead();
    ShapeAhead(const ShapeAhead &) = delete;
    ShapeAhead &operator=(const ShapeAhead &) = delete;

    // The lines of a page's items, by item (none where the drawing thread sets the text
    // itself). Waits while another thread is setting that page; a page nobody has started
    // is left whole to the drawing thread. Pages are asked for in increasing order, and
    // what was answered for the previous one is let go.
    const PageShapes &page(int index);

private:
    struct Shared;
    std::unique_ptr<Shared> d;
};

} // namespace report
