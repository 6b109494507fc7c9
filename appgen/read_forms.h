// appgen --read: each form named on the command line, read from disk with a bounded read and
// written to standard output as text or JSON (form_reader.h); refusals go to standard error.
#pragma once

#include <span>

namespace appgen {

// 0 when every file was a form, 2 when any was refused.
int ReadForms(std::span<const char* const> paths, bool json);

} // namespace appgen
