#pragma once
#include <QLineEdit>
#include <memory>

namespace ds { class DataSource; }

namespace ui {

// A search box over a data source's dataset: as the user types, the dataset moves to the first
// row whose search field begins with the text, in any letter case; the box then shows that
// row's value with the part not typed selected, so the next key typed replaces it. Text that
// begins no row leaves the dataset where it is.
class IncrementalSearch : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit IncrementalSearch(QWidget *parent = nullptr);
    ~IncrementalSearch() override;

    ds::DataSource *dataSource() const;
    void setDataSource(ds::DataSource *source);
    QString searchField() const { return m_field; }
    void setSearchField(const QString &name) { m_field = name; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Moves the dataset to the first row whose search field begins with text; false when none.
    bool search(const QString &text);

private:
    class Link;
    void edited(const QString &text);
    std::unique_ptr<Link> m_link;
    QString m_field;
    QString m_typed;  // what the user typed, without the completion
    bool m_completing = false;
    int m_tag = 0;
};

} // namespace ui
