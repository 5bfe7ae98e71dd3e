/*
 * Keeps one process-wide table from handler name to the command it opens, filled by
 * registrarComando and read by comando. Ampulheta shows the wait cursor and takes it back only
 * when it is destroyed during exception unwinding.
 */
#include "frame/Comandos.h"

#include <QGuiApplication>
#include <QHash>
#include <exception>

namespace frame {

namespace {

QHash<QString, Comando> &tabela()
{
    static QHash<QString, Comando> comandos;
    return comandos;
}

} // namespace

void registrarComando(const QString &handler, Comando comando)
{
    // A second registration for the same handler replaces the first.
    tabela().insert(handler, std::move(comando));
}

const Comando *comando(const QString &handler)
{
    const auto it = tabela().constFind(handler);
    return it == tabela().constEnd() ? nullptr : &it.value();
}

void esquecerComandos()
{
    tabela().clear();
}

Ampulheta::Ampulheta() : m_exceptions(std::uncaught_exceptions())
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

Ampulheta::~Ampulheta()
{
    if (std::uncaught_exceptions() > m_exceptions && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace frame
