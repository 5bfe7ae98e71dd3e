// How a dataset reads its store's rows: as they are needed, from the first row, from the
// last one, or around a row far away, the rows between left as gaps of placeholders. The
// rules each step keeps are in READING.md, beside this file.
#include "dataset/Dataset.h"

#include "dataset/DatasetDetail.h"

#include <QMetaObject>
#include <QScopeGuard>

namespace ds {

using namespace detail;

// ---------------------------------------------------------------- state

void Dataset::resetReading()
{
    m_gaps.clear();
    for (FillerState &f : m_fillers)
        f = FillerState();
    m_snapshotCount = -1;
    m_snapshotPlaced = 0;
    m_ownDelta = 0;
    m_heldKeys.clear();
    m_deletedKeys.clear();
    m_readVersions.clear();
}

const Dataset::Row &Dataset::readVersion(const Row &row) const
{
    const auto it = m_readVersions.constFind(row.id);
    return it != m_readVersions.constEnd() ? *it : row;
}

QString Dataset::heldKey(const Row &row, const QList<Field *> &keys) const
{
    return rowKey(readVersion(row), keys);
}

int Dataset::snapshotCount()
{
    if (m_snapshotCount < 0) {
        // Kept as the rows of the open: a store reading outside a snapshot counts this
        // list's writes so far too.
        m_snapshotCount = countRows();
        if (m_snapshotCount >= 0 && !readsSnapshot())
            m_snapshotCount -= m_ownDelta;
    }
    return m_snapshotCount;
}

bool Dataset::storeOrdersUnread() const
{
    return !m_allFetched && storeOrdersRows();
}

bool Dataset::storeOrdersRows() const
{
    return !filteredInMemory() && m_sortFields.isEmpty();
}

bool Dataset::canLeaveGaps()
{
    return storeOrdersUnread() && readsSnapshot() && !keyFieldList().isEmpty() && readsElsewhere();
}

// ---------------------------------------------------------------- the first reading

void Dataset::storeRow(Row &&row, quint64 id)
{
    row.id = m_nextRowId++;
    if (id != 0)
        row.id = id;
    row.values.resize(int(m_fields.size()));
    row.values.pack();
    row.calculated = 0;
    m_rows.append(std::move(row));
}

void Dataset::fetchMore(int count)
{
    if (m_allFetched)
        return;
    if (!m_gaps.isEmpty()) {
        // Every row not read is in a gap: the first one is read on.
        fillGap(0, true, count);
        return;
    }
    QList<Row> rows;
    fetchRows(rows, count);
    if (rows.isEmpty() || !rowsPending())
        m_allFetched = true;
    // A store that reads outside a snapshot may give again a row written here since.
    const bool skipTouched = !readsSnapshot() && !m_touchedKeys.isEmpty();
    const QList<Field *> keys = skipTouched || !m_pendingIds.isEmpty() ? keyFieldList() : QList<Field *>();
    for (Row &r : rows) {
        quint64 id = 0;
        if (!keys.isEmpty()) {
            const QString key = rowKey(r, keys);
            if (skipTouched && m_touchedKeys.remove(key))
                continue;
            id = m_pendingIds.take(key);
        }
        ++m_snapshotPlaced;
        storeRow(std::move(r), id);
        const int index = int(m_rows.size()) - 1;
        if (passesFilter(index))
            m_view.append(index);
    }
    if (m_allFetched)
        fetchFinished();
}

void Dataset::fetchFinished()
{
    readingFinished();
    m_touchedKeys.clear();
    m_pendingIds.clear();
    m_heldKeys.clear();
    m_deletedKeys.clear();
    m_readVersions.clear();
    const bool told = m_countTold && m_snapshotCount >= 0 && m_snapshotCount + m_ownDelta != int(m_view.size());
    m_countTold = false;
    if (told) {
        // The count given to the controls was not the count of the rows that came: they
        // take the rows afresh, once the work that fetched them is over.
        QMetaObject::invokeMethod(this, [this] { if (active()) notifyDataSetChanged(); }, Qt::QueuedConnection);
    }
}

bool Dataset::viewHas(int viewIndex)
{
    if (viewIndex < 0)
        return false;
    // (the operations that reckon places read a lost reading again before they do; this is
    // for the rest, which must not take the end of a lost reading for the end of the rows)
    if (viewIndex >= m_view.size() || inGap(viewIndex))
        resumeReading();
    // A placeholder is read from the nearer side of its gap.
    for (int g = gapAt(viewIndex); g >= 0; g = gapAt(viewIndex)) {
        const Gap &gap = m_gaps[g];
        const int fromFront = viewIndex - gap.at;
        const int fromBack = gap.at + gap.size - 1 - viewIndex;
        const bool front = fromFront <= fromBack;
        fillGap(g, front, qMax(firstBatch, (front ? fromFront : fromBack) + 1));
    }
    while (viewIndex >= m_view.size() && !m_allFetched && m_gaps.isEmpty()) {
        m_fetchBatch = m_fetchBatch == 0 ? firstBatch : qMin(m_fetchBatch * 2, largestBatch);
        fetchMore(qMax(m_fetchBatch, viewIndex + 1 - int(m_view.size())));
    }
    return viewIndex < m_view.size();
}

void Dataset::fetchAll()
{
    resumeReading();
    while (!m_allFetched)
        fetchMore(largestBatch);
}

bool Dataset::isEmpty() const
{
    return !const_cast<Dataset *>(this)->viewHas(0);
}

int Dataset::recordCount() const
{
    auto *self = const_cast<Dataset *>(this);
    self->resumeReading();
    if (!m_allFetched && !filteredInMemory()) {
        if (!m_gaps.isEmpty())
            return int(m_view.size());  // every row not read holds its place
        if (const int n = self->snapshotCount(); n >= 0) {
            self->m_countTold = true;
            return qMax(n + m_ownDelta, int(m_view.size()));
        }
    }
    self->fetchAll();
    return int(m_view.size());
}

// ---------------------------------------------------------------- gaps

int Dataset::gapAt(int viewIndex) const
{
    for (int g = 0; g < m_gaps.size(); ++g) {
        const Gap &gap = m_gaps[g];
        if (viewIndex < gap.at)
            return -1;
        if (viewIndex < gap.at + gap.size)
            return g;
    }
    return -1;
}

int Dataset::gapIndexOf(quint64 id) const
{
    for (int g = 0; g < m_gaps.size(); ++g)
        if (m_gaps[g].id == id)
            return g;
    return -1;
}

Dataset::Filler Dataset::fillerOf(quint64 gapId, bool front) const
{
    if (gapId == 0)
        return FillerCount;
    if (front) {
        if (m_fillers[MainFiller].gap == gapId)
            return MainFiller;
        if (m_fillers[ForwardFiller].gap == gapId)
            return ForwardFiller;
    } else if (m_fillers[BackwardFiller].gap == gapId) {
        return BackwardFiller;
    }
    return FillerCount;
}

bool Dataset::leaveGap(int beyond)
{
    if (!m_gaps.isEmpty())
        return true;
    if (m_allFetched || !canLeaveGaps())
        return false;
    const int total = snapshotCount();
    const int rest = total - m_snapshotPlaced;
    if (total < 0 || rest <= beyond)
        return false;
    // Every row read is held by its key as read: a reading giving it again passes over it.
    const QList<Field *> keys = keyFieldList();
    m_heldKeys.clear();
    m_heldKeys.reserve(int(m_rows.size()) + firstBatch);
    for (const Row &r : std::as_const(m_rows))
        if (!r.placeholder && !r.own)
            m_heldKeys.insert(heldKey(r, keys));
    for (const QString &k : std::as_const(m_deletedKeys))
        m_heldKeys.insert(k);
    const Gap gap{m_nextGapId++, int(m_view.size()), rest, m_snapshotPlaced};
    appendPlaceholders(rest);
    m_gaps.append(gap);
    // The first reading goes on where it stopped: at the gap's first row.
    m_fillers[MainFiller] = FillerState{gap.id, false, {}};
    invalidateIndexes();
    return true;
}

bool Dataset::reachEnd(int count)
{
    if (m_allFetched)
        return true;
    if (m_gaps.isEmpty() && !leaveGap(count))
        return false;
    viewHas(int(m_view.size()) - 1);
    return true;
}

bool Dataset::openFiller(int gapIndex, bool front)
{
    quint64 id = m_gaps[gapIndex].id;
    if (fillerOf(id, front) != FillerCount)
        return true;
    // The positioned reading of that side serves this gap from now on: the one it served
    // first gives the rest of the rows of its value.
    releaseFiller(front ? ForwardFiller : BackwardFiller, true);
    gapIndex = gapIndexOf(id);
    if (gapIndex < 0)
        return false;
    const Gap &gap = m_gaps[gapIndex];
    // The nearest row of the store on that side (the rows this list added are none).
    const Row *boundary = nullptr;
    if (front) {
        for (int i = gap.at - 1; i >= 0 && !boundary; --i)
            if (const Row &r = m_rows[m_view[i]]; !r.own && !r.placeholder)
                boundary = &readVersion(r);
    } else {
        for (int i = gap.at + gap.size; i < m_view.size() && !boundary; ++i)
            if (const Row &r = m_rows[m_view[i]]; !r.own && !r.placeholder)
                boundary = &readVersion(r);
    }
    if (front && !boundary) {
        // None before: the first reading from the first row again.
        if (m_fillers[MainFiller].gap != 0 || !restartRows())
            return false;
        m_fillers[MainFiller] = FillerState{id, false, {}};
        return true;
    }
    bool opened = false;
    if (!boundary) {
        opened = openReading(ReadingStart::FromEnd, {});
    } else if (const QVariant value = orderValue(*boundary); value.isValid()) {
        opened = openReading(front ? ReadingStart::AfterValue : ReadingStart::BeforeValue, value);
    }
    if (opened)
        m_fillers[front ? ForwardFiller : BackwardFiller] = FillerState{id, false, {}};
    return opened;
}

bool Dataset::placeRow(int gapIndex, bool front, Row &&row, const QList<Field *> &keys)
{
    const QString key = rowKey(row, keys);
    if (m_heldKeys.contains(key))
        return false;
    m_heldKeys.insert(key);
    Gap &gap = m_gaps[gapIndex];
    const quint64 id = m_pendingIds.take(key);
    if (front) {
        fillPlaceholder(gap.at, std::move(row), id);
        ++gap.at;
        ++gap.snapshotStart;
    } else {
        fillPlaceholder(gap.at + gap.size - 1, std::move(row), id);
    }
    --gap.size;
    return true;
}

void Dataset::fillGap(int gapIndex, bool front, int count)
{
    const quint64 id = m_gaps[gapIndex].id;
    if (!openFiller(gapIndex, front)) {
        gapIndex = gapIndexOf(id);
        if (gapIndex < 0)
            return;
        front = !front;
        if (!openFiller(gapIndex, front)) {
            // Neither side can be read: no row can come to these places.
            gapIndex = gapIndexOf(id);
            if (gapIndex >= 0) {
                const Gap gap = m_gaps[gapIndex];
                gapFilled(gapIndex);
                dropViewRows(gap.at, gap.size);
            }
            return;
        }
    }
    const Filler filler = fillerOf(id, front);
    FillerState &state = m_fillers[filler];
    const QList<Field *> keys = keyFieldList();
    int placed = 0;
    bool more = true;
    while (placed < count && more) {
        gapIndex = gapIndexOf(id);
        if (gapIndex < 0)
            return;
        QList<Row> rows;
        const int ask = qBound(1, count - placed, largestBatch);
        if (filler == MainFiller) {
            fetchRows(rows, ask);
            more = !rows.isEmpty() && rowsPending();
        } else {
            more = readRows(filler == ForwardFiller, rows, ask);
        }
        if (rows.isEmpty())
            more = false;
        for (Row &r : rows) {
            state.delivered = true;
            state.lastValue = orderValue(r);
            if (!placeRow(gapIndex, front, std::move(r), keys))
                continue;
            ++placed;
            if (m_gaps[gapIndex].size == 0) {
                gapFilled(gapIndex);
                return;
            }
        }
    }
    if (!more) {
        // The reading ended: it gave every row on its side, so no row can come to the
        // places left (the counts and readings see one snapshot; this is only a safeguard).
        gapIndex = gapIndexOf(id);
        if (gapIndex >= 0) {
            const Gap gap = m_gaps[gapIndex];
            gapFilled(gapIndex);
            dropViewRows(gap.at, gap.size);
        }
    }
}

void Dataset::releaseFiller(Filler filler, bool completeRun)
{
    FillerState &state = m_fillers[filler];
    const quint64 id = state.gap;
    if (completeRun && id != 0 && state.delivered) {
        const bool front = filler != BackwardFiller;
        const QList<Field *> keys = keyFieldList();
        for (;;) {
            const int g = gapIndexOf(id);
            if (g < 0)
                break;
            QList<Row> rows;
            bool more = false;
            if (filler == MainFiller) {
                fetchRows(rows, 1);
                more = !rows.isEmpty() && rowsPending();
            } else {
                more = readRows(front, rows, 1);
            }
            if (rows.isEmpty() || !sameOrderValue(orderValue(rows.first()), state.lastValue))
                break;
            if (placeRow(g, front, std::move(rows.first()), keys) && m_gaps[g].size == 0) {
                gapFilled(g);
                break;
            }
            if (!more)
                break;
        }
    }
    m_fillers[filler] = FillerState();
    if (filler != MainFiller)
        closeReading(filler == ForwardFiller);
}

void Dataset::gapFilled(int gapIndex)
{
    const quint64 id = m_gaps[gapIndex].id;
    m_gaps.removeAt(gapIndex);
    for (int f = 0; f < FillerCount; ++f)
        if (m_fillers[f].gap == id)
            releaseFiller(Filler(f), false);
    if (m_gaps.isEmpty()) {
        m_allFetched = true;
        fetchFinished();
    }
}

void Dataset::shiftGaps(int viewPos, int delta)
{
    for (Gap &gap : m_gaps)
        if (delta > 0 ? gap.at >= viewPos : gap.at > viewPos)
            gap.at += delta;
}

void Dataset::fillPlaceholder(int viewPos, Row &&row, quint64 id)
{
    Row &slot = m_rows[m_view[viewPos]];
    const quint64 slotId = slot.id;
    slot = std::move(row);
    slot.id = id != 0 ? id : slotId;  // a row read again keeps the identity it had
    slot.values.resize(int(m_fields.size()));
    slot.values.pack();
    slot.calculated = 0;
}

void Dataset::appendPlaceholders(int count)
{
    // Tens of thousands at a jump far down a long list: grown once, not row by row.
    const auto grow = [count](auto &list) {
        if (list.size() + count > list.capacity())
            list.reserve(qMax(list.size() + count, 2 * list.capacity()));
    };
    grow(m_rows);
    grow(m_view);
    for (int i = 0; i < count; ++i) {
        Row placeholder;
        placeholder.id = m_nextRowId++;
        placeholder.placeholder = true;
        m_rows.append(std::move(placeholder));
        m_view.append(int(m_rows.size()) - 1);
    }
}

void Dataset::dropViewRows(int at, int count)
{
    if (count <= 0)
        return;
    QVector<bool> drop(m_rows.size(), false);
    for (int i = at; i < at + count; ++i)
        drop[m_view[i]] = true;
    m_view.remove(at, count);
    for (Gap &gap : m_gaps)
        if (gap.at > at)
            gap.at -= count;
    if (m_current >= at + count)
        m_current -= count;
    else if (m_current >= at)
        m_current = qMin(at, int(m_view.size()) - 1);
    QVector<int> newIndex(m_rows.size(), -1);
    QList<Row> kept;
    kept.reserve(m_rows.size() - count);
    for (int i = 0; i < m_rows.size(); ++i)
        if (!drop[i]) {
            newIndex[i] = int(kept.size());
            kept.append(std::move(m_rows[i]));
        }
    m_rows = std::move(kept);
    for (int &v : m_view)
        v = newIndex[v];
    invalidateIndexes();
}

// ---------------------------------------------------------------- jumps

int Dataset::jumpTo(const QVariant &value, const QString &key, int *runStart)
{
    if (!value.isValid() || value.isNull() || !canLeaveGaps())
        return -1;
    if (m_gaps.isEmpty() && !leaveGap(firstBatch))
        return -1;  // every row read, or soon read: the caller reads on
    // The forward reading is taken for the value: the gap it filled is left between two values.
    releaseFiller(ForwardFiller, true);
    if (m_gaps.isEmpty() || !openReading(ReadingStart::AtValue, value))
        return -1;
    const int before = countBefore(value);
    int g = 0;
    while (g < m_gaps.size() && m_gaps[g].snapshotStart + m_gaps[g].size <= before)
        ++g;
    if (before < 0 || g == m_gaps.size() || before < m_gaps[g].snapshotStart) {
        closeReading(true);
        return -1;  // the first row from the value on was read already
    }
    // The gap splits where the rows of the value begin: those before are read backwards from
    // there, those from it on forwards.
    Gap &front = m_gaps[g];
    const int offset = qMax(0, before - front.snapshotStart);
    const Gap back{m_nextGapId++, front.at + offset, front.size - offset, front.snapshotStart + offset};
    const quint64 frontId = front.id;
    front.size = offset;
    if (m_fillers[BackwardFiller].gap == frontId)
        m_fillers[BackwardFiller].gap = back.id;
    m_gaps.insert(g + 1, back);
    m_fillers[ForwardFiller] = FillerState{back.id, false, {}};
    if (offset == 0) {
        m_gaps.removeAt(g);
        if (m_fillers[MainFiller].gap == frontId)
            m_fillers[MainFiller] = FillerState();
    } else {
        // The backward reading serves the rows before the value from now on.
        releaseFiller(BackwardFiller, true);
        if (const int f = gapIndexOf(frontId); f >= 0 && openReading(ReadingStart::BeforeValue, value))
            m_fillers[BackwardFiller] = FillerState{frontId, false, {}};
    }
    const int first = back.at;
    if (runStart)
        *runStart = first;
    const QList<Field *> keys = keyFieldList();
    int looked = first;
    int batch = firstBatch;
    for (;;) {
        const int gi = gapIndexOf(back.id);
        const int readUpTo = gi >= 0 ? m_gaps[gi].at : int(m_view.size());
        for (; looked < readUpTo; ++looked) {
            const Row &r = m_rows[m_view[looked]];
            if (r.placeholder)
                break;  // the next gap
            if (key.isEmpty() || rowKey(r, keys) == key)
                return looked;
        }
        if (gi < 0 || looked < readUpTo)
            return key.isEmpty() && looked > first ? first : -1;
        const int sizeBefore = m_gaps[gi].size;
        fillGap(gi, true, batch);
        batch = qMin(batch * 2, largestBatch);
        if (const int now = gapIndexOf(back.id); now >= 0 && m_gaps[now].size == sizeBefore)
            return -1;  // nothing more came
    }
}

int Dataset::wherePlaced(const QVariant &value)
{
    if (!value.isValid())
        return -1;
    if (value.isNull())
        return viewHas(0) ? 0 : -1;  // without a value: where those come, first
    if (const int at = jumpTo(value); at >= 0)
        return at;
    // The first row from the value on read already (the list was just opened, so the rows
    // counted before it are the positions before it), or none after it: the last row.
    const int before = countBefore(value);
    if (before < 0)
        return -1;
    if (viewHas(before))
        return before;
    const int last = int(m_view.size()) - 1;
    return viewHas(last) ? last : -1;
}

int Dataset::placeAfterGone(const Row &gone, bool fromEnd)
{
    Row after;
    bool follows = false;
    if (!rowAfter(gone, after, follows))
        return wherePlaced(orderValue(gone));
    if (!follows) {
        // None followed it: the last row.
        if (!reachEnd(firstBatch))
            fetchAll();
        const int last = int(m_view.size()) - 1;
        return viewHas(last) ? last : -1;
    }
    const QList<Field *> keys = keyFieldList();
    const QString key = rowKey(after, keys);
    // Around its value, where the store reads so; else sought among the rows read in turn.
    if (const QVariant value = orderValue(after); value.isValid() && !value.isNull())
        if (const int at = jumpTo(value, key); at >= 0)
            return at;
    const auto holds = [&](int i) {
        const Row &r = m_rows[m_view[i]];
        return !r.placeholder && rowKey(r, keys) == key;
    };
    if (fromEnd && reachEnd(firstBatch)) {
        for (int i = int(m_view.size()) - 1; i >= 0 && i < m_view.size() && viewHas(i); --i)
            if (holds(i))
                return i;
        return -1;
    }
    for (int i = 0; viewHas(i); ++i)
        if (holds(i))
            return i;
    return -1;
}

int Dataset::locateThroughStore(const QList<Field *> &fields, const QVariantList &wanted, bool &answered)
{
    answered = false;
    QList<Row> found;
    if (!findRows(fields, wanted, found))
        return -1;
    QList<Row> matches;
    for (Row &r : found)
        if (rowMatches(r, fields, wanted, {}))
            matches << std::move(r);
    // The first row read that holds the values (rows this list wrote are only here).
    const auto firstRead = [&] {
        int g = 0;
        for (int i = 0; i < m_view.size(); ++i) {
            while (g < m_gaps.size() && m_gaps[g].at + m_gaps[g].size <= i)
                ++g;
            if (g < m_gaps.size() && i >= m_gaps[g].at) {
                i = m_gaps[g].at + m_gaps[g].size - 1;
                continue;
            }
            if (rowMatches(m_rows[m_view[i]], fields, wanted, {}))
                return i;
        }
        return -1;
    };
    if (matches.isEmpty()) {
        answered = true;
        return firstRead();
    }
    if (m_gaps.isEmpty()) {
        // The rows not read yet all come after those read.
        if (const int read = firstRead(); read >= 0) {
            answered = true;
            return read;
        }
        if (!leaveGap(firstBatch))
            return -1;  // read on to it
    }
    const QList<Field *> keys = keyFieldList();
    const Row *unread = nullptr;
    for (const Row &m : std::as_const(matches))
        if (!m_heldKeys.contains(rowKey(m, keys))) {
            unread = &m;  // the store gives them in its order: the first has the lowest value
            break;
        }
    if (!unread) {
        answered = true;
        return firstRead();
    }
    int runStart = -1;
    const int at = jumpTo(orderValue(*unread), rowKey(*unread, keys), &runStart);
    if (at < 0)
        return -1;
    // The list orders rows of one value its own way: one before it may hold the values too.
    int first = at;
    for (int i = runStart; i < at; ++i)
        if (!m_rows[m_view[i]].placeholder && rowMatches(m_rows[m_view[i]], fields, wanted, {})) {
            first = i;
            break;
        }
    if (const int read = firstRead(); read >= 0 && read < first)
        first = read;
    answered = true;
    return first;
}

// ---------------------------------------------------------------- this list's own writes

void Dataset::rowAdded(int viewPos)
{
    shiftGaps(viewPos, 1);
    ++m_ownDelta;
    const Row &row = m_rows[m_view[viewPos]];
    if (!m_allFetched && !readsSnapshot())
        if (const QList<Field *> keys = keyFieldList(); !keys.isEmpty())
            m_touchedKeys.insert(rowKey(row, keys));
}

void Dataset::rowChanged(const Row &before, const Row &now)
{
    if (m_allFetched)
        return;
    if (!before.own && !m_readVersions.contains(before.id))
        m_readVersions.insert(before.id, before);
    if (!readsSnapshot())
        if (const QList<Field *> keys = keyFieldList(); !keys.isEmpty())
            m_touchedKeys.insert(rowKey(now, keys));
}

void Dataset::rowDeleted(const Row &row, int viewPos)
{
    shiftGaps(viewPos, -1);
    --m_ownDelta;
    if (!m_allFetched && !row.own)
        if (const QList<Field *> keys = keyFieldList(); !keys.isEmpty())
            m_deletedKeys.insert(heldKey(row, keys));
    m_readVersions.remove(row.id);
}

// ---------------------------------------------------------------- reading again

bool Dataset::resumeReading()
{
    if (m_resuming || !active() || m_allFetched || editing() || !readingLost())
        return false;
    // As a refresh reads: the current row kept by its key, the others as the store holds
    // them now. Nothing of the reading that ended is trusted (READING.md).
    m_resuming = true;
    const auto done = qScopeGuard([this] { m_resuming = false; });
    reload(true);
    return true;
}

bool Dataset::resumeLater()
{
    if (m_allFetched || editing() || !readingLost())
        return false;
    if (!m_resumeQueued) {
        m_resumeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_resumeQueued = false;
            if (active() && !editing())
                resumeReading();
        }, Qt::QueuedConnection);
    }
    return true;
}

