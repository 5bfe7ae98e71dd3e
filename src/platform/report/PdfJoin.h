#pragma once
#include <QByteArray>
#include <QList>

namespace report {

// One PDF file with the pages of each file in turn, for files of the kind Qt's PDF writer
// makes: one cross-reference table each, no object streams, pages straight under the
// page tree's root, nothing inherited from it. The first file gives the document's
// information and catalogue; every object keeps its bytes, renumbered, and each embedded
// font subset takes a tag of its own. Empty when a file is not of that kind.
QByteArray joinPdfs(const QList<QByteArray> &files);

} // namespace report
