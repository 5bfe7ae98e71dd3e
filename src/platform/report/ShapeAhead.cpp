#include "report/ShapeAhead.h"

#include "report/Document.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace report {

namespace {

// How far the setting threads may run ahead of the drawing: enough to ride out a pause,
// little enough not to hold the glyphs of the whole document.
constexpr int PagesAhead = 16;
// Setting a page's texts takes about half as long as writing it: two threads keep ahead
// with room to spare on a busy machine (the 20 000-row list: two beat one and three).
constexpr int MaxThreads = 2;

// What one setting thread holds: its fonts, and the lines it has set (reports repeat texts).
class Setter {
public:
    Setter(int dpiX, int dpiY, Qt::LayoutDirection direction) : m_device(1, 1, QImage::Format_Mono), m_direction(direction)
    {
        m_device.setDotsPerMeterX(qRound(dpiX / 0.0254));
        m_device.setDotsPerMeterY(qRound(dpiY / 0.0254));
    }

    std::optional<LineShape> shape(const PageItem &item, const QString &text)
    {
        const Element &e = *item.element;
        if (!drawsText(e) || text.isEmpty())
            return std::nullopt;
        const int font = fontOf(e.font);
        const Font &f = m_fonts.at(font);
        if (!isPlainLine(text, e.alignment, f.font, m_direction))
            return std::nullopt;
        return m_lines.line(text, font, f.font, m_direction);
    }

private:
    struct Font {
        FontSpec style;
        QFont font;
    };

    int fontOf(const FontSpec &style)
    {
        for (int i = 0; i < m_fonts.size(); ++i)
            if (m_fonts.at(i).style == style)
                return i;
        // As a painter on the device would hold it: the style over the default font, at
        // the device's resolution.
        const QFont font(reportFont(style).resolve(QFont()), &m_device);
        m_fonts.append({style, font});
        return int(m_fonts.size() - 1);
    }

    QImage m_device;
    Qt::LayoutDirection m_direction;
    QList<Font> m_fonts;
    LineCache m_lines;
};

enum class State { Free, Taken, Done };

} // namespace

struct ShapeAhead::Shared {
    Shared(const Document &document, TextOf textOf, Qt::LayoutDirection direction, const QPaintDevice &device)
        : document(document), textOf(std::move(textOf)), direction(direction), dpiX(device.logicalDpiX()),
          dpiY(device.logicalDpiY())
    {
    }
    const Document &document;
    const TextOf textOf;
    const Qt::LayoutDirection direction;
    const int dpiX, dpiY;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<State> state;
    std::vector<PageShapes> shapes;
    int next = 0;     // the next page a setting thread looks at
    int drawing = 0;  // the page being drawn
    bool stop = false;
    QThreadPool pool;

    void work()
    {
        Setter setter(dpiX, dpiY, direction);
        const int pages = int(state.size());
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= pages || next <= drawing + PagesAhead; });
            if (stop || next >= pages)
                return;
            const int page = next++;
            if (state[page] != State::Free)  // the drawing thread got there first
                continue;
            state[page] = State::Taken;
            lock.unlock();
            const QVector<PageItem> &items = document.pages.at(page).items;
            PageShapes result(items.size());
            for (int i = 0; i < items.size(); ++i)
                result[i] = setter.shape(items.at(i), textOf(page, items.at(i)));
            lock.lock();
            shapes[page] = std::move(result);
            state[page] = State::Done;
            changed.notify_all();
        }
    }
};

ShapeAhead::ShapeAhead(const Document &document, int first, int last, const QPaintDevice &device,
                       Qt::LayoutDirection direction, TextOf textOf)
    : d(new Shared(document, std::move(textOf), direction, device))
{
    first = std::max(first, 0);
    last = std::min(last, document.pageCount() - 1);
    const int pages = last + 1;
    d->state.assign(std::max(pages, 0), State::Free);
    d->shapes.resize(std::max(pages, 0));
    d->next = d->drawing = first;
    // The drawing thread keeps one core; a single page it sets alone.
    const int threads = std::min({QThread::idealThreadCount() - 1, MaxThreads, last - first});
    d->pool.setMaxThreadCount(std::max(threads, 1));
    for (int i = 0; i < threads; ++i)
        d->pool.start([shared = d.get()] { shared->work(); });
}

ShapeAhead::~ShapeAhead()
{
    {
        std::lock_guard lock(d->mutex);
        d->stop = true;
    }
    d->changed.notify_all();
    d->pool.waitForDone();
}

const ShapeAhead::PageShapes &ShapeAhead::page(int index)
{
    static const PageShapes none;
    if (index < 0 || index >= int(d->state.size()))
        return none;
    std::unique_lock lock(d->mutex);
    if (index > 0)
        PageShapes().swap(d->shapes[index - 1]);
    d->drawing = index;
    d->changed.notify_all();
    if (d->state[index] == State::Free) {
        d->state[index] = State::Taken;
        return none;
    }
    d->changed.wait(lock, [&] { return d->state[index] == State::Done; });
    return d->shapes[index];
}

} // namespace report
