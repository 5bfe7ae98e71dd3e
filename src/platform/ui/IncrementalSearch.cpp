/*
 * Moves a data source's dataset as the user types in the box, then completes the box with the
 * found row's value. Typed text is kept in m_typed apart from the completion, so only growth in
 * what the user really typed triggers a completion.
 */
#include "ui/IncrementalSearch.h"

#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "ui/Guard.h"

namespace ui {

class IncrementalSearch::Link : public ds::DataLink {};

IncrementalSearch::IncrementalSearch(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<Link>())
{
    connect(this, &QLineEdit::textEdited, this, &IncrementalSearch::edited);
    // Text set by the form (not typed) is what the user starts from.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // setText clears isModified, so the completion's own setText would look like form text;
        // m_completing keeps it out of m_typed.
        if (!isModified() && !m_completing)
            m_typed = text;
    });
}

IncrementalSearch::~IncrementalSearch() = default;

ds::DataSource *IncrementalSearch::dataSource() const { return m_link->dataSource(); }

void IncrementalSearch::setDataSource(ds::DataSource *source) { m_link->setDataSource(source); }

bool IncrementalSearch::search(const QString &text)
{
    ds::DataSource *source = m_link->dataSource();
    // With no source, an inactive dataset, no search field or empty text, no locate is tried and
    // the dataset stays put.
    if (!source || source->state() == ds::DataSetState::Inactive || m_field.isEmpty() || text.isEmpty())
        return false;
    return source->dataSet()->locate(m_field, text, ds::LocateOption::PartialKey | ds::LocateOption::CaseInsensitive);
}

void IncrementalSearch::edited(const QString &text)
{
    // Completing after a deletion would put back what the user just took away.
    const bool grew = text.size() > m_typed.size();
    m_typed = text;
    bool found = false;
    // A search that throws shows its error and ends here like a miss. A deletion ends here even
    // after a match.
    if (!guarded([&] { found = search(text); }) || !found || !grew)
        return;
    const ds::Field *f = m_link->dataSource()->dataSet()->findField(m_field);
    const QString value = f ? f->asString() : QString();
    // A value no longer than the text has nothing left to add.
    if (value.size() <= text.size())
        return;
    m_completing = true;
    // With m_typed "Jo", typing "Joa" and a found value "Joana", the box shows "Joa" + "na" with
    // "na" selected, so the next key replaces it.
    setText(text + value.mid(text.size()));
    setSelection(int(text.size()), int(value.size() - text.size()));
    m_completing = false;
}

} // namespace ui
