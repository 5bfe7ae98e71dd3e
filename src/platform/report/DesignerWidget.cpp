/*
 * Lets the user edit a copy of a report's layout with the mouse and a property form, and writes it
 * back into the report only on save. DesignerWidget owns the copy, the section being shown (a path
 * of sub-report elements from the main report) and the selection, kept as band and element indexes
 * with -1 meaning none. DesignCanvas draws that section's bands in millimetres scaled to pixels
 * and turns drags into edits. PropertyPanel mirrors the selection in a form and writes any change
 * back into it. Both report every edit through changed(), which lays the canvas out again and
 * raises the modified flag once; selectionChanged() refreshes the form and repaints the canvas.
 */
#include "report/DesignerWidget.h"

#include "report/Barcode.h"
#include "report/Document.h"
#include "report/Painting.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

// Pad, Caption and Handle are screen pixels; MinSize is in millimetres, like every element and
// band size.
constexpr int Pad = 12;       // pixels around the bands
constexpr int Caption = 18;   // the strip naming each band
constexpr int Handle = 6;     // resize handles of the selection
// No resize handle can bring a side below this, and the width and height boxes of the form stop
// there too.
constexpr double MinSize = 0.5;

// Rounds to a tenth of a millimetre, e.g. 12.34 becomes round(123.4) / 10 = 12.3.
double snap(double mm) { return std::round(mm * 10) / 10; }

// The field name is given only to group bands whose group index is in range; any other band gets
// an empty name.
QString bandCaption(const Band &b, const Section &s)
{
    QString text;
    const QString field = b.group >= 0 && b.group < s.groups.size() ? s.groups[b.group].field : QString();
    switch (b.kind) {
    case BandKind::PageHeader: text = QObject::tr("Cabeçalho de Página"); break;
    case BandKind::Title: text = QObject::tr("Título"); break;
    case BandKind::ColumnHeader: text = QObject::tr("Cabeçalho de Colunas"); break;
    case BandKind::GroupHeader: text = QObject::tr("Cabeçalho do Grupo: %1").arg(field); break;
    case BandKind::Detail: text = QObject::tr("Detalhe"); break;
    case BandKind::GroupFooter: text = QObject::tr("Rodapé do Grupo: %1").arg(field); break;
    case BandKind::Summary: text = QObject::tr("Sumário"); break;
    case BandKind::PageFooter: text = QObject::tr("Rodapé de Página"); break;
    }
    // Hidden bands are still drawn and editable; only the caption tells them apart.
    return b.visible ? text : QObject::tr("%1 (oculta)").arg(text);
}

QString kindName(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Label: return QObject::tr("Texto");
    case ElementKind::Field: return QObject::tr("Campo");
    case ElementKind::Memo: return QObject::tr("Memo");
    case ElementKind::Calc: return QObject::tr("Cálculo");
    case ElementKind::System: return QObject::tr("Variável do sistema");
    case ElementKind::Line: return QObject::tr("Linha");
    case ElementKind::Rect: return QObject::tr("Retângulo");
    case ElementKind::Image: return QObject::tr("Imagem");
    case ElementKind::Barcode: return QObject::tr("Código de barras");
    case ElementKind::SubReport: return QObject::tr("Sub-relatório");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// What the designer writes inside an element in place of its value.
QString placeholder(const Element &e)
{
    switch (e.kind) {
    case ElementKind::Label: return e.text;
    // A memo bound to a field shows the field in brackets; an unbound one shows its fixed text.
    case ElementKind::Memo: return e.field.isEmpty() ? e.text : '[' + e.field + ']';
    case ElementKind::Field: return '[' + e.field + ']';
    case ElementKind::Calc: {
        const QString name = e.calc == CalcKind::Sum ? QObject::tr("Soma") : e.calc == CalcKind::Count ? QObject::tr("Contagem")
                                                                                                     : QObject::tr("Média");
        return QStringLiteral("%1(%2)").arg(name, e.field);
    }
    case ElementKind::System:
        switch (e.system) {
        case SystemKind::PageNumber: return QObject::tr("[Página]");
        case SystemKind::PageCount: return QObject::tr("[Páginas]");
        case SystemKind::PageNofM: return QObject::tr("Página n de m");
        case SystemKind::Date: return QObject::tr("[Data]");
        case SystemKind::Time: return QObject::tr("[Hora]");
        case SystemKind::DateTime: return QObject::tr("[Data e hora]");
        }
        break;
    // A barcode shows its field name when bound, otherwise its fixed data.
    case ElementKind::Barcode: return e.field.isEmpty() ? e.text : e.field;
    default: break;
    }
    return {};
}

} // namespace

// ==================================================================== canvas

class DesignCanvas : public QWidget {
public:
    // The canvas has no Qt parent of its own; the scroll area that shows it takes it over in the
    // designer's constructor.
    explicit DesignCanvas(DesignerWidget *owner) : QWidget(nullptr), m_owner(owner)
    {
        // Tracking lets mouseMoveEvent update the cursor shape while no button is held.
        setMouseTracking(true);
        // Keyboard focus, and so the Delete key, comes only after a click on the canvas.
        setFocusPolicy(Qt::ClickFocus);
    }

