#include "reports/Filtros.h"

#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "dataset/Query.h"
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
    return *this;
}

void Comando::aplicar(ds::Query &query) const
{
    query.setSql(sql);
    query.clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
}

Filtro::Filtro(QComboBox *caixa, QCheckBox *todos, ds::Dataset *lista, const QString &keyField,
               const QString &displayField, QObject *parent)
    : QObject(parent), m_caixa(caixa), m_todos(todos), m_lista(lista), m_keyField(keyField),
      m_displayField(displayField)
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
    Condicao c;
    if (!multisselecao())
        return c;
    const QVariantList chaves = marcados();
    if (chaves.isEmpty()) {
        // "IN ()" is no statement at all: an empty choice simply matches nothing.
        c.sql = QStringLiteral(" AND 1=2");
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
