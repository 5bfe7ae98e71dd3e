#pragma once

// The program: refuses a careless second start, creates the data modules and the main
// window behind the splash window, and runs until the main window closes.
int runPlimo(int argc, char **argv);
