// Checks inside a forked child, where a GoogleTest failure would be lost:
// a failed check prints its line and ends the child with status 1.
#pragma once

#include <unistd.h>

#include <cstdio>

#define CHILD_CHECK(cond)                                                                 \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "child check failed at line %d: %s\n", __LINE__, #cond); \
            _exit(1);                                                                     \
        }                                                                                 \
    } while (0)
