/*
 * Joins several PDF files into one by reading each file's cross-reference table, giving every
 * object a fresh number in one shared numbering, and copying each object's bytes with only its
 * references and font subset tags rewritten. A Lexer cuts the bytes into tokens, tokensUntil
 * gathers an object's tokens with their nesting depth, Value answers questions about those tokens,
 * and PdfFile finds objects through the table it read. Writer appends objects and records where
 * each one starts, so that finish can write the new table. The page trees' roots are all replaced
 * by one reserved object, which is written last, once every file's page list is known.
 */
#include "report/PdfJoin.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cstring>
#include <optional>

namespace report {

namespace {

// ---- reading: the lexical level of the format, as much as the writer's files use ----

bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// strchr also finds the string's terminating null, so without the '\0' test a zero byte would
// count as a delimiter; isWhite already treats it as white space.
bool isDelimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c); }

// End is the end of the data and Bad is a token that does not read, such as an unclosed string;
// either one makes tokensUntil give up.
enum class Kind { Regular, Name, String, HexString, DictOpen, DictClose, ArrayOpen, ArrayClose, End, Bad };

struct Token {
    Kind kind = Kind::End;
    qsizetype start = 0, end = 0;
    int depth = 0;  // dictionaries and arrays around it
};

// The lexer holds a reference to the bytes, so they must outlive it; every Token is a half-open
// range [start, end) of those bytes.
class Lexer {
public:
    Lexer(const QByteArray &data, qsizetype pos) : m_d(data), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }

    Token next()
    {
        skipWhiteAndComments();
        Token t;
        t.start = m_pos;
        if (m_pos >= m_d.size()) {
            t.end = m_pos;
            return t;
        }
        const char c = m_d[m_pos];
        if (c == '(') {
            // string() leaves the position after the closing parenthesis, or at the end of the
            // data when the string never closes.
            t.kind = string() ? Kind::String : Kind::Bad;
        } else if (c == '<' && peek(1) == '<') {
            t.kind = Kind::DictOpen;
            m_pos += 2;
        } else if (c == '>' && peek(1) == '>') {
            t.kind = Kind::DictClose;
            m_pos += 2;
        } else if (c == '<') {
            // A hex string runs to the next '>' and its digits are not checked; with no '>', the
            // rest of the data is taken and the token is Bad.
            const qsizetype close = m_d.indexOf('>', m_pos);
            t.kind = close < 0 ? Kind::Bad : Kind::HexString;
            m_pos = close < 0 ? m_d.size() : close + 1;
        } else if (c == '[' || c == ']') {
            t.kind = c == '[' ? Kind::ArrayOpen : Kind::ArrayClose;
            ++m_pos;
        } else if (c == '/') {
            t.kind = Kind::Name;
            ++m_pos;
            // A name keeps its slash, so "/Type" reads as five bytes, which is how Value's keys
            // are compared; the run may be empty, so a lone "/" is a name too.
            regularRun();
        } else if (isDelimiter(c)) {
            t.kind = Kind::Bad;  // ')', a lone '>', or braces the writer never makes
            ++m_pos;
        } else {
            t.kind = Kind::Regular;
            regularRun();
        }
        t.end = m_pos;
        return t;
    }

    // Moves past the end of line that follows the "stream" keyword.
    bool skipStreamEol()
    {
        // Only CR LF or a lone LF is taken; a lone CR returns false, and object() then rejects the
        // stream.
        if (peek(0) == '\r' && peek(1) == '\n')
            m_pos += 2;
        else if (peek(0) == '\n')
            ++m_pos;
        else
            return false;
        return true;
    }

    void seek(qsizetype pos) { m_pos = pos; }

