// The property table of ACTOR bodies, as far as anything outside the
// dispatch needs it: its names in table order, for the checks that the table
// stays sorted and free of duplicates.
#pragma once

#include <cstddef>

// How many rows the table has, and the lower-case name of one (with its
// class prefix and dot where it has one); null past the end.
size_t DEF_PropertyCount();
const char *DEF_PropertyName(size_t index);
