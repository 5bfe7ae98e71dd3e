/*
 * Parses a small SQL-like filter language and tests rows against it, or turns the expression into
 * an SQL condition when every part of it can be written as one. tokenize() splits the text, and
 * Parser builds a tree of Node values by recursive descent, with OR above AND above NOT above
 * comparisons. Along the way it adds each field name it meets to the expression's field list.
 * Node::evaluate walks the tree for one row in three-valued logic, reading fields through the
 * FieldValue callback and comparing the operands as dates, numbers or text. sqlOf walks the same
 * tree, and any part it cannot express empties the whole result.
 */
#include "dataset/FilterExpression.h"
#include "core/CalendarTime.h"
#include "core/Format.h"
#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace ds {

namespace {

// SQL's three-valued logic. Unknown comes from a null operand or a NaN, and evaluate() keeps a row
// only when the whole expression is True.
enum class Tri { False, True, Unknown };

// NOT of Unknown stays Unknown, so NOT ([X] = 1) drops a row where X is null, just as [X] = 1
// does.
Tri negate(Tri t)
{
    return t == Tri::True ? Tri::False : t == Tri::False ? Tri::True : Tri::Unknown;
}

Tri fromBool(bool b)
{
    return b ? Tri::True : Tri::False;
}

// The 0-based index is reported 1-based, so an error at the first character reads as position 1.
[[noreturn]] void syntaxError(qsizetype position, const QString &reason)
{
    throw FilterError(QStringLiteral("Expressão de filtro inválida: %1 (posição %2)").arg(reason).arg(position + 1));
}

// ---------------------------------------------------------------------------
// Values.

// A number kept exactly when it can be: integers and money compare without
// passing through double.
struct Number {
    enum Kind { Integer, Money, Real } kind = Integer;
    qint64 integer = 0; // the integer, or money in ten-thousandths
    double real = 0;

