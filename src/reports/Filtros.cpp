#include "reports/Filtros.h"

#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "ui/CheckList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>

namespace reports {

Comando &Comando::operator<<(const QString &texto)
{
    sql += texto;
    return *this;
}

Comando &Comando::operator<<(const Condicao &condicao)
{
    sql += condicao.sql;
    for (auto it = condicao.params.cbegin(); it != condicao.params.cend(); ++it)
        params.insert(it.key(), it.value());
    for (auto it = condicao.selecoes.cbegin(); it != condicao.selecoes.cend(); ++it)
        selecoes.insert(it.key(), it.value());
    return *this;
}

namespace {

// Replaces each choice's rows in the table of choices, all in one unit: the rows are the
// connection's own (other users never see them) and last until it ends.
void gravarSelecoes(db::Connection &conexao, const Selecoes &selecoes)
{
    db::Transaction t(conexao);
    db::Statement apagar(conexao, &t);
    apagar.prepare(QStringLiteral("DELETE FROM DWQ_SELECOES WHERE TX_SELECAO = :SELECAO"));
    db::Statement incluir(conexao, &t);
    incluir.prepare(QStringLiteral("INSERT INTO DWQ_SELECOES (TX_SELECAO, ID_CHAVE) VALUES (:SELECAO, :CHAVE)"));
    for (auto it = selecoes.cbegin(); it != selecoes.cend(); ++it) {
        apagar.setParam(QStringLiteral("SELECAO"), it.key());
        apagar.execute();
        incluir.setParam(QStringLiteral("SELECAO"), it.key());
        for (const QVariant &chave : it.value()) {
            incluir.setParam(QStringLiteral("CHAVE"), chave);
            incluir.execute();
        }
    }
    t.commit();
}

// Filters made in this run of the program, for the names of their choices.
int filtrosCriados = 0;

} // namespace

void Comando::aplicar(ds::Query &query) const
{
    if (!selecoes.isEmpty())
        gravarSelecoes(*query.connection(), selecoes);
    query.setSql(sql);
    query.clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
}

Filtro::Filtro(QComboBox *caixa, QCheckBox *todos, ds::Dataset *lista, const QString &keyField,
               const QString &displayField, QObject *parent)
    : QObject(parent), m_caixa(caixa), m_todos(todos), m_lista(lista), m_keyField(keyField),
      m_displayField(displayField), m_numero(++filtrosCriados)
{
    m_todos->setChecked(true);
    m_caixa->setEditable(false);
    m_caixa->setCurrentIndex(-1);
    m_caixa->installEventFilter(this);
    m_todos->installEventFilter(this);
    // Picking with the keyboard or the mouse counts as entering the box, whatever had the focus.
    connect(m_caixa, &QComboBox::activated, this, [this] { m_todos->setChecked(false); });
}

void Filtro::setTexto(std::function<QString()> texto)
{
    m_texto = std::move(texto);
}

void Filtro::setMultisselecao(QCheckBox *multi, ui::CheckList *itens)
{
    m_multi = multi;
    m_itens = itens;
    m_multi->setChecked(false);
    m_itens->setVisible(false);
    connect(m_multi, &QCheckBox::toggled, m_itens, &QWidget::setVisible);
}

void Filtro::carregar()
{
    const QVariant escolhida = chave();
    m_caixa->clear();
    if (!m_lista)
        return;
    if (!m_lista->active())
        m_lista->open();
    const ds::Field *key = m_lista->fieldByName(m_keyField);
    const ds::Field *campo = m_lista->fieldByName(m_displayField);
    const std::function<QString()> texto = m_texto ? m_texto : [campo] { return campo->displayText(); };
    const int linhas = m_lista->recordCount();
    for (int linha = 0; linha < linhas; ++linha)
        m_lista->withRow(linha, [&] { m_caixa->addItem(texto(), key->value()); });
    m_caixa->setCurrentIndex(escolhida.isValid() ? m_caixa->findData(escolhida) : -1);
    if (m_itens)
        m_itens->fill(*m_lista, texto, m_keyField);
}

bool Filtro::todosMarcado() const
{
    return m_todos->isChecked();
}

bool Filtro::multisselecao() const
{
    return m_multi && m_multi->isChecked();
}

QVariant Filtro::chave() const
{
    return m_caixa->currentIndex() < 0 ? QVariant() : m_caixa->currentData();
}

QString Filtro::descricao() const
{
    return m_caixa->currentIndex() < 0 ? QString() : m_caixa->currentText();
}

bool Filtro::escolher(const QVariant &valor)
{
    const int indice = m_caixa->findData(valor);
    if (indice < 0)
        return false;
    m_todos->setChecked(false);
    m_caixa->setCurrentIndex(indice);
    return true;
}

QVariantList Filtro::marcados() const
{
    return m_itens ? m_itens->checkedKeys() : QVariantList();
}

Condicao Filtro::condicao(const QString &coluna, const QString &parametro, const QString &rotulo) const
{
    return multisselecao() ? condicaoMarcados(coluna, parametro) : condicaoEscolha(coluna, parametro, rotulo);
}

Condicao Filtro::condicaoMarcados(const QString &coluna, const QString &parametro) const
{
    if (!multisselecao())
        return {};
    return condicaoEm(coluna, parametro, marcados());
}

Condicao Filtro::condicaoEm(const QString &coluna, const QString &parametro, const QVariantList &chaves) const
{
    Condicao c;
    if (chaves.isEmpty()) {
        // "IN ()" is no statement at all: an empty choice simply matches nothing.
        c.sql = QStringLiteral(" AND 1=2");
        return c;
    }
    if (chaves.size() > MaiorListaIn) {
        // Splitting into several lists would only move the wall: the statement's text and
        // its parameters have limits of their own, and a catalogue has tens of thousands of
        // products. Short choices keep their list, and the plans they have always had.
        const QString nome = QStringLiteral("SELECAO_") + parametro;
        const QString selecao = QStringLiteral("%1.%2").arg(m_numero).arg(parametro);
        c.sql = QStringLiteral(" AND %1 IN (SELECT ID_CHAVE FROM DWQ_SELECOES WHERE TX_SELECAO = :%2)").arg(coluna, nome);
        c.params.insert(nome, selecao);
        c.selecoes.insert(selecao, chaves);
        return c;
    }
    QStringList nomes;
    for (int i = 0; i < chaves.size(); ++i) {
        const QString nome = parametro + QString::number(i + 1);
        nomes << QLatin1Char(':') + nome;
        c.params.insert(nome, chaves.at(i));
    }
    c.sql = QStringLiteral(" AND %1 IN (%2)").arg(coluna, nomes.join(QLatin1Char(',')));
    return c;
}

Condicao Filtro::condicaoEscolha(const QString &coluna, const QString &parametro, const QString &rotulo) const
{
    Condicao c;
    if (todosMarcado())
        return c;
    const QVariant valor = chave();
    c.titulo = rotulo + descricao();
    if (!valor.isValid()) {
        // "Todos" unticked with an empty box: what the user asked for is nothing.
        c.sql = QStringLiteral(" AND 1=2");
        return c;
    }
    c.sql = QStringLiteral(" AND %1 = :%2").arg(coluna, parametro);
    c.params.insert(parametro, valor);
    return c;
}

bool Filtro::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_caixa)
            m_todos->setChecked(false);
        else if (watched == m_todos)
            m_caixa->setCurrentIndex(-1);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace reports
