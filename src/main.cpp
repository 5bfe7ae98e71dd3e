#include "frame/Startup.h"

int main(int argc, char *argv[])
{
    return runPlimo(argc, argv);
}