    double toDouble() const
    {
        // Money is turned into a double by dividing its scaled integer by core::Money::Scale.
        return kind == Integer ? double(integer) : kind == Money ? double(integer) / core::Money::Scale : real;
    }
};

// -1, 0, 1, or nothing when one side is not a number (NaN).
std::optional<int> compareNumbers(const Number &a, const Number &b)
{
    const auto sign = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    // Two integers, or two money values, compare exactly as they are stored.
    if (a.kind == b.kind && a.kind != Number::Real)
        return sign(a.integer, b.integer);
    // Integer against money: the integer is multiplied by Scale in 128 bits, so the product cannot
    // overflow, and 3 equals money 3 exactly.
    if (a.kind != Number::Real && b.kind != Number::Real) {
        const auto scaled = [](const Number &n) {
            return n.kind == Number::Money ? __int128(n.integer) : __int128(n.integer) * core::Money::Scale;
        };
        return sign(scaled(a), scaled(b));
    }
    // Both sides as the double nearest to their decimal value, so that money
    // 0,10 equals the literal 0.1.
    const double x = a.toDouble(), y = b.toDouble();
    // A NaN on either side gives no order at all, and evaluate() turns that into Unknown.
    if (std::isnan(x) || std::isnan(y))
        return std::nullopt;
    return sign(x, y);
}

// A number written the C way: "123", "-1.5".
std::optional<Number> numberFromPlainText(const std::string &plain)
{
    // Text with no '.', 'e' or 'E' is tried first as a qint64, and the whole text must be used.
    // Otherwise, or when the integer overflows, it is read as a double. So "12" is Integer, "1.5"
    // is Real, a 20-digit integer becomes Real, and "-" or "1x" gives nothing.
    const char *first = plain.data(), *last = plain.data() + plain.size();
    if (plain.empty())
        return std::nullopt;
    if (plain.find_first_of(".eE") == std::string::npos) {
        qint64 integer = 0;
        const auto [end, ec] = std::from_chars(first, last, integer);
        if (ec == std::errc() && end == last)
            return Number{Number::Integer, integer, 0};
    }
    double real = 0;
    const auto [end, ec] = std::from_chars(first, last, real);
    if (ec == std::errc() && end == last)
        return Number{Number::Real, 0, real};
    return std::nullopt;
}

// A number in a text: the program's own "1.234,56" first, else "1234.56".
std::optional<Number> numberFromText(const QString &text)
{
    // When core::plainNumberText yields a text, only that text is parsed the C way. Otherwise the
    // trimmed original is parsed.
    if (const auto brazilian = core::plainNumberText(text))
        return numberFromPlainText(*brazilian);
    return numberFromPlainText(text.trimmed().toStdString());
}

// Orders by date and then by time of day. A plain date carries 00:00, so it sorts before any later
// time on the same day.
struct Stamp {
    QDate date;
    QTime time;
    friend bool operator<(const Stamp &a, const Stamp &b)
    {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    }
};

// Only a core::ConversionError means "not a date"; any other exception from the parse propagates.
std::optional<Stamp> stampFromText(const QString &text)
{
    try {
        const QDateTime value = core::strToDateTime(text);
        return Stamp{value.date(), value.time()};
    } catch (const core::ConversionError &) {
        return std::nullopt;
    }
}

// Only spaces at the end are dropped, so "AB  " equals "AB" but " AB" does not.
QStringView withoutTrailingBlanks(QStringView text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// A literal of the filter text, with its readings as a number and as a date
// worked out once at parse time.
struct Literal {
    // isNumber is set only for unquoted numbers. A quoted literal still gets its number and date
    // readings, so '10' can compare with a numeric field.
    bool isNumber = false;
    QString text;
    std::optional<Number> number;
    std::optional<Stamp> stamp;
};

// One side of a comparison, for one row.
struct Value {
    enum Kind { Null, Num, Date, Text } kind = Null;
    Number number;
    Stamp stamp;
    QString text;
    // Set only for literals, so asStamp and asNumber use the readings made at parse time instead
    // of parsing again for every row.
    const Literal *literal = nullptr;
};

// An unquoted number becomes Num. A quoted literal stays Text, even '10', and is read as a number
// or a date only when the other side is one.
Value valueOf(const Literal &literal)
{
    Value v;
    v.literal = &literal;
    v.text = literal.text;
    if (literal.isNumber) {
        v.kind = Value::Num;
        v.number = *literal.number;
    } else {
        v.kind = Value::Text;
    }
    return v;
}

// Null and invalid variants become Null. Money stays exact, integer types and Bool become Integer
// (true is 1), and ULongLong and floating types become Real. Invalid dates are Null, and every
// other type compares as its toString text.
Value valueOf(const QVariant &variant)
{
    Value v;
    if (!variant.isValid() || variant.isNull())
        return v;
    const int type = variant.typeId();
    if (type == qMetaTypeId<core::Money>()) {
        v.kind = Value::Num;
        v.number = {Number::Money, variant.value<core::Money>().scaled(), 0};
        return v;
    }
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        v.kind = Value::Num;
        v.number = {Number::Integer, variant.toLongLong(), 0};
        return v;
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        v.kind = Value::Num;
        v.number = {Number::Real, 0, variant.toDouble()};
        return v;
    case QMetaType::QDate:
        if (!variant.toDate().isValid())
            return v;
        v.kind = Value::Date;
        v.stamp = {variant.toDate(), QTime(0, 0)};
        return v;
    case QMetaType::QDateTime: {
        // Its own day and time, whatever time zone it came in: no zone moves it.
        const QDateTime dt = core::calendarDateTime(variant.toDateTime());
        if (!dt.isValid())
            return v;
        v.kind = Value::Date;
        v.stamp = {dt.date(), dt.time()};
        return v;
    }
    default:
        v.kind = Value::Text;
        v.text = variant.toString();
        return v;
    }
}

// A Num side throws instead of giving Unknown. A text side must parse as a date, or it throws as
// well. So [D] = 'abc' fails on the first row where D is not null.
Stamp asStamp(const Value &v)
{
    if (v.kind == Value::Date)
        return v.stamp;
    if (v.kind == Value::Num)
        throw FilterError(QStringLiteral("Não é possível comparar um número com uma data no filtro"));
    const auto stamp = v.literal ? v.literal->stamp : stampFromText(v.text);
    if (!stamp)
        throw FilterError(QStringLiteral("'%1' não é uma data válida").arg(v.text));
    return *stamp;
}

// A text side must parse as a number or the filter throws. A literal uses the reading made when it
// was parsed.
Number asNumber(const Value &v)
{
    if (v.kind == Value::Num)
        return v.number;
    const auto number = v.literal ? v.literal->number : numberFromText(v.text);
    if (!number)
        throw FilterError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.text));
    return *number;
}