bool Dataset::farIntoRows() const
{
    return m_current >= 2 * firstBatch && m_current < m_view.size() && !inGap(m_current)
           && m_rows[m_view[m_current]].id != 0 && !keyFieldList().isEmpty() && storeOrdersRows() && opensSnapshot();
}

bool Dataset::refreshOnlyCurrentRow()
{
    // Placing a row far into the list again counts the list and the rows before the row:
    // a reading of the catalogue at each activation of a form showing one product. Until
    // something reckons places (a move, a search, a grid shown counting its rows), the
    // rows around it are not needed; the row itself is read as the database holds it now.
    if (m_allFetched || filteredInMemory() || !farIntoRows() || !loseReading())
        return false;
    if (!readCurrentRowAgain())
        reload(true);  // gone, or no longer one of the list's rows: the row that followed it
    return true;
}

void Dataset::reopenKeepingIds(int firstRows)
{
    // Rows read again keep their identity by key, so that the current row and the
    // bookmarks taken before still find them.
    const QList<Field *> keys = keyFieldList();
    QHash<QString, quint64> idsByKey;
    if (!keys.isEmpty()) {
        idsByKey.reserve(m_rows.size());
        for (const Row &r : std::as_const(m_rows))
            if (!r.placeholder)
                idsByKey.insert(rowKey(r, keys), r.id);
    }
    resetReading();
    QList<Row> rows = m_rows;  // (a table in memory keeps them)
    m_touchedKeys.clear();
    m_countTold = false;
    m_fetchBatch = 0;
    openData(rows, firstRows);
    m_allFetched = !rowsPending();
    m_snapshotPlaced = int(rows.size());
    if (!keys.isEmpty()) {
        for (Row &r : rows)
            if (r.id == 0)
                r.id = idsByKey.take(rowKey(r, keys));
    }
    m_pendingIds = m_allFetched ? QHash<QString, quint64>() : std::move(idsByKey);
    takeRows(std::move(rows));
    try {
        rebuildView(firstRows > 0);
    } catch (...) {
        m_view.clear();
        m_current = -1;
        m_eof = true;
        notifyDataSetChanged();
        throw;
    }
}