private:
    // Past the end this reads '\0', which skipStreamEol never takes for an end of line.
    char peek(qsizetype ahead) const { return m_pos + ahead < m_d.size() ? m_d[m_pos + ahead] : '\0'; }

    void skipWhiteAndComments()
    {
        while (m_pos < m_d.size()) {
            if (isWhite(m_d[m_pos])) {
                ++m_pos;
            } else if (m_d[m_pos] == '%') {
                while (m_pos < m_d.size() && m_d[m_pos] != '\n' && m_d[m_pos] != '\r')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    void regularRun()
    {
        while (m_pos < m_d.size() && !isWhite(m_d[m_pos]) && !isDelimiter(m_d[m_pos]))
            ++m_pos;
    }

    // A literal string: balanced parentheses, a backslash escaping the next byte.
    bool string()
    {
        // Depth starts at 0 because the opening parenthesis is the first byte read: "(a(b)c)" goes
        // to 1, then 2, then back to 1, and returns at 0 on the last ')'.
        int depth = 0;
        while (m_pos < m_d.size()) {
            const char c = m_d[m_pos++];
            if (c == '\\')
                ++m_pos;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return true;
        }
        return false;
    }

    const QByteArray &m_d;
    qsizetype m_pos;
};

// The tokens from the lexer's place up to one of the stop keywords (the stop itself last),
// each with its depth; empty when the text ends first or does not read.
QList<Token> tokensUntil(Lexer &lexer, const QByteArray &data, std::initializer_list<const char *> stops)
{
    QList<Token> tokens;
    // A closing bracket lowers the depth before the depth is stored, and an opening one raises it
    // after, so both brackets of a pair carry the same depth and everything between them carries
    // one more. In "<< /A [1] >>", "<<" and ">>" have 0, "/A", "[" and "]" have 1, and "1" has 2.
    int depth = 0;
    for (;;) {
        Token t = lexer.next();
        if (t.kind == Kind::End || t.kind == Kind::Bad)
            return {};
        if (t.kind == Kind::DictClose || t.kind == Kind::ArrayClose)
            --depth;
        t.depth = depth;
        if (t.kind == Kind::DictOpen || t.kind == Kind::ArrayOpen)
            ++depth;
        // More closings than openings means the text does not read.
        if (depth < 0)
            return {};
        tokens.append(t);
        // Only a regular token can be a stop, so a name like "/stream" or a string holding
        // "endobj" never ends the run.
        if (t.kind == Kind::Regular) {
            const QByteArrayView word(data.constData() + t.start, t.end - t.start);
            for (const char *stop : stops)
                if (word == stop)
                    return tokens;
        }
    }
}

struct Reference {
    // The range leaves out the "R", so replacing it with "m 0" keeps the " R" that follows.
    qsizetype start = 0, end = 0;  // "n g" of "n g R"
    int number = 0;
};

// What the tokens of one dictionary (or of an object's value) say.
class Value {
public:
    Value(const QByteArray &data, QList<Token> tokens) : m_d(data), m_tokens(std::move(tokens)) {}

    bool isEmpty() const { return m_tokens.isEmpty(); }
    const QList<Token> &tokens() const { return m_tokens; }

    QByteArrayView text(const Token &t) const { return QByteArrayView(m_d.constData() + t.start, t.end - t.start); }

    std::optional<long long> integer(const Token &t) const
    {
        if (t.kind != Kind::Regular)
            return std::nullopt;
        bool ok = false;
        const long long n = text(t).toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }

    // Every "n g R" in it.
    QList<Reference> references() const
    {
        QList<Reference> refs;
        // The loop starts at 2 because a reference needs two numbers before its "R"; an "R" that
        // does not follow two integers is ignored.
        for (qsizetype i = 2; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind != Kind::Regular || text(m_tokens[i]) != "R")
                continue;
            const auto number = integer(m_tokens[i - 2]);
            if (number && integer(m_tokens[i - 1]))
                refs.append({m_tokens[i - 2].start, m_tokens[i - 1].end, int(*number)});
        }
        return refs;
    }

    // The index of the token after a key of the outermost dictionary; -1 when absent.
    qsizetype afterKey(QByteArrayView key) const
    {
        // Depth 1 is the inside of the outermost dictionary, so a key of the same name in a nested
        // dictionary is not found; a key that is the last token has no value and does not count.
        for (qsizetype i = 0; i + 1 < m_tokens.size(); ++i)
            if (m_tokens[i].kind == Kind::Name && m_tokens[i].depth == 1 && text(m_tokens[i]) == key)
                return i + 1;
        return -1;
    }

    bool has(QByteArrayView key) const { return afterKey(key) >= 0; }

    // The object a key of the outermost dictionary refers to; -1 when it refers to none.
    int referenceAt(QByteArrayView key) const
    {
        const qsizetype i = afterKey(key);
        // The key must be followed by exactly "n g R": "/Root 1 0 R" gives 1, while "/Root 5" or
        // "/Root [1 0 R]" gives -1.
        if (i < 0 || i + 2 >= m_tokens.size() || text(m_tokens[i + 2]) != "R")
            return -1;
        const auto number = integer(m_tokens[i]);
        return number && integer(m_tokens[i + 1]) ? int(*number) : -1;
    }

    bool nameAt(QByteArrayView key, QByteArrayView name) const
    {
        const qsizetype i = afterKey(key);
        return i >= 0 && m_tokens[i].kind == Kind::Name && text(m_tokens[i]) == name;
    }

private:
    const QByteArray &m_d;
    QList<Token> m_tokens;
};

// One indirect object as it stands in its file.
struct Object {
    qsizetype headStart = 0, headEnd = 0;  // its value, or its stream's dictionary
    QList<Token> head;
    qsizetype streamStart = -1, streamLength = 0;
};

class PdfFile {
public:
    explicit PdfFile(const QByteArray &data) : m_d(data) {}

    // The cross-reference table and the trailer; false when they do not read.
    bool readTable()
    {
        // The reader starts from the last "startxref"; the table's offset follows it, after the
        // nine bytes of the keyword.
        const qsizetype at = m_d.lastIndexOf("startxref");
        if (at < 0)
            return false;
        Lexer lexer(m_d, at + 9);
        const Value start(m_d, {lexer.next()});
        // The list always holds the one token that next() returned, which is End when nothing
        // follows, and integer() gives nothing for End.
        const auto tableAt = start.integer(start.tokens().first());
        if (!tableAt || *tableAt < 0 || *tableAt >= m_d.size())
            return false;
        lexer.seek(*tableAt);
        const QList<Token> table = tokensUntil(lexer, m_d, {"trailer"});
        const Value words(m_d, table);
        if (table.isEmpty() || words.text(table.first()) != "xref")
            return false;
        qsizetype i = 1;
        // Each section reads "first count" and then three tokens per entry, "offset generation
        // n|f". For example, "xref 0 3" with its three entries is 1 + 2 + 9 tokens followed by
        // "trailer", and the bound check keeps the entries short of that last token.
        while (i + 2 < table.size()) {  // sections "first count", then count entries
            const auto first = words.integer(table[i]), count = words.integer(table[i + 1]);
            if (!first || !count || *first < 0 || *count < 0 || i + 2 + 3 * *count > table.size() - 1)
                return false;
            i += 2;
            for (long long n = 0; n < *count; ++n, i += 3) {
                const auto offset = words.integer(table[i]);
                if (!offset)
                    return false;
                // Free entries ("f") are skipped, so only objects in use get an offset; an entry's
                // object number is the section's first number plus the entry's place in the
                // section.
                if (words.text(table[i + 2]) == "n")
                    m_offsets.insert(int(*first + n), *offset);
            }
        }
        const Value trailer(m_d, tokensUntil(lexer, m_d, {"startxref"}));
        // /Prev points to the earlier tables of an updated file, which this one-table reading
        // would miss, and an encrypted file's strings and streams could not be copied as they
        // stand, so either key refuses the file.
        if (trailer.isEmpty() || trailer.has("/Prev") || trailer.has("/Encrypt"))
            return false;
        m_root = trailer.referenceAt("/Root");
        m_info = trailer.referenceAt("/Info");
        // Object 0 is never a real object, so a /Root of 0 fails, and so does a missing /Root
        // (-1).
        return m_root > 0;
    }

    const QMap<int, qsizetype> &offsets() const { return m_offsets; }
    int root() const { return m_root; }
    int info() const { return m_info; }
    const QByteArray &data() const { return m_d; }

    std::optional<Object> object(int number, bool withStream = true) const
    {
        const auto at = m_offsets.constFind(number);
        if (at == m_offsets.cend() || *at < 0 || *at >= m_d.size())
            return std::nullopt;
        Lexer lexer(m_d, *at);
        // The object must open with "number generation obj" at the offset the table gives;
        // anything else means the table does not point at this object.
        const Value opening(m_d, {lexer.next(), lexer.next(), lexer.next()});
        const QList<Token> &o = opening.tokens();
        if (opening.integer(o[0]) != number || !opening.integer(o[1]) || opening.text(o[2]) != "obj")
            return std::nullopt;
        Object object;
        object.headStart = lexer.pos();
        object.head = tokensUntil(lexer, m_d, {"endobj", "stream"});
        if (object.head.isEmpty())
            return std::nullopt;
        const Token stop = object.head.takeLast();
        // headEnd is where the stop keyword begins, so the head's bytes leave out "endobj" or
        // "stream", and copy() writes those keywords anew.
        object.headEnd = stop.start;
        // With withStream false, the object is returned at the "stream" keyword without its
        // stream, and streamStart stays -1; streamLength reads a length object this way, and the
        // page check needs only the dictionary.
        if (QByteArrayView(m_d.constData() + stop.start, stop.end - stop.start) == "endobj" || !withStream)
            return object;
        const auto length = streamLength(Value(m_d, object.head));
        if (!length || !lexer.skipStreamEol() || *length < 0 || lexer.pos() + *length > m_d.size())
            return std::nullopt;
        object.streamStart = lexer.pos();
        object.streamLength = *length;
        // The stream's bytes are not scanned for keywords: the position jumps ahead by /Length,
        // and the next two tokens must be "endstream" and "endobj".
        lexer.seek(object.streamStart + object.streamLength);
        const Value closing(m_d, {lexer.next(), lexer.next()});
        if (closing.text(closing.tokens()[0]) != "endstream" || closing.text(closing.tokens()[1]) != "endobj")
            return std::nullopt;
        return object;
    }

private:
    // A stream's /Length: a number, or an object holding one.
    std::optional<long long> streamLength(const Value &dictionary) const
    {
        const qsizetype i = dictionary.afterKey("/Length");
        if (i < 0)
            return std::nullopt;
        const int held = dictionary.referenceAt("/Length");
        if (held < 0)
            return dictionary.integer(dictionary.tokens()[i]);
        // The held object is read without its stream, so this never recurses into another stream's
        // length; its value must be a single token, as in "12 0 obj 4821 endobj".
        const auto number = object(held, false);
        if (!number || number->head.size() != 1)
            return std::nullopt;
        return Value(m_d, number->head).integer(number->head.first());
    }

    const QByteArray &m_d;
    QMap<int, qsizetype> m_offsets;
    int m_root = -1, m_info = -1;
};

// ---- writing ----

// A subset's tag ("ABCDEF+" before the font's name) from the number of the object that
// names it, so that no two subsets of the joined file share one.
QByteArray subsetTag(int number)
{
    // The number is written in base 26, with A for 0, filled from the right and padded with A, so
    // 27 gives "AAAABB"; distinct object numbers below 26^6 give distinct tags.
    QByteArray tag(6, 'A');
    for (int i = 5; i >= 0 && number > 0; --i, number /= 26)
        tag[i] = char('A' + number % 26);
    return tag;
}

class Writer {
public:
    // Entry 0 stands for the free object 0 that every table starts with; its offset is never used.
    explicit Writer(const QByteArray &header) : m_out(header) { m_offsets.append(0); }

    int reserve()
    {
        // -1 marks a number that has been handed out but not yet written; begin() replaces it with
        // the object's offset.
        m_offsets.append(-1);
        return int(m_offsets.size() - 1);
    }

    // An object of a file under its new number, its references renumbered by the map.
    bool copy(const PdfFile &file, const Object &object, int number, const QHash<int, int> &numbers)
    {
        struct Edit {
            qsizetype start, end;
            QByteArray text;
        };
        QList<Edit> edits;
        const Value head(file.data(), object.head);
        for (const Reference &r : head.references()) {
            // Every reference must have a new number; a reference to an object this file does not
            // map, such as a later file's catalogue, makes the whole join fail.
            const int mapped = numbers.value(r.number, -1);
            if (mapped < 0)
                return false;
            // Every generation becomes 0, which matches the " 00000 n" entries that finish()
            // writes.
            edits.append({r.start, r.end, QByteArray::number(mapped) + " 0"});
        }
        const qsizetype tagAt = head.afterKey("/FontName");
        if (tagAt >= 0) {
            const QByteArrayView name = head.text(object.head[tagAt]);
            // The token includes its slash, so in "/ABCDEF+Name" the six capitals sit at 1 to 6,
            // '+' sits at 7, and something must follow it; only those six bytes are replaced.
            const bool tagged = name.size() > 8 && name[7] == '+'
                                && std::all_of(name.begin() + 1, name.begin() + 7, [](char c) { return c >= 'A' && c <= 'Z'; });
            if (tagged)
                edits.append({object.head[tagAt].start + 1, object.head[tagAt].start + 7, subsetTag(number)});
        }
        // The tag edit may fall before or after the references, and the loop below copies the gaps
        // in order, so the edits are sorted by where they start; they never overlap because each
        // lies inside a different token.
        std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start < b.start; });

        begin(number);
        qsizetype from = object.headStart;
        for (const Edit &e : edits) {
            m_out.append(file.data().constData() + from, e.start - from);
            m_out.append(e.text);
            from = e.end;
        }
        m_out.append(file.data().constData() + from, object.headEnd - from);
        // The stream's bytes and length are unchanged, so its /Length still holds; it is written
        // between fresh keywords with LF line ends.
        if (object.streamStart >= 0) {
            m_out.append("stream\n");
            m_out.append(file.data().constData() + object.streamStart, object.streamLength);
            m_out.append("\nendstream\n");
        }
        m_out.append("endobj\n");
        return true;
    }

    void write(int number, const QByteArray &value)
    {
        begin(number);
        m_out.append(value);
        m_out.append("\nendobj\n");
    }

    QByteArray finish(int root, int info)
    {
        const qsizetype table = m_out.size();
        // The numbers run without gaps from 0, so one section starting at 0 covers every number
        // handed out.
        m_out.append("xref\n0 " + QByteArray::number(m_offsets.size()) + "\n");
        m_out.append("0000000000 65535 f \n");
        for (qsizetype i = 1; i < m_offsets.size(); ++i)
            m_out.append(QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n");
        m_out.append("trailer\n<<\n/Size " + QByteArray::number(m_offsets.size()) + "\n/Root " + QByteArray::number(root)
                     + " 0 R\n");
        // When the first file had no information object, info is -1 and /Info is left out.
        if (info > 0)
            m_out.append("/Info " + QByteArray::number(info) + " 0 R\n");
        m_out.append(">>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
        return m_out;
    }

private:
    void begin(int number)
    {
        // The offset is where "n 0 obj" begins, which is what a table entry points at.
        m_offsets[number] = m_out.size();
        m_out.append(QByteArray::number(number) + " 0 obj\n");
    }

    QByteArray m_out;
    QList<qsizetype> m_offsets;
};

} // namespace

