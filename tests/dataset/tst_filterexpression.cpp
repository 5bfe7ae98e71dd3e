/*
 * Exercises a filter language over named row values: parse turns text into a FilterExpression, and
 * evaluate asks a callback for each field's value and applies an optional case-insensitive mode.
 * Comparisons convert between text, numbers, Money and dates; NULL follows three-valued logic, and
 * a condition that comes out unknown at the top rejects the row. Parse mistakes and value
 * conversions that fail raise FilterError with a message, and parse messages give a 1-based
 * position. fieldNames lists the fields a filter reads, and filterTextLiteral and
 * filterDateLiteral build literals that parse back to what was given.
 */
#include "core/CalendarTime.h"
#include "core/Money.h"
#include "dataset/FilterExpression.h"
#include "support/SkippedMidnights.h"
#include "support/TestMain.h"

#include <QTest>

using ds::FilterError;
using ds::FilterExpression;

namespace {

// One row as the dataset would hand its values over; names are looked up
// case-insensitively, as the dataset does.
QVariantMap sampleRow()
{
    // Keys are upper case because lookupIn upper-cases every requested name. TX_DESCRICAO ends in
    // two blanks, TX_VAZIO is empty but not null, and ID_NULO is an invalid QVariant, the null.
    return {
        {"TP_SITUACAO", QStringLiteral("A")},
        {"TP_IMPRIMIR", QStringLiteral("S")},
        {"ID_GRUPO", 5},
        {"CD_ENTRADA", QStringLiteral("00012")},
        {"TX_DESCRICAO", QStringLiteral("Parafuso Sextavado  ")},
        {"TX_APOSTROFO", QStringLiteral("it's")},
        {"TX_VAZIO", QString("")},
        {"DT_ENTRADA", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"DT_HORA", QDateTime(QDate(2026, 3, 5), QTime(14, 30))},
        {"DT_DIA", QDate(2026, 3, 1)},
        {"NR_CONTAGEM", 0.0},
        {"NR_DIFERENCA", -2.5},
        {"VL_CUSTO", QVariant::fromValue(*core::Money::parse("10,10"))},
        {"VL_VENDA", QVariant::fromValue(*core::Money::parse("0,1"))},
        {"ID_NULO", QVariant()},
    };
}

// The callback captures row by reference, so the map must outlive every evaluate call that uses
// it. Any name the row lacks ends the whole run through qFatal, so a filter that reads an
// unexpected field cannot pass.
FilterExpression::FieldValue lookupIn(const QVariantMap &row)
{
    return [&row](const QString &name) {
        const auto it = row.find(name.toUpper());
        if (it == row.end())
            qFatal("the filter asked for a field it did not list: %s", qPrintable(name));
        return it.value();
    };
}

} // namespace

class TestFilterExpression : public QObject {
    Q_OBJECT

private slots:
    void evaluate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("expected");

        // A blank expression accepts every row.
        QTest::newRow("empty lets all through") << "  " << false << true;
        QTest::newRow("1=1") << " 1=1 " << false << true;
        QTest::newRow("1=2") << "1=2" << false << false;
        QTest::newRow("TRUE") << "TRUE" << false << true;
        QTest::newRow("false lower case") << "false" << false << false;
        QTest::newRow("literals") << "'a' = 'a' AND 1 < 2 AND 2.5 > 2 AND -1 < 0" << false << true;

        QTest::newRow("text equal") << "TP_SITUACAO = 'A'" << false << true;
        QTest::newRow("text case-sensitive") << "TP_SITUACAO = 'a'" << false << false;
        QTest::newRow("text case-insensitive") << "TP_SITUACAO = 'a'" << true << true;
        QTest::newRow("two conditions") << "TP_SITUACAO = 'A' AND TP_IMPRIMIR = 'S'" << false << true;
        QTest::newRow("two conditions, one false") << "TP_SITUACAO = 'A' AND TP_IMPRIMIR = 'N'" << false << false;
        QTest::newRow("lower-case keywords and names") << "tp_situacao = 'X' or id_grupo = 5" << false << true;
        QTest::newRow("bracketed name") << "[TP_SITUACAO] = 'A'" << false << true;
        QTest::newRow("text keeps leading zeros") << "CD_ENTRADA = '00012'" << false << true;
        QTest::newRow("text is not a number") << "CD_ENTRADA = '12'" << false << false;
        // Trailing blanks on either side are ignored when text is compared for equality.
        QTest::newRow("trailing blanks ignored") << "TX_DESCRICAO = 'Parafuso Sextavado'" << false << true;
        // Ordering compares characters: "Parafuso…" sorts before "Prego" because 'a' precedes 'r'.
        QTest::newRow("text order") << "TX_DESCRICAO < 'Prego'" << false << true;
        QTest::newRow("doubled quote") << "TX_APOSTROFO = 'it''s'" << false << true;
        QTest::newRow("empty text is a value") << "TX_VAZIO = ''" << false << true;

