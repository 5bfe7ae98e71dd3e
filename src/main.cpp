#include "frame/Startup.h"
#include "inventory/Comandos.h"
#include "os/Process.h"
#include "reports/Comandos.h"

int main(int argc, char *argv[])
{
    // First of all: a session ending while start-up still shows a message must end
    // the program too.
    os::endOnTerminationSignals();
    inventory::RegistrarComandos();
    reports::RegistrarComandos();
    return runPlimo(argc, argv);
}
