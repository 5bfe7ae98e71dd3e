#include "inventory/Fotos.h"

#include "core/Cp1252.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "os/RegularFile.h"
#include "ui/Dialogs.h"
#include "ui/Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace inventory {
namespace {

const QString tiposDeImagem = QStringLiteral("Imagens JPEG e PNG (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG);;"
                                             "Todos os arquivos (*)");

// Why a chosen file cannot be a photo, for the message; empty when it can. The formats the
// photo views show; the whole picture is decoded once, at a small scale, so that a damaged one
// is refused; one too large to show is refused from its header, before any decoding.
QString semFoto(const QString &caminho)
{
    const ui::Picture foto = ui::readPicture(caminho, QSize(256, 256));
    const QString nome = QFileInfo(caminho).fileName();
    const bool jpegOuPng = foto.format == "jpeg" || foto.format == "png";
    if (jpegOuPng && foto.status == ui::Picture::TooLarge)
        return QStringLiteral("A imagem do arquivo \"%1\" é grande demais para ser mostrada (%2 x %3 pixels). "
                              "Reduza a imagem e escolha-a de novo.")
            .arg(nome, QString::number(foto.size.width()), QString::number(foto.size.height()));
    if (!jpegOuPng || foto.status != ui::Picture::Read)
        return QStringLiteral("O arquivo \"%1\" não é uma imagem JPEG ou PNG.").arg(nome);
    return {};
}

bool mesmoConteudo(const QString &a, const QString &b)
{
    QFile fa;
    QFile fb;
    if (!os::openRegularFile(fa, a) || !os::openRegularFile(fb, b) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

// A copy of a plain file only: what was checked as a picture is what is copied, never a FIFO
// put in its place meanwhile. A file that took the name meanwhile is not overwritten; a copy
// that fails half-way is removed.
bool copiar(const QString &origem, const QString &destino)
{
    QFile de;
    if (!os::openRegularFile(de, origem))
        return false;
    QFile para(destino);
    if (!para.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    while (!de.atEnd()) {
        const QByteArray bloco = de.read(1 << 16);
        if (bloco.isEmpty() || para.write(bloco) != bloco.size()) {
            para.remove();
            return false;
        }
    }
    if (!para.flush()) {
        para.remove();
        return false;
    }
    return true;
}

// The file of the folder whose name is nome whatever its letter case: the views find a photo
// that way, so a name taken in another case is taken.
QString existente(const QDir &pasta, const QString &nome)
{
    const QStringList nomes = pasta.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : nomes)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// "nome.jpg", "nome (2).jpg" ..., the stem shortened so that the whole name fits tamanho
// characters (0: any length).
QString candidato(const QFileInfo &origem, int n, int tamanho)
{
    const QString sufixo = origem.suffix().isEmpty() ? QString() : QLatin1Char('.') + origem.suffix();
    const QString marca = n > 1 ? QStringLiteral(" (%1)").arg(n) : QString();
    QString base = origem.completeBaseName();
    if (tamanho > 0)
        base = base.left(qMax(1, tamanho - int(sufixo.size() + marca.size())));
    return base + marca + sufixo;
}

// The name, in the products folder, of a file holding the chosen photo: the file itself when
// it is there already, else a copy. A file of the folder is never overwritten: a name taken
// by another picture gets a number. Empty, with the message shown, when it cannot be done.
QString naPasta(const QString &escolhido, const QString &pastaProdutos, int tamanho)
{
    const QFileInfo origem(escolhido);
    QDir pasta(pastaProdutos);
    if (!pasta.exists() && !QDir().mkpath(pasta.absolutePath())) {
        ui::dialogs().message(QStringLiteral("Não foi possível criar a pasta de produtos \"%1\".").arg(pastaProdutos),
                              ui::Dialogs::Error);
        return {};
    }
    const bool jaEsta = origem.absoluteDir().canonicalPath() == QFileInfo(pasta.absolutePath()).canonicalFilePath();
    if (jaEsta && (tamanho <= 0 || origem.fileName().size() <= tamanho))
        return origem.fileName();

    for (int n = 1; n < 10000; ++n) {
        const QString nome = candidato(origem, n, tamanho);
        const QString ocupado = existente(pasta, nome);
        if (ocupado.isEmpty()) {
            if (copiar(origem.absoluteFilePath(), pasta.filePath(nome)))
                return nome;
            ui::dialogs().message(QStringLiteral("Não foi possível copiar a foto para a pasta de produtos \"%1\".")
                                      .arg(pastaProdutos),
                                  ui::Dialogs::Error);
            return {};
        }
        if (mesmoConteudo(origem.absoluteFilePath(), pasta.filePath(ocupado)))
            return ocupado;
    }
    ui::dialogs().message(QStringLiteral("Não foi possível copiar a foto para a pasta de produtos \"%1\".")
                              .arg(pastaProdutos),
                          ui::Dialogs::Error);
    return {};
}

} // namespace

bool inserirFoto(QWidget *, ds::Dataset &fotos, const QString &pastaProdutos)
{
    const QString escolhido = ui::dialogs().openFileName(QStringLiteral("Selecione a Foto"), pastaProdutos,
                                                         tiposDeImagem);
    if (escolhido.isEmpty())
        return false;
    if (const QString motivo = semFoto(escolhido); !motivo.isEmpty()) {
        ui::dialogs().message(motivo, ui::Dialogs::Error);
        return false;
    }
    // The name is recorded as the file has it: one the database could not store is refused
    // before anything is copied into the folder.
    const QString nomeEscolhido = QFileInfo(escolhido).fileName();
    if (const QString recusa = cp1252::refusal(nomeEscolhido, nomeEscolhido, QStringLiteral("Dê ao arquivo um nome sem eles e escolha-o de novo."));
        !recusa.isEmpty()) {
        ui::dialogs().message(recusa, ui::Dialogs::Error);
        return false;
    }
    ds::Field &imagem = fotos[QStringLiteral("TX_IMAGEM")];
    const QString nome = naPasta(escolhido, pastaProdutos, imagem.size());
    if (nome.isEmpty())
        return false;

    if (!fotos.editing()) {
        if (fotos.isEmpty())
            fotos.append();
        else
            fotos.edit();
    }
    imagem.setValue(nome);
    fotos.post();
    return true;
}

} // namespace inventory
