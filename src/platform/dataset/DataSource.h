#pragma once
#include "dataset/Types.h"

#include <QList>
#include <QObject>
#include <functional>

namespace ds {

class Dataset;
class Field;
class DataSource;

// An observer of a data source: a data-aware control, a detail dataset ...
class DataLink {
public:
    virtual ~DataLink();
    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);

    virtual void activeChanged() {}
    virtual void dataSetChanged() {}               // rows, position or everything changed
    virtual void recordChanged(Field *field) {}   // a field of the active row changed
    virtual void stateChanged() {}
    virtual void updateData() {}                   // hand pending input to the fields (before post)

private:
    friend class DataSource;
    DataSource *m_source = nullptr;
};

// Connects a dataset to the controls and details that show it.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Dataset *dataset, QObject *parent = nullptr);
    ~DataSource() override;

    Dataset *dataSet() const { return m_dataset; }
    void setDataSet(Dataset *dataset);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // The dataset's state; Inactive when there is none or the source is disabled.
    DataSetState state() const;
    // Puts the dataset in edit mode when allowed (auto-edit); whether it is editing now.
    bool edit();

    // Handlers in the classic form: field is null when the whole row or position changed.
    std::function<void(DataSource &, Field *)> onDataChange;
    std::function<void(DataSource &)> onStateChange;
    std::function<void(DataSource &)> onUpdateData;

    void addLink(DataLink *link);
    void removeLink(DataLink *link);

signals:
    void dataChanged(ds::Field *field);
    void stateChanged();

private:
    friend class Dataset;
    void activeChanged();
    // The source itself changed (its dataset, enabled): every link takes it afresh.
    void announceActive();
    void dataSetChanged();
    void recordChanged(Field *field);
    void stateChangedEvent();
    void updateData();

    Dataset *m_dataset = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    QList<DataLink *> m_links;
};

} // namespace ds