    // Pixels per millimetre from the screen's logical resolution, e.g. 96 dpi gives 96 / 25.4 ≈
    // 3.78.
    double scale() const { return logicalDpiX() / 25.4; }

    // Must run whenever the section, a band height or the section width changes, since the scroll
    // area sizes itself from the fixed size set here.
    void relayout()
    {
        const Section &s = m_owner->section();
        // Example at 3.78 px/mm with two bands of 10 mm: 12 + 2 × (18 + 37.8) = 123.6, so the
        // height is 123 + 12 = 135 pixels.
        double h = Pad;
        for (const Band &b : s.bands)
            h += Caption + b.height * scale();
        setFixedSize(int(m_owner->sectionWidth() * scale()) + 2 * Pad, int(h) + Pad);
        update();
    }

    // Each band's area starts below its own caption strip, after the captions and heights of all
    // bands before it; index must be a valid band of the current section.
    QRectF bandRect(int index) const
    {
        const Section &s = m_owner->section();
        double y = Pad;
        for (int i = 0; i < index; ++i)
            y += Caption + s.bands[i].height * scale();
        return QRectF(Pad, y + Caption, m_owner->sectionWidth() * scale(), s.bands[index].height * scale());
    }

    // Element positions are millimetres from the band's top-left corner.
    QRectF elementRect(int band, const Element &e) const
    {
        const QRectF b = bandRect(band);
        const double k = scale();
        // At least 2 pixels each way, so a line of zero height can still be seen and clicked.
        return QRectF(b.left() + e.x * k, b.top() + e.y * k, std::max(e.width * k, 2.0), std::max(e.height * k, 2.0));
    }