void Dataset::reload(bool keepPosition)
{
    const QList<Field *> keys = keyFieldList();
    const bool onRow = m_current >= 0 && m_current < m_view.size() && !inGap(m_current);
    const Row currentRow = onRow ? m_rows[m_view[m_current]] : Row();
    const quint64 currentId = currentRow.id;
    const int oldPos = m_current;
    // How far from the end it was, where the whole list was known.
    const bool wholeView = m_allFetched || !m_gaps.isEmpty();
    const int fromEnd = wholeView && oldPos >= 0 ? int(m_view.size()) - 1 - oldPos : -1;
    // A row far from the first ones is found again around its key or from the end: the
    // first rows are not read for it, only when the list is walked back to them.
    const bool farRow = keepPosition && farIntoRows();
    reopenKeepingIds(farRow ? 0 : firstBatch);
    if (keepPosition) {
        int found = -1;
        bool gone = false;
        for (int i = 0; found < 0 && currentId != 0 && i < m_view.size() && !inGap(i); ++i)
            if (m_rows[m_view[i]].id == currentId)
                found = i;
        if (found < 0 && onRow && !keys.isEmpty()) {
            // Where the store holds the row now; where it was, when it is gone (its values as
            // the list showed them, the database's since the list's writes are committed).
            QVariantList keyValues;
            for (const Field *k : keys)
                keyValues << currentRow.values.value(k->index());
            QList<Row> now;
            if (m_allFetched || !findRows(keys, keyValues, now))
                now.clear();
            if (!now.isEmpty() && canLeaveGaps()) {
                found = jumpTo(orderValue(now.first()), rowKey(now.first(), keys));
            } else if (now.isEmpty() && (!m_allFetched || viewPositionOf(currentId) < 0)) {
                gone = true;
                found = placeAfterGone(currentRow, fromEnd >= 0 && fromEnd < oldPos);
            }
        }
        if (!gone && found < 0 && currentId != 0 && fromEnd >= 0 && fromEnd < oldPos && reachEnd(fromEnd + firstBatch))
            for (int i = int(m_view.size()) - 1; found < 0 && i >= 0 && !inGap(i); --i)
                if (m_rows[m_view[i]].id == currentId)
                    found = i;
        for (int i = 0; !gone && found < 0 && currentId != 0 && viewHas(i); ++i)
            if (m_rows[m_view[i]].id == currentId)
                found = i;
        if (found < 0 && viewHas(0)) {
            // Gone, where the store cannot tell what followed it: the row at its place.
            found = qBound(0, oldPos, int(m_view.size()) - 1);
            viewHas(found);
            found = qBound(0, found, int(m_view.size()) - 1);
        }
        m_current = m_view.isEmpty() ? -1 : found;
        m_bof = m_current <= 0;
        m_eof = m_view.isEmpty();
    }
    notifyDataSetChanged();
    if (!keepPosition && !isEmpty())
        run(afterScroll);
}

} // namespace ds
