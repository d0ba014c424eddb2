// sd_lorvana: the Speech Dispatcher output module. The server starts it
// with the path of its module configuration file and speaks to it over
// standard input and output.
#include "module/module_lifecycle.h"

int main(int argc, char** argv) { lorvana::module_main(argc, argv); }
