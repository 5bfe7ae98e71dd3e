#include "frame/Startup.h"
#include "os/Process.h"

int main(int argc, char *argv[])
{
    // First of all: a session ending while start-up still shows a message must end
    // the program too.
    os::endOnTerminationSignals();
    return runPlimo(argc, argv);
}
