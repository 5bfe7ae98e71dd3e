#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The day's error log of the program folder: log/log_yyyymmdd.txt, Windows-1252 text
// with CR LF line ends, shared by every program that runs from that folder.

struct ErrorLogEntry {
    QDateTime when;
    QString module;       // the program's file name
    QString form;         // the form in use
    QString version;      // the program's file version
    QString computer;
    QString user;
    QStringList message;  // the server's lines
};

// The log folder or file could not be created or written.
class ErrorLogWriteError : public std::runtime_error {
public:
    explicit ErrorLogWriteError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

QString errorLogPath(const QString &programFolder, const QDate &day);

// Appends the entry to the file of its day, creating the folder "log" (its last level
// only, for the user and the group) and the file (writable by the user, readable by the
// group) when missing. A link in place of the folder or the file, or anything that is no
// plain file, is refused. Throws ErrorLogWriteError when it cannot.
void appendErrorLog(const QString &programFolder, const ErrorLogEntry &entry);
