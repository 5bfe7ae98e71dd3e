/*
 * Turns an import's spreadsheet into rows and tells the user which rows were left out. The reading
 * limits and the box size come from the header's constants. When the box cannot list every row,
 * avisarNaoImportadas writes the log first and then shows the box.
 */
#include "inventory/Importacao.h"

#include "frame/ufrmAtualizacao.h"
#include "ui/Dialogs.h"

#include <QLocale>

namespace inventory {

xls::Linhas lerPlanilhaImportada(const QString &arquivo)
{
    return xls::ler(arquivo, xls::Limites{2, kBytesDaPlanilha});
}

QString textoDasNaoImportadas(const QString &titulo, const QStringList &linhas)
{
    // The rows are separated by '\r'. Only the first kLinhasNaCaixa rows follow the title; for
    // example, 23 rows list 20 here, and mais is 3.
    QString texto = titulo + QLatin1Char('\r') + linhas.mid(0, kLinhasNaCaixa).join(QLatin1Char('\r'));
    const qsizetype mais = linhas.size() - kLinhasNaCaixa;
    if (mais > 0) {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        // The singular form is spelled out for one extra row. Larger counts use Brazilian digit
        // grouping, so 1500 shows as "1.500".
        texto += (mais == 1 ? QStringLiteral("\re mais 1 linha") : QStringLiteral("\re mais %1 linhas").arg(br.toString(qlonglong(mais))))
                 + QStringLiteral(". A lista completa foi gravada no log de erros do sistema (pasta log).");
    }
    return texto;
}

void avisarNaoImportadas(const QString &formulario, const QString &arquivo, const QString &titulo, const QStringList &linhas)
{
    if (linhas.isEmpty())
        return;
    // Only a list cut short in the box is logged, so the full list is still somewhere.
    if (linhas.size() > kLinhasNaCaixa)
        frame::RegistrarNoLog(formulario, QStringList{titulo + QStringLiteral(" Arquivo: ") + arquivo} + linhas);
    ui::dialogs().showMessage(textoDasNaoImportadas(titulo, linhas));
}

} // namespace inventory