    // Eight squares, clockwise from the top-left corner: 0 top-left, 1 top, 2 top-right, 3 right,
    // 4 bottom-right, 5 bottom, 6 bottom-left, 7 left. mouseMoveEvent and cursorAt rely on this
    // order.
    QVector<QRectF> handles(const QRectF &r) const
    {
        const double cx = r.center().x(), cy = r.center().y(), h = Handle / 2.0;
        const QPointF points[] = {r.topLeft(), {cx, r.top()}, r.topRight(), {r.right(), cy},
                                  r.bottomRight(), {cx, r.bottom()}, r.bottomLeft(), {r.left(), cy}};
        QVector<QRectF> list;
        for (const QPointF &p : points)
            list.append(QRectF(p.x() - h, p.y() - h, Handle, Handle));
        return list;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Mid));
        const Section &s = m_owner->section();
        ItemPainter items(p);
        for (int i = 0; i < s.bands.size(); ++i) {
            const Band &b = s.bands[i];
            const QRectF area = bandRect(i);
            const QRectF caption(area.left(), area.top() - Caption, area.width(), Caption);
            // The band of the current selection gets a highlighted caption, also when only the
            // band is selected.
            const bool current = i == m_owner->m_band;
            p.fillRect(caption, current ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
            p.setPen(current ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
            p.setFont(font());
            p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, bandCaption(b, s));
            p.fillRect(area, Qt::white);

            p.save();
            // Clipping keeps an element from painting over the next band's caption.
            p.setClipRect(area.adjusted(0, 0, Pad, 0));  // text that ends on the margin stays whole
            // After this shift elements are drawn in pixels from the band's own corner, which is
            // how drawElement builds its box.
            p.translate(area.topLeft());
            for (const Element &e : b.elements)
                drawElement(p, items, e);
            p.restore();
        }
        // The selection on top of everything.
        if (const Element *e = m_owner->element()) {
            // Drawn after all bands, so a later band's white area cannot hide the frame or its
            // handles.
            const QRectF r = elementRect(m_owner->m_band, *e);
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.setBrush(palette().color(QPalette::Highlight));
            for (const QRectF &h : handles(r))
                p.drawRect(h);
        }
    }

    // Fills a PageItem the way a printed page would, but with placeholder text instead of data,
    // then hands it to the shared ItemPainter.
    void drawElement(QPainter &p, ItemPainter &items, const Element &e)
    {
        const double k = scale();
        const QRectF box(e.x * k, e.y * k, e.width * k, e.height * k);
        PageItem item;
        item.element = &e;
        item.rect = e.rect();
        QString text = placeholder(e);
        if (e.kind == ElementKind::Image) {
            // Embedded bytes win over a file name; an image that cannot be loaded is shown as a
            // dotted box with the kind's name.
            item.image = e.imageData.isEmpty() ? QImage(e.file) : QImage::fromData(e.imageData);
            if (item.image.isNull()) {
                p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
                p.drawRect(box);
                p.drawText(box, Qt::AlignCenter, kindName(e.kind));
            }
        } else if (e.kind == ElementKind::Barcode) {
            // A barcode without fixed data is encoded from sample digits of its kind, so the bars
            // show in the design.
            const QString sample = e.barcode == BarcodeKind::Ean13 ? QStringLiteral("789123456789") : QStringLiteral("12345678");
            item.barcode = encodeBarcode(e.barcode, e.text.isEmpty() ? sample : e.text, e.checkDigit);
        } else if (e.kind == ElementKind::SubReport) {
            p.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
            p.drawRect(box);
            // Only the first section held by the element is named, the same one refreshSections
            // offers for editing.
            const QString pipe = e.sub.empty() ? QString() : e.sub.front().pipeline;
            p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("Sub-relatório: %1").arg(pipe));
            // A sub-report is drawn only as this frame, without the faint outline added below.
            return;
        }
        items.draw(item, text);
        // A faint outline, so an element with nothing to show can be found and grabbed.
        p.setPen(QPen(QColor(180, 180, 180), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }

    // Decides what a left-button drag will do and remembers the starting point, so each move is
    // measured from the press rather than from the previous move.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPointF pos = event->position();
        m_start = pos;
        m_mode = Mode::None;
        const Section &s = m_owner->section();
        // A handle of the selection first, then the topmost element under the mouse.
        if (const Element *e = m_owner->element()) {
            // The 1-pixel slack makes the small squares easier to hit; a handle wins over any
            // element underneath.
            const QVector<QRectF> list = handles(elementRect(m_owner->m_band, *e));
            for (int i = 0; i < list.size(); ++i)
                if (list[i].adjusted(-1, -1, 1, 1).contains(pos)) {
                    m_mode = Mode::Resize;
                    m_handle = i;
                    m_original = e->rect();
                    return;
                }
        }
        // Bands are checked in order, and for each the bottom edge first: a press within 3 pixels
        // of it starts a band-height drag even over an element.
        for (int b = 0; b < s.bands.size(); ++b) {
            const QRectF area = bandRect(b);
            // Example: with a band bottom at y = 200, a press at y = 198 drags the height, one at
            // y = 196 falls to the element test.
            if (std::abs(pos.y() - area.bottom()) <= 3 && pos.x() >= area.left() && pos.x() <= area.right()) {
                m_owner->select(b);
                m_mode = Mode::BandHeight;
                m_originalHeight = s.bands[b].height;
                return;
            }
            // The caption strip counts as part of its band, so clicking it selects the band.
            if (!area.adjusted(0, -Caption, 0, 0).contains(pos))
                continue;
            const QList<Element> &elements = s.bands[b].elements;
            // Searched from the last element back, since later elements are drawn on top and so
            // are the ones the user sees.
            for (int i = int(elements.size()) - 1; i >= 0; --i)
                if (elementRect(b, elements[i]).adjusted(-2, -2, 2, 2).contains(pos)) {
                    m_owner->select(b, i);
                    m_mode = Mode::Move;
                    m_original = elements[i].rect();
                    return;
                }
            // A press inside a band but on no element selects just the band, with no element.
            m_owner->select(b);
            return;
        }
        // A press outside every band clears the selection.
        m_owner->select(-1);
    }

    // Without a drag in progress this only sets the cursor; during one, the pointer's offset is
    // turned into millimetres and applied to the state saved at the press.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPointF pos = event->position();
        if (!(event->buttons() & Qt::LeftButton) || m_mode == Mode::None) {
            setCursor(cursorAt(pos));
            return;
        }
        const double k = scale();
        // Offsets in millimetres, e.g. 19 pixels at 3.78 px/mm is about 5.03 mm.
        const double dx = (pos.x() - m_start.x()) / k, dy = (pos.y() - m_start.y()) / k;
        if (m_mode == Mode::BandHeight) {
            Band *b = m_owner->band();
            // A band's height never goes below zero; the 5.03 mm example above added to 10 mm
            // snaps to 15.0.
            const double height = std::max(0.0, snap(m_originalHeight + dy));
            // Only a real change marks the layout modified and relays out the canvas.
            if (b && b->height != height) {
                b->height = height;
                m_owner->changed();
            }
            return;
        }
        Element *e = m_owner->element();
        Band *b = m_owner->band();
        if (!e || !b)
            return;
        // Starting again from the rectangle saved at the press keeps snapping from adding up
        // across moves.
        QRectF r = m_original;
        if (m_mode == Mode::Move) {
            // A moved element stays inside the section's width and the band's height; an element
            // larger than either is pinned to 0.
            r.moveTo(snap(std::clamp(r.x() + dx, 0.0, std::max(0.0, m_owner->sectionWidth() - r.width()))),
                     snap(std::clamp(r.y() + dy, 0.0, std::max(0.0, b->height - r.height()))));
        } else {
            // Each handle moves only the sides it touches: left for 0, 6 and 7, right for 2 to 4,
            // top for 0 to 2, bottom for 4 to 6.
            double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
            // Dragging a side past the opposite one stops it MinSize short, e.g. a left side
            // pushed beyond a right side at 30 stays at 29.5.
            if (m_handle == 0 || m_handle == 6 || m_handle == 7) left = std::min(snap(left + dx), right - MinSize);
            if (m_handle >= 2 && m_handle <= 4) right = std::max(snap(right + dx), left + MinSize);
            if (m_handle <= 2) top = std::min(snap(top + dy), bottom - MinSize);
            if (m_handle >= 4 && m_handle <= 6) bottom = std::max(snap(bottom + dy), top + MinSize);
            // The left and top sides are clamped at the band's edge only after the MinSize check.
            r = QRectF(QPointF(std::max(0.0, left), std::max(0.0, top)), QPointF(right, bottom));
        }
        if (r != e->rect()) {
            e->setRect(r);
            m_owner->changed();
            update();
        }
    }

    // Drags change the element without refreshing the form, so the form is brought up to date
    // here.
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_mode != Mode::None)
            m_owner->selectionChanged();  // the panel shows where it ended
        m_mode = Mode::None;
    }

    // Delete removes the selected element; other keys go to QWidget so they can reach parent
    // widgets.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Delete)
            m_owner->deleteSelected();
        else
            QWidget::keyPressEvent(event);
    }

