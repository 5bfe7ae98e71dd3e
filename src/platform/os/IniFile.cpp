#include "os/IniFile.h"

#include "core/Cp1252.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace os {
namespace {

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

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value;
};

Line parse(const QByteArray &raw)
{
    const QString text = trimBlanks(cp1252::decode(raw));
    Line line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        line.name = trimBlanks(text.mid(1, close < 0 ? -1 : close - 1));
    } else if (!text.startsWith(u';')) {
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

// The file as raw lines, so that lines nobody changes are written back byte for byte.
struct Document {
    QByteArrayList lines;

    explicit Document(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray &line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
    }

    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line line = parse(lines.at(i));
            if (line.kind == Line::Section && sameName(line.name, section))
                return i;
        }
        return -1;
    }

    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines.size() && parse(lines.at(i)).kind != Line::Section)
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
            Line line = parse(lines.at(i));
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
        if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
            fail();
        QSaveFile file(fileName);
        file.setDirectWriteFallback(true);
        if (!file.open(QIODevice::WriteOnly))
            fail();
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
    return Document(m_fileName).findKey(section, key, &line) < 0 ? defaultValue : line.value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Document doc(m_fileName);
    Line existing;
    const qsizetype at = doc.findKey(section, key, &existing);
    if (at >= 0) {
        // Keep the key as the file spells it.
        doc.lines[at] = cp1252::encode(existing.name + u'=' + value);
    } else {
        const QByteArray line = cp1252::encode(key + u'=' + value);
        const qsizetype header = doc.findSection(section);
        if (header < 0) {
            if (!doc.lines.isEmpty() && !doc.lines.last().trimmed().isEmpty())
                doc.lines.append(QByteArray());
            doc.lines.append(cp1252::encode(u'[' + section + u']'));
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
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString &section) const
{
    const Document doc(m_fileName);
    const qsizetype header = doc.findSection(section);
    if (header < 0)
        return false;
    const qsizetype end = doc.sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (parse(doc.lines.at(i)).kind == Line::Key)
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
    if (header < 0)
        return;
    doc.lines.remove(header, doc.sectionEnd(header) - header);
    doc.save(m_fileName);
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Document doc(m_fileName);
    const qsizetype at = doc.findKey(section, key);
    if (at < 0)
        return;
    doc.lines.removeAt(at);
    doc.save(m_fileName);
}

} // namespace os
