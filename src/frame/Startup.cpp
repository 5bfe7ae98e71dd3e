#include "frame/Startup.h"
#include "frame/ufrmVisualizarRelatorio.h"

#include "data/DataModule.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmRemoto.h"
#include "data/udtmSistema.h"
#include "data/udtmTemp.h"
#include "data/udtmYorvesta.h"
#include "frame/Application.h"
#include "frame/EsquemaProprio.h"
#include "frame/SingleInstance.h"
#include "frame/ufrmAtualizacao.h"
#include "frame/ufrmPlimo.h"
#include "frame/ufrmSplash.h"
#include "os/Process.h"

#include <QScreen>
#include <utility>

namespace {

// Holds one of the program's global instances: assigns it, and when it goes (in the
// reverse order of creation) frees the instance and clears the global.
template <typename T>
class Global {
public:
    Global(T *&global, T *instance) : m_global(global) { m_global = instance; }
    ~Global() { reset(); }
    Global(const Global &) = delete;
    Global &operator=(const Global &) = delete;

    void reset() { delete std::exchange(m_global, nullptr); }

private:
    T *&m_global;
};

int run(frame::Application &app, frame::SingleInstance &instance)
{
    // Creating the system data module reads the configuration, connects and seeds; a
    // failure there ends the process before any window shows.
    Global remoto(dtmRemoto, new TdtmRemoto);
    InstalarVisualizador();
    Global sistema(dtmSistema, new TdtmSistema);
    dtmSistema->iniciarSistema = frame::IniciarSistema;
    Global plimo(frmPlimo, new TfrmPlimo);
    instance.listen(frmPlimo);

    Global splash(frmSplash, new TfrmSplash);
    frmSplash->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    frmSplash->repaint();

    // The program's own additions to the database, before any module reads what they add.
    // Without them the screens that use them would end the program: the start ends here,
    // saying which could not be applied and why.
    const frame::ResultadoEsquema esquema = frame::AtualizarEsquemaNaPartida();
    if (!esquema.ok()) {
        frmSplash->hide();
        frame::RecusarPartida(esquema);
    }

    // The data modules, in this order (the production module seeds its configuration row
    // and is made last). Each Global frees its module in the reverse order, so a module
    // goes before the ones it was linked to when it was made after them.
    Global temp(dtmTemp, new TdtmTemp);
    Global yorvesta(dtmYorvesta, new TdtmYorvesta);
    Global bresmoltra(dtmBresmoltra, new TdtmBresmoltra);
    Global darvo(dtmDarvo, new TdtmDarvo);
    Global grelmon(dtmGrelmon, new TdtmGrelmon);
    // Masters and lookups point both ways between the modules: linked once all exist.
    data::DataModule::linkModules();

    frmSplash->hide();
    splash.reset();

    if (os::programEnding())
        return 0;
    // Without a window manager (a bare X server) maximizing does nothing: start with
    // the whole available screen anyway.
    if (QScreen *screen = frmPlimo->screen())
        frmPlimo->setGeometry(screen->availableGeometry());
    frmPlimo->showMaximized();
    return app.exec();
}

} // namespace

int runPlimo(int argc, char **argv)
{
    os::endOnTerminationSignals();
    frame::Application app(argc, argv);
    frame::SingleInstance instance;
    if (!instance.allowStart())
        return 0;
    int exitCode = 1;
    frame::guarded([&] { exitCode = run(app, instance); });
    return exitCode;
}
