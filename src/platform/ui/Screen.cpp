/*
 * Turns a tree of Item descriptions, made by the factory functions at the end, into widgets on a
 * parent. build and addPages hand the items to a Builder. fill gives the parent a form layout when
 * it has none and places each item in it. place adds a buddy label where the caption goes beside
 * the widget. widget creates the control for the item's kind and binds it to the data source
 * passed down, which an item's own dataSource replaces for it and everything under it. Groups,
 * pages, columns and rows recurse through fill or place with that same source.
 */
#include "ui/Screen.h"

#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbCurrencyEdit.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbImage.h"
#include "ui/DbLookupCombo.h"
#include "ui/IncrementalSearch.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <stdexcept>

namespace ui::screen {

namespace {

Item make(Item::Kind kind, const QString &name, const QString &caption = {}, const QString &field = {})
{
    Item item;
    item.kind = kind;
    item.name = name;
    item.caption = caption;
    item.field = field;
    return item;
}

// A container keeps its children as given; they are turned into widgets only when the container
// itself is built.
Item container(Item::Kind kind, const QString &name, const QString &caption, const QList<Item> &items)
{
    Item item = make(kind, name, caption);
    item.children = items;
    return item;
}

// Items whose caption is shown on a label beside them, not on the widget itself.
bool labelled(const Item &item)
{
    switch (item.kind) {
    case Item::Edit: case Item::Memo: case Item::Currency: case Item::Date: case Item::Combo:
    case Item::Lookup: case Item::Search: case Item::Custom:
        // Check, Label, Button and Group show their caption on the widget itself, so they never
        // get a separate label; the kinds listed here get one only when a caption is given.
        return !item.caption.isEmpty();
    default:
        return false;
    }
}

} // namespace

void nameAfterCaption(QWidget *widget, const QString &caption)
{
    // A name already set (by a Custom maker, say) is kept.
    if (!widget->accessibleName().isEmpty())
        return;
    QString name = caption;
    // Removes each ampersand not followed by another: "Sa&ve" becomes "Save" and "A && B" becomes
    // "A & B". simplified then collapses the spaces left over.
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    widget->setAccessibleName(name.simplified());
}

namespace {

int charactersWide(const QWidget *widget, int characters)
{
    // With an average character width of 7 pixels and 10 characters, the minimum is 7 * 10 + 8 =
    // 78 pixels.
    return widget->fontMetrics().averageCharWidth() * characters + 8;
}

// Holds no state; widget, fill and place call one another to walk the item tree depth first.
class Builder {
public:
    QWidget *widget(const Item &item, QWidget *parent, ds::DataSource *source);
    void fill(QWidget *parent, ds::DataSource *source, const QList<Item> &items);

private:
    void place(QLayout *layout, const Item &item, QWidget *parent, ds::DataSource *source);
};

template <typename Control>
Control *bound(Control *control, const Item &item, ds::DataSource *source)
{
    control->setDataSource(source);
    control->setDataField(item.field);
    control->setTag(item.tag);
    // Only a true readOnly is passed on, so a control's own default stays when the item says
    // nothing.
    if (item.readOnly)
        control->setReadOnly(true);
    return control;
}

QWidget *Builder::widget(const Item &item, QWidget *parent, ds::DataSource *source)
{
    // The source is passed down by value, so this one also reaches the children of a container
    // item.
    if (item.dataSource)
        source = item.dataSource;
    QWidget *w = nullptr;
    switch (item.kind) {
    case Item::Edit: w = bound(new DbEdit(parent), item, source); break;
    case Item::Memo: w = bound(new DbMemo(parent), item, source); break;
    case Item::Currency: w = bound(new DbCurrencyEdit(parent), item, source); break;
    case Item::Date: w = bound(new DbDateEdit(parent), item, source); break;
    case Item::Combo: {
        auto *box = new DbComboBox(parent);
        box->setEditable(item.editable);
        box->setMappedItems(item.items);
        w = bound(box, item, source);
        break;
    }
    case Item::Lookup: {
        auto *box = new DbLookupCombo(parent);
        // Without a list dataset the lookup is left with no lookup set.
        if (item.list)
            box->setLookup(item.list, item.keyField, item.displayField);
        // A lookup that is not editable only takes values from its list.
        box->setListOnly(!item.editable);
        w = bound(box, item, source);
        break;
    }
    case Item::Check: {
        auto *box = new DbCheckBox(item.caption, parent);
        box->setValueChecked(item.checked);
        box->setValueUnchecked(item.unchecked);
        w = bound(box, item, source);
        break;
    }
    case Item::Image: {
        auto *view = new DbImage(parent);
        w = bound(view, item, source);
        break;
    }
    case Item::Grid: {
        // A grid has no data field, so it is set up here instead of through bound, and its
        // read-only state is always set, false included.
        auto *grid = new DbGrid(parent);
        grid->setDataSource(source);
        grid->setColumns(item.columns);
        grid->setReadOnly(item.readOnly);
        grid->setTag(item.tag);
        w = grid;
        break;
    }
    case Item::Search: {
        auto *box = new IncrementalSearch(parent);
        box->setDataSource(source);
        // The item's field is the search field here, not a data field to edit.
        box->setSearchField(item.field);
        box->setTag(item.tag);
        w = box;
        break;
    }
    case Item::Navigator: {
        auto *nav = new DbNavigator(parent);
        nav->setButtons(item.buttons);
        nav->setDataSource(source);
        nav->setTag(item.tag);
        w = nav;
        break;
    }
    case Item::Label: {
        auto *text = new QLabel(item.caption, parent);
        text->setTextFormat(Qt::PlainText);
        w = text;
        break;
    }
    case Item::Button: w = new QPushButton(item.caption, parent); break;
    case Item::Group: {
        auto *box = new QGroupBox(item.caption, parent);
        fill(box, source, item.children);
        w = box;
        break;
    }
    case Item::Pages: {
        auto *tabs = new QTabWidget(parent);
        for (const Item &page : item.children)
            tabs->addTab(widget(page, tabs, source), page.caption);
        w = tabs;
        break;
    }
    case Item::Page:
    case Item::Column:
    case Item::Row: {
        w = new QWidget(parent);
        // A Row places its children side by side in a margin-free horizontal box; Page and Column
        // get a form layout through fill.
        if (item.kind == Item::Row) {
            auto *layout = new QHBoxLayout(w);
            layout->setContentsMargins(0, 0, 0, 0);
            for (const Item &child : item.children)
                place(layout, child, w, source);
        } else {
            fill(w, source, item.children);
            if (item.kind == Item::Column)
                w->layout()->setContentsMargins(0, 0, 0, 0);
        }
        break;
    }
    case Item::Custom: w = item.make(parent); break;
    // A stretch makes no widget; place adds it as layout space before ever calling here.
    case Item::Stretch: break;
    }
    if (!w)
        return nullptr;
    if (!item.name.isEmpty())
        w->setObjectName(item.name);
    if (item.width > 0)
        w->setMinimumWidth(charactersWide(w, item.width));
    // assign runs last, so it sees the widget already named and sized.
    if (item.assign)
        item.assign(w);
    return w;
}

void Builder::place(QLayout *layout, const Item &item, QWidget *parent, ds::DataSource *source)
{
    auto *box = qobject_cast<QBoxLayout *>(layout);
    // A stretch only has meaning in a box layout; in a form layout it is dropped.
    if (item.kind == Item::Stretch) {
        if (box)
            box->addStretch(1);
        return;
    }
    QWidget *w = widget(item, parent, source);
    QLabel *caption = nullptr;
    // The label is a child of the same parent and the widget's buddy, so its mnemonic moves the
    // focus to the widget.
    if (labelled(item)) {
        caption = new QLabel(item.caption, parent);
        caption->setBuddy(w);
        nameAfterCaption(w, item.caption);
    }
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        // In a form the caption takes the label column; without one the widget spans the whole
        // row.
        if (caption)
            form->addRow(caption, w);
        else
            form->addRow(w);
    } else if (box) {
        if (caption)
            box->addWidget(caption);
        // Grids, memos, pages and groups take what room there is.
        const bool grows = item.kind == Item::Grid || item.kind == Item::Memo || item.kind == Item::Pages
                           || item.kind == Item::Group || item.kind == Item::Column;
        box->addWidget(w, grows ? 1 : 0);
    } else {
        // Any other layout the parent already had takes the caption and then the widget, in that
        // order.
        if (caption)
            layout->addWidget(caption);
        layout->addWidget(w);
    }
}

void Builder::fill(QWidget *parent, ds::DataSource *source, const QList<Item> &items)
{
    // A layout the caller set on the parent beforehand is used as it is; a new form layout is made
    // only when there is none.
    QLayout *layout = parent->layout();
    if (!layout) {
        auto *form = new QFormLayout(parent);
        // Every field that is not fixed-size widens with the form, not just the edits.
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        layout = form;
    }
    for (const Item &item : items)
        place(layout, item, parent, source);
}

} // namespace

