#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class TmstMaster;

namespace reports {

// The run of a report form: the button that starts it, the one that stops it, and what the
// form may do meanwhile. While a run goes on, window messages run between its steps (so that
// the stop button answers); a second run cannot start; closing the form (its close box,
// Escape) asks the run to stop and closes the form once the run has unwound. However a run
// ends (done, stopped, failed), the buttons are back to idle afterwards.
class Execucao : public QObject {
    Q_OBJECT
public:
    // How the two buttons show the state: Alternar shows one in place of the other ("Visualizar"
    // while idle, "Parar" while running); Habilitar keeps both shown and enables the one that
    // applies.
    enum class Botoes { Alternar, Habilitar };

    Execucao(TmstMaster *form, QAbstractButton *iniciar, QAbstractButton *parar, Botoes botoes,
             bool ampulheta = false);

    bool executando() const { return m_executando; }
    bool paradaPedida() const { return m_parar; }

    // Runs corpo as the form's run. A stop noticed by continuar() ends it quietly; any other
    // failure goes on to the caller once the form is back to idle. Refused (nothing runs)
    // while a run is going on.
    void executar(const std::function<void()> &corpo);
    // The run stops at its next check.
    void parar();
    // Lets pending window messages run, then ends the run when a stop was asked.
    void continuar();
    // Ends the run when a stop was asked, without running window messages.
    void verificar();
    // For the form's FormCloseQuery: true while idle; during a run, asks it to stop, arranges
    // for the form to close once it has unwound, and answers false.
    bool podeFechar();

private:
    struct Interrompido {};
    void mostrar(bool executando);

    QPointer<TmstMaster> m_form;
    QPointer<QAbstractButton> m_iniciar, m_botaoParar;
    Botoes m_botoes;
    bool m_ampulheta;
    bool m_executando = false;
    bool m_parar = false;
    bool m_fechar = false;
};

} // namespace reports