        QTest::newRow("like contains") << "TX_DESCRICAO LIKE '%Sexta%'" << false << true;
        QTest::newRow("like case-sensitive") << "TX_DESCRICAO LIKE '%SEXTA%'" << false << false;
        QTest::newRow("like case-insensitive") << "TX_DESCRICAO LIKE '%SEXTA%'" << true << true;
        QTest::newRow("like prefix") << "TX_DESCRICAO LIKE 'Parafuso%'" << false << true;
        // The suffix pattern matches although the stored text ends in two blanks, so LIKE ignores
        // them too.
        QTest::newRow("like suffix before blanks") << "TX_DESCRICAO LIKE '%vado'" << false << true;
        QTest::newRow("like one character") << "TX_DESCRICAO LIKE 'P_rafuso%'" << false << true;
        // '_' matches exactly one character, and the text has "ar" between 'P' and "afuso", so the
        // pattern fails.
        QTest::newRow("like one character too few") << "TX_DESCRICAO LIKE 'P_afuso%'" << false << false;
        QTest::newRow("like needs the whole text") << "TX_DESCRICAO LIKE 'Parafuso'" << false << false;
        // The final 'o' must land on the last 'o' of "Sextavado", so each '%' has to retry shorter
        // matches after an earlier choice fails.
        QTest::newRow("like backtracks") << "TX_DESCRICAO LIKE '%a%a%o'" << false << true;
        QTest::newRow("like anything") << "TX_DESCRICAO LIKE '%'" << false << true;
        // LIKE on Money uses its text, which drops trailing zeros: "10,1", not "10,10".
        QTest::newRow("like on money shows its text") << "VL_CUSTO LIKE '10,1'" << false << true;

        QTest::newRow("integer") << " 1=1  AND ID_GRUPO = 5" << false << true;
        QTest::newRow("integer against decimal") << "ID_GRUPO = 5.0" << false << true;
        // A text literal compared with a number field is parsed as a number.
        QTest::newRow("integer against text") << "ID_GRUPO = '5'" << false << true;
        QTest::newRow("integer range") << "ID_GRUPO > 4 AND ID_GRUPO < 6 AND ID_GRUPO >= 5" << false << true;
        QTest::newRow("integer not equal") << "ID_GRUPO <> 5" << false << false;
        QTest::newRow("integer at most") << "ID_GRUPO <= 4" << false << false;
        QTest::newRow("double zero") << "NR_CONTAGEM <> 0" << false << false;
        QTest::newRow("double negative") << "NR_DIFERENCA <> 0 AND NR_DIFERENCA < -2" << false << true;
        QTest::newRow("double against decimal comma text") << "NR_DIFERENCA = '-2,5'" << false << true;
        // Money compares exactly with the decimals 0.1 and 10.1.
        QTest::newRow("money against decimal") << "VL_VENDA = 0.1 AND VL_CUSTO = 10.1" << false << true;
        QTest::newRow("money against integer") << "VL_CUSTO > 10 AND VL_CUSTO < 11" << false << true;
        QTest::newRow("money against text") << "VL_CUSTO = '10,10'" << false << true;
        QTest::newRow("money against field") << "VL_VENDA < VL_CUSTO" << false << true;