// Each factory only fills in an Item; nothing is created until build or addPages.
Item edit(const QString &name, const QString &caption, const QString &field) { return make(Item::Edit, name, caption, field); }
Item memo(const QString &name, const QString &caption, const QString &field) { return make(Item::Memo, name, caption, field); }
Item currency(const QString &name, const QString &caption, const QString &field) { return make(Item::Currency, name, caption, field); }
Item date(const QString &name, const QString &caption, const QString &field) { return make(Item::Date, name, caption, field); }

Item combo(const QString &name, const QString &caption, const QString &field, const QStringList &items)
{
    Item item = make(Item::Combo, name, caption, field);
    item.items = items;
    return item;
}

Item lookup(const QString &name, const QString &caption, const QString &field, ds::Dataset *list, const QString &keyField,
            const QString &displayField)
{
    Item item = make(Item::Lookup, name, caption, field);
    item.list = list;
    item.keyField = keyField;
    item.displayField = displayField;
    return item;
}

Item check(const QString &name, const QString &caption, const QString &field, const QString &checked, const QString &unchecked)
{
    Item item = make(Item::Check, name, caption, field);
    item.checked = checked;
    item.unchecked = unchecked;
    return item;
}

Item image(const QString &name, const QString &field) { return make(Item::Image, name, {}, field); }

