/*
 * Implements IniFile through a Document built afresh on every call. The Document loads the whole
 * file as raw byte lines, decodes a line only when it is looked at (UTF-8 when the file has the
 * mark, Windows-1252 otherwise), and finds sections and keys by a case-insensitive scan. Reads
 * build a Document and look up. Writes build one, edit its line list in place and save it whole
 * through QSaveFile. No state is kept between calls, so each call sees the file as it is on disk
 * at that moment.
 */
#include "os/IniFile.h"

#include "core/Cp1252.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace os {
namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Only spaces and tabs are removed, not other whitespace as QString::trimmed would; " a\t" gives
// "a".
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Comments, blank lines and anything else that does not parse stay Other: they are kept in the
// file but never match a lookup.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value;
};

Line parseLine(const QString &raw)
{
    const QString text = trimBlanks(raw);
    Line line;
    // A header needs no closing bracket: "[Main" gives "Main". Text after the bracket is dropped:
    // "[Main] x" has close 5, and mid(1, 4) gives "Main".
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        line.name = trimBlanks(text.mid(1, close < 0 ? -1 : close - 1));
    } else if (!text.startsWith(u';')) {
        // The value is everything after the first '=', so it may itself hold '=': "a = b=c" gives
        // name "a" and value "b=c"; "=x" (eq 0) is no key.
        const qsizetype eq = text.indexOf(u'=');
        if (eq > 0) {
            line.name = trimBlanks(text.left(eq));
            if (!line.name.isEmpty()) {
                line.kind = Line::Key;
                line.value = trimBlanks(text.mid(eq + 1));
            }
        }
    }
    return line;
}

[[noreturn]] void failReading(const QString &fileName, const QString &reason)
{
    throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(fileName, reason).toStdString());
}

// The whole file; nothing when it does not exist. Only a plain file is read: a FIFO or a
// device in its place would block the program or never end.
QByteArray readFile(const QString &fileName)
{
    // O_NONBLOCK keeps open from waiting on a FIFO without a writer, so the plain-file check below
    // can reject it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        failReading(fileName, QString::fromStdString(std::generic_category().message(errno)));
    }
    // Closes the descriptor on every way out, including the exceptions thrown by failReading.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        failReading(fileName, QString::fromStdString(std::generic_category().message(errno)));
    // The check uses fstat on the opened descriptor, so what is checked is exactly what gets read.
    if (!S_ISREG(info.st_mode))
        failReading(fileName, QStringLiteral("não é um arquivo comum"));
    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried; 0 is end of file and returns what was gathered.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failReading(fileName, QString::fromStdString(std::generic_category().message(errno)));
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

// The file as raw lines, so that lines nobody changes are written back byte for byte.
// Lines end in CR LF, LF or a lone CR. A file an editor saved as UTF-8 with its mark
// stays UTF-8, mark included.
struct Document {
    QByteArrayList lines;
    bool utf8 = false;