// The text LIKE looks at: what the field shows.
QString textOf(const Value &v)
{
    // Literals keep their written text, so an unquoted 10 given to LIKE is matched as the
    // characters "10".
    if (v.literal || v.kind == Value::Text)
        return v.text;
    if (v.kind == Value::Date)
        return core::dateTimeToStr(core::calendarDateTime(v.stamp.date, v.stamp.time));
    switch (v.number.kind) {
    case Number::Integer:
        return QString::number(v.number.integer);
    case Number::Money:
        return core::formatMoney(core::Money::fromScaled(v.number.integer));
    case Number::Real:
        break;
    }
    return core::formatFloat(QString(), v.number.real);
}

// "%" any run of characters, "_" exactly one.
bool likeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs)
{
    const auto same = [cs](QChar a, QChar b) {
        return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
    };
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || same(pattern[p], text[t]))) {
            ++t;
            ++p;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Trailing '%' signs match the empty rest, so "abc" LIKE "abc%" is true.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace

// ---------------------------------------------------------------------------
// The tree.

struct FilterExpression::Node {
    enum Kind { Constant, And, Or, Not, Compare, Like, IsNull } kind;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    bool constant = false;      // Constant; for IsNull: IS NOT NULL
    std::unique_ptr<const Node> left;                  // Not
    std::vector<std::unique_ptr<const Node>> terms;   // And, Or: a chain as one node, kept shallow
    struct Operand {
        QString field; // empty for a literal
        Literal literal;
    } a, b;

    explicit Node(Kind k) : kind(k) {}

    // A field operand is read through the callback on every evaluation. A literal operand is
    // rebuilt from its parse-time reading.
    Value operandValue(const Operand &o, const FieldValue &fieldValue) const
    {
        return o.field.isEmpty() ? valueOf(o.literal) : valueOf(fieldValue(o.field));
    }

    Tri evaluate(const FieldValue &fieldValue, Qt::CaseSensitivity cs) const
    {
        switch (kind) {
        case Constant:
            return fromBool(constant);
        case And:
        case Or: {
            // AND stops at the first false, OR at the first true; otherwise one unknown term
            // makes the whole unknown.
            const Tri decisive = kind == And ? Tri::False : Tri::True;
            // Starts as the non-decisive value: an AND with no false and no unknown term is True,
            // and an OR with none of either is False.
            Tri result = negate(decisive);
            for (const auto &term : terms) {
                const Tri t = term->evaluate(fieldValue, cs);
                if (t == decisive)
                    return t;
                if (t == Tri::Unknown)
                    result = Tri::Unknown;
            }
            return result;
        }
        case Not:
            return negate(left->evaluate(fieldValue, cs));
        case IsNull: {
            // IS NULL is never Unknown. constant turns the test into IS NOT NULL by inverting the
            // result.
            const bool isNull = operandValue(a, fieldValue).kind == Value::Null;
            return fromBool(isNull != constant);
        }
        case Like: {
            const Value x = operandValue(a, fieldValue), y = operandValue(b, fieldValue);
            if (x.kind == Value::Null || y.kind == Value::Null)
                return Tri::Unknown;
            // Trailing blanks are dropped from the text side only, not from the pattern. So text
            // "AB " matches pattern "AB", but text "AB" does not match pattern "AB ".
            return fromBool(likeMatch(withoutTrailingBlanks(textOf(x)), textOf(y), cs));
        }
        case Compare:
            break;
        }
        const Value x = operandValue(a, fieldValue), y = operandValue(b, fieldValue);
        if (x.kind == Value::Null || y.kind == Value::Null)
            return Tri::Unknown;
        int c = 0;
        // The comparison is by date if either side is a date, else by number if either side is a
        // number, else by text. A text field holding "10" compared with an unquoted 9 compares as
        // numbers (10 > 9). Compared with a quoted '9', it compares as text, and "10" sorts before
        // "9".
        if (x.kind == Value::Date || y.kind == Value::Date) {
            const Stamp s = asStamp(x), t = asStamp(y);
            c = s < t ? -1 : t < s ? 1 : 0;
        } else if (x.kind == Value::Num || y.kind == Value::Num) {
            const auto result = compareNumbers(asNumber(x), asNumber(y));
            if (!result)
                return Tri::Unknown;
            c = *result;
        } else {
            // Text compares after dropping trailing spaces on both sides, with the case
            // sensitivity the caller chose.
            c = withoutTrailingBlanks(x.text).compare(withoutTrailingBlanks(y.text), cs);
        }
        switch (op) {
        case Eq: return fromBool(c == 0);
        case Ne: return fromBool(c != 0);
        case Lt: return fromBool(c < 0);
        case Gt: return fromBool(c > 0);
        case Le: return fromBool(c <= 0);
        case Ge: return fromBool(c >= 0);
        }
        // Reached only if op held a value outside the six listed.
        return Tri::Unknown;
    }
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<const Node>;

struct Token {
    enum Kind { End, Name, Keyword, Text, Num, Op, Open, Close } kind = End;
    QString text;   // name, keyword (upper case), text literal, number, operator
    qsizetype position = 0;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Keywords are matched case-insensitively and stored upper-cased, so a field named like a keyword
// must be written in brackets, as [NULL]. Bracketed names may hold spaces and are trimmed. A '-'
// starts a number only when a digit follows it at once. A number takes at most one decimal part,
// so "1." gives the number 1 and then an error at '.'.
std::vector<Token> tokenize(const QString &text)
{
    static const QStringList keywords = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                         QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("NULL"),
                                         QStringLiteral("TRUE"), QStringLiteral("FALSE")};
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            QString value;
            for (++i;; ++i) {
                if (i >= n)
                    syntaxError(start, QStringLiteral("texto sem apóstrofo de fechamento"));
                if (text[i] == u'\'') {
                    // A doubled apostrophe inside quotes stands for one: 'it''s' gives the text
                    // it's.
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        value += u'\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            tokens.push_back({Token::Text, value, start});
        } else if (c == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0)
                syntaxError(start, QStringLiteral("nome de campo sem ']' de fechamento"));
            const QString name = text.mid(i + 1, close - i - 1).trimmed();
            if (name.isEmpty())
                syntaxError(start, QStringLiteral("nome de campo vazio"));
            tokens.push_back({Token::Name, name, start});
            i = close + 1;
        } else if (c.isDigit() || (c == u'-' && i + 1 < n && text[i + 1].isDigit())) {
            ++i;
            while (i < n && text[i].isDigit())
                ++i;
            if (i + 1 < n && text[i] == u'.' && text[i + 1].isDigit()) {
                i += 2;
                while (i < n && text[i].isDigit())
                    ++i;
            }
            tokens.push_back({Token::Num, text.mid(start, i - start), start});
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(text[i]))
                ++i;
            const QString word = text.mid(start, i - start);
            const QString upper = word.toUpper();
            if (keywords.contains(upper))
                tokens.push_back({Token::Keyword, upper, start});
            else
                tokens.push_back({Token::Name, word, start});
        } else if (c == u'=' || c == u'<' || c == u'>') {
            ++i;
            // Only <>, <= and >= are two characters long. "=>" reads as "=" followed by ">", and a
            // character such as '!' is refused by the last branch.
            if (i < n && ((c == u'<' && (text[i] == u'>' || text[i] == u'=')) || (c == u'>' && text[i] == u'=')))
                ++i;
            tokens.push_back({Token::Op, text.mid(start, i - start), start});
        } else if (c == u'(') {
            tokens.push_back({Token::Open, QStringLiteral("("), start});
            ++i;
        } else if (c == u')') {
            tokens.push_back({Token::Close, QStringLiteral(")"), start});
            ++i;
        } else {
            syntaxError(start, QStringLiteral("caractere '%1' inesperado").arg(c));
        }
    }
    // The End token sits at the text's length, so errors found at the end report the position just
    // past the last character.
    tokens.push_back({Token::End, QString(), n});
    return tokens;
}

