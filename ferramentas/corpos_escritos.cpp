// corpos_escritos: how many compiled rule bodies are written, per rule
// module ("f61_01.obj 3/65"), then the total. The others still run their
// placeholder, which fails.
#include <cstdio>

#include "rules/program/body_table.h"

int main() {
    lorvana::print_body_progress(stdout);
    return 0;
}
