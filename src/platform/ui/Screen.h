#pragma once
#include "ui/DatasetModel.h"
#include "ui/DbNavigator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTabWidget;
class QWidget;

namespace ds {
class DataSource;
class Dataset;
} // namespace ds

namespace ui::screen {

// A form's layout as data: which controls it has (by the names the form's code uses), their
// captions, the fields they show and how they nest. A form declares its controls once, in a
// list that reads like the table of its layout, and build() makes the widgets, lays them out
// and binds them; the form's handlers then find them in its members.
//
//     build(GroupBox1, dtsDB, {
//         edit("edtDescricao", "Descrição", "TX_DESCRICAO").into(edtDescricao),
//         combo("edtSite", "Site", "TP_SITE", {"Sim\tS", "Não\tN"}).into(edtSite),
//     });
//
// A container lays its items out one under the other, each captioned item with its caption
// beside it; a row lays them side by side. Data-aware items are bound to the data source of the
// nearest item that names one (source()), else to the one given to build().
struct Item {
    enum Kind {
        Edit, Memo, Currency, Date, Combo, Lookup, Check, Image, Grid, Search, Navigator,
        Label, Button, Group, Pages, Page, Row, Column, Stretch, Custom
    };

    Kind kind = Column;
    QString name = {};
    QString caption = {};
    QString field = {};
    QStringList items = {};         // Combo: "Caption\tvalue" items
    QString checked = {};           // Check: the values written
    QString unchecked = {};
    ds::Dataset *list = nullptr;    // Lookup: the rows offered, their key and what they show
    QString keyField = {};
    QString displayField = {};
    QList<GridColumn> columns = {}; // Grid
    QList<DbNavigator::Button> buttons = {};  // Navigator
    bool readOnly = false;
    bool editable = false;          // Combo and Lookup: text may be typed too
    int width = 0;                  // in characters; 0: as the control likes
    int tag = 0;
    ds::DataSource *dataSource = nullptr;
    QList<Item> children = {};
    std::function<QWidget *(QWidget *parent)> make = {};  // Custom
    std::function<void(QWidget *)> assign = {};

    // Stores the widget made into a member of the form.
    template <typename W>
    Item into(W *&member) &&
    {
        assign = [&member](QWidget *widget) { member = dynamic_cast<W *>(widget); };
        return std::move(*this);
    }
    Item withWidth(int characters) && { width = characters; return std::move(*this); }
    Item withTag(int value) && { tag = value; return std::move(*this); }
    Item asReadOnly() && { readOnly = true; return std::move(*this); }
    Item asEditable() && { editable = true; return std::move(*this); }
    // Binds this item and what it holds to another data source.
    Item source(ds::DataSource *source) && { dataSource = source; return std::move(*this); }
};

Item edit(const QString &name, const QString &caption, const QString &field);
Item memo(const QString &name, const QString &caption, const QString &field);
Item currency(const QString &name, const QString &caption, const QString &field);
Item date(const QString &name, const QString &caption, const QString &field);
// A drop-down whose items map a caption to the value stored ("Ativo\tA").
Item combo(const QString &name, const QString &caption, const QString &field, const QStringList &items);
// A drop-down over another dataset's rows: writes keyField, shows displayField. On a lookup
// field, list may be null (the field's own lookup is used).
Item lookup(const QString &name, const QString &caption, const QString &field, ds::Dataset *list = nullptr,
            const QString &keyField = {}, const QString &displayField = {});
Item check(const QString &name, const QString &caption, const QString &field, const QString &checked = QStringLiteral("S"),
           const QString &unchecked = QStringLiteral("N"));
Item image(const QString &name, const QString &field);
Item grid(const QString &name, const QList<GridColumn> &columns);
// An incremental search box over searchField.
Item search(const QString &name, const QString &caption, const QString &searchField);
Item navigator(const QString &name, const QList<DbNavigator::Button> &buttons);
Item label(const QString &name, const QString &caption);
Item button(const QString &name, const QString &caption);
Item group(const QString &name, const QString &caption, const QList<Item> &items);
Item pages(const QString &name, const QList<Item> &pages);
Item page(const QString &name, const QString &caption, const QList<Item> &items);
Item row(const QList<Item> &items);
Item column(const QList<Item> &items);
Item stretch();
// A widget the declaration does not know, made by the form.
Item custom(const QString &name, const QString &caption, std::function<QWidget *(QWidget *parent)> make);

// Gives a box the accessible name of the caption beside it (mnemonic and extra blanks left
// out), so that screen readers and scripted use find it by what the user reads. build() does it
// for every captioned item; a box laid out by hand calls it.
void nameAfterCaption(QWidget *widget, const QString &caption);

// Makes the items inside parent (which gets a layout unless it has one, then they are added
// to it) bound to source.
void build(QWidget *parent, ds::DataSource *source, const QList<Item> &items);
// Adds pages to a page control the form has already.
void addPages(QTabWidget *pages, ds::DataSource *source, const QList<Item> &items);

} // namespace ui::screen
