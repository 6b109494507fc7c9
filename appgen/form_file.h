// The application form: CP437 text, CR LF line ends, fixed-width answer lines.
//
// Layout: header (104 bytes), general block (675), one block per finished section in the
// order finished, end lines (35). "\xC4" is the CP437 horizontal line; "\n" reaches the file
// as CR LF.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_files.h"

namespace appgen {

inline constexpr std::string_view kHeaderTexts[] = {
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4-\n",
    "Tavik Application Form\n",
    "Created by VEM v.30 Final\n",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4-\n\n",
    "\xC4 General Questions \xC4\xC4\xC4\xC4\xC4\n",
};

inline constexpr std::string_view kAnsiHeader = "\n\xC4 Ansi Application \xC4\xC4\xC4\xC4-\n";
inline constexpr std::string_view kVgaHeader = "\n\xC4 VGA Applicaiton \xC4\xC4\xC4\xC4-\n";
inline constexpr std::string_view kCoderHeader = "\n\xC4 Coder Application \xC4\xC4\xC4\xC4-\n";
inline constexpr std::string_view kCourierHeader =
    "\n\xC4 Courier Application \xC4\xC4\xC4\xC4\xC4\n";
inline constexpr std::string_view kMusicianHeader =
    "\n\xC4 Musician Application \xC4\xC4\xC4\xC4-\n";
inline constexpr std::string_view kDistSiteHeader =
    "\n\xC4 Dist Site Application \xC4\xC4\xC4\xC4-\n";

inline constexpr std::string_view kEndTexts[] = {
    "\n\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4-\n",
    "End of Application\n",
};

// The open form of this run.
extern pc::TextFile* formFile;

// label bytes, then the `length` answer cells unchanged (0 included), then LF.
void writeAnswerLine(std::string_view label, const std::uint8_t* answer, std::int16_t length);

} // namespace appgen
