// Test support: a stand-in body for strip_plural, until the word-class
// rules have one: a word ending in s is plural and its stem ends before
// the s. Case files ask for it with `bodies plural_s`.
#pragma once

#include "rules/program/body_table.h"

namespace lorvana::test {

BodyFunction plural_s_stand_in();

}  // namespace lorvana::test