    explicit Document(const QString &fileName)
    {
        QByteArray bytes = readFile(fileName);
        // The mark is removed before splitting so that it is not part of the first line's text;
        // save writes it back.
        if (bytes.startsWith(kUtf8Mark)) {
            utf8 = true;
            bytes.remove(0, kUtf8Mark.size());
        }
        qsizetype start = 0;
        // Each CR, LF or CR LF pair ends one line, and a final line without an ending is still
        // kept. For "a\r\nb\rc\n" this gives "a", "b", "c" and no empty fourth line. An empty file
        // gives no lines.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes.at(i);
            if (c == '\0') {
                // The Windows programs would read the value only up to it: rather no
                // value than a cut one.
                failReading(fileName, QStringLiteral("há um caractere nulo na linha %1").arg(lines.size() + 1));
            }
            if (c != '\r' && c != '\n')
                continue;
            lines.append(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
        if (start < bytes.size())
            lines.append(bytes.mid(start));
    }

    // The encoding is chosen once per Document, from whether the mark was present.
    QString decode(const QByteArray &raw) const { return utf8 ? QString::fromUtf8(raw) : cp1252::decode(raw); }
    QByteArray encode(const QString &text) const { return utf8 ? text.toUtf8() : cp1252::encode(text); }
    // Nothing is cached: each lookup decodes and parses again, so edits to lines are seen at once.
    Line parse(qsizetype i) const { return parseLine(decode(lines.at(i))); }

    // The first matching header wins; a later header with the same name is never found.
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line line = parse(i);
            if (line.kind == Line::Section && sameName(line.name, section))
                return i;
        }
        return -1;
    }

    // Returns the index of the next header, or lines.size() for the last section; the section's
    // lines, trailing blanks and comments included, are the ones between the header and that
    // index.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines.size() && parse(i).kind != Line::Section)
            ++i;
        return i;
    }

    // Index of the key's line in the section, -1 when either is missing.
    qsizetype findKey(const QString &section, const QString &key, Line *found = nullptr) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            Line line = parse(i);
            if (line.kind == Line::Key && sameName(line.name, key)) {
                if (found)
                    *found = std::move(line);
                return i;
            }
        }
        return -1;
    }

    void save(const QString &fileName) const
    {
        const auto fail = [&fileName] {
            throw std::runtime_error(
                QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName).toStdString());
        };
        // Missing parent folders are created before the file is opened.
        if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
            fail();
        QSaveFile file(fileName);
        // Lets QSaveFile write the file in place when its folder does not allow the temporary file
        // that commit would rename.
        file.setDirectWriteFallback(true);
        if (!file.open(QIODevice::WriteOnly))
            fail();
        if (utf8)
            file.write(kUtf8Mark);
        // Every line, the last one too, gets CR LF, so any write turns LF or lone-CR endings into
        // CR LF; the line contents themselves stay as read.
        for (const QByteArray &line : lines) {
            file.write(line);
            file.write("\r\n", 2);
        }
        if (!file.commit())
            fail();
    }
};

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    Line line;
    // The value is already trimmed; a key that is present but empty returns "", not the default.
    return Document(m_fileName).findKey(section, key, &line) < 0 ? defaultValue : line.value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // Base 10 only: "", "0x10" and "1.5" all fail and give the default.
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes through as 1 or 0, so "abc" gives the default and "-3" gives true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Document doc(m_fileName);
    Line existing;
    const qsizetype at = doc.findKey(section, key, &existing);
    if (at >= 0) {
        // Keep the key as the file spells it.
        doc.lines[at] = doc.encode(existing.name + u'=' + value);
    } else {
        const QByteArray line = doc.encode(key + u'=' + value);
        const qsizetype header = doc.findSection(section);
        if (header < 0) {
            // A new section goes at the end, after a blank line unless the file is empty or
            // already ends in one: a file ending in "x=1" gets "", "[S]", "k=v".
            if (!doc.lines.isEmpty() && !doc.lines.last().trimmed().isEmpty())
                doc.lines.append(QByteArray());
            doc.lines.append(doc.encode(u'[' + section + u']'));
            doc.lines.append(line);
        } else {
            // After the section's last non-blank line, so the blank line before the
            // next section stays where it was.
            qsizetype end = doc.sectionEnd(header);
            while (end > header + 1 && doc.lines.at(end - 1).trimmed().isEmpty())
                --end;
            doc.lines.insert(end, line);
        }
    }
    doc.save(m_fileName);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    // Written in base 10, which is what readInteger parses.
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString &section) const
{
    const Document doc(m_fileName);
    const qsizetype header = doc.findSection(section);
    if (header < 0)
        return false;
    const qsizetype end = doc.sectionEnd(header);
    // Blank lines and comments alone do not make the section exist.
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.parse(i).kind == Line::Key)
            return true;
    return false;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return Document(m_fileName).findKey(section, key) >= 0;
}

void IniFile::eraseSection(const QString &section)
{
    Document doc(m_fileName);
    const qsizetype header = doc.findSection(section);
    // A missing section leaves the file untouched: it is not written, nor created.
    if (header < 0)
        return;
    // Removes the header and every line up to the next header, comments and blank lines included;
    // only the first section of that name goes.
    doc.lines.remove(header, doc.sectionEnd(header) - header);
    doc.save(m_fileName);
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Document doc(m_fileName);
    const qsizetype at = doc.findKey(section, key);
    // A missing key or section means no write at all.
    if (at < 0)
        return;
    doc.lines.removeAt(at);
    doc.save(m_fileName);
}

} // namespace os
