// Answer lines of the application form.
#include "form_file.h"

namespace appgen {

pc::TextFile* formFile = nullptr;

void writeAnswerLine(std::string_view label, const std::uint8_t* answer, std::int16_t length) {
    pc::WriteToFile(formFile, label);
    pc::WriteToFile(formFile,
                    {reinterpret_cast<const char*>(answer), static_cast<std::size_t>(length)});
    pc::WriteToFile(formFile, "\n");
}

} // namespace appgen