        QTest::newRow("date equal") << "DT_ENTRADA = '05/03/2026'" << false << true;
        QTest::newRow("date range") << "1=1 AND DT_ENTRADA >= '01/03/2026' AND DT_ENTRADA <= '05/03/2026'" << false << true;
        // A date literal means midnight, so a 14:30 timestamp is neither equal to the day nor
        // within a range that ends at "<=" that day.
        QTest::newRow("timestamp is not midnight") << "DT_HORA = '05/03/2026'" << false << false;
        QTest::newRow("timestamp after the day's start") << "DT_HORA > '05/03/2026'" << false << true;
        QTest::newRow("timestamp beyond an end date") << "DT_HORA <= '05/03/2026'" << false << false;
        QTest::newRow("timestamp literal") << "DT_HORA = '05/03/2026 14:30'" << false << true;
        QTest::newRow("timestamp literal with seconds") << "DT_HORA < '05/03/2026 14:30:01'" << false << true;
        QTest::newRow("date field") << "DT_DIA = '01/03/2026'" << false << true;
        QTest::newRow("date against timestamp field") << "DT_DIA < DT_ENTRADA" << false << true;

        QTest::newRow("is null") << "ID_NULO IS NULL" << false << true;
        QTest::newRow("is not null") << "ID_NULO IS NOT NULL" << false << false;
        QTest::newRow("empty text is not null") << "TX_VAZIO IS NULL" << false << false;
        QTest::newRow("date is not null") << "DT_ENTRADA IS NOT NULL" << false << true;
        // A comparison with NULL is unknown rather than false, so neither '=' nor '<>' accepts the
        // row.
        QTest::newRow("null is not equal") << "ID_NULO = 1" << false << false;
        QTest::newRow("null is not different") << "ID_NULO <> 1" << false << false;
        // NOT of unknown stays unknown, which still rejects the row.
        QTest::newRow("not of unknown") << "NOT (ID_NULO = 1)" << false << false;
        QTest::newRow("unknown or true") << "ID_NULO = 1 OR 1=1" << false << true;
        // Unknown AND false is false, so its negation accepts; with true instead, the AND stays
        // unknown.
        QTest::newRow("unknown and false, negated") << "NOT (ID_NULO = 1 AND 1=2)" << false << true;
        QTest::newRow("unknown and true, negated") << "NOT (ID_NULO = 1 AND 1=1)" << false << false;
        QTest::newRow("null like") << "ID_NULO LIKE '%'" << false << false;

