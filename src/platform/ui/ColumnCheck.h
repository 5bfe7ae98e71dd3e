#pragma once
#include <QString>
#include <QVariant>
#include <functional>

namespace ds { class Field; }

namespace ui {

// Why a value typed into a box cannot go to the column its field comes from, naming the box:
// a number beyond what the column holds (a NUMERIC(9,2) is kept in 32 bits: up to
// 21.474.836,47), a text with characters the database's character set has no place for (they
// would be stored as '?'). Empty when nothing speaks against it; the server still checks what
// reaches it.
QString columnRefusal(const ds::Field &field, const QVariant &value, const QString &box);

// While it lives, what is written to the field is checked by columnRefusal before it is stored
// (after the field's own OnValidate, which stays in force), and the field's own refusals (a
// text that is no number ...) name the box. The data-aware boxes and the grid's cells write
// through one, so that every form refuses such values the same way.
class BoxWrite {
public:
    BoxWrite(ds::Field &field, const QString &box);
    ~BoxWrite();
    BoxWrite(const BoxWrite &) = delete;
    BoxWrite &operator=(const BoxWrite &) = delete;

private:
    ds::Field &m_field;
    std::function<void(ds::Field &)> m_onValidate;
    QString m_label;
};

} // namespace ui