class Parser {
public:
    // fields_ refers to the expression's own list. Each field name is added to it once, compared
    // without case.
    Parser(const QString &text, QStringList &fields) : tokens_(tokenize(text)), fields_(fields) {}

    // Tokens left after a complete expression are an error; "[A] = 1 [B]" fails at [B].
    NodePtr parseAll()
    {
        NodePtr root = parseOr();
        if (peek().kind != Token::End)
            unexpected();
        return root;
    }

private:
    // Every take() follows a check that the token is not End, so next_ never passes the End token.
    const Token &peek() const { return tokens_[next_]; }
    const Token &take() { return tokens_[next_++]; }
    bool isKeyword(const char *word) const { return peek().kind == Token::Keyword && peek().text == QLatin1String(word); }

    [[noreturn]] void unexpected() const
    {
        const Token &t = peek();
        if (t.kind == Token::End)
            syntaxError(t.position, QStringLiteral("a expressão termina antes do esperado"));
        if (t.kind == Token::Text)
            syntaxError(t.position, QStringLiteral("texto '%1' inesperado").arg(t.text));
        syntaxError(t.position, QStringLiteral("'%1' inesperado").arg(t.text));
    }

    // Parsing, evaluating and freeing the tree all recurse once per level of nesting: a
    // limit keeps a pasted or generated text from exhausting the stack.
    static constexpr int maxDepth = 64;

