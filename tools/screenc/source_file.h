// The C++ source that the build compiles the .screen files into: per block one constant array
// of cells and the pc::ScreenBlock that the program places.
#pragma once

#include <string>
#include <vector>

#include "screen_file.h"

namespace screenc {

// sourceNames: the .screen file names to list in the file's opening comment.
std::string WriteSource(const std::vector<Screen>& screens,
                        const std::vector<std::string>& sourceNames);

} // namespace screenc
