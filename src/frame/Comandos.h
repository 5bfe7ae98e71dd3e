#pragma once
#include <QString>
#include <QWidget>
#include <functional>

class QCursor;

namespace frame {

// The forms that the main window's commands open. The main window knows its commands by their
// handlers' names ("mnuCadFabricantesClick"); the layers above it (the inventory screens, the
// reports) say at start-up what each one opens. A command that nothing opens stays disabled.
using Comando = std::function<void(QWidget *owner)>;

void registrarComando(const QString &handler, Comando comando);
// Null when nothing opens it.
const Comando *comando(const QString &handler);
// Forgets every command (tests).
void esquecerComandos();

// Shows the screen cursor as an hourglass while a command opens its form: the form puts the
// cursor back when it is activated; when opening fails before that, this puts it back.
class Ampulheta {
public:
    Ampulheta();
    ~Ampulheta();
    Ampulheta(const Ampulheta &) = delete;
    Ampulheta &operator=(const Ampulheta &) = delete;

private:
    int m_exceptions;
};

// How a command opens its form: made with its owner, kept in the form's global variable while
// it is shown modally, and the variable emptied once the form is gone (it frees itself).
template <typename Form>
void mostrarModal(Form *&global, QWidget *owner)
{
    global = Form::template Criar<Form>(owner);
    Form *form = global;
    struct Limpa {
        Form *&global;
        ~Limpa() { global = nullptr; }
    } limpa{global};
    form->exec();
}

} // namespace frame