private:
    // Set by a press and cleared on release: None means moves only change the cursor.
    enum class Mode { None, Move, Resize, BandHeight };

    // Mirrors the order of tests in mousePressEvent, so the cursor shows what a press would start.
    Qt::CursorShape cursorAt(const QPointF &pos) const
    {
        if (const Element *e = m_owner->element()) {
            const QVector<QRectF> list = handles(elementRect(m_owner->m_band, *e));
            // One shape per handle, in the order handles() builds them: corners diagonal, side
            // midpoints straight.
            static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                     Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            for (int i = 0; i < list.size(); ++i)
                if (list[i].adjusted(-1, -1, 1, 1).contains(pos))
                    return shapes[i];
        }
        const Section &s = m_owner->section();
        // Unlike a press, this test does not look at x, so the split cursor also shows beside a
        // band's edge.
        for (int b = 0; b < s.bands.size(); ++b)
            if (std::abs(pos.y() - bandRect(b).bottom()) <= 3)
                return Qt::SplitVCursor;
        return Qt::ArrowCursor;
    }

    DesignerWidget *m_owner;
    Mode m_mode = Mode::None;
    // Pixel position of the press.
    QPointF m_start;
    // The element's millimetre rectangle at the press.
    QRectF m_original;
    double m_originalHeight = 0;
    // Index of the grabbed handle, 0 to 7 in handles() order.
    int m_handle = 0;
};

// ==================================================================== properties

