#pragma once
#include <QString>
#include <QStringList>

namespace os {

// The folder of the program file, with a trailing "/".
QString programFolder();

// The computer's name as the system gives it.
QString computerName();

// Opens a document or URL the way the desktop does. A bare file name is looked
// for in the program's folder first, then along PATH; an executable found so is
// started. Silent on failure: false.
bool shellOpen(const QString &fileOrUrl);

// Starts a program detached from this one. A bare name is looked for in the
// program's folder first, then along PATH. Silent on failure: false.
bool startProgram(const QString &program, const QStringList &arguments = {});

} // namespace os