    // One level deeper for as long as it lives.
    class Nesting {
    public:
        Nesting(Parser &parser, qsizetype position) : parser_(parser)
        {
            // Depth is counted only at NOT and at parentheses, since AND and OR chains stay flat.
            // A 65th nested '(' throws.
            if (++parser_.depth_ > maxDepth)
                syntaxError(position, QStringLiteral("expressão aninhada em mais de %1 níveis").arg(maxDepth));
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &parser_;
    };

    // "a AND b AND c" as one node with three terms, so that a long chain is no deeper than one.
    NodePtr parseChain(Node::Kind kind, const char *keyword, NodePtr (Parser::*parseTerm)())
    {
        // A single term with no keyword after it is returned as it is, so no one-term And or Or
        // node is ever built.
        NodePtr first = (this->*parseTerm)();
        if (!isKeyword(keyword))
            return first;
        auto node = std::make_unique<Node>(kind);
        node->terms.push_back(std::move(first));
        while (isKeyword(keyword)) {
            take();
            node->terms.push_back((this->*parseTerm)());
        }
        return node;
    }

    NodePtr parseOr() { return parseChain(Node::Or, "OR", &Parser::parseAnd); }

    NodePtr parseAnd() { return parseChain(Node::And, "AND", &Parser::parseNot); }

    NodePtr parseNot()
    {
        if (isKeyword("NOT")) {
            const Nesting nesting(*this, take().position);
            auto node = std::make_unique<Node>(Node::Not);
            node->left = parseNot();
            return node;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        if (peek().kind == Token::Open) {
            const Token &open = take();
            const Nesting nesting(*this, open.position);
            NodePtr inner = parseOr();
            if (peek().kind != Token::Close) {
                if (peek().kind == Token::End)
                    syntaxError(open.position, QStringLiteral("falta o ')' deste '('"));
                unexpected();
            }
            take();
            return inner;
        }
        // TRUE and FALSE stand only as whole conditions. They are not operands, so [X] = TRUE is a
        // syntax error.
        if (isKeyword("TRUE") || isKeyword("FALSE")) {
            auto node = std::make_unique<Node>(Node::Constant);
            node->constant = take().text == QLatin1String("TRUE");
            return node;
        }

        // A reference into tokens_, which never changes after tokenizing, so it stays valid after
        // parseOperand moves on.
        const Token &first = peek();
        Node::Operand a = parseOperand();
        if (isKeyword("IS")) {
            take();
            auto node = std::make_unique<Node>(Node::IsNull);
            if (isKeyword("NOT")) {
                take();
                node->constant = true;
            }
            if (!isKeyword("NULL"))
                unexpected();
            take();
            node->a = std::move(a);
            return node;
        }
        Node::Kind kind = Node::Compare;
        Node::Op op = Node::Eq;
        if (isKeyword("LIKE")) {
            kind = Node::Like;
        } else if (peek().kind == Token::Op) {
            static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            // The list follows the order of Op, so "=" gives Eq and ">=" gives Ge. The tokenizer
            // only produces these six operator texts.
            op = Node::Op(ops.indexOf(peek().text));
        } else if (peek().kind == Token::End) {
            syntaxError(peek().position, QStringLiteral("falta a comparação depois de '%1'").arg(first.text));
        } else {
            unexpected();
        }
        // Takes the LIKE keyword or the operator; the right-hand operand follows it.
        take();
        auto node = std::make_unique<Node>(kind);
        node->op = op;
        node->a = std::move(a);
        node->b = parseOperand();
        return node;
    }

    Node::Operand parseOperand()
    {
        const Token &t = peek();
        Node::Operand operand;
        switch (t.kind) {
        case Token::Name:
            operand.field = t.text;
            if (!fields_.contains(t.text, Qt::CaseInsensitive))
                fields_.append(t.text);
            break;
        case Token::Text:
            operand.literal.text = t.text;
            // A quoted literal gets both readings, and either may be empty. They are used only if
            // the other side calls for them.
            operand.literal.number = numberFromText(t.text);
            operand.literal.stamp = stampFromText(t.text);
            break;
        case Token::Num:
            operand.literal.isNumber = true;
            operand.literal.text = t.text;
            operand.literal.number = numberFromPlainText(t.text.toStdString());
            break;
        default:
            unexpected();
        }
        take();
        return operand;
    }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    int depth_ = 0;
    QStringList &fields_;
};

} // namespace

// A blank text builds no tree: it passes every row, gives an empty SQL condition and names no
// fields.
FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression expression;
    if (text.trimmed().isEmpty())
        return expression;
    Parser parser(text, expression.fields_);
    expression.root_ = parser.parseAll();
    return expression;
}