class PropertyPanel : public QWidget {
public:
    // Builds every row once; showSelection then only hides, shows and fills them for each
    // selection.
    explicit PropertyPanel(DesignerWidget *owner) : QWidget(nullptr), m_owner(owner), m_form(new QFormLayout(this))
    {
        m_kind = new QLabel;
        m_text = new QLineEdit;
        m_pipeline = new QComboBox;
        m_field = new QComboBox;
        m_field->setEditable(true);
        m_format = new QLineEdit;
        m_calc = new QComboBox;
        m_calc->addItems({tr("Soma"), tr("Contagem"), tr("Média")});
        m_system = new QComboBox;
        m_system->addItems({tr("Número da página"), tr("Total de páginas"), tr("Página n de m"), tr("Data"), tr("Hora"),
                            tr("Data e hora")});
        m_family = new QComboBox;
        m_family->setEditable(true);
        m_family->addItems({"Arial", "Times New Roman", "Courier New"});
        // The size box would have no decimals from spin(), so one is set here for sizes like 8.5.
        m_size = spin(4, 72, 1);
        m_size->setDecimals(1);
        m_bold = new QCheckBox(tr("Negrito"));
        m_italic = new QCheckBox(tr("Itálico"));
        m_underline = new QCheckBox(tr("Sublinhado"));
        auto *style = new QWidget;
        auto *styleRow = new QHBoxLayout(style);
        styleRow->setContentsMargins(0, 0, 0, 0);
        styleRow->addWidget(m_bold);
        styleRow->addWidget(m_italic);
        styleRow->addWidget(m_underline);
        m_align = new QComboBox;
        m_align->addItems({tr("Esquerda"), tr("Centro"), tr("Direita")});
        m_borders = new QCheckBox(tr("Borda em volta"));
        m_stretch = new QCheckBox(tr("Cresce com o texto"));
        m_x = spin(0, 2000, 0.1);
        m_y = spin(0, 2000, 0.1);
        m_width = spin(MinSize, 2000, 0.1);
        m_height = spin(MinSize, 2000, 0.1);
        m_image = new QPushButton(tr("Carregar imagem..."));
        m_bandHeight = spin(0, 2000, 0.1);
        m_bandVisible = new QCheckBox(tr("Visível"));

        // Names for whoever drives the panel from outside (tests, scripts).
        m_text->setObjectName("texto");
        m_field->setObjectName("campo");
        m_format->setObjectName("formato");
        m_family->setObjectName("fonte");
        m_size->setObjectName("tamanho");
        m_align->setObjectName("alinhamento");
        m_x->setObjectName("esquerda");
        m_y->setObjectName("topo");
        m_width->setObjectName("largura");
        m_height->setObjectName("altura");
        m_bandHeight->setObjectName("alturaBanda");

        m_form->addRow(tr("Tipo:"), m_kind);
        m_form->addRow(tr("Texto:"), m_text);
        m_form->addRow(tr("Origem:"), m_pipeline);
        m_form->addRow(tr("Campo:"), m_field);
        m_form->addRow(tr("Formato:"), m_format);
        m_form->addRow(tr("Cálculo:"), m_calc);
        m_form->addRow(tr("Valor:"), m_system);
        m_form->addRow(tr("Fonte:"), m_family);
        m_form->addRow(tr("Tamanho:"), m_size);
        m_form->addRow(QString(), style);
        m_form->addRow(tr("Alinhamento:"), m_align);
        m_form->addRow(QString(), m_borders);
        m_form->addRow(QString(), m_stretch);
        m_form->addRow(tr("Esquerda (mm):"), m_x);
        m_form->addRow(tr("Topo (mm):"), m_y);
        m_form->addRow(tr("Largura (mm):"), m_width);
        m_form->addRow(tr("Altura (mm):"), m_height);
        m_form->addRow(QString(), m_image);
        m_form->addRow(tr("Altura da banda (mm):"), m_bandHeight);
        m_form->addRow(QString(), m_bandVisible);

        // Each change made in the form rewrites the whole selection from all its widgets through
        // apply().
        auto edited = [this] { apply(); };
        // textEdited and activated fire only on user action, while currentTextChanged,
        // valueChanged and toggled also fire when showSelection fills the widgets; m_updating
        // keeps those from writing back.
        connect(m_text, &QLineEdit::textEdited, this, edited);
        connect(m_pipeline, &QComboBox::activated, this, [this] {
            fillFields();
            apply();
        });
        // With an editable box this follows every key typed in the field name.
        connect(m_field, &QComboBox::currentTextChanged, this, edited);
        connect(m_format, &QLineEdit::textEdited, this, edited);
        connect(m_calc, &QComboBox::activated, this, edited);
        connect(m_system, &QComboBox::activated, this, edited);
        connect(m_family, &QComboBox::currentTextChanged, this, edited);
        for (QDoubleSpinBox *box : {m_size, m_x, m_y, m_width, m_height, m_bandHeight})
            connect(box, &QDoubleSpinBox::valueChanged, this, edited);
        for (QCheckBox *box : {m_bold, m_italic, m_underline, m_borders, m_stretch, m_bandVisible})
            connect(box, &QCheckBox::toggled, this, edited);
        connect(m_align, &QComboBox::activated, this, edited);
        connect(m_image, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(this, tr("Imagem"), QString(),
                                                              tr("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"));
            if (!file.isEmpty() && !m_owner->loadImage(file))
                ui::dialogs().message(tr("O arquivo não contém uma imagem."), ui::Dialogs::Error);
        });
        // Starts with nothing selected, so only empty rows are set up and all element and band
        // rows are hidden.
        showSelection(nullptr, nullptr);
    }

    // Shows the settings of the selection; rows that do not apply are hidden.
    void showSelection(const Band *band, const Element *e)
    {
        // Raised while the widgets are filled, so their change signals do not run apply() on a
        // half-filled form.
        m_updating = true;
        const ElementKind k = e ? e->kind : ElementKind::Label;
        auto row = [&](QWidget *w, bool on) { m_form->setRowVisible(w, on); };
        // Line, rectangle, image and sub-report elements have no font or alignment rows.
        const bool textual = e && k != ElementKind::Line && k != ElementKind::Rect && k != ElementKind::Image
                             && k != ElementKind::SubReport;
        const bool hasField = e && (k == ElementKind::Field || k == ElementKind::Memo || k == ElementKind::Calc
                                    || k == ElementKind::Barcode || k == ElementKind::Image);
        row(m_kind, e);
        row(m_text, e && (k == ElementKind::Label || k == ElementKind::Memo || k == ElementKind::Barcode));
        row(m_pipeline, hasField && k != ElementKind::Calc);
        row(m_field, hasField);
        row(m_format, e && (k == ElementKind::Field || k == ElementKind::Calc || k == ElementKind::System));
        row(m_calc, e && k == ElementKind::Calc);
        row(m_system, e && k == ElementKind::System);
        // The style row is hidden through its container, which is the parent the layout gave the
        // three check boxes.
        for (QWidget *w : {static_cast<QWidget *>(m_family), static_cast<QWidget *>(m_size),
                           m_bold->parentWidget(), static_cast<QWidget *>(m_align), static_cast<QWidget *>(m_borders)})
            row(w, textual);
        row(m_stretch, e && (k == ElementKind::Field || k == ElementKind::Memo));
        for (QWidget *w : {m_x, m_y, m_width, m_height})
            row(w, e);
        row(m_image, e && k == ElementKind::Image);
        row(m_bandHeight, band);
        row(m_bandVisible, band);
        if (e) {
            m_kind->setText(kindName(k));
            m_text->setText(e->text);
            m_pipeline->clear();
            // An empty pipeline name stands for the report's own data.
            m_pipeline->addItem(tr("(dados do relatório)"), QString());
            for (const Pipeline *p : m_owner->m_report ? m_owner->m_report->pipelines() : QList<Pipeline *>())
                m_pipeline->addItem(p->name(), p->name());
            if (m_pipeline->findData(e->pipeline) < 0)  // a pipeline this report was not given
                m_pipeline->addItem(e->pipeline, e->pipeline);
            m_pipeline->setCurrentIndex(m_pipeline->findData(e->pipeline));
            fillFields();
            m_field->setCurrentText(e->field);
            m_format->setText(e->format);
            m_calc->setCurrentIndex(int(e->calc));
            m_system->setCurrentIndex(int(e->system));
            m_family->setCurrentText(e->font.family);
            m_size->setValue(e->font.size);
            m_bold->setChecked(e->font.bold);
            m_italic->setChecked(e->font.italic);
            m_underline->setChecked(e->font.underline);
            // Only the horizontal part of the alignment maps to the box: right to 2, centre to 1,
            // anything else to 0.
            m_align->setCurrentIndex((e->alignment & Qt::AlignRight) ? 2 : (e->alignment & Qt::AlignHCenter) ? 1 : 0);
            m_borders->setChecked(e->borders == AllBorders);
            m_stretch->setChecked(e->stretch);
            m_x->setValue(e->x);
            m_y->setValue(e->y);
            m_width->setValue(e->width);
            m_height->setValue(e->height);
        }
        if (band) {
            m_bandHeight->setValue(band->height);
            m_bandVisible->setChecked(band->visible);
        }
        m_updating = false;
    }

    // These widgets are reachable from outside the class, unlike the rest of the form.
    QLineEdit *m_text;
    QComboBox *m_field, *m_align, *m_family;
    QDoubleSpinBox *m_size, *m_x, *m_y, *m_width, *m_height, *m_bandHeight;
    QCheckBox *m_bold;

