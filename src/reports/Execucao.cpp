#include "reports/Execucao.h"

#include "frame/umstMaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

namespace reports {

Execucao::Execucao(TmstMaster *form, QAbstractButton *iniciar, QAbstractButton *parar, Botoes botoes, bool ampulheta)
    : QObject(form), m_form(form), m_iniciar(iniciar), m_botaoParar(parar), m_botoes(botoes), m_ampulheta(ampulheta)
{
    mostrar(false);
}

void Execucao::mostrar(bool executando)
{
    QAbstractButton *ativo = executando ? m_botaoParar.data() : m_iniciar.data();
    QAbstractButton *inativo = executando ? m_iniciar.data() : m_botaoParar.data();
    // The button that applies now is ready before the other goes, and takes the focus from
    // it: a disabled button hands its focus on to the next control, which may be a filter's
    // box that entering changes.
    if (ativo) {
        ativo->setVisible(true);
        ativo->setEnabled(true);
        if (inativo && inativo->hasFocus())
            ativo->setFocus();
    }
    if (inativo) {
        inativo->setEnabled(false);
        if (m_botoes == Botoes::Alternar)
            inativo->setVisible(false);
    }
}

void Execucao::executar(const std::function<void()> &corpo)
{
    if (m_executando)
        return;
    m_executando = true;
    m_parar = false;
    m_fechar = false;
    mostrar(true);
    if (m_ampulheta)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever way the body ends, the form is idle afterwards, and closes when it was asked to.
    struct Fim {
        Execucao &e;
        ~Fim()
        {
            if (e.m_ampulheta)
                QApplication::restoreOverrideCursor();
            e.m_executando = false;
            e.mostrar(false);
            if (e.m_fechar && e.m_form)
                QMetaObject::invokeMethod(e.m_form, "close", Qt::QueuedConnection);
        }
    } fim{*this};
    try {
        corpo();
    } catch (const Interrompido &) {
    }
}

void Execucao::parar()
{
    if (m_executando)
        m_parar = true;
}

void Execucao::continuar()
{
    QCoreApplication::processEvents();
    verificar();
}

void Execucao::verificar()
{
    if (m_executando && m_parar)
        throw Interrompido{};
}

bool Execucao::podeFechar()
{
    if (!m_executando)
        return true;
    m_parar = true;
    m_fechar = true;
    return false;
}

} // namespace reports