// Doubles apostrophes so that the tokenizer reads the text back unchanged: it's becomes 'it''s'.
QString filterTextLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString filterDateLiteral(const QDate &date)
{
    return filterDateLiteral(core::calendarDateTime(date));
}

// An invalid date throws. A valid one is written with core::dateTimeToStr, the form stampFromText
// parses back.
QString filterDateLiteral(const QDateTime &value)
{
    const QDateTime calendar = core::calendarDateTime(value);
    if (!calendar.isValid())
        throw FilterError(QStringLiteral("Data inválida para o filtro"));
    return u'\'' + core::dateTimeToStr(calendar) + u'\'';
}

namespace {

// A quoted text the database reads as this program does whatever the connection's
// character set: printable ASCII only.
bool plainText(const QString &text)
{
    // Only characters from 0x20 through 0x7E pass. A tab, a newline or any accented letter keeps
    // the comparison out of the SQL.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Empty means the node cannot be written as SQL. Any empty term empties the AND, OR or NOT that
// holds it, so the root yields either the whole expression or nothing.
QString sqlOf(const FilterExpression::Node &node, const std::function<FilterExpression::SqlColumn(const QString &)> &column)
{
    using Node = FilterExpression::Node;
    switch (node.kind) {
    case Node::Constant:
        return node.constant ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
    case Node::And:
    case Node::Or: {
        QStringList terms;
        for (const auto &term : node.terms) {
            const QString t = sqlOf(*term, column);
            if (t.isEmpty())
                return {};
            terms << t;
        }
        return QLatin1Char('(') + terms.join(node.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
               + QLatin1Char(')');
    }
    case Node::Not: {
        const QString inner = sqlOf(*node.left, column);
        return inner.isEmpty() ? QString() : QStringLiteral("(NOT ") + inner + QLatin1Char(')');
    }
    case Node::IsNull: {
        // Only a field operand can be tested, and only when the callback gives it a column name.
        const QString name = node.a.field.isEmpty() ? QString() : column(node.a.field).name;
        return name.isEmpty() ? QString() : name + (node.constant ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    case Node::Compare: {
        // Only = and <> between one field and one quoted literal are translated, and the field may
        // be on either side. [A] = 'X' and 'X' = [A] both become the column name = 'X', while [A]
        // = 1 or [A] < 'X' yields nothing.
        if (node.op != Node::Eq && node.op != Node::Ne)
            return {};
        const bool fieldFirst = !node.a.field.isEmpty();
        const Node::Operand &field = fieldFirst ? node.a : node.b;
        const Node::Operand &literal = fieldFirst ? node.b : node.a;
        if (field.field.isEmpty() || !literal.field.isEmpty() || literal.literal.isNumber || !plainText(literal.literal.text))
            return {};
        const FilterExpression::SqlColumn c = column(field.field);
        // The column must have a name and be marked as text by the callback; a numeric column is
        // never compared with a quoted text in SQL.
        if (c.name.isEmpty() || !c.text)
            return {};
        QString quoted = literal.literal.text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return c.name + (node.op == Node::Eq ? QStringLiteral(" = '") : QStringLiteral(" <> '")) + quoted + QLatin1Char('\'');
    }
    case Node::Like:
        // LIKE is never translated, so any expression containing it gives no SQL condition.
        return {};
    }
    return {};
}

} // namespace

QString FilterExpression::sqlCondition(const std::function<SqlColumn(const QString &field)> &column) const
{
    return root_ ? sqlOf(*root_, column) : QString();
}

// With no tree, every row passes. Unknown counts as not passing. caseInsensitive affects the text
// comparisons and LIKE only.
bool FilterExpression::evaluate(const FieldValue &fieldValue, bool caseInsensitive) const
{
    if (!root_)
        return true;
    return root_->evaluate(fieldValue, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == Tri::True;
}

} // namespace ds