private:
    // The boxes take no parent here; the form layout takes them over when the rows are added.
    QDoubleSpinBox *spin(double min, double max, double step)
    {
        auto *box = new QDoubleSpinBox;
        box->setRange(min, max);
        box->setSingleStep(step);
        // Boxes that step by less than 1 show three decimals, the others whole numbers.
        box->setDecimals(step < 1 ? 3 : 0);
        // Without keyboard tracking, valueChanged fires on Enter or when focus leaves, not on each
        // partial number typed.
        box->setKeyboardTracking(false);
        return box;
    }

    // Lists the fields of the pipeline chosen in the form and keeps the typed field name even when
    // the new list lacks it.
    void fillFields()
    {
        // The previous flag is put back, so a call from showSelection stays inside its own guard
        // while a call after a pipeline change still lets apply() run once afterwards.
        const bool was = m_updating;
        m_updating = true;
        const QString current = m_field->currentText();
        m_field->clear();
        m_field->addItems(m_owner->fieldsOf(m_pipeline->currentData().toString()));
        m_field->setCurrentText(current);
        m_updating = was;
    }

    // Writes the panel into the selection.
    void apply()
    {
        // Filling the form in showSelection would otherwise write half-loaded values into the
        // element.
        if (m_updating)
            return;
        if (Element *e = m_owner->element()) {
            e->text = m_text->text();
            // A calculation's pipeline row is hidden, so its pipeline is left as it was.
            if (e->kind != ElementKind::Calc)
                e->pipeline = m_pipeline->currentData().toString();
            e->field = m_field->currentText();
            e->format = m_format->text();
            e->calc = CalcKind(m_calc->currentIndex());
            e->system = SystemKind(m_system->currentIndex());
            e->font.family = m_family->currentText();
            e->font.size = m_size->value();
            e->font.bold = m_bold->isChecked();
            e->font.italic = m_italic->isChecked();
            e->font.underline = m_underline->isChecked();
            const int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            // The vertical part of the alignment is kept; the max guards an index of -1 from an
            // empty box.
            e->alignment = (e->alignment & Qt::AlignVertical_Mask) | horizontal[std::max(0, m_align->currentIndex())];
            // The border setting is rewritten only when the box disagrees with it, so an element
            // with some sides bordered keeps them while other settings are edited.
            if (m_borders->isChecked() != (e->borders == AllBorders))
                e->borders = m_borders->isChecked() ? AllBorders : NoBorder;
            e->stretch = m_stretch->isChecked();
            // Rows hidden for this kind still hold the values showSelection loaded, so writing
            // them all back leaves those settings unchanged.
            e->setRect(QRectF(m_x->value(), m_y->value(), m_width->value(), m_height->value()));
        }
        if (Band *b = m_owner->band()) {
            b->height = m_bandHeight->value();
            b->visible = m_bandVisible->isChecked();
        }
        // Called even when nothing is selected.
        m_owner->changed();
    }

    DesignerWidget *m_owner;
    QFormLayout *m_form;
    QLabel *m_kind;
    QComboBox *m_pipeline, *m_calc, *m_system;
    QLineEdit *m_format;
    QCheckBox *m_italic, *m_underline, *m_borders, *m_stretch, *m_bandVisible;
    QPushButton *m_image;
    bool m_updating = false;
};

// ==================================================================== designer