Item grid(const QString &name, const QList<GridColumn> &columns)
{
    Item item = make(Item::Grid, name);
    item.columns = columns;
    return item;
}

Item search(const QString &name, const QString &caption, const QString &searchField)
{
    return make(Item::Search, name, caption, searchField);
}

Item navigator(const QString &name, const QList<DbNavigator::Button> &buttons)
{
    Item item = make(Item::Navigator, name);
    item.buttons = buttons;
    return item;
}

Item label(const QString &name, const QString &caption) { return make(Item::Label, name, caption); }
Item button(const QString &name, const QString &caption) { return make(Item::Button, name, caption); }
Item group(const QString &name, const QString &caption, const QList<Item> &items) { return container(Item::Group, name, caption, items); }
Item pages(const QString &name, const QList<Item> &pages) { return container(Item::Pages, name, {}, pages); }
Item page(const QString &name, const QString &caption, const QList<Item> &items) { return container(Item::Page, name, caption, items); }
// Rows and columns have no name, so their widgets get no object name.
Item row(const QList<Item> &items) { return container(Item::Row, {}, {}, items); }
Item column(const QList<Item> &items) { return container(Item::Column, {}, {}, items); }
Item stretch() { return make(Item::Stretch, {}); }

Item custom(const QString &name, const QString &caption, std::function<QWidget *(QWidget *parent)> maker)
{
    Item item = make(Item::Custom, name, caption);
    item.make = std::move(maker);
    return item;
}

void build(QWidget *parent, ds::DataSource *source, const QList<Item> &items)
{
    // A fresh Builder each time; the items are placed into the parent's existing layout or a new
    // form layout.
    Builder().fill(parent, source, items);
}

void addPages(QTabWidget *pages, ds::DataSource *source, const QList<Item> &items)
{
    Builder builder;
    for (const Item &page : items) {
        // Pages before the offending item are already added as tabs when this throws.
        if (page.kind != Item::Page)
            throw std::logic_error("addPages takes pages only");
        pages->addTab(builder.widget(page, pages, source), page.caption);
    }
}

} // namespace ui::screen