        QTest::newRow("not") << "NOT TP_SITUACAO = 'X'" << false << true;
        QTest::newRow("not not") << "NOT NOT 1=1" << false << true;
        // AND binds tighter than OR: this reads as (1=2 AND 1=2) OR 1=1.
        QTest::newRow("and before or") << "1=2 AND 1=2 OR 1=1" << false << true;
        QTest::newRow("and before or, right") << "1=1 OR 1=2 AND 1=2" << false << true;
        QTest::newRow("parentheses") << "1=2 AND (1=2 OR 1=1)" << false << false;
        QTest::newRow("nested parentheses") << "((ID_GRUPO = 5) AND (TP_SITUACAO = 'A' OR (1=2)))" << false << true;
    }
    void evaluate()
    {
        QFETCH(QString, expression);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, expected);
        const QVariantMap row = sampleRow();
        const FilterExpression filter = FilterExpression::parse(expression);
        QCOMPARE(filter.evaluate(lookupIn(row), caseInsensitive), expected);
    }

    void parseErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        const QString prefix = QStringLiteral("Expressão de filtro inválida: ");
        // Positions count from 1: the unclosed quote is the 15th character.
        QTest::newRow("open text") << "TP_SITUACAO = 'A" << prefix + "texto sem apóstrofo de fechamento (posição 15)";
        // A typed quote inside a LIKE built from the user's text.
        QTest::newRow("quote in like") << "TX_DESCRICAO LIKE '%it's%'" << prefix + "caractere '%' inesperado (posição 25)";
        // The position is one past the end: 13 characters, so 14.
        QTest::newRow("no right side") << "TP_SITUACAO =" << prefix + "a expressão termina antes do esperado (posição 14)";
        QTest::newRow("no comparison") << "TP_SITUACAO" << prefix + "falta a comparação depois de 'TP_SITUACAO' (posição 12)";
        QTest::newRow("unclosed parenthesis") << "(1=1" << prefix + "falta o ')' deste '(' (posição 1)";
        QTest::newRow("extra parenthesis") << "1=1)" << prefix + "')' inesperado (posição 4)";
        QTest::newRow("leading AND") << "AND 1=1" << prefix + "'AND' inesperado (posição 1)";
        QTest::newRow("two conditions without AND") << "1=1 1=1" << prefix + "'1' inesperado (posição 5)";
        QTest::newRow("double equals") << "ID = = 1" << prefix + "'=' inesperado (posição 6)";
        QTest::newRow("IS without NULL") << "ID IS 5" << prefix + "'5' inesperado (posição 7)";
        // NULL is accepted only after IS, never as a value to compare with.
        QTest::newRow("NULL is no value") << "ID = NULL" << prefix + "'NULL' inesperado (posição 6)";
        QTest::newRow("text after the end") << "ID = 1 'x'" << prefix + "texto 'x' inesperado (posição 8)";
        QTest::newRow("open bracket") << "[CAMPO = 1" << prefix + "nome de campo sem ']' de fechamento (posição 1)";
        QTest::newRow("empty bracket") << "[ ] = 1" << prefix + "nome de campo vazio (posição 1)";
        // '<>' is the only "not equal" operator.
        QTest::newRow("unknown operator") << "ID != 1" << prefix + "caractere '!' inesperado (posição 4)";
        // Numeric literals take '.' as the decimal point; a decimal comma is accepted only inside
        // text compared with a number.
        QTest::newRow("comma decimal") << "ID = 1,5" << prefix + "caractere ',' inesperado (posição 7)";
    }
    void parseErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        try {
            FilterExpression::parse(expression);
            QFAIL("no error");
        } catch (const FilterError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Literal conversions that depend on the field's value fail in evaluate, not in parse; parse
    // succeeds for each of these.
    void evaluationErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("date field against text") << "DT_ENTRADA = 'abc'" << "'abc' não é uma data válida";
        // A well-formed literal for an impossible day, 31 February, is still refused as a date.
        QTest::newRow("date field against impossible date") << "DT_ENTRADA >= '31/02/2026'" << "'31/02/2026' não é uma data válida";
        QTest::newRow("number field against text") << "ID_GRUPO = 'abc'" << "'abc' não é um valor numérico válido";
        QTest::newRow("date field against number") << "DT_ENTRADA = 5" << "Não é possível comparar um número com uma data no filtro";
    }
    void evaluationErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        const QVariantMap row = sampleRow();
        const FilterExpression filter = FilterExpression::parse(expression);
        try {
            filter.evaluate(lookupIn(row), false);
            QFAIL("no error");
        } catch (const FilterError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Names appear in first-seen order without repeats, matched regardless of case with the first
    // spelling kept; brackets are stripped and inner spaces kept.
    void fieldNames()
    {
        const auto filter = FilterExpression::parse(
            "TP_SITUACAO = 'A' AND (ID_GRUPO = 5 OR tp_situacao = 'B') AND [DT ENTRADA] IS NULL AND 'x' = 'x'");
        QCOMPARE(filter.fieldNames(), QStringList({"TP_SITUACAO", "ID_GRUPO", "DT ENTRADA"}));
        QVERIFY(FilterExpression::parse("1=1").fieldNames().isEmpty());
        // A default-constructed filter reads no fields.
        QVERIFY(FilterExpression().fieldNames().isEmpty());
    }

    // A date field on a day whose midnight the zone skipped, held as the database layer or
    // a control may hand it over, against literals of that day and its neighbours.
    void skippedMidnight_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("expected");
        for (const QDate &day : testsupport::skippedMidnights()) {
            const QString d = day.toString(QStringLiteral("dd/MM/yyyy"));
            const QString before = day.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
            const QString after = day.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
            // The same day as three shapes: the calendar form, a local midnight that the zone may
            // have moved, and a plain QDate.
            const QList<std::pair<const char *, QVariant>> values = {
                {"calendar", QVariant(core::calendarDateTime(day))},
                {"local", QVariant(QDateTime(day, QTime(0, 0)))},
                {"date", QVariant(day)},
            };
            for (const auto &[kind, value] : values) {
                const QByteArray name = day.toString(Qt::ISODate).toLatin1() + ' ' + kind;
                QTest::newRow(name + " equal") << value << "DT = '" + d + "'" << true;
                QTest::newRow(name + " equal with time") << value << "DT = '" + d + " 00:00'" << true;
                QTest::newRow(name + " not an hour later") << value << "DT = '" + d + " 01:00'" << false;
                QTest::newRow(name + " in the day's range")
                    << value << "DT >= '" + d + "' AND DT < '" + after + "'" << true;
                QTest::newRow(name + " after the day before") << value << "DT > '" + before + " 23:59:59'" << true;
                // LIKE compares the date's text, which at midnight carries no time part.
                QTest::newRow(name + " like its text") << value << "DT LIKE '" + d + "'" << true;
                // The helper writes a date-only literal for a QDate, as dateLiteral checks.
                QTest::newRow(name + " written by the helper") << value << "DT = " + ds::filterDateLiteral(day) << true;
            }
        }
    }
    void skippedMidnight()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expression);
        QFETCH(bool, expected);
        const QVariantMap row{{"DT", value}};
        QCOMPARE(FilterExpression::parse(expression).evaluate(lookupIn(row), false), expected);
    }

    // Nesting deeper than the limit is the filter's error, not a blown stack.
    void nestingLimit_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("accepted");
        const auto nested = [](int depth) {
            return QString(depth, u'(') + QStringLiteral("ID_GRUPO = 5") + QString(depth, u')');
        };
        // 64 levels is the most accepted; one more is refused.
        QTest::newRow("64 parentheses") << nested(64) << true;
        QTest::newRow("65 parentheses") << nested(65) << false;
        QTest::newRow("100 000 parentheses") << nested(100000) << false;
        // Even with no ')' at all, the nesting error comes first, so the limit is hit before the
        // parser reaches the end of the text.
        QTest::newRow("100 000 opened only") << QString(100000, u'(') << false;
        // Each NOT counts as a level, the same as a parenthesis.
        QTest::newRow("64 NOT") << QStringLiteral("NOT ").repeated(64) + QStringLiteral("ID_GRUPO = 5") << true;
        QTest::newRow("100 000 NOT") << QStringLiteral("NOT ").repeated(100000) + QStringLiteral("ID_GRUPO = 5") << false;
        // 40 pairs of NOT and '(' make 80 levels, over 64, though each kind alone stays under the
        // limit.
        QTest::newRow("NOT and parentheses together")
            << QStringLiteral("NOT (").repeated(40) + QStringLiteral("ID_GRUPO = 5") + QString(40, u')') << false;
    }
    void nestingLimit()
    {
        QFETCH(QString, expression);
        QFETCH(bool, accepted);
        const QVariantMap row = sampleRow();
        if (accepted) {
            const FilterExpression filter = FilterExpression::parse(expression);
            QVERIFY(filter.evaluate(lookupIn(row), false));
            return;
        }
        try {
            FilterExpression::parse(expression);
            QFAIL("no error");
        } catch (const FilterError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("aninhada em mais de 64 níveis")), qPrintable(e.message()));
        }
    }

    // A long list of alternatives, as a form builds from many chosen codes, is not nesting.
    void longChains()
    {
        // 100 000 terms joined by OR or AND form a flat chain, so they must parse and evaluate
        // without hitting the nesting limit.
        const QVariantMap row = sampleRow();
        QStringList alternatives;
        // Values run from 100000 down to 1, so exactly one term compares with 5.
        for (int i = 0; i < 100000; ++i)
            alternatives << QStringLiteral("ID_GRUPO = %1").arg(100000 - i);
        QVERIFY(FilterExpression::parse(alternatives.join(QStringLiteral(" OR "))).evaluate(lookupIn(row), false));
        QVERIFY(!FilterExpression::parse(alternatives.join(QStringLiteral(" AND "))).evaluate(lookupIn(row), false));
        // Index size − 5 is 99995, holding 100000 − 99995 = 5.
        alternatives.removeAt(alternatives.size() - 5);  // "ID_GRUPO = 5"
        // With that term gone, no alternative matches ID_GRUPO 5.
        QVERIFY(!FilterExpression::parse(alternatives.join(QStringLiteral(" OR "))).evaluate(lookupIn(row), false));
    }

    void textLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "Parafuso" << "'Parafuso'";
        QTest::newRow("quote inside") << "it's" << "'it''s'";
        // Each of the two quotes is doubled into four, and the enclosing pair makes six
        // characters.
        QTest::newRow("only quotes") << "''" << "''''''";
        QTest::newRow("empty") << "" << "''";
        // '%' and '_' pass through unchanged; only the quote is doubled.
        QTest::newRow("like characters and accents") << "D'Ávila 10% _" << "'D''Ávila 10% _'";
    }
    void textLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(ds::filterTextLiteral(text), literal);
        // What was typed is what the filter compares with, quotes and all.
        const QVariantMap row{{"TX", text}};
        // The literal must parse back to exactly the text given, and one extra character must not
        // match.
        QVERIFY(FilterExpression::parse("TX = " + ds::filterTextLiteral(text)).evaluate(lookupIn(row), false));
        const QVariantMap other{{"TX", text + QStringLiteral("x")}};
        QVERIFY(!FilterExpression::parse("TX = " + ds::filterTextLiteral(text)).evaluate(lookupIn(other), false));
    }

    void dateLiteral()
    {
        // A QDate, or a date-time at midnight, gives a date-only literal; any other time adds
        // hh:mm:ss.
        QCOMPARE(ds::filterDateLiteral(QDate(2018, 11, 4)), QStringLiteral("'04/11/2018'"));
        QCOMPARE(ds::filterDateLiteral(QDateTime(QDate(2018, 11, 4), QTime(0, 0))), QStringLiteral("'04/11/2018'"));
        QCOMPARE(ds::filterDateLiteral(core::calendarDateTime(QDate(2026, 3, 5), QTime(14, 30))),
                 QStringLiteral("'05/03/2026 14:30:00'"));
        // An invalid date or date-time throws FilterError instead of producing a literal.
        QVERIFY_THROWS_EXCEPTION(FilterError, ds::filterDateLiteral(QDate()));
        QVERIFY_THROWS_EXCEPTION(FilterError, ds::filterDateLiteral(QDateTime()));

        const QVariantMap row = sampleRow();
        QVERIFY(FilterExpression::parse("DT_HORA = " + ds::filterDateLiteral(QDateTime(QDate(2026, 3, 5), QTime(14, 30))))
                    .evaluate(lookupIn(row), false));
    }

    // Parsed once, the same filter serves every row of a large table.
    void manyRows()
    {
        const FilterExpression filter =
            FilterExpression::parse("TP_SITUACAO = 'A' AND (ID_GRUPO = 3 OR NR_VALOR >= 99000) AND DT_ENTRADA IS NOT NULL");
        // The copy must evaluate every row the same way as the filter it was copied from.
        const FilterExpression copy = filter;
        QVariantMap row;
        int passed = 0, passedCopy = 0;
        for (int i = 0; i < 100000; ++i) {
            // Odd rows get "A", every tenth row starting at 3 has group 3, and every fourth row
            // starting at 3 has a null date.
            row["TP_SITUACAO"] = i % 2 ? QStringLiteral("A") : QStringLiteral("I");
            row["ID_GRUPO"] = i % 10;
            row["NR_VALOR"] = double(i);
            row["DT_ENTRADA"] = i % 4 == 3 ? QVariant() : QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
            passed += filter.evaluate(lookupIn(row), false);
            passedCopy += copy.evaluate(lookupIn(row), false);
        }
        int expected = 0;
        // The expected count is recomputed from the same rules in plain C++, independent of the
        // filter.
        for (int i = 0; i < 100000; ++i)
            expected += i % 2 == 1 && (i % 10 == 3 || i >= 99000) && i % 4 != 3;
        QCOMPARE(passed, expected);
        QCOMPARE(passedCopy, expected);
        // Guards against both counts being zero, which would make the comparisons pass trivially.
        QVERIFY(expected > 0);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestFilterExpression)
#include "tst_filterexpression.moc"