DesignerWidget::DesignerWidget(QWidget *parent) : QWidget(parent)
{
    // The toolbar's actions all work on the current selection or section through the designer's
    // own methods.
    auto *toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction(tr("Salvar"), this, [this] { save(); });
    toolbar->addSeparator();
    toolbar->addAction(tr("Texto"), this, [this] { addElement(ElementKind::Label); });
    toolbar->addAction(tr("Campo"), this, [this] { addElement(ElementKind::Field); });
    toolbar->addAction(tr("Linha"), this, [this] { addElement(ElementKind::Line); });
    toolbar->addAction(tr("Imagem"), this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Imagem"), QString(),
                                                          tr("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (file.isEmpty())
            return;
        // The image element is added first because loadImage writes into the selected element; if
        // loading fails the new element stays, without an image.
        addElement(ElementKind::Image);
        if (!loadImage(file))
            ui::dialogs().message(tr("O arquivo não contém uma imagem."), ui::Dialogs::Error);
    });
    toolbar->addAction(tr("Excluir"), this, [this] { deleteSelected(); });
    toolbar->addSeparator();
    toolbar->addWidget(new QLabel(tr(" Seção: ")));
    m_sectionBox = new QComboBox;
    toolbar->addWidget(m_sectionBox);
    connect(m_sectionBox, &QComboBox::activated, this, [this](int index) { showSection(index); });

    // The canvas and the form are given this widget so they can read and change its layout copy
    // and selection.
    m_canvas = new DesignCanvas(this);
    m_canvas->setObjectName("canvas");
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Mid);
    m_panel = new PropertyPanel(this);
    auto *panelScroll = new QScrollArea;
    panelScroll->setWidget(m_panel);
    panelScroll->setWidgetResizable(true);
    auto *split = new QSplitter;
    split->addWidget(scroll);
    split->addWidget(panelScroll);
    split->setStretchFactor(0, 1);
    split->setCollapsible(1, false);
    panelScroll->setMinimumWidth(380);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(split);
    // Sizes the canvas for the empty layout it starts with.
    m_canvas->relayout();
}

DesignerWidget::~DesignerWidget() = default;

// The designer edits its own copy of the report's layout; the report is left untouched until
// save(). A null report gives an empty layout.
void DesignerWidget::setReport(Report *report)
{
    m_report = report;
    // Sections, selection and the modified flag all start over for the new layout.
    m_layout = report ? report->layout() : Layout();
    m_path.clear();
    m_band = m_element = -1;
    m_modified = false;
    refreshSections();
    m_canvas->relayout();
    selectionChanged();
}

// Returns false with no report, or when onSave refuses the template; the modified flag is then
// left as it was.
bool DesignerWidget::save()
{
    if (!m_report)
        return false;
    // Kept so a refused save leaves the report with the layout it had before.
    const Layout before = m_report->layout();
    m_report->setLayout(m_layout);
    // saveTemplate() reads the layout just given to the report; without an onSave handler the save
    // always succeeds.
    if (onSave && !onSave(m_report->saveTemplate())) {
        m_report->setLayout(before);
        return false;
    }
    m_modified = false;
    // Sent on every successful save, even when the flag was already false.
    emit modifiedChanged(false);
    emit saved();
    return true;
}

// ---------------------------------------------------------------- sections

void DesignerWidget::refreshSections()
{
    // Each entry is the path to one section: the band and element index of each sub-report element
    // to go through, starting from the main report.
    m_sections.clear();
    QStringList names;
    std::function<void(const Section &, const QList<std::pair<int, int>> &)> collect =
        [&](const Section &s, const QList<std::pair<int, int>> &path) {
            m_sections.append(path);
            // The main report comes first, with an empty path; sub-reports are numbered 1, 2, … in
            // the order this depth-first walk finds them, since names.size() is read before the
            // name is added.
            names << (path.isEmpty() ? tr("Relatório") : tr("Sub-relatório %1 (%2)").arg(names.size()).arg(s.pipeline));
            for (int b = 0; b < s.bands.size(); ++b)
                for (int e = 0; e < s.bands[b].elements.size(); ++e)
                    if (s.bands[b].elements[e].kind == ElementKind::SubReport && !s.bands[b].elements[e].sub.empty())
                        collect(s.bands[b].elements[e].sub.front(), QList<std::pair<int, int>>(path) << std::pair(b, e));
        };
    collect(m_layout.report, {});
    m_sectionBox->clear();
    m_sectionBox->addItems(names);
    // The shown section keeps its place in the box; a path no longer listed shows the first entry.
    m_sectionBox->setCurrentIndex(std::max(0, int(m_sections.indexOf(m_path))));
}

QWidget *DesignerWidget::canvas() const { return m_canvas; }

// Pixel rectangle of an element on the canvas for the section shown, or an empty rectangle for
// indexes out of range.
QRect DesignerWidget::elementGeometry(int band, int element) const
{
    // section() is not const, so the cast lets this const query walk the path.
    auto *self = const_cast<DesignerWidget *>(this);
    const Section &s = self->section();
    if (band < 0 || band >= s.bands.size() || element < 0 || element >= s.bands[band].elements.size())
        return {};
    return m_canvas->elementRect(band, s.bands[band].elements[element]).toRect();
}

int DesignerWidget::sectionCount() const { return int(m_sections.size()); }

// Out-of-range indexes are ignored.
void DesignerWidget::showSection(int index)
{
    if (index < 0 || index >= m_sections.size())
        return;
    m_path = m_sections[index];
    m_sectionBox->setCurrentIndex(index);
    // Band and element indexes belong to the section they were chosen in, so the selection is
    // cleared.
    m_band = m_element = -1;
    m_canvas->relayout();
    selectionChanged();
}