QByteArray joinPdfs(const QList<QByteArray> &files)
{
    if (files.isEmpty())
        return {};
    // The first file's version line and its binary-file marker.
    const QByteArray &first = files.first();
    // The version line is copied as it stands, "\n" included, so the joined file claims the first
    // file's version.
    const qsizetype versionEnd = first.indexOf('\n');
    if (!first.startsWith("%PDF-") || versionEnd < 0)
        return {};
    Writer out(first.left(versionEnd + 1) + "%\xE2\xE3\xCF\xD3\n");
    // This first reservation, number 1, becomes the joined page tree's root; it is written only
    // after every file's pages are known.
    const int pagesRoot = out.reserve();
    int catalog = -1, info = -1;
    QByteArray kids;
    int pageCount = 0;

    for (qsizetype f = 0; f < files.size(); ++f) {
        PdfFile file(files[f]);
        if (!file.readTable())
            return {};
        const auto fileCatalog = file.object(file.root());
        if (!fileCatalog)
            return {};
        // The catalogue's /Pages names this file's page tree root; when it is missing, the result
        // is -1 and object() then fails.
        const int fileRoot = Value(file.data(), fileCatalog->head).referenceAt("/Pages");
        const auto fileRootObject = file.object(fileRoot);
        if (!fileRootObject)
            return {};
        const Value rootValue(file.data(), fileRootObject->head);
        // What a page would take from the root, the joined root would not give it.
        for (const char *inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"})
            if (rootValue.has(inherited))
                return {};

        // New numbers: the page roots become the joined one; only the first file keeps its
        // catalogue and information.
        QHash<int, int> numbers;
        numbers.insert(fileRoot, pagesRoot);
        for (auto it = file.offsets().cbegin(); it != file.offsets().cend(); ++it) {
            const bool own = it.key() == file.root() || it.key() == file.info();
            // The file's own root takes the joined root's number. The catalogue and information
            // object of every file after the first get no number, so they are not copied, and any
            // reference to them makes copy() fail.
            if (it.key() != fileRoot && (f == 0 || !own))
                numbers.insert(it.key(), out.reserve());
        }
        if (f == 0) {
            catalog = numbers.value(file.root());
            // The default of -1 covers a file without /Info, whose info() is -1.
            info = numbers.value(file.info(), -1);
        }

        const qsizetype kidsAt = rootValue.afterKey("/Kids");
        if (kidsAt < 0 || rootValue.tokens()[kidsAt].kind != Kind::ArrayOpen)
            return {};
        const QList<Token> &rootTokens = rootValue.tokens();
        qsizetype kidsEnd = kidsAt + 1;
        // The matching ']' has the same depth as the '[', so the scan stops on it; every token
        // between them is deeper.
        while (kidsEnd < rootTokens.size() && rootTokens[kidsEnd].depth > rootTokens[kidsAt].depth)
            ++kidsEnd;
        if (kidsEnd == rootTokens.size())
            return {};
        for (const Reference &kid : rootValue.references()) {
            // Only references between the brackets of /Kids are taken as pages; any other
            // references in the root are skipped.
            if (kid.start < rootTokens[kidsAt].start || kid.start > rootTokens[kidsEnd].start)
                continue;
            const auto page = file.object(kid.number, false);
            // Nested /Pages nodes are not followed, so each kid must itself be a /Page, or the
            // file is refused.
            if (!page || !Value(file.data(), page->head).nameAt("/Type", "/Page"))
                return {};
            // Pages keep their order: each file's kids in their own order, one file after another.
            kids.append(QByteArray::number(numbers.value(kid.number)) + " 0 R\n");
            ++pageCount;
        }

        for (auto it = file.offsets().cbegin(); it != file.offsets().cend(); ++it) {
            const int number = numbers.value(it.key(), -1);
            // The root is replaced by the joined one, and unmapped objects (the later files'
            // catalogues and information objects) are left out.
            if (number < 0 || it.key() == fileRoot)
                continue;
            const auto object = file.object(it.key());
            if (!object || !out.copy(file, *object, number, numbers))
                return {};
        }
    }
    // Each page's /Parent pointed to its own file's root and was renumbered to pagesRoot, so this
    // one object is the parent of every page.
    out.write(pagesRoot, "<<\n/Type /Pages\n/Kids [\n" + kids + "]\n/Count " + QByteArray::number(pageCount) + "\n>>");
    return out.finish(catalog, info);
}

} // namespace report