// Walks m_path from the main report; each step expects a sub-report element that holds at least
// one section, as refreshSections only records such paths.
Section &DesignerWidget::section()
{
    Section *s = &m_layout.report;
    // Only the first section of each sub-report is followed.
    for (const auto &[b, e] : std::as_const(m_path))
        s = &s->bands[b].elements[e].sub.front();
    return *s;
}

// Millimetres the bands are drawn across, never below 10.
double DesignerWidget::sectionWidth()
{
    if (m_path.isEmpty()) {
        const PageSetup &p = m_layout.page;
        // For the main report, the page width less its left and right margins, e.g. 210 − 15 − 10
        // = 185.
        return std::max(10.0, p.size().width() - p.left - p.right);
    }
    Section *s = &m_layout.report;
    const Element *holder = nullptr;
    for (const auto &[b, e] : std::as_const(m_path)) {
        holder = &s->bands[b].elements[e];
        s = &s->bands[b].elements[e].sub.front();
    }
    // A sub-report is as wide as the element that holds it.
    return std::max(10.0, holder->width);
}

// An empty name means the pipeline of the section shown; with no report or an unknown pipeline the
// list is empty.
QStringList DesignerWidget::fieldsOf(const QString &pipeline)
{
    const Pipeline *p = m_report ? m_report->pipeline(pipeline.isEmpty() ? section().pipeline : pipeline) : nullptr;
    return p ? p->fieldNames() : QStringList();
}

// ---------------------------------------------------------------- selection and edits

Band *DesignerWidget::band()
{
    // Null when no band is selected or m_band is out of range for the section shown.
    Section &s = section();
    return m_band >= 0 && m_band < s.bands.size() ? &s.bands[m_band] : nullptr;
}

// Null unless both a band and an element of that band are selected.
Element *DesignerWidget::element()
{
    Band *b = band();
    return b && m_element >= 0 && m_element < b->elements.size() ? &b->elements[m_element] : nullptr;
}

// An invalid band clears both indexes; an element index is kept only if it is in range for a valid
// band, so select(b) picks the band alone.
void DesignerWidget::select(int band, int element)
{
    const Section &s = section();
    m_band = band >= 0 && band < s.bands.size() ? band : -1;
    m_element = m_band >= 0 && element >= 0 && element < s.bands[m_band].elements.size() ? element : -1;
    selectionChanged();
}

void DesignerWidget::selectionChanged()
{
    m_panel->showSelection(band(), element());
    m_canvas->update();
}

// Every edit from the canvas, the form or the toolbar comes through here.
void DesignerWidget::changed()
{
    m_canvas->relayout();  // a band's height may have changed
    if (!m_modified) {
        m_modified = true;
        emit modifiedChanged(true);
    }
}

// New elements go into the selected band, or into the detail band when none is selected; without
// either nothing is added.
void DesignerWidget::addElement(ElementKind kind)
{
    Section &s = section();
    if (!band()) {
        Band *detail = s.band(BandKind::Detail);
        if (!detail)
            return;
        // The index is the distance from the first band, which holds only if s.band returns a
        // pointer into s.bands.
        m_band = int(detail - s.bands.data());
    }
    Band &b = *band();
    Element e;
    switch (kind) {
    case ElementKind::Field: {
        const QStringList fields = fieldsOf({});
        // A new field is bound to the first field of the section's pipeline, or to an empty name
        // if it has none.
        e = Element::data(fields.value(0), {2, 1, 30, 5});
        break;
    }
    case ElementKind::Line: e = Element::line({2, 1, 50, 1}); break;
    case ElementKind::Image: e = Element::image({2, 1, 30, 15}); break;
    case ElementKind::Label: e = Element::label(tr("Texto"), {2, 1, 30, 5}); break;
    default:
        e.kind = kind;
        e.setRect({2, 1, 30, 5});
        break;
    }
    // The band grows to fit with 1 mm to spare, e.g. a 4 mm band gets an element at y 1 of height
    // 5 and becomes 7 mm.
    if (b.height < e.y + e.height)
        b.height = e.y + e.height + 1;
    b.elements.append(e);
    // The new element is last, so it is drawn on top and becomes the selection.
    m_element = int(b.elements.size()) - 1;
    changed();
    selectionChanged();
}

// The band stays selected after its element is removed.
void DesignerWidget::deleteSelected()
{
    Band *b = band();
    if (!b || !element())
        return;
    // Removing a sub-report removes its sections too, so the section list is built again.
    const bool hadSections = b->elements[m_element].kind == ElementKind::SubReport;
    b->elements.removeAt(m_element);
    m_element = -1;
    if (hadSections)
        refreshSections();
    changed();
    selectionChanged();
}

// Embeds the file's bytes into the selected image element; false if no image element is selected,
// the file cannot be opened or its bytes are not an image.
bool DesignerWidget::loadImage(const QString &fileName)
{
    Element *e = element();
    QFile file(fileName);
    if (!e || e->kind != ElementKind::Image || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Decoded only to check it: the raw bytes are what gets stored.
    if (QImage::fromData(bytes).isNull())
        return false;
    e->imageData = bytes;
    // drawElement prefers embedded bytes, and clearing the name leaves the bytes as the only
    // source.
    e->file.clear();
    changed();
    return true;
}

} // namespace report
